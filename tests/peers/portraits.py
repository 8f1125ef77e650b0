"""Contact pictures for the simulated phones: small real JPEG faces (tests/data/portraits, drawn by
`generate-addressbook --portraits`), each copy made unique by a JPEG comment naming its contact,
as two people never share a photo's bytes on a real phone."""

import os
import struct

_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "portraits")
_FACES = []


def _faces():
    if not _FACES:
        for name in sorted(os.listdir(_DIR)):
            if name.endswith(".jpg"):
                with open(os.path.join(_DIR, name), "rb") as f:
                    _FACES.append(f.read())
    return _FACES


def portrait(serial):
    """The picture of contact `serial`: one of the faces, with a comment segment after its start
    marker (a valid JPEG that every decoder skips)."""
    faces = _faces()
    face = faces[serial % len(faces)]
    comment = ("contact %d" % serial).encode("ascii")
    return face[:2] + b"\xff\xfe" + struct.pack(">H", len(comment) + 2) + comment + face[2:]
