# The main window with its real widgets (drawer, status bar, menus, popups) under the program's
# own resources, against the loopback server on the program's fixed ports inside the test
# program's own network namespace, on an offscreen screen of 1920 x 1080.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      ZvCommonModule Qt6::Test glim_loopback_device)
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS
  MAIN_WINDOW_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/main_window")
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
set_target_properties(${target} PROPERTIES AUTOMOC ON)

# The window as people see it, on a real display server: the same program under Xvfb.
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(MainWindowPicturesOnXvfb 1920x1080x24 MainWindowPictures.*)
