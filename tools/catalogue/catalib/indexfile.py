"""The constellation index file "vyrlume.ndx": labels, figure lines and boundary segments.

Fixed columns, counted from 0: 0-2 tag, 3 kind ("=" label, "L" figure line, "B" boundary),
4-22 label name (the loader keeps 18 characters), 23 blank, 24-33 RA text and 34-42 Dec
text of the first point, 43-52 and 53-61 of the second. Any other character in column 3
makes a line a comment. Lines stay well below the loader's 125-character reads.
"""
import math

from .boundaries import j2000_segments
from .coordtext import format_dec, format_ra, parse_dec, parse_ra
from .objects import ascii_text

LABELS_MAX = 100
LINES_MAX = 1000
BOUNDARIES_MAX = 2000
BOUNDARY_TOLERANCE_DEG = 0.1      # no boundary dot further than this from the true line
STAIRCASE_TOLERANCE_DEG = 0.09    # what the staircase keeps to, leaving room for rounding

# The chart at the default zoom: Z = 100 in a 640 x 480 window gives R = 45 * 640 / 100 =
# 288 pels per radian at the centre. Labels are drawn in the chart's font, DejaVu Sans at
# 12 pels: the advance widths below are the font's (units x 12 / 2048, rounded as full
# hinting rounds them), and its capitals stand 1493 / 2048 x 12 = 9 pels high.
DEFAULT_SCALE_PELS_PER_RADIAN = 45 * 640 / 100.0
TEXT_HEIGHT_PELS = 9.0
_ADVANCE = {
    ' ': 4, "'": 3, '-': 4, '.': 4,
    'A': 8, 'B': 8, 'C': 8, 'D': 9, 'E': 8, 'F': 7, 'G': 9, 'H': 9, 'I': 4, 'J': 4, 'K': 8,
    'L': 7, 'M': 10, 'N': 9, 'O': 9, 'P': 7, 'Q': 9, 'R': 8, 'S': 8, 'T': 7, 'U': 9, 'V': 8,
    'W': 12, 'X': 8, 'Y': 7, 'Z': 8,
    'a': 7, 'b': 8, 'c': 7, 'd': 8, 'e': 7, 'f': 4, 'g': 8, 'h': 8, 'i': 3, 'j': 3, 'k': 7,
    'l': 3, 'm': 12, 'n': 8, 'o': 7, 'p': 8, 'q': 8, 'r': 5, 's': 6, 't': 5, 'u': 8, 'v': 7,
    'w': 10, 'x': 7, 'y': 7, 'z': 6,
}


def text_width_pels(text):
    return sum(_ADVANCE.get(c, 8) for c in text)

SHORT_NAMES = {'Triangulum Australe': 'Triang. Australe'}


def comment(text):
    return ('*   ' + text)[:100]


def line(tag, kind, name, ra1, dec1, ra2, dec2):
    head = (tag.ljust(3)[:3] + kind + name.ljust(19)[:19] + ' ')
    assert len(head) == 24
    body = ra1 + dec1 + ra2 + dec2
    assert len(ra1) == 10 and len(dec1) == 9 and len(ra2) == 10 and len(dec2) == 9
    return head + body


# ---------------------------------------------------------------------------------------
# Labels

def _offset(ra_h, dec_d, east_pels, north_pels, scale):
    """The point reached from (ra_h, dec_d) by a move of the given pels on a stereographic
    chart centred there (angle 2 atan(d / 2R) along the position angle of the move)."""
    d = math.hypot(east_pels, north_pels)
    if d == 0:
        return ra_h, dec_d
    theta = 2.0 * math.atan(d / (2.0 * scale))
    pa = math.atan2(east_pels, north_pels)
    a0, d0 = math.radians(ra_h * 15.0), math.radians(dec_d)
    sd = math.sin(d0) * math.cos(theta) + math.cos(d0) * math.sin(theta) * math.cos(pa)
    d1 = math.asin(max(-1.0, min(1.0, sd)))
    y = math.sin(pa) * math.sin(theta) * math.cos(d0)
    x = math.cos(theta) - math.sin(d0) * sd
    a1 = a0 + math.atan2(y, x)
    return (math.degrees(a1) / 15.0) % 24.0, math.degrees(d1)


