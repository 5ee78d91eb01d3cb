# The show file inputs are read by the loopback server's show import, built in from its sources
# as the fuzz target builds it.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/loopback_server/show_files.cpp
               ${PROJECT_SOURCE_DIR}/tools/loopback_server/library_editor.cpp
               ${PROJECT_SOURCE_DIR}/tools/loopback_server/write_behind_filesystem.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/loopback_server)
# So are the server's HTTP routes, with the parts of the server behind them.
set(loopback ${PROJECT_SOURCE_DIR}/tools/loopback_server)
set(fuzz_route_sources
  ${loopback}/demo_library.cpp ${loopback}/event_channels.cpp ${loopback}/folder_sequences.cpp
  ${loopback}/library_routes.cpp ${loopback}/library_text.cpp ${loopback}/library_text_cache.cpp
  ${loopback}/loopback_http_server.cpp ${loopback}/media_catalog.cpp ${loopback}/media_indexer.cpp
  ${loopback}/media_probe.cpp ${loopback}/media_routes.cpp ${loopback}/media_tree.cpp
  ${loopback}/metadata_announcer.cpp ${loopback}/show_routes.cpp ${loopback}/traffic_record.cpp)
target_sources(${target} PRIVATE ${fuzz_route_sources})
set_source_files_properties(${fuzz_route_sources} TARGET_DIRECTORY ${target}
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# The media file targets' findings are replayed through the stand-in media module's own
# readers, compiled in as in the fuzz targets.
target_sources(${target} PRIVATE ${GLIM_STAND_IN_FILE_SOURCES})
target_include_directories(${target} PRIVATE ${GLIM_STAND_IN_MEDIA_DIR})
# The desktop program's readers of outside input (the library client's among them), its scene
# replica and the UI test agent are replayed through the framework library's and the program's
# sources, compiled in as in the fuzz targets; the EDID inputs also go to the virtual outputs'
# link reader. The SDK's media library has a member named "slots": Qt's keywords stay off.
file(GLOB fuzz_agent_sources ${PROJECT_SOURCE_DIR}/Vey/common/testagent/*.cpp)
set(fuzz_client_sources
    ${fuzz_agent_sources}
    ${PROJECT_SOURCE_DIR}/Vey/common/network/ssestreamparser.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/ftp/qftpdtp.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/ftp/qftppi.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/ftp/qurlinfo.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/medialibrary/medialibraryapi.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/medialibrary/librarychangesettling.cpp
    ${PROJECT_SOURCE_DIR}/Vey/util/logexcerpt.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/outputs/edidfile.cpp
    ${PROJECT_SOURCE_DIR}/Vey/util/semanticversion.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/session/systeminformation.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/session/eventclient.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/media/timecodeeventclient.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/session/abstractpatchconnection.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/session/connectionfactory.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/session/patchconnection.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/session/patchconnectionprivate.cpp
    ${PROJECT_SOURCE_DIR}/Vey/common/session/sceneconnection.cpp
    ${PROJECT_SOURCE_DIR}/app/sdktypes.cpp
    ${GLIM_VIRTUAL_VIDEO_DIR}/edid_link.cpp)
target_sources(${target} PRIVATE ${fuzz_client_sources})
set_source_files_properties(${fuzz_client_sources} TARGET_DIRECTORY ${target}
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey ${PROJECT_SOURCE_DIR}/app
                           ${GLIM_VIRTUAL_VIDEO_DIR})
# The agent asks the X server where windows are.
target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::Network Qt6::Qml Qt6::Quick Qt6::QuickWidgets
                      Qt6::WebSockets PkgConfig::XCB)
target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
# The scene link's sources use Qt's keywords.
set_source_files_properties(${PROJECT_SOURCE_DIR}/Vey/common/session/patchconnectionprivate.cpp
                            ${PROJECT_SOURCE_DIR}/Vey/common/session/sceneconnection.cpp
                            TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -UQT_NO_KEYWORDS)
set_target_properties(${target} PROPERTIES AUTOMOC ON)
