// The page's Asyncify runtime, in place of Emscripten's: linked with
// --js-library, which the runtime's own library gives way to.
//
// The module is instrumented by binaryen's Asyncify pass as before
// (ASYNCIFY_ONLY), and the key wait is done with its four calls, in
// web_backend.cpp: xy_wait_key unwinds the program to the JavaScript that
// called main and the keydown handler rewinds it. Emscripten's runtime would
// also wrap every export of the module in a function that tracks the calls
// in an array, and make each wait allocate a data block, build closures and
// free the block again. A key's frame is made in an event handler that the
// engine runs cold, a key at a time, so all of that showed in the time from
// the key to its frame. Here the exports are the module's own functions.
mergeInto(LibraryManager.library, {
  // The wait's four calls, which the module imports from "asyncify" and the
  // Asyncify pass replaces by its own code; named here only so that the
  // link finds them, and never called.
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
