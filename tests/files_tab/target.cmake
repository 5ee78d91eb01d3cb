# The FILES tab (the files view, its browsers, the drop handler and the storage browser) and the
# session's file models against the loopback server and pure-ftpd on the program's fixed ports,
# in the program's own network namespace; its own main.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      ZvCommonModule Qt6::Test Qt6::QuickWidgets glim_loopback_device)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/loopback_server
                           ${PROJECT_SOURCE_DIR}/tests/gui_host)
target_compile_definitions(${target} PRIVATE
  FILES_TAB_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/files_tab")
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
set_target_properties(${target} PROPERTIES AUTOMOC ON)

# Real drags with xdotool and screenshots with import, under Xvfb on the xcb platform.
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(FilesTabOnXvfb 1600x1000x24 FilesTabOnScreen.*)
