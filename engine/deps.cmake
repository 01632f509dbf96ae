# Private dependencies of the engine library (never visible in its public headers).
# The browser build has these targets from cmake/web.cmake.
if(NOT EMSCRIPTEN)
  find_package(SQLite3 REQUIRED)
  find_package(pugixml REQUIRED)
  find_package(nlohmann_json REQUIRED)
  find_package(Threads REQUIRED)
endif()
target_link_libraries(chronotap_engine PRIVATE SQLite::SQLite3 pugixml::pugixml
  nlohmann_json::nlohmann_json Threads::Threads)
