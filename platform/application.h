// The application object of Skarvel's small platform layer over Qt Widgets:
// title, window creation, event loop and the top-level error handling that
// turns every failure escaping an event handler into one modal error box.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QApplication;
class QWidget;

namespace platform {

// Shows one failure to the user. Tests install their own presenter so that no
// modal box blocks them.
using ErrorPresenter = std::function<void(const QString& title, const QString& text)>;

class Application {
public:
    // Creates the Qt application object. Call DisplayUnavailableReason() first:
    // where no window system can be reached this prints one line on stderr and
    // ends the process with status 1 instead of letting the toolkit abort.
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    Application(Application&&) = delete;
    Application& operator=(Application&&) = delete;

    // The one application object, or nullptr before it exists and after it is gone.
    static Application* Instance() noexcept;

    const QString& Title() const noexcept { return title_; }
    void SetTitle(const QString& title);

    // Creates a window; the first one created is the main window that Run shows.
    // Windows live until the application object ends.
    template <class Window> void CreateForm(Window*& reference) {
        auto window = std::make_unique<Window>();
        reference = window.get();
        AdoptWindow(std::move(window));
    }

    // Shows the main window and runs the event loop until it is closed.
    int Run();

    // Shows the exception that is being handled in one error box titled with the
    // application title. Call it only from inside a catch block.
    void ShowCurrentException() noexcept;

    // Replaces the way error boxes are shown; returns the previous presenter.
    ErrorPresenter SetErrorPresenter(ErrorPresenter presenter);

private:
    void AdoptWindow(std::unique_ptr<QWidget> window);
    static void ShowErrorBox(const QString& title, const QString& text);

    std::vector<std::unique_ptr<QWidget>> windows_;
    std::unique_ptr<QApplication> qt_;
    QString title_;
    ErrorPresenter presenter_;
};

// Passes the exception being handled to the application's error handling (or
// to stderr when there is no application object). Call it only from inside a
// catch block.
void ReportCurrentException() noexcept;

// Runs an event handler. A C++ exception must never unwind through Qt's frames,
// so every place where the layer calls a handler goes through here: a failure
// ends the handler, is reported once, and the event loop goes on.
template <class Handler> void Dispatch(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ReportCurrentException();
    }
}

} // namespace platform
