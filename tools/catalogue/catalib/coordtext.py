"""Right ascension and declination texts as the program stores them.

RA text "HH:MM:SS.T" (10 characters), Dec text "+DD:MM:SS" (9 characters). The rounding
follows the program's own formatter, step by step in single precision, so that a position
written here reads back and shows exactly as the program would write it; a minute carry
that reaches 60 is carried on into the hours or degrees, so no text shows 60 minutes.
"""
import math
import struct


def f32(x):
    """x rounded to the nearest IEEE single-precision value."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


def _trunc(x):
    return int(math.trunc(x))


def format_ra(hours):
    """RA text for a right ascension in hours (reduced to 0 <= h < 24 first)."""
    x = f32(hours % 24.0)
    h = _trunc(x)
    f = f32(f32(x - h) * 60.0)
    m = _trunc(f)
    c = _trunc(f32(f32(f32(f - m) * 6000.0) + 5.0))
    if c >= 6000:
        c -= 6000
        m += 1
    if m >= 60:
        m -= 60
        h += 1
    if h >= 24:
        h -= 24
    digits = '%04d' % c
    return '%02d:%02d:%s.%s' % (h, m, digits[0:2], digits[2])


def format_dec(degrees):
    """Dec text for a declination in degrees, -90 <= d <= 90."""
    x = f32(degrees)
    sign = '+' if x >= 0 else '-'
    v = x if x >= 0 else -x
    d = _trunc(v)
    f = f32(f32(v - d) * 60.0)
    m = _trunc(f)
    t = _trunc(f32(f32(f32(f - m) * 600.0) + 5.0))
    if t > 590:
        t = 0
        m += 1
    if m >= 60:
        m -= 60
        d += 1
    if d == 0 and m == 0 and t < 10:
        sign = '+'  # a negative value that shows as zero is written as +00:00:00
    return '%s%02d:%02d:%s' % (sign, d, m, ('%03d' % t)[0:2])


def _lead_number(text):
    """The leading number of a text: blanks skipped, sign, digits, point, digits."""
    s = text.lstrip(' ')
    i = 0
    if i < len(s) and s[i] in '+-':
        i += 1
    while i < len(s) and s[i].isdigit():
        i += 1
    if i < len(s) and s[i] == '.':
        i += 1
        while i < len(s) and s[i].isdigit():
            i += 1
    try:
        return float(s[:i])
    except ValueError:
        return 0.0


def parse_ra(text):
    """Hours from an RA text, read as the program reads it."""
    text = text.ljust(10)
    h = _lead_number(text[0:2])
    m = _lead_number(text[3:5])
    tenths = _lead_number(text[6] + text[7] + text[9])
    return f32(f32(h + m / 60.0) + tenths / 36000.0)


def parse_dec(text):
    """Degrees from a Dec text, read as the program reads it."""
    text = text.ljust(9)
    d = _lead_number(text[0:3])
    m = _lead_number(text[0] + text[4:6])
    s = _lead_number(text[0] + text[7:9])
    return f32(f32(d + m / 60.0) + s / 3600.0)
