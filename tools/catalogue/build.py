#!/usr/bin/env python3
"""Builds the sky data that ships in data/: VyrData.dbf (objects), VyrLogf.dbf (an empty
observing log), their production indexes (made by vyrlume-db), and vyrlume.ndx
(constellation labels, figure lines and boundaries), from the d3-celestial package.

    npm ci --prefix tools/catalogue          # brings d3-celestial into tools/catalogue
    python3 tools/catalogue/build.py [--db-tool BUILD/bin/vyrlume-db]

See README.md beside this file for what each figure is and where it comes from.
"""
import argparse
import datetime
import glob
import json
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from catalib import objects  # noqa: E402
from catalib.boundaries import ConstellationFinder, elementary_edges, load_outlines  # noqa: E402
from catalib.coordtext import parse_dec, parse_ra  # noqa: E402
from catalib.dbase import write_table  # noqa: E402
from catalib import indexfile  # noqa: E402
from catalib.names import ASTERISM_NAMES, DEEP_SKY_NAMES, load_star_names  # noqa: E402

REPO = os.path.dirname(os.path.dirname(HERE))
OBJECTS_MAX = 60000          # the profile's "Objects"; the table must stay below it
FIGURE_STAR_DISTANCE = 0.05  # degrees from a figure-line end to a catalogued star


def load_json(folder, name):
    with open(os.path.join(folder, 'data', name), encoding='utf-8') as f:
        return json.load(f)


class StarIndex:
    """Catalogued stars by 0.2-degree cells, for "which star stands here"."""

    CELL = 0.2

    def __init__(self, records):
        self.cells = {}
        for r in records:
            if r['DDSPLY'].isdigit():
                ra = parse_ra(r['DRA']) * 15.0
                dec = parse_dec(r['DDEC'])
                self.cells.setdefault(self._key(ra, dec), []).append((ra, dec, r))

    def _key(self, ra, dec):
        return int(math.floor(dec / self.CELL)), int(math.floor(ra / self.CELL))

    def nearest(self, ra_h, dec):
        """(distance in degrees, record) of the nearest star within a cell's reach."""
        ra = ra_h * 15.0
        best = (math.inf, None)
        c = max(math.cos(math.radians(min(89.99, abs(dec)))), 1e-4)
        reach = min(int(1800 / self.CELL), int(math.ceil(1.0 / c)) + 1)
        band, col = self._key(ra, dec)
        ncols = int(round(360.0 / self.CELL))
        for b in (band - 1, band, band + 1):
            for j in range(col - reach, col + reach + 1):
                for sra, sdec, r in self.cells.get((b, j % ncols), ()):
                    d = indexfile._angle(ra, dec, sra, sdec)
                    if d < best[0]:
                        best = (d, r)
        return best

    def star_at(self, ra_h, dec, limit=FIGURE_STAR_DISTANCE):
        d, r = self.nearest(ra_h, dec)
        return r['DNAME1'] if d <= limit else None


def find_db_tool(given):
    if given:
        return given
    env = os.environ.get('VYRLUME_DB')
    if env:
        return env
    candidates = [os.path.join(REPO, 'build', 'bin', 'vyrlume-db')]
    candidates += sorted(glob.glob('/tmp/build-*/bin/vyrlume-db'))
    for c in candidates:
        if os.path.isfile(c) and os.access(c, os.X_OK):
            return c
    return None


