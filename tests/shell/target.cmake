# The shell's status bar, overlay, menus and configuration dialog: real widgets under the
# program's own resources (fonts, icons, style sheet, the ZvCommon QML module), against the
# loopback server on the program's fixed ports inside the test program's own network namespace.
include(${PROJECT_SOURCE_DIR}/tests/support/shell_widget_tests.cmake)
target_compile_definitions(${target} PRIVATE
  SHELL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/shell")

# The pictures of the status bar's looks and of the overlay on a real display server: the same
# program under Xvfb on the xcb platform.
glim_add_xvfb_test(ShellPicturesOnXvfb 1920x1080x24 ShellPictures.*)
