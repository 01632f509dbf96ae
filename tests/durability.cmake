# A writer process killed with SIGKILL at random moments; every acknowledged value must survive.
add_executable(durability_tests ${CMAKE_CURRENT_SOURCE_DIR}/durability/store_durability.cpp)
target_include_directories(durability_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(durability_tests PRIVATE chronotap::engine GTest::gtest chronotap_warnings)
add_test(NAME store_durability_under_sigkill COMMAND durability_tests)
set_tests_properties(store_durability_under_sigkill PROPERTIES TIMEOUT 300)

# A power cut at every write of two play-throughs' store traffic, through an SQLite VFS that
# keeps what a disk would have kept; every set that had returned must survive.
if(TARGET chronotap)
  find_package(SQLite3 REQUIRED)
  add_executable(power_loss_tests ${CMAKE_CURRENT_SOURCE_DIR}/durability/store_power_loss.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/durability/power_loss_vfs.cpp)
  target_include_directories(power_loss_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(power_loss_tests PRIVATE chronotap::driver SQLite::SQLite3 GTest::gtest
    chronotap_warnings)
  add_test(NAME store_durability_under_power_loss COMMAND power_loss_tests)
  set_tests_properties(store_durability_under_power_loss PROPERTIES TIMEOUT 300 LABELS durability
    ENVIRONMENT "CHRONOTAP_RES=${PROJECT_SOURCE_DIR}/res;SDL_AUDIODRIVER=dummy")
endif()

# The game itself killed with SIGKILL at random moments of an autoplay run, restarted on the same
# store each time: it always starts, and its progress never goes back.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND AND TARGET chronotap)
  add_test(NAME autoplay_survives_kills
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/durability/autoplay_kills.py
      $<TARGET_FILE:chronotap> ${PROJECT_SOURCE_DIR}/res --kills 100)
  set_tests_properties(autoplay_survives_kills PROPERTIES TIMEOUT 600 LABELS durability)
endif()
