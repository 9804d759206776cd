// The browser side of the backend's extern "C" functions (web_platform.cpp). The page provides
// `Module.page` (shell/page.js): its clock, waits, canvas and audio.
mergeInto(LibraryManager.library, {
  zr_js_now_ms: function () {
    return Module['page'].nowMs();
  },
  zr_js_start_of_day_micros: function () {
    var d = new Date();
    return ((d.getHours() * 60 + d.getMinutes()) * 60 + d.getSeconds()) * 1e6 + d.getMilliseconds() * 1000;
  },
#if ASYNCIFY
  zr_js_wait__deps: ['$Asyncify'],
  zr_js_wait: function (timeoutMs) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module['page'].wait(timeoutMs, wakeUp);
    });
  },
#else
  // The program linked without ASYNCIFY only to find the functions that can reach this wait.
  zr_js_wait: function () {
    abort('zr_js_wait needs ASYNCIFY');
  },
#endif
  zr_js_show: function (rgba, borderRgb, top, bottom) {
    Module['page'].show(HEAPU8.subarray(rgba, rgba + 640 * 400 * 4), borderRgb, top, bottom);
  },
  zr_js_audio_frame: function () {
    return Module['page'].audioFrame();
  },
  zr_js_audio_post: function (frame, samples, count) {
    Module['page'].audioPost(frame, HEAP16.subarray(samples >> 1, (samples >> 1) + count));
  },
});
