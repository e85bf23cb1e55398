// The page's WebAssembly module: the base64 text of its data block
// (#module), decoded once into the bytes that every start of the program
// compiles. Browsers that decode base64 into bytes themselves do; in the
// others atob gives the bytes as characters. Runs first in every page's
// script, before the runtime and the page's own.
function xyscopeModule() {
  if (!xyscopeModule.bytes) {
    const text = document.getElementById("module").textContent.trim();
    let bytes;
    if (typeof Uint8Array.fromBase64 === "function") {
      bytes = Uint8Array.fromBase64(text);
    } else {
      const chars = atob(text);
      bytes = new Uint8Array(chars.length);
      for (let i = 0; i < chars.length; i++) bytes[i] = chars.charCodeAt(i);
    }
    xyscopeModule.bytes = bytes;
  }
  return xyscopeModule.bytes;
}
