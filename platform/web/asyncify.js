// The page's Asyncify runtime, in place of Emscripten's: linked with
// --js-library, which the runtime's own library gives way to.
//
// The module is instrumented by binaryen's Asyncify pass (ASYNCIFY_ONLY),
// and the key wait is done inside it, in web_backend.cpp: the module
// imports the pass's four calls from "asyncify", and the pass puts its own
// code in their place. The wait unwinds the program back to where it was
// started or resumed, and the keydown handler's resume rewinds it, with no
// JavaScript in between. Emscripten's runtime would also wrap every export
// of the module in a function that tracks the calls in an array, and make
// each wait allocate a data block, build closures and free the block
// again. A key's frame is made in an event handler that the engine runs
// cold, a key at a time, so all of that showed in the time from the key to
// its frame. Here the exports are the module's own functions.
mergeInto(LibraryManager.library, {
  // The four calls, named here only so that the link finds them: the pass
  // leaves no import of them in the module, and nothing calls these.
  start_unwind: function() {},
  stop_unwind: function() {},
  start_rewind: function() {},
  stop_rewind: function() {},
  $Asyncify__deps: [],
  $Asyncify: {
    instrumentWasmExports: function(exports) {
      return exports;
    },
  },
});
