# The built program's QML lists read through its test agent (--cat), with Qt's Linux
# accessibility switched on: on an AT-SPI bus of the run's own, under Xvfb, at scale factors 1
# and 2 (every rectangle in device pixels).
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::Network Qt6::Test)
add_dependencies(${target} vantorix_program)
target_compile_definitions(${target} PRIVATE
  VANTORIX_PROGRAM="$<TARGET_FILE:vantorix_program>"
  AGENT_CLIENT_SCRIPT="${PROJECT_SOURCE_DIR}/tests/test_agent/agent_client.py")

include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
find_program(DBUS_RUN_SESSION dbus-run-session)
if(XVFB_RUN AND DBUS_RUN_SESSION)
  # Qt 6.4 reads QT_LINUX_ACCESSIBILITY_ALWAYS_ON once the bus launcher (org.a11y.Bus) is
  # there, and never starts that launcher itself: a first call on the bus starts it.
  # The bus launcher binds its socket in the runtime folder, else in ~/.cache: each run gets
  # a runtime folder of its own, or two runs at once fight over one socket.
  # Each case is a test of its own: one program start after another through the bus took
  # 230-345 s for the three on a loaded machine, and past ten minutes on a heavier one.
  foreach(scale 1 2)
    foreach(case UnitCards FileRowsAndThePathChoices ServerRowsOfTheConnectDialog)
      set(runtime "${CMAKE_CURRENT_BINARY_DIR}/agent_items_runtime_${scale}_${case}")
      add_test(NAME AgentItemsOnXvfbAtScale${scale}.${case}
               COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${runtime}
                       sh -c "rm -rf \"$XDG_RUNTIME_DIR\" && mkdir -m 700 \"$XDG_RUNTIME_DIR\" && exec \"$@\"" sh
                       ${DBUS_RUN_SESSION} -- sh -c
                       "dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null && exec \"$0\" \"$@\""
                       ${XVFB_RUN} -a -s "-screen 0 3840x2160x24"
                       ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
                       QT_SCALE_FACTOR=${scale}
                       $<TARGET_FILE:${target}> --gtest_filter=AgentItems.${case})
      set_tests_properties(AgentItemsOnXvfbAtScale${scale}.${case} PROPERTIES TIMEOUT 600
                           COST 1000 ${GLIM_TEST_SANITIZER_PROPERTIES})
    endforeach()
  endforeach()
endif()
