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
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(OutputsPicturesOnXvfb 1920x1080x24 OutputsPictures.*)
