# The feed, single media, media properties and selection models against the loopback server on
# the program's fixed ports, inside the test program's own network namespace.
include(${PROJECT_SOURCE_DIR}/tests/support/namespaced_servers.cmake)
target_link_libraries(${target} PRIVATE VantorixFramework Qt6::Test Qt6::Qml glim_loopback_device)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
# The SDK's media library has a member named "slots": Qt's keywords stay off here.
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
# The library fixture shared with the commands' tests names Python's jsonpatch applier.
target_compile_definitions(${target} PRIVATE
  JSONPATCH_APPLY_SCRIPT="${PROJECT_SOURCE_DIR}/tests/commands/jsonpatch_apply.py")
set_target_properties(${target} PROPERTIES AUTOMOC ON)
