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
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME ProgramOnXvfb
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1080x24"
                   ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=xcb
                   $<TARGET_FILE:${target}> --gtest_filter=ProgramRun.*:ProgramCommandLine.*)
  set_tests_properties(ProgramOnXvfb PROPERTIES TIMEOUT 600 ${GLIM_TEST_SANITIZER_PROPERTIES})
endif()
