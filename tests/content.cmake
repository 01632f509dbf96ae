# The game's content in res/: every file and key the game reads is there and has the shape it
# reads (tools/check-content), and the check itself catches broken content.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME content_check
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check-content
      --res ${PROJECT_SOURCE_DIR}/res)
  add_test(NAME content_check_catches_faults
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/content/test_check_content.py)
else()
  message(WARNING "python3 not found: the content check does not run")
endif()
