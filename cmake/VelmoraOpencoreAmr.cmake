# opencore-amr's AMR-NB and AMR-WB decoders, as the target velmora::opencore_amr.
#   natively        Debian's libopencore-amrnb-dev and libopencore-amrwb-dev (pkg-config)
#   Windows trees   built statically from the unpacked Debian source by scripts/build-opencore-amr
#                   while configuring (cached, so only the first tree of a host waits for it),
#                   into ${CMAKE_BINARY_DIR}/opencore-amr
include_guard(GLOBAL)

add_library(velmora_opencore_amr INTERFACE)
add_library(velmora::opencore_amr ALIAS velmora_opencore_amr)

if(WIN32)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(_velmora_opencore_host x86_64-w64-mingw32)
  else()
    set(_velmora_opencore_host i686-w64-mingw32)
  endif()
  set(_velmora_opencore_prefix "${CMAKE_BINARY_DIR}/opencore-amr")
  execute_process(
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/build-opencore-amr" ${_velmora_opencore_host} "${_velmora_opencore_prefix}"
    RESULT_VARIABLE _velmora_opencore_result)
  if(NOT _velmora_opencore_result EQUAL 0)
    message(FATAL_ERROR "scripts/build-opencore-amr failed for ${_velmora_opencore_host}")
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
