# The file browsers' models against the loopback server and pure-ftpd on the program's fixed
# ports, inside the test program's own network namespace; its own main.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework Qt6::Test)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
