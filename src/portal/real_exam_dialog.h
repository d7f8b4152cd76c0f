#pragma once

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

#include <vector>

namespace quelvo {

// The full-screen, application-modal window in which the candidate ticks four General
// subjects and selects one Profession. It holds only the state of the open dialog; the
// controller's apply_gen_filter, apply_prof_filter and start_real_exam work on it.
class RealExamDialog : public QDialog {
    Q_OBJECT
  public:
    struct GeneralRecord {
        QString name;
        QPointer<QCheckBox> box;
        bool ticked() const { return box && box->isChecked(); }
    };

    RealExamDialog(QWidget* owner, const QStringList& general, const QStringList& professional);

    std::vector<GeneralRecord>& general_records() { return general_; }
    const QStringList& professional_subjects() const { return professional_; }
    QLineEdit* general_search() const { return general_search_; }
    QLineEdit* prof_search() const { return prof_search_; }
    QListWidget* prof_list() const { return prof_list_; }
    QVBoxLayout* general_column() const { return general_column_; }
    QPushButton* start_button() const { return start_button_; }

  protected:
    // Escape leaves full-screen mode; the dialog stays open and modal.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // The steps of the constructor, top to bottom.
    void _add_description(QVBoxLayout* outer);
    QFrame* _general_column(const QStringList& general);
    QWidget* _general_boxes(const QStringList& general);
    QFrame* _profession_column();
    void _add_buttons(QVBoxLayout* outer);
    // "N of 4 selected" under the General search field.
    void _show_general_count();

    std::vector<GeneralRecord> general_;
    QStringList professional_;
    QPointer<QLineEdit> general_search_;
    QPointer<QLabel> general_count_;
    QPointer<QLineEdit> prof_search_;
    QPointer<QListWidget> prof_list_;
    QPointer<QVBoxLayout> general_column_;
    QPointer<QPushButton> start_button_;
};

}  // namespace quelvo
