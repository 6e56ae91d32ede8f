// page.js -- the program's calls into its page (webwindow.h's le_page_*),
// linked into leveledit.js with --js-library.  Each one turns the
// program's pointers into strings and pixels and hands them to the page's
// own code, window.LevelEditPage in shell.html; what touches the file
// system (the browser's storage, a file to download) stays here, beside
// emscripten's FS.
mergeInto(LibraryManager.library, {
  le_page_window: function (width, height, title, menu) {
    LevelEditPage.showWindow(width, height, UTF8ToString(title), JSON.parse(UTF8ToString(menu) || '[]'));
  },
  le_page_present: function (rgba, width, height) {
    // A view of the program's memory, copied by putImageData.
    var bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    LevelEditPage.present(new ImageData(bytes, width, height));
  },
  le_page_destroyed: function () {
    LevelEditPage.windowDestroyed();
  },
  le_page_check_item: function (id, checked) {
    LevelEditPage.checkItem(id, !!checked);
  },
  le_page_capture: function (on) {
    LevelEditPage.capture(!!on);
  },
  le_page_cursor: function (rgba, width, height, xHotspot, yHotspot) {
    if (!rgba) {
      LevelEditPage.setCursor(null, 0, 0);
      return;
    }
    var bytes = new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + width * height * 4));
    LevelEditPage.setCursor(new ImageData(bytes, width, height), xHotspot, yHotspot);
  },
  le_page_icon: function (rgba, width, height) {
    var bytes = new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + width * height * 4));
    LevelEditPage.setIcon(new ImageData(bytes, width, height));
  },

  // The home folder in the browser's storage, loaded before the program
  // reads anything from it.
  $leStorage: { ready: false, syncing: false, again: false },
  le_page_mount_storage__deps: ['$leStorage', '$IDBFS'],
  le_page_mount_storage: function (folder) {
    var path = UTF8ToString(folder);
    try {
      FS.mkdirTree(path);
      FS.mount(IDBFS, {}, path);
    } catch (e) {
      console.warn('leveledit: no persistent storage: ' + e);
      leStorage.ready = true;
      return;
    }
    FS.syncfs(true, function (error) {
      if (error)
        console.warn('leveledit: cannot load the stored files: ' + error);
      leStorage.ready = true;
    });
    LevelEditPage.storageFolder = path;
  },
  le_page_storage_ready__deps: ['$leStorage'],
  le_page_storage_ready: function () {
    return leStorage.ready ? 1 : 0;
  },
  // Writes the home folder back to the browser's storage; a write asked
  // for while one runs follows it.
  le_page_sync__deps: ['$leStorage'],
  le_page_sync: function () {
    if (leStorage.syncing) {
      leStorage.again = true;
      return;
    }
    leStorage.syncing = true;
    LevelEditPage.syncing = true;
    FS.syncfs(false, function done(error) {
      if (error)
        console.warn('leveledit: cannot store the files: ' + error);
      if (leStorage.again) {
        leStorage.again = false;
        FS.syncfs(false, done);
        return;
      }
      leStorage.syncing = false;
      LevelEditPage.syncing = false;
      LevelEditPage.stored();
    });
  },
  le_page_ended__deps: ['le_page_sync'],
  le_page_ended: function () {
    _le_page_sync();
    LevelEditPage.ended();
  },

  // Dialogs: the page sets the answer, the program polls for it.
  le_page_open_dialog: function (title, filter, filterIndex) {
    LevelEditPage.openDialog(UTF8ToString(title), UTF8ToString(filter).split('\n').slice(0, -1), filterIndex);
  },
  le_page_save_dialog: function (title, defExt) {
    LevelEditPage.saveDialog(UTF8ToString(title), UTF8ToString(defExt));
  },
  le_page_message_box: function (text, caption, type) {
    LevelEditPage.messageBox(UTF8ToString(text), UTF8ToString(caption), type);
  },
  le_page_template_dialog: function (layout) {
    LevelEditPage.templateDialog(JSON.parse(UTF8ToString(layout)));
  },
  le_page_close_dialog: function () {
    LevelEditPage.closeTemplateDialog();
  },
  // "index.html?unattended": nobody answers the dialogs (a measurement, a
  // demonstration), so they do not wait, as under Qt's offscreen platform.
  le_page_unattended: function () {
    return new URLSearchParams(location.search).has('unattended') ? 1 : 0;
  },
  le_page_answer: function () {
    return LevelEditPage.takeAnswer();
  },
  le_page_answer_text: function (out, size) {
    var text = LevelEditPage.answerText;
    var length = lengthBytesUTF8(text);
    if (length + 1 > size)
      return length + 1;
    stringToUTF8(text, out, size);
    return length;
  },
  le_page_download: function (path, name) {
    var bytes = FS.readFile(UTF8ToString(path));
    LevelEditPage.download(bytes, UTF8ToString(name));
  },
});
