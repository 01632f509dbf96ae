# The automation driver end to end: scenarios played through an in-process session
# (driver_tests), and scenarios that run the `chronotap --drive` process through the client in
# tests/e2e/driver_client.py. The driver's unit tests are in tests/app.
file(GLOB driver_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_*.cpp)
add_executable(driver_tests ${driver_test_sources})
target_include_directories(driver_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(driver_tests PRIVATE chronotap::driver chronotap::backend_sdl GTest::gtest
  GTest::gtest_main chronotap_warnings)
# The record-and-replay tests replay through the real process.
target_compile_definitions(driver_tests PRIVATE CHRONOTAP_EXE="$<TARGET_FILE:chronotap>")
add_dependencies(driver_tests chronotap)
gtest_discover_tests(driver_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "CHRONOTAP_RES=${PROJECT_SOURCE_DIR}/res")

find_package(Python3 REQUIRED COMPONENTS Interpreter)
file(GLOB driver_scenarios CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/e2e/scenario_*.py)
foreach(scenario IN LISTS driver_scenarios)
  get_filename_component(name ${scenario} NAME_WE)
  add_test(NAME e2e_${name}
    COMMAND Python3::Interpreter ${scenario} $<TARGET_FILE:chronotap> ${PROJECT_SOURCE_DIR}/res)
  # A scenario exits with 77 when the content it plays is not there.
  set_tests_properties(e2e_${name} PROPERTIES SKIP_RETURN_CODE 77)
endforeach()
