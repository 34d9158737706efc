# The launcher's three faces, compiled in beside assets/ under fonts/: PT Sans
# Regular and Bold from Debian's fonts-paratype, Oswald Bold as scripts/setup
# installs it (checked against its SHA-256). A missing font stops the configure
# step. Sets HALVREN_FONT_ROOT (the folder to embed) and HALVREN_FONT_FILES.
set(HALVREN_OSWALD_SHA256 21843a0ccca2e97030da1330961646510ed6e9b8bb39620974c1195b9803034a)
find_file(HALVREN_FONT_PTSANS_REGULAR PTS55F.ttf PATHS /usr/share/fonts/truetype/paratype NO_DEFAULT_PATH)
find_file(HALVREN_FONT_PTSANS_BOLD PTS75F.ttf PATHS /usr/share/fonts/truetype/paratype NO_DEFAULT_PATH)
find_file(HALVREN_FONT_OSWALD_BOLD Oswald_700Bold.ttf PATHS /usr/local/share/halvren/fonts NO_DEFAULT_PATH)

set(HALVREN_FONT_ROOT ${PROJECT_BINARY_DIR}/generated/font-assets)
set(HALVREN_FONT_FILES "")
foreach(variable HALVREN_FONT_PTSANS_REGULAR HALVREN_FONT_PTSANS_BOLD HALVREN_FONT_OSWALD_BOLD)
  if(NOT EXISTS "${${variable}}")
    unset(${variable} CACHE)
    message(FATAL_ERROR "${variable}: launcher font not found; scripts/setup installs it")
  endif()
  get_filename_component(name "${${variable}}" NAME)
  configure_file(${${variable}} ${HALVREN_FONT_ROOT}/fonts/${name} COPYONLY)
  list(APPEND HALVREN_FONT_FILES ${HALVREN_FONT_ROOT}/fonts/${name})
endforeach()
file(SHA256 ${HALVREN_FONT_OSWALD_BOLD} oswald_sha256)
if(NOT oswald_sha256 STREQUAL HALVREN_OSWALD_SHA256)
  message(FATAL_ERROR "${HALVREN_FONT_OSWALD_BOLD} does not have the expected SHA-256; scripts/setup installs it")
endif()
