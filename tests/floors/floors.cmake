# The source probes' floors, data below ui; PROBE names the probe's folder.
set(FLOOR_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${PROBE})
set(FLOOR_GENERATED_HEADERS stb_image_checked.h)
halvren_floor(NAME data FOLDERS data)
halvren_floor(NAME ui FOLDERS ui)
