// SPDX-License-Identifier: MIT
// Skarvel's window platform: the one face that the window class and the program
// entry see. It names no toolkit type; each backend (platform/qt on Linux,
// platform/win32 on Windows) defines the member functions declared here, and a
// build links exactly one of them. Texts are UTF-8 throughout.
//
// A window is built from a layout table (a window row and one row per control,
// in creation order within each parent); the window class then finds its
// controls by name and binds its handlers to their events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// ---------------------------------------------------------------------------
// The layout table

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct Color {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

enum class ControlKind {
    Picture,    // a JPEG picture drawn at its natural size at the top left
    Label,      // a text label; with a click handler it is a link
    GroupBox,   // a titled frame around its child controls
    Edit,       // a single-line edit field
    StaticText, // a read-only text, usually in a sunken frame
    ComboBox,   // a drop-down list the user can only pick from
};

enum class Charset { Default, Ansi };

// A picture described as framed, filled cells with centred texts, in logical
// pixels (96 dpi), so that a backend can draw it at any scale: a screen with
// more device pixels per logical pixel gets it drawn sharply instead of an
// enlarged bitmap.
struct DrawingCell {
    // Filled, then framed with a one-pixel line on its edges: the frame's
    // right and bottom lines lie on left + width and top + height, where a
    // neighbouring cell's left and top lines are, so neighbours share them.
    Rect box;
    Color fill;
    Color frame;
    // Centred in the box; "\n" breaks a line, and a line too wide for the box
    // wraps at its spaces.
    std::string text;
    Color ink;
    bool bold = false;
    friend bool operator==(const DrawingCell&, const DrawingCell&) = default;
};

// What a drawing's texts are set in, named by their use rather than by a
// family: no one family is there on every system, so each backend picks the
// font its own system has for it.
enum class FontRole {
    // Simplified Chinese interface text (with Latin letters and digits).
    ChineseUi,
    // Interface text in Latin letters: the face the window's own controls
    // are set in, which a system's Chinese face need not have glyphs for.
    LatinUi,
};

struct Drawing {
    int width = 0; // logical pixels
    int height = 0;
    Color background;
    FontRole font = FontRole::ChineseUi;
    int fontPixels = 0;             // the text's height in logical pixels
    std::vector<DrawingCell> cells; // in painting order
};

// What a window marks on a picture, over what the picture shows, in the
// picture's logical pixels (96 dpi) like a Drawing. The levels say how
// strongly a box is marked; every backend paints a level the same way
// (MarkStyleOf), so that the picture reads alike everywhere.
enum class MarkLevel {
    Band,    // a translucent fill: a row or a column group the screw falls in
    Offered, // an outline: a cell the screw may be given
    Picked,  // a heavier outline: the one cell chosen
};

struct MarkBox {
    Rect box;
    MarkLevel level = MarkLevel::Band;
    friend bool operator==(const MarkBox&, const MarkBox&) = default;
};

struct PictureMark {
    std::vector<MarkBox> boxes; // in painting order
    // A note painted over the picture, after the boxes, as a drawing's cell
    // is painted (filled, framed, its text centred and wrapped); none when
    // its text is empty.
    DrawingCell note;
    bool Empty() const noexcept { return boxes.empty() && note.text.empty(); }
    friend bool operator==(const PictureMark&, const PictureMark&) = default;
};

// How a level is painted. Outlines lie inside their box, so that a marked
// cell's frame and its neighbours' texts stay as they are drawn. The colours
// are told apart without red and green (blue against vermilion, thin against
// heavy); a backend in a high-contrast mode paints every line in the system's
// highlight colour instead and leaves the fills out.
struct MarkStyle {
    Color line;
    int lineWidth = 0; // logical pixels; 0: no outline
    Color fill;
    std::uint8_t fillAlpha = 0; // 0: no fill, 255: opaque
};
MarkStyle MarkStyleOf(MarkLevel level);

// A font of the layout. An empty family means "the window's font"; a row whose
// font is empty in every field inherits the window's font entirely.
struct FontSpec {
    std::string_view family;
    int points = 0; // 0: the window's size
    bool underline = false;
    Charset charset = Charset::Default;
};

// Flags of a control row.
enum ControlFlag : unsigned {
    kNoFlags = 0,
    kReadOnly = 1U << 0,     // Edit: the user cannot change the text
    kAlignRight = 1U << 1,   // Label: the caption is right-aligned
    kSunken = 1U << 2,       // StaticText: a sunken border
    kDropDownList = 1U << 3, // ComboBox: pick only, no typing
    kUnit = 1U << 4,         // Label: the unit of its focus control, not its name
};

// Flags of the window row.
enum WindowFlag : unsigned {
    kToolWindow = 1U << 0,    // small caption, a close button only, fixed size
    kDesktopCentre = 1U << 1, // placed at the centre of the desktop when shown
};

struct ControlRow {
    std::string_view name;
    ControlKind kind;
    std::string_view parent; // the name of a group box, or empty for the window
    int left = 0;            // position in the parent's client area, in pixels at 96 dpi
    int top = 0;
    int width = 0;
    int height = 0;
    std::string_view text; // caption or initial text; empty for pictures
    int tabOrder = -1;     // keyboard order within the parent; -1: not a tab stop
    FontSpec font;
    unsigned flags = kNoFlags;
    // Labels: the control the label names, which takes the focus for the
    // label's mnemonic and is announced with the label's text; with kUnit, the
    // control whose unit the label gives, announced as its description.
    std::string_view focusControl;
    // Pictures: the JPEG stream shown; empty for every other kind, and for a
    // picture that is only drawn.
    std::span<const unsigned char> picture;
    // Pictures: the same picture as a drawing, drawn instead of the JPEG on a
    // screen with more than one device pixel per logical pixel, and at every
    // scale when there is no JPEG; may be null when there is one.
    const Drawing* drawing = nullptr;
    // What a screen reader announces, where the layout alone does not say it:
    // the name of a control no label names, and a description (a picture's
    // content as text). Empty: see AccessibleName and AccessibleDescription.
    std::string_view accessibleName;
    std::string_view accessibleDescription;
};

// A keyboard shortcut: a letter with its modifiers.
struct Shortcut {
    bool control = false;
    bool shift = false;
    bool alt = false;
    char key = 0; // 'A'..'Z'
};
// How the shortcut is written in a menu: "Alt+Shift+C".
std::string ShortcutText(const Shortcut& shortcut);

// A command of the window: it runs from its shortcut wherever the focus is in
// the window (before any control sees the keys), and from an entry of the
// context menu of the window's background and of its pictures; the edit
// fields keep the toolkit's own context menu.
struct CommandRow {
    std::string_view name;
    std::string_view caption; // the menu entry
    Shortcut shortcut;
};

struct WindowRow {
    std::string_view name;
    std::string_view caption;
    int clientWidth = 0; // pixels at 96 dpi
    int clientHeight = 0;
    FontSpec font; // the default font of every control
    unsigned flags = 0;
    // The window icon as a PNG stream. A backend that takes the icon from the
    // program file's own resources (the main icon on Windows) may ignore it.
    std::span<const unsigned char> icon;
    // The language of the toolkit's own texts (the buttons of error boxes,
    // the edit fields' context menu) as a locale name ("zh_CN"); empty: the
    // toolkit's default. Installed with the first window that names it.
    std::string_view toolkitLocale;
    // Families that stand in for the window font's family where the system
    // lacks it or it lacks the texts' script, first choice first. A backend
    // whose system links fonts by itself (Windows) may ignore them.
    std::span<const std::string_view> fontSubstitutes;
    // Whether the captions need Chinese glyphs: a backend that puts a face
    // with them in for a window font without them does so only then.
    bool chineseGlyphs = false;
};

struct Layout {
    WindowRow window;
    std::span<const ControlRow> controls;
    std::span<const CommandRow> commands = {};
};

// The rules every backend builds a window by, in the face so that each one
// is written once.

// Throws std::runtime_error naming the row when a layout's rows cannot make a
// window: a parent that is no group box before the row in the table, a
// picture with neither a JPEG nor a drawing, a label (a unit label too) whose focusControl names
// no control of the layout. A form checks its layout before it makes its
// first control.
void CheckLayout(const Layout& layout);

// The keyboard order of a layout's controls, as indices into layout.controls:
// the rows that have a tab order inside parents that all have one, by their
// tab orders from the window down (a group box, then its controls, then the
// next control of the window); each label that names one of them (not a unit
// label) just before it, where screen readers look for a field's name; then
// every other row, in the order of the table.
std::vector<std::size_t> KeyboardOrder(const Layout& layout);

// Whether a row's font is the window's entirely: empty in every field (the
// character set included, whatever it says).
bool InheritsWindowFont(const FontSpec& font);

// What a screen reader announces for a row of the layout, the same on every
// backend. The name: the row's accessibleName; else the text of the label
// whose focusControl is the row (not a kUnit label), without its trailing
// colon; else, for a label or group box, its own text without the colon.
// The description: the row's accessibleDescription; else the text of the
// kUnit label naming the row, without its brackets ("[mm]" gives "mm").
std::string AccessibleName(const Layout& layout, const ControlRow& row);
std::string AccessibleDescription(const Layout& layout, const ControlRow& row);

// ---------------------------------------------------------------------------
// Controls. A control is created by its form from its layout row and lives as
// long as the form. Its events are plain functions; the platform calls them
// through Dispatch, so a failure in a handler is reported once and the window
// goes on.

namespace backend {
// Each backend defines these (its widget or window handle and whatever state
// it keeps beside it).
struct ControlImpl;
struct FormImpl;
struct ApplicationImpl;
// Each backend also defines how its state goes, so that the face's classes
// own it without knowing what it is.
struct ImplDeleter {
    void operator()(ControlImpl* impl) const noexcept;
    void operator()(FormImpl* impl) const noexcept;
};
using ControlImplPtr = std::unique_ptr<ControlImpl, ImplDeleter>;
using FormImplPtr = std::unique_ptr<FormImpl, ImplDeleter>;
} // namespace backend

class Form;

class Control {
public:
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    Control(Control&&) = delete;
    Control& operator=(Control&&) = delete;

    const ControlRow& Row() const noexcept { return row_; }
    std::string_view Name() const noexcept { return row_.name; }
    ControlKind Kind() const noexcept { return row_.kind; }

    // The toolkit's own object (a QWidget*, an HWND), for the backend and for
    // tests that drive the window natively.
    void* NativeHandle() const noexcept;

    // Where the control is, read back from the toolkit: relative to its
    // parent's client area, in pixels at 96 dpi (the layout's unit).
    Rect Bounds() const;
    // The text the toolkit shows for the control (caption, edit text, the
    // selected item of a list); empty for pictures.
    virtual std::string DisplayedText() const;

    backend::ControlImpl& Impl() const noexcept { return *impl_; }

    // What a screen reader announces beside the control's name: at first the
    // layout's (AccessibleDescription), then what the program last set.
    const std::string& Description() const noexcept { return description_; }
    void SetDescription(std::string text);
    // The text shown when the mouse rests on the control; empty: none.
    const std::string& ToolTip() const noexcept { return toolTip_; }
    void SetToolTip(std::string text);

protected:
    Control(const ControlRow& row, backend::ControlImplPtr impl);

private:
    friend class Form;
    // Defined by each backend: hands the new description or tool tip to the
    // toolkit (and tells a running screen reader).
    void DescriptionChanged();
    void ToolTipChanged();

    const ControlRow& row_;
    backend::ControlImplPtr impl_;
    std::string description_;
    std::string toolTip_;
};

class Edit : public Control {
public:
    Edit(const ControlRow& row, backend::ControlImplPtr impl);
    std::string DisplayedText() const override;

    std::string Text() const;
    // Fires the change event when the new text differs from the current one;
    // assigning the same text fires nothing.
    void SetText(std::string_view text);
    bool ReadOnly() const;

    // After every change of the text: typing, deleting, cutting, pasting,
    // undoing, and a program assignment of a different text.
    std::function<void()> OnChange;
    // Before a typed character is inserted (Backspace 8, Return 13, Ctrl+A..Z
    // 1..26, printable characters as themselves; keys that type nothing and
    // pasting are not seen). Setting the key to 0 discards the character.
    std::function<void(char32_t& key)> OnKeyPress;
};

// The key an edit's key-press handler leaves of a typed character: the key
// itself when there is no handler, what the handler set it to (0: discarded),
// and 0 when the handler failed: a failed handler has not accepted the key.
// The failure is reported as every handler's is (Dispatch).
char32_t FilteredKey(Edit& edit, char32_t key);

class StaticText : public Control {
public:
    StaticText(const ControlRow& row, backend::ControlImplPtr impl);
    std::string DisplayedText() const override;

    std::string Caption() const;
    // Writing the caption fires nothing.
    void SetCaption(std::string_view text);
};

class Label : public Control {
public:
    Label(const ControlRow& row, backend::ControlImplPtr impl);
    std::string DisplayedText() const override;

    std::string Caption() const;
    void SetCaption(std::string_view text);

    Color FontColor() const;
    void SetFontColor(Color colour);

    // Runs the click event as if the label had been clicked.
    void Click();

    std::function<void()> OnClick;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;
};

class ComboBox : public Control {
public:
    ComboBox(const ControlRow& row, backend::ControlImplPtr impl);
    std::string DisplayedText() const override;

    void Clear();
    void AddItem(std::string_view text);
    int Count() const;
    std::string Item(int index) const;
    // The selected index, -1 when nothing is selected.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The selected item's text, empty when nothing is selected.
    std::string Text() const;

    // Fires each time the user picks an item with the mouse or the keyboard.
    // Filling, emptying or (de)selecting from the program never fires it.
    std::function<void()> OnChange;
};

class GroupBox : public Control {
public:
    GroupBox(const ControlRow& row, backend::ControlImplPtr impl);
    std::string DisplayedText() const override;

    std::string Caption() const;
};

class Picture : public Control {
public:
    Picture(const ControlRow& row, backend::ControlImplPtr impl);

    // The size of the decoded picture in pixels.
    int PictureWidth() const;
    int PictureHeight() const;

    // What is marked over the picture; repainted at once when it changes.
    const PictureMark& Mark() const noexcept { return mark_; }
    void SetMark(PictureMark mark);

private:
    // Defined by each backend: repaints the picture with the new mark.
    void MarkChanged();

    PictureMark mark_;
};

// A command of the window (see CommandRow), made by its form.
class Command {
public:
    explicit Command(const CommandRow& row) : row_(row) {}
    const CommandRow& Row() const noexcept { return row_; }
    std::string_view Name() const noexcept { return row_.name; }
    // Runs OnExecute as its shortcut or its menu entry does (see Dispatch).
    void Execute();
    std::function<void()> OnExecute;

private:
    const CommandRow& row_;
};

// ---------------------------------------------------------------------------
// Forms

class Form {
public:
    // Creates the window and all its controls from the layout, which must
    // outlive the form. Throws std::runtime_error when a row cannot be built
    // (an unknown parent, a picture that does not decode).
    explicit Form(const Layout& layout);
    virtual ~Form();
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    Form(Form&&) = delete;
    Form& operator=(Form&&) = delete;

    const Layout& FormLayout() const noexcept { return layout_; }
    std::string_view Name() const noexcept { return layout_.window.name; }
    std::string Caption() const;

    // The control of that name and kind; throws std::logic_error when the
    // layout has no such control.
    template <class C> C& Find(std::string_view name) const {
        Control& control = FindControl(name);
        if (auto* typed = dynamic_cast<C*>(&control)) {
            return *typed;
        }
        ThrowWrongKind(name);
    }
    // Every control, in the order of the layout table.
    const std::vector<std::unique_ptr<Control>>& Controls() const noexcept { return controls_; }

    // The command of that name; throws std::logic_error when there is none.
    Command& FindCommand(std::string_view name) const;
    // Every command, in the order of the layout, made before the window.
    const std::vector<std::unique_ptr<Command>>& Commands() const noexcept { return commands_; }

    // The client area read back from the toolkit, in pixels at 96 dpi: its
    // size, and the position of its top left corner on the desktop.
    Rect ClientBounds() const;

    // Shows the window (centred the first time when the layout says so).
    void Show();
    void Close();

    void* NativeHandle() const noexcept;
    backend::FormImpl& Impl() const noexcept { return *impl_; }

    // Runs once when the window has been created with its layout values.
    std::function<void()> OnCreate;

protected:
    // Called by the concrete window at the end of its construction.
    void DoCreate();

private:
    Control& FindControl(std::string_view name) const;
    [[noreturn]] static void ThrowWrongKind(std::string_view name);

    const Layout& layout_;
    std::vector<std::unique_ptr<Command>> commands_;
    std::vector<std::unique_ptr<Control>> controls_;
    // Goes before the controls' faces: the toolkit's windows are destroyed
    // while the faces their last messages reach are still there.
    backend::FormImplPtr impl_;
};

// ---------------------------------------------------------------------------
// The application

// Shows one failure to the user. Tests install their own presenter so that no
// modal box blocks them.
using ErrorPresenter = std::function<void(const std::string& title, const std::string& text)>;
// Turns the exception being handled into the text of its error box; called
// only from inside a catch block. The program installs one that knows its own
// error types; the default uses std::exception::what().
using ExceptionText = std::function<std::string()>;

class Application {
public:
    // Creates the toolkit's application object. Call DisplayUnavailableReason()
    // first.
    Application(int& argc, char** argv);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;
    Application(Application&&) = delete;
    Application& operator=(Application&&) = delete;

    // The one application object, or nullptr before it exists and after it is gone.
    static Application* Instance() noexcept;

    const std::string& Title() const noexcept { return title_; }
    void SetTitle(std::string_view title);

    // Creates a window from the arguments of its constructor; the first one
    // created is the main window that Run shows. Windows live until the
    // application object ends.
    template <class Window, class... Arguments>
    void CreateForm(Window*& reference, Arguments&&... arguments) {
        auto window = std::make_unique<Window>(std::forward<Arguments>(arguments)...);
        reference = window.get();
        forms_.push_back(std::move(window));
    }

    // Shows the main window and runs the event loop until it is closed.
    int Run();

    // Shows the exception being handled in one error box titled with the
    // application title. Call it only from inside a catch block.
    void ShowCurrentException() noexcept;

    // Replaces the way error boxes are shown; returns the previous presenter.
    ErrorPresenter SetErrorPresenter(ErrorPresenter presenter);
    // Replaces the way an exception becomes a text; returns the previous one.
    ExceptionText SetExceptionText(ExceptionText reader);

    backend::ApplicationImpl& Impl() const noexcept { return *impl_; }

private:
    // The modal error box of the toolkit: error icon, one OK button.
    void ShowErrorBox(const std::string& text);

    std::unique_ptr<backend::ApplicationImpl> impl_;
    std::vector<std::unique_ptr<Form>> forms_;
    std::string title_;
    ErrorPresenter presenter_;
    ExceptionText exceptionText_;
};

// Passes the exception being handled to the application's error handling (or
// to stderr when there is no application object). Call it only from inside a
// catch block.
void ReportCurrentException() noexcept;

// Runs an event handler. A C++ exception must never unwind through the
// toolkit's frames, so every place where a backend calls a handler goes
// through here: a failure ends the handler, is reported once, and the event
// loop goes on.
template <class Handler> void Dispatch(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ReportCurrentException();
    }
}

