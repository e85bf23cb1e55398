# The project's addresses, kept in one place: the web site that the farewell
# names (also the package's and the software centre's homepage), the bug
# tracker, the web folder that the software centre takes the screenshots
# from, and the package's maintainer. The defaults are placeholders; a
# packager or a school sets the real ones when configuring, for example
#   cmake -S . -B build -DXYSCOPE_HOMEPAGE=https://school.example/xyscope
# The program, the page, the control file, the copyright file, the changelog,
# the metainfo and the manuals all take them from here. Included from the
# top-level CMakeLists.txt.

# Run as a script (cmake -P), it checks the values given with -D (or, with
# -DXYSCOPE_ADDRESS_INIT=FILE, set in that initial cache) and, with
# -DXYSCOPE_ADDRESS_OUT=FILE, writes all four there: scripts/package.sh
# and the packaging tests take the debian/ files' values from it.
if(CMAKE_SCRIPT_MODE_FILE AND XYSCOPE_ADDRESS_INIT)
  include(${XYSCOPE_ADDRESS_INIT})
endif()

set(XYSCOPE_HOMEPAGE "https://xyscope.example.org" CACHE STRING
  "The web site that the farewell names, and the package's homepage")
set(XYSCOPE_BUGTRACKER "https://xyscope.example.org/bugs" CACHE STRING
  "Where users report bugs")
set(XYSCOPE_SCREENSHOTS "https://xyscope.example.org/screenshots" CACHE STRING
  "The web folder that holds screenshot.png and web-phone-portrait.png (as in docs/) for the software centre")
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

# Fails unless value is text that every file made from it can hold: UTF-8,
# with no control character (C0, DEL or C1), surrogate or noncharacter
# (U+FDD0 to U+FDEF, U+FFFE, U+FFFF), none of which XML allows or a
# manual or a control file shows. The value itself is not printed: it may
# hold what a terminal takes as a command.
function(_xyscope_check_text name value)
  string(HEX "${value}" hex)
  set(c "[89ab][0-9a-f]")
  set(ascii "2[0-9a-f]|[3-6][0-9a-f]|7[0-9a-e]")
  set(two "c2[ab][0-9a-f]|c[3-9a-f]${c}|d[0-9a-f]${c}")
  set(three "e0[ab][0-9a-f]${c}|e[1-9a-c]${c}${c}|ed[89][0-9a-f]${c}|ee${c}${c}|ef([89a][0-9a-f]|b[0-6])${c}")
  string(APPEND three "|efb7[8b][0-9a-f]|efb[89a-e]${c}|efbf([89a][0-9a-f]|b[0-9a-d])")
  set(four "f0[9ab][0-9a-f]${c}${c}|f[1-3]${c}${c}${c}|f48[0-9a-f]${c}${c}")
  if(NOT hex MATCHES "^(${ascii}|${two}|${three}|${four})*$")
    message(FATAL_ERROR "${name} holds a control character, a byte that is not UTF-8, or a character that is "
      "not text (such as U+FFFE); give letters, digits and punctuation only")
  endif()
endfunction()

foreach(var IN ITEMS XYSCOPE_HOMEPAGE XYSCOPE_BUGTRACKER XYSCOPE_SCREENSHOTS XYSCOPE_MAINTAINER)
  _xyscope_check_text(${var} "${${var}}")
endforeach()

# Fails unless value is a web address: http:// or https://, then no spaces,
# control characters, quotes, backslashes or angle brackets.
function(_xyscope_check_url name value)
  string(HEX "${value}" hex)
  string(REGEX MATCHALL ".." bytes "${hex}")
  foreach(byte IN LISTS bytes)
    if(byte STREQUAL "20")
      message(FATAL_ERROR "${name} \"${value}\" holds a space; "
        "give a web address such as https://school.example/xyscope")
    endif()
  endforeach()
  if(NOT value MATCHES "^https?://[^\"<>\\\\]+$")
    message(FATAL_ERROR "${name} \"${value}\" is not a web address; "
      "give one such as https://school.example/xyscope (no quotes, backslashes or angle brackets)")
  endif()
  # The manuals may break an address after / . - ? & = _ ~ # +, and have 66
  # columns for it at a width of 80; a longer stretch could not be broken.
  string(REPEAT "[^-/.?&=_~#+]" 61 stretch)
  if(value MATCHES "${stretch}")
    message(FATAL_ERROR "${name} \"${value}\" has more than 60 bytes in a row with none of / . - ? & = _ ~ # + "
      "in them, where the manuals could break the line")
  endif()
