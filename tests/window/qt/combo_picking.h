// SPDX-License-Identifier: MIT
// Picking an item of a drop-down list the way a user does with the mouse:
// open the list, click the item's cell, wait for the list to close.
#pragma once

#include "platform/platform.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

inline void PickWithMouse(QComboBox* combo, int row) {
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const QRect cell = view->visualRect(view->model()->index(row, combo->modelColumn()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTRY_VERIFY(!view->isVisible());
}

inline void PickWithMouse(QComboBox* combo, const QString& item) {
    const int row = combo->findText(item);
    QVERIFY2(row >= 0, qPrintable(item));
    PickWithMouse(combo, row);
}

inline void PickWithMouse(const platform::ComboBox* combo, const QString& item) {
    PickWithMouse(static_cast<QComboBox*>(combo->NativeHandle()), item);
}
