#!/usr/bin/python3
"""RTSP servers for the remote view's tests.

"gst": GStreamer's RTSP server streaming H.264 (videotestsrc, openh264enc) at /stream, plain or
over TLS (--cert/--key). "garbage": answers every connection with random bytes. "silent": accepts
connections and never answers. "rtp-garbage": a plain RTSP server that describes a 320x240 H.264
track and then sends RTP packets of random payload to the client's UDP port. Every mode listens on 127.0.0.1 (port 0: any free port) and
prints "READY <port>" once it listens (and "GET_PARAMETER" for each such request to the GStreamer
server); it runs until killed or until its standard input ends.
"""
import argparse
import os
import socket
import ssl
import sys
import threading


def watch_stdin(stop):
    def run():
        while sys.stdin.buffer.read1(4096):
            pass
        stop()
    threading.Thread(target=run, daemon=True).start()


def serve_gst(args):
    import gi
    gi.require_version("Gst", "1.0")
    gi.require_version("GstRtsp", "1.0")
    gi.require_version("GstRtspServer", "1.0")
    from gi.repository import Gio, GLib, Gst, GstRtsp, GstRtspServer

    Gst.init(None)
    server = GstRtspServer.RTSPServer()
    server.set_address("127.0.0.1")
    server.set_service(str(args.port))
    factory = GstRtspServer.RTSPMediaFactory()
    launch = (
        "( videotestsrc is-live=true pattern={pattern} ! "
        "capsfilter name=size caps=video/x-raw,width={w},height={h},framerate={fps}/1,format=I420 ! "
        "openh264enc gop-size={gop} complexity=low rate-control=bitrate bitrate={bitrate} ! "
        "video/x-h264,profile=constrained-baseline ! "
        "rtph264pay name=pay0 pt=96 config-interval=-1 mtu=1400 )"
    ).format(pattern=args.pattern, w=args.width, h=args.height, fps=args.fps, gop=args.fps,
             bitrate=args.bitrate)
    factory.set_launch(launch)
    factory.set_shared(True)
    factory.set_protocols(GstRtsp.RTSPLowerTrans.UDP)
    if args.cert:
        certificate = Gio.TlsCertificate.new_from_files(args.cert, args.key)
        auth = GstRtspServer.RTSPAuth()
        auth.set_tls_certificate(certificate)
        token = GstRtspServer.RTSPToken()
        token.set_string("media.factory.role", "viewer")
        auth.set_default_token(token)
        factory.add_role_from_structure(Gst.Structure.from_string(
            "viewer, media.factory.access=(boolean)true, media.factory.construct=(boolean)true")[0])
        server.set_auth(auth)
    server.get_mount_points().add_factory("/stream", factory)

    def on_client(_server, client):
        if args.session_timeout:
            client.connect("new-session", lambda _client, session: session.set_timeout(args.session_timeout))
        client.connect("get-parameter-request", lambda _client, _context: print("GET_PARAMETER", flush=True))

    server.connect("client-connected", on_client)

    def on_media(_factory, media):
        if not args.resize_to:
            return
        size = media.get_element().get_by_name("size")
        width, height = args.resize_to.split("x")
        caps = Gst.Caps.from_string("video/x-raw,width=%s,height=%s,framerate=%d/1,format=I420"
                                    % (width, height, args.fps))
        GLib.timeout_add(int(args.resize_after * 1000), lambda: size.set_property("caps", caps) and False)

    factory.connect("media-configure", on_media)
    loop = GLib.MainLoop()
    if server.attach(None) == 0:
        print("FAILED attach", flush=True)
        return 1
    print("READY %d" % server.get_bound_port(), flush=True)
    watch_stdin(lambda: GLib.idle_add(loop.quit))
    loop.run()
    return 0


