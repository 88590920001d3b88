// A drop-down list the user can only pick from (no typing).
#pragma once

#include <QComboBox>

#include <functional>
#include <string>
#include <string_view>

namespace platform {

class ComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit ComboBox(QWidget* parent = nullptr);

    void Clear() { clear(); }
    void AddItem(std::string_view text);
    int Count() const { return count(); }
    // The selected index, -1 when nothing is selected.
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }
    // The selected item's text, empty when nothing is selected.
    std::string Text() const;
    std::string Item(int index) const;

    // Fires each time the user picks an item with the mouse or the keyboard,
    // also when the picked item was already selected. Filling, emptying or
    // (de)selecting from the program never fires it.
    std::function<void()> OnChange;
};

} // namespace platform
