# GoogleTest: the installed package natively; when cross-compiling (or when no
# package is found) it is built from the sources Debian ships in /usr/src/googletest.
set(PLANKVIEW_GTEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH
    "GoogleTest sources used when no installed package fits the target")

if(NOT CMAKE_CROSSCOMPILING)
  find_package(GTest QUIET)
endif()

set(PLANKVIEW_HAVE_GTEST ON)
if(NOT TARGET GTest::gtest_main AND NOT EXISTS "${PLANKVIEW_GTEST_SOURCE_DIR}/CMakeLists.txt")
  message(WARNING "GoogleTest not found (install libgtest-dev, or set PLANKVIEW_GTEST_SOURCE_DIR "
                  "to a GoogleTest source tree): the tests are not built")
  set(PLANKVIEW_HAVE_GTEST OFF)
  return()
endif()

if(NOT TARGET GTest::gtest_main)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${PLANKVIEW_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()

include(GoogleTest)

# One executable of GoogleTest cases (WINDOWS: it opens windows). Natively
# each case becomes a ctest test; under Wine the executable is one test, so
# that ctest does not start Wine once per case.
function(plankview_add_gtest name)
  cmake_parse_arguments(ARG "WINDOWS" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    if(ARG_WINDOWS)
      # Executables that open windows take turns on the one display, so that
      # none steals another's activation or focus.
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK display)
    endif()
  else()
    gtest_discover_tests(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
