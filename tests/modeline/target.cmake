# The modeline dialog and its parts with the application's fonts and style sheet; the dialog's
# Apply and OK against the loopback server on the program's fixed ports, inside the program's
# own network namespace (its own main, before the Qt application and any thread).
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      ZvCommonModule Qt6::Test glim_loopback_device)
target_compile_definitions(${target} PRIVATE
  GLIM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  MODELINE_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/modeline")
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
set_target_properties(${target} PROPERTIES AUTOMOC ON)

# The screenshot of the dialog needs a display server: the same program under Xvfb, on the xcb
# platform, runs the test that skips itself elsewhere.
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(ModelineDialogOnXvfb 1280x1024x24 ModelineDialogScreen.*)
