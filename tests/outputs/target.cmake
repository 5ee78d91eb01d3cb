# The outputs page (output model, video and audio output settings, output view, chassis view):
# real widgets under the program's own resources, against the loopback server on the program's
# fixed ports inside the test program's own network namespace; its outputs show the displays of
# testdata/edid through the virtual video driver.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      Qt6::Test glim_loopback_device)
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS
  OUTPUTS_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/outputs")
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
set_target_properties(${target} PROPERTIES AUTOMOC ON)

# The pictures of the page on a real display server: the same program under Xvfb on the xcb
# platform.
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME OutputsPicturesOnXvfb
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24"
                   ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=xcb
                   $<TARGET_FILE:${target}> --gtest_filter=OutputsPictures.*)
  set_tests_properties(OutputsPicturesOnXvfb PROPERTIES TIMEOUT 300 ${GLIM_TEST_SANITIZER_PROPERTIES})
endif()
