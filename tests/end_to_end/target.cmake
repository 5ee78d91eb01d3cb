# The built program driven end to end through its test agent (--cat) as a UI test script drives
# it: the loopback server and the program in the test program's own network namespace, on a
# display under Xvfb; clicks and typing with xdotool at the rectangles the agent gives.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::Network Qt6::Test)
add_dependencies(${target} vantorix_program)
target_compile_definitions(${target} PRIVATE
  VANTORIX_PROGRAM="$<TARGET_FILE:vantorix_program>"
  AGENT_CLIENT_SCRIPT="${PROJECT_SOURCE_DIR}/tests/test_agent/agent_client.py")
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(EndToEndOnXvfb 1920x1080x24 OperatorRun.* 900)
glim_add_xvfb_test(EndToEndShowRunOnXvfb 3200x1200x24 OperatorShowRun.* 900)
