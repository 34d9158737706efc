# Precompiled headers: the standard headers most sources include are parsed
# once per tree instead of once per source. Only standard headers (and
# GoogleTest's for the tests): an engine header here would let a source use
# it without including it, around the floors' checks. A source still
# includes every header it uses; -DHALVREN_PCH=OFF builds without them.
option(HALVREN_PCH "Precompile the standard headers most sources include" ON)
set(HALVREN_PCH_HEADERS
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstring> <functional> <limits> <memory>
  <new> <optional> <span> <string> <string_view> <unordered_map> <unordered_set> <utility> <vector>)

# halvren_pch(<target> [GROUP <group>] [HEADERS <header>...]): the first
# target of a group compiles the group's headers (the engine's above unless
# HEADERS says), the others reuse its precompiled header. A target with
# definitions of its own takes a group of its own: clang refuses a
# precompiled header made without them.
function(halvren_pch target)
  cmake_parse_arguments(P "" "GROUP" "HEADERS" ${ARGN})
  if(NOT HALVREN_PCH)
    return()
  endif()
  if(NOT P_GROUP)
    set(P_GROUP engine)
  endif()
  if(NOT P_HEADERS)
    set(P_HEADERS ${HALVREN_PCH_HEADERS})
  endif()
  get_property(owner GLOBAL PROPERTY HALVREN_PCH_${P_GROUP})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${P_HEADERS})
    set_property(GLOBAL PROPERTY HALVREN_PCH_${P_GROUP} ${target})
  endif()
endfunction()

# ccache caches a source compiled with a precompiled header only when told
# that the header's macros and time stamps may be trusted (no source reads
# __DATE__ or __TIME__).
if(HALVREN_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
