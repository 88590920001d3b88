# The calculator window on Windows, on the plain Win32 API (Qt is the Linux
# backend, cmake/Window.cmake). Included by the top-level CMakeLists.txt when
# SKARVEL_BUILD_GUI is on and the target is Windows.
#
# The program target `skarvel` (a WIN32 executable with the resource script
# resources/skarvel.rc.in and its install() rule) is defined here. Until it
# is, a Windows build with the window on produces skarvel-calc alone, and the
# packages built by scripts/build-windows.sh hold what the install rules
# install.
