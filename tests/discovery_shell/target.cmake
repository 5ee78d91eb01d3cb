# The discovery of servers (heartbeat listener, server and player lists, network configuration)
# against real heartbeats: the loopback server's and a Python sender's, inside the program's own
# network namespace; its own main (namespace and Qt application before any test).
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      ZvCommonModule Qt6::Test Qt6::QuickWidgets glim_loopback_device)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/loopback_server)
target_compile_definitions(${target} PRIVATE
  HEARTBEAT_SENDER="${CMAKE_CURRENT_LIST_DIR}/heartbeat_sender.py")
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
set_target_properties(${target} PROPERTIES AUTOMOC ON)
# The SDK's media library has a member named "slots": Qt's keywords stay off here.
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
