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
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME ModelineDialogOnXvfb
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x1024x24"
                   ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=xcb
                   $<TARGET_FILE:${target}> --gtest_filter=ModelineDialogScreen.*)
  set_tests_properties(ModelineDialogOnXvfb PROPERTIES TIMEOUT 300 ${GLIM_TEST_SANITIZER_PROPERTIES})
endif()
