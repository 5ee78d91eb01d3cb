# The server link against the loopback server on the program's fixed ports, inside the test
# program's own network namespace; its own main (namespace and Qt application before any test).
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework Qt6::Test glim_loopback_device)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
# The SDK's media library has a member named "slots": Qt's keywords stay off here.
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
# The small Python servers that misbehave on purpose.
target_compile_definitions(${target} PRIVATE HOSTILE_PEERS="${CMAKE_CURRENT_LIST_DIR}")
