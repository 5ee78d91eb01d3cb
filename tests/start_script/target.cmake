# The README's start command (scripts/start.sh) run as a child: its refusals everywhere, its demo
# (loopback server, pure-ftpd and the program in a network namespace of their own) on a display
# under Xvfb, once as root and once as a user the test makes. The demo uses the programs of
# this build, which the command brings up to date.
target_link_libraries(${target} PRIVATE Qt6::Core Qt6::Test)
add_dependencies(${target} vantorix_program glim-loopback-server)
target_compile_definitions(${target} PRIVATE
  START_SCRIPT="${PROJECT_SOURCE_DIR}/scripts/start.sh"
  BUILD_FOLDER="${CMAKE_BINARY_DIR}"
  VANTORIX_PROGRAM="$<TARGET_FILE:vantorix_program>"
  AGENT_CLIENT_SCRIPT="${PROJECT_SOURCE_DIR}/tests/test_agent/agent_client.py")
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(StartScriptOnXvfb 1920x1080x24
                   StartScriptDemo.ShowsTheProgram*:StartScriptDemo.AnOrdinaryUser* 900)
# A second start beside a running demo, and Ctrl+C under the README's xvfb-run (which makes a
# display of its own). Every demo brings the one build folder up to date first: one at a time.
glim_add_xvfb_test(StartScriptOneDemoAtATime 1920x1080x24 StartScriptDemo.ASecondStart* 900)
glim_add_xvfb_test(StartScriptCtrlCUnderXvfbRun 1920x1080x24 StartScriptDemo.CtrlC* 900)
if(XVFB_RUN)
  set_tests_properties(StartScriptOnXvfb StartScriptOneDemoAtATime StartScriptCtrlCUnderXvfbRun
                       PROPERTIES RESOURCE_LOCK start_script_build_folder)
endif()