def label_positions(name, ra_h, dec_d):
    """Where a label must start so that its text is centred on (ra_h, dec_d): in the
    normal chart (east to the left, text running west) it starts half its width east of
    the centre; on a chart flipped left to right (east to the right) half its width west.
    Both start half the text height south, the text standing on its baseline."""
    half_w = text_width_pels(name) / 2.0
    half_h = TEXT_HEIGHT_PELS / 2.0
    s = DEFAULT_SCALE_PELS_PER_RADIAN
    normal = _offset(ra_h, dec_d, half_w, -half_h, s)
    mirrored = _offset(ra_h, dec_d, -half_w, -half_h, s)
    return normal, mirrored


def label_lines(constellations_geojson):
    out = []
    for feature in constellations_geojson['features']:
        tag = feature['id']
        name = ascii_text(feature['properties']['name'])
        name = SHORT_NAMES.get(name, name)
        if len(name) > 18:
            raise ValueError('label %r is longer than 18 characters' % name)
        lon, lat = feature['geometry']['coordinates']
        (ra_n, dec_n), (ra_m, dec_m) = label_positions(name, (lon % 360.0) / 15.0, lat)
        out.append(line(tag, '=', name, format_ra(ra_n), format_dec(dec_n),
                        format_ra(ra_m), format_dec(dec_m)))
    return out


# ---------------------------------------------------------------------------------------
# Figure lines

def figure_lines(lines_geojson):
    """Every segment of the figures once: [(tag, ra1_h, dec1, ra2_h, dec2)]."""
    seen = set()
    out = []
    for feature in lines_geojson['features']:
        tag = feature['id']
        for chain in feature['geometry']['coordinates']:
            for (lon1, lat1), (lon2, lat2) in zip(chain, chain[1:]):
                p = (format_ra((lon1 % 360.0) / 15.0), format_dec(lat1))
                q = (format_ra((lon2 % 360.0) / 15.0), format_dec(lat2))
                if p == q:
                    continue
                key = (min(p, q), max(p, q))
                if key in seen:
                    continue
                seen.add(key)
                out.append((tag, p, q))
    return out


# ---------------------------------------------------------------------------------------
# Boundaries

def boundary_segments(edges):
    """J2000.0 boundary segments of constant RA or constant Dec for every B1875.0 edge,
    as texts, merged where segments on one line touch or overlap; a parallel crossing
    0 h is cut in two there. Returns ([(tag, name, ra1, dec1, ra2, dec2)], samples) with
    the samples of the precessed edges for checking."""
    raw = []          # (kind, fixed text, lo value, hi value, lo text, hi text, tag, name)
    samples = []
    for edge in edges:
        pair = edge.between
        segs, pts = j2000_segments(edge, STAIRCASE_TOLERANCE_DEG)
        samples.extend(pts)
        for a1, d1, a2, d2 in segs:
            if a1 == a2 and d1 == d2:
                continue
            if d1 == d2:
                lo, hi = min(a1, a2), max(a1, a2)
                k = math.floor(lo / 360.0)
                lo -= 360.0 * k
                hi -= 360.0 * k
                pieces = [(lo, hi)] if hi <= 360.0 else [(lo, 360.0), (0.0, hi - 360.0)]
                for plo, phi in pieces:
                    raw.append(('D', format_dec(d1), plo / 15.0, phi / 15.0, pair))
            else:
                raw.append(('R', format_ra((a1 % 360.0) / 15.0), min(d1, d2), max(d1, d2),
                            pair))
    groups = {}
    for kind, fixed, lo, hi, pair in raw:
        groups.setdefault((kind, fixed), []).append((lo, hi, pair))
    out = []
    for (kind, fixed), spans in sorted(groups.items()):
        spans.sort()
        cur = None
        for lo, hi, pair in spans:
            if cur is not None and lo <= cur[1] + 1e-6:
                if hi > cur[1]:
                    cur[1] = hi
                continue
            if cur is not None:
                out.append(_boundary_entry(kind, fixed, cur))
            cur = [lo, hi, pair]
        if cur is not None:
            out.append(_boundary_entry(kind, fixed, cur))
    return [e for e in out if e is not None], samples


