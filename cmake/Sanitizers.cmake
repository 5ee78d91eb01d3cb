if(GLIM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(GLIM_SANITIZE_THREAD)
  # ThreadSanitizer cannot share a process with AddressSanitizer: a build of its own.
  if(GLIM_SANITIZE)
    message(FATAL_ERROR "GLIM_SANITIZE_THREAD and GLIM_SANITIZE exclude each other")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=thread)
endif()
if(GLIM_FUZZ)
  # Coverage for libFuzzer everywhere; the fuzz targets link the fuzzer's own main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -g)
  add_link_options(-fsanitize=address,undefined)
  # Clang 14 does not take libstdc++ 12's std::string constructors as constant expressions,
  # so "constinit" on an empty string fails there; the fuzz build does without the check.
  add_compile_definitions(constinit=)
endif()

# The C++ that qmlcachegen writes from the QML files runs only Qt's QML engine, which is not
# instrumented either; built plainly it takes a fraction of the sanitizer build's time and
# hides nothing of our own code. Called once every target exists.
function(glim_build_qml_cache_plainly directory)
  get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      continue()
    endif()
    list(FILTER sources INCLUDE REGEX "/\\.rcc/qmlcache/.*\\.cpp$")
    if(sources)
      set_source_files_properties(${sources} TARGET_DIRECTORY ${target} PROPERTIES
                                  COMPILE_OPTIONS "-fno-sanitize=all;-O0")
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
  foreach(subdirectory ${subdirectories})
    glim_build_qml_cache_plainly(${subdirectory})
  endforeach()
endfunction()
