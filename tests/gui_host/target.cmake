# Qt clients (widgets application, sockets, network access) against the server side, which the
# program starts in its own network namespace; its own main (namespace and Qt application
# before any test), so gtest_main's main is not pulled from its archive.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework Qt6::Test)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
