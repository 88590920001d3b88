#include "platform/combo_box.h"

#include "platform/application.h"
#include "platform/strings.h"

namespace platform {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // activated is emitted only for the user's picks, never for the program's
    // changes of the list or of the current index.
    connect(this, &QComboBox::activated, this, [this] {
        if (OnChange) {
            Dispatch(OnChange);
        }
    });
}

void ComboBox::AddItem(std::string_view text) {
    addItem(ToQString(text));
}

std::string ComboBox::Text() const {
    return currentIndex() < 0 ? std::string{} : Item(currentIndex());
}

std::string ComboBox::Item(int index) const {
    return ToStdString(itemText(index));
}

} // namespace platform
