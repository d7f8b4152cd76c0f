#pragma once

#include "portal/exam_screen.h"
#include "portal/student_portal.h"
#include "tests/support/scripted_message_boxes.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

namespace quelvo::testing {

// Writes `count` distinct questions of the simplest accepted shape into <folder>/<file_name>.
void write_bank_file(const QString& folder, const QString& file_name, int count,
                     const QString& prefix = QString());

// A portal on a temporary asset folder, with scripted message boxes, a fixed clock, a fixed
// seed, and the statistics and Documents folders inside the temporary folder.
class PortalFixture {
  public:
    // `subjects`: (file name, number of questions) written into <temp>/assets before the
    // controller is built. With `real_boxes` the portal shows the application's own modal
    // boxes instead of the scripted ones (boxes() then records nothing).
    explicit PortalFixture(const std::vector<std::pair<QString, int>>& subjects = {},
                           bool with_logo = false, bool real_boxes = false);
    ~PortalFixture();

    QString root() const { return dir_.path(); }
    QString assets() const { return dir_.path() + QStringLiteral("/assets"); }
    QString stats_dir() const { return dir_.path() + QStringLiteral("/work"); }
    QString documents() const { return dir_.path() + QStringLiteral("/Documents"); }

    MainWindow* window() const { return window_.get(); }
    QUELVO_PRO* portal() const { return portal_; }
    ScriptedMessageBoxes& boxes() { return *boxes_; }

    QDateTime clock_now = QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9));
    qint64 steady_ms = 0;  // the portal's steady clock (exam time), moved by hand
    QStringList opened_files;
    QStringList console_lines;  // every console line of the portal, in order

  private:
    QTemporaryDir dir_;
    std::unique_ptr<MainWindow> window_;
    QUELVO_PRO* portal_ = nullptr;
    std::shared_ptr<ScriptedMessageBoxes> boxes_;
};

// The widget under `root` with that object name and type, or nullptr.
template <typename T>
T* find(QObject* root, const QString& name) {
    return root ? root->findChild<T*>(name) : nullptr;
}

// The first visible push button under `root` whose text is `text`, or nullptr.
QPushButton* find_button(QWidget* root, const QString& text);

// Lets deleteLater() and queued calls run.
void settle();

}  // namespace quelvo::testing
