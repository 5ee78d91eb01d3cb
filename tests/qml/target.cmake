# The QML engine and the ZvCommon controls, in one Qt application on the offscreen platform
# with the software scene graph, on the engine the QML manager makes (its own main: session,
# fonts, style sheet and manager before any test).
target_link_libraries(${target} PRIVATE VantorixFramework VantorixApplicationResources
                      ZvCommonModule Qt6::Test Qt6::QuickWidgets)
target_compile_definitions(${target} PRIVATE
  QML_SCREENSHOT_DIR="${CMAKE_BINARY_DIR}/screenshots/qml")
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
set_target_properties(${target} PROPERTIES AUTOMOC ON)

# The pictures of the controls again under Xvfb, on the xcb platform with Mesa's OpenGL, where
# the scene graph's shader effects draw: the tints must come out as under the software one.
include(${PROJECT_SOURCE_DIR}/tests/support/xvfb_tests.cmake)
glim_add_xvfb_test(QmlControlsOnXvfb 1920x1200x24
                   QmlGallery.*:QmlDialogPicture.*:*/QmlValueGallery.*:*/QmlNotificationPicture.*)
