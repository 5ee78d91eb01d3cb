# The player page's widgets against the loopback server (or an SDK preview server) on the
# program's fixed ports, inside the test program's own network namespace.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources Qt6::Test
                      glim_loopback_device)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
# The pictures a person looks at: the feed strips and a preview under a real display server.
glim_add_xvfb_test(test_player_widgets_screenshots 1280x800x24 "*Screenshot*")
