# The outside libraries of the desktop build, Debian's packages, each reached through one bf:: target.
# Nothing else in the build names a package: the browser build defines the same targets from the
# source archives in third_party/ (cmake/WebDependencies.cmake), and the rest of the build stays as it is.
#   bf::bullet  physics          bf::recast  navigation (Recast, Detour, DetourCrowd)
#   bf::sqlite  stored settings  bf::json    scene content (nlohmann-json)
#   bf::glm     maths            bf::sdl2    window, input, timing
#   bf::gl      OpenGL loading (libepoxy)    bf::stb     PNG writing, font baking
#   bf::cli11   command line

find_package(PkgConfig REQUIRED)
find_package(Bullet REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(glm REQUIRED)
find_package(CLI11 REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
find_path(STB_INCLUDE_DIR stb_truetype.h PATH_SUFFIXES stb REQUIRED)

add_library(bf::bullet INTERFACE IMPORTED)
target_include_directories(bf::bullet INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(bf::bullet INTERFACE ${BULLET_LIBRARIES})

add_library(bf::recast INTERFACE IMPORTED)
target_include_directories(bf::recast INTERFACE ${RECAST_INCLUDE_DIR})
# DetourCrowd needs Detour, which needs nothing of Recast: the order a single-pass linker wants.
target_link_libraries(bf::recast INTERFACE ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})

add_library(bf::sqlite INTERFACE IMPORTED)
target_link_libraries(bf::sqlite INTERFACE SQLite::SQLite3)

add_library(bf::json INTERFACE IMPORTED)
target_link_libraries(bf::json INTERFACE nlohmann_json::nlohmann_json)

add_library(bf::glm INTERFACE IMPORTED)
target_link_libraries(bf::glm INTERFACE glm::glm)

add_library(bf::sdl2 INTERFACE IMPORTED)
target_link_libraries(bf::sdl2 INTERFACE SDL2::SDL2)

add_library(bf::gl INTERFACE IMPORTED)
target_link_libraries(bf::gl INTERFACE PkgConfig::EPOXY)

add_library(bf::stb INTERFACE IMPORTED)
target_include_directories(bf::stb INTERFACE ${STB_INCLUDE_DIR})

add_library(bf::cli11 INTERFACE IMPORTED)
target_link_libraries(bf::cli11 INTERFACE CLI11::CLI11)
