# opencore-amr's AMR-NB and AMR-WB decoders, as the target velmora::opencore_amr.
#   natively        Debian's libopencore-amrnb-dev and libopencore-amrwb-dev (pkg-config)
#   Windows trees   built statically for the toolchain's host (TOOLCHAIN_PREFIX) from the
#                   unpacked Debian source by scripts/build-opencore-amr while configuring
#                   (cached, so only the first tree of a host waits for it), into
#                   ${CMAKE_BINARY_DIR}/opencore-amr
include_guard(GLOBAL)

add_library(velmora_opencore_amr INTERFACE)
add_library(velmora::opencore_amr ALIAS velmora_opencore_amr)

if(WIN32)
  set(_velmora_opencore_prefix "${CMAKE_BINARY_DIR}/opencore-amr")
  execute_process(
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/build-opencore-amr" ${TOOLCHAIN_PREFIX} "${_velmora_opencore_prefix}"
    RESULT_VARIABLE _velmora_opencore_result)
  if(NOT _velmora_opencore_result EQUAL 0)
    message(FATAL_ERROR "scripts/build-opencore-amr failed for ${TOOLCHAIN_PREFIX}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/scripts/build-opencore-amr")
  target_include_directories(velmora_opencore_amr INTERFACE "${_velmora_opencore_prefix}/include")
  target_link_libraries(velmora_opencore_amr INTERFACE
    "${_velmora_opencore_prefix}/lib/libopencore-amrnb.a" "${_velmora_opencore_prefix}/lib/libopencore-amrwb.a")
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(OPENCORE_AMR REQUIRED IMPORTED_TARGET opencore-amrnb opencore-amrwb)
  target_link_libraries(velmora_opencore_amr INTERFACE PkgConfig::OPENCORE_AMR)
endif()
