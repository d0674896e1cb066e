// The page's side of the game (runs after the generated loader, on the page's thread
// only): saving /data to IndexedDB after every change, and the functions a test or a person can call from the console:
//   oxbowDump()       the state as the scripted mode's `dump` prints it (JSON text)
//   oxbowFlush()      writes every store now; a Promise of true once IndexedDB has it
//   oxbowDataFile(name) the text of the player's file /data/NAME, or null when there is none
//   oxbowFrameStats() {frames, meanFrameMs, maxFrameMs, firstFrameMs}
//   oxbowPieceDrag(slot, column, row)  where a finger drags a tray piece to put it on
//                     that square, as the scripted mode's `place`: {start, finger} in
//                     design points, or null
if (!ENVIRONMENT_IS_PTHREAD) {
  (function () {
    var DATA = "/data";
    var chain = Promise.resolve(true);
    var lastSeen = "";

    // Names, times and sizes of the files under /data: a change means a save is due.
    function snapshot(folder) {
      var parts = [];
      FS.readdir(folder).forEach(function (name) {
        if (name === "." || name === "..") return;
        var path = folder + "/" + name;
        var stat = FS.stat(path);
        if (FS.isDir(stat.mode)) parts.push(snapshot(path));
        else parts.push(path + ":" + stat.mtime.getTime() + ":" + stat.size);
      });
      return parts.join("|");
    }

    // Copies /data to IndexedDB, one copy at a time, in order. Nothing is written before
    // the saved data has been loaded, and nothing after loading failed, so a failed load
    // never overwrites what the browser keeps.
    function save() {
      chain = chain.then(function () {
        if (!Module.oxDataLoaded || Module.oxLoadFailed) return false;
        return new Promise(function (resolve) {
          FS.syncfs(false, function (err) {
            // A file replaced while it was being copied fails the copy: the next look
            // sees a change and copies again.
            if (err) {
              console.warn("blocks: saving to IndexedDB failed, trying again:", err);
              lastSeen = "";
            }
            Module.oxSaveDone(err);
            resolve(!err);
          });
        });
      });
      return chain;
    }

    function saveIfChanged() {
      if (!Module.oxDataLoaded) return;
      var now = snapshot(DATA);
      if (now === lastSeen) return;
      lastSeen = now;
      save();
    }
    setInterval(saveIfChanged, 250);

    function callText(fn) {
      var ptr = fn();
      var text = UTF8ToString(ptr);
      Module._free(ptr);
      return text;
    }

    window.oxbowDump = function () {
      return callText(Module._oxbowDumpJson);
    };
    window.oxbowFlush = function () {
      Module._oxbowFlushSettings();
      if (Module.oxDataLoaded) lastSeen = snapshot(DATA);
      return save();
    };
    window.oxbowPieceDrag = function (slot, column, row) {
      return JSON.parse(callText(function () {
        return Module._oxbowPieceDrag(slot, column, row);
      }));
    };
    window.oxbowDataFile = function (name) {
      if (!/^[A-Za-z0-9_][A-Za-z0-9_.-]*$/.test(name)) throw new Error("not a file name: " + name);
      try {
        return FS.readFile(DATA + "/" + name, { encoding: "utf8" });
      } catch (e) {
        return null;
      }
    };
    window.oxbowFrameStats = function () {
      var stats = JSON.parse(callText(Module._oxbowFrameStats)) || {};
      stats.firstFrameMs = Module.oxFirstFrameMs === undefined ? null : Module.oxFirstFrameMs;
      return stats;
    };

    // A hidden page is an app in the background: the game stops its frame loop and
    // writes its settings, and shown again it carries on. A hidden or closed tab may
    // never run again: save now.
    document.addEventListener("visibilitychange", function () {
      if (!Module.oxStarted) return;
      var hidden = document.visibilityState === "hidden";
      Module._oxbowPageHidden(hidden ? 1 : 0);
      if (hidden) window.oxbowFlush();
    });
    window.addEventListener("pagehide", function () {
      if (Module.oxStarted) window.oxbowFlush();
    });
  })();
}
