# The playlist editor widgets against the loopback server on the program's fixed ports, inside the test
# program's own network namespace; the session and library fixture of the commands' tests.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
# The program's resources: the session's media data keep their placeholder pictures from them.
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources Qt6::Test
                      glim_loopback_device)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
# The SDK's media library has a member named "slots": Qt's keywords stay off here.
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
# Python's jsonpatch applies the editor's patches, independently of our own code.
target_compile_definitions(${target} PRIVATE
  JSONPATCH_APPLY_SCRIPT="${PROJECT_SOURCE_DIR}/tests/commands/jsonpatch_apply.py")

# Real drags into the editor, made with xdotool through the X server under Xvfb (xcb platform).
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(PlaylistEditorDragsOnXvfb 1600x1000x24 EditorDragsOnScreen.*)
