// SPDX-License-Identifier: MIT
#include "platform/qt/strings.h"
#include "platform/qt/widgets.h"

namespace platform {

namespace qt {

ComboBoxWidget::ComboBoxWidget(ComboBox& face, QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // activated is emitted only for the user's picks, never for the program's
    // changes of the list or of the current index.
    connect(this, &QComboBox::activated, this, [&face] {
        if (face.OnChange) {
            Dispatch(face.OnChange);
        }
    });
}

} // namespace qt

// --- the face's ComboBox ---------------------------------------------------------

namespace {

QComboBox* Widget(const ComboBox& combo) {
    return static_cast<QComboBox*>(combo.Impl().widget);
}

} // namespace

ComboBox::ComboBox(const ControlRow& row, std::unique_ptr<backend::ControlImpl> impl)
    : Control(row, std::move(impl)) {}

void ComboBox::Clear() {
    Widget(*this)->clear();
}

void ComboBox::AddItem(std::string_view text) {
    Widget(*this)->addItem(ToQString(text));
}

int ComboBox::Count() const {
    return Widget(*this)->count();
}

std::string ComboBox::Item(int index) const {
    return ToStdString(Widget(*this)->itemText(index));
}

int ComboBox::ItemIndex() const {
    return Widget(*this)->currentIndex();
}

void ComboBox::SetItemIndex(int index) {
    Widget(*this)->setCurrentIndex(index);
}

std::string ComboBox::Text() const {
    const int index = ItemIndex();
    return index < 0 ? std::string{} : Item(index);
}

} // namespace platform
