#!/usr/bin/env python3
"""A simulated iPhone behind a simulated usbmuxd, for tests and demos.

Plays usbmuxd (plist protocol, version 1) on a Unix socket, lockdownd without TLS on device port
62078 and the mobilesync DeviceLink service on a port of its own, and serves an address book from
a JSON fixture as record batches.

Usage:  iphone_sim.py --socket PATH [--attach JSON]... [--no-stdin --parent-pid PID]
Commands, one per line on stdin (answers on stdout):
  attach {"udid": "...", "name": "...", "fixture": "book.json", "dl_version": 300|400,
          "batch_size": 50, "misbehave": "...", "reason": "..."}
  detach UDID
  quit
Misbehaviours: refuse (with "reason"), refuse-oddly, password-protected, trust-pending,
trust-denied, silent-lockdown,
non-dict-batch, unexpected-message, drop-mid-pull, silent, silent-at-start.

Fixture: {"records": [[record id, {record}], ...]} served in that order. Inside records a value
{"$date": "1990-05-12T12:00:00Z"} is a date node and {"$data": "<base64>"} a data node.
It is written from the wire protocol alone, independently of the program it tests.
"""

import argparse
import base64
import datetime
import json
import os
import plistlib
import socket
import struct
import sys
import threading

from portraits import portrait

LOCKDOWN_PORT = 62078
stdout_lock = threading.Lock()


def say(line):
    with stdout_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def recv_exact(sock, n):
    buf = b""
    while len(buf) < n:
        chunk = sock.recv(n - len(buf))
        if not chunk:
            raise EOFError()
        buf += chunk
    return buf


def decode_value(value):
    if isinstance(value, dict):
        if set(value) == {"$date"}:
            text = value["$date"].replace("Z", "+00:00")
            # plistlib writes naive datetimes as UTC.
            return datetime.datetime.fromisoformat(text).astimezone(
                datetime.timezone.utc).replace(tzinfo=None)
        if set(value) == {"$data"}:
            return base64.b64decode(value["$data"])
        return {k: decode_value(v) for k, v in value.items()}
    if isinstance(value, list):
        return [decode_value(v) for v in value]
    return value


class Device:
    next_id = 1
    next_port = 49200

    def __init__(self, cfg):
        self.udid = cfg["udid"]
        self.name = cfg.get("name")
        self.dl_version = int(cfg.get("dl_version", 400))
        self.batch_size = max(1, int(cfg.get("batch_size", 50)))
        self.misbehave = cfg.get("misbehave", "")
        self.reason = cfg.get("reason", "")
        self.records = []
        if cfg.get("fixture"):
            with open(cfg["fixture"], encoding="utf-8") as f:
                book = json.load(f)
            self.records = [(rid, decode_value(rec)) for rid, rec in book["records"]]
        if "generate" in cfg:
            self.records += generate_book(int(cfg["generate"]))
        self.device_id = Device.next_id
        Device.next_id += 1
        self.sync_port = Device.next_port
        Device.next_port += 1

    def attached_message(self):
        return {"MessageType": "Attached", "DeviceID": self.device_id,
                "Properties": {"DeviceID": self.device_id, "SerialNumber": self.udid,
                               "ConnectionType": "USB", "ProductID": 0x12A8,
                               "LocationID": 0x100000 + self.device_id,
                               "ConnectionSpeed": 480000000}}


def generate_book(count):
    """Synthetic book for benchmarks: 4 items per person, a photo on every third."""
    records = []
    for i in range(count):
        pid = "P%06d" % i
        person = {"com.apple.syncservices.RecordEntityName": "com.apple.contacts.Contact",
                  "first name": "Given%d" % i, "last name": "Family%d" % i}
        if i % 3 == 0:
            person["image"] = portrait(i)
        records.append((pid, person))
        for k, (kind, key, typ) in enumerate([
                ("Phone Number", "value", "mobile"), ("Phone Number", "value", "work"),
                ("Email Address", "value", "home"), ("URL", "value", "home page")]):
            value = {"Email Address": "given%d@example.com" % i,
                     "URL": "https://example.com/given%d" % i}.get(kind, "+1 555 %07d" % (i * 4 + k))
            records.append(("I%06d-%d" % (i, k), {
                "com.apple.syncservices.RecordEntityName": "com.apple.contacts." + kind,
                key: value, "type": typ, "contact": [pid]}))
    return records


