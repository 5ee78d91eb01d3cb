# The timecode panel (widget and QML) against the loopback server on the program's fixed
# ports, in the program's own network namespace; its own main. The server fixture is the one
# of the panel's model tests.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixStartup
                      VantorixApplicationResources ZvCommonModule Qt6::Test Qt6::QuickWidgets
                      glim_loopback_device)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/loopback_server
                           ${PROJECT_SOURCE_DIR}/tests/timecode_panel)
target_compile_definitions(${target} PRIVATE
  TIMECODE_VIEW_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/timecode_view")
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
# The SDK's media library has a member named "slots": Qt's keywords stay off here.
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)

# The panel's picture on a real display server, on the xcb platform.
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(TimecodeViewOnXvfb 1280x900x24 TimecodeViewOnScreen.*)
