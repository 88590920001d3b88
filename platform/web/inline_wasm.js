// SPDX-License-Identifier: MIT
// The page's WebAssembly is inlined as a base64 data: address. emcc's loader
// would fetch() that address, a round trip through the browser's network
// code that takes longer than decoding the text here: the browser's own
// base64 decoder where it has one, else emcc's. Compiling and instantiating
// stay as emcc does them, failures reported the same way. emcc puts this file
// in the scope of its own script, whose names it uses: wasmBinaryFile (the
// address), tryParseAsDataURI, err and abort.
Module['instantiateWasm'] = function (imports, receiveInstance) {
  var binary = Uint8Array['fromBase64']
      ? Uint8Array['fromBase64'](wasmBinaryFile.slice(wasmBinaryFile.indexOf(',') + 1))
      : tryParseAsDataURI(wasmBinaryFile);
  WebAssembly.instantiate(binary, imports).then(function (result) {
    receiveInstance(result['instance'], result['module']);
  }, function (reason) {
    err('failed to asynchronously prepare wasm: ' + reason);
    abort(reason);
  });
  // Emscripten waits for receiveInstance.
  return {};
};
