# Every text of every page and dialog of the main window, connected to the demo's server, at
# each text size and at the smallest and largest usual windows (the offscreen screen is
# 1920 x 1080); the pictures of each state go to build/screenshots/layout/.
include(${PROJECT_SOURCE_DIR}/tests/support/shell_widget_tests.cmake)
target_compile_definitions(${target} PRIVATE
  LAYOUT_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/layout")
# The dialog tests play a compositing manager on the X display.
target_link_libraries(${target} PRIVATE PkgConfig::XCB)
# The walk waits for the QML views' pending layouts, which only the Quick test library tells.
target_link_libraries(${target} PRIVATE Qt6::QuickTest)

# The same walk on a real display server, with the glyphs and pictures people see.
glim_add_xvfb_test(LayoutWalkOnXvfb 1920x1080x24 "AtEachSize/LayoutWalk.*" 1200)
# The dialogs as the display shows them, without a compositor, with and without a window manager.
glim_add_xvfb_test(DialogWindowsOnXvfb 1920x1080x24 "DialogWindows.*:WindowTranslucency.*")
glim_add_framed_xvfb_test(DialogWindowsInAWindowManagersFrame 1920x1080x24
                          "DialogWindows.*:WindowTranslucency.*")

# The program's default window framed by a window manager, on the smallest usual screen and on
# a large one: the frame with its title bar lies on the screen, and the window's texts still
# show whole.
glim_add_framed_xvfb_test(LayoutWalkInAWindowManagersFrame 1280x720x24
                          "AtEachSize/LayoutWalk.*/*_default" 600)
glim_add_framed_xvfb_test(LayoutWalkInAWindowManagersFrameOnALargeScreen 1920x1080x24
                          "AtEachSize/LayoutWalk.*/*_default" 600)
