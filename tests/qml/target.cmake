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
find_program(XVFB_RUN xvfb-run)
if(XVFB_RUN)
  add_test(NAME QmlControlsOnXvfb
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1920x1200x24"
                   ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=xcb
                   $<TARGET_FILE:${target}> --gtest_filter=QmlGallery.*:QmlDialogPicture.*:*/QmlValueGallery.*:*/QmlNotificationPicture.*)
  set_tests_properties(QmlControlsOnXvfb PROPERTIES TIMEOUT 300 ${GLIM_TEST_SANITIZER_PROPERTIES})
endif()
