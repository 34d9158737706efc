# The ThreadSanitizer tree of scripts/test --tsan: only what the worker
# pool's and the rasteriser's tests and raster_tool need, that is the floors
# up to data and the rasteriser's own sources, so that a third tree stays
# small. Included by the top-level file in place of the rest of the build.
add_library(halvren_raster_core STATIC
  ${PROJECT_SOURCE_DIR}/src/render/raster/rasteriser.cpp
  ${PROJECT_SOURCE_DIR}/src/render/raster/layer_buffers.cpp)
target_include_directories(halvren_raster_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_options(halvren_raster_core PRIVATE ${HALVREN_WARNINGS})
target_link_libraries(halvren_raster_core PUBLIC halvren_data)

add_executable(raster_tool ${PROJECT_SOURCE_DIR}/tools/raster_tool.cpp)
target_compile_options(raster_tool PRIVATE ${HALVREN_WARNINGS})
target_link_libraries(raster_tool PRIVATE halvren_raster_core)
set_target_properties(raster_tool PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

find_package(GTest REQUIRED)
add_executable(raster_tsan_tests
  ${PROJECT_SOURCE_DIR}/tests/platform/worker_pool_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/render/raster/rasteriser_test.cpp)
target_compile_options(raster_tsan_tests PRIVATE ${HALVREN_TEST_WARNINGS})
target_link_libraries(raster_tsan_tests PRIVATE halvren_raster_core GTest::gtest GTest::gtest_main)

# The world-objects pass's three jobs (model bands, shadow mask, shadow
# apply) as the pass runs them on the worker pool, and the shadow jobs alone:
# the render floor and the floors below it.
add_executable(pass_tsan_tests
  ${PROJECT_SOURCE_DIR}/tests/render/raster/shadows_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/render/scene/world_objects_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/software_renderer.cpp)
target_include_directories(pass_tsan_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
target_compile_options(pass_tsan_tests PRIVATE ${HALVREN_TEST_WARNINGS})
target_link_libraries(pass_tsan_tests PRIVATE halvren_render GTest::gtest GTest::gtest_main)
