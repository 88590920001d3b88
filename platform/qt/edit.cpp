// SPDX-License-Identifier: MIT
#include "platform/qt/drawing.h"
#include "platform/qt/strings.h"
#include "platform/qt/widgets.h"

#include <QApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <optional>

namespace platform {

namespace qt {

std::u32string TypedCharacters(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    const bool alt = modifiers.testFlag(Qt::AltModifier);
    const int key = event.key();

    // Ctrl+Alt is AltGr on some keyboards and types ordinary characters.
    if (control && !alt) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z) {
            return {static_cast<char32_t>(key - Qt::Key_A + 1)};
        }
        switch (key) {
        case Qt::Key_BracketLeft:
            return {U'\x1b'};
        case Qt::Key_Backslash:
            return {U'\x1c'};
        case Qt::Key_BracketRight:
            return {U'\x1d'};
        case Qt::Key_Backspace:
            return {U'\x7f'};
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return {U'\n'};
        default:
            return {};
        }
    }
    switch (key) {
    case Qt::Key_Backspace:
        return {U'\b'};
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return {U'\r'};
    case Qt::Key_Escape:
        return {U'\x1b'};
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Delete:
        return {};
    default:
        break;
    }
    const QString text = event.text();
    if (text.isEmpty()) {
        return {};
    }
    for (const QChar c : text) {
        // Keys such as Delete may carry a control character as text on some
        // systems; they type nothing.
        if (!c.isPrint() && !c.isSurrogate()) {
            return {};
        }
    }
    const QList<uint> codes = text.toUcs4();
    return {codes.begin(), codes.end()};
}

namespace {

// What an edit's panel looks like, as far as Fusion draws it: the size, the
// device pixels per logical pixel, and everything of the style option it
// reads.
struct PanelKey {
    int width;
    int height;
    int ratio;
    int state;
    int direction;
    int lineWidth;
    int midLineWidth;
    int features;
    int frameShape;
    int colorGroup;
    qint64 palette;

    friend bool operator==(const PanelKey&, const PanelKey&) = default;
};

size_t qHash(const PanelKey& key, size_t seed = 0) {
    return qHashMulti(seed, key.width, key.height, key.ratio, key.state, key.direction,
                      key.lineWidth, key.midLineWidth, key.features, key.frameShape, key.colorGroup,
                      key.palette);
}

// Fusion strokes an edit's rounded, antialiased frame each time the edit is
// painted, the largest part of what a keystroke costs. The frame
// only changes with the panel's size and state, so it is drawn once into a
// pixmap and copied from there: the same pixels, since the panel is drawn on
// whole device pixels and laid over the window as it would be drawn over it.
// Where the edit lies between device pixels, or is transformed in any other
// way, it is drawn directly.
class EditPanelStyle : public QProxyStyle {
public:
    EditPanelStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // Laid over the window as it would be drawn over it: on whole device
        // pixels, with nothing blended in.
        const std::optional<int> ratio =
            element == PE_PanelLineEdit ? WholeDeviceRatio(*painter) : std::nullopt;
        if (frame == nullptr || !ratio || painter->opacity() != 1 ||
            painter->compositionMode() != QPainter::CompositionMode_SourceOver) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        const PanelKey key{frame->rect.width(),
                           frame->rect.height(),
                           *ratio,
                           static_cast<int>(frame->state),
                           static_cast<int>(frame->direction),
                           frame->lineWidth,
                           frame->midLineWidth,
                           static_cast<int>(frame->features),
                           static_cast<int>(frame->frameShape),
                           static_cast<int>(frame->palette.currentColorGroup()),
                           frame->palette.cacheKey()};
        auto found = panels_.constFind(key);
        if (found == panels_.constEnd()) {
            // Few sizes and states occur; a change of palette or size leaves
            // old ones behind, which go all at once.
            if (panels_.size() >= 64) {
                panels_.clear();
            }
            QPixmap pixmap(frame->rect.size() * *ratio);
            pixmap.setDevicePixelRatio(*ratio);
            pixmap.fill(Qt::transparent);
            QStyleOptionFrame atOrigin(*frame);
            atOrigin.rect.moveTopLeft(QPoint(0, 0));
            QPainter panelPainter(&pixmap);
            QProxyStyle::drawPrimitive(element, &atOrigin, &panelPainter, widget);
            panelPainter.end();
            found = panels_.insert(key, pixmap);
        }
        painter->drawPixmap(frame->rect.topLeft(), *found);
    }

private:
    mutable QHash<PanelKey, QPixmap> panels_;
};

