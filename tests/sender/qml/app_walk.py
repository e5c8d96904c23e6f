"""Walks through the real program as a presenter does, in network and process namespaces of its
own (run under `unshare`): the project's fake receiver on 127.0.0.1:3140 with python3-aiortc as
its media side, GStreamer's RTSP server with the receiver's picture for the remote view, a
python3-zeroconf responder announcing a receiver, Xvfb, and real mouse and key events from
xdotool. Each screen is captured as a PNG; the test checks the state the interface announced to
the bridge (its log lines), the words tesseract reads on the screen and, for the receiver's
picture, the colours at known places."""
import argparse
import ctypes
import ctypes.util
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
# The remote view's URL, as the fake receiver hands it out, is served at this port.
RTSP_PORT = 8554
# Where the remote view window is moved, beside the main window and whole on the screen.
REMOTE_VIEW_PLACE = (600, 300)
# The colour bars of the receiver's test picture (GStreamer's "smpte" pattern), left to right in
# its upper two thirds: which of red, green and blue each bar carries.
COLOUR_BARS = [(1, 1, 1), (1, 1, 0), (0, 1, 1), (0, 1, 0), (1, 0, 1), (1, 0, 0), (0, 0, 1)]
# Channel levels on either side of the middle, wide enough for the stream's compression.
CHANNEL_ON_FROM = 150
CHANNEL_OFF_BELOW = 70
# The remote view's menu (the advanced remote view's save and draw buttons) in design pixels of
# its 1280 by 720 window: the left button's centre, and a point inside it beside its label.
REMOTE_VIEW_DESIGN = (1280, 720)
MENU_BUTTON_CENTRE = (30 + 8 + 24, 720 - 30 - 8 - 24)
MENU_BUTTON_LEFT_OF_LABEL = 17
MENU_BUTTON_COLOUR = (0x40, 0x4a, 0x5b)
# Plain ground of the "Mirroring" and "Remote View" buttons, beside their icons and words: the
# buttons are dimmed while the remote view is open.
BUTTON_GROUNDS = [(120, 295), (120, 459)]
# How far a channel may differ between two captures of the same plain ground.
SAME_COLOUR_WITHIN = 6


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def ask_to_close(display, window):
    """Sends the window what a window manager sends when the user clicks its close button (the
    WM_DELETE_WINDOW protocol message): Xvfb runs no window manager, so no title bar shows one."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    assert connection, f"no X display {display}"
    try:
        event = XEvent()
        event.client.type = 33  # ClientMessage
        event.client.window = window
        event.client.message_type = x11.XInternAtom(connection, b"WM_PROTOCOLS", 0)
        event.client.format = 32
        event.client.data[0] = x11.XInternAtom(connection, b"WM_DELETE_WINDOW", 0)
        assert x11.XSendEvent(connection, window, 0, 0, ctypes.byref(event)), "XSendEvent"
        x11.XFlush(connection)
    finally:
        x11.XCloseDisplay(connection)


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

    def windows_named(self, title):
        found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=self.env,
                               capture_output=True, text=True, timeout=STEP_TIMEOUT_S)
        return [int(line) for line in found.stdout.split()]

    def geometry(self, window):
        shown = subprocess.run(["xdotool", "getwindowgeometry", "--shell", str(window)], env=self.env,
                               capture_output=True, text=True, check=True, timeout=STEP_TIMEOUT_S)
        values = dict(line.split("=", 1) for line in shown.stdout.split())
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def colours(self, shot, points):
        """The colours of a screenshot at the points, each as red, green and blue levels."""
        read = subprocess.run([self.args.grab, "--colours", str(shot),
                               *(f"{x},{y}" for x, y in points)],
                              capture_output=True, text=True, check=True, timeout=STEP_TIMEOUT_S)
        return [tuple(int(name[i:i + 2], 16) for i in (1, 3, 5)) for name in read.stdout.split()]

    def check_colour_bars(self, shot, left, top, width, height):
        """The bars fill the window (the picture is 16:9, as the window): one point in the middle
        of each bar, a third of the way down."""
        points = [(left + width * (2 * i + 1) // 14, top + height // 3) for i in range(len(COLOUR_BARS))]
        seen = self.colours(shot, points)
        for point, wanted, colour in zip(points, COLOUR_BARS, seen):
            for on, level in zip(wanted, colour):
                assert (level >= CHANNEL_ON_FROM) if on else (level < CHANNEL_OFF_BELOW), \
                    f"colour bar at {point}: {colour}, wanted channels {wanted}; all {seen}"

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
        # The Join button is disabled until four digits are typed; its label must still be readable.
        self.wait_words("Login", "Code", "Join", name="04_login_code")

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
        buttons_enabled = self.colours(self.shots / "11_stopped.png", BUTTON_GROUNDS)

        def same(first, second):
            return all(abs(a - b) <= SAME_COLOUR_WITHIN for one, other in zip(first, second)
                       for a, b in zip(one, other))

        # The receiver's own picture: its window opens over the main window. Without a window
        # manager it stays where it opened: move it beside the main window, then wait for the
        # picture.
        self.click_at(*PLACES["Remote View"])
        self.wait_for("remote view window", lambda: any("remoteview link open" in line for line in p.output))
        assert any("remoteview link open ok" in line for line in p.output), "remote view did not open"
        windows = self.windows_named("Remote View")
        assert len(windows) == 1, f"remote view windows: {windows}"
        self.xdotool("windowmove", str(windows[0]), *(str(v) for v in REMOTE_VIEW_PLACE))
        self.wait_for("the receiver's picture",
                      lambda: any("RtspVideo onFrameShown first picture" in line for line in p.output))
        self.wait_for("the remote view in its place",
                      lambda: self.geometry(windows[0])[:2] == REMOTE_VIEW_PLACE)
        left, top, width, height = self.geometry(windows[0])
        shot = self.shots / "12_remote_view.png"
        # The picture is repainted as frames come: capture until the bars stand in it.
        def bars_shown():
            self.grab("12_remote_view")
            try:
                self.check_colour_bars(shot, left, top, width, height)
                return True
            except AssertionError as failure:
                bars_shown.failure = failure
                return False
        bars_shown.failure = None
        try:
            self.wait_for("the colour bars", bars_shown)
        except AssertionError:
            raise AssertionError(f"the receiver's picture is not shown: {bars_shown.failure}")
        # The advanced remote view's menu stands at the lower left, over the picture.
        x, y = MENU_BUTTON_CENTRE
        point = (left + (x - MENU_BUTTON_LEFT_OF_LABEL) * width // REMOTE_VIEW_DESIGN[0],
                 top + y * height // REMOTE_VIEW_DESIGN[1])
        menu = self.colours(shot, [point])
        assert same(menu, [MENU_BUTTON_COLOUR]), f"no menu button at {point}: {menu}"
        # Beside it the main window shows the receiver, its buttons dimmed.
        self.wait_words("Room", "4")
        dimmed = self.colours(shot, BUTTON_GROUNDS)
        assert not same(dimmed, buttons_enabled), f"buttons not dimmed: {dimmed}"

        # Its close button (the window manager's WM_DELETE_WINDOW) ends the remote view: the
        # window goes and the main window is back as it was.
        ask_to_close(self.env["DISPLAY"], windows[0])
        self.wait_for("remote view stopped", lambda: any(line.endswith("stopRemoteView") for line in p.output))
        assert any(line.endswith("RemoteViewWindow onClosing") for line in p.output), "closed otherwise"
        self.wait_for("remote view window gone", lambda: not self.windows_named("Remote View"))
        def buttons_back():
            self.grab("13_remote_view_closed")
            return same(self.colours(self.shots / "13_remote_view_closed.png", BUTTON_GROUNDS),
                        buttons_enabled)
        self.wait_for("buttons enabled again", buttons_back)
        self.wait_words("Room", "4", name="13_remote_view_closed")

        # Leave the receiver, then quit.
        mark = len(p.states)
        self.click_at(*PLACES["exit"])
        self.wait_state(1, mark)
        self.wait_words("Loading", name="14_disconnected")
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
    parser.add_argument("--rtsp-server", required=True)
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
    receiver = program = rtsp_server = None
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
        rtsp_server = subprocess.Popen(["/usr/bin/python3", args.rtsp_server, "--port", str(RTSP_PORT)],
                                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        served = rtsp_server.stdout.readline().strip()
        assert served == f"READY {RTSP_PORT}", f"RTSP server: {served}"
        # Its further lines (one for each keep-alive) are read so that it never blocks on them.
        lines_of(rtsp_server, queue.Queue())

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
        for process in (program.process if program else None, receiver, rtsp_server):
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
