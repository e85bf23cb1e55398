// The page around the program: it gives the picture the room the viewport
// allows, turns the page's buttons and links into the program's own key
// presses, mirrors the label lines as text, sounds the two signals when
// asked, and starts (or restarts) an instance of the program. Runs after
// the build's createXyscope factory, module.js's xyscopeModule and
// sound.js's xyscopeSound in the same script.
(function () {
  "use strict";
  // The page as it came, before this script changed anything: what a saved
  // page with a figure is made from.
  const pristine = "<!DOCTYPE html>\n" + document.documentElement.outerHTML;
  const W = 640;
  const H = 480;
  // Around the picture: its focus outline and a little air.
  const MARGIN = 4;
  // A held button repeats as a held key does.
  const REPEAT_DELAY_MS = 500;
  const REPEAT_EVERY_MS = 50;
  const body = document.body;
  const $ = (id) => document.getElementById(id);
  const room = $("room");
  const picture = $("picture");
  const panel = $("panel");
  const hint = $("hint");
  const note = $("note");
  const labels = $("labels");
  const endArea = $("end");
  const consoleArea = $("console");
  const status = $("status");
  const statusText = $("status-text");
  const restart = $("restart");
  const fullscreenButton = $("fullscreen");
  const soundButton = $("sound");
  let canvas = $("screen");
  // The Y settings of the frame on the screen, as the program hands them
  // over with each frame: { amplitude, multiplier, phase }.
  let shownSettings = null;

  // The picture's size for a room: the largest whole number of device
  // pixels per screen pixel when that fills at least 90% of the room the
  // fitting size would, so every dot is a crisp square; otherwise the
  // fitting size itself, on whole device pixels, sampled nearest-neighbour.
  function pictureSize(roomW, roomH, ratio) {
    const fit = Math.max(0.05, Math.min(roomW / W, roomH / H));
    const k = Math.floor(Math.min((roomW * ratio) / W, (roomH * ratio) / H) + 1e-9);
    if (k >= 1 && k / ratio >= 0.9 * fit) return { w: (W * k) / ratio, h: (H * k) / ratio };
    return { w: Math.floor(W * fit * ratio) / ratio, h: Math.floor(H * fit * ratio) / ratio };
  }

  // Below this many CSS px per frame pixel the label lines on the picture
  // are too small to read, and show as text under it too.
  const READABLE_SCALE = 1.5;
  // The panel's densities, the roomiest first: a denser one is taken only
  // where it leaves the picture clearly larger.
  const DENSITIES = ["", "compact", "tight"];
  const DENSER_GAIN = 1.1;
  const stage = $("stage");

  // The picture's size in the room the current arrangement leaves it, with
  // the label lines under it where it is too small to read them.
  function measure(ratio) {
    picture.style.flex = "";
    stage.style.flex = "";
    labels.className = "shown";
    let size = pictureSize(picture.clientWidth - 2 * MARGIN, picture.clientHeight - 2 * MARGIN, ratio);
    let lines = true;
    if (size.w / W >= READABLE_SCALE) {
      labels.className = "sr-only";
      const bare = pictureSize(picture.clientWidth - 2 * MARGIN, picture.clientHeight - 2 * MARGIN, ratio);
      if (bare.w / W >= READABLE_SCALE) {
        size = bare;
        lines = false;
      }
    }
    return { size, lines, fits: panelFits() };
  }

  // Whether all of the panel is inside it, with room for a button's focus
  // mark at its edges. (Its content is centred, and Firefox counts no
  // overflow past the top or left in scrollHeight.)
  const FOCUS_ROOM = 3;
  function panelFits() {
    const box = panel.getBoundingClientRect();
    const whole = room.getBoundingClientRect();
    if (box.bottom > whole.bottom + 1 || box.right > whole.right + 1) return false;
    for (const part of panel.children) {
      const r = part.getBoundingClientRect();
      if (r.height === 0) continue;
      if (r.top < box.top + FOCUS_ROOM || r.bottom > box.bottom - FOCUS_ROOM ||
          r.left < box.left + FOCUS_ROOM || r.right > box.right - FOCUS_ROOM) return false;
      if (part.scrollWidth > part.clientWidth + 1) return false;
    }
    return true;
  }

  // Puts the buttons beside the picture or under it, at the roomiest
  // density that leaves the picture large, whichever arrangement leaves it
  // larger, and places the picture in the middle of its room with its
  // corner on a device pixel (or the browser would round its place and
  // shift the picture by one device pixel). Under it, the picture, its
  // lines and the buttons keep together in the middle, with no gaps.
  function layout() {
    if (room.hidden) return;
    const ratio = window.devicePixelRatio || 1;
    const vw = room.clientWidth;
    const vh = room.clientHeight;
    let best = null;
    for (const density of DENSITIES) {
      for (const mode of vw >= vh ? ["beside", "under"] : ["under", "beside"]) {
        room.className = mode + (density ? " " + density : "");
        // Beside, the panel takes what a full-height picture leaves, or a
        // little more where its buttons need it.
        const room0 = vw - (vh * W) / H;
        const widths = mode === "beside" ? [room0, room0 * 1.25, room0 * 1.5] : [null];
        for (const width of widths) {
          panel.style.width = width === null ? "" : Math.min(416, Math.max(density ? 150 : 208, width)) + "px";
          const m = measure(ratio);
          const gain = best && density !== best.density ? DENSER_GAIN : 1;
          const better = !best || (m.fits && !best.fits) || (m.fits === best.fits && m.size.w > best.size.w * gain + 0.5);
          if (better) best = { ...m, mode, density, width: panel.style.width, className: room.className };
        }
      }
    }
    room.className = best.className;
    panel.style.width = best.width;
    labels.className = best.lines ? "shown" : "sr-only";
    const { w, h } = best.size;
    picture.style.flex = "0 0 " + (h + 2 * MARGIN) + "px";
    stage.style.flex = best.mode === "under" ? "none" : "";
    canvas.style.width = w + "px";
    canvas.style.height = h + "px";
    const left = onDevicePixel(Math.floor((picture.clientWidth - w) / 2), ratio);
    const top = onDevicePixel(MARGIN, ratio);
    canvas.style.left = left + "px";
    canvas.style.top = top + "px";
    // The picture's room is centred in the page, maybe off the device
    // pixels: the canvas makes up for it.
    const r = canvas.getBoundingClientRect();
    const off = (css) => (Math.round(css * ratio) - css * ratio) / ratio;
    if (off(r.x) !== 0) canvas.style.left = left + off(r.x) + "px";
    if (off(r.y) !== 0) canvas.style.top = top + off(r.y) + "px";
    body.dataset.scale = String((w * ratio) / W);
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

  // The note covers the hint, and either covers the intro.
  function sayWhatMatters() {
    const noted = note.textContent !== "";
    hint.classList.toggle("covered", hint.hidden || noted);
    $("intro").classList.toggle("covered", noted || !hint.hidden);
    note.classList.toggle("covered", !noted);
  }
  function setNote(text) {
    note.textContent = text;
    sayWhatMatters();
    // A note longer than the intro may need a roomier panel.
    if (!panelFits()) layout();
  }

  // Puts one of the page's messages in place of the program: "nowasm" when
  // the module cannot start, "stopped" when it ends before its farewell.
  function showMessage(which, detail) {
    stopRepeat();
    body.dataset.state = which;
    room.hidden = true;
    $(which).hidden = false;
    if (detail) $(which + "-detail").textContent = String(detail);
  }

  // The runtime ended, aborted or threw while the program had not said its
  // farewell: a page that looks alive but answers no key must not be left.
  function failed(detail) {
    const state = body.dataset.state;
    if (state === "ended" || state === "nowasm" || state === "stopped") return;
    showMessage(state === "running" ? "stopped" : "nowasm", detail);
  }

  // ---- Keys: the buttons, the links and the keyboard meet in one queue.

  // Queues the key press that the key with this KeyboardEvent.code gives,
  // through the canvas's own keydown handling.
  function press(code) {
    if (body.dataset.state !== "running") return false;
    canvas.dispatchEvent(new KeyboardEvent("keydown", { code, key: code, bubbles: true, cancelable: true }));
    return true;
  }

  // Holding a button repeats its key; the timer lives only while it is held.
  let held = null;
  function stopRepeat() {
    if (!held) return;
    clearTimeout(held.timer);
    clearInterval(held.timer);
    held.button.classList.remove("held");
    held = null;
  }
  function holdKey(button, pointerId) {
    stopRepeat();
    const code = button.dataset.code;
    if (!press(code)) return;
    button.dataset.presses = "1";
    button.classList.add("held");
    held = { button, pointerId, timer: 0 };
    if (code === "Escape") return;
    const mine = held;
    held.timer = setTimeout(() => {
      if (held !== mine) return;
      mine.timer = setInterval(() => {
        if (held !== mine || !press(code)) return stopRepeat();
        button.dataset.presses = String(Number(button.dataset.presses) + 1);
      }, REPEAT_EVERY_MS);
    }, REPEAT_DELAY_MS);
  }
  for (const button of document.querySelectorAll("button[data-code]")) {
    button.addEventListener("pointerdown", (event) => {
      if (event.button !== 0) return;
      // No focus moves: the canvas keeps the keyboard.
      event.preventDefault();
      try { button.setPointerCapture(event.pointerId); } catch { /* a pointer already gone */ }
      holdKey(button, event.pointerId);
    });
    for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) {
      button.addEventListener(type, (event) => { if (held && held.pointerId === event.pointerId) stopRepeat(); });
    }
    button.addEventListener("contextmenu", (event) => event.preventDefault());
    // Enter or Space on a button the keyboard reached: one press.
    button.addEventListener("click", (event) => { if (event.detail === 0) press(button.dataset.code); });
  }

  // The fewest key presses from one setting to another, or null when the
  // keys can never reach it. An amplitude step is 10 in 16 bits, so only
  // changes by an even number are reached: n Homes add d when 10n = d
  // (mod 2^16), that is n = (d/2) / 5 (mod 2^15), and 1/5 = 19661 there.
  function keysBetween(from, to) {
    const keys = [];
    const repeat = (n, code) => { for (let i = 0; i < n; i++) keys.push(code); };
    const d = (to.amplitude - from.amplitude) & 0xffff;
    if (d % 2 !== 0) return null;
    const homes = ((d / 2) * 19661) % 32768;
    if (homes <= 32768 - homes) repeat(homes, "Home");
    else repeat(32768 - homes, "End");
    const m = (to.multiplier - from.multiplier) & 0xffff;
    if (m <= 65536 - m) repeat(m, "ArrowLeft");
    else repeat(65536 - m, "ArrowRight");
    const p = (((to.phase - from.phase) % 12) + 12) % 12;
    if (p <= 12 - p) repeat(p, "ArrowUp");
    else repeat(12 - p, "ArrowDown");
    return keys;
  }

  // The address's fragment as text. One that is no valid percent-encoding
  // (a stray %) is taken as written, and so reads as no figure.
  function linkFragment() {
    const raw = location.hash.slice(1);
    try {
      return decodeURIComponent(raw);
    } catch {
      return raw;
    }
  }

  // An address ending in #y=amplitude,multiplier,phase shows that figure,
  // reached by the program's own keys; the frames between are not shown.
  function followLink(fallback = "") {
    const fragment = linkFragment() || fallback;
    if (!fragment) return;
    const m = /^y=(-?\d{1,5}),(-?\d{1,5}),(\d{1,2})$/.exec(fragment);
    const to = m && { amplitude: Number(m[1]), multiplier: Number(m[2]), phase: Number(m[3]) };
    const from = shownSettings;
    const int16 = (v) => v >= -32768 && v <= 32767;
    const keys = to && from && int16(to.amplitude) && int16(to.multiplier) && to.phase <= 11 && keysBetween(from, to);
    if (!keys) {
      setNote(
        "Ссылку «#" + fragment + "» не удалось прочитать: нужно #y=амплитуда,частота,фаза — чётная амплитуда " +
        "от −32768 до 32766, частота от −32768 до 32767 и фаза от 0 до 11. Показан рисунок по умолчанию.");
      return;
    }
    setNote("");
    for (const code of keys) press(code);
  }
  window.addEventListener("hashchange", () => followLink());

  // ---- The page's own controls.

  $("save").addEventListener("click", () => {
    const s = shownSettings;
    if (!s || canvas.hidden) return;
    canvas.toBlob((blob) => { if (blob) download(blob, figureName(s) + ".png"); }, "image/png");
  });

  // The address that opens on the figure of these settings.
  const figureAddress = (s) => location.href.split("#")[0] + `#y=${s.amplitude},${s.multiplier},${s.phase}`;

  // Opened from a file, the address works on this computer only: a copy of
  // the page that opens on the figure is what travels.
  const fromFile = location.protocol === "file:";
  const figureName = (s) => `xyscope-${s.amplitude}-${s.multiplier}-${s.phase}`;
  function pageWithFigure(s) {
    const figure = `y=${s.amplitude},${s.multiplier},${s.phase}`;
    return pristine.replace(/<main id="room"([^>]*)>/, (tag, rest) =>
      `<main id="room" data-figure="${figure}"${rest.replace(/ data-figure="[^"]*"/, "")}>`);
  }
  function download(blob, name) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    a.click();
    setTimeout(() => URL.revokeObjectURL(a.href), 0);
  }
  const savePage = $("save-page");
  savePage.addEventListener("pointerdown", (event) => event.preventDefault());
  savePage.addEventListener("click", () => {
    const s = shownSettings;
    if (s) download(new Blob([pageWithFigure(s)], { type: "text/html" }), figureName(s) + ".html");
  });

  // The printed page says the figure's settings and how to open it again.
  window.addEventListener("beforeprint", () => {
    const s = shownSettings;
    $("print-settings").textContent = s
      ? `Сигнал Y: амплитуда ${s.amplitude}, множитель частоты ${s.multiplier}, фаза ${s.phase} (двенадцатых оборота)`
      : "";
    $("print-link").textContent = !s ? "" : fromFile
      ? `Рисунок открывает страница ${figureName(s)}.html (кнопка «Сохранить страницу с этим рисунком»)`
      : "Ссылка на рисунок: " + figureAddress(s);
  });

  $("link").addEventListener("click", () => {
    const s = shownSettings;
    if (!s) return;
    const address = figureAddress(s);
    // In the address bar at once; the page does not follow its own link.
    history.replaceState(null, "", address);
    const fileNote = fromFile
      ? ". Страница открыта из файла, и ссылка откроется только на этом компьютере; чтобы передать рисунок, " +
        "сохраните страницу с ним: «Сохранить страницу с этим рисунком»."
      : "";
    if (fromFile && savePage.hidden) {
      savePage.hidden = false;
      layout();
    }
    const copied = () => setNote("Ссылка на рисунок скопирована: " + address + fileNote);
    const inBar = () => setNote("Ссылка на рисунок — в адресной строке: " + address + fileNote);
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(address).then(copied, inBar);
    else inBar();
  });

  // The keys, in a dialog. While it is open the keys are its own: Esc and
  // Enter close it and reach no further; then the picture has them again.
  const help = $("help");
  $("keys").addEventListener("pointerdown", (event) => event.preventDefault());
  $("keys").addEventListener("click", () => { if (!help.open) help.showModal(); });
  $("help-close").addEventListener("click", () => help.close());
  help.addEventListener("keydown", (event) => {
    if (event.key !== "Escape" && event.key !== "Enter") return;
    event.preventDefault();
    event.stopPropagation();
    help.close();
  });
  help.addEventListener("close", () => {
    if (body.dataset.state === "running") canvas.focus();
    else if (body.dataset.state === "ended") restart.focus();
  });

  // Full screen holds the picture and the buttons. Where the browser can
  // lock the keyboard, Esc reaches the program in full screen, as on the
  // desktop; elsewhere the browser takes the first Esc to leave it.
  const canFullscreen = document.fullscreenEnabled === true && typeof room.requestFullscreen === "function";
  fullscreenButton.hidden = !canFullscreen;
  function toggleFullscreen() {
    if (!canFullscreen) return;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    room.requestFullscreen({ navigationUI: "hide" }).then(() => {
      if (navigator.keyboard && navigator.keyboard.lock && body.dataset.state === "running") {
        navigator.keyboard.lock(["Escape"]).catch(() => {});
      }
    }, () => {});
  }
  fullscreenButton.addEventListener("pointerdown", (event) => event.preventDefault());
  fullscreenButton.addEventListener("click", toggleFullscreen);
  document.addEventListener("fullscreenchange", () => {
    const on = document.fullscreenElement === room;
    fullscreenButton.setAttribute("aria-pressed", String(on));
    fullscreenButton.firstChild.textContent = on ? "Обычный вид " : "Во весь экран ";
    if (!on && navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
    layout();
  });
  // The page's own keys, ahead of the program's. One listener that asks for
  // the key once: it runs before the program's handler at every key, and
  // each call into the browser there is on the key's way to its frame.
  document.addEventListener("keydown", (event) => {
    const key = event.key;
    if (key === "Enter") {
      // Alt+Enter toggles full screen, as in the desktop window, and is not
      // a key for the program.
      if (!event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      // Held down, it toggles once, as in the window.
      if (!event.repeat) toggleFullscreen();
    } else if (key === "Tab") {
      // Tab with the focus nowhere (after a click beside the picture) gives
      // the canvas the keys again, as the hint says, wherever the focus
      // last was.
      if (event.shiftKey || body.dataset.state !== "running") return;
      if (document.activeElement && document.activeElement !== body) return;
      event.preventDefault();
      canvas.focus();
    }
  }, true);
  for (const button of ["save", "link", "sound"]) $(button).addEventListener("pointerdown", (event) => event.preventDefault());

  // ---- The sound: off until the button turns it on, from that click, as
  // browsers let sound start only from a user's gesture. Off, there is no
  // audio context at all.

  const Audio = window.AudioContext || window.webkitAudioContext;
  soundButton.hidden = typeof Audio !== "function";
  // Before the first frame, the program's own defaults.
  const DEFAULT_Y = { amplitude: 100, multiplier: 1, phase: 0 };
  // { context, graph } while the sound is on.
  let sound = null;
  let silentNote = "";
  function sayWhySilent(why) {
    const text = why ? `Звук: канал Y молчит — ${why}.` : "";
    // Only the sound's own note is replaced; a link's stays.
    if (text !== silentNote && (note.textContent === silentNote || text)) setNote(text);
    silentNote = text;
  }
  function setSoundButton(on) {
    soundButton.setAttribute("aria-pressed", String(on));
  }
  function soundOn() {
    let context;
    try {
      // A browser that cannot run at the graph's rate runs at its own, where
      // the highest tones come out softer.
      try {
        context = new Audio({ latencyHint: "interactive", sampleRate: xyscopeSound.RATE });
      } catch {
        context = new Audio();
      }
      sound = { context, graph: xyscopeSound(context) };
      sound.graph.output.connect(context.destination);
    } catch (error) {
      if (context) context.close().catch(() => {});
      sound = null;
      setNote("Звук не включился: " + (error && error.message ? error.message : error));
      return;
    }
    // Started in the click itself; a browser that still holds it back lets
    // it go on resume, in the same gesture.
    if (context.state !== "running") context.resume().catch(() => {});
    setSoundButton(true);
    sayWhySilent(sound.graph.set(shownSettings || DEFAULT_Y));
  }
  // The sound fades out, and its context closes once it has: nothing of it
  // runs afterwards.
  function soundOff() {
    if (!sound) return;
    const { context, graph } = sound;
    sound = null;
    setSoundButton(false);
    sayWhySilent("");
    const close = () => { if (context.state !== "closed") context.close().catch(() => {}); };
    if (context.state === "running") graph.stop(close);
    else close();
  }
  soundButton.addEventListener("click", () => (sound ? soundOff() : soundOn()));

  // ---- One instance of the program.

  // What one instance of the program calls (platform/web/web_backend.cpp).
  function host(screen) {
    let context = null;
    let image = null;
    let shown = false;
    let listener = null;
    // A browser may drop a canvas's pixels (memory pressure) and restore it
    // blank; the frame in the module's memory is always whole, so put it all.
    screen.addEventListener("contextrestored", () => { if (image) context.putImageData(image, 0, 0); });
    return {
      // Hands each keydown on the canvas to onKey, in the capture phase so
      // that the program has it before the canvas's other listeners; onKey
      // itself keeps the browser from acting on the keys it takes. null
      // stops.
      keys(onKey) {
        if (listener) screen.removeEventListener("keydown", listener, true);
        listener = onKey;
        if (listener) screen.addEventListener("keydown", listener, true);
        return true;
      },
      // Black, as the program's pixels are when it opens the screen. A new
      // canvas is not: WebKit has no opaque canvases, and Chromium reads a
      // new one back as transparent until something is drawn on it.
      // The frame is the module's memory at offset, which never grows: one
      // ImageData over it serves every put.
      open(buffer, offset, length) {
        context = screen.getContext("2d", { alpha: false });
        if (!context) return false;
        image = new ImageData(new Uint8ClampedArray(buffer, offset, length), W, H);
        context.fillStyle = "#000";
        context.fillRect(0, 0, W, H);
        screen.hidden = false;
        body.dataset.state = "running";
        return true;
      },
      close() {
        context.fillStyle = "#000";
        context.fillRect(0, 0, W, H);
        screen.hidden = true;
      },
      // The settings of the frame just presented, the phase as its index;
      // the sound follows them at once.
      settings(amplitude, multiplier, phase) {
        shownSettings = { amplitude, multiplier, phase };
        if (sound) sayWhySilent(sound.graph.set(shownSettings));
      },
      // The text drawn on the frame just presented. A key changes one label
      // line or two, so the lines keep their elements and only a changed
      // line's text is replaced: the least work for the page's layout.
      text(lines) {
        const shown = lines.split("\n").filter((line) => line !== "");
        const kept = labels.children;
        if (kept.length !== shown.length) {
          labels.replaceChildren(...shown.map((line) => Object.assign(document.createElement("p"), { textContent: line })));
          return;
        }
        shown.forEach((line, i) => {
          if (kept[i].textContent !== line) kept[i].textContent = line;
        });
      },
      // Puts the frame: all of it, though a key changes a few thousand of
      // its pixels. In Firefox a put that covers the canvas costs some
      // 0.03 ms less than one of the box around the changes (probably as it
      // need not copy the canvas's last picture first). In Chromium and WebKit
      // it costs 0.07 and 0.04 ms more, as much as their floor pages'
      // puts, which are whole frames too.
      present() {
        if (!shown) {
          shown = true;
          afterFirstFrame(screen);
        }
        context.putImageData(image, 0, 0);
      },
      line(text) {
        endArea.hidden = false;
        consoleArea.hidden = false;
        consoleArea.append(text + "\n");
      },
      diagnostic(text) {
        console.error(text);
        this.line(text);
      },
      ended(code) {
        stopRepeat();
        soundOff();
        screen.classList.add("ended");
        hint.hidden = true;
        sayWhatMatters();
        statusText.textContent = "Программа завершена (код " + code + ")";
        endArea.hidden = false;
        status.hidden = false;
        body.dataset.exitCode = String(code);
        body.dataset.state = "ended";
        for (const button of panel.querySelectorAll("button")) button.disabled = button !== fullscreenButton && button.id !== "keys";
        if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
        restart.focus();
      },
    };
  }

  // The focus and a link's keys wait until the first frame is on the canvas
  // (the frame waits for no font), but come before it is shown.
  function afterFirstFrame(screen) {
    Promise.resolve().then(() => {
      if (body.dataset.state !== "running") return;
      layout();
      screen.focus();
      // A saved page carries its figure in its markup.
      followLink(room.dataset.figure || "");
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
    canvas.addEventListener("blur", () => {
      hint.hidden = body.dataset.state !== "running";
      sayWhatMatters();
    });
    canvas.addEventListener("focus", () => {
      hint.hidden = true;
      sayWhatMatters();
    });
    consoleArea.textContent = "";
    consoleArea.hidden = true;
    status.hidden = true;
    endArea.hidden = true;
    setNote("");
    for (const button of panel.querySelectorAll("button")) button.disabled = false;
    delete body.dataset.exitCode;
    body.dataset.state = "loading";
    room.hidden = false;
    // The module is compiled and started at once, in this call: by its
    // return the first frame is on the canvas, and the room is laid out
    // in the microtask after it (afterFirstFrame), once, before the browser
    // shows anything.
    try {
      const made = createXyscope({
        wasmBinary: xyscopeModule(),
        xyscope: host(canvas),
        print: (text) => console.log(text),
        printErr: (text) => console.error(text),
        onAbort: (what) => fail("abort: " + what),
        onExit: (code) => fail("the runtime ended with code " + code),
      });
      // A promise of the instance, or the instance itself with that
      // promise as its .ready, as Emscripten's runtimes differ.
      const ready = made && typeof made.then === "function" ? made : made && made.ready;
      if (ready) ready.catch(fail);
    } catch (error) {
      fail(error);
    }
    // A program that ended before any frame (a canvas without a 2D
    // context) shows its end in the room all the same.
    if (body.dataset.state !== "running") layout();
  }

  body.dataset.state = "loading";
  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    showMessage("nowasm", "");
    return;
  }
  // Everything that runs on this page is the program and this script, so an
  // error nobody caught means the program has stopped.
  window.addEventListener("error", (event) => failed(event.error || event.message));
  window.addEventListener("unhandledrejection", (event) => failed(event.reason));
  $("reload").addEventListener("click", () => location.reload());
  // Started again, the program starts from its defaults: an old link's
  // figure, in the address or in a saved page's markup, is left behind.
  restart.addEventListener("click", () => {
    if (location.hash) history.replaceState(null, "", location.href.split("#")[0]);
    delete room.dataset.figure;
    start();
  });
  window.addEventListener("resize", layout);
  // A window moved to a screen of another scale changes the device pixel
  // ratio and may keep its size: no resize comes then.
  (function watchRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener("change", () => {
      layout();
      watchRatio();
    }, { once: true });
  })();
  // A held button is let go with the page: no key repeats in a hidden tab
  // or a window in the background.
  document.addEventListener("visibilitychange", () => { if (document.hidden) stopRepeat(); });
  window.addEventListener("blur", stopRepeat);
  // The first layout does not wait for the fonts; text in them may need
  // another arrangement.
  if (document.fonts) document.fonts.addEventListener("loadingdone", layout);
  start();
})();
