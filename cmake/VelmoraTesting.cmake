# Test support shared by every folder; documented at the top of tests/CMakeLists.txt.
include_guard(GLOBAL)

set(VELMORA_WINE "")
set(VELMORA_RUNS_WINDOWS_TESTS OFF)
# The system locales a Windows test can run under: a Chinese system (code page
# 936) first, the one every test runs under, and an English one (1252).
set(VELMORA_LOCALES zh_CN en_US)

if(CMAKE_CROSSCOMPILING AND WIN32)
  set(VELMORA_RUNS_WINDOWS_TESTS ON)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(VELMORA_WINE_ARCH win64)
  else()
    set(VELMORA_WINE_ARCH win32)
  endif()
  # One session (display, prefix) per locale, and a command prefix that runs a
  # program in it; a second one per locale ("<locale>-scaled") for the tests at
  # other display scales, which set its DPI as they start.
  foreach(locale IN LISTS VELMORA_LOCALES)
    foreach(session ${locale} ${locale}-scaled)
      set(VELMORA_WINE_SESSION_${session} "${CMAKE_BINARY_DIR}/wine-session/${session}")
      set(VELMORA_WINE_${session} "${CMAKE_BINARY_DIR}/wine-run-${session}")
      file(WRITE "${VELMORA_WINE_${session}}"
        "#!/bin/sh\nVELMORA_WINE_ARCH=${VELMORA_WINE_ARCH} VELMORA_LOCALE=${locale} exec \"${CMAKE_SOURCE_DIR}/tests/wine/wine-run\" \"${VELMORA_WINE_SESSION_${session}}\" \"$@\"\n")
      file(CHMOD "${VELMORA_WINE_${session}}" PERMISSIONS
        OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    endforeach()
  endforeach()
  # In a velmora_add_wine_test command: the command prefix of that test's locale.
  set(VELMORA_WINE_ANY_LOCALE "${CMAKE_BINARY_DIR}/wine-run-@LOCALE@")
  set(VELMORA_WINE_SESSION "${VELMORA_WINE_SESSION_zh_CN}")
  set(VELMORA_WINE "${VELMORA_WINE_zh_CN}")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VELMORA_WINE}")
endif()

if(CMAKE_CROSSCOMPILING)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(VELMORA_GOOGLETEST_SOURCE "/usr/src/googletest" CACHE PATH "GoogleTest sources for cross builds")
  add_subdirectory("${VELMORA_GOOGLETEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# The ctest fixtures that bring up Xvfb and the Wine prefix of one locale for
# this tree and take them down after the last test that needs them; added once,
# here in the top directory, and required by name from any other.
if(VELMORA_RUNS_WINDOWS_TESTS)
  set(_velmora_session "${CMAKE_SOURCE_DIR}/tests/wine/session")
  foreach(locale IN LISTS VELMORA_LOCALES)
    set(_env ${CMAKE_COMMAND} -E env VELMORA_WINE_ARCH=${VELMORA_WINE_ARCH} VELMORA_LOCALE=${locale})
    foreach(session ${locale} ${locale}-scaled)
      add_test(NAME velmora_wine_session_start_${session}
               COMMAND ${_env} "${_velmora_session}" start "${VELMORA_WINE_SESSION_${session}}")
      add_test(NAME velmora_wine_session_stop_${session}
               COMMAND ${_env} "${_velmora_session}" stop "${VELMORA_WINE_SESSION_${session}}")
      set_tests_properties(velmora_wine_session_start_${session} PROPERTIES
        FIXTURES_SETUP velmora_wine_${session} TIMEOUT 600 LABELS wine)
      set_tests_properties(velmora_wine_session_stop_${session} PROPERTIES
        FIXTURES_CLEANUP velmora_wine_${session} TIMEOUT 120 LABELS wine)
    endforeach()
  endforeach()
endif()

# velmora_add_wine_test(NAME <name> COMMAND <cmd...> [WORKING_DIRECTORY <dir>]
#                       [TIMEOUT <s>] [GUI] [LOCALES <locale>...] [DPI <dpi>])
# One test per locale (default: zh_CN only): <name> for zh_CN, <name>.<locale>
# for the others. "@LOCALE@" in the command becomes the locale, so that the
# copies keep their files apart. With DPI the test runs in the locale's scaled
# session at that DPI (tests/wine/at-dpi), named <name>.dpi<dpi>[.<locale>].
function(velmora_add_wine_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "GUI" "NAME;WORKING_DIRECTORY;TIMEOUT;DPI" "COMMAND;LOCALES")
  if(NOT VELMORA_RUNS_WINDOWS_TESTS)
    return()
  endif()
  if(NOT arg_WORKING_DIRECTORY)
    set(arg_WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  if(NOT arg_LOCALES)
    set(arg_LOCALES zh_CN)
  endif()
  foreach(locale IN LISTS arg_LOCALES)
    if(NOT locale IN_LIST VELMORA_LOCALES)
      message(FATAL_ERROR "${arg_NAME}: unknown locale ${locale} (${VELMORA_LOCALES})")
    endif()
    set(name ${arg_NAME})
    set(session ${locale})
    if(arg_DPI)
      set(name ${name}.dpi${arg_DPI})
      set(session ${locale}-scaled)
    endif()
    if(NOT locale STREQUAL "zh_CN")
      set(name ${name}.${locale})
    endif()
    set(command ${arg_COMMAND})
    list(TRANSFORM command REPLACE "@LOCALE@" "${locale}")
    # add_test would run any executable target through the emulator, imported
    # ones (Python3::Interpreter) too, and Wine would lose a script's exit status.
    # A Windows program runs in this locale's session; anything else runs as it is.
    list(GET command 0 program)
    if(TARGET ${program})
      get_target_property(imported ${program} IMPORTED)
      list(POP_FRONT command)
      if(imported)
        list(PREPEND command "$<TARGET_FILE:${program}>")
      else()
        list(PREPEND command "${VELMORA_WINE_${session}}" "$<TARGET_FILE:${program}>")
      endif()
    endif()
    if(arg_DPI)
      list(PREPEND command "${CMAKE_SOURCE_DIR}/tests/wine/at-dpi" "${VELMORA_WINE_SESSION_${session}}" ${arg_DPI})
    endif()
    add_test(NAME ${name} COMMAND ${command} WORKING_DIRECTORY "${arg_WORKING_DIRECTORY}")
    set_tests_properties(${name} PROPERTIES
      FIXTURES_REQUIRED velmora_wine_${session}
      TIMEOUT ${arg_TIMEOUT}
      LABELS "wine;${locale}"
      ENVIRONMENT "VELMORA_WINE=${VELMORA_WINE_${session}};VELMORA_WINE_SESSION=${VELMORA_WINE_SESSION_${session}};VELMORA_LOCALE=${locale}")
    if(arg_GUI)
      # Windows on one shared display would steal each other's focus; each
      # locale has a display of its own, yet both share the machine's two cores.
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK velmora_display LABELS "wine;${locale};gui")
    endif()
  endforeach()
endfunction()

# velmora_add_gtest(<target> [GUI] [LOCALES <locale>...])
# registers a GoogleTest executable. Natively every test case becomes a ctest
# test; a Windows executable runs whole, under Wine, as one ctest test per
# locale named after the target.
function(velmora_add_gtest target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GUI" "" "LOCALES")
  if(CMAKE_CROSSCOMPILING)
    set(gui)
    if(arg_GUI)
      set(gui GUI)
    endif()
    velmora_add_wine_test(NAME ${target} COMMAND ${target} ${gui} LOCALES ${arg_LOCALES})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
