# The program as a whole: its start-up steps, the session's assembly against the loopback
# server on the program's fixed ports (the test program's own network namespace), and the built
# program itself run under Xvfb with home, settings and logs in the test's folder.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixStartup
                      VantorixApplicationResources Qt6::Test)
set_target_properties(${target} PROPERTIES AUTOMOC ON)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()

# The built program, which the tests run as a child; under Xvfb the window checks run too.
add_dependencies(${target} vantorix_program)
target_compile_definitions(${target} PRIVATE VANTORIX_PROGRAM="$<TARGET_FILE:vantorix_program>")
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(ProgramOnXvfb 1920x1080x24 ProgramRun.*:ProgramCommandLine.* 600)
