// Starts the floor's module and hands it the canvas to paint; every key
// then puts the same picture on the canvas again, the least a page can do
// to show a frame for a key.
(function () {
  "use strict";
  const context = document.getElementById("screen").getContext("2d", { alpha: false });
  let image = null;
  createMinCanvas({
    wasmBinary: xyscopeModule(),
    paint(bytes) {
      image = new ImageData(new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.length), 640, 480);
      context.putImageData(image, 0, 0);
    },
  });
  document.addEventListener("keydown", (event) => {
    event.preventDefault();
    if (image) context.putImageData(image, 0, 0);
  });
})();
