# Private dependencies of the engine library (never visible in its public headers).
find_package(SQLite3 REQUIRED)
find_package(pugixml REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
# NOTE: no version here; Debian 12's SDL2_image/SDL2_ttf version files reject every request.
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(Threads REQUIRED)
target_link_libraries(chronotap_engine PRIVATE SQLite::SQLite3 pugixml::pugixml
  nlohmann_json::nlohmann_json SDL2_ttf::SDL2_ttf SDL2::SDL2 Threads::Threads)
