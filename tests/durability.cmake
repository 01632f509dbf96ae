# A writer process killed with SIGKILL at random moments; every acknowledged value must survive.
add_executable(durability_tests ${CMAKE_CURRENT_SOURCE_DIR}/durability/store_durability.cpp)
target_include_directories(durability_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(durability_tests PRIVATE chronotap::engine GTest::gtest chronotap_warnings)
add_test(NAME store_durability_under_sigkill COMMAND durability_tests)
set_tests_properties(store_durability_under_sigkill PROPERTIES TIMEOUT 300)
