# The show file inputs are read by the loopback server's show import, built in from its sources
# as the fuzz target builds it.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/loopback_server/show_files.cpp
               ${PROJECT_SOURCE_DIR}/tools/loopback_server/library_editor.cpp
               ${PROJECT_SOURCE_DIR}/tools/loopback_server/write_behind_filesystem.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/loopback_server)
# The media file targets' findings are replayed through the stand-in media module's own
# readers, compiled in as in the fuzz targets.
target_sources(${target} PRIVATE ${GLIM_STAND_IN_FILE_SOURCES})
target_include_directories(${target} PRIVATE ${GLIM_STAND_IN_MEDIA_DIR})