// ---------------------------------------------------------------------------
// The desktop

// Why no window can be opened from here ("no display: ..."), or nothing when a
// window can be opened (or when only trying will tell).
std::optional<std::string> DisplayUnavailableReason(int argc, const char* const* argv);

// What the program says before it has a window: its usage, why it does not
// start, or a warning it starts with.
enum class StartNotice { Usage, Error, Warning };

// Says the text (whole lines) where the user sees it: the usage on standard
// output, the others on standard error. A Windows program started from
// Explorer or a shortcut has neither; it writes to the console of the program
// that started it where there is one, and otherwise shows the usage or the
// error in a message box titled `title` (a warning is not worth a box the user
// has to close before the window opens).
void ShowStartNotice(StartNotice kind, std::string_view title, const std::string& text);

// The user's interface languages, most preferred first, as language tags
// ("zh-CN", "en_US"): Qt's system locale's uiLanguages() on Linux,
// GetUserPreferredUILanguages on Windows. Empty when the system says nothing.
std::vector<std::string> UserLanguages();

// A language setting of the page: the value of its address's ?lang=, and the
// name a warning calls it by ("?lang"). A page has no environment the user
// can set, so this stands for SKARVEL_LANG there. Nothing outside a browser,
// and when the address has no ?lang=.
struct PageLanguageSetting {
    std::string name;
    std::string value;
};
std::optional<PageLanguageSetting> PageLanguage();

// Puts a text on the clipboard, replacing what it held. Lines end with "\n";
// a backend writes them the way its system's programs expect. Throws
// std::runtime_error when the clipboard cannot be written.
void CopyToClipboard(std::string_view text);

// Hands an address to whatever opens it; the default is the desktop's handler
// (the shell's default action on Windows).
using UrlOpener = std::function<bool(const std::string& url)>;

// Replaces the opener (tests use this so that no browser starts); returns the
// previous one. An empty opener restores the desktop's handler.
UrlOpener SetUrlOpener(UrlOpener opener);

// Asks the opener to open address when it is an https URL with a host (no
// user information, nothing but printable ASCII); nothing else is ever
// opened. Returns whether the opener was asked and said yes.
bool OpenWebAddress(std::string_view address);

} // namespace platform
