"""Walks through the real program as a presenter does, in network and process namespaces of its
own (run under `unshare`): the project's fake receiver on 127.0.0.1:3140 with python3-aiortc as
its media side, a python3-zeroconf responder announcing a receiver, Xvfb, and real mouse and key events from xdotool. Each screen is
captured as a PNG; the test checks the state the interface announced to the bridge (its log
lines) and the words tesseract reads on the screen."""
import argparse
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

STEP_TIMEOUT_S = 20
STATES = {"STATE_INIT": 0, "STATE_START_DEVICE_DISCOVERY": 1, "STATE_WAIT_CONNECT": 2,
          "STATE_CONNECTING": 3, "STATE_CONNECT_FAIL": 4, "STATE_WAIT_INPUT_LOGIN_CODE": 5,
          "STATE_WAIT_START_STREAMING": 6, "STATE_STREAMING_STARTING": 7, "STATE_STREAMING_STARTED": 8,
          "STATE_STREAMING_PAUSED": 9, "STATE_END": 15}
# Buttons that show a picture, or white words that tesseract does not read on their coloured
# ground, are clicked at their place: the windows stand at the top left of the screen (Xvfb has
# no window manager), laid out at the ratio of a 1920 by 1080 screen.
PLACES = {"address": (219, 141), "Refresh": (226, 494), "Mirroring": (227, 295), "Share": (581, 610),
          "Remote View": (227, 459),
          "pause": (38, 90), "audio": (179, 90), "stop": (250, 90), "exit": (26, 59), "close": (434, 13)}
# The first stream also waits for the peer connection's set-up.
STREAM_START_TIMEOUT_S = 60


def lines_of(process, sink):
    def read():
        for line in process.stdout:
            sink.put(line.rstrip("\n"))
    threading.Thread(target=read, daemon=True).start()


class Program:
    """The program, with the UI states it announced, read from its log on standard output."""

    def __init__(self, path, env, log_path):
        self.log = open(log_path, "w")
        self.process = subprocess.Popen([path], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True, env=env)
        self.states = []
        self.output = []
        self.lines = queue.Queue()
        lines_of(self.process, self.lines)

    def pump(self):
        while True:
            try:
                line = self.lines.get_nowait()
            except queue.Empty:
                return
            self.log.write(line + "\n")
            self.output.append(line)
            if "stateChangeNotify  state :" in line:
                name = line.split("state :")[1].split("(")[0].strip()
                self.states.append(STATES.get(name, -1))
                print(f"{time.monotonic():.2f} {name}", flush=True)


