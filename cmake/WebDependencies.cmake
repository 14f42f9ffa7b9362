# The browser build's libraries, under the same target names as the desktop build's: Debian has no
# WebAssembly builds of Bullet, Recast/Detour, SDL2 or SQLite, so they are compiled here, unmodified,
# from the upstream archives in third_party/ (see third_party/README.md). The header-only libraries
# come from the same Debian packages the desktop build uses.
#
#   bf::bullet  BulletDynamics, BulletCollision, LinearMath  (#include <btBulletDynamicsCommon.h>)
#   bf::recast  Recast, Detour, DetourCrowd                   (#include <Recast.h>, <DetourCrowd.h>)
#   bf::sqlite  the SQLite amalgamation                       (#include <sqlite3.h>)
#   bf::sdl2    SDL 2, static                                 (#include <SDL.h>)
#   bf::gl      WebGL 2 through the GLES 3 headers            (#include <GLES3/gl3.h>)
#   bf::json, bf::glm, bf::stb, bf::cli11                     (header-only, from Debian's packages)
include_guard(GLOBAL)

if(NOT EMSCRIPTEN)
  message(FATAL_ERROR "WebDependencies.cmake builds the libraries for the browser; configure with emcmake")
endif()

get_filename_component(BF_THIRD_PARTY_DIR "${CMAKE_CURRENT_LIST_DIR}/../third_party" ABSOLUTE)
set(BF_WEB_DEPS_DIR "${CMAKE_BINARY_DIR}/third_party")
set(BF_HOST_INCLUDE_DIR "/usr/include" CACHE PATH
  "Where Debian's header-only packages (libglm-dev, nlohmann-json3-dev, libstb-dev, libcli11-dev) are installed")

# Every object of one program must agree on how exceptions are thrown. The game relies on them (CLI11
# and nlohmann-json report bad input by throwing), and Emscripten's default would end the program at
# the first throw. Debian ships the C++ runtime prebuilt for this mode, so the frozen cache suffices.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# Emscripten otherwise puts its own SDL 1 headers on every include path, where an <SDL_*.h> that SDL 2
# lacks would quietly resolve to the wrong library.
add_compile_options(-sUSE_SDL=0)
add_link_options(-sUSE_SDL=0)

# emcc reads these from its environment at every compile and link, not just at configure time:
# EM_FROZEN_CACHE keeps it from writing to (or rebuilding) the system-wide cache, and NODE_PATH lets
# its JavaScript optimiser find Debian's acorn when node is not Debian's own.
set(BF_EMCC_ENV "${CMAKE_COMMAND}" -E env EM_FROZEN_CACHE=1 "NODE_PATH=/usr/share/nodejs")
foreach(bf_lang C CXX)
  set(CMAKE_${bf_lang}_COMPILER_LAUNCHER ${BF_EMCC_ENV} ${CMAKE_${bf_lang}_COMPILER_LAUNCHER})
  set(CMAKE_${bf_lang}_LINKER_LAUNCHER ${BF_EMCC_ENV} ${CMAKE_${bf_lang}_LINKER_LAUNCHER})
endforeach()

# Every archive is checked against third_party/SHA256SUMS before any is unpacked, so a tampered or
# damaged one stops the configure step before its contents reach the build tree.
set(BF_THIRD_PARTY_ARCHIVES
  bullet3-3.24-src.tar.xz recastnavigation-e75adf8-src.tar.xz
  sqlite-amalgamation-3.53.2.tar.xz SDL2-2.26.5-src.tar.xz)
set(bf_sums_file "${BF_THIRD_PARTY_DIR}/SHA256SUMS")
foreach(bf_archive IN LISTS BF_THIRD_PARTY_ARCHIVES)
  set(bf_archive_path "${BF_THIRD_PARTY_DIR}/${bf_archive}")
  if(NOT EXISTS "${bf_archive_path}")
    message(FATAL_ERROR "third_party/${bf_archive} is missing")
  endif()
  string(REPLACE "." "\\." bf_archive_pattern "${bf_archive}")
  file(STRINGS "${bf_sums_file}" bf_sum_lines REGEX "^[0-9a-f]+  ${bf_archive_pattern}$")
  list(LENGTH bf_sum_lines bf_sum_count)
  if(NOT bf_sum_count EQUAL 1)
    message(FATAL_ERROR "third_party/SHA256SUMS has no single line for ${bf_archive}")
  endif()
  string(REGEX REPLACE "^([0-9a-f]+) .*$" "\\1" bf_expected "${bf_sum_lines}")
  file(SHA256 "${bf_archive_path}" bf_actual)
  if(NOT bf_actual STREQUAL bf_expected)
    message(FATAL_ERROR "third_party/${bf_archive}: checksum mismatch\n"
      "  bf_expected ${bf_expected} (third_party/SHA256SUMS)\n"
      "  bf_actual   ${bf_actual}\n"
      "The archive is not the one recorded; restore it from version control rather than building it.")
  endif()
  set(BF_THIRD_PARTY_SHA256_${bf_archive} "${bf_actual}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${bf_archive_path}" "${bf_sums_file}")
