"""A headless Chromium driven through the DevTools protocol (Debian's chromium and python3-websocket):
start it on a page, evaluate script in the page, click and type as a person does, read its console,
take screenshots, and stop it."""
import base64
import json
import os
import re
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket


class BrowserError(RuntimeError):
    pass


class Chromium:
    def __init__(self, chromium="/usr/bin/chromium", width=540, height=960, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="zm-chromium-")
        args = [chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                "--no-default-browser-check", "--disable-extensions", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--mute-audio", "--remote-debugging-port=0",
                "--remote-debugging-address=127.0.0.1", "--use-gl=angle", "--use-angle=swiftshader",
                "--enable-unsafe-swiftshader", "--user-data-dir=" + self.profile,
                "--window-size=%d,%d" % (width, height)] + list(extra_args) + ["about:blank"]
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        self.console = []
        self.exceptions = []
        self._next_id = 0
        self._events = []
        port = None
        deadline = time.time() + 30
        while time.time() < deadline:
            line = self.process.stderr.readline()
            if not line:
                if self.process.poll() is not None:
                    break
                continue
            m = re.search(r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", line)
            if m:
                port = int(m.group(1))
                break
        if port is None:
            self.close()
            raise BrowserError("chromium did not start its DevTools endpoint")
        # The rest of its stderr is drained so that it never blocks on a full pipe.
        import threading
        threading.Thread(target=lambda: [None for _ in self.process.stderr], daemon=True).start()
        self.port = port
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=10))
        page = next(t for t in targets if t.get("type") == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60, suppress_origin=True)
        self.call("Runtime.enable")
        self.call("Page.enable")

    def open_tab(self, url):
        """Another tab of the same browser (the same profile and storage), driven like the first."""
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        return Tab(self, target, url)

    # --- protocol ---

    def call(self, method, **params):
        self._next_id += 1
        mid = self._next_id
        self.ws.send(json.dumps({"id": mid, "method": method, "params": params}))
        while True:
            msg = json.loads(self.ws.recv())
            if msg.get("id") == mid:
                if "error" in msg:
                    raise BrowserError("%s: %s" % (method, msg["error"]))
                return msg.get("result", {})
            self._event(msg)

    def _event(self, msg):
        method = msg.get("method")
        if method == "Runtime.consoleAPICalled":
            args = msg["params"].get("args", [])
            self.console.append(" ".join(str(a.get("value", a.get("description", ""))) for a in args))
        elif method == "Runtime.exceptionThrown":
            details = msg["params"]["exceptionDetails"]
            self.exceptions.append(details.get("exception", {}).get("description") or details.get("text"))
        elif method:
            self._events.append(msg)

    def evaluate(self, expression, await_promise=True):
        r = self.call("Runtime.evaluate", expression=expression, awaitPromise=await_promise, returnByValue=True)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise BrowserError("script failed: %s" % (d.get("exception", {}).get("description") or d.get("text")))
        return r.get("result", {}).get("value")

    def navigate(self, url):
        self._events.clear()
        self.call("Page.navigate", url=url)
        self.wait_for_event("Page.loadEventFired", 60)

    def reload(self):
        self._events.clear()
        self.call("Page.reload", ignoreCache=True)
        self.wait_for_event("Page.loadEventFired", 60)

    def wait_for_event(self, name, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            for e in self._events:
                if e.get("method") == name:
                    self._events.remove(e)
                    return e
            self.ws.settimeout(max(0.1, deadline - time.time()))
            try:
                self._event(json.loads(self.ws.recv()))
            except websocket.WebSocketTimeoutException:
                break
            finally:
                self.ws.settimeout(60)
        raise BrowserError("no %s within %s s" % (name, seconds))

    def wait_until(self, expression, seconds, what=None):
        """Evaluates the expression until it is true (a condition, not a time: the page runs on)."""
        deadline = time.time() + seconds
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.time() > deadline:
                raise BrowserError("not within %s s: %s" % (seconds, what or expression))
            time.sleep(0.05)

    # --- a person's input ---

    def click(self, x, y):
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            params = {"type": kind, "x": x, "y": y, "button": "left" if kind != "mouseMoved" else "none"}
            if kind != "mouseMoved":
                params["clickCount"] = 1
            self.call("Input.dispatchMouseEvent", **params)

    def insert_text(self, text):
        """Text as an input method commits it (what a Chinese input method sends)."""
        self.call("Input.insertText", text=text)

    def compose(self, text):
        """Text an input method is composing, not yet committed."""
        self.call("Input.imeSetComposition", text=text, selectionStart=len(text), selectionEnd=len(text))

    def key(self, key, code, keycode):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=keycode)

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def close(self):
        try:
            if getattr(self, "ws", None):
                self.ws.close()
        except Exception:
            pass
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


class Tab(Chromium):
    """A further tab of a running Chromium: the same calls, its own connection."""

    def __init__(self, browser, target_id, url):
        self.browser = browser
        self.target_id = target_id
        self.console, self.exceptions, self._events = [], [], []
        self._next_id = 0
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % browser.port, timeout=10))
        page = next(t for t in targets if t.get("id") == target_id)
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60, suppress_origin=True)
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.navigate(url)

    def close(self):
        try:
            self.ws.close()
        finally:
            self.browser.call("Target.closeTarget", targetId=self.target_id)
