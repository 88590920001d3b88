// SPDX-License-Identifier: MIT
#include "platform/backend.h"
#include "platform/qt/strings.h"
#include "platform/qt/widgets.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QSet>
#include <QStringList>
#include <QTextLayout>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace platform {

namespace {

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

// A layout may name a font family this system does not have ("MS Sans Serif"
// outside Windows). Qt would find a stand-in by itself, but asks the system for
// fallbacks of the missing family first, for every script and every size,
// which costs more than building the whole window. So a widget that is given
// such a font gets the installed substitutes put in front of its families.
const QString kFontFamilyResolverName = QStringLiteral("skarvel_font_family_resolver");

class FontFamilyResolver : public QObject {
public:
    using QObject::QObject;

    // The stand-ins change with the window's language.
    void ForgetStandIns() { standIns_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FontChange && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->testAttribute(Qt::WA_SetFont)) {
                const QFont resolved = WithInstalledFamily(widget->font());
                if (resolved.families() != widget->font().families()) {
                    widget->setFont(resolved);
                }
            }
        }
        return false;
    }

private:
    QFont WithInstalledFamily(const QFont& font) {
        const QStringList families = font.families();
        if (families.isEmpty()) {
            return font;
        }
        const QString standIn = InstalledStandIn(families.front());
        if (standIn.isEmpty()) {
            return font;
        }
        QFont resolved(font);
        resolved.setFamilies(QStringList{standIn} + families);
        // Hinting a Chinese face at this size runs FreeType's auto-hinter,
        // which first scans every character of the font (tens of thousands);
        // unhinted glyphs look the same here and the window opens sooner.
        resolved.setHintingPreference(QFont::PreferNoHinting);
        return resolved;
    }

    // The first installed substitute of a family that is not installed itself;
    // empty when the family is there (or nothing stands in for it). Asking the
    // font database about a missing family is slow, hence the memory.
    QString InstalledStandIn(const QString& family) {
        const auto known = standIns_.constFind(family);
        if (known != standIns_.constEnd()) {
            return *known;
        }
        if (installed_.isEmpty()) {
            // The plain list of installed families: QFontDatabase::hasFamily
            // would ask the system to resolve a missing name as an alias.
            for (const QString& name : QFontDatabase::families()) {
                installed_.insert(name.toCaseFolded());
            }
        }
        QString standIn;
        if (!installed_.contains(family.toCaseFolded())) {
            for (const QString& substitute : QFont::substitutes(family)) {
                if (installed_.contains(substitute.toCaseFolded())) {
                    standIn = substitute;
                    break;
                }
            }
        }
        standIns_.insert(family, standIn);
        return standIn;
    }

    QSet<QString> installed_;
    QHash<QString, QString> standIns_;
};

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

} // namespace

