# Private dependencies of the engine library (never visible in its public headers).
find_package(SQLite3 REQUIRED)
find_package(pugixml REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)
target_link_libraries(chronotap_engine PRIVATE SQLite::SQLite3 pugixml::pugixml
  nlohmann_json::nlohmann_json Threads::Threads)
