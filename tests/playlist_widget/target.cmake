# The playlist panels against the loopback server on the program's fixed ports, in the
# program's own network namespace; the single-media page's fixture, the program's one session
# and QML engine (its own main), and the QML component module for that page.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      ZvCommonModule Qt6::Test Qt6::QuickWidgets glim_loopback_device)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/loopback_server)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
# The SDK's media library has a member named "slots": Qt's keywords stay off here.
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
