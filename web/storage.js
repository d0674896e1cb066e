// The player's data in the browser (runs after the generated loader, on the page's thread
// only): one tab at a time, stored entries that the file system cannot load set aside
// rather than stopping every later load and save, and saves that keep failing told to
// the player once. main() opens the data through Module.oxOpenData; web/page.js reports
// each save's outcome to Module.oxSaveDone.
if (typeof ENVIRONMENT_IS_PTHREAD === "undefined" || !ENVIRONMENT_IS_PTHREAD) {
  (function () {
    // IDBFS keeps a mount point's files in a database of that name, one entry a path in
    // this object store: {timestamp: Date, mode, contents (files only)}.
    var FILE_STORE = "FILE_DATA";
    var FILE_MODE = 33188; // A regular file, rw-r--r--
    var FAILURES_BEFORE_NOTICE = 3;

    // One line over the page, for what the player must know; hidden again with null.
    function showNotice(text) {
      var box = document.getElementById("oxbow-notice");
      if (!box && text === null) return;
      if (!box) {
        box = document.createElement("div");
        box.id = "oxbow-notice";
        box.setAttribute("role", "alert");
        box.style.cssText =
          "position:fixed;left:0;right:0;top:0;padding:0.8em 1em;background:#7a1f1f;color:#fff;" +
          "font:15px/1.4 sans-serif;text-align:center;z-index:10";
        document.body.appendChild(box);
      }
      box.textContent = text || "";
      box.style.display = text ? "" : "none";
    }

    // Holds the data's lock for the life of the page, then runs start. While another tab
    // holds it, the page says so and waits: it starts once that tab is closed. A tab that
    // is being reloaded lets go of it a moment after the new page asks, hence the wait
    // before the notice.
    function withDataLock(name, start) {
      if (!navigator.locks) return start(); // An insecure origin: no locks to take
      var waiting = setTimeout(function () {
        Module.oxWaitingForOtherTab = true;
        showNotice("The game is already open in another tab or window. It starts here when that one is closed.");
      }, 1500);
      navigator.locks.request(name, function () {
        clearTimeout(waiting);
        if (Module.oxWaitingForOtherTab) showNotice(null);
        Module.oxWaitingForOtherTab = false;
        start();
        return new Promise(function () {}); // Never settles: the lock goes with the page
      });
    }

    // An entry IDBFS can load: a Date timestamp, and the mode of a folder, or of a file
    // with its bytes.
    function loadable(entry) {
      if (!entry || typeof entry !== "object" || !(entry.timestamp instanceof Date)) return false;
      if (typeof entry.mode !== "number") return false;
      if (FS.isDir(entry.mode)) return true;
      return FS.isFile(entry.mode) && (ArrayBuffer.isView(entry.contents) || typeof entry.contents === "string");
    }

    // What can be kept of an entry that cannot be loaded, as a file's bytes.
    function keptBytes(entry) {
      if (entry && ArrayBuffer.isView(entry.contents))
        return new Uint8Array(entry.contents.buffer, entry.contents.byteOffset, entry.contents.byteLength);
      var text;
      try {
        text = JSON.stringify(entry);
      } catch (e) {
        text = String(entry);
      }
      return new TextEncoder().encode(text === undefined ? String(entry) : text);
    }

    // Moves every entry of the mount point's database that IDBFS cannot load to the
    // first free name of PATH.bad, PATH.bad.2, ... as a plain file, with one line on the
    // console, then calls done. A database that is not there yet has nothing to check.
    function setAsideUnloadable(mountpoint, done) {
      var request;
      try {
        request = indexedDB.open(mountpoint);
      } catch (e) {
        return done();
      }
      request.onupgradeneeded = function () {
        request.transaction.abort(); // New: IDBFS makes it as it wants it
      };
      request.onerror = function (event) {
        event.preventDefault();
        done();
      };
      request.onsuccess = function () {
        var db = request.result;
        if (!db.objectStoreNames.contains(FILE_STORE)) {
          db.close();
          return done();
        }
        var transaction = db.transaction([FILE_STORE], "readwrite");
        var store = transaction.objectStore(FILE_STORE);
        var keys = {};
        var bad = [];
        store.openCursor().onsuccess = function (event) {
          var cursor = event.target.result;
          if (cursor) {
            keys[cursor.key] = true;
            if (!loadable(cursor.value)) bad.push({ key: cursor.key, value: cursor.value });
            return cursor.continue();
          }
          bad.forEach(function (entry) {
            var path = String(entry.key);
            var aside = path + ".bad";
            for (var n = 2; keys[aside]; n++) aside = path + ".bad." + n;
            keys[aside] = true;
            store.put({ timestamp: new Date(), mode: FILE_MODE, contents: keptBytes(entry.value) }, aside);
            store.delete(entry.key);
            console.error("blocks: the saved entry " + path + " cannot be loaded; kept as " + aside + ", going on without it");
          });
        };
        transaction.oncomplete = function () {
          db.close();
          done();
        };
        transaction.onerror = transaction.onabort = function (event) {
          if (event && event.preventDefault) event.preventDefault();
          db.close();
          done();
        };
      };
    }

    // Opens the player's folder: the lock, the check of the stored entries, then the
    // file system's copy from IndexedDB; done(err) once it is in.
    Module.oxOpenData = function (mountpoint, done) {
      withDataLock("oxbow-blocks " + mountpoint, function () {
        setAsideUnloadable(mountpoint, function () {
          FS.mkdir(mountpoint);
          FS.mount(IDBFS, {}, mountpoint);
          FS.syncfs(true, function (err) {
            if (err)
              showNotice("The saved progress could not be loaded (" + err.message + "). This session will not save over it.");
            done(err);
          });
        });
      });
    };

    // Each save's outcome: a run of failures is told once, and the notice goes when a
    // save succeeds again.
    var failures = 0;
    var told = false;
    Module.oxSaveDone = function (err) {
      if (!err) {
        if (told && failures >= FAILURES_BEFORE_NOTICE) showNotice(null);
        failures = 0;
        return;
      }
      if (++failures < FAILURES_BEFORE_NOTICE || told) return;
      told = true;
      showNotice("Your progress cannot be saved in this browser (" + (err.message || err) + "). The game keeps trying.");
    };
  })();
}
