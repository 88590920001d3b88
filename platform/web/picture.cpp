// SPDX-License-Identifier: MIT
// The picture: its drawing painted on a <canvas> with as many canvas pixels as
// the screen has device pixels, so that its text is as sharp as the text
// around it at any zoom and on any screen. The page never decodes the JPEG the
// desktop shows at one device pixel per logical pixel.
#include "platform/web/dom.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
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

void Paint(val canvas, const Drawing& drawing, double ratio) {
    canvas.set("width", static_cast<int>(std::ceil(drawing.width * ratio)));
    canvas.set("height", static_cast<int>(std::ceil(drawing.height * ratio)));
    val context = canvas.call<val>("getContext", val("2d"));
    if (context.isNull()) {
        throw std::runtime_error("the browser cannot paint the picture (no 2D canvas)");
    }
    // Painted in logical pixels; the transform puts them on device pixels.
    context.call<void>("setTransform", ratio, 0, 0, ratio, 0, 0);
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

} // namespace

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
    // At its natural size, whatever the place.
    SetStyle(impl.element, "width", Pixels(drawing.width));
    SetStyle(impl.element, "height", Pixels(drawing.height));
    auto shown = std::make_shared<double>(ScreenRatio());
    Paint(impl.element, drawing, *shown);
    // Zooming and moving to another screen change the ratio; the window is
    // resized each time.
    impl.registration = Listen(val::global("window"), {"resize"},
                               [&picture, shown](const std::string&, const val&) {
                                   const double ratio = ScreenRatio();
                                   if (ratio != *shown) {
                                       *shown = ratio;
                                       Paint(picture.Impl().element, *picture.Row().drawing, ratio);
                                   }
                               });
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
