# Parametrised tests name their parameters in the test list, never as raw bytes.
# Also run as a script (cmake -P) with BINARIES (split by |): lists each binary's tests and looks.
if(CMAKE_SCRIPT_MODE_FILE)
  string(REPLACE "|" ";" BINARIES "${BINARIES}")
  foreach(binary IN LISTS BINARIES)
    execute_process(COMMAND ${binary} --gtest_list_tests OUTPUT_VARIABLE listing
      RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${binary} --gtest_list_tests exited ${status}")
    endif()
    string(REGEX MATCHALL "[^\n]*-byte object[^\n]*" raw "${listing}")
    if(raw)
      list(JOIN raw "\n" raw)
      message(FATAL_ERROR "${binary}: parameters printed as bytes:\n${raw}")
    endif()
  endforeach()
  return()
endif()

set(printable_binaries $<TARGET_FILE:engine_tests>)
if(TARGET game_tests)
  list(APPEND printable_binaries $<TARGET_FILE:game_tests>)
endif()
if(TARGET chronotap::backend_sdl)
  list(APPEND printable_binaries $<TARGET_FILE:sdl_tests>)
endif()
list(JOIN printable_binaries "|" printable_binaries)
add_test(NAME parametrised_tests_have_printable_names
  COMMAND ${CMAKE_COMMAND} "-DBINARIES=${printable_binaries}" -P
    ${CMAKE_CURRENT_LIST_FILE})
