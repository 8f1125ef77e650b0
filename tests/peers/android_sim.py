#!/usr/bin/env python3
"""Stand-in for the Android companion app "Quillmarten Contacts Sync".

Keeps a phone's address book in a JSON file and speaks the companion's line protocol over TCP:

  android_sim.py wifi    --book BOOK [--port 48888] [--id ID]      greeting listener
  android_sim.py serve   --book BOOK --port P --mode backup|restore [--ready FILE]
  android_sim.py generate --count N [--seed S] [--photos-every K] --out BOOK

Book format (plain JSON, written by `generate` or by hand):

  {"device": "Name", "id": "phone-id", "next_key": 9000,
   "contacts": [{"key": 12, "key2": 12,
                 "entities": [{"type": 1, "key": 100, "fields": ["Dr.", "Zoë", "", "Li", ""]}, ...]}]}

`fields` are the record's fields after the identifier, in wire order, as plain values: text
fields hold the text (sent as Base64 of UTF-8), word and date fields are sent as they are, a
photo field holds the Base64 of the picture bytes.

Misbehaviours (serve and wifi): --version N, --error-at K, --drop-at K, --drop-mid-line K, --bad-record-at K,
--silent-at K, --oversize-at K [--oversize-bytes B], --no-count. K is the index of the contact
at which the phone misbehaves (0 = before the first one); "--error-at start" fails before
"$device:". --count-short N announces N contacts fewer than it sends; --garbage answers with
text of another protocol (an HTTP reply); the greeter's --flood-greeting B sends B bytes on a
"backup:"/"restore:" greeting and keeps it open, --garbage-hello answers "hello:" with garbage.

Receiving service: keeps the book, so that a later backup shows what was written. A name record
with a negative entity key makes a new contact; other records name a contact by the phone's key;
"$del:" of a name removes the contact, of any other record only that record; a contact holds one
group. Every record the phone creates is answered "old=>new" at "$end:", the mappings written one
after another (--separator puts text between them). A batch is applied whole or not at all: an
unknown contact or record, or a malformed identifier, is answered with "$error:".
--fault error|drop-before|drop-after|silent|not-batch|missing-mapping|foreign-mapping misbehaves
at batch --fault-batch K (0 = first); --restore-log FILE keeps every received line as raw bytes.
The wifi greeter takes --backup-args "..." and --restore-args "..." for options of one mode.
"""

import argparse
import base64
import json
import os
import random
import shlex
import socket
import sys
import threading
import time

from portraits import portrait

# Field kinds per entity type, in wire order: b text (Base64 of UTF-8), w word, d date,
# p picture (already Base64 in the book).
KINDS = {
    1: "bbbbb",
    2: "p",
    3: "wbb",
    4: "wbb",
    5: "wbb",
    6: "wbd",
    7: "b",
    8: "wbwbb",
    9: "b",
    10: "wbbbb",
    11: "wbb",
    12: "wbbbbbb",
    13: "wbb",
}

ACCEPT_TIMEOUT = 30.0
PEER_TIMEOUT = 60.0


def b64(text):
    return base64.b64encode(text.encode("utf-8")).decode("ascii")


def unb64(text):
    return base64.b64decode(text.encode("ascii") + b"===", validate=False).decode("utf-8")


def entity_id(etype, contact, entity):
    return "%d/%d/%d/%d" % (etype, contact["key"], contact.get("key2", contact["key"]), entity["key"])


def encode_record(contact, entity):
    kinds = KINDS.get(entity["type"], "")
    parts = [entity_id(entity["type"], contact, entity)]
    fields = entity.get("fields", [])
    for i, kind in enumerate(kinds):
        value = fields[i] if i < len(fields) else ""
        parts.append(b64(value) if kind == "b" else value)
    return ",".join(parts)


