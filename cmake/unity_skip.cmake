# Sources a unity build compiles alone, each with its reason.
# HALVREN_UNITY_SKIP: paths under src/; HALVREN_UNITY_SKIP_TESTS: under tests/.
set(HALVREN_UNITY_SKIP
  # A library's implementation, configured by macros of its own.
  data/image/stb_image_impl.cpp
  data/sound/miniaudio_impl.cpp
  launcher/stb_truetype_impl.cpp
)
set(HALVREN_UNITY_SKIP_TESTS
  # Replaces the global operator new: only the programs that use it pull it
  # from the archive (the benchmarks count with an allocator of their own).
  support/failing_allocation.cpp
  # Installs its reporter from a static initializer: only the whole-archive
  # link of the tests may pull it in.
  support/fixture_failures.cpp
)
foreach(source IN LISTS HALVREN_UNITY_SKIP)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/src/${source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endforeach()
