# The layout fuzzer reads with most of the engine (nodes, widgets, file search, fonts), so it is
# built from the engine's own sources to see their coverage.
find_package(nlohmann_json REQUIRED)
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)
find_package(pugixml REQUIRED)
file(GLOB fuzz_layout_sources CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/engine/base/*.cpp ${PROJECT_SOURCE_DIR}/engine/scene/*.cpp
  ${PROJECT_SOURCE_DIR}/engine/scene/detail/*.cpp
  ${PROJECT_SOURCE_DIR}/engine/actions/*.cpp ${PROJECT_SOURCE_DIR}/engine/events/*.cpp
  ${PROJECT_SOURCE_DIR}/engine/platform/*.cpp ${PROJECT_SOURCE_DIR}/engine/storage/*.cpp
  ${PROJECT_SOURCE_DIR}/engine/storage/detail/*.cpp ${PROJECT_SOURCE_DIR}/engine/ui/*.cpp
  ${PROJECT_SOURCE_DIR}/engine/layout/*.cpp ${PROJECT_SOURCE_DIR}/engine/layout/detail/*.cpp
  ${PROJECT_SOURCE_DIR}/engine/backend/ttf/*.cpp)
set(fuzz_layout_libraries nlohmann_json::nlohmann_json SDL2_ttf::SDL2_ttf SDL2::SDL2
  SQLite::SQLite3 pugixml::pugixml)
