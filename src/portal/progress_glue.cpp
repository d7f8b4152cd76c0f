// What is kept of the student as the screens see it: one client, made on first use, whose
// questions to the progress database run on the database's thread and which reads the
// student's history from the statistics store.

#include "portal/student_portal.h"
#include "records/progress_client.h"

namespace quelvo {

ProgressClient* QUELVO_PRO::_progress_client() {
    if (!_progress_client_)
        _progress_client_ = new ProgressClient([this] { return _progress_worker(); },
                                               [this] {
                                                   _ensure_stats_loaded();
                                                   return exam_stats.get();
                                               },
                                               console_, this);
    return _progress_client_;
}

}  // namespace quelvo
