// The centre edition's line on the portal's screens: whether the centre server has every
// record of this PC, read from the sync worker's status without ever waiting for it.

#include "centre/centre_sync.h"
#include "portal/student_portal.h"
#include "portal/theme.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace quelvo {

namespace {

constexpr int STATUS_REFRESH_MS = 1000;

}  // namespace

QString QUELVO_PRO::_centre_status_line() {
    CentreSync* sync = _centre_sync();
    return sync ? centre_status_text(sync->status()) : QString();
}

void QUELVO_PRO::_add_centre_status(QWidget* parent, QVBoxLayout* column) {
    if (!_centre_sync())
        return;
    auto* status = new QLabel(_centre_status_line(), parent);
    status->setObjectName(QStringLiteral("centre_status"));
    status->setTextFormat(Qt::PlainText);
    status->setFont(BASE_FONT());
    status->setContentsMargins(10, 5, 10, 5);
    column->addWidget(status);
    auto* timer = new QTimer(status);
    timer->setInterval(STATUS_REFRESH_MS);
    QPointer<QLabel> label = status;
    connect(timer, &QTimer::timeout, status, [this, label] {
        if (label)
            label->setText(_centre_status_line());
    });
    timer->start();
}

}  // namespace quelvo
