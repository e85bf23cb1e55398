// Starts the floor's module and hands it the canvas to paint.
(function () {
  "use strict";
  const context = document.getElementById("screen").getContext("2d", { alpha: false });
  createMinCanvas({
    paint(bytes) {
      context.putImageData(new ImageData(new Uint8ClampedArray(bytes.buffer, bytes.byteOffset, bytes.length), 640, 480), 0, 0);
    },
  });
})();
