# The media file targets' findings are replayed through the stand-in media module's own
# readers, compiled in as in the fuzz targets.
target_sources(${target} PRIVATE ${GLIM_STAND_IN_FILE_SOURCES})
target_include_directories(${target} PRIVATE ${GLIM_STAND_IN_MEDIA_DIR})
