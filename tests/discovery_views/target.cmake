# The connect dialog and the "Units" drawer against the loopback server, in a network namespace
# of the program's own (its own main: namespace, session and QML manager before any test).
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      ZvCommonModule Qt6::Test Qt6::QuickWidgets glim_loopback_device)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/loopback_server)
target_compile_definitions(${target} PRIVATE
  QML_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/discovery_views"
  HEARTBEAT_SENDER="${PROJECT_SOURCE_DIR}/tests/discovery_shell/heartbeat_sender.py")
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
set_target_properties(${target} PROPERTIES AUTOMOC ON)

# The cards and the drawer again under Xvfb, on the xcb platform with Mesa's OpenGL, where the
# thumbnails' rounding mask and the cards' shadows draw.
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(DiscoveryViewsOnXvfb 1280x1024x24 DiscoveryPanelWithServer.Pictures)
