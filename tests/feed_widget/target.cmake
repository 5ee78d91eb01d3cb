# The feed panels of both players against the loopback server on the program's fixed ports,
# inside the test program's own network namespace.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources Qt6::Test
                      Qt6::Qml glim_loopback_device)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
# The SDK's media library has a member named "slots": Qt's keywords stay off here.
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
# The library fixture shared with the commands' tests names Python's jsonpatch applier.
target_compile_definitions(${target} PRIVATE
  JSONPATCH_APPLY_SCRIPT="${PROJECT_SOURCE_DIR}/tests/commands/jsonpatch_apply.py")
# A feed panel as a person sees it, under a real display server.
glim_add_xvfb_test(test_feed_widget_screenshots 1280x800x24 "*Screenshot*")
