// The REAL EXAM selection's long subject names wrap inside their column instead of being cut
// off, a click on a name ticks its box, and the box is still named by its subject.
#include "portal/real_exam_dialog.h"
#include "screen_tour.h"
#include "setup_bank.h"
#include "tests/support/window_input.h"
#include "widgets/wrapping_check_box.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

using namespace quelvo;
using namespace quelvo::testing;

class TestRealExamNames : public QObject {
    Q_OBJECT
  private slots:
    void long_names_wrap_and_tick();
};

void TestRealExamNames::long_names_wrap_and_tick() {
    PortalFixture f;
    install_bank(f.portal(), tour_bank());
    QWidget* top = nullptr;
    for (const auto& screen : every_screen())
        if (screen.name == QLatin1String("REAL EXAM selection"))
            top = screen.build(f);
    auto* dialog = qobject_cast<RealExamDialog*>(top);
    QVERIFY(dialog);
    settle();
    const QString name = QStringLiteral("Federal Civil Service Strategic Implementation Plan 2025");
    WrappingCheckBox* box = nullptr;
    for (auto& record : dialog->general_records())
        if (record.name == name)
            box = dynamic_cast<WrappingCheckBox*>(record.box.data());
    QVERIFY(box);
    QLabel* label = box->name_label();
    QCOMPARE(label->text(), name);
    // The whole name is shown, on more than one line, inside the visible column.
    const QFontMetrics metrics(label->font());
    QVERIFY(label->height() >= 2 * metrics.height());
    QVERIFY(label->width() < metrics.horizontalAdvance(name));
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    QWidget* viewport = box->parentWidget()->parentWidget();
    QVERIFY(box->mapTo(viewport, QPoint(box->width(), 0)).x() <= viewport->width());

    // A click on the second line of the name ticks the box; another unticks it.
    QVERIFY(!box->isChecked());
    click_through_window(label, QPoint(10, label->height() - metrics.height() / 2));
    QVERIFY(box->isChecked());
    click_through_window(label, QPoint(10, 5));
    QVERIFY(!box->isChecked());

    // Assistive tools read the subject's name.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), name);
    QCOMPARE(box->text(), name);
}

int main(int argc, char** argv) {
    use_offscreen_screen(1024, 576);
    QApplication app(argc, argv);
    TestRealExamNames test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_real_exam_names.moc"
