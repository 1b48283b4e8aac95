#!/usr/bin/env python3
"""Drives the real `robo play` in a tmux session, as a player would, and checks
the screens it captures: a fresh save, the consent dialog answered, a resize to
a terminal too small and back, Start, a car,
a bat and a robot selected, mode 0, level 1 (index 0), OK on the objective, the
HUD read, then Ctrl+C, which must quit with status 0 and give the terminal back.

Usage: play_tmux_test.py ROBO_EXECUTABLE CONTENT_DIR
Exit status 77 (reported as skipped) when tmux is not installed."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
WIDTH, HEIGHT = 110, 34


class Failure(Exception):
    pass


class Pane:
    def __init__(self, socket, session):
        self.socket = socket
        self.session = session
        self.history = []

    def tmux(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, *args], check=check, capture_output=True, text=True)

    def capture(self):
        text = self.tmux("capture-pane", "-p", "-t", self.session).stdout
        self.history.append(text)
        return text

    def send(self, *keys):
        self.tmux("send-keys", "-t", self.session, *keys)

    def wait_for(self, what, timeout=20.0):
        """Waits until the screen shows `what` (a string, or a predicate on the text)."""
        test = what if callable(what) else (lambda text: what in text)
        deadline = time.time() + timeout
        text = ""
        while time.time() < deadline:
            text = self.capture()
            if test(text):
                return text
            time.sleep(0.1)
        raise Failure(f"timed out waiting for {what!r}; the screen was:\n{text}")


def hotkey(screen, label):
    """The key the screen shows for the button labelled `label`: "[S]tart" or "[1] Robot"."""
    for i, ch in enumerate(label):
        if not ch.isalnum():
            continue
        shown = label[:i] + "[" + ch + "]" + label[i + 1:]
        if shown in screen:
            return ch.lower()
    m = re.search(r"\[(\w)\] " + re.escape(label), screen)
    if m:
        return m.group(1).lower()
    return None


AD = "close the ad"


def press(pane, label, done, timeout=20.0):
    """Presses the hotkey the screen shows for `label` until `done(screen)` holds.

    An interstitial may cover the screen at any moment (some panels show one once
    it has loaded): it is closed with a key, and the press is made again when it
    did not take. Returns the screen the button was first read from."""
    first = None
    deadline = time.time() + timeout
    while time.time() < deadline:
        screen = pane.wait_for(lambda t: AD in t or hotkey(t, label) or done(t), deadline - time.time())
        if AD in screen:
            pane.send("x")
            pane.wait_for(lambda t: AD not in t)
            continue
        if done(screen):
            return first or screen
        first = first or screen
        pane.send(hotkey(screen, label))
        try:
            after = pane.wait_for(lambda t: AD in t or done(t), min(5.0, max(0.1, deadline - time.time())))
        except Failure:
            continue
        if AD not in after:
            return first
    raise Failure(f"pressing {label!r} did not lead on; the screen was:\n{pane.capture()}")


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    robo = os.path.abspath(sys.argv[1])
    with open(os.path.join(sys.argv[2], "game.json")) as f:
        mode_zero = json.load(f)["modes"][0]
    if shutil.which("tmux") is None:
        print("SKIPPED: tmux is not installed; `bash scripts/deps.sh` installs it")
        return SKIP
    work = tempfile.mkdtemp(prefix="robo-play-e2e-")
    save = os.path.join(work, "save.txt")
    done = os.path.join(work, "exit-status")
    socket = f"robo-e2e-{os.getpid()}"
    pane = Pane(socket, "play")
    command = f"TERM=xterm-256color LANG=C.UTF-8 {robo} play --prefs {save} --seed 7; echo $? > {done}; sleep 60"
    pane.tmux("new-session", "-d", "-s", "play", "-x", str(WIDTH), "-y", str(HEIGHT), command)
    try:
        run(pane, save, done, mode_zero)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        pane.tmux("kill-server", check=False)
        shutil.rmtree(work, ignore_errors=True)
    print("PASSED: consent, menus, level 1 and the HUD, quit with the terminal restored")
    return 0


def run(pane, save, done, mode_zero):
    def shows(*texts):
        return lambda t: all(x in t for x in texts)

    # Start-up: a fresh save shows the consent dialog.
    screen = press(pane, "Accept", lambda t: hotkey(t, "Start") and "Coins" in t)
    if "save: " + save not in screen:
        raise Failure("the title line does not name the save file:\n" + screen)

    # The menu scene: main menu with coins and every button.
    screen = pane.wait_for(lambda t: hotkey(t, "Start") and "Coins" in t)
    for label in ["More Games", "Rate Us", "Privacy", "Daily Rewards", "Exit"]:
        if not hotkey(screen, label):
            raise Failure(f"the main menu does not show {label!r}:\n{screen}")

    # A terminal too small for the screens asks for more room, and the game goes
    # on where it was once there is room again.
    pane.tmux("resize-window", "-t", "play", "-x", "60", "-y", "20")
    pane.wait_for("Please make it at least 80x24.")
    pane.tmux("resize-window", "-t", "play", "-x", str(WIDTH), "-y", str(HEIGHT))
    pane.wait_for(lambda t: hotkey(t, "Start") and "Please make it" not in t)
    press(pane, "Start", shows("Car Selection"))

    # Car, bat and robot selection: the first of each is free; Select moves on.
    panels = ["Car Selection", "Bat Selection", "Robot Selection", "Mode Selection"]
    for panel, following in zip(panels, panels[1:]):
        screen = press(pane, "Select", shows(following))
        if not all(x in screen for x in [panel, "Power", "Range", "Damage", "Reload", "Model: "]):
            raise Failure(f"{panel} does not show the model and the stat bars:\n{screen}")

    # Mode 0, then Next; level 1 (index 0), then Next.
    press(pane, mode_zero, lambda t: hotkey(t, "Next"))
    press(pane, "Next", shows("Level Selection"))
    screen = press(pane, "Level 1", lambda t: hotkey(t, "Next"))
    if "Level 2 (locked)" not in screen:
        raise Failure("level 2 is not shown locked on a fresh save:\n" + screen)
    press(pane, "Next", lambda t: "Loading" in t or "GamePlay" in t)

    # The level's objective, then the HUD: health, kill points against the
    # target, the active form and its controls.
    screen = pane.wait_for(lambda t: AD in t or ("GamePlay" in t and hotkey(t, "OK")), timeout=30)
    press(pane, "OK", shows("Form: ROBOT", "Kill"))
    screen = pane.wait_for(shows("Form: ROBOT", "Kill"))
    for needle in ["Health", "0 / ", "Arena", "Space: fire", "[P]"]:
        if needle not in screen:
            raise Failure(f"the HUD does not show {needle!r}:\n{screen}")
    if not re.search(r"\[[2-4]\] ", screen):
        raise Failure("the robot's transformation buttons are not shown:\n" + screen)

    # Ctrl+C quits and gives the terminal back.
    pane.send("C-c")
    deadline = time.time() + 10
    while not os.path.exists(done) and time.time() < deadline:
        time.sleep(0.1)
    if not os.path.exists(done):
        raise Failure("robo play did not quit on Ctrl+C:\n" + pane.capture())
    status = open(done).read().strip()
    if status != "0":
        raise Failure(f"robo play exited with status {status}")
    screen = pane.capture()
    if "robo  |" in screen:
        raise Failure("the game's screen is still shown after quitting:\n" + screen)
    if not os.path.exists(save):
        raise Failure("nothing was saved to " + save)


if __name__ == "__main__":
    sys.exit(main())
