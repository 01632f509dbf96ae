# Unit tests of the app's own parts that need no process of their own: the desktop's Java side.
file(GLOB app_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/test_*.cpp)
add_executable(app_tests ${app_test_sources})
target_include_directories(app_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(app_tests PRIVATE chronotap::desktop_java_side chronotap::game
  chronotap::backend_headless GTest::gtest GTest::gtest_main chronotap_warnings)
gtest_discover_tests(app_tests DISCOVERY_TIMEOUT 60)
