# Unit tests of the runner's and the driver's own code (app/), in process: the driver's parts and
# the desktop's Java side. The driver's end-to-end scenarios are in tests/e2e.
file(GLOB app_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/test_*.cpp)
add_executable(app_tests ${app_test_sources})
target_include_directories(app_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(app_tests PRIVATE chronotap::driver chronotap::desktop_java_side
  chronotap::backend_sdl chronotap_sdl2_native GTest::gtest GTest::gtest_main chronotap_warnings)
gtest_discover_tests(app_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "CHRONOTAP_RES=${PROJECT_SOURCE_DIR}/res")
