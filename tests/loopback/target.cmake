# The end-to-end tests start the loopback media server and mirror its scene types.
add_dependencies(${target} glim-loopback-server)
target_link_libraries(${target} PRIVATE glim_loopback_device)
target_compile_definitions(${target} PRIVATE
  GLIM_LOOPBACK_SERVER="$<TARGET_FILE:glim-loopback-server>")
# Qt's websocket is the desktop program's client of the events websocket.
target_link_libraries(${target} PRIVATE Qt6::WebSockets)
# The server's media are checked against the media modules' own probing, and its thumbnails
# decoded as pictures.
add_dependencies(${target} stand_in_media)
target_link_libraries(${target} PRIVATE Qt6::Gui)
target_compile_definitions(${target} PRIVATE GLIM_MODULE_DIR="${GLIM_MODULE_DIR}")
# The preview pictures are read off the wire, their LZ4 blocks unpacked by the test.
target_link_libraries(${target} PRIVATE PkgConfig::LZ4)
# The show files' write-behind store, the idle heap trim's rule and the server's log file are
# checked on their own too; the server's library text is checked against the library's own
# JSON, on libraries the tests build (the demo library among them).
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/loopback_server/library_text.cpp
                                 ${PROJECT_SOURCE_DIR}/tools/loopback_server/library_text_cache.cpp
                                 ${PROJECT_SOURCE_DIR}/tools/loopback_server/demo_library.cpp
                                 ${PROJECT_SOURCE_DIR}/tools/loopback_server/write_behind_filesystem.cpp
                                 ${PROJECT_SOURCE_DIR}/tools/loopback_server/idle_heap_trim.cpp
                                 ${PROJECT_SOURCE_DIR}/tools/loopback_server/server_log.cpp)
# The 65,025-slot library's tests read, print and compare a 142 MB library twice: on a machine
# loaded several times over its cores they have taken longer than the usual five minutes.
set(test_timeout 900)
