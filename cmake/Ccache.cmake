# ccache keeps rebuilds, and CI's fresh clone of the same sources, cheap. The scripts set
# CCACHE_BASEDIR to the source tree and CCACHE_NOHASHDIR so that clones in other folders
# share one cache.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# Precompiled headers make a cold build faster, but a compile that reads one is never reused by
# ccache in another clone (the header is rebuilt there with other bytes): with ccache, the cache
# wins, so they are off by default.
if(CCACHE_PROGRAM)
  set(GLIM_PRECOMPILED_HEADERS_DEFAULT OFF)
else()
  set(GLIM_PRECOMPILED_HEADERS_DEFAULT ON)
endif()
option(GLIM_PRECOMPILED_HEADERS "Compile with precompiled headers" ${GLIM_PRECOMPILED_HEADERS_DEFAULT})
