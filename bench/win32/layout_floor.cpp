// SPDX-License-Identifier: MIT
// The layout floor of the Windows start-up benchmark
// (scripts/bench-win32-startup.sh): the calculator window's widgets and picture
// through the same face, without its logic (bench/floor_layout.h), built and
// linked like skarvel.exe.
//
//   win32_layout_floor [zh|en]
#include "Unit1.h"
#include "WindowLanguage.h"
#include "bench/floor_layout.h"

#include "platform/platform.h"

#include <cstdio>
#include <exception>
#include <vector>

int main(int argc, char* argv[]) {
    try {
        const Language language =
            argc > 1 ? LanguageOfTag(argv[1]).value_or(kWindowLanguage) : kWindowLanguage;
        platform::Application application(argc, argv);
        application.SetTitle(kApplicationTitle);
        std::vector<platform::ControlRow> rows;
        const platform::Layout layout = bench::FloorLayout(Form1Layout(language), rows);
        platform::Form* form = nullptr;
        application.CreateForm(form, layout);
        return application.Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "win32_layout_floor: %s\n", e.what());
    }
    return 1;
}
