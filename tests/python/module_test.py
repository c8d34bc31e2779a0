"""The Python module on a movie written here: its header, item lists,
script text, calls and exports through tarnel.open, the row of
tarnel.scan_one (with and without its time limit), and errors as
exceptions or error rows.

    module_test.py BUILD_DIR
"""
import hashlib
import os
import struct
import sys
import tempfile
import unittest


def record(code, body):
    return struct.pack("<H", code << 6 | 0x3F) + struct.pack("<I", len(body)) + body


def movie():
    url, target = b"http://zebra.example/page", b"_blank"
    get_url = bytes([0x83]) + struct.pack("<H", len(url) + len(target) + 2) + url + b"\0" + target + b"\0" + b"\0"
    body = (b"\x00" + struct.pack("<HH", 12 << 8, 1)  # empty frame rectangle, 12 fps, 1 frame
            + record(21, struct.pack("<H", 5) + bytes([0xFF, 0xD8, 1, 2, 3, 0xFF, 0xD9]))  # DefineBitsJPEG2
            + record(12, get_url)  # DoAction
            + record(1, b"") + record(0, b""))
    return b"FWS" + bytes([8]) + struct.pack("<I", 8 + len(body)) + body


class ModuleTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.dir.name, "m.swf")
        with open(self.path, "wb") as f:
            f.write(movie())

    def tearDown(self):
        self.dir.cleanup()

    def test_open_reads_and_exports(self):
        with tarnel.open(self.path) as m:
            self.assertEqual((m.header["version"], m.header["compression"], m.header["frameRate"]), (8, "none", 12.0))
            self.assertEqual([(i["kind"], i["index"], i["id"]) for i in m.items()], [("image", 0, 5)])
            self.assertEqual(m.items("sound"), [])
            self.assertIn('getURL("http://zebra.example/page", "_blank");', m.scripts[0]["text"])
            self.assertEqual([(c["function"], c["argument"]) for c in m.calls],
                             [("getURL", "http://zebra.example/page"), ("getURL", "_blank")])
            out = os.path.join(self.dir.name, "image.bin")
            m.export("image", 0, out)
            with open(out, "rb") as f:
                self.assertEqual(f.read()[:2], b"\xff\xd8")
            with self.assertRaises(RuntimeError):
                m.export("image", 3, out)
            with self.assertRaises(RuntimeError):
                m.export("nothing", 0, out)

    def test_scan_one_row(self):
        row = tarnel.scan_one(self.path)
        self.assertIsNone(row["error"])
        self.assertEqual(row["sha256"], hashlib.sha256(movie()).hexdigest())
        self.assertEqual(row["path"], os.path.abspath(self.path))
        self.assertEqual(len(row["items"][0]["sha256"]), 64)
        self.assertEqual(row["asVersion"], 2)

    def test_errors(self):
        other = os.path.join(self.dir.name, "notes.txt")
        with open(other, "w") as f:
            f.write("no movie\n")
        self.assertFalse(tarnel.is_movie(other))
        self.assertTrue(tarnel.is_movie(self.path))
        with self.assertRaisesRegex(RuntimeError, "not a movie"):
            tarnel.open(other)
        self.assertIn("not a movie", tarnel.scan_one(other)["error"])
        self.assertEqual(tarnel.scan_one(os.path.join(self.dir.name, "none.swf"))["error"], "the file cannot be read")

    def test_scan_one_time_limit(self):
        # Opening a named pipe that no one writes blocks: the reader process
        # hangs on it, is ended at the limit, and the next movie gets a fresh one.
        pipe = os.path.join(self.dir.name, "pipe.swf")
        os.mkfifo(pipe)
        row = tarnel.scan_one(pipe, time_limit=1)
        self.assertEqual(row["error"], "over the time limit of 1 s")
        self.assertEqual(row["path"], pipe)
        self.assertEqual(tarnel.scan_one(self.path, time_limit=1)["sha256"], hashlib.sha256(movie()).hexdigest())
        # Without a limit the movie is read in this process, to the same row.
        self.assertEqual(tarnel.scan_one(self.path, time_limit=0), tarnel.scan_one(self.path))


if __name__ == "__main__":
    sys.path.insert(0, os.path.join(sys.argv.pop(1), "python"))
    import tarnel
    unittest.main()
