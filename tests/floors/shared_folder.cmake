# world/state is claimed twice: the world floor does not exclude it.
set(FLOOR_SOURCES ${CMAKE_CURRENT_LIST_DIR}/shared_folder)
halvren_floor(NAME world_state FOLDERS world/state)
halvren_floor(NAME world FOLDERS world)
