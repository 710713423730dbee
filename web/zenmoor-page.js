// The page around the game: checks what the browser can do, loads the program with a progress bar,
// keeps the canvas letter-boxed at 9:16, lays the text box over a field that takes text (Chinese
// input), fetches the whole font once the game runs, and shows the notices.
(function () {
  "use strict";
  var canvas = document.getElementById("canvas");
  var textBox = document.getElementById("textbox");
  var loading = document.getElementById("loading");
  var progress = document.getElementById("progress");
  var statusText = document.getElementById("status");
  var message = document.getElementById("message");
  var notice = document.getElementById("notice");
  var ASPECT = 9 / 16;

  function showMessage(text) {
    loading.hidden = true;
    loading.style.display = "none";
    message.textContent = text;
    message.hidden = false;
  }
  function showNotice(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  function hasWebGL() {
    try {
      var probe = document.createElement("canvas");
      return !!(window.WebGLRenderingContext && (probe.getContext("webgl") || probe.getContext("experimental-webgl")));
    } catch (e) {
      return false;
    }
  }

  // The largest 9:16 box in the window.
  function layout() {
    var w = window.innerWidth, h = window.innerHeight;
    var cw = Math.min(w, h * ASPECT), ch = cw / ASPECT;
    canvas.style.width = Math.floor(cw) + "px";
    canvas.style.height = Math.floor(ch) + "px";
  }
  window.addEventListener("resize", layout);
  layout();

  if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
    showMessage("这个浏览器不支持 WebAssembly，无法运行游戏。请换用新版的 Chrome、Edge、Firefox 或 Safari。");
    return;
  }
  if (!hasWebGL()) {
    showMessage("这个浏览器没有开启 WebGL，无法显示游戏画面。请在浏览器设置中开启硬件加速（WebGL），或换用新版的 Chrome、Edge、Firefox 或 Safari。");
    return;
  }

  var params = new URLSearchParams(location.search);
  var args = [];
  if (params.has("seed")) args.push("--seed", params.get("seed"));

  // Downloads with progress; the bar shows the program and its data together.
  var parts = { wasm: [0, 0], data: [0, 0] };
  function drawProgress() {
    var got = parts.wasm[0] + parts.data[0], total = parts.wasm[1] + parts.data[1];
    progress.style.width = (total ? Math.min(100, (100 * got) / total) : 0) + "%";
    statusText.textContent = total ? "正在加载… " + (got / 1048576).toFixed(1) + " / " + (total / 1048576).toFixed(1) + " MB" : "正在加载…";
  }
  function download(url, part) {
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ": " + response.status);
      var length = Number(response.headers.get("X-Zenmoor-Length") || response.headers.get("Content-Length") || 0);
      parts[part][1] = length;
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader(), chunks = [], got = 0;
      function pump() {
        return reader.read().then(function (r) {
          if (r.done) {
            var out = new Uint8Array(got), at = 0;
            chunks.forEach(function (c) { out.set(c, at); at += c.length; });
            return out.buffer;
          }
          chunks.push(r.value);
          got += r.value.length;
          parts[part][0] = got;
          if (got > parts[part][1]) parts[part][1] = got;
          drawProgress();
          return pump();
        });
      }
      return pump();
    });
  }

  // The text box over a field that takes text: what the input method composes and commits goes to
  // the game as text events; the editing keys go as keys.
  var EDIT_KEYS = { Backspace: 8, Tab: 9, Enter: 13, Escape: 27, Delete: 127,
    ArrowRight: 0x4000004f, ArrowLeft: 0x40000050, ArrowDown: 0x40000051, ArrowUp: 0x40000052,
    Home: 0x4000004a, End: 0x4000004d };
  var composing = false;
  function sendText(name, text) {
    if (Module["calledRun"]) Module.ccall(name, null, ["string"], [text]);
  }
  textBox.addEventListener("compositionstart", function () { composing = true; });
  textBox.addEventListener("compositionupdate", function (e) { sendText("zm_web_text_compose", e.data || ""); });
  textBox.addEventListener("compositionend", function (e) {
    composing = false;
    sendText("zm_web_text_compose", "");
    if (e.data) sendText("zm_web_text_commit", e.data);
    textBox.value = "";
  });
  textBox.addEventListener("input", function (e) {
    if (composing || e.isComposing) return;
    if (textBox.value) sendText("zm_web_text_commit", textBox.value);
    textBox.value = "";
  });
  textBox.addEventListener("keydown", function (e) {
    if (composing || e.isComposing || !(e.key in EDIT_KEYS)) return;
    e.preventDefault();
    Module.ccall("zm_web_text_key", null, ["number", "number"], [EDIT_KEYS[e.key], 1]);
    Module.ccall("zm_web_text_key", null, ["number", "number"], [EDIT_KEYS[e.key], 0]);
  });
  // A press on the canvas while typing goes to the game (which may end the typing).
  canvas.addEventListener("mousedown", function () { canvas.focus(); });

  var Module = (window.Module = {
    canvas: canvas,
    arguments: args,
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function () {},
    locateFile: function (path) { return path; },
    zmNotice: showNotice,
    zmGameEnded: function () { showMessage("游戏已退出。刷新页面即可重新开始。"); },
    zmTextBox: {
      // x, y, w, h: the field in the canvas's pixels.
      show: function (x, y, w, h) {
        var scaleX = canvas.clientWidth / (canvas.width || 1), scaleY = canvas.clientHeight / (canvas.height || 1);
        var box = canvas.getBoundingClientRect(), stage = canvas.parentElement.getBoundingClientRect();
        textBox.style.left = box.left - stage.left + x * scaleX + "px";
        textBox.style.top = box.top - stage.top + y * scaleY + "px";
        textBox.style.width = Math.max(40, w * scaleX) + "px";
        textBox.style.height = Math.max(20, h * scaleY) + "px";
        textBox.value = "";
        textBox.style.display = "block";
        textBox.focus({ preventScroll: true });
      },
      hide: function () {
        if (textBox.style.display === "none") return;
        textBox.style.display = "none";
        textBox.value = "";
        composing = false;
        if (document.activeElement === textBox) canvas.focus({ preventScroll: true });
      },
      element: textBox,
    },
    onAbort: function (what) { showMessage("游戏无法启动：" + what); },
    postRun: [function () {
      loading.style.display = "none";
      canvas.focus({ preventScroll: true });
      loadFullFont();
    }],
  });
  Module.zmTextBox.element = textBox;

  // The whole face, for characters the subset lacks (nicknames, server texts), after the game runs.
  function loadFullFont() {
    fetch("fonts/full/zenmoor-full.otf").then(function (r) {
      if (!r.ok) throw new Error(String(r.status));
      return r.arrayBuffer();
    }).then(function (buffer) {
      Module.FS.mkdirTree("/fonts/full");
      Module.FS.writeFile("/fonts/full/zenmoor-full.otf", new Uint8Array(buffer));
      Module.ccall("zm_web_full_font_ready", null, [], []);
      Module.zmFullFont = true;
    }).catch(function (err) {
      console.warn("zenmoor: the whole font could not be loaded; rare characters show as boxes:", err);
    });
  }

  var wasm = download("zenmoor.wasm", "wasm");
  var data = download("zenmoor.data", "data");
  Module.instantiateWasm = function (imports, done) {
    wasm.then(function (bytes) { return WebAssembly.instantiate(bytes, imports); })
      .then(function (r) { done(r.instance, r.module); })
      .catch(function (err) { showMessage("游戏程序加载失败：" + err); });
    return {};
  };
  Module.getPreloadedPackage = function () { return Module.zmData; };
  data.then(function (bytes) {
    Module.zmData = bytes;
    var script = document.createElement("script");
    script.src = "zenmoor.js";
    script.onerror = function () { showMessage("游戏程序加载失败，请刷新页面重试。"); };
    document.body.appendChild(script);
  }).catch(function (err) { showMessage("游戏数据加载失败：" + err + "。请刷新页面重试。"); });
})();
