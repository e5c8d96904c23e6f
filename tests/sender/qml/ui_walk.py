"""Walks through the QML interface as a presenter does: under Xvfb, with real mouse and key events
from xdotool, against the fake bridge of the harness. Each screen is captured as a PNG, and the test
checks the state the interface announced to the bridge, the texts visible in the item tree and, for
a few screens, the words that tesseract reads in the screenshot."""
import argparse
import os
import queue
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

STEP_TIMEOUT_S = 15


class Harness:
    def __init__(self, program, display):
        # Xvfb has no vertical sync, so the threaded render loop would run QML timers fast.
        env = dict(os.environ, DISPLAY=display, FAKE_WINDOW_PROJECTION="1", QT_QPA_PLATFORM="xcb",
                   QSG_RENDER_LOOP="basic")
        self.process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, text=True, env=env)
        self.lines = queue.Queue()
        self.states = []
        self.output = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            line = line.rstrip("\n")
            self.output.append(line)
            if line.startswith("STATE "):
                self.states.append(int(line.split()[1]))
                print(f"{time.monotonic():.2f} {line}", flush=True)
            self.lines.put(line)

    def ask(self, command, last_prefixes):
        """Sends a command and collects the lines of its answer, up to one starting with one of
        last_prefixes."""
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()
        answer = []
        deadline = time.monotonic() + STEP_TIMEOUT_S
        while time.monotonic() < deadline:
            try:
                line = self.lines.get(timeout=deadline - time.monotonic())
            except queue.Empty:
                break
            if any(line.startswith(p) for p in ("TEXT", "WINDOW", "CALLED", "AT", "NOTFOUND",
                                                  "SHOT", "OK", "FAILED", "END", "STATE_NOW")):
                answer.append(line)
                if any(line.startswith(p) for p in last_prefixes):
                    return answer
        raise AssertionError(f"no answer to {command!r}")

    def texts(self):
        return [line[5:] for line in self.ask("texts", ("END",)) if line.startswith("TEXT ")]

    def calls(self):
        return [line[7:] for line in self.ask("calls", ("END",)) if line.startswith("CALLED ")]

    def locate(self, name):
        line = self.ask("locate " + name, ("AT", "NOTFOUND"))[-1]
        if line == "NOTFOUND":
            return None
        _, x, y, enabled = line.split()
        return int(x), int(y), enabled == "enabled"


