# The server's data channels against the loopback server on the program's fixed ports, inside
# the test program's own network namespace; a small Python peer for stream framings the
# server never sends.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework Qt6::Test Qt6::WebSockets
                      glim_loopback_device)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
# The SDK's media library has a member named "slots": Qt's keywords stay off here.
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS
  SSE_PEER_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/sse_peer.py")
# The 1,000 edits and the library reads of a loaded machine.
set(test_timeout 900)