def load_book(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def save_book(path, book):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(book, f, ensure_ascii=False, indent=1)
    os.replace(tmp, path)


class Peer:
    """One accepted connection, read line by line."""

    def __init__(self, conn):
        self.conn = conn
        self.conn.settimeout(PEER_TIMEOUT)
        self.buf = b""

    def send(self, line):
        self.conn.sendall(line.encode("latin-1") + b"\n")

    def read_line(self):
        while b"\n" not in self.buf:
            chunk = self.conn.recv(65536)
            if not chunk:
                return None
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return line.replace(b"\r", b"").decode("latin-1")

    def read_raw_line(self):
        """The next line with its line feed, bytes exactly as received."""
        while b"\n" not in self.buf:
            chunk = self.conn.recv(65536)
            if not chunk:
                return None
            self.buf += chunk
        line, self.buf = self.buf.split(b"\n", 1)
        return line + b"\n"

    def close(self):
        try:
            self.conn.close()
        except OSError:
            pass


def misbehaviour_at(args, index, peer):
    """Acts out the misbehaviour chosen for contact `index`; True when the conversation ends."""
    if args.error_at is not None and str(index) == args.error_at:
        peer.send("$error:" + b64(args.error_message))
        return True
    if args.bad_record_at is not None and index == args.bad_record_at:
        peer.send("$ent:3/7/7,mobile,," + b64("555"))
        return False
    if args.drop_at is not None and index == args.drop_at:
        return True
    if args.drop_mid_line is not None and index == args.drop_mid_line:
        peer.conn.sendall(b"$ent:1/7/7/")
        return True
    if args.silent_at is not None and index == args.silent_at:
        # Stay connected and say nothing until the computer gives up and closes.
        try:
            while peer.conn.recv(4096):
                pass
        except OSError:
            pass
        return True
    if args.oversize_at is not None and index == args.oversize_at:
        chunk = b"A" * (1 << 20)
        sent = 0
        try:
            peer.conn.sendall(b"$ent:")
            while sent < args.oversize_bytes:
                peer.conn.sendall(chunk)
                sent += len(chunk)
        except OSError:
            pass
        return True
    return False


def serve_backup(peer, book, args):
    """The phone sends its whole address book."""
    if args.error_at == "start":
        peer.send("$error:" + b64(args.error_message))
        return
    if args.garbage:
        peer.conn.sendall(b"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n")
        return
    contacts = book.get("contacts", [])
    peer.send("$device:" + b64(book.get("device", "Android")))
    peer.send("$version:%s" % args.version)
    if not args.no_count:
        peer.send("$count:%d" % max(0, len(contacts) - args.count_short))
    for start in range(0, max(len(contacts), 1), args.batch):
        peer.send("$batch:")
        for index in range(start, min(start + args.batch, len(contacts))):
            if misbehaviour_at(args, index, peer):
                return
            contact = contacts[index]
            # The name entity first: the computer files the other entities under it.
            ordered = sorted(contact["entities"], key=lambda e: 0 if e["type"] == 1 else 1)
            for entity in ordered:
                peer.send("$ent:" + encode_record(contact, entity))
        peer.send("$end:")
        answer = peer.read_line()
        if answer is None or not answer.startswith("$batch:"):
            return
    if misbehaviour_at(args, len(contacts), peer):
        return
    peer.send("$bye:")


def decode_record(argument):
    parts = argument.split(",")
    ident = parse_id(parts[0])
    etype = ident[0]
    kinds = KINDS.get(etype, "")
    fields = []
    for i, kind in enumerate(kinds):
        raw = parts[i + 1] if i + 1 < len(parts) else ""
        fields.append(unb64(raw) if kind == "b" else raw)
    return ident, fields


class Refused(Exception):
    """A record the phone cannot apply; answered with "$error:"."""


def parse_id(text):
    numbers = text.split("/")
    if len(numbers) != 4:
        raise Refused("malformed identifier %s" % text)
    try:
        return [int(x) for x in numbers]
    except ValueError:
        raise Refused("malformed identifier %s" % text)


def find_contact(by_key, key):
    contact = by_key.get(key)
    if contact is None:
        raise Refused("unknown contact %d" % key)
    return contact


def new_key(book):
    key = book.get("next_key", 9000)
    book["next_key"] = key + 1
    return key


def apply_record(book, by_key, argument, mappings):
    """One "$ent:" record; appends "old=>new" for a record the phone creates."""
    old_id = argument.split(",", 1)[0]
    etype, ckey, _ckey2, ekey = parse_id(old_id)
    _, fields = decode_record(argument)
    if etype == 1 and ekey < 0:
        # A name the computer created is a new contact. Its contact key is the computer's own
        # and says nothing here: the phone's keys are another numbering that it may collide with.
        key = new_key(book)
        contact = {"key": key, "key2": key, "entities": []}
        book["contacts"].append(contact)
        by_key[key] = contact
    else:
        contact = find_contact(by_key, ckey)
    if ekey >= 0:
        existing = [e for e in contact["entities"] if e["type"] == etype and e["key"] == ekey]
        if not existing:
            raise Refused("unknown record %s" % old_id)
        existing[0]["fields"] = fields
        entity = existing[0]
    else:
        entity = {"type": etype, "key": new_key(book), "fields": fields}
        contact["entities"].append(entity)
        mappings.append("%s=>%s" % (old_id, entity_id(etype, contact, entity)))
    if etype == 7:
        # One group per contact.
        contact["entities"] = [e for e in contact["entities"] if e["type"] != 7 or e is entity]


def apply_delete(book, by_key, argument):
    etype, ckey, _ckey2, ekey = parse_id(argument)
    contact = find_contact(by_key, ckey)
    if etype == 1:
        book["contacts"].remove(contact)
        del by_key[ckey]
        return
    kept = [e for e in contact["entities"] if not (e["type"] == etype and e["key"] == ekey)]
    if len(kept) == len(contact["entities"]):
        raise Refused("unknown record %s" % argument)
    contact["entities"] = kept


def apply_ungroup(by_key, argument):
    try:
        key = int(argument)
    except ValueError:
        raise Refused("malformed contact key %s" % argument)
    contact = find_contact(by_key, key)
    contact["entities"] = [e for e in contact["entities"] if e["type"] != 7]


def wait_until_closed(peer):
    try:
        while peer.conn.recv(4096):
            pass
    except OSError:
        pass


def serve_restore(peer, book, book_path, args):
    """The phone receives records and gives the new ones identifiers of its own. A batch is
    applied whole or not at all: a failing record is answered with "$error:" at "$end:"."""
    book.setdefault("contacts", [])
    by_key = {c["key"]: c for c in book["contacts"]}
    log = open(args.restore_log, "ab") if args.restore_log else None
    batch_index = -1
    mappings = []
    failure = None
    try:
        while True:
            raw = peer.read_raw_line()
            if raw is None:
                break
            if log:
                log.write(raw)
                log.flush()
            line = raw.rstrip(b"\n").replace(b"\r", b"").decode("latin-1")
            faulty = args.fault is not None and batch_index == args.fault_batch
            if line.startswith("$batch:"):
                batch_index += 1
                mappings = []
                failure = None
                if args.fault == "drop-before" and batch_index == args.fault_batch:
                    break
                continue
            if line.startswith("$end:"):
                if failure is not None or (faulty and args.fault == "error"):
                    # Nothing of a failed batch stays: the book file holds the last good batch.
                    peer.send("$error:" + b64(failure or args.error_message))
                    break
                save_book(book_path, book)
                if faulty and args.fault == "drop-after":
                    break
                if faulty and args.fault == "silent":
                    wait_until_closed(peer)
                    break
                if faulty and args.fault == "not-batch":
                    peer.send("$bye:")
                    continue
                if faulty and args.fault == "missing-mapping" and mappings:
                    mappings.pop()
                if faulty and args.fault == "foreign-mapping":
                    mappings.append("3/77/77/-999=>3/99999/99999/99999")
                peer.send("$batch:" + args.separator.join(mappings))
                continue
            if failure is not None:
                continue
            try:
                if line.startswith("$ent:"):
                    apply_record(book, by_key, line[5:], mappings)
                elif line.startswith("$del:"):
                    apply_delete(book, by_key, line[5:])
                elif line.startswith("$ungroup:"):
                    apply_ungroup(by_key, line[9:])
                else:
                    raise Refused("unknown command %s" % line[:40])
            except Refused as e:
                failure = str(e)
    finally:
        if log:
            log.close()


def run_service(server, book_path, mode, args):
    server.settimeout(ACCEPT_TIMEOUT)
    try:
        conn, _ = server.accept()
    except OSError:
        server.close()
        return
    server.close()
    peer = Peer(conn)
    try:
        book = load_book(book_path)
        if mode == "backup":
            serve_backup(peer, book, args)
        else:
            serve_restore(peer, book, book_path, args)
    except OSError:
        pass
    finally:
        peer.close()


def listen(port):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    return server


def cmd_serve(args):
    server = listen(args.port)
    if args.ready:
        with open(args.ready, "w") as f:
            f.write("%d\n" % os.getpid())
    run_service(server, args.book, args.mode, args)


def watch_parent(pid):
    # The demo starts the listener beside the program; it goes when the program goes.
    while True:
        time.sleep(1)
        try:
            os.kill(pid, 0)
        except OSError:
            os._exit(0)


def mode_options(args, mode):
    """The greeter's options with those given for one mode (--backup-args, --restore-args) on top."""
    extra = args.backup_args if mode == "backup" else args.restore_args
    if not extra:
        return args
    return PARSERS["wifi"].parse_args(sys.argv[2:] + shlex.split(extra))


def cmd_wifi(args):
    if args.parent_pid:
        threading.Thread(target=watch_parent, args=(args.parent_pid,), daemon=True).start()
    greeter = listen(args.port)
    if args.ready:
        with open(args.ready, "w") as f:
            f.write("%d\n" % os.getpid())
    while True:
        conn, _ = greeter.accept()
        peer = Peer(conn)
        try:
            raw = peer.read_raw_line()
            if raw is None:
                continue
            if args.log:
                with open(args.log, "ab") as f:
                    f.write(raw)
            line = raw.rstrip(b"\n").replace(b"\r", b"").decode("latin-1")
            if line.startswith("hello:"):
                if args.garbage_hello:
                    peer.conn.sendall(b"SSH-2.0-OpenSSH_9.2\r\n")
                    continue
                peer.send("hello:" + (args.id or load_book(args.book).get("id", "android-sim")))
            elif line.startswith("backup:") or line.startswith("restore:"):
                mode = "backup" if line.startswith("backup:") else "restore"
                port = int(line.split(":")[-1].rstrip("/"))
                # Listening before the greeting is closed, so the computer can connect at once.
                service = listen(port)
                mode_args = mode_options(args, mode)
                threading.Thread(target=run_service, args=(service, args.book, mode, mode_args), daemon=True).start()
                if args.flood_greeting:
                    chunk = b"\xff" * 65536
                    sent = 0
                    while sent < args.flood_greeting:
                        peer.conn.sendall(chunk)
                        sent += len(chunk)
        except (OSError, ValueError):
            pass
        finally:
            peer.close()


FIRST = ["Zoë", "Łukasz", "李", "Андрей", "Maria", "Ömer", "さくら", "José", "Ana", "Οδυσσέας"]
LAST = ["Müller", "王", "Иванова", "García", "Nakamura", "Smith", "Ødegård", "Kowalski", "Δημητρίου", "Ng"]


def generate(count, seed, photos_every):
    rng = random.Random(seed)
    contacts = []
    key = 100
    for i in range(count):
        ckey = 10 + i
        ents = []

        def add(etype, fields):
            nonlocal key
            key += 1
            ents.append({"type": etype, "key": key, "fields": fields})

        first = rng.choice(FIRST) + str(i)
        last = rng.choice(LAST)
        add(1, ["Dr." if i % 7 == 0 else "", first, "Q" if i % 3 == 0 else "", last, "Jr." if i % 11 == 0 else ""])
        if photos_every and i % photos_every == 0:
            add(2, [base64.b64encode(portrait(i)).decode("ascii")])
        add(3, [rng.choice(["mobile", "home", "work", "work mobile", "other"]), "", "+49 30 %07d" % i])
        if i % 4 == 0:
            add(3, ["", "Satellit ☎", "+1 555 %04d" % i])
        add(4, [rng.choice(["home", "work", "other"]), "", "user%d@例え.jp" % i])
        if i % 2 == 0:
            add(5, ["default", "", "Ник%d" % i])
            add(6, ["birthday", "", "19%02d-%02d-%02d" % (50 + i % 50, 1 + i % 12, 1 + i % 28)])
            add(7, ["Família" if i % 4 == 0 else "Work"])
            add(8, ["work", "", rng.choice(["skype", "qq", "jabber"]), "", "im%d" % i])
            add(8, ["", "Zweit", "", "Tox", "tox%d" % i])
            add(9, ["Line one, with comma\nLine two — ✓ %d" % i])
            add(10, ["work", "", "Ålesund AS", "R&D", "CTO"])
            add(11, [rng.choice(["parnet", "sister", "spouse"]), "", "Ана %d" % i])
            add(12, ["home", "", "Deutschland", "NRW", "Köln", "Straße %d" % i, "50667"])
            add(13, ["blog", "", "https://zoë.example/%d" % i])
        contacts.append({"key": ckey, "key2": ckey, "entities": ents})
    return {"device": "Simulated Phone ☎", "id": "sim-phone", "next_key": key + 1000, "contacts": contacts}


def cmd_generate(args):
    save_book(args.out, generate(args.count, args.seed, args.photos_every))


PARSERS = {}


def main():
    parser = argparse.ArgumentParser(description="Android companion stand-in")
    sub = parser.add_subparsers(dest="command", required=True)
    for name in ("serve", "wifi"):
        p = sub.add_parser(name)
        p.add_argument("--book", required=True)
        p.add_argument("--port", type=int, default=48888 if name == "wifi" else 0)
        p.add_argument("--ready", help="file written once listening")
        p.add_argument("--id", help="identifier answered to hello (default: the book's)")
        p.add_argument("--mode", choices=("backup", "restore"), default="backup")
        p.add_argument("--batch", type=int, default=50)
        p.add_argument("--version", default="3")
        p.add_argument("--error-at")
        p.add_argument("--error-message", default="Kontakte gesperrt — 连接失败")
        p.add_argument("--drop-at", type=int)
        p.add_argument("--bad-record-at", type=int, help="an identifier of three numbers before contact K")
        p.add_argument("--drop-mid-line", type=int)
        p.add_argument("--silent-at", type=int)
        p.add_argument("--oversize-at", type=int)
        p.add_argument("--oversize-bytes", type=int, default=100 << 20)
        p.add_argument("--no-count", action="store_true")
        p.add_argument("--count-short", type=int, default=0, help="announce this many contacts fewer than sent")
        p.add_argument("--garbage", action="store_true", help="answer with another protocol's text")
        p.add_argument("--garbage-hello", action="store_true", help="wifi: answer hello: with garbage")
        p.add_argument("--flood-greeting", type=int, default=0, help="wifi: bytes sent on a service greeting")
        p.add_argument("--parent-pid", type=int, help="exit when this process has ended")
        p.add_argument("--log", help="greeting lines received, appended as raw bytes")
        p.add_argument("--restore-log", help="lines received by the receiving service, appended as raw bytes")
        p.add_argument("--separator", default="", help="written between the mappings of a batch answer")
        p.add_argument("--fault", choices=("error", "drop-before", "drop-after", "silent", "not-batch",
                                           "missing-mapping", "foreign-mapping"),
                       help="receiving service: misbehave at batch --fault-batch")
        p.add_argument("--fault-batch", type=int, default=0, help="0 = the first batch received")
        p.add_argument("--backup-args", default="", help="wifi: options only for the sending service")
        p.add_argument("--restore-args", default="", help="wifi: options only for the receiving service")
        PARSERS[name] = p
    g = sub.add_parser("generate")
    g.add_argument("--count", type=int, required=True)
    g.add_argument("--seed", type=int, default=1)
    g.add_argument("--photos-every", type=int, default=0)
    g.add_argument("--out", required=True)
    args = parser.parse_args()
    {"serve": cmd_serve, "wifi": cmd_wifi, "generate": cmd_generate}[args.command](args)


if __name__ == "__main__":
    main()
