cmake_minimum_required(VERSION 3.20)
# Fails when the program calls Win32 through an ANSI ("A") entry point: those read
# and write text in the system code page, so a name outside it is lost.
#
# An import is ANSI when its name ends in A and the DLL's import library also has
# the name with W in place of that A (CreateFileA, not GetProcAddress), or when it
# is one of kernel32's ANSI-only calls that have no wide twin at all.
#
# Usage: cmake -DOBJDUMP=<objdump> -DNM=<nm> -DPROGRAM=<exe> -DIMPORT_LIB_DIR=<dir>
#              [-DOWN_CODE=<file listing the program's own objects and archives>]
#              -P check-wide-api.cmake
# With OWN_CODE it also checks that no object of ours references an ANSI entry
# point, the allowed ones below included: they are allowed for the runtime only.

set(checked_dlls kernel32 user32 gdi32 comdlg32 comctl32 shell32 advapi32)

# ANSI-only calls: a command line or a path in the code page, no W twin.
set(ansi_only kernel32!WinExec kernel32!LoadModule kernel32!OpenFile kernel32!_lopen
              kernel32!_lcreat)

# What the static runtime linked into the program imports itself, none of it with
# a path or a text of ours.
set(runtime_imports
  # winpthreads, under libstdc++'s static-local guards and exception pool: unnamed events.
  kernel32!CreateEventA
  # winpthreads' condition variables (same users): an unnamed semaphore.
  kernel32!CreateSemaphoreA
  # winpthreads: a fixed "Error cleaning up spin_keys for thread <id>" line for a debugger.
  kernel32!OutputDebugStringA
  # libstdc++'s system error texts, linked in through the std::locale that
  # Boost.Regex's traits are built on; the program shows none of them.
  kernel32!FormatMessageA
)

foreach(var OBJDUMP NM PROGRAM IMPORT_LIB_DIR)
  if(NOT ${var})
    message(FATAL_ERROR "check-wide-api.cmake needs -D${var}=...")
  endif()
endforeach()

# Every name each checked DLL exports, as "__imp_<name>" lines of nm.
foreach(dll IN LISTS checked_dlls)
  set(lib ${IMPORT_LIB_DIR}/lib${dll}.a)
  execute_process(COMMAND ${NM} ${lib} OUTPUT_VARIABLE exports_${dll} RESULT_VARIABLE failed
                  ERROR_QUIET)
  if(failed OR NOT exports_${dll} MATCHES " __imp_[A-Za-z]+W\n")
    message(FATAL_ERROR "${NM} found no exports in ${lib}: the check would prove nothing")
  endif()
endforeach()

# Sets ${out} to true when <dll>!<name> is an ANSI entry point.
function(is_ansi dll name out)
  set(${out} FALSE PARENT_SCOPE)
  if("${dll}!${name}" IN_LIST ansi_only)
    set(${out} TRUE PARENT_SCOPE)
  elseif(name MATCHES "^(.+)A$")
    string(FIND "${exports_${dll}}" " __imp_${CMAKE_MATCH_1}W\n" wide)
    if(NOT wide EQUAL -1)
      set(${out} TRUE PARENT_SCOPE)
    endif()
  endif()
endfunction()

