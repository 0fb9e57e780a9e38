"""Where things are on the game's windows, in pixels, worked out from the designed twips
(15 twips to a pixel; an edge is rounded to the nearest pixel, as the game paints it)."""

TWIPS_PER_PIXEL = 15


def px(twips):
    # Whole twips never fall on a half pixel, so Python's rounding agrees with the game's.
    return round(twips / TWIPS_PER_PIXEL)


def span(start, length):
    """The pixels a shape covers: from its rounded start up to its rounded end."""
    return px(start), px(start + length) - px(start)


# The help window and its Close button, client pixels.
HELP_CLIENT_SIZE = (347, 398)
CLOSE_BUTTON = (px(3720), px(5235), px(1080), px(405))

# The game window, client pixels.
GAME_CLIENT_SIZE = (487, 490)
FRAME = (px(150), px(165), 467, 345)  # the playfield; its size is rounded up
SCORE_LABEL = (px(270), px(5550), px(6750), px(375))
CHANCES_LABEL = (px(210), px(6090), px(6795), px(390))

# Inside the playfield, frame pixels.
FRAME_HEIGHT = 5175
BOX_LEFT, BOX_WIDTH, BOX_HEIGHT = 485, 435, 420
BOX_OPENING_TOP = 4005
BOX_AFTER_CRASH_TOP = FRAME_HEIGHT - BOX_HEIGHT - 10
COLUMN_WIDTH = 465
BOX_COLUMN = span(COLUMN_WIDTH, COLUMN_WIDTH)  # column 1: (left, width)
# A ceiling block never reaches 3100 twips, so rows from here down only change when the floor
# or the box moves: a tick cannot touch them.
BELOW_ANY_CEILING = px(3100)

YELLOW = (255, 255, 0)
RED = (255, 0, 0)


def box_rect(top):
    """The pixels of the player box with the given Top, as (x, y, width, height)."""
    x, width = span(BOX_LEFT, BOX_WIDTH)
    y, height = span(top, BOX_HEIGHT)
    return (x, y, width, height)


def within(outer, inner):
    """The rectangle inner, given relative to outer's top-left corner, in outer's coordinates."""
    return (outer[0] + inner[0], outer[1] + inner[1], inner[2], inner[3])
