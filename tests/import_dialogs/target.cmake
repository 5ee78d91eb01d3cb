# The import candidate models and the QML import dialogs on the QML manager's engine, on the
# offscreen platform with the software scene graph (its own main: session, fonts, style sheet
# and manager before any test).
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      ZvCommonModule Qt6::Test Qt6::QuickWidgets)
target_compile_definitions(${target} PRIVATE
  QML_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/import_dialogs")
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
set_target_properties(${target} PROPERTIES AUTOMOC ON)

# The picture of the import dialog on a real X display, on the xcb platform.
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(ImportDialogsOnXvfb 1600x1000x24 ImportDialogPicture.*)
