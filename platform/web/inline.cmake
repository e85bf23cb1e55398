# Writes one self-contained HTML page: the shell with the scripts inlined.
# cmake -DSHELL=page.html -DSCRIPTS="a.js;b.js" [-DFIRST=probes.js] -DOUT=out.html -P inline.cmake
# FIRST, when given, gets a script element of its own before the others, so
# that it has run before their global names are declared.
file(READ "${SHELL}" page)
function(inline_scripts out)
  set(script "")
  foreach(js IN LISTS ARGN)
    file(READ "${js}" text)
    # Inside a script element these would end it or open an HTML comment; in
    # JavaScript the escaped forms mean the same.
    string(REPLACE "</script" "<\\/script" text "${text}")
    string(REPLACE "<!--" "<\\!--" text "${text}")
    string(APPEND script "${text}\n")
  endforeach()
  set(${out} "${script}" PARENT_SCOPE)
endfunction()
inline_scripts(script ${SCRIPTS})
if(FIRST)
  inline_scripts(first ${FIRST})
  set(script "${first}</script>\n<script>\n${script}")
endif()
string(REPLACE "@XYSCOPE_SCRIPT@" "${script}" page "${page}")
file(WRITE "${OUT}.tmp" "${page}")
file(RENAME "${OUT}.tmp" "${OUT}")
