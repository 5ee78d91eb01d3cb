# The toolkit's widgets under the application's own resources (fonts, icons, style sheet, the
# ZvCommon QML module), on Qt's offscreen platform with their own main (session, fonts and
# style sheet before any test), so gtest_main's main is not pulled from its archive.
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      ZvCommonModule Qt6::Test)
target_compile_definitions(${target} PRIVATE
  GLIM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  WIDGET_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/widgets")
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
set_target_properties(${target} PROPERTIES AUTOMOC ON)

# The dialog screenshots and real drags need a display server: the same program under Xvfb, on the xcb
# platform, runs the tests that skip themselves elsewhere.
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(WidgetDialogsOnXvfb 1280x1024x24 DialogScreens.*)
# The offscreen platform's drags end at once, so drags between widgets run here too.
glim_add_xvfb_test(WidgetDragsOnXvfb 1280x1024x24 AccordionDrag.*)
