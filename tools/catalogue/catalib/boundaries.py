"""Constellation boundaries: the B1875.0 outlines, the constellation of a position, and the
boundary segments of constant right ascension or declination for a J2000.0 chart.

The outlines come as J2000.0 corner points (Davenhall & Leggett 1989, CDS VI/49, through the
d3-celestial package). Precessed back to B1875.0 every corner falls on the grid the boundaries
were drawn on (right ascensions in quarter minutes of time, declinations in half minutes of
arc, with a few odd values kept to 0.0001 h and 0.0001 degree); each outline is then a
polygon whose edges are parallels and hour circles of B1875.0.
"""
import math

from .precession import TO_B1875, TO_J2000

RA_GRID_H = 0.25 / 60.0        # a quarter minute of time
DEC_GRID_D = 0.5 / 60.0        # half a minute of arc
RA_SNAP_H = 0.5 / 3600.0       # a corner within half a second of time of the grid is on it
DEC_SNAP_D = 2.0 / 3600.0      # a corner within two seconds of arc of the grid is on it
SAME_RA_H = 3.0 / 3600.0       # two corners this close in RA lie on one hour circle
SAME_DEC_D = 5.0 / 3600.0      # two corners this close in Dec lie on one parallel


def _snap(value, grid, tol, fine):
    g = round(value / grid) * grid
    if abs(value - g) <= tol:
        return g
    return round(value / fine) * fine


class Outline:
    """One constellation's B1875.0 outline: corners in hours and degrees, closed ring."""

    def __init__(self, abbr, corners):
        self.abbr = abbr
        self.corners = corners           # [(ra_h, dec_d)], first != last
        self.north_pole = False
        self.south_pole = False
        self.edges = []                  # parallels: (dec, ra_from, ra_span) eastward
        self._classify()

    def _classify(self):
        n = len(self.corners)
        winding = 0.0
        for i in range(n):
            a1, d1 = self.corners[i]
            a2, d2 = self.corners[(i + 1) % n]
            da = ((a2 - a1 + 12.0) % 24.0) - 12.0
            winding += da
            if d1 == d2 and da != 0.0:
                lo = a1 if da > 0 else a2
                self.edges.append((d1, lo % 24.0, abs(da)))
        if abs(abs(winding) - 24.0) < 1e-6:
            mean_dec = sum(d for _, d in self.corners) / n
            if mean_dec > 0:
                self.north_pole = True
            else:
                self.south_pole = True
        self.dec_min = min(d for _, d in self.corners)
        self.dec_max = max(d for _, d in self.corners)
        if self.north_pole:
            self.dec_max = 90.0
        if self.south_pole:
            self.dec_min = -90.0

    def contains(self, ra_h, dec_d):
        """Whether the B1875.0 point lies inside (a ray to the north pole crosses the
        outline's parallels an odd number of times, the other way round for the outline
        that holds the pole). Points on a parallel count to the side north of it, points on
        an hour circle to the side east of it, as in Roman's table."""
        if dec_d < self.dec_min or dec_d >= self.dec_max:
            return False
        crossings = 0
        for dec, lo, span in self.edges:
            if dec > dec_d and (ra_h - lo) % 24.0 < span:
                crossings += 1
        return (crossings % 2 == 1) != self.north_pole


def load_outlines(bounds_geojson):
    """The 89 outlines (Serpens in two parts) from the J2000.0 corner points."""
    outlines = []
    for feature in bounds_geojson['features']:
        geometry = feature['geometry']
        rings = ([geometry['coordinates'][0]] if geometry['type'] == 'Polygon'
                 else [poly[0] for poly in geometry['coordinates']])
        for ring in rings:
            pts = []
            for lon, lat in ring:
                ra, dec = TO_B1875(lon % 360.0, lat)
                pts.append((ra / 15.0, dec))
            if pts[0] == pts[-1] or (abs(pts[0][0] - pts[-1][0]) < 1e-9
                                     and abs(pts[0][1] - pts[-1][1]) < 1e-9):
                pts = pts[:-1]
            pts = [(_snap(a, RA_GRID_H, RA_SNAP_H, 1e-4) % 24.0,
                    _snap(d, DEC_GRID_D, DEC_SNAP_D, 1e-4)) for a, d in pts]
            outlines.append(Outline(feature['id'], _drop_inserted(pts, feature['id'])))
    return outlines