class Simulator:
    def __init__(self, path):
        self.path = path
        self.devices = {}
        self.listeners = []
        self.lock = threading.Lock()

    # ---- usbmuxd ----
    @staticmethod
    def mux_send(sock, payload, tag):
        body = plistlib.dumps(payload, fmt=plistlib.FMT_XML)
        sock.sendall(struct.pack("<IIII", 16 + len(body), 1, 8, tag) + body)

    @staticmethod
    def mux_recv(sock):
        length, _version, _mtype, tag = struct.unpack("<IIII", recv_exact(sock, 16))
        return plistlib.loads(recv_exact(sock, length - 16)), tag

    def attach(self, cfg):
        dev = Device(cfg)
        with self.lock:
            self.devices[dev.udid] = dev
            listeners = list(self.listeners)
        for sock in listeners:
            try:
                self.mux_send(sock, dev.attached_message(), 0)
            except OSError:
                pass
        say("attached %s" % dev.udid)

    def detach(self, udid):
        with self.lock:
            dev = self.devices.pop(udid, None)
            listeners = list(self.listeners)
        if dev:
            for sock in listeners:
                try:
                    self.mux_send(sock, {"MessageType": "Detached", "DeviceID": dev.device_id}, 0)
                except OSError:
                    pass
        say("detached %s" % udid)

    def device_by_id(self, device_id):
        with self.lock:
            for dev in self.devices.values():
                if dev.device_id == device_id:
                    return dev
        return None

    def serve_client(self, sock):
        try:
            while True:
                msg, tag = self.mux_recv(sock)
                kind = msg.get("MessageType")
                if kind == "Listen":
                    self.mux_send(sock, {"MessageType": "Result", "Number": 0}, tag)
                    with self.lock:
                        self.listeners.append(sock)
                        devs = list(self.devices.values())
                    for dev in devs:
                        self.mux_send(sock, dev.attached_message(), 0)
                elif kind == "ListDevices":
                    with self.lock:
                        devs = list(self.devices.values())
                    self.mux_send(sock, {"DeviceList": [d.attached_message() for d in devs]}, tag)
                elif kind == "ReadBUID":
                    self.mux_send(sock, {"BUID": "SIM-BUID-0001"}, tag)
                elif kind == "ReadPairRecord":
                    record = plistlib.dumps({"HostID": "SIM-HOST-0001",
                                             "SystemBUID": "SIM-BUID-0001"},
                                            fmt=plistlib.FMT_BINARY)
                    self.mux_send(sock, {"PairRecordData": record}, tag)
                elif kind == "Connect":
                    dev = self.device_by_id(msg.get("DeviceID"))
                    port = socket.ntohs(msg.get("PortNumber", 0) & 0xFFFF)
                    if dev is None:
                        self.mux_send(sock, {"MessageType": "Result", "Number": 2}, tag)
                    elif port not in (LOCKDOWN_PORT, dev.sync_port):
                        self.mux_send(sock, {"MessageType": "Result", "Number": 3}, tag)
                    else:
                        self.mux_send(sock, {"MessageType": "Result", "Number": 0}, tag)
                        if port == LOCKDOWN_PORT:
                            Lockdown(dev, sock).serve()
                        else:
                            MobileSync(dev, sock).serve()
                        return
                else:
                    self.mux_send(sock, {"MessageType": "Result", "Number": 0}, tag)
        except (EOFError, OSError, plistlib.InvalidFileException, struct.error):
            pass
        finally:
            with self.lock:
                if sock in self.listeners:
                    self.listeners.remove(sock)
            try:
                sock.close()
            except OSError:
                pass

    def run(self, attach=(), read_stdin=True, parent_pid=None):
        if os.path.exists(self.path):
            os.unlink(self.path)
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(self.path)
        server.listen(16)
        threading.Thread(target=self.accept_loop, args=(server,), daemon=True).start()
        for cfg in attach:
            self.attach(json.loads(cfg))
        say("ready %s" % self.path)
        if not read_stdin:
            # Serve in the background until the program that wanted us is gone.
            while parent_pid is None or os.path.exists("/proc/%d" % parent_pid):
                threading.Event().wait(1.0)
            server.close()
            os.unlink(self.path)
            return
        for line in sys.stdin:
            line = line.strip()
            if not line:
                continue
            cmd, _, arg = line.partition(" ")
            try:
                if cmd == "attach":
                    self.attach(json.loads(arg))
                elif cmd == "detach":
                    self.detach(arg.strip())
                elif cmd == "quit":
                    break
                else:
                    say("error unknown command %s" % cmd)
            except Exception as e:  # a bad command must not take the simulator down
                say("error %s" % e)
        server.close()
        try:
            os.unlink(self.path)
        except OSError:
            pass

    def accept_loop(self, server):
        while True:
            try:
                sock, _ = server.accept()
            except OSError:
                return
            threading.Thread(target=self.serve_client, args=(sock,), daemon=True).start()


