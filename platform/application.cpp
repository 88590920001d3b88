#include "platform/application.h"

#include "calc/calc.h"

#include <QApplication>
#include <QByteArray>
#include <QFont>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace platform {

namespace {

Application* gInstance = nullptr;

// While the Qt application object is being created, a window system that
// cannot be reached ends in qFatal() and abort(). Until creation has succeeded,
// messages are held back; a fatal one becomes a single line on stderr and exit
// status 1. On success the held messages go to the usual handler.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage>* gHeldMessages = nullptr;

void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        const char* display = std::getenv("DISPLAY");
        const char* wayland = std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr,
                     "skarvel: cannot open the window: the window system cannot be reached "
                     "(DISPLAY=%s, WAYLAND_DISPLAY=%s)\n",
                     display != nullptr ? display : "", wayland != nullptr ? wayland : "");
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (gHeldMessages != nullptr) {
        gHeldMessages->push_back(
            {type, QByteArray(context.category != nullptr ? context.category : "default"), text});
    }
}

std::unique_ptr<QApplication> CreateQtApplication(int& argc, char** argv) {
    std::vector<HeldMessage> held;
    gHeldMessages = &held;
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessageHandler);
    auto app = std::make_unique<QApplication>(argc, argv);
    qInstallMessageHandler(previous);
    gHeldMessages = nullptr;
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
    return app;
}

std::string CurrentExceptionMessage() {
    try {
        throw;
    } catch (const skarvel::CalcError& e) {
        // what() would stop at a NUL byte of a pasted field text.
        return e.message();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown exception";
    }
}

} // namespace

Application::Application(int& argc, char** argv) : qt_(CreateQtApplication(argc, argv)) {
    // The layout asks for "MS Sans Serif", which exists only on Windows and has
    // no Chinese glyphs there either; elsewhere take a family that renders the
    // Chinese captions cleanly at 8 pt.
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("WenQuanYi Micro Hei"),
                                QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Source Han Sans SC"),
                                QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")});
    gInstance = this;
}

Application::~Application() {
    windows_.clear();
    gInstance = nullptr;
    qt_.reset();
}

Application* Application::Instance() noexcept {
    return gInstance;
}

void Application::SetTitle(const QString& title) {
    title_ = title;
}

void Application::AdoptWindow(std::unique_ptr<QWidget> window) {
    windows_.push_back(std::move(window));
}

int Application::Run() {
    if (windows_.empty()) {
        return 0;
    }
    windows_.front()->show();
    return QApplication::exec();
}

ErrorPresenter Application::SetErrorPresenter(ErrorPresenter presenter) {
    std::swap(presenter_, presenter);
    return presenter;
}

void Application::ShowErrorBox(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void Application::ShowCurrentException() noexcept {
    try {
        const QString text =
            QString::fromStdString(skarvel::ErrorBoxText(CurrentExceptionMessage()));
        if (presenter_) {
            presenter_(title_, text);
        } else {
            ShowErrorBox(title_, text);
        }
    } catch (...) {
        std::fputs("skarvel: an error could not be shown\n", stderr);
    }
}

void ReportCurrentException() noexcept {
    if (Application* app = Application::Instance()) {
        app->ShowCurrentException();
        return;
    }
    try {
        std::fprintf(stderr, "skarvel: %s\n",
                     skarvel::ErrorBoxText(CurrentExceptionMessage()).c_str());
    } catch (...) {
        std::fputs("skarvel: an error could not be shown\n", stderr);
    }
}

} // namespace platform
