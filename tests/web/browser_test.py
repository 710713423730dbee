#!/usr/bin/python3
"""The game in headless Chromium against a local zenmoor-server, as a person plays it: start-up to the
home screen, a nickname typed in Chinese through the page's text box, a challenge battle won by clicks
on the board, a shooter game played to its end with its best in the shooting ranking (the ranking
query goes from the browser as a POST), the page reloaded with every record intact, and a second tab
that plays read-only and cannot overwrite the first one's progress.

The server and the page's server are started here on 127.0.0.1 and stopped at the end. The page is
served over http and the server speaks https with a self-signed certificate, so Chromium runs with
--ignore-certificate-errors (this test only).

    browser_test.py --site build/web/site --server build/debug/server/zenmoor-server [--shots DIR]
"""
import argparse
import json
import os
import re
import secrets
import shutil
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Chromium  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
NICKNAME = "小明同学"


class Failure(AssertionError):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Processes:
    """The server and the page's server, stopped by process id at the end."""

    def __init__(self):
        self.children = []

    def start(self, args, out_path, err_path):
        out, err = open(out_path, "w"), open(err_path, "w")
        child = subprocess.Popen(args, stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        self.children.append(child)
        return child

    def stop(self):
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(15)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()


def first_line_matching(path, pattern, child, seconds, what):
    deadline = time.time() + seconds
    while time.time() < deadline:
        with open(path) as f:
            m = re.search(pattern, f.read())
        if m:
            return m.group(0)
        if child.poll() is not None:
            raise Failure("%s stopped before it listened" % what)
        time.sleep(0.05)
    raise Failure("%s did not listen within %s s" % (what, seconds))


class Game:
    """The page and the game in it: the driver (zm_drive) for what the game shows, the browser's
    input for what a person does."""

    def __init__(self, browser):
        self.b = browser

    def drive(self, command):
        line = json.dumps(command, ensure_ascii=False)
        reply = self.b.evaluate("Module.ccall('zm_drive', 'string', ['string'], [%s])" % json.dumps(line))
        return json.loads(reply)

    def scene(self):
        return self.drive({"cmd": "scene"}).get("scene", "")

    def find(self, path):
        return self.drive({"cmd": "find", "path": path})

    def wait(self, predicate, seconds, what):
        deadline = time.time() + seconds
        while True:
            value = predicate()
            if value:
                return value
            if time.time() > deadline:
                raise Failure("not within %s s: %s" % (seconds, what))
            time.sleep(0.05)

    def wait_scene(self, name, seconds=20):
        self.wait(lambda: self.scene() == name, seconds, "scene %s (now %s)" % (name, self.scene()))

    def wait_active(self, path, seconds=10):
        self.wait(lambda: self.find(path).get("active", False), seconds, "%s active" % path)

    def screen_size(self):
        """The game's screen in its own pixels (the driver's coordinates), as its screenshot has it."""
        shot = self.drive({"cmd": "screenshot", "file": "/tmp/zm-screen.png"})
        check(shot.get("ok"), "the game's screen: %s" % shot)
        return shot["width"], shot["height"]

    def page_point(self, sx, sy):
        """A point of the game's screen (its pixels, y up) on the page (CSS pixels of the canvas)."""
        if not getattr(self, "_screen", None):
            self._screen = self.screen_size()
        sw, sh = self._screen
        left, top, w, h = self.b.evaluate(
            "(() => { const r = canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
        return left + sx * w / sw, top + (sh - sy) * h / sh

    def click(self, path):
        """A press where the object is drawn, through the browser's mouse events."""
        found = self.find(path)
        check(found.get("ok") and found.get("active"), "%s is shown: %s" % (path, found))
        if "rect" in found:
            x, y, w, h = found["rect"]
            sx, sy = x + w / 2, y + h / 2
        else:
            check("screen" in found, "%s has a place on the screen: %s" % (path, found))
            sx, sy = found["screen"]
        px, py = self.page_point(sx, sy)
        self.b.click(px, py)

    def prefs(self, key):
        reply = self.drive({"cmd": "prefs.get", "key": key})
        value = reply.get("value")
        return json.loads(value) if isinstance(value, str) and value.startswith("{") else value

    def label(self, path):
        return self.find(path).get("text", "")


def ranking(api, dappid, cafile):
    """The server's ranking, asked as the desktop asks it (a GET with a JSON body)."""
    import http.client
    host, port = re.match(r"https://([^:/]+):(\d+)/", api).groups()
    context = ssl.create_default_context(cafile=cafile)
    conn = http.client.HTTPSConnection(host, int(port), context=context, timeout=10)
    body = json.dumps({"dappid": dappid, "playMode": -1})
    conn.request("GET", "/api/IndieQueryRanking", body=body, headers={"Content-Type": "application/json"})
    reply = conn.getresponse().read()
    conn.close()
    return json.loads(reply)


def run(args, work):
    procs = Processes()
    browser = None
    try:
        key = secrets.token_hex(32)
        with open(os.open(os.path.join(work, "signing.key"), os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
            f.write(key + "\n")
        page_port = free_port()
        origin = "http://127.0.0.1:%d" % page_port
        server = procs.start([args.server, "--address", "127.0.0.1", "--port", "0", "--self-signed",
                              os.path.join(work, "tls"), "--data", os.path.join(work, "server.db"),
                              "--signing-key-file", os.path.join(work, "signing.key"), "--web-origin", origin],
                             os.path.join(work, "server.out"), os.path.join(work, "server.err"))
        base = first_line_matching(os.path.join(work, "server.out"), r"https://127\.0\.0\.1:\d+/", server, 30,
                                   "zenmoor-server")
        api = base + "api/"
        config = {"server": {"api1": base, "api2": api, "api3": api, "api4": api,
                             "indie_ranking": api + "IndieQueryRanking", "sign_key": key},
                  "pictures": {"avatar_base": base + "avatar/", "remote_base": base.rstrip("/")}}
        with open(os.path.join(work, "config.json"), "w") as f:
            json.dump(config, f)
        page = procs.start([sys.executable, os.path.join(ROOT, "web", "serve.py"), "--root", args.site, "--port",
                            str(page_port), "--config", os.path.join(work, "config.json")],
                           os.path.join(work, "page.out"), os.path.join(work, "page.err"))
        url = first_line_matching(os.path.join(work, "page.out"), r"http://127\.0\.0\.1:\d+/", page, 30, "the page server")
        cafile = os.path.join(work, "tls", "cert.pem")

        browser = Chromium(extra_args=["--ignore-certificate-errors"])
        game = Game(browser)
        shot = (lambda name: browser.screenshot(os.path.join(args.shots, name + ".png"))) if args.shots else (lambda n: None)

        print("browser test: start-up to the home screen", flush=True)
        browser.navigate(url + "?seed=7")
        browser.wait_until("window.Module && Module.calledRun === true", 60, "the program runs")
        game.wait_scene("MainHome", 30)
        game.wait_active("Canvas/StartButton")
        check(browser.evaluate("document.getElementById('loading').style.display") == "none", "the loading bar is gone")
        aspect = browser.evaluate("canvas.clientWidth / canvas.clientHeight")
        check(abs(aspect - 9 / 16) < 0.01, "the canvas keeps 9:16 in the window: %s" % aspect)
        browser.wait_until("Module.zmFullFont === true", 60, "the whole font arrives after the start")
        # Sound plays through the page's Web Audio (SDL's audio opened, not the silent stand-in).
        check(browser.evaluate("!!(Module.SDL2 && Module.SDL2.audioContext)"), "the game's sound opened")
        shot("1-home")
        game.click("Canvas/StartButton")
        game.wait_scene("BattleMain")

        print("browser test: a nickname typed in Chinese", flush=True)
        game.wait_active("Canvas/login/ChallengeButton")
        game.click("Canvas/login/ChallengeButton")
        game.wait_active("Canvas/UpdateController")
        card = "Canvas/UpdateController/Card/"
        game.click(card + "NickName")
        browser.wait_until("document.activeElement === document.getElementById('textbox')", 5,
                           "the page's text box takes the typing")
        # An input method first shows what it composes, then commits the characters.
        browser.compose("xiaoming")
        game.wait(lambda: game.find(card + "NickName").get("focused"), 5, "the field is being edited")
        browser.insert_text("小明")
        browser.insert_text("同学")
        game.wait(lambda: game.find(card + "NickName").get("inputText") == NICKNAME, 5,
                  "the field holds %s (has %r)" % (NICKNAME, game.find(card + "NickName").get("inputText")))
        shot("2-nickname")
        game.click(card + "Girl")
        game.click(card + "OkButton")
        game.wait(lambda: not game.find("Canvas/UpdateController").get("ok"), 20,
                  "the dialog closes once the server registered the nickname")
        user = game.prefs("OstrelUser")
        check(isinstance(user, dict) and user.get("name") == NICKNAME and user.get("ucode"),
              "the board game's record holds the nickname: %s" % user)

        print("browser test: a challenge battle won by clicks", flush=True)
        game.click("Canvas/login/ChallengeButton")
        game.wait_active("Canvas/GuideController")
        state = game.drive({"cmd": "battle.state"})
        check(state.get("model") == "CHALLENGE" and state.get("cur_level") == 1, "a level-1 challenge: %s" % state)
        game.click("Canvas/GuideController/Card/CloseButton")
        game.wait(lambda: not game.find("Canvas/GuideController").get("active"), 5, "the guide closes")
        end = play_battle(game)
        check(end.get("state") == "GameOver" and not end.get("virus_cells"), "the battle is won: %s" % end)
        game.wait_active("Canvas/gameover_success/content/NextButton", 20)
        shot("3-victory")
        game.wait(lambda: (game.prefs("OstrelUser") or {}).get("best_level") == 2, 10, "the won level is stored")
        game.wait(lambda: any(row.get("score") == 2 for row in ranking(api, "Ostrel", cafile).get("datas", [])), 20,
                  "the server ranks the player at level 2")

        print("browser test: a shooter game played to its end, its best in the ranking", flush=True)
        check(game.drive({"cmd": "load", "scene": "ShootingMain"}).get("ok"), "the shooter opens")
        game.wait(lambda: game.drive({"cmd": "shoot.state"}).get("state") == "Playing", 10, "the game starts")
        over = play_shooter(game)
        check(over.get("state") == "GameOver", "the shooter game ends: %s" % over.get("state"))
        panel = "Canvas/gameover"
        game.wait_active(panel, 10)
        screens = game.drive({"cmd": "shoot.screens"})
        best = screens.get("best_score", 0)
        check(best > 0, "the game scored: %s" % screens)
        shot("4-gameover")
        shooter = game.prefs("ParvelUser")
        code = shooter.get("ucode") if isinstance(shooter, dict) else ""
        check(code, "the shooter's record has a player code: %s" % shooter)
        game.wait(lambda: any(r.get("uid") == code and r.get("score") == best
                              for r in ranking(api, "Parvel", cafile).get("datas", [])), 20,
                  "the server ranks the best %d of %s: %s" % (best, code, ranking(api, "Parvel", cafile)))
        # The game's own ranking panel: the browser asked the server (a POST with the query's JSON).
        game.click(panel + "/Card/RankButton")
        rows = "Canvas/Ranks/Card/List/Content/"
        game.wait_active(rows + "rankItem-0", 20)
        check(game.label(rows + "rankItem-0/Score") == str(best), "the ranking panel lists the best %d: %s" %
              (best, game.label(rows + "rankItem-0/Score")))
        shot("5-ranking")

        print("browser test: the page reloaded keeps every record", flush=True)
        before = {k: game.prefs(k) for k in ("OstrelUser", "ParvelUser")}
        browser.wait_until("!Module.zmSavePending()", 20, "the saves reached the browser's store")
        browser.reload()
        game._screen = None
        browser.wait_until("window.Module && Module.calledRun === true", 60, "the program runs again")
        game.wait_scene("MainHome", 30)
        after = {k: game.prefs(k) for k in ("OstrelUser", "ParvelUser")}
        for k in before:
            check(after[k] == before[k], "%s after the reload:\n  %s\nbefore:\n  %s" % (k, after[k], before[k]))
        check(after["OstrelUser"].get("name") == NICKNAME and after["OstrelUser"].get("best_level") == 2,
              "the nickname and the won level: %s" % after["OstrelUser"])
        check(after["ParvelUser"].get("best_score") == best, "the shooter's best: %s" % after["ParvelUser"])

        print("browser test: a second tab plays read-only and saves nothing", flush=True)
        second = browser.open_tab(url + "?seed=8")
        try:
            other = Game(second)
            second.wait_until("window.Module && Module.calledRun === true", 60, "the second tab's program runs")
            other.wait_scene("MainHome", 30)
            check(second.evaluate("Module.zmDataWriter") is False, "the second tab does not hold the data")
            notice = second.evaluate("document.getElementById('notice').hidden ? '' : "
                                     "document.getElementById('notice').textContent")
            check("另一个标签页" in notice and "不会保存" in notice, "the second tab says why: %r" % notice)
            check(other.prefs("OstrelUser") == after["OstrelUser"], "the second tab reads the first one's progress")
            written = other.drive({"cmd": "prefs.set", "key": "OstrelUser", "value": "{}"})
            check(written.get("ok"), "a save in the second tab: %s" % written)
            time.sleep(0.5)
        finally:
            second.close()
        browser.reload()
        game._screen = None
        browser.wait_until("window.Module && Module.calledRun === true", 60, "the first tab's program runs again")
        game.wait_scene("MainHome", 30)
        check(game.prefs("OstrelUser") == after["OstrelUser"], "the second tab's save did not reach the store: %s" %
              game.prefs("OstrelUser"))
        check(not browser.exceptions, "no script errors: %s" % browser.exceptions)
        print("browser test: passed", flush=True)
        return 0
    except Exception:
        if browser:
            try:
                if args.shots:
                    browser.screenshot(os.path.join(args.shots, "failed.png"))
                print("page console (last lines):\n  " + "\n  ".join(browser.console[-20:]), file=sys.stderr)
                print("game log:", Game(browser).drive({"cmd": "log"}), file=sys.stderr)
            except Exception as e:  # the page itself may be gone
                print("(no page state: %s)" % e, file=sys.stderr)
        for name in ("server.err", "page.err"):
            path = os.path.join(work, name)
            if os.path.exists(path):
                with open(path) as f:
                    tail = f.read()[-2000:]
                if tail.strip():
                    print("%s:\n%s" % (name, tail), file=sys.stderr)
        raise
    finally:
        if browser:
            browser.close()
        procs.stop()


def play_battle(game, max_turns=400):
    """Plays the player's side as the end-to-end tests do: the move that captures most, nearer
    first; each move two presses on the board."""
    empty = 32767
    st = {}
    for _ in range(max_turns):
        st = game.drive({"cmd": "battle.state"})
        if st.get("state") != "Playing":
            return st
        if st.get("current_player_index", 0) != 0:
            time.sleep(0.1)
            continue
        n, board = st["col_count"], st["board"]
        best = (-1, None, None)
        for source in st["player_cells"]:
            for target in range(n * n):
                if board[target] != empty:
                    continue
                d = max(abs(target // n - source // n), abs(target % n - source % n))
                if d < 1 or d > 2:
                    continue
                captured = sum(1 for v in st["virus_cells"] if max(abs(v // n - target // n), abs(v % n - target % n)) == 1)
                k = captured * 2 + (1 if d == 1 else 0)
                if k > best[0] or (k == best[0] and target < best[2]):
                    best = (k, source, target)
        if best[1] is None:
            time.sleep(0.1)
            continue
        step = st.get("step")
        game.click("GameMain/background/view-%d" % best[1])
        time.sleep(0.05)
        game.click("GameMain/background/view-%d" % best[2])
        # The move is taken once the turn passes (or the battle ends).
        def played():
            now = game.drive({"cmd": "battle.state"})
            return now.get("step") != step or now.get("state") != "Playing"
        game.wait(played, 10, "the move is played")
    return game.drive({"cmd": "battle.state"})


def play_shooter(game, max_seconds=180):
    """Keeps the player under the lowest ball, dragging it with the mouse as a person does, until it
    has scored; then lets the balls past until the game ends."""
    b = game.b
    deadline = time.time() + max_seconds
    st = {}
    while time.time() < deadline:
        st = game.drive({"cmd": "shoot.state"})
        if st.get("state") != "Playing":
            return st
        if st.get("score", 0) > 0:
            time.sleep(0.1)
            continue
        player = game.find("GameMain/Player")
        balls = [x for x in st.get("balls", []) if x.get("visible")]
        if not player.get("ok") or not balls:
            time.sleep(0.05)
            continue
        px = st["player"]["position"][0]
        target = min(balls, key=lambda x: x["position"][1])["position"][0]
        dx = max(-1.8, min(1.8, target - px))
        if abs(dx) < 0.2:
            time.sleep(0.05)
            continue
        sx, sy = player["screen"]
        per_unit = game.screen_size()[1] / 24.0  # the view is 24 units high
        x0, y0 = game.page_point(sx, sy)
        x1, y1 = game.page_point(sx + dx * per_unit, sy)
        b.call("Input.dispatchMouseEvent", type="mousePressed", x=x0, y=y0, button="left", clickCount=1)
        for i in range(1, 7):
            b.call("Input.dispatchMouseEvent", type="mouseMoved", x=x0 + (x1 - x0) * i / 6, y=y0, button="left")
        b.call("Input.dispatchMouseEvent", type="mouseReleased", x=x1, y=y1, button="left", clickCount=1)
    return st


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True, help="the built page (build/web/site)")
    parser.add_argument("--server", required=True, help="a zenmoor-server program")
    parser.add_argument("--shots", help="folder for screenshots of each step")
    args = parser.parse_args()
    args.site = os.path.abspath(args.site)
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    work = tempfile.mkdtemp(prefix="zm-web-test-")
    try:
        return run(args, work)
    except Failure as e:
        print("browser test: FAILED: %s" % e, file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