class Walk:
    def __init__(self, harness, display, shots):
        self.harness = harness
        self.display = display
        self.shots = shots
        self.env = dict(os.environ, DISPLAY=display)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], check=True, env=self.env, timeout=STEP_TIMEOUT_S)

    def wait_for(self, what, check):
        deadline = time.monotonic() + STEP_TIMEOUT_S
        while time.monotonic() < deadline:
            if check():
                return
            time.sleep(0.1)
        raise AssertionError(f"timed out waiting for {what}; states {self.harness.states}, "
                             f"texts {self.harness.texts()}, calls {self.harness.calls()}")

    def wait_state(self, state, after=0):
        self.wait_for(f"state {state}", lambda: state in self.harness.states[after:])

    def wait_text(self, text):
        self.wait_for(f"text {text!r}", lambda: text in self.harness.texts())

    def click(self, name):
        found = []
        self.wait_for(f"item {name}", lambda: found.append(self.harness.locate(name)) or found[-1])
        x, y, enabled = found[-1]
        assert enabled, f"{name} is disabled"
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def keys(self, *names):
        self.xdotool("key", "--delay", "60", *names)

    def type(self, text):
        self.xdotool("type", "--delay", "60", text)

    def shot(self, name):
        path = self.shots / f"{name}.png"
        assert self.harness.ask(f"shot {path}", ("SHOT",))[-1] == "SHOT ok", f"screenshot {name}"
        return path

    def ocr(self, path):
        return subprocess.run(["tesseract", str(path), "-", "--psm", "11"], capture_output=True,
                              text=True, timeout=60).stdout

    def ip_field_text(self):
        # The address field shows the placeholder only while empty, so its text is its content.
        return [t for t in self.harness.texts() if t[0].isdigit()]

    def run(self):
        h = self.harness
        self.wait_state(1)
        self.wait_text("Loading...")
        self.shot("01_search")

        # An update found at start is offered; accepting it shows the download, and a failed
        # download says so.
        h.ask("update", ("OK",))
        self.wait_text("Update Available")
        self.shot("01a_update_available")
        self.click("updateNoticeOk")
        self.wait_for("upgrade started", lambda: "startUpgradeSW" in h.calls())
        h.ask("percent 40", ("OK",))
        self.wait_text("40%")
        self.shot("01b_downloading")
        assert h.ask("emit upgradeResultDownloadFail", ("OK", "FAILED"))[-1] == "OK"
        self.wait_text("Download fail.")
        assert "40%" not in h.texts(), "the progress gives way to the failure"
        self.shot("01c_download_failed")
        self.click("downloadFailNoticeOk")
        self.wait_for("failure closed", lambda: h.locate("downloadFailNoticeOk") is None)

        # The first search ends empty after 10 s.
        self.wait_state(2)
        self.wait_text("Can’t Find Any Room")
        assert "Please check the display and your device are connected to the same Wi-Fi network." in h.texts()
        words = self.ocr(self.shot("02_empty_search"))
        assert "Find Any" in words, words

        # Refresh starts a new search, in which one receiver is found.
        mark = len(h.states)
        self.click("refreshButton")
        self.wait_state(1, mark)
        h.ask("devices 1", ("OK",))
        self.wait_text("Meeting Room 1")
        assert h.locate("secondColourDot") is not None, "two colours, two dots"
        self.shot("03_receiver_found")

        # Settings: the user name, the version with its update, and the licences behind it.
        self.click("settingsButton")
        self.wait_text("v2.2.2")
        assert "presenter" in h.texts() and "Update" in h.texts(), h.texts()
        words = self.ocr(self.shot("03a_settings"))
        assert "Settings" in words, words
        self.click("ossButton")
        self.wait_text("Open Source License")
        assert "Qt" in " ".join(h.texts()), "the libraries are listed"
        self.shot("03b_licences")
        self.click("ossBackButton")
        self.click("settingsCloseButton")
        self.wait_for("settings closed", lambda: h.locate("settingsCloseButton") is None)

        # A receiver that cannot be reached: the error, then back to the search.
        self.click("ipField")
        self.type("192.0.2.9")
        mark = len(h.states)
        self.keys("Return")
        self.wait_state(4, mark)
        self.wait_text("Connection Error")
        self.shot("03c_connection_error")
        mark = len(h.states)
        self.click("ConnectingFailedOk")
        self.wait_state(2, mark)
        self.click("ipField")
        self.keys("ctrl+a", "BackSpace")
        self.wait_for("address field empty", lambda: self.ip_field_text() == [])

        # The address field refuses a number above 255 and ignores Enter on three numbers.
        self.click("ipField")
        self.type("256")
        self.wait_for("25 kept, 6 refused", lambda: self.ip_field_text() == ["25"])
        self.keys("BackSpace", "BackSpace")
        self.type("127.0.0")
        self.keys("Return")
        time.sleep(0.5)
        assert h.states[-1] == 2, h.states
        mark = len(h.states)
        self.type(".1")
        self.keys("Return")
        self.wait_state(3, mark)
        self.wait_state(5, mark)
        assert "connectByIP 127.0.0.1" in h.calls()
        self.wait_text("Please enter the Login Code")
        self.shot("04_login_code")

        # The help panel over the login page, closed again.
        self.click("helpButton")
        self.wait_text("Standby Page")
        self.shot("04a_login_help")
        self.click("helpCloseButton")
        self.wait_for("help closed", lambda: h.locate("helpPanel") is None)
        self.click("digit1")

        # A wrong code, then the right one.
        mark = len(h.states)
        self.keys("1", "1", "1", "1")
        self.wait_for("Join enabled", lambda: h.locate("joinButton")[2])
        self.keys("Return")
        self.wait_state(5, mark)
        self.wait_text("Incorrect Login Code. Please try again.")
        self.shot("05_wrong_login_code")
        mark = len(h.states)
        self.keys("1", "2", "3", "4", "Return")
        self.wait_state(6, mark)
        self.wait_text("Mirroring")
        assert "Remote Viewing" in h.texts(), "English catalogue renders Remote View"
        assert "Meeting Room" in h.texts(), "room name from the accept result"
        self.shot("06_connected")

        # Moderation: a wrong password is refused, the right one opens the moderation window with
        # the presenters on their tiles and in the standby list; leaving returns to this page.
        mark = len(h.states)
        self.click("moderationButton")
        self.wait_text("Enter the password to start moderator management of screen sharing.")
        self.shot("06a_moderator_password")
        self.click("moderatorPasswordField")
        self.type("wrong")
        self.click("moderatorStartButton")
        self.wait_for("refusal", lambda: h.locate("incorrectPasswordText") is not None)
        self.shot("06b_moderator_password_wrong")
        self.keys("ctrl+a", "BackSpace")
        self.type("admin")
        self.click("moderatorStartButton")
        self.wait_state(11, mark)
        self.wait_for("moderation window", lambda: h.locate("leaveButton") is not None)
        h.ask("presenters 4", ("OK",))
        for name in ("Ann", "Bob", "Chloe", "Dev"):
            self.wait_text(name)
        assert "requestoderatorRoleModeration ****" in h.calls()
        self.shot("06c_moderation")
        self.click("leaveButton")
        mark = len(h.states)
        self.click("menuEntry_leave")
        self.wait_state(6, mark)
        self.wait_for("moderation window closed", lambda: h.locate("leaveButton") is None)
        self.wait_text("Mirroring")

        # Mirroring opens the window projection; Share presents the whole desktop.
        self.click("mirroringButton")
        self.wait_text("Desktop")
        h.ask("windows 2", ("OK",))
        self.wait_text("Window 2")
        self.shot("07_window_projection")
        mark = len(h.states)
        self.click("shareButton")
        self.wait_state(7, mark)
        self.wait_state(8, mark)
        assert "startStreaming 1 0" in h.calls()
        self.wait_for("control bar", lambda: h.locate("stopShareButton") is not None)
        assert h.locate("mirroringButton") is None, "main window hidden while streaming"
        self.shot("08_streaming")

        # Pause, resume, mute, unmute.
        mark = len(h.states)
        self.click("playPauseButton")
        self.wait_state(9, mark)
        self.shot("09_paused")
        mark = len(h.states)
        self.click("playPauseButton")
        self.wait_state(8, mark)
        self.click("audioButton")
        self.wait_for("mute", lambda: "muteStreaming" in h.calls())
        time.sleep(0.5)
        self.click("audioButton")
        self.wait_for("unmute", lambda: "unmuteStreaming" in h.calls())
        self.shot("10_unmuted")

        # Stop, then disconnect.
        mark = len(h.states)
        self.click("stopShareButton")
        self.wait_state(6, mark)
        assert "stopStreaming" in h.calls()
        self.wait_text("Mirroring")
        self.shot("11_stopped")
        # Another presenter is already moderating: the notice, then the page is usable again.
        self.click("moderationButton")
        self.wait_text("Enter the password to start moderator management of screen sharing.")
        assert h.ask("emit moderationModeratorOccupied", ("OK", "FAILED"))[-1] == "OK"
        self.wait_text("Sorry...")
        self.shot("11a_moderation_occupied")
        self.click("occupiedOkButton")
        self.wait_for("notice closed", lambda: "Sorry..." not in h.texts())

        mark = len(h.states)
        self.click("waitExitButton")
        self.wait_state(1, mark)
        assert "disconnect" in h.calls()
        self.wait_text("Loading...")
        self.shot("12_disconnected")

        # Closing ends the state machine and the program.
        self.click("closeButton")
        h.process.wait(timeout=STEP_TIMEOUT_S)
        assert h.states[-1] == 15, h.states
        for call in ("CALL stopDeviceDiscovery", "CALL close"):
            assert h.output.count(call) == 1, f"{call} once at quit"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--harness", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    shots = Path(args.shots)
    shutil.rmtree(shots, ignore_errors=True)
    shots.mkdir(parents=True)

    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    harness = None
    try:
        with os.fdopen(read_end) as announced:
            display = ":" + announced.readline().strip()
        harness = Harness(args.harness, display)
        walk = Walk(harness, display, shots)
        walk.run()
        print(f"interface walk passed; screenshots in {shots}")
        print("1 passed, 0 failed")
        return 0
    except AssertionError as failure:
        print(f"interface walk failed: {failure}")
        print("0 passed, 1 failed")
        return 1
    finally:
        if harness and harness.process.poll() is None:
            harness.process.kill()
        xvfb.terminate()
        xvfb.wait(timeout=10)


if __name__ == "__main__":
    sys.exit(main())
