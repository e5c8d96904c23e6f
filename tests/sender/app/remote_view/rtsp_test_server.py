#!/usr/bin/python3
"""RTSP servers for the remote view's tests.

"gst": GStreamer's RTSP server streaming H.264 (videotestsrc, openh264enc) at /stream, plain or
over TLS (--cert/--key). "garbage": answers every connection with random bytes. "silent": accepts
connections and never answers. Every mode listens on 127.0.0.1 (port 0: any free port) and
prints "READY <port>" once it listens; it runs until killed or until its standard input ends.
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
        "video/x-raw,width={w},height={h},framerate={fps}/1,format=I420 ! "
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mode", choices=["gst", "garbage", "silent"], default="gst")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--width", type=int, default=640)
    parser.add_argument("--height", type=int, default=360)
    parser.add_argument("--fps", type=int, default=30)
    parser.add_argument("--bitrate", type=int, default=2000000)
    parser.add_argument("--pattern", default="smpte")
    args = parser.parse_args()
    if args.mode == "gst":
        return serve_gst(args)
    return serve_sockets(args)


if __name__ == "__main__":
    sys.exit(main())