// One for all edits, made with the first one and owned by the application.
// Only under Fusion: another style may animate its frames or draw them from
// more than the style option.
QStyle* SharedEditPanelStyle() {
    static QPointer<QStyle> shared;
    if (shared.isNull()) {
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr || QApplication::style()->name().compare(
                                          QStringLiteral("fusion"), Qt::CaseInsensitive) != 0) {
            return nullptr;
        }
        shared = new EditPanelStyle;
        shared->setParent(application);
    }
    return shared.data();
}

} // namespace

EditWidget::EditWidget(Edit& face, QWidget* parent) : QLineEdit(parent), face_(face) {
    if (QStyle* panelStyle = SharedEditPanelStyle()) {
        setStyle(panelStyle);
    }
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (face_.OnChange) {
            Dispatch(face_.OnChange);
        }
    });
}

bool EditWidget::Filtering() const {
    return face_.OnKeyPress && !isReadOnly();
}

bool EditWidget::Accepts(char32_t character) {
    return FilteredKey(face_, character) != 0;
}

void EditWidget::keyPressEvent(QKeyEvent* event) {
    if (!Filtering()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const std::u32string typed = TypedCharacters(*event);
    if (typed.empty()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (typed.size() == 1) {
        if (Accepts(typed.front())) {
            QLineEdit::keyPressEvent(event);
        } else {
            event->accept();
        }
        return;
    }
    // A key that types several characters at once: each one is judged against
    // the text that the characters before it have produced.
    for (const char32_t character : typed) {
        if (Accepts(character)) {
            insert(QString::fromUcs4(&character, 1));
        }
    }
    event->accept();
}

void EditWidget::inputMethodEvent(QInputMethodEvent* event) {
    if (!Filtering() || event->commitString().isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Committed text is typed text: each character goes through the key-press
    // handler and is inserted before the next one is judged. The composition
    // that may follow the commit is applied afterwards, unfiltered, as it is
    // not part of the text yet.
    bool replacementPending = event->replacementLength() != 0;
    const QList<uint> committed = event->commitString().toUcs4();
    for (const uint code : committed) {
        const auto character = static_cast<char32_t>(code);
        if (!Accepts(character)) {
            continue;
        }
        QInputMethodEvent piece;
        if (replacementPending) {
            piece.setCommitString(QString::fromUcs4(&character, 1), event->replacementStart(),
                                  event->replacementLength());
            replacementPending = false;
        } else {
            piece.setCommitString(QString::fromUcs4(&character, 1));
        }
        QLineEdit::inputMethodEvent(&piece);
    }
    QInputMethodEvent composition(event->preeditString(), event->attributes());
    if (replacementPending) {
        composition.setCommitString(QString(), event->replacementStart(),
                                    event->replacementLength());
    }
    QLineEdit::inputMethodEvent(&composition);
    event->accept();
}

} // namespace qt

// --- the face's Edit -------------------------------------------------------------

std::string Edit::Text() const {
    return ToStdString(static_cast<const QLineEdit*>(Impl().widget)->text());
}

void Edit::SetText(std::string_view text) {
    static_cast<QLineEdit*>(Impl().widget)->setText(ToQString(text));
}

bool Edit::ReadOnly() const {
    return static_cast<const QLineEdit*>(Impl().widget)->isReadOnly();
}

} // namespace platform
