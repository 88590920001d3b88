// SPDX-License-Identifier: MIT
// The Qt widgets behind the face's controls and forms, for the tests that
// drive or read them directly.
#pragma once

#include "platform/platform.h"

#include <QWidget>

template <class Widget = QWidget> Widget* Native(const platform::Control& control) {
    return static_cast<Widget*>(control.NativeHandle());
}

template <class Widget = QWidget> Widget* Native(const platform::Control* control) {
    return Native<Widget>(*control);
}

inline QWidget* Native(const platform::Form& form) {
    return static_cast<QWidget*>(form.NativeHandle());
}
