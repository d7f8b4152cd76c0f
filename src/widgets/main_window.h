#pragma once

#include <QCloseEvent>
#include <QWidget>

#include <functional>

namespace quelvo {

// The one application window. Its close button runs the bound handler instead of closing
// when one is bound; without a handler it closes, which ends the event loop.
class MainWindow : public QWidget {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);

    void bind_close_to(std::function<void()> handler) { close_handler_ = std::move(handler); }
    void bind_close_to_default() { close_handler_ = nullptr; }
    bool close_bound() const { return static_cast<bool>(close_handler_); }

    // Closes the window for real, whatever handler is bound.
    void close_for_good();

  signals:
    // Emitted when the window really closes (not when a bound handler ran instead).
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    std::function<void()> close_handler_;
    bool closing_for_good_ = false;
};

}  // namespace quelvo