class Walk:
    def __init__(self, args, display, shots, work):
        self.args = args
        self.shots = shots
        self.work = work
        self.env = dict(os.environ, DISPLAY=display)
        self.program = None
        self.count = 0

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], check=True, env=self.env, timeout=STEP_TIMEOUT_S)

    def wait_for(self, what, check, timeout=STEP_TIMEOUT_S):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.program.pump()
            if check():
                return
            time.sleep(0.2)
        raise AssertionError(f"timed out waiting for {what}; states {self.program.states}")

    def wait_state(self, state, after=0, timeout=STEP_TIMEOUT_S):
        self.wait_for(f"state {state}", lambda: state in self.program.states[after:], timeout)

    def grab(self, name=None):
        """Captures the screen; returns the words tesseract reads, each with its centre."""
        self.count += 1
        shot = self.shots / f"{name}.png" if name else self.work / f"look{self.count}.png"
        large = self.work / f"large{self.count}.png"
        grabbed = subprocess.run([self.args.grab, str(shot), str(large)], check=True, env=self.env,
                                 capture_output=True, text=True, timeout=STEP_TIMEOUT_S)
        left, top = (int(v) for v in grabbed.stdout.split()[:2])
        words = []
        tsv = subprocess.run(["tesseract", str(large), "-", "--psm", "11", "tsv"],
                             capture_output=True, text=True, timeout=60).stdout
        for row in tsv.splitlines()[1:]:
            cells = row.split("\t")
            if len(cells) == 12 and cells[11].strip():
                x, y, w, h = (int(c) for c in cells[6:10])
                words.append((cells[11].strip(), left + (x + w // 2) // 2, top + (y + h // 2) // 2))
        return words

    def wait_words(self, *wanted, name=None):
        """Waits until every wanted word is on the screen; the last capture's words."""
        found = []

        def seen():
            found.append(self.grab())
            texts = [w for w, _, _ in found[-1]]
            return all(any(want in t for t in texts) for want in wanted)
        self.wait_for(f"words {wanted}", seen)
        if name:
            found.append(self.grab(name))
        return found[-1]

    def click_at(self, x, y):
        self.xdotool("mousemove", str(x), str(y), "click", "1")

    def keys(self, *names):
        self.xdotool("key", "--delay", "80", *names)

    def type(self, text):
        self.xdotool("type", "--delay", "80", text)

    def run(self, responder_command):
        p = self.program
        self.wait_state(1)
        self.wait_words("Loading", name="01_search")

        # Nothing answers the first search: after 10 s the list is empty.
        self.wait_state(2)
        self.wait_words("Find", "Room", name="02_empty_search")

        # Refresh searches again; a receiver announces itself and is listed.
        mark = len(p.states)
        self.click_at(*PLACES["Refresh"])
        self.wait_state(1, mark)
        responder = subprocess.Popen(responder_command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True)
        assert responder.stdout.readline().strip() == "ready", "zeroconf responder"
        self.wait_state(2, mark)
        self.wait_words("Room", "42", name="03_receiver_found")
        responder.stdin.close()
        responder.wait(timeout=STEP_TIMEOUT_S)

        # Connect by address.
        self.click_at(*PLACES["address"])
        self.type("127.0.0.1")
        mark = len(p.states)
        self.keys("Return")
        self.wait_state(3, mark)
        self.wait_state(5, mark)
        self.wait_words("Login", "Code", name="04_login_code")

        # A wrong login code, then the right one.
        mark = len(p.states)
        self.keys("1", "1", "1", "1", "Return")
        self.wait_state(5, mark)
        self.wait_words("Incorrect", name="05_wrong_login_code")
        mark = len(p.states)
        self.keys("1", "2", "3", "4", "Return")
        self.wait_state(6, mark)
        self.wait_words("Room", "4", name="06_connected")

        # Mirroring offers the window projection; Share presents the whole desktop, and the
        # control bar takes the main window's place.
        self.click_at(*PLACES["Mirroring"])
        self.wait_words("Share", name="07_window_projection")
        mark = len(p.states)
        self.click_at(*PLACES["Share"])
        self.wait_state(7, mark)
        self.wait_state(8, mark, timeout=STREAM_START_TIMEOUT_S)
        self.wait_words("Room", name="08_streaming")

        # Pause, resume and the sound from the control bar; the receiver reports each new state.
        mark = len(p.states)
        self.click_at(*PLACES["pause"])
        self.wait_state(9, mark)
        self.wait_words("Room", name="09_paused")
        mark = len(p.states)
        self.click_at(*PLACES["pause"])
        self.wait_state(8, mark)
        # The sound button offers the opposite of the sound's state: two clicks mute and unmute.
        def audio_results():
            return sum(1 for line in p.output if "muteStreamingResult true" in line)
        for click in range(2):
            before = audio_results()
            self.click_at(*PLACES["audio"])
            self.wait_for("sound result", lambda: audio_results() > before)
        self.wait_words("Room", name="10_sound_switched")

        # Stop presenting: the main window comes back connected.
        mark = len(p.states)
        self.click_at(*PLACES["stop"])
        self.wait_state(6, mark)
        self.wait_words("Room", "4", name="11_stopped")

        # The receiver's own picture: its window opens over the main window, though nothing
        # serves the picture here.
        self.click_at(*PLACES["Remote View"])
        self.wait_for("remote view window", lambda: any("remoteview link open" in line for line in p.output))
        self.grab("12_remote_view")
        # Without a window manager it stays where it opened, over the main window: move it aside.
        self.xdotool("search", "--name", "^Remote View$", "windowmove", "%@", "700", "300")

        # Leave the receiver, then quit.
        mark = len(p.states)
        self.click_at(*PLACES["exit"])
        self.wait_state(1, mark)
        self.wait_words("Loading", name="13_disconnected")
        self.click_at(*PLACES["close"])
        p.process.wait(timeout=STEP_TIMEOUT_S)
        p.pump()
        assert p.states[-1] == 15, p.states
        assert p.process.returncode == 0, p.process.returncode


SKIPPED = 77


def enter_namespaces():
    """Runs this script again inside user, network and process namespaces of its own; the
    receiver's fixed port, multicast and the single-instance check then meet nothing else."""
    probe = subprocess.run(["unshare", "--user", "--map-root-user", "--net", "--pid", "--fork",
                            "--mount-proc", "true"], capture_output=True)
    if probe.returncode != 0:
        print("skipped: no namespaces of the test's own can be made here")
        return SKIPPED
    return subprocess.run(["unshare", "--user", "--map-root-user", "--net", "--pid", "--fork",
                           "--mount-proc", sys.executable, *sys.argv],
                          env=dict(os.environ, APP_WALK_INSIDE="1")).returncode


def main():
    if os.environ.get("APP_WALK_INSIDE") != "1":
        return enter_namespaces()
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--receiver", required=True)
    parser.add_argument("--grab", required=True)
    parser.add_argument("--responder", required=True)
    parser.add_argument("--shots", required=True)
    args = parser.parse_args()
    shots = Path(args.shots)
    shutil.rmtree(shots, ignore_errors=True)
    shots.mkdir(parents=True)

    # Inside the namespaces: loopback up, multicast over it.
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    subprocess.run(["ip", "route", "add", "224.0.0.0/4", "dev", "lo"], check=True)

    work = Path(tempfile.mkdtemp(prefix="app_walk_"))
    home = work / "home"
    home.mkdir()
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
    os.close(write_end)
    receiver = program = None
    try:
        with os.fdopen(read_end) as announced:
            display = ":" + announced.readline().strip()
        receiver = subprocess.Popen([args.receiver], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                    text=True, env=dict(os.environ, HOME=str(home)))
        announced = receiver.stdout.readline().strip()
        if announced.startswith("no media"):
            print(f"skipped: {announced}")
            return SKIPPED
        assert announced == "ready", f"fake receiver: {announced}"

        env = dict(os.environ, DISPLAY=display, HOME=str(home), USERNAME="presenter",
                   QT_QPA_PLATFORM="xcb", SENDER_ICE_ADDRESSES="127.0.0.1",
                   # Xvfb has no vertical sync, so the threaded render loop would run QML timers fast.
                   QSG_RENDER_LOOP="basic")
        env.pop("USER", None)
        walk = Walk(args, display, shots, work)
        walk.program = program = Program(args.app, env, shots / "program.log")
        responder = ["/usr/bin/python3", args.responder, "Room 42", "room42.local.",
                     '{"id":"rx-42","hostname":"Room 42","ipaddr":"127.0.0.1","ssid":"",'
                     '"age":30,"color_info_t":[[2,0,0],[5,0,0]]}']
        walk.run(responder)
        receiver.stdin.close()
        asked = receiver.stdout.read()
        for request in ("Basic.Connect", "Streaming.Start", "Streaming.Control pause",
                        "Streaming.Control resume", "Streaming.Control mute", "Streaming.Control unmute",
                        "Streaming.Stop", "RemoteStreaming.Start", "RemoteStreaming.Stop",
                        "Basic.Disconnect"):
            assert f"asked {request}\n" in asked, f"the receiver was not asked {request}: {asked}"
        assert asked.count("asked Authentication.Verify") == 2, asked
        print(f"application walk passed; screenshots in {shots}")
        print("1 passed, 0 failed")
        return 0
    except AssertionError as failure:
        print(f"application walk failed: {failure}")
        print("0 passed, 1 failed")
        return 1
    finally:
        for process in (program.process if program else None, receiver):
            if process and process.poll() is None:
                process.kill()
                process.wait(timeout=10)
        if program:
            program.log.close()
        xvfb.terminate()
        xvfb.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
