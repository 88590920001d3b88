# SPDX-License-Identifier: MIT
# The calculator window: the platform (a toolkit-free face and the backend
# SKARVEL_BACKEND names, see cmake/Backend.cmake), the window library built
# from Unit1's layout table (linked by the program and by the window tests),
# the program itself, and with the Qt backend the tools that draw the committed
# resources.

include(cmake/EmbedFile.cmake)

# Qt and libjpeg-turbo are found here, at the top, because not only the
# backend uses them: so do the tools below, the icon theme (cmake/Install.cmake)
# and the tests.
if(SKARVEL_BACKEND STREQUAL "qt")
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    # The table picture is decoded with libjpeg-turbo itself, not through a Qt
    # image plugin that a deployment can lose.
    find_package(libjpeg-turbo CONFIG QUIET)
    if(TARGET libjpeg-turbo::turbojpeg)
        set(SKARVEL_TURBOJPEG libjpeg-turbo::turbojpeg)
    else()
        find_package(PkgConfig REQUIRED)
        pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
        set(SKARVEL_TURBOJPEG PkgConfig::TURBOJPEG)
    endif()
endif()

# The author's web address (shown by the link label, opened with "https://" in
# front).
set(SKARVEL_AUTHOR_URL "example.org/skarvel" CACHE STRING
    "Author's web address shown by the window's link label, without https://")
if(NOT SKARVEL_AUTHOR_URL MATCHES "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?(/[A-Za-z0-9._~%/+=&?#-]*)?$")
    message(FATAL_ERROR "SKARVEL_AUTHOR_URL must be a host name with an optional path, "
                        "without a scheme (it is opened as https://<address>): "
                        "'${SKARVEL_AUTHOR_URL}'")
endif()

# --- the platform ----------------------------------------------------------------
# On Windows a running skarvel.exe holds a named mutex for as long as its
# process lives, and its window has a class of its own: the setup program and
# the uninstaller (cmake/Install.cmake) look for the one and ask the other to
# close before they replace or delete the program.
set(SKARVEL_WIN32_RUNNING_MUTEX "SkarvelRunning")
set(SKARVEL_WIN32_FORM_CLASS "SkarvelForm")
add_subdirectory(platform)

# --- the window ------------------------------------------------------------------
add_library(skarvel_window STATIC Unit1.cpp Unit1.h)
if(SKARVEL_BACKEND STREQUAL "web")
    # The page paints the table from its drawing at every scale and never
    # decodes the JPEG, so it carries none of its bytes: the layout names the
    # picture as everywhere, with nothing in it.
    skarvel_embed_nothing(skarvel_window skarvel_tolerance_table_jpg)
    skarvel_embed_nothing(skarvel_window skarvel_tolerance_table_en_jpg)
else()
    skarvel_embed_file(skarvel_window resources/tolerance_table.jpg skarvel_tolerance_table_jpg)
    skarvel_embed_file(skarvel_window resources/tolerance_table_en.jpg
                       skarvel_tolerance_table_en_jpg)
