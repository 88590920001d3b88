# SPDX-License-Identifier: MIT
# What `cmake --install` puts beside the programs, the Debian package and the
# Windows packages.
#
# The programs install themselves (skarvel-calc from cli/, skarvel and its
# .desktop file from Window.cmake). This file adds the manual pages, the
# licence and changelog, the icon theme in several sizes, the AppStream
# description, their checks, and the CPack settings for a .deb, which
# scripts/build-deb.sh makes.
#
# In a Windows build it adds a README.txt, a LICENSE.txt and the notices of the
# libraries compiled in, THIRD-PARTY-NOTICES.txt (instead of the
# Debian documents) and the CPack settings for a zip archive and an NSIS setup
# program; scripts/build-windows.sh makes both.

include(GNUInstallDirs)

# The reverse-domain id under which software centres know the program.
set(SKARVEL_APPSTREAM_ID "org.example.skarvel")
# Icon sizes of the hicolor theme that desktops ask for: menus and panels
# (16-32), launchers and docks (48-128), software centres (256).
set(SKARVEL_ICON_SIZES 16 22 24 32 48 64 128 256)

# --- compressed documents -----------------------------------------------------------
# Manual pages and the changelog are compressed without a time stamp, as Debian
# ships them.
find_program(SKARVEL_GZIP gzip)
if(UNIX AND NOT SKARVEL_GZIP)
    message(FATAL_ERROR "gzip is needed to compress the manual pages and the changelog")
endif()

# The files the install rules take from the build tree besides the programs, so
# that a package of a few programs can be made without building everything.
add_custom_target(skarvel_install_data)

# Compresses `source` into the build tree as <binary_dir>/<folder>/<name>.gz and
# installs it into `destination`.
function(skarvel_install_gzipped source folder destination)
    get_filename_component(name "${source}" NAME)
    set(output "${PROJECT_BINARY_DIR}/${folder}/${name}.gz")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${PROJECT_BINARY_DIR}/${folder}"
        COMMAND sh -c "\"$0\" -9 -n -c \"$1\" > \"$2\"" "${SKARVEL_GZIP}" "${source}"
                "${output}"
        DEPENDS "${source}"
        COMMENT "Compressing ${name}"
        VERBATIM)
    string(MAKE_C_IDENTIFIER "skarvel_gz_${folder}_${name}" target)
    add_custom_target(${target} ALL DEPENDS "${output}")
    add_dependencies(skarvel_install_data ${target})
    install(FILES "${output}" DESTINATION "${destination}")
endfunction()

# --- manual pages ----------------------------------------------------------------
if(UNIX)
    skarvel_install_gzipped("${PROJECT_SOURCE_DIR}/docs/skarvel-calc.1" man
                            "${CMAKE_INSTALL_MANDIR}/man1")
    if(TARGET skarvel)
        skarvel_install_gzipped("${PROJECT_SOURCE_DIR}/docs/skarvel.1" man
                                "${CMAKE_INSTALL_MANDIR}/man1")
    endif()
endif()

# --- licence and Debian documentation ---------------------------------------------
# The licence text lives once, in LICENSE; the Debian copyright file quotes it
# in the machine-readable format (the notices of the libraries compiled in
# follow it, below), and the changelog is compressed without a
# time stamp, as Debian's tools expect them in share/doc/<package>. The
# Windows packages carry LICENSE.txt instead (below).
set(SKARVEL_PACKAGE_CONTACT "Skarvel maintainers <skarvel@example.org>" CACHE STRING
    "Maintainer named in the Debian package")
if(NOT DEFINED SKARVEL_AUTHOR_URL)
    set(SKARVEL_AUTHOR_URL "example.org/skarvel")
