# The `chronotap store` command, run as a player debugging a save would run it, and the game
# itself on a save it cannot open.
set(store_command_cases round_trip bad_arguments missing_store damaged_store locked_store
  game_refuses_save)
foreach(case IN LISTS store_command_cases)
  add_test(NAME store_command_${case}
    COMMAND ${CMAKE_COMMAND} -DCHRONOTAP=$<TARGET_FILE:chronotap>
      -DWORK=${CMAKE_CURRENT_BINARY_DIR}/store_command/${case} -DCASE=${case}
      -DRES=${PROJECT_SOURCE_DIR}/res
      -P ${CMAKE_CURRENT_SOURCE_DIR}/store_command/check.cmake)
endforeach()
