# Finding image sequences among dropped files on the local disk, and storing them through the
# session's commands, on the offscreen platform.
target_link_libraries(${target} PRIVATE VantorixFramework Qt6::Test)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
# The SDK's media library has a member named "slots": Qt's keywords stay off here.
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
set_target_properties(${target} PROPERTIES AUTOMOC ON)
