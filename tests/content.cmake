# The game's content in res/: every file and key the game reads is there and has the shape it
# reads (`chronotap check-content`), the sounds' encodings (tools/check-content), and both checks
# catch broken content.
if(TARGET chronotap)
  add_test(NAME content_check
    COMMAND chronotap check-content --res ${PROJECT_SOURCE_DIR}/res)
endif()
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
  add_test(NAME content_check_encodings
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/check-content
      --res ${PROJECT_SOURCE_DIR}/res)
  if(TARGET chronotap)
    add_test(NAME content_check_catches_faults
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/content/test_check_content.py
        $<TARGET_FILE:chronotap>)
  endif()
  add_test(NAME content_library
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/content/test_library.py)
  if(TARGET chronotap)
    add_test(NAME content_launch
      COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/content/test_launch_with_content.py
        $<TARGET_FILE:chronotap> ${PROJECT_SOURCE_DIR}/res)
    set_tests_properties(content_launch PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
  endif()
  # The committed res/ is what the generators make (skipped without the content tools).
  add_test(NAME content_reproducible
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tools/make-content --verify
      --res ${PROJECT_SOURCE_DIR}/res)
  set_tests_properties(content_reproducible PROPERTIES SKIP_RETURN_CODE 77)
else()
  message(WARNING "python3 not found: the content check does not run")
endif()

# The same files through the engine's own readers (layouts once the engine has its loader).
set(content_test_sources ${CMAKE_CURRENT_SOURCE_DIR}/content/test_content_reads.cpp)
if(EXISTS ${PROJECT_SOURCE_DIR}/engine/layout/layout_loader.cpp)
  list(APPEND content_test_sources ${CMAKE_CURRENT_SOURCE_DIR}/content/test_content_layouts.cpp)
endif()
add_executable(content_tests ${content_test_sources})
target_include_directories(content_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(content_tests PRIVATE chronotap::engine chronotap::backend_headless
  GTest::gtest GTest::gtest_main chronotap_warnings)
gtest_discover_tests(content_tests DISCOVERY_TIMEOUT 60
  PROPERTIES ENVIRONMENT "CHRONOTAP_RES=${PROJECT_SOURCE_DIR}/res")

# The same layouts drawn by the SDL renderer offscreen (previews land in the build folder).
if(TARGET chronotap::backend_sdl AND EXISTS ${PROJECT_SOURCE_DIR}/engine/layout/layout_loader.cpp
   AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/sdl/sdl_fixture.h)
  add_executable(content_render_tests ${CMAKE_CURRENT_SOURCE_DIR}/content/render/test_content_render.cpp)
  target_include_directories(content_render_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(content_render_tests PRIVATE chronotap::backend_sdl
    chronotap::backend_headless GTest::gtest GTest::gtest_main chronotap_warnings)
  # The SDL tests' fixture wants a golden folder; these tests compare with none.
  target_compile_definitions(content_render_tests PRIVATE
    CHRONOTAP_GOLDEN_DIR="${CMAKE_CURRENT_BINARY_DIR}/content-previews")
  gtest_discover_tests(content_render_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "CHRONOTAP_RES=${PROJECT_SOURCE_DIR}/res;SDL_AUDIODRIVER=dummy")
endif()

# Every limit the game puts on a content number, through the game and through check-content.
if(TARGET chronotap)
  add_executable(content_limit_tests ${CMAKE_CURRENT_SOURCE_DIR}/content/test_content_limits.cpp
    ${PROJECT_SOURCE_DIR}/app/check_content_command.cpp)
  target_include_directories(content_limit_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/app)
  target_link_libraries(content_limit_tests PRIVATE chronotap::game chronotap::backend_headless
    chronotap::backend_sdl GTest::gtest GTest::gtest_main chronotap_warnings)
  gtest_discover_tests(content_limit_tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "CHRONOTAP_RES=${PROJECT_SOURCE_DIR}/res;SDL_AUDIODRIVER=dummy")
endif()
