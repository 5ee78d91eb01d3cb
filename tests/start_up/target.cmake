# How the main window comes up: what its construction makes and shows, under the program's own
# resources and the same offscreen screen as the main window's tests (whose main it shares).
include(${PROJECT_SOURCE_DIR}/tests/support/shell_widget_tests.cmake)
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/main_window/main.cpp)
