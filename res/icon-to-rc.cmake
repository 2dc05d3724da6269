# Turns the icon's pixel map into resource-script text: one RT_ICON (3) resource a
# image and their RT_GROUP_ICON (14) directory, as raw data. The resource compiler
# then builds the icon without any binary file in the sources, and CMake alone
# does the conversion on every platform.
#
#   cmake -DINPUT=<pixel map> -DOUTPUT=<.rc2 file> -DNAME=<icon id> -P icon-to-rc.cmake
#
# Each image is stored as an icon file stores it: a BITMAPINFOHEADER of twice the
# image's height, the 16-colour palette, the colour pixels at 4 bits a pixel and
# the 1-bit transparency mask, both bottom row first, rows padded to 4 bytes.
cmake_minimum_required(VERSION 3.20)

foreach(var INPUT OUTPUT NAME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "icon-to-rc.cmake: -D${var}=... is missing")
  endif()
endforeach()

# The standard 16-colour palette, index 0 to 15, as RRGGBB.
set(palette
  000000 800000 008000 808000 000080 800080 008080 C0C0C0
  808080 FF0000 00FF00 FFFF00 0000FF FF00FF 00FFFF FFFFFF)

# Appends <value> to the hex byte string <var> as <count> bytes, low byte first.
function(append_le var value count)
  set(bytes "${${var}}")
  foreach(i RANGE 1 ${count})
    math(EXPR byte "(${value} >> (8 * (${i} - 1))) & 0xFF" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${byte}" 2 -1 byte)
    if(byte MATCHES "^.$")
      set(byte "0${byte}")
    endif()
    string(APPEND bytes "${byte}")
  endforeach()
  set(${var} "${bytes}" PARENT_SCOPE)
endfunction()

# Row length in bytes at <bits> a pixel, padded to 4 bytes.
function(row_bytes var size bits)
  math(EXPR n "(${size} * ${bits} + 31) / 32 * 4")
  set(${var} ${n} PARENT_SCOPE)
endfunction()

# Pads the hex byte string <row> with zero bytes to <bytes> bytes.
function(pad_row var bytes)
  set(row "${${var}}")
  string(LENGTH "${row}" len)
  math(EXPR missing "${bytes} * 2 - ${len}")
  if(missing GREATER 0)
    string(REPEAT "0" ${missing} zeros)
    string(APPEND row "${zeros}")
  endif()
  set(${var} "${row}" PARENT_SCOPE)
endfunction()

# The RT_ICON data of one image, from its rows (top row first), as a hex byte string.
function(image_bytes var size rows)
  row_bytes(colour_row ${size} 4)
  row_bytes(mask_row ${size} 1)
  math(EXPR pixel_bytes "(${colour_row} + ${mask_row}) * ${size}")
  set(data "")
  append_le(data 40 4)              # biSize
  append_le(data ${size} 4)         # biWidth
  math(EXPR height "${size} * 2")   # colour and mask, one above the other
  append_le(data ${height} 4)       # biHeight
  append_le(data 1 2)               # biPlanes
  append_le(data 4 2)               # biBitCount
  append_le(data 0 4)               # biCompression: BI_RGB
  append_le(data ${pixel_bytes} 4)  # biSizeImage
  append_le(data 0 16)              # resolution and colour counts: none given
  foreach(rgb IN LISTS palette)
    string(SUBSTRING "${rgb}" 0 2 r)
    string(SUBSTRING "${rgb}" 2 2 g)
    string(SUBSTRING "${rgb}" 4 2 b)
    string(APPEND data "${b}${g}${r}00")
  endforeach()

  list(REVERSE rows)
  # A colour index is one hex digit, so a row of colour pixels is the row itself.
  foreach(row IN LISTS rows)
    string(REPLACE "." "0" colours "${row}")
    pad_row(colours ${colour_row})
    string(APPEND data "${colours}")
  endforeach()
  # Mask bit 1 (transparent) for ".", most significant bit leftmost.
  foreach(row IN LISTS rows)
    set(mask "")
    math(EXPR last "${size} - 1")
    foreach(x RANGE 0 ${last} 4)
      set(nibble 0)
      foreach(bit RANGE 0 3)
        math(EXPR at "${x} + ${bit}")
        set(c "")
        if(at LESS size)
          string(SUBSTRING "${row}" ${at} 1 c)
        endif()
        if(c STREQUAL ".")
          math(EXPR nibble "${nibble} | (8 >> ${bit})")
        endif()
      endforeach()
      math(EXPR nibble "${nibble}" OUTPUT_FORMAT HEXADECIMAL)
      string(SUBSTRING "${nibble}" 2 1 nibble)
      string(APPEND mask "${nibble}")
    endforeach()
    pad_row(mask ${mask_row})
    string(APPEND data "${mask}")
  endforeach()
  set(${var} "${data}" PARENT_SCOPE)
endfunction()

# One raw-data resource statement from a hex byte string of even length, written
# as WORDs (low byte first), which both resource compilers read the same way.
function(raw_resource var name type bytes)
  set(text "${name} ${type}\nBEGIN\n")
  string(TOUPPER "${bytes}" bytes)
  string(LENGTH "${bytes}" len)
  set(line "")
  set(count 0)
  math(EXPR last "${len} - 4")
  foreach(at RANGE 0 ${last} 4)
    string(SUBSTRING "${bytes}" ${at} 2 low)
    math(EXPR high_at "${at} + 2")
    string(SUBSTRING "${bytes}" ${high_at} 2 high)
    math(EXPR count "${count} + 1")
    if(line STREQUAL "")
      set(line "  0x${high}${low}")
    else()
      string(APPEND line ", 0x${high}${low}")
    endif()
    if(count EQUAL 12)
      string(APPEND text "${line},\n")
      set(line "")
      set(count 0)
    endif()
  endforeach()
  if(line STREQUAL "")
    string(REGEX REPLACE ",\n$" "\n" text "${text}")
  else()
    string(APPEND text "${line}\n")
  endif()
  string(APPEND text "END\n")
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# Read the images.
file(STRINGS "${INPUT}" lines)
set(sizes "")
set(size 0)
set(line_no 0)
foreach(line IN LISTS lines)
  math(EXPR line_no "${line_no} + 1")
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  if(line MATCHES "^image ([0-9]+)$")
    set(size ${CMAKE_MATCH_1})
    if(size LESS 1 OR size GREATER 255)
      message(FATAL_ERROR "${INPUT}:${line_no}: an image is 1 to 255 pixels wide")
    endif()
    list(APPEND sizes ${size})
    list(LENGTH sizes image)
    set(rows_${image} "")
    continue()
  endif()
  if(size EQUAL 0)
    message(FATAL_ERROR "${INPUT}:${line_no}: pixels before the first \"image N\" line")
  endif()
  string(LENGTH "${line}" width)
  if(NOT width EQUAL size OR NOT line MATCHES "^[0-9A-F.]+$")
    message(FATAL_ERROR "${INPUT}:${line_no}: want ${size} characters of 0-9, A-F or .")
  endif()
  list(APPEND rows_${image} "${line}")
endforeach()
list(LENGTH sizes count)
if(count EQUAL 0)
  message(FATAL_ERROR "${INPUT}: no image")
endif()

# The images are RT_ICON resources 1, 2, ... in map order; the directory lists them.
get_filename_component(source "${INPUT}" NAME)
set(out "// Made from ${source} by icon-to-rc.cmake at build time: edit the map, not this.\n")
set(directory "")
append_le(directory 0 2)          # reserved
append_le(directory 1 2)          # type: icon
append_le(directory ${count} 2)
foreach(image RANGE 1 ${count})
  math(EXPR index "${image} - 1")
  list(GET sizes ${index} size)
  list(LENGTH rows_${image} height)
  if(NOT height EQUAL size)
    message(FATAL_ERROR "${INPUT}: image ${image} has ${height} rows, want ${size}")
  endif()
  image_bytes(data ${size} "${rows_${image}}")
  string(LENGTH "${data}" hex_len)
  math(EXPR data_len "${hex_len} / 2")
  append_le(directory ${size} 1)  # width
  append_le(directory ${size} 1)  # height
  append_le(directory 16 1)       # colours
  append_le(directory 0 1)        # reserved
  append_le(directory 1 2)        # planes
  append_le(directory 4 2)        # bits a pixel
  append_le(directory ${data_len} 4)
  append_le(directory ${image} 2) # RT_ICON id
  raw_resource(text ${image} 3 "${data}")
  string(APPEND out "\n// ${size} x ${size}, 16 colours\n${text}")
endforeach()
raw_resource(text ${NAME} 14 "${directory}")
string(APPEND out "\n// The icon's directory of images\n${text}")
file(WRITE "${OUTPUT}" "${out}")
