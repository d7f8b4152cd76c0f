// ScreenKeys: a screen's keys anywhere in the main window, ending with the screen; a text
// field keeps the letters typed into it.

#include "tests/gui/widgets/widget_test_support.h"
#include "widgets/screen_keys.h"

#include <QLineEdit>
#include <QVBoxLayout>

using namespace quelvo;
using namespace quelvo::testing;

class TestScreenKeys : public QObject {
    Q_OBJECT
  private slots:
    void key_runs_its_handler_whatever_has_the_focus() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* root = new QWidget(&window);
        auto* entry = new QLineEdit(root);
        layout->addWidget(root);
        auto* keys = new ScreenKeys(root, &window);
        int returns = 0;
        int letters = 0;
        keys->on(Qt::Key_Return, [&] { ++returns; });
        keys->on(Qt::Key_A, [&] { ++letters; });
        QVERIFY(show_and_expose(&window));
        entry->setFocus();
        QTRY_VERIFY(entry->hasFocus());
        key_through_window(entry, Qt::Key_Return);
        QCOMPARE(returns, 1);
        key_through_window(entry, Qt::Key_Escape);  // no handler: nothing
        QCOMPARE(returns, 1);
        key_through_window(entry, Qt::Key_A);  // typed into the field
        QCOMPARE(letters, 0);
        QCOMPARE(entry->text(), QStringLiteral("a"));
        entry->setEnabled(false);  // the focus leaves the field: the letter is the screen's
        QTRY_VERIFY(!entry->hasFocus());
        key_through_window(root, Qt::Key_A);
        QCOMPARE(letters, 1);

        // Detached from the main window, the screen's keys end.
        root->setParent(nullptr);
        auto* other = new QLineEdit(&window);
        layout->addWidget(other);
        other->show();
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        key_through_window(other, Qt::Key_Return);
        QCOMPARE(returns, 1);
        delete root;
    }
};

QTEST_MAIN(TestScreenKeys)
#include "test_screen_keys.moc"
