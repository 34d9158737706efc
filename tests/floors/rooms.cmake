# The room probes' floor: data at its top and in the one room image.
set(FLOOR_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${PROBE})
set(FLOOR_GENERATED_HEADERS stb_image_checked.h)
halvren_floor(NAME data FOLDERS data ROOMS data/image)
