# The calculator window: our small platform layer over Qt 6 Widgets, the window
# library built from Unit1 (linked by the program and by the window tests), the
# program itself, and the tools that draw the committed resources.

find_package(Qt6 REQUIRED COMPONENTS Widgets)

# The table picture is decoded with libjpeg-turbo itself, not through a Qt image
# plugin that a deployment can lose.
find_package(libjpeg-turbo CONFIG QUIET)
if(TARGET libjpeg-turbo::turbojpeg)
    set(SKARVEL_TURBOJPEG libjpeg-turbo::turbojpeg)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
    set(SKARVEL_TURBOJPEG PkgConfig::TURBOJPEG)
endif()

# The author's web address (shown by the link label, opened with "https://" in
# front) and handle (in the Windows version information).
set(SKARVEL_AUTHOR_URL "example.org/skarvel" CACHE STRING
    "Author's web address shown by the window's link label, without https://")
set(SKARVEL_AUTHOR_HANDLE "skarvel-author" CACHE STRING
    "Author's handle, written into the Windows version information")
if(NOT SKARVEL_AUTHOR_URL MATCHES "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?(/[A-Za-z0-9._~%/+=&?#-]*)?$")
    message(FATAL_ERROR "SKARVEL_AUTHOR_URL must be a host name with an optional path, "
                        "without a scheme (it is opened as https://<address>): "
                        "'${SKARVEL_AUTHOR_URL}'")
endif()
if(NOT SKARVEL_AUTHOR_HANDLE MATCHES "^[A-Za-z0-9._ -]+$")
    message(FATAL_ERROR "SKARVEL_AUTHOR_HANDLE must be plain ASCII letters, digits, "
                        "spaces, '.', '_' or '-': '${SKARVEL_AUTHOR_HANDLE}'")
endif()

# --- the platform layer ------------------------------------------------------
add_library(skarvel_platform STATIC
    platform/application.cpp platform/application.h
    platform/combo_box.cpp platform/combo_box.h
    platform/display.cpp platform/display.h
    platform/edit.cpp platform/edit.h
    platform/form.cpp platform/form.h
    platform/group_box.cpp platform/group_box.h
    platform/jpeg.cpp platform/jpeg.h
    platform/label.cpp platform/label.h
    platform/picture.cpp platform/picture.h
    platform/static_text.cpp platform/static_text.h
    platform/strings.h
    platform/url.cpp platform/url.h)
set_target_properties(skarvel_platform PROPERTIES AUTOMOC ON)
target_include_directories(skarvel_platform PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
target_link_libraries(skarvel_platform
    PUBLIC Qt6::Widgets
    PRIVATE skarvel_calc ${SKARVEL_TURBOJPEG})

# --- the window ----------------------------------------------------------------
# The layout carries the author's address as its link caption, so uic compiles a
# copy with the build setting filled in.
set(SKARVEL_WINDOW_GEN "${CMAKE_CURRENT_BINARY_DIR}/window_gen")
configure_file(Unit1.ui "${SKARVEL_WINDOW_GEN}/Unit1.ui" @ONLY)
add_custom_command(
    OUTPUT "${SKARVEL_WINDOW_GEN}/ui_Unit1.h"
    COMMAND Qt6::uic -o "${SKARVEL_WINDOW_GEN}/ui_Unit1.h" "${SKARVEL_WINDOW_GEN}/Unit1.ui"
    DEPENDS "${SKARVEL_WINDOW_GEN}/Unit1.ui"
    COMMENT "Compiling the window layout Unit1.ui"
    VERBATIM)

add_library(skarvel_window STATIC
    Unit1.cpp Unit1.h Unit1.ui
    "${SKARVEL_WINDOW_GEN}/ui_Unit1.h"
    resources/skarvel.qrc)
# uic runs on the configured copy above, not on the source file.
set_target_properties(skarvel_window PROPERTIES AUTOMOC ON AUTORCC ON AUTOUIC OFF)
target_include_directories(skarvel_window PUBLIC
    "${CMAKE_CURRENT_SOURCE_DIR}" "${SKARVEL_WINDOW_GEN}")
target_link_libraries(skarvel_window PUBLIC skarvel_platform skarvel_calc)
target_compile_definitions(skarvel_window PUBLIC
    SKARVEL_AUTHOR_URL="${SKARVEL_AUTHOR_URL}")

# --- the program ---------------------------------------------------------------
set(SKARVEL_PROGRAM_SOURCES Project1.cpp)
if(WIN32)
    enable_language(RC)
    set(SKARVEL_ICON_PATH "${CMAKE_CURRENT_SOURCE_DIR}/resources/skarvel.ico")
    configure_file(resources/skarvel.rc.in "${SKARVEL_WINDOW_GEN}/skarvel.rc" @ONLY)
    list(APPEND SKARVEL_PROGRAM_SOURCES "${SKARVEL_WINDOW_GEN}/skarvel.rc")
endif()
add_executable(skarvel WIN32 ${SKARVEL_PROGRAM_SOURCES})
target_link_libraries(skarvel PRIVATE skarvel_window)

include(GNUInstallDirs)
install(TARGETS skarvel RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
if(UNIX AND NOT APPLE)
    # The icon theme in all its sizes comes from cmake/Install.cmake.
    install(FILES resources/skarvel.desktop
            DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
endif()

# --- tools that draw the committed resources -----------------------------------
# Not part of the normal build's output: run the target skarvel_resources to
# redraw resources/tolerance_table.jpg, resources/skarvel.ico and
# resources/skarvel.png after the table data or the icon design changed, and
# commit the result.
add_executable(skarvel_table_picture tools/table_picture.cpp tools/table_fingerprint.h)
target_link_libraries(skarvel_table_picture PRIVATE skarvel_calc Qt6::Gui ${SKARVEL_TURBOJPEG})
target_include_directories(skarvel_table_picture PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}")

add_executable(skarvel_icon tools/icon.cpp)
target_link_libraries(skarvel_icon PRIVATE Qt6::Gui)

add_custom_target(skarvel_resources
    COMMAND $<TARGET_FILE:skarvel_table_picture>
            "${CMAKE_CURRENT_SOURCE_DIR}/resources/tolerance_table.jpg"
    COMMAND $<TARGET_FILE:skarvel_icon>
            "${CMAKE_CURRENT_SOURCE_DIR}/resources/skarvel.ico"
            "${CMAKE_CURRENT_SOURCE_DIR}/resources/skarvel.png"
    DEPENDS skarvel_table_picture skarvel_icon
    COMMENT "Redrawing the table picture and the icon in resources/"
    VERBATIM)

# The README screenshot: the real window, rendered offscreen.
add_executable(skarvel_screenshot tools/screenshot.cpp)
target_link_libraries(skarvel_screenshot PRIVATE skarvel_window)
