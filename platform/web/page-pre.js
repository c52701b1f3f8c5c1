// Runs before the app's main(): the command line of the page, and the cache directory on
// IndexedDB (IDBFS), loaded before main() so the preference file, the token, the pictures and
// the unfinished purchases of the last visit are there from the first frame.
// The API, the sign-in pages and the pictures are served from the page's own origin; the font is
// the one cut for the page, packed into its data.
Module["arguments"] = Module["arguments"] || (function () {
  var origin = typeof location !== "undefined" ? location.origin : "https://127.0.0.1:8443";
  return ["--window", "--font", "/fonts/NotoSansCJKjp-Regular.otf",
          "--api-base", origin + "/api/", "--web-host", origin + "/",
          "--image-host", origin.replace(/^https:\/\//, "")];
})();
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  var home = "/home/web_user";
  var cache = home + "/.cache";
  FS.mkdirTree(cache);
  FS.mount(IDBFS, {}, cache);
  addRunDependency("corvel-cache");
  FS.syncfs(true, function (error) {
    if (error) console.warn("corvel: the saved cache could not be read: " + error);
    removeRunDependency("corvel-cache");
  });
});
// Writes the cache directory back to IndexedDB; the app calls it after every atomic write.
// Calls that come while one is running are folded into one more sync after it.
Module["corvelSyncCache"] = (function () {
  var running = false, again = false;
  function run() {
    running = true;
    FS.syncfs(false, function (error) {
      if (error) console.warn("corvel: the cache could not be saved: " + error);
      running = false;
      if (again) { again = false; run(); }
    });
  }
  return function () { if (running) again = true; else run(); };
})();
