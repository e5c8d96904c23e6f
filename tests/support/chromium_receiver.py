"""An independent WebRTC receiver for the tests: headless Chromium answers the sender's offer.

It speaks the JSON lines of aiortc_receiver.py (same messages in and out) and adds:
  read: {"type": "stats"}   answers {"type": "stats", ...} (decoded frames, longest gap between
                            frames, audio concealment, NACKs, the selected candidate pair)
        {"type": "counter", "on": true}   reads the counter painted in the top rows of every
                            frame and writes {"type": "counters", "items": [[value, ms], ...]}
  written: {"type": "candidate", ...}   Chromium's own candidates, to give to the sender
The page lives in chromium_receiver.html; Chromium is driven over the DevTools protocol on a
pipe (--remote-debugging-pipe), so the receiver uses no port of its own. Chromium's sound never
reaches a sound server: the page reads the received audio through WebAudio.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "chromium_receiver.html")
CHROMIUM = os.environ.get("RECEIVER_CHROMIUM", "/usr/bin/chromium")
STEP_TIMEOUT_S = 30


def emit(message):
    sys.stdout.write(json.dumps(message) + "\n")
    sys.stdout.flush()


class DevTools:
    """The DevTools protocol over Chromium's pipe: requests wait for their reply, with a bound."""

    def __init__(self, to_chromium, from_chromium, on_event):
        self.to_chromium = to_chromium
        self.from_chromium = from_chromium
        self.on_event = on_event
        self.next_id = 1
        self.lock = threading.Lock()
        self.replies = {}
        self.replied = threading.Condition(self.lock)
        self.closed = False
        threading.Thread(target=self.read_loop, daemon=True).start()

    def read_loop(self):
        pending = b""
        while True:
            data = os.read(self.from_chromium, 1 << 16)
            if not data:
                break
            pending += data
            while b"\0" in pending:
                raw, pending = pending.split(b"\0", 1)
                message = json.loads(raw)
                if "id" in message:
                    with self.lock:
                        self.replies[message["id"]] = message
                        self.replied.notify_all()
                else:
                    self.on_event(message)
        with self.lock:
            self.closed = True
            self.replied.notify_all()

    def call(self, method, params=None, session=None, timeout=STEP_TIMEOUT_S):
        with self.lock:
            ident = self.next_id
            self.next_id += 1
        request = {"id": ident, "method": method, "params": params or {}}
        if session:
            request["sessionId"] = session
        os.write(self.to_chromium, json.dumps(request).encode() + b"\0")
        with self.lock:
            if not self.replied.wait_for(lambda: ident in self.replies or self.closed, timeout):
                raise RuntimeError(method + " timed out")
            if ident not in self.replies:
                raise RuntimeError("Chromium has gone")
            reply = self.replies.pop(ident)
        if "error" in reply:
            raise RuntimeError(method + ": " + json.dumps(reply["error"]))
        return reply.get("result", {})


def main():
    profile = tempfile.mkdtemp(prefix="receiver-chromium-")
    commands_read, commands_write = os.pipe()
    replies_read, replies_write = os.pipe()
    environment = dict(os.environ)
    # Chromium's own sound output must not reach the sender's sound server.
    environment["PULSE_SERVER"] = "unix:" + os.path.join(profile, "no-sound-server")
    environment.pop("DISPLAY", None)
    arguments = [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--remote-debugging-pipe", "--allow-loopback-in-peer-connection",
                 "--use-fake-ui-for-media-stream", "--use-fake-device-for-media-stream",
                 "--autoplay-policy=no-user-gesture-required", "--disable-renderer-backgrounding",
                 "--disable-background-timer-throttling", "--disable-backgrounding-occluded-windows",
                 "--allow-file-access-from-files", "about:blank"]
    if os.geteuid() != 0:
        arguments.remove("--no-sandbox")

    def child_setup():
        # Through fresh descriptors first: either end may already sit on 3 or 4.
        commands = os.dup(commands_read)
        replies = os.dup(replies_write)
        os.dup2(commands, 3)
        os.dup2(replies, 4)

    try:
        chromium = subprocess.Popen(arguments, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, pass_fds=(3, 4), preexec_fn=child_setup,
                                    start_new_session=True)
    except OSError as error:
        emit({"type": "error", "message": "cannot start Chromium: " + repr(error)})
        shutil.rmtree(profile, ignore_errors=True)
        return 1
    os.close(commands_read)
    os.close(replies_write)

    def on_event(message):
        if message.get("method") == "Runtime.bindingCalled" and message["params"]["name"] == "emitToTest":
            sys.stdout.write(message["params"]["payload"] + "\n")
            sys.stdout.flush()
        elif message.get("method") == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            emit({"type": "error", "message": json.dumps(details.get("exception", details))[:2000]})

    status = 0
    try:
        devtools = DevTools(commands_write, replies_read, on_event)
        target = devtools.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = devtools.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        devtools.call("Runtime.enable", session=session)
        devtools.call("Runtime.addBinding", {"name": "emitToTest"}, session=session)
        devtools.call("Page.enable", session=session)
        devtools.call("Page.navigate", {"url": "file://" + PAGE}, session=session)
        # The page says "ready" itself once it has media permission (local addresses need it).
        for line in sys.stdin:
            line = line.strip()
            if not line:
                continue
            result = devtools.call("Runtime.evaluate", {"expression": "handle(" + line + ")", "awaitPromise": True,
                                                        "returnByValue": True}, session=session)
            if "exceptionDetails" in result:
                emit({"type": "error", "message": json.dumps(result["exceptionDetails"])[:2000]})
    except Exception as error:  # report and end: the test decides
        emit({"type": "error", "message": repr(error)})
        status = 1
    finally:
        try:
            os.close(commands_write)
        except OSError:
            pass
        try:
            chromium.wait(timeout=5)
        except subprocess.TimeoutExpired:
            os.killpg(chromium.pid, 9)
            chromium.wait()
        shutil.rmtree(profile, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