namespace qt {

// The name of the translator installed for a locale, by which it is found again.
static QString TranslatorName(const QString& locale) {
    return QStringLiteral("skarvel_toolkit_translation_") + locale;
}

bool InstallToolkitTranslation(QCoreApplication& application, const QString& locale,
                               const QString& directory) {
    auto translator = std::make_unique<QTranslator>(&application);
    translator->setObjectName(TranslatorName(locale));
    if (!translator->load(QLocale(locale), QStringLiteral("qtbase"), QStringLiteral("_"),
                          directory)) {
        return false;
    }
    return QCoreApplication::installTranslator(translator.release());
}

void ApplyWindowLanguage(const WindowRow& window) {
    if (!window.fontSubstitutes.empty() && !window.font.family.empty()) {
        QStringList substitutes;
        for (const std::string_view family : window.fontSubstitutes) {
            substitutes << ToQString(family);
        }
        // Those of another language's window go: a Chinese face first would
        // set English captions in its own, wider Latin letters.
        const QString family = ToQString(window.font.family);
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, substitutes);
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return;
    }
    if (auto* resolver =
            application->findChild<QObject*>(kFontFamilyResolverName, Qt::FindDirectChildrenOnly)) {
        static_cast<FontFamilyResolver*>(resolver)->ForgetStandIns();
    }
    const QString locale = ToQString(window.toolkitLocale);
    // The toolkit speaks the language of the window made last: another
    // language's translation goes.
    for (QTranslator* translator :
         application->findChildren<QTranslator*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (translator->objectName().startsWith(TranslatorName(QString())) &&
            translator->objectName() != TranslatorName(locale)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    if (locale.isEmpty()) {
        return;
    }
    if (application->findChild<QTranslator*>(TranslatorName(locale), Qt::FindDirectChildrenOnly) ==
        nullptr) {
        // Where the system lacks Qt's translations, those texts stay English.
        (void)InstallToolkitTranslation(*application, locale,
                                        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    }
}

QString FittedMessage(const QString& message, const QFont& font, const QSize& screen) {
    // QMessageBox widens its text up to half the screen (at most 500 pixels)
    // before it wraps by itself; lines kept within that, less the room of the
    // icon, are never wrapped again. The text may take half the screen's
    // height, which leaves room for the box's button and its frame.
    constexpr int kIconRoom = 100;
    const int lineWidth = std::max(80, std::min(screen.width() / 2, 500) - kIconRoom);
    const QFontMetrics metrics(font);
    const int mostLines = std::max(3, screen.height() / 2 / std::max(1, metrics.lineSpacing()));

    QStringList lines;
    for (const QString& paragraph : message.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        const qsizetype before = lines.size();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(lineWidth);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        if (lines.size() == before) {
            lines << QString(); // an empty line of the message
        }
    }
    if (lines.size() > mostLines) {
        const qsizetype head = (mostLines - 1) / 2;
        const qsizetype tail = mostLines - 1 - head;
        lines = lines.mid(0, head) + QStringList{QStringLiteral("\u2026")} +
                lines.mid(lines.size() - tail);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace qt

Application::Application(int& argc, char** argv)
    : impl_(std::make_unique<backend::ApplicationImpl>()) {
    impl_->qt = CreateQtApplication(argc, argv);
    // The window font's stand-ins and Qt's translation come with the window's
    // row (ApplyWindowLanguage). Where Arial is missing, name its usual stand-ins directly: asking
    // the system for a fallback costs more than the whole window.
    QFont::insertSubstitutions(QStringLiteral("Arial"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),
                                QStringLiteral("DejaVu Sans")});
    auto* resolver = new FontFamilyResolver(impl_->qt.get());
    resolver->setObjectName(kFontFamilyResolverName);
    impl_->qt->installEventFilter(resolver);
    backend::SetCurrentApplication(this);
}

Application::~Application() {
    forms_.clear();
    backend::SetCurrentApplication(nullptr);
    impl_.reset();
}

int Application::Run() {
    if (forms_.empty()) {
        return 0;
    }
    forms_.front()->Show();
    return QApplication::exec();
}

void Application::ShowErrorBox(const std::string& text) {
    const QString message = ToQString(text);
    // Owned by the window the user works in, never by a popup: a context
    // menu whose command failed goes (and deletes itself) while the box runs.
    QWidget* owner = QApplication::activeWindow();
    while (owner != nullptr && owner->windowType() == Qt::Popup) {
        owner = owner->parentWidget() != nullptr ? owner->parentWidget()->window() : nullptr;
    }
    QMessageBox box(QMessageBox::Critical, ToQString(title_), message, QMessageBox::Ok, owner);
    // A message may quote whatever was pasted into a field, thousands of
    // characters without a space. The box shows it broken into lines that fit
    // the screen, with the middle left out when there are too many; a screen
    // reader gets the whole message.
    const QScreen* screen =
        box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        box.setText(qt::FittedMessage(message, box.font(), screen->availableGeometry().size()));
    }
    box.setAccessibleDescription(message);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setAccessibleName(message);
    }
    box.exec();
}

} // namespace platform
