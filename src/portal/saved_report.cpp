/*
 * Reports where a PDF was written, or that it was not. The constructor builds a hidden line once;
 * each show_outcome() call then fills and shows it, or hides it and raises an error box. The
 * button's click reads folder_, which show_outcome() sets.
 */
#include "portal/saved_report.h"

#include "portal/student_portal.h"
#include "widgets/widget_colours.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace quelvo {

SavedReportLine::SavedReportLine(QUELVO_PRO* portal, QWidget* parent)
    : QWidget(parent), portal_(portal) {
    setObjectName(QStringLiteral("saved_report_line"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("saved_report_text"));
    // Markup characters in a file or folder name appear literally.
    text_->setTextFormat(Qt::PlainText);
    text_->setFont(BASE_FONT());
    text_->setWordWrap(true);
    // Dark green on the screens' light backgrounds: well over 4.5:1.
    set_text_colour(text_, QColor(QStringLiteral("#1b5e20")));
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(text_, 0, Qt::AlignVCenter);
    open_folder_ = new QPushButton(QStringLiteral("Open folder"), this);
    open_folder_->setObjectName(QStringLiteral("open_report_folder_button"));
    open_folder_->setFont(BASE_FONT());
    row->addWidget(open_folder_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // folder_ is read at click time, so this one connection serves every later save.
    connect(open_folder_, &QPushButton::clicked, this, [this] {
        if (!folder_.isEmpty())
            portal_->open_file(folder_);
    });
    // Hidden, it keeps its room, so that the buttons above do not move when it appears.
    QSizePolicy keep = sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    setSizePolicy(keep);
    hide();
}

void SavedReportLine::show_outcome(const QString& path) {
    if (path.isEmpty()) {
        // Otherwise the line of an earlier save would go on naming its file after this failure.
        hide();
        portal_->boxes().error(
            QStringLiteral("PDF Not Saved"),
            QStringLiteral("The PDF report could not be saved in %1.\nThe disk may be full or "
                           "the folder not writable.")
                .arg(QDir::toNativeSeparators(portal_->documents_dir())));
        return;
    }
    const QFileInfo file(path);
    // The directory without the file name: "/home/a/r.pdf" gives "/home/a".
    folder_ = file.absolutePath();
    // Both values go in by one arg() call, so a "%2" within the file name is not replaced.
    text_->setText(QStringLiteral("PDF saved: %1 in %2")
                       .arg(file.fileName(), QDir::toNativeSeparators(folder_)));
    show();
}

}  // namespace quelvo
