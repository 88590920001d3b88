// SPDX-License-Identifier: MIT
// The picture: its drawing painted on a <canvas> with as many canvas pixels as
// the screen has device pixels where it is shown, so that its text is as
// sharp as the text around it at any zoom, on any screen and at the width a
// narrow screen fits it to. The page never decodes the JPEG the
// desktop shows at one device pixel per logical pixel.
#include "platform/web/dom.h"

#include <algorithm>
#include <cmath>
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

// Paints the drawing into a canvas shown `shown` CSS pixels wide (the
// drawing's own width on a screen as wide as the window, the screen's width
// on a narrower one), with a canvas pixel for each device pixel.
void Paint(val canvas, const Drawing& drawing, double shown, double ratio) {
    const double scale = shown / drawing.width * ratio;
    canvas.set("width", static_cast<int>(std::ceil(drawing.width * scale)));
    canvas.set("height", static_cast<int>(std::ceil(drawing.height * scale)));
    val context = canvas.call<val>("getContext", val("2d"));
    if (context.isNull()) {
        throw std::runtime_error("the browser cannot paint the picture (no 2D canvas)");
    }
    // Painted in logical pixels; the transform puts them on device pixels.
    context.call<void>("setTransform", scale, 0, 0, scale, 0, 0);
    context.set("fillStyle", CssColor(drawing.background));
    context.call<void>("fillRect", 0, 0, drawing.width, drawing.height);
    context.set("lineWidth", 1);
    context.set("textAlign", "center");
    context.set("textBaseline", "middle");
    const std::string families = Families(drawing.font);
    const double lineHeight = std::ceil(drawing.fontPixels * 1.25);
    for (const DrawingCell& cell : drawing.cells) {
        const Rect& box = cell.box;
        context.set("fillStyle", CssColor(cell.fill));
        context.call<void>("fillRect", box.left, box.top, box.width, box.height);
        // A one-pixel line through the middle of the pixels on the box's left
        // and top edges and on left + width and top + height.
        context.set("strokeStyle", CssColor(cell.frame));
        context.call<void>("strokeRect", box.left + 0.5, box.top + 0.5, box.width, box.height);
        if (cell.text.empty()) {
            continue;
        }
        context.set("font", std::string(cell.bold ? "bold " : "") +
                                std::to_string(drawing.fontPixels) + "px " + families);
        context.set("fillStyle", CssColor(cell.ink));
        // Centred between the frame lines.
        const double left = box.left + 1;
        const double top = box.top + 1;
        const double width = box.width - 1;
        const double height = box.height - 1;
        const std::vector<std::string> lines = Lines(context, cell.text, width);
        double y =
            top + (height - lineHeight * static_cast<double>(lines.size())) / 2 + lineHeight / 2;
        for (const std::string& line : lines) {
            context.call<void>("fillText", val(line), left + width / 2, y);
            y += lineHeight;
        }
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
    // What was painted last: the width shown and the screen's ratio.
    struct Painted {
        double width = 0;
        double ratio = 0;
    };
    auto painted =
        std::make_shared<Painted>(Painted{static_cast<double>(drawing.width), ScreenRatio()});
    Paint(impl.element, drawing, painted->width, painted->ratio);
    // Painted again when the canvas is shown at another width (a rotation, a
    // resized window, the page rearranged) and when the screen's ratio
    // changes without a resize (browser zoom, a window moved to another
    // screen).
    impl.registration =
        Listen(impl.element, {}, [&picture, painted](const std::string&, const val&) {
            const double width = ShownWidth(picture.Impl().element);
            const double ratio = ScreenRatio();
            if (width > 0 && (width != painted->width || ratio != painted->ratio)) {
                *painted = Painted{width, ratio};
                Paint(picture.Impl().element, *picture.Row().drawing, width, ratio);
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

// In logical pixels: the canvas painted for a finer screen keeps the size.
int Picture::PictureWidth() const {
    return Row().drawing->width;
}

int Picture::PictureHeight() const {
    return Row().drawing->height;
}

} // namespace platform