def frame_send(sock, obj, fmt):
    body = plistlib.dumps(obj, fmt=fmt)
    sock.sendall(struct.pack(">I", len(body)) + body)


def frame_recv(sock):
    (length,) = struct.unpack(">I", recv_exact(sock, 4))
    return plistlib.loads(recv_exact(sock, length))


class Lockdown:
    def __init__(self, dev, sock):
        self.dev, self.sock = dev, sock

    def serve(self):
        while True:
            req = frame_recv(self.sock)
            name = req.get("Request")
            reply = {"Request": name}
            if name == "QueryType":
                reply["Type"] = "com.apple.mobile.lockdown"
            elif name == "GetValue":
                info = {"ProductVersion": "17.0", "UniqueDeviceID": self.dev.udid,
                        "ProductType": "iPhone15,2", "DeviceClass": "iPhone"}
                if self.dev.name is not None:
                    info["DeviceName"] = self.dev.name
                key = req.get("Key")
                if key is None and req.get("Domain") is None:
                    reply["Value"] = info
                elif key in info:
                    reply["Value"] = info[key]
                else:
                    reply["Error"] = "MissingValue"
            elif name == "StartSession":
                if self.dev.misbehave == "silent-lockdown":
                    while self.sock.recv(4096):
                        pass
                    raise EOFError()
                if self.dev.misbehave == "password-protected":
                    reply["Error"] = "PasswordProtected"
                elif self.dev.misbehave == "trust-pending":
                    reply["Error"] = "PairingDialogResponsePending"
                elif self.dev.misbehave == "trust-denied":
                    reply["Error"] = "UserDeniedPairing"
                else:
                    reply["SessionID"] = "SIM-SESSION-%d" % self.dev.device_id
                    reply["EnableSessionSSL"] = False
            elif name == "StartService":
                if req.get("Service") == "com.apple.mobilesync":
                    reply.update({"Service": req["Service"], "Port": self.dev.sync_port,
                                  "EnableServiceSSL": False})
                else:
                    reply["Error"] = "InvalidService"
            else:
                reply["Result"] = "Success"
            frame_send(self.sock, reply, plistlib.FMT_XML)


