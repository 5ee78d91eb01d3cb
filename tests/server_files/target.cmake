# The server file system against pure-ftpd and vsftpd, with lftp as the server-side witness and
# the FTP tests' recording proxy to stop or cut the link; their own main (Qt application first).
target_link_libraries(${target} PRIVATE VantorixFramework Qt6::Test)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
target_compile_definitions(${target} PRIVATE
  GLIM_LOOPBACK_FTP_SERVER="${PROJECT_SOURCE_DIR}/scripts/loopback-ftp-server.sh"
  GLIM_FTP_TEST_DIR="${PROJECT_SOURCE_DIR}/tests/ftp")