def _aligned(p, q):
    dra = abs(((p[0] - q[0] + 12.0) % 24.0) - 12.0)
    return dra <= SAME_RA_H or abs(p[1] - q[1]) <= SAME_DEC_D


def _drop_inserted(pts, abbr):
    """Removes corners that only bend a long parallel for a great-circle drawing (the
    source adds some along the 88-degree parallel around the pole): a run of corners off
    the grid between two corners on one parallel is replaced by that parallel. Then makes
    the corners of each edge share their RA or Dec exactly."""
    n = len(pts)
    keep = [True] * n
    i = 0
    while i < n:
        if not _aligned(pts[i], pts[(i + 1) % n]):
            j = (i + 1) % n
            while not _aligned(pts[i], pts[j]) or abs(pts[i][1] - pts[j][1]) > SAME_DEC_D:
                keep[j] = False
                j = (j + 1) % n
                if j == i:
                    raise ValueError('outline of %s has an edge off the grid' % abbr)
            i = j if j > i else n
        else:
            i += 1
    pts = [p for p, k in zip(pts, keep) if k]
    out = list(pts)
    for i in range(len(out)):
        p, q = out[i], out[(i + 1) % len(out)]
        if abs(p[1] - q[1]) <= SAME_DEC_D:
            out[(i + 1) % len(out)] = (q[0], p[1])
        elif abs(((p[0] - q[0] + 12.0) % 24.0) - 12.0) <= SAME_RA_H:
            out[(i + 1) % len(out)] = (p[0], q[1])
        else:
            raise ValueError('outline of %s has an edge off the grid' % abbr)
    # the loop may have moved the first corner's coordinate through the last edge; check
    for i in range(len(out)):
        p, q = out[i], out[(i + 1) % len(out)]
        if p[0] != q[0] and p[1] != q[1]:
            raise ValueError('outline of %s does not close on the grid' % abbr)
    return out


class ConstellationFinder:
    """The constellation of a J2000.0 position, by its place among the B1875.0 outlines."""

    def __init__(self, outlines):
        self.outlines = outlines

    def b1875(self, ra_h, dec_d):
        for o in self.outlines:
            if o.contains(ra_h, dec_d):
                return o.abbr
        return None

    def __call__(self, ra_h_j2000, dec_d_j2000):
        ra, dec = TO_B1875(ra_h_j2000 * 15.0, dec_d_j2000)
        return self.b1875(ra / 15.0, dec)


# ---------------------------------------------------------------------------------------
# Boundary segments for the chart

class Edge:
    """One B1875.0 boundary edge between two neighbouring corners: a parallel (dec fixed,
    RA from ra0 eastward over span hours) or an hour circle (RA fixed, dec0 to dec1)."""

    def __init__(self, kind, fixed, start, extent, between=()):
        self.between = tuple(sorted(between))  # the two constellations it divides
        self.kind = kind        # 'P' parallel, 'H' hour circle
        self.fixed = fixed      # dec of a parallel, RA (hours) of an hour circle
        self.start = start      # RA (hours) of the west end, or the lower dec
        self.extent = extent    # span in hours eastward, or the upper dec

    def point(self, t):
        """The B1875.0 point at fraction t along the edge, (RA hours, dec degrees)."""
        if self.kind == 'P':
            return ((self.start + t * self.extent) % 24.0, self.fixed)
        return (self.fixed, self.start + t * (self.extent - self.start))

    def length_deg(self):
        if self.kind == 'P':
            return self.extent * 15.0 * math.cos(math.radians(self.fixed))
        return self.extent - self.start


