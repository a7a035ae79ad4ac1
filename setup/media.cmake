# The install media, laid out as setup expects it beside itself:
#   setup            the installer
#   license.rtf      the licence text
#   BIN/             copied into the install folder: the program folder, with the menu icons
#   WIN/             copied into the windows folder: Dostrel
#   SYS/             copied into the system folder: nothing the system needs there
# The settings file is left out of BIN: setup writes its first values itself.
set(ZARNOK_MEDIA_DIR ${CMAKE_BINARY_DIR}/media CACHE PATH "Where the media target lays out the install media")
set(ZARNOK_PROGRAM_DIR ${CMAKE_BINARY_DIR}/program CACHE PATH "Where the program_folder target lays out the program folder")
set(MEDIA_DIR ${ZARNOK_MEDIA_DIR})
set(ICONS ${ZARNOK_RESOURCES}/icons)

add_custom_target(media
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${MEDIA_DIR}/BIN ${MEDIA_DIR}/WIN ${MEDIA_DIR}/SYS
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MEDIA_DIR}/BIN ${MEDIA_DIR}/WIN ${MEDIA_DIR}/SYS
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${ZARNOK_PROGRAM_DIR} ${MEDIA_DIR}/BIN
  COMMAND ${CMAKE_COMMAND} -E rm -f ${MEDIA_DIR}/BIN/Zarnok.ini
  COMMAND ${CMAKE_COMMAND} -E copy ${ICONS}/zarnok.svg ${MEDIA_DIR}/BIN/Zarnok.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${ICONS}/brivel.svg ${MEDIA_DIR}/BIN/Brivel.svg
  COMMAND ${CMAKE_COMMAND} -E copy ${ICONS}/dostrel.svg ${MEDIA_DIR}/BIN/Dostrel.svg
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:Dostrel> ${MEDIA_DIR}/WIN/
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:setup> ${MEDIA_DIR}/
  COMMAND ${CMAKE_COMMAND} -E copy ${ZARNOK_RESOURCES}/media/license.rtf ${MEDIA_DIR}/license.rtf
  DEPENDS ${ICONS}/zarnok.svg ${ICONS}/brivel.svg ${ICONS}/dostrel.svg ${ZARNOK_RESOURCES}/media/license.rtf
  COMMENT "Install media ${MEDIA_DIR}"
  VERBATIM)
add_dependencies(media setup Dostrel program_folder)