endforeach()

# Unpacks a checked archive into the build tree, again only when its checksum changed since the last
# time, so that configuring again does not make the libraries compile again.
function(bf_unpack_third_party archive out_dir)
  set(sum "${BF_THIRD_PARTY_SHA256_${archive}}")
  if(NOT sum)
    message(FATAL_ERROR "${archive} is not in BF_THIRD_PARTY_ARCHIVES")
  endif()
  set(stamp "${BF_WEB_DEPS_DIR}/${archive}.unpacked")
  set(unpacked_sum "")
  if(EXISTS "${stamp}")
    file(READ "${stamp}" unpacked_sum)
  endif()
  # The archives hold one top folder named like the archive without its "-src.tar.xz".
  string(REGEX REPLACE "(-src)?\\.tar\\.xz$" "" top "${archive}")
  if(NOT unpacked_sum STREQUAL sum OR NOT IS_DIRECTORY "${BF_WEB_DEPS_DIR}/${top}")
    message(STATUS "Unpacking third_party/${archive}")
    file(REMOVE_RECURSE "${BF_WEB_DEPS_DIR}/${top}")
    file(ARCHIVE_EXTRACT INPUT "${BF_THIRD_PARTY_DIR}/${archive}" DESTINATION "${BF_WEB_DEPS_DIR}")
    if(NOT IS_DIRECTORY "${BF_WEB_DEPS_DIR}/${top}")
      message(FATAL_ERROR "third_party/${archive} did not unpack into ${top}/")
    endif()
    file(WRITE "${stamp}" "${sum}")
  endif()
  set(${out_dir} "${BF_WEB_DEPS_DIR}/${top}" PARENT_SCOPE)
endfunction()

# Upstream code is built as it is; its warnings are upstream's to fix, and would bury ours.
function(bf_third_party_library name)
  add_library(${name} STATIC ${ARGN})
  target_compile_options(${name} PRIVATE -w)
endfunction()

# Bullet: the three libraries the desktop build links, from their plain sources (the file lists of
# Bullet's own CMake files are exactly these folders' sources). Single precision, as Debian builds it.
bf_unpack_third_party(bullet3-3.24-src.tar.xz BF_BULLET_DIR)
foreach(bf_part LinearMath BulletCollision BulletDynamics)
  file(GLOB_RECURSE bf_sources CONFIGURE_DEPENDS "${BF_BULLET_DIR}/src/${bf_part}/*.cpp")
  bf_third_party_library(bf_bullet_${bf_part} ${bf_sources})
  target_include_directories(bf_bullet_${bf_part} PUBLIC "${BF_BULLET_DIR}/src")
endforeach()
target_link_libraries(bf_bullet_BulletCollision PUBLIC bf_bullet_LinearMath)
target_link_libraries(bf_bullet_BulletDynamics PUBLIC bf_bullet_BulletCollision)
add_library(bf::bullet INTERFACE IMPORTED GLOBAL)
target_link_libraries(bf::bullet INTERFACE bf_bullet_BulletDynamics)

# Recast Navigation: Debian installs all its headers in one folder, so the code includes them by bare
# name; each library's Include folder gives the same.
bf_unpack_third_party(recastnavigation-e75adf8-src.tar.xz BF_RECAST_DIR)
foreach(bf_part Recast Detour DetourCrowd)
  file(GLOB bf_sources CONFIGURE_DEPENDS "${BF_RECAST_DIR}/${bf_part}/Source/*.cpp")
  bf_third_party_library(bf_recast_${bf_part} ${bf_sources})
  target_include_directories(bf_recast_${bf_part} PUBLIC "${BF_RECAST_DIR}/${bf_part}/Include")
