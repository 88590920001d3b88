// A single-line edit field with the two events the window relies on: a change
// event after every real change of the text, and a key-press event that sees
// each typed character before it is inserted and may discard it.
#pragma once

#include <QLineEdit>

#include <functional>
#include <string>
#include <string_view>

class QInputMethodEvent;
class QKeyEvent;

namespace platform {

// The characters a key press types, as character codes the way a desktop
// edit control receives them: printable characters as themselves, Backspace 8,
// Return and Enter 13, Escape 27, Ctrl+A..Ctrl+Z 1..26. Empty for keys that type
// nothing (Delete, arrows, function keys, Tab), which are never filtered.
std::u32string TypedCharacters(const QKeyEvent& event);

class Edit : public QLineEdit {
    Q_OBJECT

public:
    explicit Edit(QWidget* parent = nullptr);

    std::string Text() const;
    // Fires the change event when the new text differs from the current one.
    void SetText(std::string_view text);

    // After every change of the text: typing, deleting, cutting, pasting,
    // undoing, and a program assignment of a different text.
    std::function<void()> OnChange;
    // Before a typed character is inserted (input-method commits included, one
    // character at a time). Setting the key to 0 discards the character; any
    // other value lets the typed character through unchanged.
    std::function<void(char32_t& key)> OnKeyPress;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool Filtering() const;
    // Whether the key-press handler lets the character through.
    bool Accepts(char32_t character);
};

} // namespace platform
