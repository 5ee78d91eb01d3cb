# The MEDIA page (the media view, its collections browser and slot list) against the loopback
# server and pure-ftpd on the program's fixed ports, in the program's own network namespace;
# its own main.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      ZvCommonModule Qt6::Test Qt6::QuickWidgets glim_loopback_device)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/loopback_server
                           ${PROJECT_SOURCE_DIR}/tests/gui_host)
target_compile_definitions(${target} PRIVATE
  MEDIA_VIEW_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/media_view")
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
set_target_properties(${target} PROPERTIES AUTOMOC ON)

# Pictures of the page with import, under Xvfb on the xcb platform.
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(MediaViewOnXvfb 1600x1000x24 MediaViewOnScreen.*)