def serve_sockets(args):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(8)
    context = None
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
    print("READY %d" % listener.getsockname()[1], flush=True)
    held = []

    def handle(connection):
        try:
            if context is not None:
                connection = context.wrap_socket(connection, server_side=True)
            held.append(connection)
            if args.mode == "garbage":
                connection.recv(4096)
                connection.sendall(os.urandom(64 * 1024))
                connection.close()
        except (OSError, ssl.SSLError):
            pass

    watch_stdin(lambda: os._exit(0))
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=handle, args=(connection,), daemon=True).start()


# The parameter sets of a 320x240 constrained-baseline H.264 stream.
GARBAGE_SDP = (
    "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=garbage\r\nt=0 0\r\na=control:*\r\n"
    "m=video 0 RTP/AVP 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 H264/90000\r\n"
    "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=Z0LAFIyNQKD5APCIRqA=,aM48gA==\r\n"
    "a=control:stream=0\r\n")


def serve_rtp_garbage(args):
    import re
    import struct
    import time

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", args.port))
    listener.listen(8)
    print("READY %d" % listener.getsockname()[1], flush=True)

    import base64
    parameter_sets = [base64.b64decode(text) for text in ("Z0LAFIyNQKD5APCIRqA=", "aM48gA==")]

    def send_garbage(port, stop):
        media = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sequence = 0
        while not stop.is_set():
            header = struct.pack("!BBHII", 0x80, 96, sequence & 0xFFFF, sequence * 3000, 0x1234)
            # Every tenth packet carries a parameter set, the others noise.
            if sequence % 10 < 2:
                payload = parameter_sets[sequence % 10]
            else:
                payload = os.urandom(1000)
            media.sendto(header + payload, ("127.0.0.1", port))
            sequence += 1
            time.sleep(1 / 60)

    def handle(connection):
        stop = threading.Event()
        buffer = b""
        try:
            while True:
                data = connection.recv(4096)
                if not data:
                    break
                buffer += data
                while b"\r\n\r\n" in buffer:
                    request, buffer = buffer.split(b"\r\n\r\n", 1)
                    text = request.decode("latin-1")
                    cseq = re.search(r"CSeq: *(\d+)", text, re.I).group(1)
                    method = text.split(" ", 1)[0]
                    headers = "CSeq: %s\r\n" % cseq
                    body = ""
                    if method == "DESCRIBE":
                        body = GARBAGE_SDP
                        headers += "Content-Type: application/sdp\r\nContent-Base: rtsp://127.0.0.1/garbage/\r\n"
                    elif method == "SETUP":
                        transport = re.search(r"Transport: *(.*)", text, re.I).group(1)
                        client = int(re.search(r"client_port=(\d+)", transport).group(1))
                        headers += "Session: 12345678;timeout=60\r\nTransport: %s;server_port=6000-6001\r\n" % transport
                    elif method == "PLAY":
                        headers += "Session: 12345678\r\n"
                        threading.Thread(target=send_garbage, args=(client, stop), daemon=True).start()
                    elif method == "OPTIONS":
                        headers += "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER\r\n"
                    headers += "Content-Length: %d\r\n" % len(body)
                    connection.sendall(("RTSP/1.0 200 OK\r\n" + headers + "\r\n" + body).encode())
        except (OSError, AttributeError):
            pass
        stop.set()

    watch_stdin(lambda: os._exit(0))
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=handle, args=(connection,), daemon=True).start()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=["gst", "garbage", "silent", "rtp-garbage"], default="gst")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--width", type=int, default=640)
    parser.add_argument("--height", type=int, default=360)
    parser.add_argument("--fps", type=int, default=30)
    parser.add_argument("--bitrate", type=int, default=2000000)
    parser.add_argument("--pattern", default="smpte")
    parser.add_argument("--session-timeout", type=int, default=0)
    parser.add_argument("--resize-to", help="a new picture size WxH, some time after the stream started")
    parser.add_argument("--resize-after", type=float, default=2.0)
    args = parser.parse_args()
    if args.mode == "gst":
        return serve_gst(args)
    if args.mode == "rtp-garbage":
        return serve_rtp_garbage(args)
    return serve_sockets(args)


if __name__ == "__main__":
    sys.exit(main())
