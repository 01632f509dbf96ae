# The pictures of docs/screens.md: every screen taken again through the driver and compared
# pixel for pixel with the committed one (tools/take-screens --check; what differs is drawn in
# <build>/screens-check/), and the comparison itself.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME screens_compare
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/screens/test_screen_diff.py)
  if(TARGET chronotap)
    add_test(NAME screens_check
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/take-screens --check
        --exe $<TARGET_FILE:chronotap> --res ${PROJECT_SOURCE_DIR}/res
        --diff-dir ${CMAKE_BINARY_DIR}/screens-check)
    set_tests_properties(screens_check PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
  endif()
endif()