# The import table: objdump -p prints, per DLL, "DLL Name: X" and then one
# "vma  hint  name" line per import ("<none>" for one by ordinal) up to a blank line.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
string(FIND "${dump}" "The Import Tables" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${PROGRAM} has no import table: the check would prove nothing")
endif()
string(SUBSTRING "${dump}" ${start} -1 dump)
string(REGEX REPLACE "\n(The |PE File ).*" "" dump "${dump}")
string(REGEX MATCHALL "[^\n]*\n" lines "${dump}\n")

set(dll "")
set(imports 0)
set(offending "")
set(by_ordinal "")
set(allowed_seen "")
foreach(line IN LISTS lines)
  if(line MATCHES "DLL Name: ([^\r\n]+)")
    string(STRIP "${CMAKE_MATCH_1}" dll)
    string(TOLOWER "${dll}" dll)
    string(REGEX REPLACE "\\.dll$" "" dll "${dll}")
  elseif(line MATCHES "^[ \t]*\r?\n$")
    set(dll "")
  elseif(dll AND line MATCHES "^[ \t]+[0-9a-fA-F]+[ \t]+([0-9a-fA-F]+)[ \t]+([^ \t\r\n]+)[ \t\r]*\n$")
    math(EXPR imports "${imports} + 1")
    set(ordinal ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    if(NOT dll IN_LIST checked_dlls)
      continue()
    endif()
    if(name STREQUAL "<none>")
      # Nothing to tell A from W by (objdump prints the ordinal in hex here).
      math(EXPR ordinal "0x${ordinal}")
      list(APPEND by_ordinal "${dll}!#${ordinal}")
      continue()
    endif()
    is_ansi(${dll} ${name} ansi)
    if(NOT ansi)
      continue()
    endif()
    if("${dll}!${name}" IN_LIST runtime_imports)
      list(APPEND allowed_seen "${dll}!${name}")
      message(STATUS "the runtime imports ${dll}!${name}")
    else()
      list(APPEND offending "${dll}!${name}")
    endif()
  endif()
endforeach()
if(imports EQUAL 0)
  message(FATAL_ERROR "no imports read from ${PROGRAM}: the check would prove nothing")
endif()

set(report "")
if(offending)
  list(LENGTH offending count)
  list(JOIN offending "\n  " names)
  string(APPEND report "${PROGRAM} imports ${count} ANSI entry point(s); use the W ones:\n  ${names}\n")
endif()

if(by_ordinal)
  list(JOIN by_ordinal "\n  " names)
  string(APPEND report "${PROGRAM} imports by ordinal, which hides whether A or W; import by name:\n  ${names}\n")
endif()

# An allowance nothing needs any more would let the next import of that name in unseen.
foreach(entry IN LISTS runtime_imports)
  if(NOT entry IN_LIST allowed_seen)
    string(APPEND report
      "${entry} is allowed as a runtime import, but ${PROGRAM} no longer imports it: drop it from the list in check-wide-api.cmake\n")
  endif()
endforeach()

# Our own code: any reference to an ANSI entry point is ours to fix, allowed or not.
if(OWN_CODE)
  file(STRINGS ${OWN_CODE} own_files)
  list(FILTER own_files EXCLUDE REGEX "\\.res$")
  if(NOT own_files)
    message(FATAL_ERROR "${OWN_CODE} lists no objects: the check would prove nothing")
  endif()
  execute_process(COMMAND ${NM} -A ${own_files} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${NM} could not read the program's objects listed in ${OWN_CODE}")
  endif()
  string(REGEX MATCHALL "[^\n]*[ \t]U [^\n]*" undefined "${symbols}")
  set(calls "")
  foreach(line IN LISTS undefined)
    if(NOT line MATCHES "^(.*):[ \t]+U (__imp_)?([A-Za-z_][A-Za-z0-9_]*)$")
      continue()
    endif()
    set(where ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_3})
    get_filename_component(where "${where}" NAME)
    foreach(dll IN LISTS checked_dlls)
      string(FIND "${exports_${dll}}" " __imp_${name}\n" exported)
      if(exported EQUAL -1)
        continue()
      endif()
      is_ansi(${dll} ${name} ansi)
      if(ansi)
        list(APPEND calls "${dll}!${name} from ${where}")
      endif()
    endforeach()
  endforeach()
  if(calls)
    list(REMOVE_DUPLICATES calls)
    list(SORT calls)
    list(LENGTH calls count)
    list(JOIN calls "\n  " names)
    string(APPEND report "the program's own code makes ${count} ANSI call(s):\n  ${names}\n")
  endif()
endif()

if(report)
  message(FATAL_ERROR "${report}")
endif()
list(JOIN checked_dlls ", " dlls)
message(STATUS "${PROGRAM}: ${imports} imports, no ANSI entry point of ${dlls}")
