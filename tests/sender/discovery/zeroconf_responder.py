"""Announces one receiver over mDNS with python3-zeroconf until its standard input closes.

Usage: zeroconf_responder.py INSTANCE SERVER PAIRING_INFO [ADDRESS]
ADDRESS is the interface address to answer on, 127.0.0.1 unless given.
Prints "ready" once the service is registered and "stopped" once it is withdrawn.
"""
import signal
import socket
import sys

import zeroconf
import zeroconf._services.info as service_info
from zeroconf import IPVersion, ServiceInfo, Zeroconf

SERVICE_TYPE = "_hlz_pairing._tcp.local."

# The receivers' service type carries an underscore inside its name, which zeroconf's strict
# name check refuses; register it with the relaxed check that zeroconf also offers.
_strict_service_type_name = service_info.service_type_name
service_info.service_type_name = lambda name, strict=True: _strict_service_type_name(name, strict=False)


def main():
    instance, server, pairing_info = sys.argv[1:4]
    address = sys.argv[4] if len(sys.argv) > 4 else "127.0.0.1"
    signal.alarm(300)  # never outlive a test that forgot us
    responder = Zeroconf(interfaces=[address], ip_version=IPVersion.V4Only)
    info = ServiceInfo(
        SERVICE_TYPE,
        f"{instance}.{SERVICE_TYPE}",
        addresses=[socket.inet_aton(address)],
        port=3140,
        properties={"PAIRING_INFO": pairing_info},
        server=server,
    )
    responder.register_service(info)
    print("ready", flush=True)
    sys.stdin.read()
    responder.unregister_service(info)
    responder.close()
    print("stopped", flush=True)


if __name__ == "__main__":
    print(f"zeroconf {zeroconf.__version__}", file=sys.stderr, flush=True)
    main()