endif()
skarvel_embed_file(skarvel_window resources/skarvel.png skarvel_icon_png)
target_include_directories(skarvel_window PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(skarvel_window PUBLIC skarvel_platform skarvel_calc skarvel_picture)
target_link_libraries(skarvel_window PUBLIC skarvel_window_texts)
target_compile_definitions(skarvel_window PUBLIC
    SKARVEL_AUTHOR_URL="${SKARVEL_AUTHOR_URL}")

# --- the program -----------------------------------------------------------------
# WIN32: on Windows a GUI program, which opens no console (ignored elsewhere).
add_executable(skarvel WIN32 Project1.cpp)
target_link_libraries(skarvel PRIVATE skarvel_window)
# Icon and version information, whatever toolkit draws the window.
if(WIN32)
    skarvel_windows_resources(skarvel "Skarvel")
endif()

# In the browser the program is the page: index.html with its script and its
# WebAssembly inlined (one file that also works opened from disk), packed by
# scripts/build-web.sh rather than installed.
if(SKARVEL_BACKEND STREQUAL "web")
    set(SKARVEL_WEB_SHELL "${CMAKE_CURRENT_SOURCE_DIR}/platform/web/shell.html")
    # Decodes the inlined WebAssembly in the page instead of fetching it.
    set(SKARVEL_WEB_INLINE_WASM "${CMAKE_CURRENT_SOURCE_DIR}/platform/web/inline_wasm.js")
    # The page's own: the screw in its address and the "Copy link" button
    # (screw_link.js), and served over http(s) its manifest and service
    # worker (offline.js; the files are beside index.html in the zip).
    set(SKARVEL_WEB_PAGE_SCRIPTS "${CMAKE_CURRENT_SOURCE_DIR}/platform/web/screw_link.js"
        "${CMAKE_CURRENT_SOURCE_DIR}/platform/web/offline.js")
    set_target_properties(skarvel PROPERTIES OUTPUT_NAME index SUFFIX ".html")
    # MINIFY_HTML=0: Debian's emscripten 3.1.6 fails when it runs its HTML minifier.
    target_link_options(skarvel PRIVATE -sSINGLE_FILE=1 -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1
        -sMINIFY_HTML=0 "SHELL:--shell-file ${SKARVEL_WEB_SHELL}"
        "SHELL:--pre-js ${SKARVEL_WEB_INLINE_WASM}")
    foreach(script IN LISTS SKARVEL_WEB_PAGE_SCRIPTS)
        target_link_options(skarvel PRIVATE "SHELL:--pre-js ${script}")
    endforeach()
    set_property(TARGET skarvel APPEND PROPERTY LINK_DEPENDS "${SKARVEL_WEB_SHELL}"
                 "${SKARVEL_WEB_INLINE_WASM}" ${SKARVEL_WEB_PAGE_SCRIPTS})
    # Beside it, the files a served page is installed and kept offline with.
    add_custom_command(TARGET skarvel POST_BUILD
        COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}"
                "-DOUTPUT_DIR=$<TARGET_FILE_DIR:skarvel>" "-DVERSION=${PROJECT_VERSION}"
                -P "${CMAKE_CURRENT_SOURCE_DIR}/platform/web/offline_files.cmake"
        VERBATIM)
    # The page's script minified whole by the closure compiler: the one of
    # platform/web/package-lock.json, which scripts/build-web.sh installs
    # with npm and names here. emcc takes it from its environment at link time.
    set(SKARVEL_WEB_CLOSURE_COMPILER "" CACHE FILEPATH
        "The closure compiler that minifies the page's script (none: the script is not minified by it)")
    if(SKARVEL_WEB_CLOSURE_COMPILER)
        target_link_options(skarvel PRIVATE "SHELL:--closure 1")
        set_target_properties(skarvel PROPERTIES CXX_LINKER_LAUNCHER
            "${CMAKE_COMMAND};-E;env;EM_CLOSURE_COMPILER=${SKARVEL_WEB_CLOSURE_COMPILER}")
    endif()
    return()
endif()

include(GNUInstallDirs)
install(TARGETS skarvel RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
if(UNIX AND NOT APPLE)
    # The icon theme in all its sizes comes from cmake/Install.cmake.
    install(FILES resources/skarvel.desktop
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
endif()

if(NOT SKARVEL_BACKEND STREQUAL "qt")
    return()
endif()

# --- tools that draw the committed resources (with Qt) ----------------------------
# Not part of the normal build's output: run the target skarvel_resources to
# redraw resources/tolerance_table.jpg, tolerance_table_en.jpg, skarvel.ico and
# resources/skarvel.png after the table data or the icon design changed, and
# commit the result.
add_executable(skarvel_table_picture tools/table_picture.cpp tools/table_fingerprint.h)
target_link_libraries(skarvel_table_picture PRIVATE skarvel_picture skarvel_platform
                                                    skarvel_window_texts Qt6::Gui
                                                    ${SKARVEL_TURBOJPEG})
target_include_directories(skarvel_table_picture PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")

add_executable(skarvel_icon tools/icon.cpp)
target_link_libraries(skarvel_icon PRIVATE Qt6::Gui)

add_custom_target(skarvel_resources
    COMMAND $<TARGET_FILE:skarvel_table_picture>
            "${CMAKE_CURRENT_SOURCE_DIR}/resources/tolerance_table.jpg" zh
    COMMAND $<TARGET_FILE:skarvel_table_picture>
            "${CMAKE_CURRENT_SOURCE_DIR}/resources/tolerance_table_en.jpg" en
    COMMAND $<TARGET_FILE:skarvel_icon>
            "${CMAKE_CURRENT_SOURCE_DIR}/resources/skarvel.ico"
            "${CMAKE_CURRENT_SOURCE_DIR}/resources/skarvel.png"
    DEPENDS skarvel_table_picture skarvel_icon
    COMMENT "Redrawing the table picture and the icon in resources/"
    VERBATIM)

# The README screenshots: the real window, rendered offscreen (scripts/screenshot.sh
# makes them at 100 % and at 200 %).
add_executable(skarvel_screenshot tools/screenshot.cpp)
target_link_libraries(skarvel_screenshot PRIVATE skarvel_window Qt6::Widgets)