def _boundary_entry(kind, fixed, span):
    lo, hi, pair = span
    tag = pair[0]
    name = '%s %s' % pair
    if kind == 'D':
        ra1 = format_ra(lo)
        ra2 = format_ra(hi) if hi < 24.0 else '23:59:59.9'
        if ra1 == ra2:
            return None
        return (tag, name, ra1, fixed, ra2, fixed)
    d1, d2 = format_dec(lo), format_dec(hi)
    if d1 == d2:
        return None
    return (tag, name, fixed, d1, fixed, d2)


class _SampleIndex:
    """Nearest precessed-boundary sample to a point, by cells of 0.25 degree of Dec and
    RA cells as wide as 0.25 degree of arc in the middle of the Dec band."""

    CELL = 0.25

    def __init__(self, samples):
        self.cells = {}
        for a, d in samples:
            self.cells.setdefault(self._key(a % 360.0, d), []).append((a % 360.0, d))

    def _ra_cell(self, band):
        mid = (band + 0.5) * self.CELL
        c = max(math.cos(math.radians(min(89.9, abs(mid)))), 1e-3)
        return min(360.0, self.CELL / c)

    def _key(self, a, d):
        band = int(math.floor(d / self.CELL))
        w = self._ra_cell(band)
        return band, int(math.floor(a / w))

    def distance(self, a, d):
        """Distance in degrees to the nearest sample within reach (small-angle
        approximation, good to far better than the 0.01-degree sample spacing here)."""
        a %= 360.0
        best = math.inf
        band = int(math.floor(d / self.CELL))
        cd = math.cos(math.radians(d))
        for b in (band - 1, band, band + 1):
            w = self._ra_cell(b)
            n = int(math.ceil(360.0 / w))
            reach = min(n, int(math.ceil(self.CELL / (w * max(cd, 1e-3)))) + 1)
            k = int(math.floor(a / w))
            for j in range(k - reach, k + reach + 1):
                for sa, sd in self.cells.get((b, j % n), ()):
                    da = (sa - a + 180.0) % 360.0 - 180.0
                    q = (da * cd) ** 2 + (sd - d) ** 2
                    if q < best:
                        best = q
        return math.sqrt(best)


def _angle(a1, d1, a2, d2):
    a1, d1, a2, d2 = map(math.radians, (a1, d1, a2, d2))
    s = (math.sin((d2 - d1) / 2) ** 2
         + math.cos(d1) * math.cos(d2) * math.sin((a2 - a1) / 2) ** 2)
    return math.degrees(2 * math.asin(min(1.0, math.sqrt(s))))


def check_boundaries(entries, samples, step_deg=0.05):
    """The largest distance of any dot the chart draws for the entries (read back from
    their texts) to the precessed boundary, and the entry where it occurs."""
    index = _SampleIndex(samples)
    worst = (0.0, None)
    for e in entries:
        _, _, ra1, dec1, ra2, dec2 = e
        a1, a2 = parse_ra(ra1), parse_ra(ra2)
        d1, d2 = parse_dec(dec1), parse_dec(dec2)
        if ra1 == ra2:
            lo, hi = min(d1, d2), max(d1, d2)
            n = max(1, int(math.ceil((hi - lo) / step_deg)))
            pts = [(a1 * 15.0, lo + (hi - lo) * k / n) for k in range(n + 1)]
        elif dec1 == dec2:
            lo, hi = min(a1, a2), max(a1, a2)
            width = (hi - lo) * 15.0 * math.cos(math.radians(d1))
            n = max(1, int(math.ceil(width / step_deg)))
            pts = [((lo + (hi - lo) * k / n) * 15.0, d1) for k in range(n + 1)]
        else:
            raise ValueError('boundary segment neither of constant RA nor of constant Dec')
        for a, d in pts:
            dist = index.distance(a, d)
            if dist > worst[0]:
                worst = (dist, e)
    return worst
