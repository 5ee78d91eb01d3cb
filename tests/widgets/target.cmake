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
