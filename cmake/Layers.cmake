# One library per folder of src/, with the include paths and link dependencies that cmake/layers.txt
# allows it and no others.
#
# Each library compiles against an include directory of its own in the build tree that holds symbolic
# links to just the folders it may include (its own, those its line names, and theirs in turn), never
# to src/ itself: `#include "platform/core/Scene.h"` resolves only where platform/core is allowed.
#
# Engine folders are static libraries, linked as the table says. The game's folders are object
# libraries bundled into one archive, bf_game, because the level controller's operations are defined
# across them (flow/ declares GameManager, bridge/ and units/ define some of its operations).
# A new engine folder (src/platform/audio/, say) needs no edit here: it is found by the glob and uses
# the table's "platform/*" line until it has a line of its own.

set(BF_LAYER_TABLE "${CMAKE_SOURCE_DIR}/cmake/layers.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${BF_LAYER_TABLE}")
set(BF_TOP_FOLDERS session bot app)

# The table, as BF_ROW_<folder>_DEPS / _EXTERNALS ("/" and "*" spelt "_" and "ANY").
function(bf_row_key folder out)
  string(REPLACE "/" "_" key "${folder}")
  string(REPLACE "*" "ANY" key "${key}")
  set(${out} "${key}" PARENT_SCOPE)
endfunction()

