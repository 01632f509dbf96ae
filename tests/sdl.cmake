# The SDL backend's tests: offscreen, software renderer, dummy sound driver; no display needed.
file(GLOB sdl_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sdl/*.cpp)
if(sdl_test_sources AND TARGET chronotap::backend_sdl)
  add_executable(sdl_tests ${sdl_test_sources})
  target_include_directories(sdl_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(sdl_tests PRIVATE chronotap::backend_sdl chronotap::backend_headless
    chronotap_sdl2_native chronotap_sdl2_mixer_native GTest::gtest GTest::gmock GTest::gtest_main
    chronotap_warnings)
  if(TARGET chronotap_keep_libraries_loaded)
    target_link_libraries(sdl_tests PRIVATE chronotap_keep_libraries_loaded)
  endif()
  target_compile_definitions(sdl_tests PRIVATE
    CHRONOTAP_GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/sdl/golden"
    CHRONOTAP_FONT="${PROJECT_SOURCE_DIR}/res/fonts/DejaVuSans.ttf"
    CHRONOTAP_RES_DIR="${PROJECT_SOURCE_DIR}/res")
  # CHRONOTAP_UPDATE_GOLDEN=1 rewrites the golden pictures from what is drawn now.
  gtest_discover_tests(sdl_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "CHRONOTAP_RES=${PROJECT_SOURCE_DIR}/res;SDL_AUDIODRIVER=dummy")
endif()

# The runner without a display falls back to headless and writes no screenshot unasked; with
# --headless it writes the one asked for.
if(TARGET chronotap)
  add_test(NAME runner_without_display_runs_headless
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=SDL_VIDEODRIVER
      $<TARGET_FILE:chronotap> --quit-after 0.2 --res ${PROJECT_SOURCE_DIR}/res
      --store ${CMAKE_CURRENT_BINARY_DIR}/runner_without_display.sqlite)
  set_tests_properties(runner_without_display_runs_headless PROPERTIES
    PASS_REGULAR_EXPRESSION "no display .*running headless for 0.2 s.*--screenshot PATH keeps a picture.*ran 12 frames"
    FAIL_REGULAR_EXPRESSION "screenshot of the last frame written")
  add_test(NAME runner_headless_screenshot
    COMMAND $<TARGET_FILE:chronotap> --headless --quit-after 0.5 --res ${PROJECT_SOURCE_DIR}/res
      --store ${CMAKE_CURRENT_BINARY_DIR}/runner_headless_screenshot.sqlite
      --screenshot ${CMAKE_CURRENT_BINARY_DIR}/runner_headless_screenshot.png)
  set_tests_properties(runner_headless_screenshot PROPERTIES
    PASS_REGULAR_EXPRESSION "ran 30 frames.*screenshot of the last frame written to")
endif()
