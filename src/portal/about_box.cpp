// The "About QUELVO PRO" box of the subject selection: the version, our licence and the
// third-party components with theirs (the list comes from licenses/components.tsv).

#include "portal/student_portal.h"
#include "portal/subject_selection_screen.h"

#include "third_party_notices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>

namespace quelvo {

namespace {

const QString ABOUT_TITLE = QStringLiteral("About QUELVO PRO");

// The folder of the installed notices, as the student's system writes it.
QString notices_folder() {
    return QDir::toNativeSeparators(QDir::cleanPath(QCoreApplication::applicationDirPath() +
                                                    QLatin1Char('/') +
                                                    QString::fromUtf8(notices::NOTICES_PLACE)));
}

QString about_quelvo_pro_text() {
    QString text =
        QStringLiteral("QUELVO PRO %1\n").arg(QString::fromUtf8(notices::PROGRAM_VERSION));
    text += QStringLiteral("Practice for computer-based multiple-choice examinations.\n\n");
    text +=
        QStringLiteral("Copyright \u00a9 %1\n").arg(QString::fromUtf8(notices::COPYRIGHT_HOLDER));
    text += QStringLiteral(
        "Released under the MIT licence: you may use, copy, change and pass on the program, "
        "which comes without any warranty.\n\n");
    text += QStringLiteral("Third-party licences:\n");
    for (const notices::Component& c : notices::COMPONENTS)
        text += QStringLiteral("\u2022 %1 %2 \u2013 %3\n")
                    .arg(QString::fromUtf8(c.name), QString::fromUtf8(c.version),
                         QString::fromUtf8(c.licence));
    text += QStringLiteral("\nTheir notices and licence texts, and ours, are in %1.")
                .arg(notices_folder());
    return text;
}

}  // namespace

QPushButton* SubjectSelectionScreen::_about_button(QWidget* parent) {
    auto* about = new QPushButton(ABOUT_TITLE, parent);
    about->setObjectName(QStringLiteral("about_button"));
    about->setFlat(true);
    about->setCursor(Qt::PointingHandCursor);
    // Painted in the colour of the bar it stands on rather than left transparent: the focus
    // ring picks its colours from what the button itself paints.
    about->setStyleSheet(
        QStringLiteral(
            "QPushButton { color: #1565c0; background: %1; border: none; padding: 3px 6px;"
            " text-decoration: underline; } QPushButton:pressed { color: #0d47a1; }")
            .arg(QApplication::palette().color(QPalette::Window).name()));
    connect(about, &QPushButton::clicked, &portal_, &QUELVO_PRO::show_about);
    return about;
}

void QUELVO_PRO::show_about() {
    boxes().info(ABOUT_TITLE, about_quelvo_pro_text());
}

}  // namespace quelvo