endforeach()
target_link_libraries(bf_recast_DetourCrowd PUBLIC bf_recast_Detour)
add_library(bf::recast INTERFACE IMPORTED GLOBAL)
target_link_libraries(bf::recast INTERFACE bf_recast_DetourCrowd bf_recast_Detour bf_recast_Recast)

# SQLite: the amalgamation needs no defines here; without pthreads its mutexes are Emscripten's stubs.
bf_unpack_third_party(sqlite-amalgamation-3.53.2.tar.xz BF_SQLITE_DIR)
bf_third_party_library(bf_sqlite "${BF_SQLITE_DIR}/sqlite3.c")
target_include_directories(bf_sqlite PUBLIC "${BF_SQLITE_DIR}")
add_library(bf::sqlite INTERFACE IMPORTED GLOBAL)
target_link_libraries(bf::sqlite INTERFACE bf_sqlite)

# SDL 2 through its own CMake build (it generates its SDL_config.h for Emscripten). Only the static
# library; no tests, no SDL2main (Emscripten's main needs none), nothing to install.
bf_unpack_third_party(SDL2-2.26.5-src.tar.xz BF_SDL_DIR)
# Cache entries, not variables: SDL's CMake is written for policies under which option() ignores a
# plain variable.
set(SDL_SHARED OFF CACHE BOOL "Fixed by the browser build" FORCE)
set(SDL_STATIC ON CACHE BOOL "Fixed by the browser build" FORCE)
set(SDL_TEST OFF CACHE BOOL "Fixed by the browser build" FORCE)
foreach(bf_setting SDL2_DISABLE_SDL2MAIN SDL2_DISABLE_INSTALL SDL2_DISABLE_UNINSTALL)
  set(${bf_setting} ON CACHE BOOL "Fixed by the browser build" FORCE)
endforeach()
add_subdirectory("${BF_SDL_DIR}" "${BF_WEB_DEPS_DIR}/SDL2-build" EXCLUDE_FROM_ALL)
target_compile_options(SDL2-static PRIVATE -w)
add_library(bf::sdl2 INTERFACE IMPORTED GLOBAL)
target_link_libraries(bf::sdl2 INTERFACE SDL2::SDL2-static)
# SDL's audio for Emscripten calls these JavaScript helpers of Emscripten's library, which a link
# brings in only when asked (Emscripten's own SDL port asks the same way). Through a file: CMake's
# link step would pass a "$" on as "$$".
file(WRITE "${BF_WEB_DEPS_DIR}/sdl-library-functions.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
target_link_options(bf::sdl2 INTERFACE "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${BF_WEB_DEPS_DIR}/sdl-library-functions.json")

# WebGL 2 only: the renderer is written for GL 3.3 / GLES 3 and has no WebGL 1 path.
add_library(bf::gl INTERFACE IMPORTED GLOBAL)
target_link_options(bf::gl INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# Header-only libraries from Debian's packages. Their folder's parent is /usr/include, which must not
# reach the compiler (glibc's headers would shadow Emscripten's), so each gets a folder of its own in
# the build tree holding just a link to the package's headers, and the include lines stay the same.
function(bf_host_headers target package probe link_name)
  set(header_dir "${BF_HOST_INCLUDE_DIR}/${link_name}")
  if(NOT EXISTS "${header_dir}/${probe}")
    message(FATAL_ERROR "${header_dir}/${probe} not found: install Debian's ${package} (scripts/web.sh does)")
  endif()
  set(include_dir "${BF_WEB_DEPS_DIR}/include-${package}")
  file(MAKE_DIRECTORY "${include_dir}")
  file(CREATE_LINK "${header_dir}" "${include_dir}/${link_name}" SYMBOLIC)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} INTERFACE "${include_dir}")
endfunction()
bf_host_headers(bf::json nlohmann-json3-dev json.hpp nlohmann)
bf_host_headers(bf::glm libglm-dev glm.hpp glm)
bf_host_headers(bf::cli11 libcli11-dev CLI.hpp CLI)
# stb's folder holds nothing but stb headers, and the code includes them by bare name.
if(NOT EXISTS "${BF_HOST_INCLUDE_DIR}/stb/stb_image_write.h")
  message(FATAL_ERROR "${BF_HOST_INCLUDE_DIR}/stb/stb_image_write.h not found: install Debian's libstb-dev (scripts/web.sh does)")
endif()
add_library(bf::stb INTERFACE IMPORTED GLOBAL)
target_include_directories(bf::stb INTERFACE "${BF_HOST_INCLUDE_DIR}/stb")
