# The project's addresses, kept in one place: the web site that the farewell
# names (also the package's and the software centre's homepage), the bug
# tracker, and the package's maintainer. The defaults are placeholders; a
# packager or a school sets the real ones when configuring, for example
#   cmake -S . -B build -DXYSCOPE_HOMEPAGE=https://school.example/xyscope
# The program, the page, the control file, the copyright file, the changelog,
# the metainfo and the manuals all take them from here. Included from the
# top-level CMakeLists.txt.

# Run as a script (cmake -P), it checks the values given with -D (or, with
# -DXYSCOPE_ADDRESS_INIT=FILE, set in that initial cache) and, with
# -DXYSCOPE_ADDRESS_OUT=FILE, writes all three there: scripts/package.sh
# and the packaging tests take the debian/ files' values from it.
if(CMAKE_SCRIPT_MODE_FILE AND XYSCOPE_ADDRESS_INIT)
  include(${XYSCOPE_ADDRESS_INIT})
endif()

set(XYSCOPE_HOMEPAGE "https://xyscope.example.org" CACHE STRING
  "The web site that the farewell names, and the package's homepage")
set(XYSCOPE_BUGTRACKER "https://github.com/xyscope/xyscope/issues" CACHE STRING
  "Where users report bugs")
set(XYSCOPE_MAINTAINER "xyscope authors <maintainers@xyscope.example.org>" CACHE STRING
  "The package's maintainer, as Name <address>")

# The farewell's second line is "работы Вы найдёте на сайте " (27 characters)
# and then the address, and a text of the program holds 255 characters.
set(XYSCOPE_HOMEPAGE_ROOM 228)

# Code page 866 above ASCII, less the no-break space (0xFF), which has no
# place in an address.
set(_xyscope_cp866_upper
  А Б В Г Д Е Ж З И Й К Л М Н О П Р С Т У Ф Х Ц Ч Ш Щ Ъ Ы Ь Э Ю Я
  а б в г д е ж з и й к л м н о п ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
  └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧ ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
  р с т у ф х ц ч ш щ ъ ы ь э ю я Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■)

# Fails unless value is a web address: http:// or https://, then no spaces,
# control characters, quotes, backslashes or angle brackets.
function(_xyscope_check_url name value)
  string(HEX "${value}" hex)
  string(REGEX MATCHALL ".." bytes "${hex}")
  foreach(byte IN LISTS bytes)
    if(byte MATCHES "^[01]" OR byte STREQUAL "7f" OR byte STREQUAL "20")
      message(FATAL_ERROR "${name} \"${value}\" holds a space or a control character; "
        "give a web address such as https://school.example/xyscope")
    endif()
  endforeach()
  if(NOT value MATCHES "^https?://[^\"<>\\\\]+$")
    message(FATAL_ERROR "${name} \"${value}\" is not a web address; "
      "give one such as https://school.example/xyscope (no quotes, backslashes or angle brackets)")
  endif()
endfunction()

_xyscope_check_url(XYSCOPE_HOMEPAGE "${XYSCOPE_HOMEPAGE}")
_xyscope_check_url(XYSCOPE_BUGTRACKER "${XYSCOPE_BUGTRACKER}")

# The farewell is a CP866 text: every character of the address must be in
# the code page, and the line must fit.
set(_rest "${XYSCOPE_HOMEPAGE}")
set(_counted "${XYSCOPE_HOMEPAGE}")
foreach(code RANGE 33 126)
  string(ASCII ${code} c)
  string(REPLACE "${c}" "" _rest "${_rest}")
endforeach()
foreach(c IN LISTS _xyscope_cp866_upper)
  string(REPLACE "${c}" "" _rest "${_rest}")
  string(REPLACE "${c}" "x" _counted "${_counted}")
endforeach()
if(NOT _rest STREQUAL "")
  message(FATAL_ERROR "XYSCOPE_HOMEPAGE \"${XYSCOPE_HOMEPAGE}\" has characters that code page 866 cannot "
    "encode (${_rest}); the farewell writes the address in CP866, which has Latin and Cyrillic letters")
endif()
string(LENGTH "${_counted}" _length)
if(_length GREATER XYSCOPE_HOMEPAGE_ROOM)
  message(FATAL_ERROR "XYSCOPE_HOMEPAGE is ${_length} characters long; the farewell line that ends in it "
    "may hold at most ${XYSCOPE_HOMEPAGE_ROOM}")
endif()

if(NOT XYSCOPE_MAINTAINER MATCHES "^[^<>\n\t]*[^ <>\n\t] <[^ <>@\n\t]+@[^ <>@\n\t]+>$")
  message(FATAL_ERROR "XYSCOPE_MAINTAINER \"${XYSCOPE_MAINTAINER}\" is not \"Name <address>\", "
    "for example \"Physics Department <physics@school.example>\"")
endif()
string(REGEX REPLACE "^.*<(.*)>$" "\\1" XYSCOPE_MAINTAINER_EMAIL "${XYSCOPE_MAINTAINER}")

# The same values written for XML (the metainfo) and for roff (the manuals).
foreach(var IN ITEMS XYSCOPE_HOMEPAGE XYSCOPE_BUGTRACKER XYSCOPE_MAINTAINER)
  set(v "${${var}}")
  string(REPLACE "&" "&amp;" v "${v}")
  string(REPLACE "<" "&lt;" v "${v}")
  string(REPLACE ">" "&gt;" v "${v}")
  set(${var}_XML "${v}")
  set(v "${${var}}")
  string(REPLACE "\\" "\\e" v "${v}")
  string(REPLACE "-" "\\-" v "${v}")
  set(${var}_ROFF "${v}")
endforeach()

if(CMAKE_SCRIPT_MODE_FILE)
  if(XYSCOPE_ADDRESS_OUT)
    # As hexadecimal UTF-8, which no value can break.
    set(out "")
    foreach(var IN ITEMS XYSCOPE_HOMEPAGE XYSCOPE_BUGTRACKER XYSCOPE_MAINTAINER)
      string(HEX "${${var}}" hex)
      string(APPEND out "${var} ${hex}\n")
    endforeach()
    file(WRITE ${XYSCOPE_ADDRESS_OUT} "${out}")
  endif()
  return()
endif()

# The program's own copy, for src/driver.cpp.
set(XYSCOPE_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/src/address.h.in ${XYSCOPE_GENERATED_DIR}/src/address.h @ONLY)
