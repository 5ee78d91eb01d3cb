# Drag payload, media grid and table views and the playlist entry delegate, against the loopback
# server on the program's fixed ports inside the test program's own network namespace.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
# The program's resources: the icons the views paint and the session's placeholder pictures.
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources Qt6::Test
                      glim_loopback_device)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
# The SDK's media library has a member named "slots": Qt's keywords stay off here.
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
set_target_properties(${target} PROPERTIES AUTOMOC ON)
# The playlist fixture's commands are checked with Python's jsonpatch.
target_compile_definitions(${target} PRIVATE
  JSONPATCH_APPLY_SCRIPT="${PROJECT_SOURCE_DIR}/tests/commands/jsonpatch_apply.py")
target_compile_definitions(${target} PRIVATE
  DRAG_VIEWS_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/drag_views")

# The pictures of the media grid and table on a real display server: the same
# program under Xvfb on the xcb platform.
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(DragViewsPicturesOnXvfb 1920x1080x24 MediaViewPictures.*)
# The pictures of the preview and program playlist tables, on the same display server.
glim_add_xvfb_test(PlaylistTablePicturesOnXvfb 1920x1080x24 PlaylistTablePictures.*)
