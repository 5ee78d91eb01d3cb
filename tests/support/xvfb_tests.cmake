# A test program whose pictures (or drags) need a real display server includes this from its
# target.cmake and runs the same program again under Xvfb, on the xcb platform, limited to a
# gtest filter:
#   glim_add_xvfb_test(<test name> <screen, e.g. 1920x1080x24> <gtest filter> [<timeout s>])
# Where xvfb-run is missing, no such test is added.
find_program(XVFB_RUN xvfb-run)

function(glim_add_xvfb_test name screen filter)
  if(NOT XVFB_RUN)
    return()
  endif()
  set(timeout 300)
  if(ARGC GREATER 3)
    set(timeout ${ARGV3})
  endif()
  add_test(NAME ${name}
           COMMAND ${XVFB_RUN} -a -s "-screen 0 ${screen}"
                   ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=xcb
                   $<TARGET_FILE:${target}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} ${GLIM_TEST_SANITIZER_PROPERTIES})
endfunction()
