// SPDX-License-Identifier: MIT
// Paints the picture of the torque-variation tolerance table that the window
// shows beside its inputs (the drawing built from the same table data the
// calculations use, at one device pixel per logical pixel), in one of the
// window's languages, and writes it as a 626 x 299 baseline JFIF JPEG.
//
//   skarvel_table_picture OUTPUT.jpg [LANGUAGE]
//
// LANGUAGE is a language tag (zh, en; default zh). The pictures are committed
// (resources/tolerance_table.jpg, the Chinese one, and tolerance_table_en.jpg);
// run this through the build target skarvel_resources when the table changes.
// Each JPEG carries the table's fingerprint as a comment so that a test can
// tell a stale picture.
#include "WindowLanguage.h"
#include "picture/tolerance_table.h"
#include "platform/qt/drawing.h"
#include "tools/table_fingerprint.h"

#include <QGuiApplication>
#include <QImage>

#include <turbojpeg.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Baseline JFIF. The quality keeps the small text crisp; the 4:2:0 chroma
// subsampling (the table has few and flat colours) halves the decoding work
// at the window's start.
std::vector<unsigned char> EncodeJpeg(const QImage& painted) {
    // Red, green and blue bytes, as the encoder reads them.
    const QImage image = painted.convertToFormat(QImage::Format_RGB888);
    tjhandle handle = tjInitCompress();
    if (handle == nullptr) {
        throw std::runtime_error("cannot start the JPEG encoder");
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int status = tjCompress2(handle, image.constBits(), image.width(),
                                   static_cast<int>(image.bytesPerLine()), image.height(), TJPF_RGB,
                                   &buffer, &size, TJSAMP_420, 90, TJFLAG_ACCURATEDCT);
    std::string error = status != 0 ? tjGetErrorStr2(handle) : "";
    std::vector<unsigned char> jpeg;
    if (status == 0) {
        jpeg.assign(buffer, buffer + size);
    }
    tjFree(buffer);
    tjDestroy(handle);
    if (status != 0) {
        throw std::runtime_error("cannot encode the picture: " + error);
    }
    return jpeg;
}

// Puts a comment segment right after the JFIF APP0 segment, which must stay first.
void InsertComment(std::vector<unsigned char>& jpeg, const std::string& comment) {
    if (jpeg.size() < 6 || jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[2] != 0xFF ||
        jpeg[3] != 0xE0) {
        throw std::runtime_error("the encoder did not write a JFIF stream");
    }
    const std::size_t app0Length = (std::size_t{jpeg[4]} << 8) | jpeg[5];
    const std::size_t at = 4 + app0Length;
    const std::size_t length = comment.size() + 2;
    if (length > 0xFFFF) {
        throw std::runtime_error("the table fingerprint is too long for a JPEG comment");
    }
    std::vector<unsigned char> segment = {0xFF, 0xFE, static_cast<unsigned char>(length >> 8),
                                          static_cast<unsigned char>(length & 0xFF)};
    segment.insert(segment.end(), comment.begin(), comment.end());
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), segment.begin(), segment.end());
}

} // namespace

int main(int argc, char* argv[]) {
    const std::optional<Language> language =
        argc == 2 ? Language::SimplifiedChinese
                  : (argc == 3 ? LanguageOfTag(argv[2]) : std::nullopt);
    if (!language) {
        std::fprintf(stderr, "usage: %s OUTPUT.jpg [zh|en]\n",
                     argc > 0 ? argv[0] : "skarvel_table_picture");
        return 2;
    }
    const std::string output = argv[1];
    try {
        // Drawing text needs a GUI application, not a screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        const QGuiApplication app(argc, argv);
        const QImage image =
            platform::qt::RenderDrawing(picture::ToleranceTableDrawing(*language), 1);
        std::vector<unsigned char> jpeg = EncodeJpeg(image);
        InsertComment(jpeg, skarvel_tools::TableFingerprint());
        std::ofstream file(output, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(jpeg.data()),
                   static_cast<std::streamsize>(jpeg.size()));
        file.close();
        if (!file) {
            throw std::runtime_error("cannot write " + output);
        }
        std::printf("%s: %d x %d, %zu bytes\n", output.c_str(), image.width(), image.height(),
                    jpeg.size());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel_table_picture: %s\n", e.what());
        return 1;
    }
}
