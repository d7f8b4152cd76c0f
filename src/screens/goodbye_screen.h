#pragma once

#include <QFrame>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace quelvo {

// The last screen of a run: the logo, the thank-you texts, the animated "thank_you.gif" and
// "Exit Now". It places itself in its parent so that it fills it (in the parent's layout, or
// in a new margin-free one when the parent has none). `on_exit` runs once: on "Exit Now", or
// by itself after `auto_close_ms` (0: never by itself), whichever comes first.
class GoodbyeScreen : public QFrame {
    Q_OBJECT
  public:
    // Resolves an asset name ("quelvo_logo.png", "logo.png", "thank_you.gif") to its path.
    using AssetLookup = std::function<QString(const QString& name)>;

    GoodbyeScreen(QWidget* parent, std::function<void()> on_exit, AssetLookup asset_lookup,
                  int auto_close_ms = 4000);

    void _build_ui();

    // The pending automatic close, or nullptr when none is scheduled.
    QTimer* auto_close_timer() const { return auto_close_timer_; }

    std::function<void()> on_exit;
    std::optional<QPixmap> _logo;

  private:
    void _run_exit();

    AssetLookup asset_lookup_;
    QPointer<QTimer> auto_close_timer_;
    bool exited_ = false;
};

}  // namespace quelvo
