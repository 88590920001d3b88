// SPDX-License-Identifier: MIT
// The Qt backend of the platform: the Qt Widgets classes behind the face's
// controls and forms, and what the face's handles hold of them. Only the
// backend and Qt-specific tests include this; the window class sees
// platform/platform.h alone.
#pragma once

#include "platform/platform.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QAbstractItemView;
class QApplication;
class QContextMenuEvent;
class QCoreApplication;
class QEnterEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QPaintEvent;
class QResizeEvent;

namespace platform {

namespace qt {

// The characters a key press types, as character codes the way a desktop
// edit control receives them: printable characters as themselves, Backspace 8,
// Return and Enter 13, Escape 27, Ctrl+A..Ctrl+Z 1..26. Empty for keys that type
// nothing (Delete, arrows, function keys, Tab), which are never filtered.
std::u32string TypedCharacters(const QKeyEvent& event);

// A single-line edit with the two events of platform::Edit: a change event
// after every real change of the text, and a key-press event that sees each
// typed character (input-method commits included, one character at a time)
// before it is inserted and may discard it.
class EditWidget : public QLineEdit {
    Q_OBJECT

public:
    EditWidget(Edit& face, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    bool Filtering() const;
    // Whether the key-press handler lets the character through.
    bool Accepts(char32_t character);

    Edit& face_;
};

// A read-only text, in a sunken frame when the layout asks for one.
class StaticTextWidget : public QLabel {
    Q_OBJECT

public:
    explicit StaticTextWidget(QWidget* parent);
};

// A text label with click, mouse-enter and mouse-leave events. A label with a
// click handler is presented to assistive technology as a link that can be
// pressed.
class LabelWidget : public QLabel {
    Q_OBJECT

public:
    LabelWidget(Label& face, QWidget* parent);

    Label& Face() const noexcept { return face_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the focus frame of a link is drawn: around its caption.
    QRect FocusFrame() const;

    Label& face_;
    bool pressed_ = false;
    // What the last paint found about fitting the caption into the width.
    QString fittedText_;
    QFont fittedFont_;
    int fittedWidth_ = -1;
    std::optional<QFont> drawnFont_; // the font that fits, when the caption's own does not
};

// A drop-down list the user can only pick from (no typing). Its change event
// fires each time the user picks an item with the mouse or the keyboard, also
// when the picked item was already selected, and never for the program's
// changes of the list or the selection.
class ComboBoxWidget : public QComboBox {
    Q_OBJECT

public:
    ComboBoxWidget(ComboBox& face, QWidget* parent);

    // The list of items, made when first asked for (by the popup or by
    // assistive technology) rather than with the window, which opens sooner.
    QAbstractItemView* List();
    void showPopup() override;

private:
    void MarkPicked(int index);
    void ForgetListItems();

    bool listMade_ = false;
};

// A group box: a titled, etched frame around a group of controls.
class GroupBoxWidget : public QGroupBox {
    Q_OBJECT

public:
    explicit GroupBoxWidget(QWidget* parent);

protected:
    // The etched frame with the title on its top line, drawn directly. (Qt's
    // Fusion style stretches a cached pixmap for the frame, which hands the
    // window's first paint to a thread pool and waits for it.)
    void paintEvent(QPaintEvent* event) override;
};

// A picture drawn at its natural size at the top left of its area: the JPEG
// on a screen with one device pixel per logical pixel, and, when it has a
// drawing of the same picture, that drawing painted at the resolution of any
// other screen (repainted when the window moves to a screen with another
// ratio), so that its text stays as sharp as the text around it. A picture
// without a JPEG is its drawing at every ratio. A mark is painted over it,
// its lines on whole device pixels.
class PictureWidget : public QLabel {
    Q_OBJECT

public:
    explicit PictureWidget(QWidget* parent);

    // Throws std::runtime_error when the data is not a JPEG the decoder reads.
    // Empty: no JPEG, the drawing only.
    void SetJpeg(std::span<const unsigned char> jpeg);
    // The drawing must outlive the widget and have the JPEG's size in logical
    // pixels (if there is a JPEG); throws std::runtime_error when its size
    // differs or it has no font size. Null: the JPEG at every ratio.
    void SetDrawing(const Drawing* drawing);
    // What is marked over the picture, painted over it each time the widget
    // is painted: the picture itself is neither decoded nor drawn again.
    void SetMark(PictureMark mark);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows the picture for the widget's current device pixel ratio, unless
    // it is shown for that ratio already.
    void ShowAtScreenRatio();
    // Whether the picture shown covers the widget, which then paints every
    // pixel of its area itself.
    void UpdateOpaque();

    QPixmap jpeg_;
    const Drawing* drawing_ = nullptr;
    qreal shownRatio_ = 0; // 0: nothing shown yet
    PictureMark mark_;
};

// A top-level window: optionally a tool window (small caption bar, a close
// button only, no minimise or maximise, and a fixed size, the one it has when
// first shown), optionally placed at the centre of the desktop when first
// shown; the button-face colour as background. Its commands are actions with
// window-wide shortcuts, and the entries of its context menu.
class FormWidget : public QWidget {
    Q_OBJECT

public:
    FormWidget();

    void SetToolWindow(bool on);
    void SetDesktopCentre(bool on) { desktopCentre_ = on; }

    void setVisible(bool visible) override;

    // The menu of the window's commands (its actions), at a place on the
    // desktop; it closes and goes once an entry is chosen or it is left.
    QMenu* ShowCommandMenu(const QPoint& globalPosition);

protected:
    // Reached by the clicks on the window's background, on its labels, group
    // boxes and pictures, which do not handle them themselves (the edits
    // keep their own menu).
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool toolWindow_ = false;
    bool desktopCentre_ = false;
    bool shownBefore_ = false;
};

// Installs Qt's own texts (the edit fields' context menu, the buttons of
// standard boxes) for a locale ("zh_CN") from the directory of Qt's
// translations, so that they speak the window's language. False, and nothing
// installed, when the directory holds no such translation.
bool InstallToolkitTranslation(QCoreApplication& application, const QString& locale,
                               const QString& directory);

// Applies a window row's language data before its window is built: its font
// substitutes, and the toolkit's translation for its locale (once).
void ApplyWindowLanguage(const WindowRow& window);

// A message as an error box shows it on a screen of that size: broken into
// lines that fit the box, also inside words too long for a line, with the
// middle lines replaced by one "…" line when they would not fit the screen.
QString FittedMessage(const QString& message, const QFont& font, const QSize& screen);

// A layout font on top of the font it inherits, the way Qt resolves fonts:
// only what the row names is set.
QFont LayoutFont(const FontSpec& layoutFont);

} // namespace qt

namespace backend {

// A control's widget; its parent widget owns it.
struct ControlImpl {
    QWidget* widget = nullptr;
    // The lines after the first of the control's accessible description, and
    // the same as Qt holds them: they often stay when the first line changes
    // (the picture's description is a sentence about the screw before the
    // table's text), and are then not converted again.
    std::string descriptionTail;
    QString descriptionTailText;
};

struct FormImpl {
    std::unique_ptr<qt::FormWidget> widget;
    // The last control of the keyboard order, which links are put after.
    QWidget* lastStop = nullptr;
    bool linksInKeyboardOrder = false;
};

struct ApplicationImpl {
    std::unique_ptr<QApplication> qt;
};

} // namespace backend

} // namespace platform
