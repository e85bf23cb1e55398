// The test build's probes: counts what the page schedules and when it puts a
// frame on the canvas, for the page's tests and benchmarks in every engine.
// The build puts this file first in the test page's script, so it runs
// before the program and the page; the page that ships carries none of it.
// The address's query can bring a fault first, to show how the page meets it:
//   ?without=2d           the canvas has no 2D context
//   ?without=webassembly  the browser has no WebAssembly
//   ?without=fullscreen   no element can go full screen
//   ?fault=present        the second frame's putImageData throws, inside
//                         the running program
//   ?fault=exit           window.__endRuntime() makes the runtime report its
//                         end through onExit, as one does whose main has
//                         unwound with nothing keeping it alive
(function () {
  "use strict";
  // scheduledBeforeFrame: the timers and animation frames asked for before
  // the first frame was put.
  const probe = { timers: 0, frames: 0, lastScheduled: 0, scheduledBeforeFrame: 0, presents: [], keys: [], lastKey: 0 };
  window.__probe = probe;
  for (const name of ["setTimeout", "setInterval", "requestAnimationFrame", "requestIdleCallback"]) {
    const original = window[name];
    if (!original) continue;
    window[name] = function (...args) {
      if (name === "requestAnimationFrame") probe.frames++;
      else probe.timers++;
      probe.lastScheduled = performance.now();
      return original.apply(this, args);
    };
  }
  // Every audio context the page makes, in probe.audio; an offline one
  // (the tests' own) is not among them.
  probe.audio = [];
  const RealAudioContext = window.AudioContext;
  if (RealAudioContext) {
    window.AudioContext = class extends RealAudioContext {
      constructor(...args) {
        super(...args);
        probe.audio.push(this);
      }
    };
  }
  // Each sound graph the page builds on an audio context (sound.js), in
  // probe.sounds; those of the tests' offline contexts are not among them.
  probe.sounds = [];
  let soundFactory;
  Object.defineProperty(window, "xyscopeSound", {
    configurable: true,
    get: () => soundFactory,
    set: (f) => {
      soundFactory = Object.assign((context) => {
        const graph = f(context);
        if (!(context instanceof OfflineAudioContext)) probe.sounds.push(graph);
        return graph;
      }, f);
    },
  });
  const query = new URLSearchParams(location.search);
  const fault = query.get("fault");
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (fault === "present" && probe.presents.length === 1) throw new Error("the canvas went away");
    const result = put.apply(this, args);
    if (probe.presents.length === 0) probe.scheduledBeforeFrame = probe.timers + probe.frames;
    probe.presents.push(performance.now());
    return result;
  };
  window.addEventListener("keydown", (event) => {
    probe.lastKey = performance.now();
    probe.keys.push(event.timeStamp);
  }, true);
  const without = query.get("without");
  if (without === "2d") HTMLCanvasElement.prototype.getContext = () => null;
  if (without === "webassembly") delete window.WebAssembly;
  if (without === "fullscreen") {
    // As Safari on an iPhone: no element goes full screen.
    delete Element.prototype.requestFullscreen;
    Object.defineProperty(Document.prototype, "fullscreenEnabled", { get: () => false });
  }
  // The program's script declares createXyscope after this one has run.
  // Each instance it makes is seen here, and handed to the tests:
  //   window.__endRuntime()     with ?fault=exit, makes the runtime report
  //                             its end, as above
  //   window.__host             the page's host object that the instance calls
  let factory;
  Object.defineProperty(window, "createXyscope", {
    configurable: true,
    get: () => (options) => {
      window.__host = options.xyscope;
      // The settings the instance reports after its frames, counted.
      const settings = options.xyscope.settings;
      probe.settings = 0;
      options.xyscope.settings = (...args) => {
        probe.settings++;
        return settings(...args);
      };
      if (fault === "exit") window.__endRuntime = () => options.onExit(0);
      return factory(options);
    },
    set: (f) => { factory = f; },
  });
})();
