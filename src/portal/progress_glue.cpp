// The progress database as the screens see it: one client, made on first use, whose questions
// run on the database's thread.

#include "portal/student_portal.h"
#include "records/progress_client.h"

namespace quelvo {

ProgressClient* QUELVO_PRO::_progress_client() {
    if (!_progress_client_)
        _progress_client_ = new ProgressClient([this] { return _progress_worker(); }, this);
    return _progress_client_;
}

}  // namespace quelvo
