# The media panel against the loopback server on the program's fixed ports, inside the test
# program's own network namespace; the session and library fixture of the media views.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
# The program's resources: icons, fonts and the style sheet the pictures are taken with.
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources Qt6::Test
                      glim_loopback_device)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
# The SDK's media library has a member named "slots": Qt's keywords stay off here.
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
target_compile_definitions(${target} PRIVATE
  JSONPATCH_APPLY_SCRIPT="${PROJECT_SOURCE_DIR}/tests/commands/jsonpatch_apply.py"
  MEDIA_PANEL_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/media_panel")

# The picture of the grid needs a display server: the same program under Xvfb, on the xcb
# platform, runs the tests that skip themselves elsewhere.
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(MediaPanelOnXvfb 1920x1080x24 MediaPanelScreen.*)
