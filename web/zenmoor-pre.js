// Runs inside the program's module before main (linked with --pre-js): the data folder, the
// configuration and the tab's write lock, each ready before the game reads them.
(function () {
  var DATA = "/data";
  var LOCK = "zenmoor-data";
  Module["preRun"] = Module["preRun"] || [];
  Module["zmDataWriter"] = false;

  function report(text) {
    if (Module["zmNotice"]) Module["zmNotice"](text);
  }

  // Write-backs of the data folder after each durable save, one at a time; a save during one runs
  // another after it, so the last save always reaches the store.
  var syncing = false, again = false;
  function runSync() {
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error("zenmoor: the data folder could not be saved in the browser:", err);
      Module["zmSaves"] = (Module["zmSaves"] || 0) + 1;
      if (again) {
        again = false;
        runSync();
      }
    });
  }
  function writeBack() {
    if (!Module["zmDataWriter"]) return;
    if (syncing) {
      again = true;
      return;
    }
    // After the current frame: the save that asked has then finished its writes.
    syncing = true;
    setTimeout(runSync, 0);
  }
  Module["zmDataSaved"] = writeBack;
  // A tab being hidden or closed writes back at once: the browser may not run a write-back that was
  // still waiting for the end of its frame.
  function writeBackNow() {
    if (!Module["zmDataWriter"] || !Module["calledRun"]) return;
    if (syncing) {
      again = true;
      return;
    }
    runSync();
  }
  addEventListener("pagehide", writeBackNow);
  document.addEventListener("visibilitychange", function () {
    if (document.visibilityState === "hidden") writeBackNow();
  });
  Module["zmSavePending"] = function () { return syncing || again; };

  function takeLock(done) {
    if (!(navigator.locks && navigator.locks.request)) {
      // No Web Locks (an old browser): this tab writes, as it cannot tell whether another does.
      Module["zmDataWriter"] = true;
      done();
      return;
    }
    navigator.locks.request(LOCK, { ifAvailable: true }, function (lock) {
      Module["zmDataWriter"] = !!lock;
      done();
      // Held until the tab closes.
      return lock ? new Promise(function () {}) : undefined;
    }).catch(function (err) {
      console.error("zenmoor: no lock for the data folder:", err);
      done();
    });
  }

  function loadConfig(done) {
    FS.mkdirTree("/config");
    fetch("config.json", { cache: "no-store" }).then(function (r) {
      return r.ok ? r.text() : "";
    }).then(function (text) {
      if (text) FS.writeFile("/config/config.json", text);
      done();
    }, function () { done(); });
  }

  Module["preRun"].push(function () {
    FS.mkdirTree(DATA);
    FS.mount(IDBFS, {}, DATA);
    FS.mkdirTree("/tmp");
    var waiting = 3;
    function ready() {
      if (--waiting === 0) {
        if (!Module["zmDataWriter"]) {
          report("游戏已在另一个标签页中打开：这里可以玩，但进度不会保存。关闭另一个标签页后刷新本页即可保存进度。");
        }
        removeRunDependency("zenmoor-setup");
      }
    }
    addRunDependency("zenmoor-setup");
    takeLock(ready);
    loadConfig(ready);
    FS.syncfs(true, function (err) {
      if (err) console.error("zenmoor: the saved data could not be read from the browser:", err);
      ready();
    });
  });
})();
