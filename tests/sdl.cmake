# The SDL backend's tests: offscreen, software renderer, dummy sound driver; no display needed.
file(GLOB sdl_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sdl/*.cpp)
if(sdl_test_sources AND TARGET chronotap::backend_sdl)
  add_executable(sdl_tests ${sdl_test_sources})
  target_include_directories(sdl_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(sdl_tests PRIVATE chronotap::backend_sdl chronotap::backend_headless
    chronotap_sdl2_native GTest::gtest GTest::gmock GTest::gtest_main chronotap_warnings)
  target_compile_definitions(sdl_tests PRIVATE
    CHRONOTAP_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/sdl/golden"
    CHRONOTAP_FONT="${PROJECT_SOURCE_DIR}/res/fonts/DejaVuSans.ttf")
  # CHRONOTAP_UPDATE_GOLDEN=1 rewrites the golden pictures from what is drawn now.
  gtest_discover_tests(sdl_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "CHRONOTAP_RES=${PROJECT_SOURCE_DIR}/res;SDL_AUDIODRIVER=dummy")
endif()
