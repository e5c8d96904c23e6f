"""An independent WebRTC receiver for the tests: python3-aiortc answers the sender's offer.

It speaks JSON lines. Read on standard input:
  {"type": "offer", "sdp": ...}
  {"type": "candidate", "candidate": ..., "sdpMid": ..., "sdpMLineIndex": ...}
  {"type": "open-channel", "label": ..., "messages": [{"text": ...} | {"hex": ...}, ...]}
      opens a data channel of the receiver's own over the connection and sends the messages
  {"type": "request-key-frame"}   sends an RTCP PLI for every video stream received
  {"type": "sample-video", "points": [[x, y], ...]}   the colours of the last decoded picture
  {"type": "reset"}   closes the connection; the next offer starts a new one
Written to standard output:
  {"type": "ready"}, {"type": "answer", "sdp": ...},
  {"type": "video", "width": w, "height": h, "frames": n}   (first decoded frame, then each 30th)
  {"type": "video-sample", "width": w, "height": h, "frames": n, "colours": [[r, g, b], ...]}
      (the mean colour of 5 by 5 pixels around each point; no "colours" before the first picture)
  {"type": "audio", "frames": n, "tone": true|false, "peak": hz}
      (after 50 frames, then every 50: the loudest frequency of the last 40 frames, and whether
      it is a 440 Hz tone)
  {"type": "channel-open", "label": ...}, {"type": "state", "state": ...}, {"type": "error", ...}

ICE uses only the addresses in the environment variable RECEIVER_ICE_ADDRESSES (comma-separated;
127.0.0.1 when it is not set), so that tests stay on loopback or in their own namespaces.
"""
import asyncio
import json
import os
import sys

import aioice.ice
import numpy
from aiortc import RTCConfiguration, RTCPeerConnection, RTCSessionDescription
from aiortc.sdp import candidate_from_sdp

ADDRESSES = [a for a in os.environ.get("RECEIVER_ICE_ADDRESSES", "127.0.0.1").split(",") if a]
aioice.ice.get_host_addresses = lambda use_ipv4, use_ipv6: list(ADDRESSES)


def emit(message):
    sys.stdout.write(json.dumps(message) + "\n")
    sys.stdout.flush()


async def consume_video(track, receiver):
    frames = 0
    while True:
        try:
            frame = await track.recv()
        except Exception:
            return
        frames += 1
        receiver.last_video = frame
        receiver.video_frames = frames
        if frames == 1 or frames % 30 == 0:
            emit({"type": "video", "width": frame.width, "height": frame.height, "frames": frames})


async def consume_audio(track, receiver):
    frames = 0
    samples = []
    while True:
        try:
            frame = await track.recv()
        except Exception:
            return
        frames += 1
        data = frame.to_ndarray()
        channels = len(frame.layout.channels)
        mono = data.reshape(-1, channels)[:, 0].astype(numpy.float64) if frame.format.is_packed else data[0]
        samples.append(mono)
        if frames % 50 == 0:
            signal = numpy.concatenate(samples[-40:])
            samples = []
            spectrum = numpy.abs(numpy.fft.rfft(signal * numpy.hanning(len(signal))))
            freqs = numpy.fft.rfftfreq(len(signal), 1.0 / frame.sample_rate)
            peak = float(freqs[int(numpy.argmax(spectrum))]) if spectrum.max() > 0 else 0.0
            emit({"type": "audio", "frames": frames, "tone": bool(abs(peak - 440.0) < 20.0), "peak": peak})


class Receiver:
    def __init__(self):
        self.pc = None
        self.tasks = []
        self.last_video = None
        self.video_frames = 0

    async def reset(self):
        for task in self.tasks:
            task.cancel()
        self.tasks = []
        if self.pc:
            await self.pc.close()
        self.pc = None
        self.last_video = None
        self.video_frames = 0

    async def offer(self, sdp):
        await self.reset()
        # No ICE servers: aiortc would otherwise ask a public STUN server.
        pc = RTCPeerConnection(configuration=RTCConfiguration(iceServers=[]))
        self.pc = pc

        @pc.on("track")
        def on_track(track):
            consume = consume_video if track.kind == "video" else consume_audio
            self.tasks.append(asyncio.ensure_future(consume(track, self)))

        @pc.on("iceconnectionstatechange")
        def on_state():
            emit({"type": "state", "state": pc.iceConnectionState})

        @pc.on("datachannel")
        def on_datachannel(channel):
            emit({"type": "remote-channel", "label": channel.label})

        await pc.setRemoteDescription(RTCSessionDescription(sdp=sdp, type="offer"))
        await pc.setLocalDescription(await pc.createAnswer())
        emit({"type": "answer", "sdp": pc.localDescription.sdp})

    async def candidate(self, message):
        if not self.pc or not message.get("candidate"):
            return
        candidate = candidate_from_sdp(message["candidate"].split(":", 1)[1])
        candidate.sdpMid = message.get("sdpMid")
        candidate.sdpMLineIndex = message.get("sdpMLineIndex")
        await self.pc.addIceCandidate(candidate)

    async def request_key_frame(self):
        for transceiver in self.pc.getTransceivers():
            if transceiver.kind != "video":
                continue
            receiver = transceiver.receiver
            for ssrc in list(receiver._RTCRtpReceiver__active_ssrc.keys()):
                await receiver._send_rtcp_pli(ssrc)
        emit({"type": "key-frame-requested"})

    def sample_video(self, points):
        frame = self.last_video
        if frame is None:
            emit({"type": "video-sample", "frames": 0})
            return
        picture = frame.to_ndarray(format="rgb24")
        height, width = picture.shape[0], picture.shape[1]
        colours = []
        for x, y in points:
            x = min(max(int(x), 2), width - 3)
            y = min(max(int(y), 2), height - 3)
            block = picture[y - 2:y + 3, x - 2:x + 3].reshape(-1, 3).mean(axis=0)
            colours.append([int(round(c)) for c in block])
        emit({"type": "video-sample", "width": width, "height": height, "frames": self.video_frames,
              "colours": colours})

    async def open_channel(self, message):
        channel = self.pc.createDataChannel(message.get("label", "thumbnails"))
        messages = message.get("messages", [])

        @channel.on("open")
        def on_open():
            emit({"type": "channel-open", "label": channel.label})
            for item in messages:
                channel.send(item["text"] if "text" in item else bytes.fromhex(item["hex"]))

        if channel.readyState == "open":
            on_open()


async def main():
    receiver = Receiver()
    loop = asyncio.get_event_loop()
    reader = asyncio.StreamReader(limit=1 << 24)
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    emit({"type": "ready"})
    while True:
        line = await reader.readline()
        if not line:
            break
        try:
            message = json.loads(line)
            kind = message.get("type")
            if kind == "offer":
                await receiver.offer(message["sdp"])
            elif kind == "candidate":
                await receiver.candidate(message)
            elif kind == "sample-video":
                receiver.sample_video(message.get("points", []))
            elif kind == "request-key-frame":
                await receiver.request_key_frame()
            elif kind == "open-channel":
                await receiver.open_channel(message)
            elif kind == "reset":
                await receiver.reset()
                emit({"type": "reset-done"})
        except Exception as error:  # report and go on: the test decides
            emit({"type": "error", "message": repr(error)})
    await receiver.reset()


if __name__ == "__main__":
    asyncio.run(main())
