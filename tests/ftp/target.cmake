# The FTP engine and client against pure-ftpd, vsftpd, scripted peers and reference clients
# (curl, lftp, Python's ftplib), all on 127.0.0.1; their own main (Qt application first).
target_link_libraries(${target} PRIVATE VantorixFramework Qt6::Test)
if(GLIM_PRECOMPILED_HEADERS)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/Vey/vey_pch.h)
endif()
target_compile_definitions(${target} PRIVATE
  GLIM_LOOPBACK_FTP_SERVER="${PROJECT_SOURCE_DIR}/scripts/loopback-ftp-server.sh"
  GLIM_FTP_TEST_DIR="${CMAKE_CURRENT_LIST_DIR}")
