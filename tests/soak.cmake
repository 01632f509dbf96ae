# Long play under the sanitizers: headless autoplay on virtual time with no sanitizer report and
# a sane store at the end. CI plays CHRONOTAP_SOAK_SECONDS of game time; for an hour, configure
# with -DCHRONOTAP_SOAK_SECONDS=3600 or run tests/soak/soak_autoplay.py directly.
set(CHRONOTAP_SOAK_SECONDS 600 CACHE STRING "Game seconds the soak test plays")
find_package(Python3 COMPONENTS Interpreter)
if(CHRONOTAP_SANITIZE AND Python3_Interpreter_FOUND AND TARGET chronotap)
  add_test(NAME soak_autoplay
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/soak/soak_autoplay.py
      $<TARGET_FILE:chronotap> ${PROJECT_SOURCE_DIR}/res --seconds ${CHRONOTAP_SOAK_SECONDS})
  set_tests_properties(soak_autoplay PROPERTIES LABELS soak TIMEOUT 3600)
endif()