class MobileSync:
    def __init__(self, dev, sock):
        self.dev, self.sock = dev, sock

    def send(self, msg):
        frame_send(self.sock, msg, plistlib.FMT_BINARY)

    def expect(self, kind):
        msg = frame_recv(self.sock)
        if not isinstance(msg, list) or not msg or msg[0] != kind:
            say("protocol-error expected %s got %r" % (kind, msg))
            raise EOFError()
        return msg

    def go_silent(self):
        # Keep the connection open and say nothing until the client gives up.
        while self.sock.recv(4096):
            pass
        raise EOFError()

    def serve(self):
        dev = self.dev
        if dev.misbehave == "silent-at-start":
            self.go_silent()
        minor = 100 if dev.dl_version == 300 else 0
        self.send(["DLMessageVersionExchange", dev.dl_version, minor])
        reply = self.expect("DLMessageVersionExchange")
        if reply[1:2] != ["DLVersionsOk"]:
            raise EOFError()
        self.send(["DLMessageDeviceReady"])
        while True:
            msg = frame_recv(self.sock)
            kind = msg[0] if isinstance(msg, list) and msg else None
            say("mobilesync %s %s" % (dev.udid, kind))
            if kind == "SDMessageSyncDataClassWithDevice":
                cls = msg[1]
                if dev.misbehave == "refuse":
                    self.send(["SDMessageRefuseToSyncDataClassWithComputer", cls, dev.reason])
                elif dev.misbehave == "refuse-oddly":
                    self.send(["SDMessageCancelSession", cls, "busy"])
                else:
                    self.send(["SDMessageSyncDataClassWithComputer", cls, "dev-anchor",
                               "dev-anchor", "SDSyncTypeSlow", 106])
            elif kind == "SDMessageGetAllRecordsFromDevice":
                self.pull(msg[1])
            elif kind == "SDMessageFinishSessionOnDevice":
                self.send(["SDMessageDeviceFinishedSession", msg[1]])
            elif kind == "DLMessageDisconnect":
                return
            else:
                say("protocol-error unexpected %r" % (msg,))
                return

    def pull(self, cls):
        dev = self.dev
        if dev.misbehave == "silent":
            self.go_silent()
        batches = [dev.records[i:i + dev.batch_size]
                   for i in range(0, len(dev.records), dev.batch_size)]
        for n, batch in enumerate(batches):
            if n == 1 and dev.misbehave == "drop-mid-pull":
                self.sock.shutdown(socket.SHUT_RDWR)
                raise EOFError()
            if n == 1 and dev.misbehave == "unexpected-message":
                self.send(["SDMessageRemapRecordIdentifiers", cls, {}])
                return
            records = dict(batch)
            if n == 0 and dev.misbehave == "non-dict-batch":
                self.send(["SDMessageProcessChanges", cls, "not a dictionary", True, {}])
                self.expect("SDMessageAcknowledgeChangesFromDevice")
            more = n + 1 < len(batches)
            self.send(["SDMessageProcessChanges", cls, records, more,
                       {"SyncDeviceLinkEntityNamesKey": [], "SyncDeviceLinkAllRecordsOfPulledEntityTypeSentKey": not more}])
            reply = frame_recv(self.sock)
            kind = reply[0] if isinstance(reply, list) and reply else None
            if kind == "SDMessageCancelSession":
                # The computer may drop the session in place of an acknowledgement.
                say("mobilesync %s SDMessageCancelSession after %d records" % (
                    dev.udid, sum(len(b) for b in batches[:n + 1])))
                return
            if kind != "SDMessageAcknowledgeChangesFromDevice":
                say("protocol-error expected SDMessageAcknowledgeChangesFromDevice got %r" % (reply,))
                raise EOFError()
        self.send(["SDMessageDeviceReadyToReceiveChanges", cls])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--socket", required=True, help="Unix socket path to serve usbmuxd on")
    parser.add_argument("--attach", action="append", default=[], help="device JSON attached at start")
    parser.add_argument("--no-stdin", action="store_true", help="take no commands; serve in the background")
    parser.add_argument("--parent-pid", type=int, help="with --no-stdin: stop when this process ends")
    args = parser.parse_args()
    Simulator(args.socket).run(args.attach, not args.no_stdin, args.parent_pid)


if __name__ == "__main__":
    main()