file(STRINGS "${BF_LAYER_TABLE}" _bf_lines)
set(BF_TABLE_FOLDERS "")
foreach(line IN LISTS _bf_lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  if(NOT line MATCHES "^([^: ]+):([^|]*)(\\|(.*))?$")
    message(FATAL_ERROR "${BF_LAYER_TABLE}: cannot read the line \"${line}\"")
  endif()
  set(folder "${CMAKE_MATCH_1}")
  string(STRIP "${CMAKE_MATCH_2}" deps)
  string(STRIP "${CMAKE_MATCH_4}" externals)
  separate_arguments(deps UNIX_COMMAND "${deps}")
  separate_arguments(externals UNIX_COMMAND "${externals}")
  bf_row_key("${folder}" key)
  set(BF_ROW_${key}_DEPS "${deps}")
  set(BF_ROW_${key}_EXTERNALS "${externals}")
  list(APPEND BF_TABLE_FOLDERS "${folder}")
endforeach()

# The folders that exist: every engine folder under src/platform, and every other folder of src/.
file(GLOB _bf_engine LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/platform/*")
file(GLOB _bf_top LIST_DIRECTORIES true CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*")
set(BF_ENGINE_FOLDERS "")
foreach(dir IN LISTS _bf_engine)
  if(IS_DIRECTORY "${dir}")
    get_filename_component(name "${dir}" NAME)
    list(APPEND BF_ENGINE_FOLDERS "platform/${name}")
  endif()
endforeach()
set(BF_GAME_FOLDERS "")
foreach(dir IN LISTS _bf_top)
  get_filename_component(name "${dir}" NAME)
  if(IS_DIRECTORY "${dir}" AND NOT name STREQUAL "platform" AND NOT name IN_LIST BF_TOP_FOLDERS)
    if(NOT name IN_LIST BF_TABLE_FOLDERS)
      message(FATAL_ERROR "src/${name} has no line in cmake/layers.txt: say which layers it may use")
    endif()
    list(APPEND BF_GAME_FOLDERS "${name}")
  endif()
endforeach()
set(BF_ALL_FOLDERS ${BF_ENGINE_FOLDERS} ${BF_GAME_FOLDERS} ${BF_TOP_FOLDERS})

# A folder's own line, or the engine's default line.
function(bf_row folder out_deps out_externals)
  bf_row_key("${folder}" key)
  if(NOT DEFINED BF_ROW_${key}_DEPS AND folder MATCHES "^platform/")
    set(key "platform_ANY")
  endif()
  if(NOT DEFINED BF_ROW_${key}_DEPS)
    message(FATAL_ERROR "src/${folder} has no line in cmake/layers.txt")
  endif()
  set(deps "")
  foreach(dep IN LISTS BF_ROW_${key}_DEPS)
    if(dep STREQUAL "platform/*")
      foreach(engine IN LISTS BF_ENGINE_FOLDERS)
        if(NOT engine STREQUAL folder)
          list(APPEND deps "${engine}")
        endif()
      endforeach()
    else()
      list(APPEND deps "${dep}")
    endif()
  endforeach()
  set(${out_deps} "${deps}" PARENT_SCOPE)
  set(${out_externals} "${BF_ROW_${key}_EXTERNALS}" PARENT_SCOPE)
endfunction()

# Everything a folder may include: its own folder, its line, and the lines of those, in turn.
function(bf_closure folder out)
  set(seen "${folder}")
  set(todo "${folder}")
  while(todo)
    list(POP_FRONT todo current)
    bf_row("${current}" deps externals)
    foreach(dep IN LISTS deps)
      if(NOT dep IN_LIST seen)
        list(APPEND seen "${dep}")
        list(APPEND todo "${dep}")
      endif()
    endforeach()
  endwhile()
  set(${out} "${seen}" PARENT_SCOPE)
endfunction()

function(bf_library_name folder out)
  string(REPLACE "/" "_" name "bf_${folder}")
  set(${out} "${name}" PARENT_SCOPE)
endfunction()

# An include directory of links to the given folders of src/, made afresh at each configure.
function(bf_include_dir name folders out)
  set(dir "${CMAKE_BINARY_DIR}/layers/${name}")
  # Old links go one by one: removing the directory recursively could follow them into src/.
  file(GLOB_RECURSE old LIST_DIRECTORIES true "${dir}/*")
  foreach(entry IN LISTS old)
    if(IS_SYMLINK "${entry}")
      file(REMOVE "${entry}")
    endif()
  endforeach()
  file(MAKE_DIRECTORY "${dir}/platform")
  foreach(folder IN LISTS folders)
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${folder}" "${dir}/${folder}" SYMBOLIC)
  endforeach()
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()

function(bf_folder_sources folder out)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${folder}/*.cpp")
  set(${out} "${sources}" PARENT_SCOPE)
endfunction()

# What a folder's library links: the libraries of the folders its line names (the game's folders
# standing for bf_game) and its outside libraries. A game folder is an object library with no link
# step of its own: it takes the usage requirements of every engine library it may reach.
function(bf_dependency_libraries folder out)
  bf_row("${folder}" deps externals)
  set(libs "")
  if(folder IN_LIST BF_GAME_FOLDERS)
    bf_closure("${folder}" reach)
    foreach(dep IN LISTS reach)
      if(dep IN_LIST BF_ENGINE_FOLDERS)
        bf_library_name("${dep}" lib)
        list(APPEND libs "${lib}")
      endif()
    endforeach()
  else()
    foreach(dep IN LISTS deps)
      if(dep IN_LIST BF_GAME_FOLDERS)
        list(APPEND libs bf_game)
      else()
        bf_library_name("${dep}" lib)
        list(APPEND libs "${lib}")
      endif()
    endforeach()
  endif()
  foreach(external IN LISTS externals)
    list(APPEND libs "bf::${external}")
  endforeach()
  list(REMOVE_DUPLICATES libs)
  set(${out} "${libs}" PARENT_SCOPE)
endfunction()

# Makes every folder's library. Call once, after the bf:: targets exist.
function(bf_add_layer_libraries)
  foreach(folder IN LISTS BF_ENGINE_FOLDERS BF_GAME_FOLDERS BF_TOP_FOLDERS)
    bf_library_name("${folder}" lib)
    bf_folder_sources("${folder}" sources)
    if(folder STREQUAL "app")
      # The programs' main() files stay out of the library, and so does the other target's folder:
      # BF_APP_TARGET_FOLDER is app/desktop or app/web, and only its sources are compiled.
      list(FILTER sources EXCLUDE REGEX ".*/src/app/(desktop/|web/)?main\\.cpp$")
      foreach(target_folder desktop web)
        if(NOT target_folder STREQUAL BF_APP_TARGET_FOLDER)
          list(FILTER sources EXCLUDE REGEX ".*/src/app/${target_folder}/.*")
        endif()
      endforeach()
    endif()
    if(folder STREQUAL "app")
      bf_add_app_libraries("${sources}")
      continue()
    endif()
    if(folder IN_LIST BF_GAME_FOLDERS)
      add_library(${lib} OBJECT ${sources})
    elseif(sources)
      add_library(${lib} STATIC ${sources})
    else()
      add_library(${lib} INTERFACE)
    endif()
    bf_closure("${folder}" allowed)
    bf_include_dir(${lib} "${allowed}" dir)
    bf_dependency_libraries("${folder}" libs)
    if(sources)
      target_include_directories(${lib} PRIVATE "${dir}")
      if(folder IN_LIST BF_GAME_FOLDERS)
        target_link_libraries(${lib} PRIVATE ${libs})
      else()
        target_link_libraries(${lib} PUBLIC ${libs})
      endif()
    else()
      target_link_libraries(${lib} INTERFACE ${libs})
    endif()
  endforeach()

  # The game as one archive; it depends on every engine library, as its folders may use any of them.
  add_library(bf_game STATIC)
  foreach(folder IN LISTS BF_GAME_FOLDERS)
    bf_library_name("${folder}" lib)
    target_sources(bf_game PRIVATE $<TARGET_OBJECTS:${lib}>)
  endforeach()
  foreach(folder IN LISTS BF_ENGINE_FOLDERS)
    bf_library_name("${folder}" lib)
    target_link_libraries(bf_game PUBLIC ${lib})
  endforeach()
endfunction()

# The app's sources that need no window: the command line, the headless runs, the audio dump and the
# sounds' renderer, and the code that reaches the window's runs (app/WindowModule.h). The rest (the
# window, GL, the renderer, the audio device, the render benchmark) needs SDL and GL.
set(BF_APP_HEADLESS_SOURCES
  "(App|HeadlessRuns|AudioDump|RenderSounds|StartupQuery)\\.cpp" "${BF_APP_TARGET_FOLDER}/WindowModuleLoader\\.cpp")

# The app as two libraries: bf_app, the program without a window, which links neither SDL nor GL, and
# bf_app_window. On the desktop bf_app_window is an object library, built into the module
# bridgefront-window.so that the program opens only when a window is wanted (so a headless run loads
# none of SDL's fifty-odd libraries), and linked as it is into the window suite. The browser, which
# opens no modules, links it into the program.
function(bf_add_app_libraries sources)
  list(JOIN BF_APP_HEADLESS_SOURCES "|" headless_names)
  set(headless "${sources}")
  list(FILTER headless INCLUDE REGEX ".*/src/app/(${headless_names})$")
  set(window "${sources}")
  list(FILTER window EXCLUDE REGEX ".*/src/app/(${headless_names})$")
  bf_closure(app allowed)
  bf_include_dir(bf_app "${allowed}" dir)
  bf_dependency_libraries(app libs)
  set(headless_libs "${libs}")
  list(REMOVE_ITEM headless_libs bf::sdl2 bf::gl)

  add_library(bf_app STATIC ${headless})
  target_include_directories(bf_app PRIVATE "${dir}")
  target_link_libraries(bf_app PUBLIC ${headless_libs})

  if(EMSCRIPTEN)
    add_library(bf_app_window STATIC ${window})
    # Each calls into the other: the program's window runs, the window's use of the audio dump.
    target_link_libraries(bf_app PUBLIC bf_app_window)
  else()
    add_library(bf_app_window OBJECT ${window})
    set_target_properties(bf_app_window PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  target_include_directories(bf_app_window PRIVATE "${dir}")
  # The target's own headers (GlApi.h), found by bare name from anywhere the window code is seen.
  target_include_directories(bf_app_window PUBLIC "${CMAKE_SOURCE_DIR}/src/app/${BF_APP_TARGET_FOLDER}")
  target_link_libraries(bf_app_window PUBLIC bf_app ${libs})

  if(NOT EMSCRIPTEN)
    # Only the module's own code is in it; what it uses of the game and the engine it finds in the
    # program that opens it, which links those libraries whole and exports them (see CMakeLists.txt).
    add_library(bf_window_module MODULE $<TARGET_OBJECTS:bf_app_window>)
    target_link_libraries(bf_window_module PRIVATE bf::sdl2 bf::gl)
    set_target_properties(bf_window_module PROPERTIES OUTPUT_NAME bridgefront-window PREFIX "" SUFFIX ".so"
      LIBRARY_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  endif()
endfunction()

# An include directory for code outside src/ (tests, benchmarks) that may see the given folders.
function(bf_include_dir_for name folders out)
  bf_include_dir(${name} "${folders}" dir)
  set(${out} "${dir}" PARENT_SCOPE)
endfunction()
