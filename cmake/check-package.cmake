# Makes the download with CPack into WORK and checks it: exactly NAME/Plankview.exe,
# NAME/README.md and NAME/LICENSE, each the same bytes as the file it comes from.
#   cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DWORK=... -DNAME=... -DPROGRAM=...
#         -DSOURCE_DIR=... -P check-package.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CPACK}" --config "${CONFIG}" -B "${WORK}"
  RESULT_VARIABLE made OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT made EQUAL 0)
  message(FATAL_ERROR "cpack failed (${made}):\n${out}")
endif()

set(zip "${WORK}/${NAME}.zip")
if(NOT EXISTS "${zip}")
  file(GLOB made_files "${WORK}/*")
  message(FATAL_ERROR "no ${NAME}.zip; cpack made: ${made_files}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${zip}"
  RESULT_VARIABLE listed OUTPUT_VARIABLE listing ERROR_VARIABLE listing_error)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "cannot list ${zip}: ${listing_error}")
endif()
string(REPLACE "\n" ";" entries "${listing}")
set(files "")
foreach(entry IN LISTS entries)
  # Folder entries end with a slash; only the files count.
  if(entry AND NOT entry MATCHES "/$")
    list(APPEND files "${entry}")
  endif()
endforeach()
list(SORT files)
set(expected "${NAME}/LICENSE;${NAME}/Plankview.exe;${NAME}/README.md")
if(NOT files STREQUAL expected)
  message(FATAL_ERROR "${NAME}.zip holds\n  ${files}\nexpected\n  ${expected}")
endif()

set(unpacked "${WORK}/unpacked")
file(MAKE_DIRECTORY "${unpacked}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${zip}" WORKING_DIRECTORY "${unpacked}"
  RESULT_VARIABLE extracted)
if(NOT extracted EQUAL 0)
  message(FATAL_ERROR "cannot unpack ${zip}")
endif()
foreach(pair "Plankview.exe|${PROGRAM}" "README.md|${SOURCE_DIR}/README.md"
             "LICENSE|${SOURCE_DIR}/LICENSE")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 name)
  list(GET pair 1 original)
  file(SHA256 "${unpacked}/${NAME}/${name}" packed_hash)
  file(SHA256 "${original}" original_hash)
  if(NOT packed_hash STREQUAL original_hash)
    message(FATAL_ERROR "${name} in the archive differs from ${original}")
  endif()
endforeach()
message(STATUS "${NAME}.zip: ${files}")