endif()
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" SKARVEL_LICENSE_TEXT)
# One space in front of every line, and " ." for the empty ones.
string(STRIP "${SKARVEL_LICENSE_TEXT}" SKARVEL_LICENSE_TEXT)
string(REGEX REPLACE "\n\n" "\n.\n" SKARVEL_LICENSE_TEXT "${SKARVEL_LICENSE_TEXT}")
string(REGEX REPLACE "\n" "\n " SKARVEL_LICENSE_TEXT " ${SKARVEL_LICENSE_TEXT}")
set(SKARVEL_DOC_DIR "${PROJECT_BINARY_DIR}/doc")
# The Debian package is "skarvel"; a build without the window (the arm64 one)
# packs the command-line tool alone as "skarvel-calc". GNUInstallDirs would
# name the folder after the project.
if(TARGET skarvel)
    set(SKARVEL_DEB_PACKAGE skarvel)
else()
    set(SKARVEL_DEB_PACKAGE skarvel-calc)
endif()
set(SKARVEL_INSTALL_DOCDIR "${CMAKE_INSTALL_DATAROOTDIR}/doc/${SKARVEL_DEB_PACKAGE}")
configure_file(resources/debian/copyright.in "${SKARVEL_DOC_DIR}/copyright.skarvel" @ONLY)
configure_file(resources/debian/changelog.in "${SKARVEL_DOC_DIR}/changelog" @ONLY)

# --- notices of the libraries compiled in ---------------------------------------
# Every package carries the notice of each library its programs compile in:
# the Debian package carries them in its copyright file, after Skarvel's own
# paragraph, and the Windows packages as THIRD-PARTY-NOTICES.txt. They are
# gathered when the programs are built, from the copyright files that the
# prefix keeps beside each library it built (scripts/lib/mingw-deps.sh,
# cross-deps.sh), so they name the very releases linked. A cross build links
# its prefix's libraries statically; a native Linux build links Debian's
# shared libraries, whose packages carry their own notices, and compiles in
# only the header-only CLI11. scripts/lib/notices.py check holds the list
# against the programs' link commands.
set(SKARVEL_NOTICES_PREFIX "")
if(SKARVEL_MINGW_PREFIX)
    set(SKARVEL_NOTICES_PREFIX "${SKARVEL_MINGW_PREFIX}")
elseif(SKARVEL_CROSS_PREFIX)
    set(SKARVEL_NOTICES_PREFIX "${SKARVEL_CROSS_PREFIX}")
endif()
set(SKARVEL_NOTICES_LIBRARIES)
if(TARGET skarvel-calc)
    list(APPEND SKARVEL_NOTICES_LIBRARIES cli11)
endif()
if(TARGET skarvel AND WIN32)
    list(APPEND SKARVEL_NOTICES_LIBRARIES libjpeg-turbo)
endif()
# The Windows programs link MinGW-w64's C run time and threads statically
# (-static: they need no DLL beyond Windows' own).
if(WIN32 AND MINGW)
    list(APPEND SKARVEL_NOTICES_LIBRARIES mingw-w64)
endif()
if(SKARVEL_NOTICES_PREFIX)
    if(TARGET skarvel-calc)
        list(APPEND SKARVEL_NOTICES_LIBRARIES zlib minizip expat libxlsxwriter)
    endif()
    # MPFR with GMP's mini-gmp inside it; their licence terms for whoever
    # relinks them (resources/linked-libraries.txt) go with the notices.
    if(SKARVEL_EXTENDED STREQUAL "software")
        list(APPEND SKARVEL_NOTICES_LIBRARIES mpfr mini-gmp)
    endif()
