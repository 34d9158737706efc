# The floors of the engine: one static library per floor, bottom first. A
# floor's sources see only the headers of its own floor and those below it:
# each library compiles against a folder of links to exactly those headers,
# so an include that runs up a floor fails with "No such file".
#
#   halvren_floor(NAME <name> FOLDERS <folder>... [EXCLUDE <folder>...])
#
# FOLDERS are relative to src/; EXCLUDE names sub-folders that belong to
# another floor. Floors must be declared bottom first.

set(HALVREN_FLOORS "")
set(HALVREN_FLOOR_ROOT ${PROJECT_BINARY_DIR}/floors)
file(REMOVE_RECURSE ${HALVREN_FLOOR_ROOT})

function(halvren_floor)
  cmake_parse_arguments(F "" "NAME" "FOLDERS;EXCLUDE;SOURCES_EXCLUDE" ${ARGN})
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
  list(APPEND HALVREN_FLOORS ${F_NAME})
  set(HALVREN_FLOORS ${HALVREN_FLOORS} PARENT_SCOPE)
endfunction()
