# lld links the many test programs several times faster than GNU ld, and costs nothing in the
# compile cache (ccache wraps only the compiles). Falls back to the default linker when absent.
option(GLIM_FAST_LINKER "Link with lld when it is installed" ON)
if(GLIM_FAST_LINKER AND NOT GLIM_FUZZ)
  find_program(GLIM_LLD_PROGRAM ld.lld)
  if(GLIM_LLD_PROGRAM)
    include(CheckLinkerFlag)
    check_linker_flag(CXX "-fuse-ld=lld" GLIM_LINKER_ACCEPTS_LLD)
    if(GLIM_LINKER_ACCEPTS_LLD)
      add_link_options(-fuse-ld=lld)
    endif()
  endif()
endif()
