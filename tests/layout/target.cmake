# Every text of every page and dialog of the main window, connected to the demo's server, at
# each text size and at the smallest and largest usual windows (the offscreen screen is
# 1920 x 1080); the pictures of each state go to build/screenshots/layout/.
include(${PROJECT_SOURCE_DIR}/tests/support/shell_widget_tests.cmake)
target_compile_definitions(${target} PRIVATE
  LAYOUT_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/layout")

# The same walk on a real display server, with the glyphs and pictures people see.
glim_add_xvfb_test(LayoutWalkOnXvfb 1920x1080x24 "AtEachSize/LayoutWalk.*" 900)
