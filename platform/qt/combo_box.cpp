// SPDX-License-Identifier: MIT
#include "platform/qt/strings.h"
#include "platform/qt/widgets.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QItemSelectionModel>

namespace platform {

namespace qt {

namespace {

// A drop-down list reads as a combo box named by its label, with the picked
// item as its value and the list of items as its one child. (Qt's own
// interface takes the picked item as the name on Linux, so a screen reader
// could not say which list it is.)
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(ComboBoxWidget* combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Value) {
            return Combo()->currentText();
        }
        return QAccessibleWidget::text(kind);
    }

    int childCount() const override { return 1; }

    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(Combo()->List()) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == Combo()->List() ? 0 : -1;
    }

    QAccessible::State state() const override {
        QAccessible::State current = QAccessibleWidget::state();
        current.expandable = true;
        current.expanded = Combo()->List()->isVisible();
        current.collapsed = !current.expanded;
        return current;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction()) {
            Combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    ComboBoxWidget* Combo() const { return static_cast<ComboBoxWidget*>(widget()); }
};

QAccessibleInterface* ComboBoxAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("platform::qt::ComboBoxWidget") && object->isWidgetType()) {
        return new ComboBoxAccessible(static_cast<ComboBoxWidget*>(object));
    }
    return nullptr;
}

} // namespace

ComboBoxWidget::ComboBoxWidget(ComboBox& face, QWidget* parent) : QComboBox(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ComboBoxAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setEditable(false);
    // activated is emitted only for the user's picks, never for the program's
    // changes of the list or of the current index.
    connect(this, &QComboBox::activated, this, [&face] {
        if (face.OnChange) {
            Dispatch(face.OnChange);
        }
    });
    // Once it exists, the list marks the picked item as selected and current
    // even while it is closed, so that a screen reader finds the picked item
    // among the others; with nothing picked, nothing is marked.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) { MarkPicked(index); });
    // Qt's interface of the list keeps the interfaces of its items, and moves
    // them along with the rows only while a screen reader is listening;
    // otherwise a refilled list would read as items without text, none of
    // them selected. Any change of the rows makes it start afresh.
    const auto rowsChanged = [this] { ForgetListItems(); };
    connect(model(), &QAbstractItemModel::rowsInserted, this, rowsChanged);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, rowsChanged);
    connect(model(), &QAbstractItemModel::modelReset, this, rowsChanged);
}

QAbstractItemView* ComboBoxWidget::List() {
    QAbstractItemView* list = view();
    if (!listMade_) {
        listMade_ = true;
        MarkPicked(currentIndex());
    }
    return list;
}

void ComboBoxWidget::showPopup() {
    (void)List();
    QComboBox::showPopup();
}

void ComboBoxWidget::ForgetListItems() {
    if (!listMade_) {
        return;
    }
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view());
    if (list != nullptr && list->tableInterface() != nullptr) {
        QAccessibleTableModelChangeEvent reset(view(),
                                               QAccessibleTableModelChangeEvent::ModelReset);
        list->tableInterface()->modelChange(&reset);
    }
}

void ComboBoxWidget::MarkPicked(int index) {
    if (!listMade_) {
        return;
    }
    QItemSelectionModel* selection = view()->selectionModel();
    if (selection == nullptr) {
        return;
    }
    if (index < 0) {
        selection->clear();
        return;
    }
    selection->setCurrentIndex(model()->index(index, modelColumn(), rootModelIndex()),
                               QItemSelectionModel::ClearAndSelect);
}

} // namespace qt

// --- the face's ComboBox ---------------------------------------------------------

namespace {

QComboBox* Widget(const ComboBox& combo) {
    return static_cast<QComboBox*>(combo.Impl().widget);
}

} // namespace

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

} // namespace platform
