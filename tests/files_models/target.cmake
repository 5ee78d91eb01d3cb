# The item models of the file browsers over the local disk and over file systems the tests
# script, on the offscreen platform with their own main (Qt application before any test).
target_link_libraries(${target} PRIVATE VantorixFramework Qt6::Test)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
set_target_properties(${target} PROPERTIES AUTOMOC ON)
