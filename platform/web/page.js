// The page around the program: it scales the canvas to a whole factor, shows
// the console area, and starts (or restarts) an instance of the program.
// Runs after the build's createXyscope factory in the same script.
(function () {
  "use strict";
  const W = 640;
  const H = 480;
  const body = document.body;
  const below = document.getElementById("below");
  const keysLine = document.getElementById("keys");
  const hint = document.getElementById("hint");
  const consoleArea = document.getElementById("console");
  const status = document.getElementById("status");
  const statusText = document.getElementById("status-text");
  const restart = document.getElementById("restart");
  let canvas = document.getElementById("screen");

  // The largest whole number of device pixels per screen pixel that fits,
  // so every dot is a crisp square; below 1:1 the frame shrinks to fit. The
  // frame's corner sits on a device pixel too, or the browser would round
  // its place and shift the picture by one device pixel.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const roomW = document.documentElement.clientWidth;
    const belowH = below.offsetHeight;
    const roomH = window.innerHeight - belowH;
    const k = Math.floor(Math.min((roomW * ratio) / W, (roomH * ratio) / H));
    const scale = k >= 1 ? k / ratio : Math.max(0.1, Math.min(roomW / W, roomH / H));
    const w = W * scale;
    const h = H * scale;
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
    canvas.style.marginLeft = onDevicePixel(Math.floor((roomW - w) / 2), ratio) + "px";
    canvas.style.marginTop = onDevicePixel(Math.floor((roomH - h) / 2), ratio) + "px";
    // With the screen closed, the console area takes its place in the middle.
    below.style.marginTop = canvas.hidden ? Math.max(0, Math.floor(roomH / 2)) + "px" : "0";
  }

  // The whole CSS length nearest to css that is a whole number of device pixels.
  function onDevicePixel(css, ratio) {
    for (let d = 0; d < 16; d++) {
      for (const c of [css - d, css + d]) {
        if (c >= 0 && Math.abs(c * ratio - Math.round(c * ratio)) < 1e-6) return c;
      }
    }
    return Math.max(0, css);
  }

  // Puts one of the page's messages in place of the program: "nowasm" when
  // the module cannot start, "stopped" when it ends before its farewell.
  function showMessage(which, detail) {
    body.dataset.state = which;
    canvas.hidden = true;
    below.hidden = true;
    document.getElementById(which).hidden = false;
    if (detail) document.getElementById(which + "-detail").textContent = String(detail);
  }
  const showNoWasm = (detail) => showMessage("nowasm", detail);

  // The runtime ended, aborted or threw while the program had not said its
  // farewell: a page that looks alive but answers no key must not be left.
  function failed(detail) {
    const state = body.dataset.state;
    if (state === "ended" || state === "nowasm" || state === "stopped") return;
    showMessage(state === "running" ? "stopped" : "nowasm", detail);
  }

  // What one instance of the program calls (platform/web/web_backend.cpp).
  function host(screen) {
    let context = null;
    let image = null;
    // A browser may drop a canvas's pixels (memory pressure) and restore it
    // blank; the frame in the module's memory is always whole, so put it all.
    screen.addEventListener("contextrestored", () => { if (image) context.putImageData(image, 0, 0); });
    return {
      open() {
        context = screen.getContext("2d", { alpha: false });
        if (!context) return false;
        screen.hidden = false;
        body.dataset.state = "running";
        return true;
      },
      close() {
        context.fillStyle = "#000";
        context.fillRect(0, 0, W, H);
        screen.hidden = true;
        layout();
      },
      // Puts the rectangle (x, y, w, h) of the frame in buffer at offset.
      present(buffer, offset, length, x, y, w, h) {
        if (!image) afterFirstFrame(screen);
        // One ImageData over the module's memory, which never grows.
        if (!image || image.data.buffer !== buffer) {
          image = new ImageData(new Uint8ClampedArray(buffer, offset, length), W, H);
        }
        context.putImageData(image, 0, 0, x, y, w, h);
      },
      line(text) {
        consoleArea.hidden = false;
        consoleArea.append(text + "\n");
        layout();
      },
      diagnostic(text) {
        console.error(text);
        this.line(text);
      },
      ended(code) {
        screen.classList.add("ended");
        hint.hidden = true;
        keysLine.hidden = true;
        statusText.textContent = "Программа завершена (код " + code + ")";
        status.hidden = false;
        body.dataset.exitCode = String(code);
        body.dataset.state = "ended";
        layout();
        restart.focus();
      },
    };
  }

  // The size, the focus and the key line wait until the first frame is on
  // the canvas (the frame waits for no font), but come before it is shown.
  function afterFirstFrame(screen) {
    Promise.resolve().then(() => {
      if (body.dataset.state !== "running") return;
      keysLine.hidden = false;
      layout();
      screen.focus();
    });
  }

  // A fresh canvas and a fresh instance: nothing of an ended run remains.
  let run = 0;
  function start() {
    const mine = ++run;
    const fail = (what) => { if (mine === run) failed(what); };
    const fresh = canvas.cloneNode(false);
    fresh.classList.remove("ended");
    canvas.replaceWith(fresh);
    canvas = fresh;
    canvas.addEventListener("blur", () => { hint.hidden = body.dataset.state !== "running"; });
    canvas.addEventListener("focus", () => { hint.hidden = true; });
    consoleArea.textContent = "";
    consoleArea.hidden = true;
    status.hidden = true;
    keysLine.hidden = true;
    delete body.dataset.exitCode;
    body.dataset.state = "loading";
    createXyscope({
      xyscope: host(canvas),
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
      onAbort: (what) => fail("abort: " + what),
      onExit: (code) => fail("the runtime ended with code " + code),
    }).catch(fail);
  }

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    showNoWasm("");
    return;
  }
  // Everything that runs on this page is the program and this script, so an
  // error nobody caught means the program has stopped.
  window.addEventListener("error", (event) => failed(event.error || event.message));
  window.addEventListener("unhandledrejection", (event) => failed(event.reason));
  document.getElementById("reload").addEventListener("click", () => location.reload());
  restart.addEventListener("click", start);
  window.addEventListener("resize", layout);
  start();
})();
