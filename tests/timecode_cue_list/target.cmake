# The timecode cue list (QML) against the loopback server on the program's fixed ports, in the
# program's own network namespace; its own main (session, fonts, style sheet and QML manager
# before any test). Shares the timecode panel's server fixture.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      ZvCommonModule Qt6::Test Qt6::QuickWidgets glim_loopback_device)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/loopback_server)
target_compile_definitions(${target} PRIVATE
  QML_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/timecode_cue_list")
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
# The SDK's media library has a member named "slots": Qt's keywords stay off here.
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)

# A card as people see it, with its shadow drawn, on a real display: the same program under
# Xvfb on xcb.
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
# The flash's peak lasts a moment that a loaded machine's display server can miss: the Xvfb
# run keeps to the card; the flash is pictured offscreen.
glim_add_xvfb_test(TimecodeCueListOnXvfb 1280x1024x24 CueListPictures.Card*)
