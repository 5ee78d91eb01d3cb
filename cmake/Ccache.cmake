# ccache keeps rebuilds, and CI's fresh clone of the same sources, cheap. The scripts set
# CCACHE_BASEDIR to the source tree and CCACHE_NOHASHDIR so that clones in other folders
# share one cache.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()
