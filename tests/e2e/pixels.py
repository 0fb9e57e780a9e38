"""Screen images for the end-to-end test: RGB pixels in memory, crops, comparisons, PNG files
for the record, and text read back by OCR."""

import struct
import subprocess
import zlib


class Image:
    """An 8-bit RGB image, rows top to bottom."""

    def __init__(self, width, height, data):
        if len(data) != width * height * 3:
            raise ValueError("pixel data does not match %dx%d" % (width, height))
        self.width = width
        self.height = height
        self.data = bytes(data)

    @classmethod
    def from_ppm(cls, blob):
        """Parses a binary PPM (P6, maxval 255) as ImageMagick writes it."""
        fields = []
        pos = 0
        while len(fields) < 4:
            while blob[pos : pos + 1].isspace():
                pos += 1
            if blob[pos : pos + 1] == b"#":
                pos = blob.index(b"\n", pos) + 1
                continue
            end = pos
            while not blob[end : end + 1].isspace():
                end += 1
            fields.append(blob[pos:end])
            pos = end
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise ValueError("not an 8-bit binary PPM")
        width, height = int(fields[1]), int(fields[2])
        start = pos + 1  # one whitespace byte ends the header
        return cls(width, height, blob[start : start + width * height * 3])

    @classmethod
    def from_file(cls, path):
        """Decodes any picture file ImageMagick can read."""
        blob = subprocess.run(
            ["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True, timeout=60
        ).stdout
        return cls.from_ppm(blob)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i : i + 3])

    def crop(self, rect):
        x, y, w, h = rect
        if x < 0 or y < 0 or x + w > self.width or y + h > self.height:
            raise ValueError(
                "crop %r lies outside the %dx%d image" % (rect, self.width, self.height)
            )
        rows = []
        for row in range(y, y + h):
            start = (row * self.width + x) * 3
            rows.append(self.data[start : start + w * 3])
        return Image(w, h, b"".join(rows))

    def row(self, y, x0, x1):
        """The pixels of one row from x0 up to but not including x1."""
        start = (y * self.width + x0) * 3
        return self.data[start : start + (x1 - x0) * 3]

    def halved(self):
        """The image at half its size, each pixel the top-left one of its 2 x 2 block."""
        width, height = self.width // 2, self.height // 2
        rows = []
        for y in range(height):
            row = self.row(2 * y, 0, 2 * width)
            half = bytearray(width * 3)
            for channel in range(3):
                half[channel::3] = row[channel::6]
            rows.append(bytes(half))
        return Image(width, height, b"".join(rows))

    def doubled(self):
        """The image at twice its size, each pixel a 2 x 2 block."""
        rows = []
        for y in range(self.height):
            row = self.row(y, 0, self.width)
            wide = bytearray(self.width * 6)
            for channel in range(3):
                wide[channel::6] = wide[channel + 3::6] = row[channel::3]
            rows += [bytes(wide)] * 2
        return Image(self.width * 2, self.height * 2, b"".join(rows))

    def pasted(self, other, place):
        """This image with other laid over it, its top-left corner at place; what falls outside
        is left out."""
        x, y = place
        data = bytearray(self.data)
        for row in range(max(0, -y), min(other.height, self.height - y)):
            x0, x1 = max(0, -x), min(other.width, self.width - x)
            if x0 < x1:
                start = ((y + row) * self.width + x + x0) * 3
                data[start : start + (x1 - x0) * 3] = other.row(row, x0, x1)
        return Image(self.width, self.height, data)

    def to_ppm(self):
        return b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data

    def __eq__(self, other):
        if not isinstance(other, Image):
            return NotImplemented
        return (self.width, self.height, self.data) == (other.width, other.height, other.data)

    def differing_pixels(self, other, tolerance=0, skip=None):
        """How many pixels differ by more than tolerance in a channel; pixels inside the
        rectangle skip (x, y, w, h) are not compared."""
        if (self.width, self.height) != (other.width, other.height):
            raise ValueError("images of different sizes")
        count = 0
        for y in range(self.height):
            a = self.row(y, 0, self.width)
            b = other.row(y, 0, self.width)
            if a == b:
                continue
            for x in range(self.width):
                if skip and _inside(x, y, skip):
                    continue
                i = x * 3
                if max(abs(a[i + k] - b[i + k]) for k in range(3)) > tolerance:
                    count += 1
        return count

    def save_png(self, path):
        raw = b"".join(b"\x00" + self.row(y, 0, self.width) for y in range(self.height))

        def chunk(kind, body):
            crc = zlib.crc32(kind + body) & 0xFFFFFFFF
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", crc)

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", header))
            out.write(chunk(b"IDAT", zlib.compress(raw, 6)))
            out.write(chunk(b"IEND", b""))


def _inside(x, y, rect):
    rx, ry, rw, rh = rect
    return rx <= x < rx + rw and ry <= y < ry + rh


def read_text(png_path, single_line=True):
    """Reads the text in a saved screenshot crop. Screen text is small, so it is enlarged in
    grey first; a hard threshold would break the thin strokes of the digits."""
    enlarged = subprocess.run(
        ["convert", png_path, "-colorspace", "gray", "-resize", "400%", "png:-"],
        check=True,
        capture_output=True,
        timeout=60,
    ).stdout
    mode = "7" if single_line else "6"
    text = subprocess.run(
        ["tesseract", "stdin", "stdout", "--psm", mode],
        input=enlarged,
        check=True,
        capture_output=True,
        timeout=60,
    ).stdout.decode("utf-8", "replace")
    return " ".join(text.split())
