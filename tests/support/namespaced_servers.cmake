# A test program that runs the server side in its own network namespace
# (tests/support/namespaced_servers.h) includes this from its target.cmake.
add_dependencies(${target} glim-loopback-server)
target_compile_definitions(${target} PRIVATE
  GLIM_LOOPBACK_SERVER="$<TARGET_FILE:glim-loopback-server>"
  GLIM_LOOPBACK_FTP_SERVER="${PROJECT_SOURCE_DIR}/scripts/loopback-ftp-server.sh")
