# The developer menu and the inspector over the real main window, under the program's own
# resources (the inspector's popup among them), against the loopback server on the program's
# fixed ports inside the test program's own network namespace, on an offscreen screen of
# 1920 x 1080; the inspector's outline again on a real display server, the pointer moved there
# by xdotool.
include(${PROJECT_SOURCE_DIR}/tests/support/shell_widget_tests.cmake)
target_link_libraries(${target} PRIVATE DebugResources)
target_compile_definitions(${target} PRIVATE
  DEV_MENU_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/dev_menu")

glim_add_xvfb_test(DevMenuPicturesOnXvfb 1920x1080x24 InspectorPicture.*)