endfunction()

_xyscope_check_url(XYSCOPE_HOMEPAGE "${XYSCOPE_HOMEPAGE}")
_xyscope_check_url(XYSCOPE_BUGTRACKER "${XYSCOPE_BUGTRACKER}")
_xyscope_check_url(XYSCOPE_SCREENSHOTS "${XYSCOPE_SCREENSHOTS}")
# The screenshots' addresses are the folder, a slash and the file's name.
string(REGEX REPLACE "/+$" "" XYSCOPE_SCREENSHOTS_FOLDER "${XYSCOPE_SCREENSHOTS}")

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

# The address is plain ASCII (a Cyrillic domain in its xn-- form).
if(NOT XYSCOPE_MAINTAINER MATCHES "^[^<>]*[^ <>] <[A-Za-z0-9._%+'-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+>$")
  message(FATAL_ERROR "XYSCOPE_MAINTAINER \"${XYSCOPE_MAINTAINER}\" is not \"Name <address>\", "
    "for example \"Physics Department <physics@school.example>\" (the address in ASCII, a Cyrillic domain "
    "in its xn-- form)")
endif()
# The name is a mail address's display name in the control files, which
# dpkg and lintian read by the mail rules: quotes in pairs, and none of the
# characters that would end or split it there.
string(REGEX REPLACE "^(.*) <.*>$" "\\1" _name "${XYSCOPE_MAINTAINER}")
string(REGEX REPLACE "[^\"]" "" _quotes "${_name}")
string(LENGTH "${_quotes}" _quotes)
math(EXPR _odd "${_quotes} % 2")
if(_name MATCHES "[],;:@()[\\]" OR _odd OR _name MATCHES "^ ")
  message(FATAL_ERROR "XYSCOPE_MAINTAINER \"${XYSCOPE_MAINTAINER}\" has a name that a control file cannot carry: "
    "give it without , ; : @ ( ) [ ] or a backslash, with quotes in pairs, and no space first")
endif()
string(REGEX REPLACE "^.*<(.*)>$" "\\1" XYSCOPE_MAINTAINER_EMAIL "${XYSCOPE_MAINTAINER}")

# The same values written for XML (the metainfo) and for roff (the manuals).
foreach(var IN ITEMS XYSCOPE_HOMEPAGE XYSCOPE_BUGTRACKER XYSCOPE_SCREENSHOTS_FOLDER XYSCOPE_MAINTAINER)
  set(v "${${var}}")
  string(REPLACE "&" "&amp;" v "${v}")
  string(REPLACE "<" "&lt;" v "${v}")
  string(REPLACE ">" "&gt;" v "${v}")
  set(${var}_XML "${v}")
  # In roff a backslash is \e and a hyphen \-, and \: lets an address
  # break after a separator (past its scheme).
  set(v "${${var}}")
  string(REPLACE "\\" "\\e" v "${v}")
  string(REPLACE "-" "\\-" v "${v}")
  if(v MATCHES "^(https?://)(.*)$")
    set(scheme "${CMAKE_MATCH_1}")
    set(v "${CMAKE_MATCH_2}")
    foreach(separator IN ITEMS / . - ? & = _ ~ "#" +)
      string(REPLACE "${separator}" "${separator}\\:" v "${v}")
    endforeach()
    set(v "${scheme}${v}")
  endif()
  set(${var}_ROFF "${v}")
endforeach()
# In C++ a question mark is \?, so that no ??= in the address is a trigraph.
string(REPLACE "?" "\\?" XYSCOPE_HOMEPAGE_CXX "${XYSCOPE_HOMEPAGE}")

if(CMAKE_SCRIPT_MODE_FILE)
  if(XYSCOPE_ADDRESS_OUT)
    # As hexadecimal UTF-8, which no value can break.
    set(out "")
    foreach(var IN ITEMS XYSCOPE_HOMEPAGE XYSCOPE_BUGTRACKER XYSCOPE_SCREENSHOTS XYSCOPE_MAINTAINER)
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
