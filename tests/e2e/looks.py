"""What a player sees, read off screenshots: the player box, the status labels, whether a
window is centred, whether the help window shows its picture."""

import re

from layout import BOX_COLUMN, RED, YELLOW
from pixels import read_text


def solid_box(frame, colour):
    """The rectangle of pixels of exactly this colour in the box's column, if they form one
    solid rectangle; None if there are none. Anything else is returned as a description."""
    left, width = BOX_COLUMN
    xs, ys, count = [], [], 0
    target = bytes(colour)
    for y in range(frame.height):
        line = frame.row(y, left, left + width)
        for i in range(width):
            if line[i * 3 : i * 3 + 3] == target:
                xs.append(left + i)
                ys.append(y)
                count += 1
    if not count:
        return None
    rect = (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
    if rect[2] * rect[3] != count:
        return "a ragged patch of %d pixels around %r" % (count, rect)
    return rect


def yellow_box(frame):
    return solid_box(frame, YELLOW)


def near(rect, expected, tolerance):
    """Whether a rectangle is the one expected, each value to within tolerance pixels."""
    return isinstance(rect, tuple) and len(rect) == len(expected) and all(
        abs(a - b) <= tolerance for a, b in zip(rect, expected))


def red_box_rows(frame, box_x, box_width):
    """The longest run of rows that are red across the whole width of the box. The ceiling's
    hatching is red too, but its lines are one row high."""
    target = bytes(RED) * box_width
    best = run = 0
    for y in range(frame.height):
        run = run + 1 if frame.row(y, box_x, box_x + box_width) == target else 0
        best = max(best, run)
    return best


def text_in(image, recorder, name, lines=False):
    """The text of a label (or a block of lines), read by OCR from a crop that is kept with the
    screenshots."""
    return read_text(recorder.save(name, image), single_line=not lines)


def as_number(word):
    """A number as OCR gives it: the digit 0 may come back as the letter O."""
    word = word.replace("O", "0").replace("o", "0")
    return int(word) if re.fullmatch(r"-?\d+", word) else None


def chances_shown(text):
    match = re.fullmatch(r"(\S+) chances remaining", text)
    return as_number(match.group(1)) if match else None


def off_centre(rect, area):
    """How far the middle of a rectangle (x, y, width, height) lies from the middle of an area
    given the same way (the screen, or the part that the desktop's panels leave free): across and
    down, negative up and left of it."""
    x, y, width, height = rect
    area_x, area_y, area_width, area_height = area
    return ((x + width / 2) - (area_x + area_width / 2),
            (y + height / 2) - (area_y + area_height / 2))


def centred(rect, area, exact=True, step=1):
    """Whether a rectangle lies in the middle of an area. Exactly, as the program centres its
    windows: on the middle to the device pixel, or half a pixel up or left of it where the room
    left round the rectangle is odd. A window manager that places windows only on every step-th
    device pixel (GNOME 48 lays X11 windows out in logical pixels, 2 device pixels apart at
    scale 2) puts it on the last of those at or before that place, up to step - 1 pixels up or
    left. Otherwise (a window the compositor centres, rounding its own way), within a pixel of
    the middle."""
    if not exact:
        dx, dy = off_centre(rect, area)
        return abs(dx) <= 1 and abs(dy) <= 1

    def placed(start, room):
        middle = start + room // 2  # half a pixel up or left where the room is odd
        return middle - middle % step

    return (rect[0], rect[1]) == (placed(area[0], area[2] - rect[2]),
                                  placed(area[1], area[3] - rect[3]))


def picture_mismatch(client, picture, button):
    """How many client pixels, outside the button, differ from the picture drawn at its own size
    from the top-left corner."""
    shown = picture.crop((0, 0, client.width, client.height))
    return client.differing_pixels(shown, tolerance=2, skip=button)
