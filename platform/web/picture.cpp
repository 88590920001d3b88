// SPDX-License-Identifier: MIT
// The picture: its drawing painted on a <canvas> with as many canvas pixels as
// the screen has device pixels where it is shown, so that its text is as
// sharp as the text around it at any zoom, on any screen and at the width a
// narrow screen fits it to, with the window's mark over it. The page never
// decodes the JPEG the desktop shows at one device pixel per logical pixel.
#include "platform/web/dom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace web {

namespace {

// The families of each role, first choice first: no one family is there on
// every system a browser runs on.
std::string Families(FontRole role) {
    switch (role) {
    case FontRole::ChineseUi:
    case FontRole::LatinUi: // these families all have the Latin letters the page shows
        break;
    }
    return "\"WenQuanYi Micro Hei\", \"Noto Sans CJK SC\", \"Source Han Sans SC\", "
           "\"Microsoft YaHei\", \"PingFang SC\", sans-serif";
}

// The lines of a cell's text: "\n" breaks a line, and a line too wide for the
// box wraps at its spaces.
std::vector<std::string> Lines(const val& context, const std::string& text, double width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string paragraph =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string line;
        std::size_t word = 0;
        while (word <= paragraph.size()) {
            const std::size_t space = std::min(paragraph.find(' ', word), paragraph.size());
            const std::string next = paragraph.substr(word, space - word);
            const std::string candidate = line.empty() ? next : line + " " + next;
            if (!line.empty() &&
                context.call<val>("measureText", val(candidate))["width"].as<double>() > width) {
                lines.push_back(line);
                line = next;
            } else {
                line = candidate;
            }
            word = space + 1;
        }
        lines.push_back(line);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// A rectangle of the 2D context's (fillRect, strokeRect) and its transform
// to a scale, each called with one list of argument types: embind makes a
// caller for every list it is called with.
void Rectangle(const val& context, const char* method, double left, double top, double width,
               double height) {
    context.call<void>(method, left, top, width, height);
}

void SetScale(const val& context, double scale) {
    context.call<void>("setTransform", scale, 0.0, 0.0, scale, 0.0, 0.0);
}

// The lines and the text of the cells as PaintCell paints them, in the
// context's logical pixels.
void SetCellStyle(val& context, double scale) {
    SetScale(context, scale);
    context.set("lineWidth", 1);
    context.set("textAlign", "center");
    context.set("textBaseline", "middle");
}

// Paints one cell of a drawing (or a mark's note) in the drawing's logical
// pixels.
void PaintCell(val& context, const DrawingCell& cell, const Drawing& drawing) {
    const Rect& box = cell.box;
    context.set("fillStyle", CssColor(cell.fill));
    Rectangle(context, "fillRect", box.left, box.top, box.width, box.height);
    // A one-pixel line through the middle of the pixels on the box's left
    // and top edges and on left + width and top + height.
    context.set("strokeStyle", CssColor(cell.frame));
    Rectangle(context, "strokeRect", box.left + 0.5, box.top + 0.5, box.width, box.height);
    if (cell.text.empty()) {
        return;
    }
    context.set("font", std::string(cell.bold ? "bold " : "") + std::to_string(drawing.fontPixels) +
                            "px " + Families(drawing.font));
    context.set("fillStyle", CssColor(cell.ink));
    // Centred between the frame lines.
    const double lineHeight = std::ceil(drawing.fontPixels * 1.25);
    const double left = box.left + 1;
    const double top = box.top + 1;
    const double width = box.width - 1;
    const double height = box.height - 1;
    const std::vector<std::string> lines = Lines(context, cell.text, width);
    double y = top + (height - lineHeight * static_cast<double>(lines.size())) / 2 + lineHeight / 2;
    for (const std::string& line : lines) {
        context.call<void>("fillText", val(line), left + width / 2, y);
        y += lineHeight;
    }
}

val Context(const val& canvas) {
    val context = canvas.call<val>("getContext", val("2d"));
    if (context.isNull()) {
        throw std::runtime_error("the browser cannot paint the picture (no 2D canvas)");
    }
    return context;
}

// Device pixels per logical pixel of a drawing shown `shown` CSS pixels wide
// (the drawing's own width on a screen as wide as the window, the screen's
// width on a narrower one) with a canvas pixel for each device pixel.
double Scale(const Drawing& drawing, double shown, double ratio) {
    return shown / drawing.width * ratio;
}

// Paints the drawing into a canvas at that scale.
void PaintDrawing(val canvas, const Drawing& drawing, double scale) {
    canvas.set("width", static_cast<int>(std::ceil(drawing.width * scale)));
    canvas.set("height", static_cast<int>(std::ceil(drawing.height * scale)));
    val context = Context(canvas);
    // Painted in logical pixels; the transform puts them on device pixels.
    SetCellStyle(context, scale);
    context.set("fillStyle", CssColor(drawing.background));
    Rectangle(context, "fillRect", 0, 0, drawing.width, drawing.height);
    for (const DrawingCell& cell : drawing.cells) {
        PaintCell(context, cell, drawing);
    }
}

bool ForcedColours() {
    return val::global("window")
        .call<val>("matchMedia", val("(forced-colors: active)"))["matches"]
        .as<bool>();
}

// The system's highlight colour while forced colours are on, made opaque (a
// browser may give it translucent, which would paint a line over a line
// darker). A canvas resolves the system colours as if forced colours were
// off; an element's style resolves them as the system has them (the
// element's own colours left as they are, not forced to the system's).
std::string Highlight(const val& canvas) {
    SetStyle(canvas, "forced-color-adjust", "none");
    SetStyle(canvas, "column-rule-color", "Highlight");
    std::string colour =
        val::global("getComputedStyle")(canvas)["columnRuleColor"].as<std::string>();
    if (colour.starts_with("rgba(")) {
        colour = "rgb(" + colour.substr(5, colour.rfind(',') - 5) + ")";
    }
    return colour;
}

// The colour with its alpha as CSS's #rrggbbaa: the same byte of alpha the
// canvas would make of rgba()'s fraction, without formatting a fraction.
std::string Translucent(Color colour, std::uint8_t alpha) {
    constexpr char kDigits[] = "0123456789abcdef";
    return CssColor(colour) + kDigits[alpha / 16] + kDigits[alpha % 16];
}

// The marks over the drawing. A band's fill is translucent over the cells; an
// outline is whole device pixels (so that it is as crisp as the frames at any
// ratio) just inside the frame lines of its box, as wide as the style's
// logical pixels at the scale the picture is shown at: where a narrow screen
// fits the table to its width, the outlines shrink with the cells and stay
// clear of their numbers.
void PaintMarkBoxes(val& context, const std::vector<MarkBox>& boxes, double scale, bool forced) {
    SetScale(context, 1);
    const std::string highlight = forced ? Highlight(context["canvas"]) : std::string();
    for (const MarkBox& mark : boxes) {
        const MarkStyle style = MarkStyleOf(mark.level);
        const Rect& box = mark.box;
        if (style.fillAlpha > 0 && !forced) {
            context.set("fillStyle", Translucent(style.fill, style.fillAlpha));
            Rectangle(context, "fillRect", box.left * scale, box.top * scale, box.width * scale,
                      box.height * scale);
        }
        if (style.lineWidth <= 0) {
            continue;
        }
        // Inside the frame lines, which cover the pixels at left and at
        // left + width.
        const double left = std::ceil((box.left + 1) * scale - 1e-9);
        const double top = std::ceil((box.top + 1) * scale - 1e-9);
        const double right = std::floor((box.left + box.width) * scale + 1e-9);
        const double bottom = std::floor((box.top + box.height) * scale + 1e-9);
        const double width = right - left;
        const double height = bottom - top;
        if (width <= 0 || height <= 0) {
            continue;
        }
        const double line = std::min(std::max(1.0, std::round(style.lineWidth * scale)),
                                     std::floor(std::min(width, height) / 2));
        context.set("fillStyle", forced ? highlight : CssColor(style.line));
        Rectangle(context, "fillRect", left, top, width, line);
        Rectangle(context, "fillRect", left, bottom - line, width, line);
        Rectangle(context, "fillRect", left, top + line, line, height - 2 * line);
        Rectangle(context, "fillRect", right - line, top + line, line, height - 2 * line);
    }
}

// Paints the picture into its canvas shown `shown` CSS pixels wide: the
// drawing, then its mark. With a mark the drawing is painted once into a
// canvas of its own for that scale and copied, so that a new mark (each
// keystroke may bring one) costs a copy and a few boxes, not the table's
// texts again; without one it is painted straight into the canvas.
void Paint(Picture& picture, double shown, double ratio) {
    const Drawing& drawing = *picture.Row().drawing;
    const PictureMark& mark = picture.Mark();
    backend::ControlImpl& impl = picture.Impl();
    const double scale = Scale(drawing, shown, ratio);
    if (mark.Empty()) {
        PaintDrawing(impl.element, drawing, scale);
        return;
    }
    if (impl.drawing.isUndefined()) {
        impl.drawing = CreateElement("canvas");
    }
    if (impl.drawing["skarvelScale"].isUndefined() ||
        impl.drawing["skarvelScale"].as<double>() != scale) {
        PaintDrawing(impl.drawing, drawing, scale);
        impl.drawing.set("skarvelScale", scale);
    }
    val& canvas = impl.element;
    canvas.set("width", impl.drawing["width"]);
    canvas.set("height", impl.drawing["height"]);
    val context = Context(canvas);
    SetScale(context, 1);
    context.call<void>("drawImage", impl.drawing, 0, 0);
    PaintMarkBoxes(context, mark.boxes, scale, ForcedColours());
    if (!mark.note.text.empty()) {
        SetCellStyle(context, scale);
        PaintCell(context, mark.note, drawing);
    }
}

double ScreenRatio() {
    const double ratio = val::global("window")["devicePixelRatio"].as<double>();
    return ratio > 0 ? ratio : 1;
}

// The width the canvas is shown at, in CSS pixels; 0 while it is not in the
// page.
double ShownWidth(const val& canvas) {
    return canvas.call<val>("getBoundingClientRect")["width"].as<double>();
}

// Throws std::runtime_error when the row has no drawing: the page paints
// pictures, it decodes no JPEG.
void PaintPicture(Picture& picture) {
    const ControlRow& row = picture.Row();
    if (row.drawing == nullptr) {
        throw std::runtime_error("the picture " + std::string(row.name) +
                                 " has no drawing, and the page draws pictures only from one");
    }
    const Drawing& drawing = *row.drawing;
    if (drawing.width <= 0 || drawing.height <= 0 || drawing.fontPixels <= 0) {
        throw std::runtime_error("the drawing of the picture " + std::string(row.name) +
                                 " has no size or no font size");
    }
    backend::ControlImpl& impl = picture.Impl();
    // At its natural size where the window is as wide as its layout; fitted
    // to the width, in its proportions, on a narrower screen.
    SetStyle(impl.element, "--width", Pixels(drawing.width));
    SetStyle(impl.element, "--height", Pixels(drawing.height));
    SetStyle(impl.element, "aspect-ratio",
             std::to_string(drawing.width) + " / " + std::to_string(drawing.height));
    // What was painted last: the width shown, the screen's ratio and whether
    // the system's forced colours were on.
    struct Painted {
        double width = 0;
        double ratio = 0;
        bool forced = false;
        bool operator==(const Painted&) const = default;
    };
    auto painted = std::make_shared<Painted>(
        Painted{static_cast<double>(drawing.width), ScreenRatio(), ForcedColours()});
    Paint(picture, painted->width, painted->ratio);
    // Painted again when the canvas is shown at another width (a rotation, a
    // resized window, the page rearranged), when the screen's ratio changes
    // without a resize (browser zoom, a window moved to another screen) and
    // when the forced colours are turned on or off.
    impl.registration =
        Listen(impl.element, {}, [&picture, painted](const std::string&, const val&) {
            const Painted now{ShownWidth(picture.Impl().element), ScreenRatio(), ForcedColours()};
            if (now.width > 0 && now != *painted) {
                *painted = now;
                Paint(picture, now.width, now.ratio);
            }
        });
    val::module_property("skarvelWatchSize")(impl.element, impl.registration);
}

} // namespace

const ControlKindTraits& PictureTraits() {
    static const ControlKindTraits traits = [] {
        ControlKindTraits kind;
        kind.tag = [](const ControlRow&) { return "canvas"; };
        kind.makeFace = [](const ControlRow& row,
                           backend::ControlImplPtr impl) -> std::unique_ptr<Control> {
            return std::make_unique<Picture>(row, std::move(impl));
        };
        kind.setup = [](Control& control, int) {
            control.Impl().element.call<void>("setAttribute", val("role"), val("img"));
            PaintPicture(static_cast<Picture&>(control));
        };
        kind.focusable = false;
        return kind;
    }();
    return traits;
}

} // namespace web

// --- the face's Picture ----------------------------------------------------------

// Painted at once at the width the canvas is shown at (its drawing's width
// while it is not in the page yet).
void Picture::MarkChanged() {
    const double shown = web::ShownWidth(Impl().element);
    web::Paint(*this, shown > 0 ? shown : Row().drawing->width, web::ScreenRatio());
}

// In logical pixels: the canvas painted for a finer screen keeps the size.
int Picture::PictureWidth() const {
    return Row().drawing->width;
}

int Picture::PictureHeight() const {
    return Row().drawing->height;
}

} // namespace platform
