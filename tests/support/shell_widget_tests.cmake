# A test program of the shell's real widgets under the program's own resources (fonts, icons,
# style sheet, the ZvCommon QML module), against the loopback server on the program's fixed ports
# inside the test program's own network namespace, includes this from its target.cmake; it can
# then add its runs under Xvfb with glim_add_xvfb_test.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      ZvCommonModule Qt6::Test glim_loopback_device)
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
set_target_properties(${target} PROPERTIES AUTOMOC ON)
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
