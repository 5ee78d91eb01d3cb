# The media data providers and listeners against the loopback server on the program's fixed
# ports, inside the test program's own network namespace; the application's resources hold the
# placeholder pictures, and the server's scene types make the session's replica.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      glim_loopback_device Qt6::Test Qt6::WebSockets)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
# Requests that time out are retried after 5 s each.
set(test_timeout 600)
