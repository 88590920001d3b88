// SPDX-License-Identifier: MIT
// Writes the application icon into a desktop icon theme tree in several sizes,
// all scaled from one source picture:
//
//   skarvel_icon_sizes SOURCE.png THEME_DIR NAME SIZE...
//
// creates THEME_DIR/<SIZE>x<SIZE>/apps/NAME.png for every SIZE.
#include "icon_scale.h"

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <exception>

// Sizes are handled in argument order and the first failure ends the run, so icons already written
// for earlier sizes stay on disk. Exit code 2 means bad arguments, 1 a failure to read, scale or
// write.
int main(int argc, char* argv[]) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s SOURCE.png THEME_DIR NAME SIZE...\n", argv[0]);
        return 2;
    }
    const QString sourcePath = QString::fromLocal8Bit(argv[1]);
    const QString themeDir = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    try {
        const QImage source(sourcePath);
        if (source.isNull()) {
            std::fprintf(stderr, "%s: cannot read the picture '%s'\n", argv[0], argv[1]);
            return 1;
        }
        for (int i = 4; i < argc; ++i) {
            bool isNumber = false;
            // Only the syntax is checked here: 0 or 2000 parses, then ScaleIcon throws for the
            // range and the run ends with 1, not 2.
            const int size = QString::fromLocal8Bit(argv[i]).toInt(&isNumber);
            if (!isNumber) {
                std::fprintf(stderr, "%s: '%s' is not a size\n", argv[0], argv[i]);
                return 2;
            }
            const QImage icon = icons::ScaleIcon(source, size);
            // Both %2 markers take the size, so 48 gives THEME_DIR/48x48/apps.
            const QString dir = QStringLiteral("%1/%2x%2/apps").arg(themeDir).arg(size);
            const QString path = QStringLiteral("%1/%2.png").arg(dir, name);
            // The directory must come first because save does not create it; mkpath also succeeds
            // when it already exists.
            if (!QDir().mkpath(dir) || !icon.save(path, "PNG")) {
                std::fprintf(stderr, "%s: cannot write '%s'\n", argv[0], qPrintable(path));
                return 1;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
