// GifPlayer: every frame decoded up front, played at a fixed delay.

#include "tests/gui/screens/gif_writer.h"
#include "widgets/gif_player.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace quelvo;
using namespace quelvo::testing;

// Writes a small five-frame animation to a temporary folder and checks that the player loads it
// and steps through it on its timer, then that a path with no file yields no frames, no picture
// and no running timer.
class TestGifPlayer : public QObject {
    Q_OBJECT
  private slots:
    void frames_cycle_at_the_fixed_delay() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("anim.gif"));
        QVERIFY(write_file(path, make_gif(4, 3, frame_colours(5), 50)));
        QWidget parent;
        auto* player = new GifPlayer(&parent, path, 40, QStringLiteral("#0b1020"));
        QCOMPARE(player->frame_count(), 5);
        QCOMPARE(player->animation_timer()->interval(), 40);
        QVERIFY(player->animation_timer()->isActive());
        // Index 3 lasts one 40 ms tick and a poll may miss it, but five frames come round again
        // every 200 ms, well inside the 2000 ms limit.
        QTRY_COMPARE_WITH_TIMEOUT(player->current_index(), 3, 2000);
        QCOMPARE(player->palette().color(QPalette::Window), QColor("#0b1020"));
    }

    void a_missing_file_leaves_the_label_empty() {
        QWidget parent;
        auto* player = new GifPlayer(&parent, QStringLiteral("/nonexistent/anim.gif"));
        QCOMPARE(player->frame_count(), 0);
        QVERIFY(player->pixmap().isNull());
        QVERIFY(!player->animation_timer()->isActive());
    }
};

QTEST_MAIN(TestGifPlayer)
#include "test_gif_player.moc"
