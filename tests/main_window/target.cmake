# The main window with its real widgets (drawer, status bar, menus, popups) under the program's
# own resources, against the loopback server on the program's fixed ports inside the test
# program's own network namespace, on an offscreen screen of 1920 x 1080.
include(${PROJECT_SOURCE_DIR}/tests/support/shell_widget_tests.cmake)
target_compile_definitions(${target} PRIVATE
  MAIN_WINDOW_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/main_window")

# The window as people see it, on a real display server: the same program under Xvfb.
glim_add_xvfb_test(MainWindowPicturesOnXvfb 1920x1080x24 MainWindowPictures.*)
