// The player's data in the browser (runs after the generated loader, on the page's thread
// only): the folder copied in from IndexedDB once the page's shell has made it ready
// (Module.oxPrepareData: one tab at a time, stored entries that the file system cannot
// load set aside), and saves that keep failing told to the player once. main() opens the
// data through Module.oxOpenData; web/page.js reports each save's outcome to
// Module.oxSaveDone.
if (typeof ENVIRONMENT_IS_PTHREAD === "undefined" || !ENVIRONMENT_IS_PTHREAD) {
  (function () {
    var FAILURES_BEFORE_NOTICE = 3;
    var showNotice = Module.oxShowNotice;

    // Opens the player's folder: what the shell's prepare does, then the file system's
    // copy from IndexedDB; done(err) once it is in.
    Module.oxOpenData = function (mountpoint, done) {
      Module.oxPrepareData(mountpoint).then(function () {
        FS.mkdir(mountpoint);
        FS.mount(IDBFS, {}, mountpoint);
        FS.syncfs(true, function (err) {
          if (err)
            showNotice("The saved progress could not be loaded (" + err.message + "). This session will not save over it.");
          done(err);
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
