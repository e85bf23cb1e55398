// The test build's probes: counts what the page schedules and when it puts a
// frame on the canvas, for the page's tests and benchmarks in every engine.
// The build puts this file first in the test page's script, so it runs
// before the program and the page; the page that ships carries none of it.
// "?without=2d" or "?without=webassembly" in the address takes that away
// before the page starts, to show how the page meets its absence.
(function () {
  "use strict";
  const probe = { timers: 0, frames: 0, presents: [], keys: [], lastKey: 0 };
  window.__probe = probe;
  for (const name of ["setTimeout", "setInterval", "requestAnimationFrame", "requestIdleCallback"]) {
    const original = window[name];
    if (!original) continue;
    window[name] = function (...args) {
      if (name === "requestAnimationFrame") probe.frames++;
      else probe.timers++;
      return original.apply(this, args);
    };
  }
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    probe.presents.push(performance.now());
    return result;
  };
  window.addEventListener("keydown", (event) => {
    probe.lastKey = performance.now();
    probe.keys.push(event.timeStamp);
  }, true);
  const without = new URLSearchParams(location.search).get("without");
  if (without === "2d") HTMLCanvasElement.prototype.getContext = () => null;
  if (without === "webassembly") delete window.WebAssembly;
})();
