// SPDX-License-Identifier: MIT
// Standard input of a WebAssembly program run by node with the machine's own
// files (-sNODERAWFS=1), made to behave as a process's standard input does:
// emscripten takes it for an unseekable terminal that still seeks without
// complaint, and then reads on from where node's descriptor stands, not from
// where it was sought to. skarvel-calc seeks in its input when it can, to read
// it twice, and keeps a pipe's text instead when it cannot; so here it can
// seek exactly when the input is a file, and a seek in a pipe fails as it does
// with the C library of the machine.
Module['preRun'] = [].concat(Module['preRun'] || [], function() {
  var createStandardStreams = FS.createStandardStreams;
  FS.createStandardStreams = function() {
    createStandardStreams();
    FS.streams[0].seekable = fs.fstatSync(0).isFile();
  };
  var llseek = FS.llseek;
  FS.llseek = function(stream, offset, whence) {
    // Streams of the in-memory file system do not say; only the standard
    // streams say false.
    if (stream.seekable === false) {
      throw new FS.ErrnoError(ERRNO_CODES.ESPIPE);
    }
    return llseek(stream, offset, whence);
  };
});
