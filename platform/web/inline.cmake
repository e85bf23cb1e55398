# Writes one self-contained HTML page: the shell with the scripts inlined.
# cmake -DSHELL=page.html -DSCRIPTS="a.js;b.js" -DOUT=out.html -P inline.cmake
file(READ "${SHELL}" page)
set(script "")
foreach(js IN LISTS SCRIPTS)
  file(READ "${js}" text)
  # Inside a script element these would end it or open an HTML comment; in
  # JavaScript the escaped forms mean the same.
  string(REPLACE "</script" "<\\/script" text "${text}")
  string(REPLACE "<!--" "<\\!--" text "${text}")
  string(APPEND script "${text}\n")
endforeach()
string(REPLACE "@XYSCOPE_SCRIPT@" "${script}" page "${page}")
file(WRITE "${OUT}.tmp" "${page}")
file(RENAME "${OUT}.tmp" "${OUT}")
