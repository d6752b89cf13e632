// Functions of the browser the game's libraries call, as the page wants them.
mergeInto(LibraryManager.library, {
  // SDL sizes the canvas at the device pixel ratio. A phone's ratio of 3 draws nine pixels for
  // every one a ratio of 1 draws, which software and small GPUs cannot keep up with: the page
  // caps it (Module.stonewoodPixelRatioCap, 2 unless the address says ?dpr=).
  // SDL's sound code calls these two of emscripten's library from inline JavaScript, which the
  // linker does not see: they are pulled in here, by a function SDL's video always uses.
  emscripten_get_device_pixel_ratio__deps: ['$autoResumeAudioContext', '$dynCall'],
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio === 'number' && devicePixelRatio > 0) ? devicePixelRatio : 1;
    var cap = Module['stonewoodPixelRatioCap'];
    return (typeof cap === 'number' && cap > 0) ? Math.min(ratio, cap) : ratio;
  },
});
