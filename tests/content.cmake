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

# The same files through the engine's own property-list reader.
add_executable(content_tests ${CMAKE_CURRENT_SOURCE_DIR}/content/test_content_reads.cpp)
target_include_directories(content_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(content_tests PRIVATE chronotap::engine chronotap::backend_headless
  GTest::gtest GTest::gtest_main chronotap_warnings)
gtest_discover_tests(content_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "CHRONOTAP_RES=${PROJECT_SOURCE_DIR}/res")
