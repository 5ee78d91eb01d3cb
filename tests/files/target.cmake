# The file systems and file operations of the framework, on the offscreen platform with their
# own main (Qt application before any test), so gtest_main's main is not pulled from its archive.
target_link_libraries(${target} PRIVATE VantorixFramework Qt6::Test)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
set_target_properties(${target} PROPERTIES AUTOMOC ON)
