# The floors of the engine: one static library per floor, bottom first. A
# floor's sources see only the headers of its own floor and those below it:
# each library compiles against a folder of links to exactly those headers,
# so an include that runs up a floor fails with "No such file".
#
#   halvren_floor(NAME <name> FOLDERS <folder>... [EXCLUDE <folder>...]
#                 [ROOMS <folder>...])
#
# FOLDERS are relative to src/; EXCLUDE names sub-folders that belong to
# another floor; ROOMS names the sub-folders a floor is divided into (one
# namespace per floor still: rooms are folders only). A floor's file lies at
# the top of one of its folders or inside one of its rooms; the check refuses
# any other sub-folder. Floors must be declared bottom first.
#
# The link folders alone leave holes, which cmake/check_floors.cmake closes
# once every floor is declared: before any floor compiles, every quoted
# include must start with a floor folder and every file under src/ must
# belong to one floor; once the libraries are built, none may take a symbol
# that only a higher floor defines.

include(${CMAKE_CURRENT_LIST_DIR}/precompiled.cmake)

set(HALVREN_FLOORS "")
set(HALVREN_FLOOR_ROOT ${PROJECT_BINARY_DIR}/floors)
file(REMOVE_RECURSE ${HALVREN_FLOOR_ROOT})
# The headers the build writes, which sources include by bare name.
set(HALVREN_GENERATED_HEADERS stb_image_checked.h)
set_property(GLOBAL PROPERTY HALVREN_FLOOR_MANIFEST "")

function(halvren_floor)
  cmake_parse_arguments(F "" "NAME" "FOLDERS;EXCLUDE;ROOMS;SOURCES_EXCLUDE" ${ARGN})
  foreach(room IN LISTS F_ROOMS)
    set(placed FALSE)
    foreach(folder IN LISTS F_FOLDERS)
      string(FIND "${room}" "${folder}/" at)
      if(at EQUAL 0)
        set(placed TRUE)
      endif()
    endforeach()
    foreach(excluded IN LISTS F_EXCLUDE)
      string(FIND "${room}/" "${excluded}/" at)
      if(at EQUAL 0)
        set(placed FALSE)
      endif()
    endforeach()
    if(NOT placed)
      message(FATAL_ERROR "Room ${room} of floor ${F_NAME} lies in none of its folders")
    endif()
  endforeach()
  set(sources "")
  set(headers "")
  foreach(folder IN LISTS F_FOLDERS)
    file(GLOB_RECURSE found_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    file(GLOB_RECURSE found_headers CONFIGURE_DEPENDS
      ${PROJECT_SOURCE_DIR}/src/${folder}/*.h ${PROJECT_SOURCE_DIR}/src/${folder}/*.def)
    list(APPEND sources ${found_sources})
    list(APPEND headers ${found_headers})
  endforeach()
  foreach(excluded IN LISTS F_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/src/${excluded}/")
    list(FILTER headers EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/src/${excluded}/")
  endforeach()
  foreach(excluded IN LISTS F_SOURCES_EXCLUDE)
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/src/${excluded})
  endforeach()

  # This floor's headers join those of every floor below.
  set(visible ${HALVREN_VISIBLE_HEADERS} ${headers})
  set(HALVREN_VISIBLE_HEADERS ${visible} PARENT_SCOPE)
  set(stage ${HALVREN_FLOOR_ROOT}/${F_NAME})
  foreach(header IN LISTS visible)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${header})
    get_filename_component(dir ${stage}/${relative} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${header} ${stage}/${relative} SYMBOLIC)
  endforeach()
  file(MAKE_DIRECTORY ${stage})

  set(target halvren_${F_NAME})
  list(LENGTH HALVREN_FLOORS count)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PRIVATE ${stage})
    target_compile_options(${target} PRIVATE ${HALVREN_WARNINGS})
    if(F_NAME STREQUAL "launcher")
      halvren_pch(${target} GROUP launcher)
    else()
      halvren_pch(${target})
    endif()
    set(scope PUBLIC)
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  if(count GREATER 0)
    list(GET HALVREN_FLOORS -1 below)
    target_link_libraries(${target} ${scope} halvren_${below})
  endif()
  set_property(GLOBAL APPEND PROPERTY HALVREN_FLOOR_STAGES ${F_NAME}=${stage})
  set(declaration "halvren_floor(NAME ${F_NAME} FOLDERS ${F_FOLDERS}")
  if(F_EXCLUDE)
    string(APPEND declaration " EXCLUDE ${F_EXCLUDE}")
  endif()
  if(F_ROOMS)
    string(APPEND declaration " ROOMS ${F_ROOMS}")
  endif()
  if(sources)
    string(APPEND declaration " LIBRARY \"$<TARGET_FILE:${target}>\"")
  endif()
  string(REPLACE ";" " " declaration "${declaration})\n")
  set_property(GLOBAL APPEND_STRING PROPERTY HALVREN_FLOOR_MANIFEST "${declaration}")
  list(APPEND HALVREN_FLOORS ${F_NAME})
  set(HALVREN_FLOORS ${HALVREN_FLOORS} PARENT_SCOPE)
endfunction()

# The floors as the checker reads them, and its two passes.
function(halvren_floor_checks)
  set(manifest ${PROJECT_BINARY_DIR}/floor-check/floors.cmake)
  get_property(declarations GLOBAL PROPERTY HALVREN_FLOOR_MANIFEST)
  file(GENERATE OUTPUT ${manifest} CONTENT
    "set(FLOOR_SOURCES \"${PROJECT_SOURCE_DIR}/src\")\nset(FLOOR_GENERATED_HEADERS ${HALVREN_GENERATED_HEADERS})\n${declarations}")
  set(checker -DMANIFEST=${manifest} -P ${PROJECT_SOURCE_DIR}/cmake/check_floors.cmake)
  # Runs on every build: a new folder changes no file the build knows of.
  add_custom_target(halvren_floor_sources
    COMMAND ${CMAKE_COMMAND} -DCHECK=sources ${checker}
    COMMENT "Checking the floors' includes and folders" VERBATIM)
  set(libraries "")
  foreach(floor IN LISTS HALVREN_FLOORS)
    get_target_property(type halvren_${floor} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      add_dependencies(halvren_${floor} halvren_floor_sources)
      list(APPEND libraries halvren_${floor})
    endif()
  endforeach()
  set(stamp ${PROJECT_BINARY_DIR}/floor-check/symbols.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DCHECK=symbols -DNM=${CMAKE_NM} -DSTAMP=${stamp} ${checker}
    DEPENDS ${libraries} ${manifest} ${PROJECT_SOURCE_DIR}/cmake/check_floors.cmake
    COMMENT "Checking that no floor takes a symbol from a higher one" VERBATIM)
  add_custom_target(halvren_floor_symbols ALL DEPENDS ${stamp})
endfunction()
cmake_language(DEFER CALL halvren_floor_checks)
