# xyscope_web_page(TARGET PAGE SHELL SCRIPTS...): links TARGET as one
# JavaScript file with the WebAssembly inside it, and writes PAGE, the HTML
# SHELL with that script and SCRIPTS inlined. Every page of the project (the
# program's, and the benchmark's floor) is built by it, the same way, each
# with its test build beside it, NAME-probed.html, whose script starts with
# the probes of tests/web/probes.js; the page that ships carries none.
set(XYSCOPE_WEB_DIR "${CMAKE_CURRENT_LIST_DIR}" CACHE INTERNAL "platform/web, for xyscope_web_page")
# The page's icon: the package's own, at the size a browser tab shows.
set(XYSCOPE_WEB_ICON "${CMAKE_CURRENT_LIST_DIR}/../../data/icons/32x32/io.github.xyscope.Xyscope.png" CACHE INTERNAL "")

# The linked script is minified by terser (Debian's package of that name):
# emcc alone only drops its whitespace, as Closure, which would do the rest,
# is not in Debian's emscripten.
find_program(XYSCOPE_TERSER terser)
if(NOT XYSCOPE_TERSER)
  message(FATAL_ERROR "terser not found: the page's script is minified with it (Debian's package terser; scripts/web.sh installs it)")
endif()

function(xyscope_web_page target page shell)
  set(scripts "$<TARGET_FILE:${target}>" ${ARGN})
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  # Debian's emcc and terser find Debian's acorn and terser's own modules
  # only through NODE_PATH where node is not Debian's; the link sets it, so
  # a plain cmake --build works as well as scripts/web.sh.
  set(node_env "")
  if(EXISTS /usr/share/nodejs)
    set(node_path "$ENV{NODE_PATH}")
    if(NOT node_path MATCHES "^/usr/share/nodejs")
      string(PREPEND node_path "/usr/share/nodejs:")
    endif()
    set(node_env "${CMAKE_COMMAND};-E;env;NODE_PATH=${node_path}")
    set_target_properties(${target} PROPERTIES CXX_LINKER_LAUNCHER "${node_env}")
  endif()
  # Local names shortened and dead branches dropped; what the page and the
  # module call by name stays.
  set(js "$<TARGET_FILE:${target}>")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${node_env} "${XYSCOPE_TERSER}" "${js}" --compress passes=2 --mangle --output "${js}.min"
    COMMAND ${CMAKE_COMMAND} -E rename "${js}.min" "${js}"
    VERBATIM)
  # A small runtime: no file system, the small allocator, only the Module
  # fields a page passes in, no eval.
  #
  # noExitRuntime must stay on the field list although no page passes it.
  # Since emscripten 3.1.47 the runtime's keep-alive flag exists only when
  # it is listed; without it, the keep-alive test is a counter that Asyncify
  # does not raise when main unwinds at its first key wait. The runtime then
  # takes that unwinding for the end of main, stops, and the page shows its
  # first frame but answers no key. Listed, the flag defaults to true on
  # 3.1.6 and on 3.1.69 alike, so the two toolchains build the page
  # with these same options. onExit lets the page see a runtime that ends
  # anyway, and say so.
  #
  # The link optimizes for size (-Oz; binaryen's wasm-opt), over code
  # compiled for speed: that module is the smallest of the ways tried
  # (compiling -Os or -Oz made it larger, Asyncify instrumenting more of
  # the functions that are no longer inlined). TEXTDECODER=2: every browser
  # with WebAssembly has TextDecoder, so the glue carries no decoder of its
  # own. WASM_ASYNC_COMPILATION=0: the module, a few dozen KB, is compiled
  # and run inside the page's script, so its first frame is on the canvas
  # before the browser lays out or paints the page at all, with no fetch of
  # its data: address and no tasks between.
  target_link_options(${target} PRIVATE -Oz -sTEXTDECODER=2 -sWASM_ASYNC_COMPILATION=0
    -sSINGLE_FILE=1 -sMODULARIZE=1 -sENVIRONMENT=web -sFILESYSTEM=0 -sEXIT_RUNTIME=0
    -sINITIAL_MEMORY=4MB -sTOTAL_STACK=256KB -sALLOW_MEMORY_GROWTH=0 -sMALLOC=emmalloc
    "-sINCOMING_MODULE_JS_API=[print,printErr,onAbort,onExit,noExitRuntime]" -sDYNAMIC_EXECUTION=0)
  add_custom_command(OUTPUT "${page}"
    COMMAND ${CMAKE_COMMAND} "-DSHELL=${shell}" "-DSCRIPTS=${scripts}" "-DICON=${XYSCOPE_WEB_ICON}" "-DOUT=${page}"
            -P "${XYSCOPE_WEB_DIR}/inline.cmake"
    DEPENDS ${target} "${shell}" ${ARGN} "${XYSCOPE_WEB_DIR}/inline.cmake" "${XYSCOPE_WEB_ICON}"
    COMMENT "Writing ${page}" VERBATIM)
  add_custom_target(${target}_page ALL DEPENDS "${page}")
  # The test build beside it: the same page with the tests' probes run first.
  get_filename_component(dir "${page}" DIRECTORY)
  get_filename_component(name "${page}" NAME_WE)
  set(probed "${dir}/${name}-probed.html")
  set(probes "${PROJECT_SOURCE_DIR}/tests/web/probes.js")
  add_custom_command(OUTPUT "${probed}"
    COMMAND ${CMAKE_COMMAND} "-DSHELL=${shell}" "-DSCRIPTS=${scripts}" "-DFIRST=${probes}" "-DICON=${XYSCOPE_WEB_ICON}"
            "-DOUT=${probed}"
            -P "${XYSCOPE_WEB_DIR}/inline.cmake"
    DEPENDS ${target} "${shell}" ${ARGN} "${probes}" "${XYSCOPE_WEB_DIR}/inline.cmake" "${XYSCOPE_WEB_ICON}"
    COMMENT "Writing ${probed}" VERBATIM)
  add_custom_target(${target}_probed_page ALL DEPENDS "${probed}")
endfunction()
