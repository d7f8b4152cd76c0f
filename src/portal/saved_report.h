#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace quelvo {

class QUELVO_PRO;

// The line under a screen's "Save … as PDF" button that says where the last report went:
// "PDF saved: <file name> in <folder>" with an "Open folder" button (through the portal's
// open-file seam). Hidden until a report is saved.
class SavedReportLine : public QWidget {
    Q_OBJECT
  public:
    SavedReportLine(QUELVO_PRO* portal, QWidget* parent);

    // After a save: `path` is the written file, or empty when nothing could be written, which
    // an error box says (the line is hidden then).
    void show_outcome(const QString& path);

  private:
    QUELVO_PRO* portal_;
    QLabel* text_;
    QPushButton* open_folder_;
    QString folder_;
};

}  // namespace quelvo
