# The player page against the loopback server on the program's fixed ports, inside the test
# program's own network namespace.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
# The single-media pages are QML of the ZvCommon module.
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      ZvCommonModule Qt6::Test Qt6::QuickWidgets glim_loopback_device)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
# The page as a person sees it, under a real display server.
glim_add_xvfb_test(test_player_page_picture 1920x1080x24 "*Picture*")
