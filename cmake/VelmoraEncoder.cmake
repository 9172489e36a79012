# LAME's command-line front end, built from the unpacked Debian source as
# ${CMAKE_BINARY_DIR}/v3vid.exe (Windows trees only).
#   VELMORA_ENCODER_EXE   path of that file
#   encoder_tool          target that makes it; depend on it before using the file
#   VELMORA_LAME_SOURCE   the unpacked source scripts/build-lame builds from (all trees)
#   VELMORA_LAME_VERSION  its Debian version, such as 3.100-6
include_guard(GLOBAL)

set(VELMORA_LAME_SOURCE "$ENV{VELMORA_LAME_SOURCE}")
if(NOT VELMORA_LAME_SOURCE)
  set(VELMORA_LAME_SOURCE "${CMAKE_SOURCE_DIR}/build/lame-src/tree")
endif()
set(VELMORA_LAME_VERSION "unknown")
if(EXISTS "${VELMORA_LAME_SOURCE}/debian/changelog")
  file(STRINGS "${VELMORA_LAME_SOURCE}/debian/changelog" _velmora_lame_release LIMIT_COUNT 1)
  string(REGEX REPLACE "^lame \\(([^)]+)\\).*" "\\1" VELMORA_LAME_VERSION "${_velmora_lame_release}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VELMORA_LAME_SOURCE}/debian/changelog")
endif()

if(WIN32)
  set(VELMORA_ENCODER_EXE "${CMAKE_BINARY_DIR}/v3vid.exe")
  file(GLOB _velmora_lame_patches CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/patches/lame/*.patch")
  add_custom_command(
    OUTPUT "${VELMORA_ENCODER_EXE}"
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/build-lame" ${TOOLCHAIN_PREFIX} "${VELMORA_ENCODER_EXE}"
    DEPENDS "${CMAKE_SOURCE_DIR}/scripts/build-lame" ${_velmora_lame_patches}
    COMMENT "LAME command-line encoder for ${TOOLCHAIN_PREFIX} (v3vid.exe)"
    VERBATIM USES_TERMINAL)
  add_custom_target(encoder_tool ALL DEPENDS "${VELMORA_ENCODER_EXE}")
endif()