endif()
# Debian's Python, which has python3-debian.
find_program(SKARVEL_DEBIAN_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(SKARVEL_NOTICES_SCRIPT "${PROJECT_SOURCE_DIR}/scripts/lib/notices.py")
set(SKARVEL_NOTICES_ARGS --output)
if(WIN32)
    set(SKARVEL_NOTICES_FILE "${PROJECT_BINARY_DIR}/THIRD-PARTY-NOTICES.txt")
    list(APPEND SKARVEL_NOTICES_ARGS "${SKARVEL_NOTICES_FILE}" --format text --crlf)
else()
    set(SKARVEL_NOTICES_FILE "${SKARVEL_DOC_DIR}/copyright")
    list(APPEND SKARVEL_NOTICES_ARGS "${SKARVEL_NOTICES_FILE}" --format deb
         --base "${SKARVEL_DOC_DIR}/copyright.skarvel")
endif()
if(SKARVEL_NOTICES_PREFIX)
    list(APPEND SKARVEL_NOTICES_ARGS --prefix "${SKARVEL_NOTICES_PREFIX}")
endif()
# The script names the files it read (the prefix's notices, Debian's) in the
# depfile, so a library built again brings its notice up to date.
add_custom_command(
    OUTPUT "${SKARVEL_NOTICES_FILE}"
    COMMAND "${SKARVEL_DEBIAN_PYTHON}" "${SKARVEL_NOTICES_SCRIPT}" write ${SKARVEL_NOTICES_ARGS}
            --depfile "${SKARVEL_NOTICES_FILE}.d" ${SKARVEL_NOTICES_LIBRARIES}
    DEPENDS "${SKARVEL_NOTICES_SCRIPT}" "${SKARVEL_DOC_DIR}/copyright.skarvel"
    DEPFILE "${SKARVEL_NOTICES_FILE}.d"
    COMMENT "Gathering the notices of ${SKARVEL_NOTICES_LIBRARIES}"
    VERBATIM)
add_custom_target(skarvel_notices ALL DEPENDS "${SKARVEL_NOTICES_FILE}")
add_dependencies(skarvel_install_data skarvel_notices)
# A program is not built without the notices that ship with it.
foreach(program skarvel skarvel-calc)
    if(TARGET ${program})
        add_dependencies(${program} skarvel_notices)
    endif()
endforeach()
if(WIN32)
    install(FILES "${SKARVEL_NOTICES_FILE}" DESTINATION .)
else()
    install(FILES "${SKARVEL_NOTICES_FILE}" DESTINATION "${SKARVEL_INSTALL_DOCDIR}")
endif()
if(UNIX)
    skarvel_install_gzipped("${SKARVEL_DOC_DIR}/changelog" doc "${SKARVEL_INSTALL_DOCDIR}")
endif()

# --- desktop integration of the window ------------------------------------------
if(TARGET skarvel AND UNIX AND NOT APPLE)
    # Every size is scaled at build time from the one committed icon picture.
    add_executable(skarvel_icon_sizes
        tools/icons/main.cpp
        tools/icons/icon_scale.cpp
        tools/icons/icon_scale.h)
    target_link_libraries(skarvel_icon_sizes PRIVATE Qt6::Gui)

    set(SKARVEL_ICON_THEME_DIR "${PROJECT_BINARY_DIR}/icons/hicolor")
    set(SKARVEL_ICON_FILES)
    foreach(size IN LISTS SKARVEL_ICON_SIZES)
        list(APPEND SKARVEL_ICON_FILES "${SKARVEL_ICON_THEME_DIR}/${size}x${size}/apps/skarvel.png")
    endforeach()
    add_custom_command(
        OUTPUT ${SKARVEL_ICON_FILES}
        COMMAND skarvel_icon_sizes "${PROJECT_SOURCE_DIR}/resources/skarvel.png"
                "${SKARVEL_ICON_THEME_DIR}" skarvel ${SKARVEL_ICON_SIZES}
        DEPENDS skarvel_icon_sizes "${PROJECT_SOURCE_DIR}/resources/skarvel.png"
        COMMENT "Scaling the icon to ${SKARVEL_ICON_SIZES}"
        VERBATIM)
    add_custom_target(skarvel_icon_theme ALL DEPENDS ${SKARVEL_ICON_FILES})
    add_dependencies(skarvel_install_data skarvel_icon_theme)
    install(DIRECTORY "${SKARVEL_ICON_THEME_DIR}/"
            DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor")

    # The description carries the author's address as its home page.
    set(SKARVEL_METAINFO "${PROJECT_BINARY_DIR}/metainfo/${SKARVEL_APPSTREAM_ID}.metainfo.xml")
    configure_file("resources/${SKARVEL_APPSTREAM_ID}.metainfo.xml" "${SKARVEL_METAINFO}" @ONLY)
    install(FILES "${SKARVEL_METAINFO}" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

    if(SKARVEL_BUILD_TESTS)
        # The validators come from Debian's appstream and desktop-file-utils. A
        # missing one fails its test rather than skipping the check unnoticed.
        function(skarvel_add_validation name program package)
            find_program(SKARVEL_${name}_PROGRAM "${program}")
            if(SKARVEL_${name}_PROGRAM)
                add_test(NAME install.validate_${name}
                         COMMAND "${SKARVEL_${name}_PROGRAM}" ${ARGN})
            else()
                add_test(NAME install.validate_${name}
                         COMMAND "${CMAKE_COMMAND}" -E echo
                                 "${program} not found: install Debian's ${package}")
                set_tests_properties(install.validate_${name} PROPERTIES
                    FAIL_REGULAR_EXPRESSION "not found")
            endif()
        endfunction()
        skarvel_add_validation(metainfo appstreamcli appstream
            validate --no-net --pedantic "${SKARVEL_METAINFO}")
        skarvel_add_validation(desktop_file desktop-file-validate desktop-file-utils
            "${PROJECT_SOURCE_DIR}/resources/skarvel.desktop")
        # desktop-file-validate exits 0 even after warnings. Its hints are
        # fine; errors and warnings are not.
        set_tests_properties(install.validate_desktop_file PROPERTIES
            FAIL_REGULAR_EXPRESSION "error:;warning:;not found")
    endif()
endif()

# --- Debian package --------------------------------------------------------------
set(CPACK_PACKAGE_NAME "skarvel")
set(CPACK_PACKAGE_VENDOR "Skarvel")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${SKARVEL_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Skarvel")
set(CPACK_STRIP_FILES ON)
# Directories the package creates are 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(CPACK_PACKAGE_NAME "${SKARVEL_DEB_PACKAGE}")
    set(CPACK_GENERATOR "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION "science")
    set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
    # The extended description under the summary line, wrapped for dpkg.
    string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
        "Type five properties of a ball screw (thread length, shaft diameter, ball\n"
        "centre diameter, lead and preload) and Skarvel shows the length-to-diameter\n"
        "ratio and the standard torque of the preloaded screw, the accuracy grades\n"
        "C0 to C7 that the torque-variation tolerance table allows, and for a chosen\n"
        "grade the permitted variation rate and the torque band in N.m and kgf.cm.\n")
    if(TARGET skarvel)
        string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION
            "The window speaks Simplified Chinese to users whose language is Chinese and\n"
            "English to everyone else.\n"
            "\n"
            "The package holds the calculator window (skarvel) and a command-line tool\n"
            "(skarvel-calc) that computes the same texts for one screw or a CSV list.")
    else()
        string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION
            "\n"
            "The package holds the command-line tool (skarvel-calc), which computes\n"
            "these texts for one screw or a CSV list.")
    endif()
    # The shared libraries (Qt 6 Widgets, libturbojpeg, the C++ run time) are
    # found by dpkg-shlibdeps from the programs themselves.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    if(TARGET skarvel)
        if(DEFINED SKARVEL_AUTHOR_URL)
            set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://${SKARVEL_AUTHOR_URL}")
        endif()
        # The Chinese window's texts show as boxes without a CJK font, and
        # without Qt's translations its toolkit texts (context menus, standard
        # buttons) stay English. Opening the author's page goes
        # through xdg-open.
        set(CPACK_DEBIAN_PACKAGE_DEPENDS
            "fonts-wqy-microhei | fonts-wqy-zenhei | fonts-noto-cjk | fonts-arphic-uming, qt6-translations-l10n")
        set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
    endif()
endif()

# --- Windows: zip archive and setup program --------------------------------------
if(WIN32)
    set(SKARVEL_WINDOWS_README "${PROJECT_BINARY_DIR}/README.txt")
    configure_file(resources/README-windows.txt.in "${SKARVEL_WINDOWS_README}" @ONLY
                   NEWLINE_STYLE CRLF)
    install(FILES "${SKARVEL_WINDOWS_README}" DESTINATION .)
    # The licence as a Windows user opens it: LICENSE.txt with CRLF line ends,
    # beside the programs and on the setup program's licence page.
    set(SKARVEL_WINDOWS_LICENSE "${PROJECT_BINARY_DIR}/LICENSE.txt")
    configure_file(LICENSE "${SKARVEL_WINDOWS_LICENSE}" @ONLY NEWLINE_STYLE CRLF)
    install(FILES "${SKARVEL_WINDOWS_LICENSE}" DESTINATION .)
    set(CPACK_RESOURCE_FILE_LICENSE "${SKARVEL_WINDOWS_LICENSE}")

    set(CPACK_GENERATOR "ZIP;NSIS")
    # skarvel-<version>-win64.zip; the setup program's name is set per
    # generator in the project config file below.
    set(CPACK_PACKAGE_FILE_NAME "skarvel-${PROJECT_VERSION}-win64")
    set(SKARVEL_CPACK_PROJECT_CONFIG "${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake")
    file(CONFIGURE OUTPUT "${SKARVEL_CPACK_PROJECT_CONFIG}" CONTENT [=[
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}-setup")
endif()
]=])
    set(CPACK_PROJECT_CONFIG_FILE "${SKARVEL_CPACK_PROJECT_CONFIG}")

    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "Skarvel")
    set(CPACK_NSIS_PACKAGE_NAME "Skarvel")
    set(CPACK_NSIS_DISPLAY_NAME "Skarvel")
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    set(CPACK_NSIS_UNINSTALL_NAME "Uninstall")
    set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
    set(CPACK_NSIS_MODIFY_PATH OFF)
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
    set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/resources/skarvel.ico")
    set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/resources/skarvel.ico")
    set(CPACK_NSIS_CONTACT "${SKARVEL_PACKAGE_CONTACT}")
    if(DEFINED SKARVEL_AUTHOR_URL)
        set(CPACK_NSIS_URL_INFO_ABOUT "https://${SKARVEL_AUTHOR_URL}")
    endif()
    # The Start-menu entry, and the icon of the entry under installed programs
    # (the uninstaller carries the Skarvel icon too).
    if(TARGET skarvel)
        set(CPACK_PACKAGE_EXECUTABLES "skarvel;Skarvel")
        set(CPACK_NSIS_INSTALLED_ICON_NAME "skarvel.exe")
        set(CPACK_NSIS_MUI_FINISHPAGE_RUN "skarvel.exe")
    else()
        set(CPACK_NSIS_INSTALLED_ICON_NAME "Uninstall.exe")
    endif()

    # Skarvel's own part of the script (resources/windows-setup.nsh.in): the
    # version information, the finish page's desktop shortcut, a running
    # Skarvel closed before its files are replaced or deleted, and the
    # uninstall entry's size and numbers. Its publisher is
    # SKARVEL_COPYRIGHT_HOLDER, the name the programs' version information
    # carries (cmake/WindowsResources.cmake).
    # NSIS takes a version of exactly four numbers.
    set(SKARVEL_NSIS_VERSION "${PROJECT_VERSION}")
    while(NOT SKARVEL_NSIS_VERSION MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
        string(APPEND SKARVEL_NSIS_VERSION ".0")
    endwhile()
    # The uninstaller's version strings are set by a script that makensis runs.
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(SKARVEL_NSIS_INCLUDE "${PROJECT_BINARY_DIR}/cpack-nsis/windows-setup.nsh")
    configure_file(resources/windows-setup.nsh.in "${SKARVEL_NSIS_INCLUDE}" @ONLY)
    # CPack writes the value into CPackConfig.cmake as it is: the quotes go
    # there escaped.
    # The setup program keeps no file times (the installed files get the time
    # of their install), so rebuilding it from one commit gives the same bytes.
    set(CPACK_NSIS_DEFINES "!include \\\"${SKARVEL_NSIS_INCLUDE}\\\"\nSetDateSave off")
    if(TARGET skarvel)
        # The setup program checks once at its start and again before it
        # runs the uninstaller of an installed version and copies the files;
        # the uninstaller before it deletes anything.
        set(CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "Call SkarvelCloseRunning\n")
        set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "Call un.SkarvelCloseRunning\n")
    endif()
    # The installed version goes only now, once the user pressed Install, when
    # they chose to uninstall it first; the PATH entry that the uninstaller
    # takes off is read before the uninstall entry is deleted.
    string(APPEND CPACK_NSIS_EXTRA_PREINSTALL_COMMANDS "  Call SkarvelRemoveOld")
    string(APPEND CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "  !insertmacro SKARVEL_READ_PATH_ENTRY")
    set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS
        "!insertmacro SKARVEL_WRITE_UNINSTALL_VALUES\n  !insertmacro SKARVEL_SILENT_PATH")
    set(CPACK_NSIS_CREATE_ICONS_EXTRA "!insertmacro SKARVEL_CREATE_SHORTCUTS")
    set(CPACK_NSIS_DELETE_ICONS_EXTRA "!insertmacro SKARVEL_DELETE_SHORTCUTS")

    # CMake's NSIS script builds a 32-bit ANSI installer. Skarvel's is a
    # 64-bit Unicode one: it runs on 64-bit Windows only (as the programs
    # do), installs into the 64-bit Program Files, writes its uninstall entry
    # to the 64-bit registry, and handles folder names outside the ANSI code
    # page. CPack takes the script from the module path, so a copy of CMake's
    # own with the changes below goes first in it.
    set(SKARVEL_NSIS_TEMPLATE_SOURCE "${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in")
    file(READ "${SKARVEL_NSIS_TEMPLATE_SOURCE}" SKARVEL_NSIS_TEMPLATE)
    set(SKARVEL_NSIS_FIRST_LINE "; CPack install script designed for a nmake build\n")
    string(FIND "${SKARVEL_NSIS_TEMPLATE}" "${SKARVEL_NSIS_FIRST_LINE}" SKARVEL_NSIS_AT)
    if(SKARVEL_NSIS_AT LESS 0 OR SKARVEL_NSIS_AT GREATER 3)
        message(FATAL_ERROR "${SKARVEL_NSIS_TEMPLATE_SOURCE} does not start as expected; "
                            "check where the NSIS target line goes in this CMake version")
    endif()
    # Replaces a piece of CMake's script that must be there exactly once.
    function(skarvel_nsis_template_replace old new)
        string(FIND "${SKARVEL_NSIS_TEMPLATE}" "${old}" first)
        string(FIND "${SKARVEL_NSIS_TEMPLATE}" "${old}" last REVERSE)
        if(first LESS 0 OR NOT first EQUAL last)
            message(FATAL_ERROR "${SKARVEL_NSIS_TEMPLATE_SOURCE} does not hold this once; "
                                "check the NSIS changes for this CMake version:\n${old}")
        endif()
        string(REPLACE "${old}" "${new}" changed "${SKARVEL_NSIS_TEMPLATE}")
        set(SKARVEL_NSIS_TEMPLATE "${changed}" PARENT_SCOPE)
    endfunction()
    skarvel_nsis_template_replace("${SKARVEL_NSIS_FIRST_LINE}"
                                  "${SKARVEL_NSIS_FIRST_LINE}\n  Target amd64-unicode\n")
    if(TARGET skarvel)
        # Before anything else, also before the installed version's
        # uninstaller runs: no Skarvel may be running.
        skarvel_nsis_template_replace("Function .onInit\n"
                                      "Function .onInit\n  Call SkarvelCloseRunning\n")
    endif()
    # The installed version's uninstaller is not run here, at the start,
    # where a cancel on a later page would leave no Skarvel behind: it is
    # noted, and the install section runs it (SkarvelRemoveOld), where it must
    # succeed.
    skarvel_nsis_template_replace([=[
  ExecWait '"$0" /S _?=$3' ;Do not copy the uninstaller to a temp file

  IfErrors uninst_failed inst
uninst_failed:
  MessageBox MB_OK|MB_ICONSTOP "Uninstall failed."
  Abort]=] [=[
  StrCpy $SkarvelOldUninstaller $0
  StrCpy $SkarvelOldFolder $3
  Goto inst]=])
    # The question in the user's language, and for the same version a
    # reinstall rather than "the old version".
    skarvel_nsis_template_replace([=[
  MessageBox MB_YESNOCANCEL|MB_ICONEXCLAMATION \
  "@CPACK_NSIS_PACKAGE_NAME@ is already installed. $\n$\nDo you want to uninstall the old version before installing the new one?" \
  /SD IDYES IDYES uninst IDNO inst]=] [=[
  !insertmacro SKARVEL_ASK_REPLACE uninst inst]=])
    # The publisher as the programs' version information names it.
    skarvel_nsis_template_replace([=[
  Push "Publisher"
  Push "@CPACK_PACKAGE_VENDOR@"]=] [=[
  Push "Publisher"
  Push "${SKARVEL_PUBLISHER}"]=])
    # The pages in English and in Simplified Chinese only, NSIS picking the
    # system's (English for every other language), and Skarvel's own texts in
    # both: CMake's script loads some sixty languages whose pages would
    # surround Skarvel's English texts.
    string(REGEX MATCH "  !insertmacro MUI_LANGUAGE \"English\"[^\n]*\n(  !insertmacro MUI_LANGUAGE \"[A-Za-z]+\"\n)+"
           SKARVEL_NSIS_LANGUAGES "${SKARVEL_NSIS_TEMPLATE}")
    if(NOT SKARVEL_NSIS_LANGUAGES MATCHES "\"SimpChinese\"")
        message(FATAL_ERROR "${SKARVEL_NSIS_TEMPLATE_SOURCE} has no list of languages with "
                            "Simplified Chinese; check the NSIS changes for this CMake version")
    endif()
    skarvel_nsis_template_replace("${SKARVEL_NSIS_LANGUAGES}" [=[
  !insertmacro MUI_LANGUAGE "English"
  !insertmacro MUI_LANGUAGE "SimpChinese"
  !insertmacro SKARVEL_LANG_STRINGS
  !insertmacro SKARVEL_FINISH_PAGE_FUNCTIONS
]=])
    # Pages with a title that does not end in a space: every page of the
    # setup program (the licence page among them), then the uninstaller's;
    # the finish page also offers the PATH.
    foreach(page "!insertmacro MUI_PAGE_WELCOME" "@CPACK_NSIS_LICENSE_PAGE@"
                 "!insertmacro MUI_PAGE_DIRECTORY" "!insertmacro MUI_PAGE_STARTMENU"
                 "!insertmacro MUI_PAGE_INSTFILES")
        skarvel_nsis_template_replace("\n  ${page}" "\n  !insertmacro SKARVEL_PAGE_TITLE\n  ${page}")
    endforeach()
    skarvel_nsis_template_replace("\n  !insertmacro MUI_PAGE_FINISH"
                                  "\n  !insertmacro SKARVEL_FINISH_PAGE\n  !insertmacro MUI_PAGE_FINISH")
    skarvel_nsis_template_replace(
        "  !insertmacro MUI_UNPAGE_CONFIRM\n  !insertmacro MUI_UNPAGE_INSTFILES\n"
        "  !insertmacro SKARVEL_UNINSTALL_PAGES\n")
    # The uninstaller keeps its entry and stops when an installed file could
    # not be deleted.
    skarvel_nsis_template_replace("@CPACK_NSIS_DELETE_FILES@\n"
        "  ClearErrors\n@CPACK_NSIS_DELETE_FILES@\n  !insertmacro SKARVEL_STOP_IF_FILES_LEFT\n")
    file(WRITE "${PROJECT_BINARY_DIR}/cpack-nsis/NSIS.template.in" "${SKARVEL_NSIS_TEMPLATE}")
    list(PREPEND CMAKE_MODULE_PATH "${PROJECT_BINARY_DIR}/cpack-nsis")
endif()

include(CPack)
