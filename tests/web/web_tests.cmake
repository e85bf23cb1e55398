# The page's tests in each browser engine: labels "web" and "web.ENGINE",
# names "web.ENGINE.TEST". They open the page that scripts/web.sh builds
# (XYSCOPE_WEB_PAGE) and its test build beside it, and need the engine,
# node and the npm packages of tests/web (npm ci); scripts/test.sh provides
# all of them. Without them a test is skipped, and outside CI only.
set(XYSCOPE_WEB_PAGE "${PROJECT_SOURCE_DIR}/build-web/xyscope.html" CACHE FILEPATH "The page the web tests open")
find_program(XYSCOPE_NODE NAMES node nodejs)
if(NOT XYSCOPE_NODE)
  message(STATUS "node not found: the web tests are left out")
  return()
endif()

set(WEB_ENGINES chromium firefox webkit)
# Each file of tests and the names of its tests, as the file declares them.
set(WEB_TEST_FILES page classroom sound)
set(WEB_TESTS_page
  "canvas frames equal the golden frames, one after another"
  "canvas frames equal the formulas' for each key sequence"
  "a burst of 2,000 keys sent without delay ends on the exact final frame"
  "keys that arrive together are all handled, and only the last frame is presented"
  "Esc shows both farewell lines and code 0, and restart gives the default frame"
  "Ctrl+Pause writes ^C and ends with code 255, leaving the last frame greyed"
  "from its first frame on, the page asks for no animation frame and no timer, idle or after keys"
  "a key whose name is not ASCII, or longer than its field, reaches the program by its code"
  "arrow keys, Page Down, End and Space do not scroll the page"
  "with Shift held, the arrows, Home and End do what they do alone, and scroll nothing"
  "the canvas has the keys on load, and only while it has the focus"
  "the frame is scaled by a whole factor where that nearly fills the room, else to fit, with crisp pixels"
  "a page whose canvas has no 2D context meets the guard and ends with code 1"
  "without WebAssembly the page says so in Russian and English"
  "without JavaScript the page says so in Russian and English"
  "the page that ships carries no probes, and is the test page without them"
)
# The page as a class meets it: stops said in words, served over http, the
# room at classroom window sizes, buttons, full screen, links and saving.
set(WEB_TESTS_classroom
  "an error that stops the running program is said in words, with a way to reload"
  "a runtime that ends before the farewell is said in words"
  "the farewell is no failure: after Esc the page shows the end, not a stop"
  "nothing scrolls and the hint stays in view at every window size"
  "on each classroom screen the picture covers most of the limiting side, its lines are readable, and the buttons change it"
  "buttons tapped with touch and clicked with the mouse give the keys' frames, and leave the canvas the keys"
  "a held button repeats its key, and the frame after release is for the presses it reports"
  "a held button stops repeating when the tab is hidden or the window loses the focus"
  "a held touch on a button repeats and stops when the finger lifts"
  "the Exit button ends the program with its farewell"
  "the button and Alt+Enter enter and leave full screen, and there Esc ends the program"
  "Alt+Enter held down toggles full screen once"
  "a change of device pixel ratio alone lays the picture out again"
  "where the browser cannot put the page in full screen, there is no button for it and the page fills the window"
  "the live region holds the two label lines after keys"
  "axe-core finds nothing on the page, running, unfocused, with the keys dialog open and ended"
  "every target is 24 CSS px at least, and each control the Tab key reaches shows its focus, in view and uncovered"
  "the keys dialog says every key in Russian, closes with Esc, Enter or its button, and gives the picture its keys back"
  "the saved picture is the frame, pixel for pixel, named by its settings"
  "an address with #y=amplitude,multiplier,phase shows that figure, reached by the fewest keys"
  "an address whose figure cannot be read or reached shows the default frame and says so"
  "the restart button starts from the defaults, with the link's fragment cleared"
  "long notes wrap, and every line of them is seen"
  "the link button puts the figure in the address, and the address opens to the same frame"
  "from a file, the link's note says so, and the page saved with its figure opens on that frame anywhere"
  "printing gives one A4 page with the frame pixel for pixel, its lines, settings and link as text, and no buttons or focus mark"
  "served over http, the page asks for nothing more and logs no error"
  "under a content policy that forbids what it needs, the page says it cannot start"
)
# The sound: the page's own graph offline against the signals' formulas,
# and the «Звук» button on the running page.
set(WEB_TESTS_sound
  "the page's sound graph, rendered offline, sounds each setting as its formulas"
  "the sound button toggles, off by default, and nothing sounds before a gesture"
  "with the sound off again the page is idle, and while on it asks for no timers or frames"
  "a key sets the new wave before the next animation frame, and the note says why Y is silent"
)
foreach(engine IN LISTS WEB_ENGINES)
  foreach(file IN LISTS WEB_TEST_FILES)
    foreach(name IN LISTS WEB_TESTS_${file})
      string(REPLACE " " "_" id "${name}")
      string(REGEX REPLACE "[^A-Za-z0-9_.,-]" "" id "${id}")
      add_test(NAME "web.${engine}.${id}"
        COMMAND ${XYSCOPE_NODE} ${CMAKE_CURRENT_LIST_DIR}/${file}.test.mjs ${engine} $<TARGET_FILE:xyscope-render>
                ${XYSCOPE_WEB_PAGE} "${name}")
      set_tests_properties("web.${engine}.${id}" PROPERTIES LABELS "web;web.${engine}" SKIP_RETURN_CODE 77 TIMEOUT 300
        ENVIRONMENT "PYTHON=${Python3_EXECUTABLE}")
    endforeach()
  endforeach()
endforeach()
