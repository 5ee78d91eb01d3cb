# The test agent: its locator resolver, element geometry and listed items in process on real
# widgets and QML, and the agent of the built program (started with --cat) through a Python
# client, inside the test program's own network namespace with the loopback server.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework Qt6::Test)
set_target_properties(${target} PROPERTIES AUTOMOC ON)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
add_dependencies(${target} vantorix_program)
target_compile_definitions(${target} PRIVATE
  VANTORIX_PROGRAM="$<TARGET_FILE:vantorix_program>"
  AGENT_CLIENT_SCRIPT="${CMAKE_CURRENT_LIST_DIR}/agent_client.py")

# Rectangles are in device pixels: the geometry and list tests again on a screen of ratio 2.
add_test(NAME TestAgentAtScaleFactor2
         COMMAND ${CMAKE_COMMAND} -E env QT_SCALE_FACTOR=2
                 $<TARGET_FILE:${target}> --gtest_filter=ElementGeometry.*:MenuGeometry.*:ListedItems.*:CatAgentElement.*)
set_tests_properties(TestAgentAtScaleFactor2 PROPERTIES TIMEOUT 300)

# The built program on a real display server, its QML lists read through accessibility (an
# AT-SPI bus of the run's own, Qt's Linux accessibility forced on).
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
# Dialogs of every kind where the X server has them, bare and framed by a window manager.
glim_add_xvfb_test(DialogGeometryOnXvfb 1920x1080x24 DialogGeometry.*)
glim_add_framed_xvfb_test(DialogGeometryFramedOnXvfb 1920x1080x24 DialogGeometry.*)

find_program(DBUS_RUN_SESSION dbus-run-session)
if(XVFB_RUN AND DBUS_RUN_SESSION)
  # Qt waits for the bus launcher to appear and never starts it: a first call starts it.
  add_test(NAME TestAgentProgramOnXvfb
           COMMAND ${DBUS_RUN_SESSION} -- sh -c
                   "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null && exec \"$0\" \"$@\""
                   ${XVFB_RUN} -a -s "-screen 0 1920x1080x24"
                   ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
                   $<TARGET_FILE:${target}> --gtest_filter=AgentWire.*:AgentQmlLists.*)
  set_tests_properties(TestAgentProgramOnXvfb PROPERTIES TIMEOUT 600 COST 1000)
endif()
