# Boost.Regex, header-only since Boost 1.76, from the host's Boost headers
# (Debian's libboost-dev). The MinGW build must not read the host's
# /usr/include, so it gets a folder of its own that holds only boost/, a link
# to the host's.
set(PLANKVIEW_BOOST_ROOT /usr/include CACHE PATH "The folder that holds boost/")
if(NOT EXISTS ${PLANKVIEW_BOOST_ROOT}/boost/regex.hpp)
  message(FATAL_ERROR "Boost.Regex headers not found under ${PLANKVIEW_BOOST_ROOT} (scripts/deps installs libboost-dev)")
endif()
add_library(boost_regex_headers INTERFACE)
if(CMAKE_CROSSCOMPILING)
  set(_boost_only ${CMAKE_BINARY_DIR}/boost-include)
  file(MAKE_DIRECTORY ${_boost_only})
  file(CREATE_LINK ${PLANKVIEW_BOOST_ROOT}/boost ${_boost_only}/boost SYMBOLIC)
  target_include_directories(boost_regex_headers SYSTEM INTERFACE ${_boost_only})
else()
  target_include_directories(boost_regex_headers SYSTEM INTERFACE ${PLANKVIEW_BOOST_ROOT})
endif()
# The Regex library on its own, without the rest of Boost's configuration.
target_compile_definitions(boost_regex_headers INTERFACE BOOST_REGEX_STANDALONE)