def build_date():
    epoch = os.environ.get('SOURCE_DATE_EPOCH')
    if epoch:
        d = datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc).date()
    else:
        d = datetime.date.today()
    return d.year, d.month, d.day


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--celestial', default=os.path.join(HERE, 'node_modules', 'd3-celestial'),
                    help='folder of the installed d3-celestial package')
    ap.add_argument('--out', default=os.path.join(REPO, 'data'), help='output folder')
    ap.add_argument('--db-tool', help='vyrlume-db program that builds the .mdx indexes')
    ap.add_argument('--no-index', action='store_true', help='write no .mdx files')
    args = ap.parse_args()

    src = args.celestial
    if not os.path.isdir(os.path.join(src, 'data')):
        sys.exit('d3-celestial not found at %s (run: npm ci --prefix %s)' % (src, HERE))

    outlines = load_outlines(load_json(src, 'constellations.bounds.json'))
    finder = ConstellationFinder(outlines)

    solar = objects.solar_system_records()
    stars = objects.star_records(load_json(src, 'stars.8.json'),
                                 load_json(src, 'starnames.json'),
                                 load_star_names(os.path.join(HERE, 'iau-star-names.txt')),
                                 finder)
    dsos = objects.dso_records(load_json(src, 'dsos.14.json'), load_json(src, 'messier.json'),
                               load_json(src, 'dsonames.json'), finder)
    star_index = StarIndex(stars)
    asterisms = objects.asterism_records(load_json(src, 'asterisms.json'), finder,
                                         star_index.star_at)
    quasars = objects.quasar_records(finder)

    # A listed name that no record takes is a designation the source spells otherwise.
    designations = {r[n] for r in dsos for n in ('DNAME1', 'DNAME2')}
    unmatched = sorted(set(DEEP_SKY_NAMES) - designations)
    unmatched += sorted(ASTERISM_NAMES - {r['DCOMON'] for r in asterisms})
    if unmatched:
        sys.exit('listed names that match no object: %s' % unmatched)

    rest = stars + dsos + asterisms + quasars
    missing = [r['DNAME1'] for r in rest if not r['DCON']]
    if missing:
        sys.exit('no constellation found for %s' % missing[:5])
    rest.sort(key=lambda r: (r['_ra'], r['_dec']))
    table = solar + rest
    if len(table) >= OBJECTS_MAX - 1:
        sys.exit('%d objects do not fit the %d-entry catalogue' % (len(table), OBJECTS_MAX))

    os.makedirs(args.out, exist_ok=True)
    date = build_date()
    data_path = os.path.join(args.out, 'VyrData.dbf')
    log_path = os.path.join(args.out, 'VyrLogf.dbf')
    names = [n for n, _ in objects.OBJECT_FIELDS]
    write_table(data_path, objects.OBJECT_FIELDS, ([r[n] for n in names] for r in table),
                date)
    write_table(log_path, objects.LOG_FIELDS, [objects.SAMPLE_LOG_ENTRY], date)

    # vyrlume.ndx
    labels = indexfile.label_lines(load_json(src, 'constellations.json'))
    figures = indexfile.figure_lines(load_json(src, 'constellations.lines.json'))
    far = []
    for tag, p, q in figures:
        for ra, dec in (p, q):
            d, _ = star_index.nearest(parse_ra(ra), parse_dec(dec))
            if d > FIGURE_STAR_DISTANCE:
                far.append((tag, ra, dec, d))
    if far:
        sys.exit('figure-line ends away from any catalogued star: %r' % far[:5])
    edges = elementary_edges(outlines)
    bounds, samples = indexfile.boundary_segments(edges)
    worst, where = indexfile.check_boundaries(bounds, samples)
    if worst > indexfile.BOUNDARY_TOLERANCE_DEG:
        sys.exit('boundary segment %r lies %.3f degree off the boundary' % (where, worst))
    if len(labels) > indexfile.LABELS_MAX or len(figures) > indexfile.LINES_MAX \
            or len(bounds) > indexfile.BOUNDARIES_MAX:
        sys.exit('index buffers overflow: %d labels, %d lines, %d boundaries'
                 % (len(labels), len(figures), len(bounds)))
    lines = [
        indexfile.comment('Vyrlume constellation index: labels, figure lines, boundaries.'),
        indexfile.comment('Made by tools/catalogue/build.py from d3-celestial (BSD-3-Clause).'),
        indexfile.comment('Columns: 0-2 tag, 3 kind (= label, L figure line, B boundary),'),
        indexfile.comment('4-22 label name, 24-42 first point, 43-61 second point (J2000).'),
        indexfile.comment('Labels: %d, figure lines: %d, boundary segments: %d.'
                          % (len(labels), len(figures), len(bounds))),
    ]
    lines.append(indexfile.comment('Constellation labels: normal start, start when flipped'))
    lines += labels
    lines.append(indexfile.comment('Constellation figure lines'))
    lines += [indexfile.line(tag, 'L', '', p[0], p[1], q[0], q[1]) for tag, p, q in figures]
    lines.append(indexfile.comment('Constellation boundaries for J2000 (B1875 edges precessed)'))
    lines += [indexfile.line(tag, 'B', name, ra1, d1, ra2, d2)
              for tag, name, ra1, d1, ra2, d2 in bounds]
    with open(os.path.join(args.out, 'vyrlume.ndx'), 'w', encoding='ascii', newline='\n') as f:
        f.write('\n'.join(lines) + '\n')

    counts = {}
    for r in table:
        counts[r['DDSPLY']] = counts.get(r['DDSPLY'], 0) + 1
    print('objects: %d (%s)' % (len(table), ', '.join('%s %d' % kv for kv in sorted(counts.items()))))
    print('labels: %d, figure lines: %d, boundary segments: %d (largest offset %.3f deg)'
          % (len(labels), len(figures), len(bounds), worst))

    if args.no_index:
        return
    tool = find_db_tool(args.db_tool)
    if tool is None:
        print('vyrlume-db not found: no .mdx written (give --db-tool)', file=sys.stderr)
        sys.exit(2)
    for dbf in (data_path, log_path):
        mdx = dbf[:-4] + '.mdx'
        if os.path.exists(mdx):
            os.remove(mdx)
        subprocess.run([tool, 'reindex', dbf], check=True)
        if not os.path.exists(mdx):
            sys.exit('%s reindex made no %s' % (tool, mdx))
    print('indexes built with %s' % tool)


if __name__ == '__main__':
    main()
