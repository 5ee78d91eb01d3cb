# A test program whose pictures (or drags) need a real display server includes this from its
# target.cmake and runs the same program again under Xvfb, on the xcb platform, limited to a
# gtest filter:
#   glim_add_xvfb_test(<test name> <screen, e.g. 1920x1080x24> <gtest filter> [<timeout s>])
#   glim_add_framed_xvfb_test(...), the same with a window manager around the windows
# Where Xvfb is missing, no such test is added. XVFB_RUN takes xvfb-run's "-a -s ARGS" form but
# lets Xvfb choose the display number, so runs side by side never race for one.
find_program(GLIM_XVFB_PROGRAM Xvfb)
find_program(GLIM_WINDOW_MANAGER_PROGRAM openbox)
if(GLIM_XVFB_PROGRAM)
  set(XVFB_RUN ${PROJECT_SOURCE_DIR}/tests/support/extra/run_on_xvfb.sh)
else()
  unset(XVFB_RUN)
endif()

function(glim_add_xvfb_test name screen filter)
  if(NOT XVFB_RUN)
    return()
  endif()
  set(timeout 300)
  if(ARGC GREATER 3)
    set(timeout ${ARGV3})
  endif()
  set(framed "")
  if(GLIM_XVFB_FRAMED)
    set(framed -w)
  endif()
  add_test(NAME ${name}
           COMMAND ${XVFB_RUN} -a ${framed} -s "-screen 0 ${screen}"
                   ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=xcb
                   $<TARGET_FILE:${target}> --gtest_filter=${filter})
  # Whole-program runs are the suite's longest: started first, they do not trail behind the rest
  # on a fresh build folder, where ctest knows no earlier times.
  set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout} COST 1000
                       ${GLIM_TEST_SANITIZER_PROPERTIES})
endfunction()

# The same with a window manager (openbox) framing the program's windows, as on a desktop; where
# openbox is missing, no such test is added.
function(glim_add_framed_xvfb_test name screen filter)
  if(NOT GLIM_WINDOW_MANAGER_PROGRAM)
    return()
  endif()
  set(GLIM_XVFB_FRAMED ON)
  glim_add_xvfb_test(${name} ${screen} ${filter} ${ARGN})
endfunction()
