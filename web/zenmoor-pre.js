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
  function writeBack() {
    if (!Module["zmDataWriter"]) return;
    if (syncing) {
      again = true;
      return;
    }
    syncing = true;
    // After the current frame: the save that asked has then finished its writes.
    setTimeout(function () {
      FS.syncfs(false, function (err) {
        syncing = false;
        if (err) console.error("zenmoor: the data folder could not be saved in the browser:", err);
        Module["zmSaves"] = (Module["zmSaves"] || 0) + 1;
        if (again) {
          again = false;
          writeBack();
        }
      });
    }, 0);
  }
  Module["zmDataSaved"] = writeBack;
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
