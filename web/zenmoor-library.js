// Functions the program imports from the page's side (linked with --js-library).
mergeInto(LibraryManager.library, {
  // A durable save (SQLite's commit, an atomic file write) ends in fsync: in the browser that is when
  // the data folder is written back to the persistent store. emscripten's own fsync does nothing
  // without Asyncify; the page coalesces the write-backs (zenmoor-pre.js).
  fd_sync: function (fd) {
    if (Module["zmDataSaved"]) Module["zmDataSaved"]();
    return 0;
  },
  __syscall_fdatasync: function (fd) {
    if (Module["zmDataSaved"]) Module["zmDataSaved"]();
    return 0;
  },
});
