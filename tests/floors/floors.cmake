# The source probes' floors, data below ui; PROBE names the probe's folder.
# data/ui is a room of data: beside_include's trap lies there.
set(FLOOR_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${PROBE})
set(FLOOR_GENERATED_HEADERS stb_image_checked.h)
halvren_floor(NAME data FOLDERS data ROOMS data/ui)
halvren_floor(NAME ui FOLDERS ui)