def elementary_edges(outlines):
    """Every boundary edge once, split at every corner that lies on it, so that each piece
    runs from one corner to the next. Each piece lies between exactly two outlines."""
    parallels = {}
    circles = {}
    corners_on_dec = {}
    corners_on_ra = {}
    for o in outlines:
        n = len(o.corners)
        for i in range(n):
            a1, d1 = o.corners[i]
            a2, d2 = o.corners[(i + 1) % n]
            corners_on_dec.setdefault(d1, set()).add(a1)
            corners_on_ra.setdefault(a1, set()).add(d1)
            if d1 == d2 and a1 != a2:
                da = ((a2 - a1 + 12.0) % 24.0) - 12.0
                lo = a1 if da > 0 else a2
                parallels.setdefault(d1, []).append((lo % 24.0, abs(da), o.abbr))
            elif a1 == a2 and d1 != d2:
                circles.setdefault(a1, []).append((min(d1, d2), max(d1, d2), o.abbr))
    pieces = {}
    for dec, spans in parallels.items():
        cuts = corners_on_dec.get(dec, set())
        for lo, span, abbr in spans:
            inner = sorted(x for x in ((c - lo) % 24.0 for c in cuts) if 1e-9 < x < span - 1e-9)
            stops = [0.0] + inner + [span]
            for s0, s1 in zip(stops, stops[1:]):
                key = ('P', dec, round((lo + s0) % 24.0, 9), round(s1 - s0, 9))
                pieces.setdefault(key, []).append(abbr)
    for ra, spans in circles.items():
        cuts = corners_on_ra.get(ra, set())
        for lo, hi, abbr in spans:
            stops = [lo] + sorted(c for c in cuts if lo < c < hi) + [hi]
            for s0, s1 in zip(stops, stops[1:]):
                key = ('H', ra, s0, s1)
                pieces.setdefault(key, []).append(abbr)
    odd = [k for k, names in pieces.items() if len(names) != 2]
    if odd:
        raise ValueError('boundary pieces not shared by two outlines: %r' % odd[:5])
    return [Edge(*k, between=pieces[k]) for k in sorted(pieces)]


SAMPLE_STEP_DEG = 0.01


def _samples(edge):
    """The edge precessed to J2000.0, sampled densely: [(RA degrees unwrapped, dec)]."""
    n = max(4, int(math.ceil(edge.length_deg() / SAMPLE_STEP_DEG)))
    out = []
    prev = None
    for k in range(n + 1):
        ra_h, dec = edge.point(k / n)
        a, d = TO_J2000(ra_h * 15.0, dec)
        if prev is not None:
            a = prev + ((a - prev + 180.0) % 360.0 - 180.0)
        out.append((a, d))
        prev = a
    return out


def _staircase(xs, ys, scales, tol):
    """Cuts a curve y(x) (x monotonic) into pieces of constant y that stay within tol of
    it (the deviation of a sample is |y - level| * scale). The first piece keeps the
    level of the first point; the last ends at the last x and is joined to the last point
    by a cross step. Returns [(x_from, x_to, level)]."""
    pieces = []
    n = len(xs)
    level = ys[0]
    start = 0
    i = 1
    while i < n:
        if abs(ys[i] - level) * scales[i] <= tol:
            i += 1
            continue
        pieces.append((xs[start], xs[i - 1], level))
        start = i - 1
        lo = -math.inf
        hi = math.inf
        j = start
        while j < n:
            w = tol / scales[j]
            nlo, nhi = max(lo, ys[j] - w), min(hi, ys[j] + w)
            if nlo > nhi:
                break
            lo, hi = nlo, nhi
            j += 1
        if j <= start + 1:
            raise ValueError('boundary samples too sparse for the tolerance')
        level = (lo + hi) / 2.0
        i = j
    pieces.append((xs[start], xs[n - 1], level))
    return pieces


def j2000_segments(edge, tol):
    """The J2000.0 chart segments for one B1875.0 edge: [(ra1_deg, dec1, ra2_deg, dec2)]
    with constant RA or constant dec each, RA unwrapped (may leave 0-360). Every point of
    every segment lies within tol degrees of the precessed edge, and the chain starts and
    ends at the edge's precessed corners."""
    pts = _samples(edge)
    segs = []
    if edge.kind == 'P':
        xs = [a for a, _ in pts]
        ys = [d for _, d in pts]
        if any(b <= a for a, b in zip(xs, xs[1:])):
            raise ValueError('precessed parallel does not run eastward')
        pieces = _staircase(xs, ys, [1.0] * len(xs), tol)
        for k, (x0, x1, lev) in enumerate(pieces):
            segs.append((x0, lev, x1, lev))
            nxt = pieces[k + 1][2] if k + 1 < len(pieces) else ys[-1]
            segs.append((x1, lev, x1, nxt))
    else:
        xs = [d for _, d in pts]
        ys = [a for a, _ in pts]
        if any(b <= a for a, b in zip(xs, xs[1:])):
            raise ValueError('precessed hour circle does not run northward')
        scales = [math.cos(math.radians(d)) for d in xs]
        pieces = _staircase(xs, ys, scales, tol)
        for k, (x0, x1, lev) in enumerate(pieces):
            segs.append((lev, x0, lev, x1))
            nxt = pieces[k + 1][2] if k + 1 < len(pieces) else ys[-1]
            segs.append((lev, x1, nxt, x1))
    return segs, pts
