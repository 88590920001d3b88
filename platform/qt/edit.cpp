// SPDX-License-Identifier: MIT
#include "platform/qt/strings.h"
#include "platform/qt/widgets.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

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

EditWidget::EditWidget(Edit& face, QWidget* parent) : QLineEdit(parent), face_(face) {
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
