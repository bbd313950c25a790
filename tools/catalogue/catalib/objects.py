"""The object table's records: solar-system bodies, stars, deep-sky objects, asterisms and
quasars, made from the d3-celestial data files (and, for the quasars, published positions).
"""
import math
import unicodedata

from .coordtext import format_dec, format_ra
from .names import ASTERISM_NAMES, DEEP_SKY_NAMES

OBJECT_FIELDS = [
    ('DNAME1', 18), ('DNAME2', 18), ('DCOMON', 25), ('DDSPLY', 1), ('DTYPE', 5),
    ('DCON', 3), ('DRA', 10), ('DDEC', 9), ('DMAG1', 4), ('DMAG2', 4), ('DTIRION', 2),
    ('DU2000', 3), ('DDATA', 13), ('DDESCR', 50),
]
OBJECT_WIDTH = dict(OBJECT_FIELDS)
OBJECT_TAGGED = ('DNAME1', 'DNAME2', 'DCOMON', 'DDSPLY', 'DCON')

LOG_FIELDS = [
    ('OBINDX', 18), ('OBDATE', 6), ('OBTIME', 9), ('OBSEE', 5), ('OBSIZE', 4),
    ('OBPOWER', 3), ('OBSCOPE', 15), ('OBLINE1', 50), ('OBLINE2', 50), ('OBLINE3', 50),
    ('OBIMAGE', 12), ('OBMES', 3), ('OBG', 1), ('OBHER', 3), ('OBT', 1),
]
LOG_TAGGED = ('OBMES',)
# The one observation the log ships with, so that a first View in the log detail shows a
# picture (data/Images/M42.png); values in LOG_FIELDS order.
SAMPLE_LOG_ENTRY = [
    'M 42', '260110', '21:40 CST', 'Good', "85'", '48', '8in SCT f/10',
    'Trapezium split into four stars at 48x.', 'Wings of nebulosity run past the field edge.',
    'Sketched, then scanned: press View to see it.', 'M42.png', '042', '', '', '',
]

# Star display classes: the first class whose upper limit is above the magnitude.
STAR_CLASS_LIMITS = [
    ('0', 0.5), ('1', 1.5), ('2', 2.5), ('3', 3.5), ('4', 4.5), ('5', 5.5), ('6', 6.5),
    ('7', 7.0), ('8', 7.5), ('9', math.inf),
]
STAR_MAG_LIMIT = 8.0
DSO_MAG_LIMIT = 14.0

GREEK = {
    'α': 'Alp', 'β': 'Bet', 'γ': 'Gam', 'δ': 'Del', 'ε': 'Eps', 'ζ': 'Zet', 'η': 'Eta',
    'θ': 'The', 'ι': 'Iot', 'κ': 'Kap', 'λ': 'Lam', 'μ': 'Mu', 'ν': 'Nu', 'ξ': 'Xi',
    'ο': 'Omi', 'π': 'Pi', 'ρ': 'Rho', 'σ': 'Sig', 'τ': 'Tau', 'υ': 'Ups', 'φ': 'Phi',
    'χ': 'Chi', 'ψ': 'Psi', 'ω': 'Ome',
}

# d3-celestial object types: display letter, DTYPE text, words for the description.
DSO_TYPES = {
    'gg': ('G', 'GALCL', 'Galaxy cluster'),
    'g': ('G', 'GALXY', 'Galaxy'),
    's': ('G', 'GALXY', 'Spiral galaxy'),
    's0': ('G', 'GALXY', 'Lenticular galaxy'),
    'sd': ('G', 'GALXY', 'Dwarf spheroidal galaxy'),
    'i': ('G', 'GALXY', 'Irregular galaxy'),
    'e': ('G', 'GALXY', 'Elliptical galaxy'),
    'oc': ('O', 'OPNCL', 'Open cluster'),
    'gc': ('C', 'GLOCL', 'Globular cluster'),
    'dn': ('D', 'DRKNB', 'Dark nebula'),
    'bn': ('B', 'BRTNB', 'Bright nebula'),
    'sfr': ('B', 'SFREG', 'Star-forming region'),
    'rn': ('B', 'REFNB', 'Reflection nebula'),
    'en': ('B', 'EMINB', 'Emission nebula'),
    'pn': ('P', 'PLNNB', 'Planetary nebula'),
    'snr': ('B', 'SNREM', 'Supernova remnant'),
    'pos': ('A', 'ASTER', 'Star group'),
}

# Solar-system records: the program computes their places and magnitudes for the chart
# time; the table holds the name (as the common name too, so the chart labels the bodies
# at every zoom), the type and a typical magnitude only.
SOLAR_SYSTEM = [
    ('Sun', 'SUN', -26.7), ('Moon', 'MOON', -12.7), ('Mercury', 'PLNET', -0.4),
    ('Venus', 'PLNET', -4.4), ('Earth', 'PLNET', None), ('Mars', 'PLNET', 0.7),
    ('Jupiter', 'PLNET', -2.5), ('Saturn', 'PLNET', 0.6), ('Uranus', 'PLNET', 5.7),
    ('Neptune', 'PLNET', 7.8), ('Pluto', 'PLNET', 14.4), ('Comet Hale-Bopp', 'COMET', None),
]

# Well-known quasars and BL Lacertae objects with published J2000.0 positions:
# (name, second name, DTYPE, RA text, Dec text, V magnitude, second magnitude,
# description). Positions and magnitudes as listed by the Frankfurt Quasar Monitoring
# pages (3C 273, OJ 287, Mrk 501), SIMBAD (Mrk 421), the WEBT campaign page (BL Lac) and
# Babadzhanyants et al. 1995, Astron. Zh. 72, 447 (3C 345, a B magnitude).
QUASARS = [
    ('3C 273', 'PG 1226+023', 'QUASR', '12:29:06.7', '+02:03:08', 12.9, None,
     'Quasar, z 0.158; V 12.0-13.2'),
    ('OJ 287', 'PKS 0851+202', 'BLLAC', '08:54:48.8', '+20:06:30', 15.4, None,
     'BL Lac object, z 0.306; V 12.0-17.5'),
    ('Mrk 421', 'UGC 6132', 'BLLAC', '11:04:27.3', '+38:12:32', 12.9, None,
     'BL Lac object, z 0.030'),
    ('Mrk 501', 'UGC 10599', 'BLLAC', '16:53:52.2', '+39:45:37', 13.8, None,
     'BL Lac object, z 0.033; V 13.0-14.6'),
    ('BL Lac', 'S4 2200+420', 'BLLAC', '22:02:43.3', '+42:16:40', 14.0, 17.0,
     'BL Lac object, z 0.069; prototype; V 14-17'),
    ('3C 345', '4C 39.48', 'QUASR', '16:42:58.8', '+39:48:37', None, 15.8,
     'Quasar; B 15.8-17.9 (DMAG2: B)'),
]


APOSTROPHES = ('\u00b4', '\u2018', '\u2019')


def ascii_text(text):
    """Text folded to printable ASCII: accents dropped, Greek letters in their three-letter
    form ("Eta Car Nebula"), other characters left out."""
    text = text.replace('\u2009', ' ').replace('\u00a0', ' ').replace('\u200e', '')
    for mark in APOSTROPHES:
        text = text.replace(mark, "'")
    text = ''.join(GREEK.get(c, c) for c in text)
    folded = unicodedata.normalize('NFKD', text)
    return ''.join(c for c in folded if 32 <= ord(c) < 127).strip()


def fit(text, width):
    return ascii_text(text)[:width]


def mag_text(mag):
    """Magnitude in four characters ("99.9" style); blank when unknown."""
    if mag is None:
        return ''
    text = '%4.1f' % mag
    if len(text) > 4:
        text = '%4.0f' % mag
    return text


def star_class(mag):
    for digit, limit in STAR_CLASS_LIMITS:
        if mag < limit:
            return digit
    return '9'


def lonlat_to_radec(lon, lat):
    """d3-celestial's longitude (-180..180 degrees) and latitude to (RA hours, Dec)."""
    return (lon % 360.0) / 15.0, lat


def record(**fields):
    rec = {name: '' for name, _ in OBJECT_FIELDS}
    for name, value in fields.items():
        rec[name] = fit(value, OBJECT_WIDTH[name])
    return rec


def place(rec, ra_h, dec_d, finder):
    rec['DRA'] = format_ra(ra_h)
    rec['DDEC'] = format_dec(dec_d)
    rec['DCON'] = finder(ra_h, dec_d) or ''
    rec['_ra'] = ra_h
    rec['_dec'] = dec_d
    return rec


def join_fitting(parts, width, sep=', '):
    out = ''
    for p in parts:
        if not p:
            continue
        cand = p if not out else out + sep + p
        if len(cand) <= width:
            out = cand
    return out


# ---------------------------------------------------------------------------------------

def solar_system_records():
    out = []
    for name, dtype, mag in SOLAR_SYSTEM:
        rec = record(DNAME1=name, DCOMON=name, DDSPLY='*', DTYPE=dtype, DMAG1=mag_text(mag),
                     DDESCR='Place and magnitude computed for the chart time')
        rec['DRA'] = '00:00:00.0'
        rec['DDEC'] = '+00:00:00'
        out.append(rec)
    return out


def _bayer_name(bayer, con):
    head = bayer[0]
    rest = bayer[1:]
    if head in GREEK:
        return '%s%s %s' % (GREEK[head], rest, con)
    return '%s %s' % (bayer, con)


def _variable_name(var, con):
    if var.startswith('V') and var[1:].isdigit():
        var = 'V' + str(int(var[1:]))
    return '%s %s' % (var, con)


def star_records(stars_geojson, starnames, iau_names, finder):
    """Every star of the file to STAR_MAG_LIMIT, with designations from the cross index and
    the IAU name as the common name; another proper name of the cross index is the first
    entry of the description."""
    out = []
    for feature in stars_geojson['features']:
        mag = float(feature['properties']['mag'])
        if mag > STAR_MAG_LIMIT:
            continue
        hip = int(feature['id'])
        info = starnames.get(str(hip), {})
        con = info.get('c', '')
        names = []  # in order of preference for DNAME1, then DNAME2
        bayer = info.get('bayer', '')
        if bayer.startswith('undefined'):
            bayer = ''  # the source lost the letter (one star: 43 Eri, ups3 Eri)
        flam = info.get('flam', '')
        if bayer and con:
            names.append(_bayer_name(bayer, con))
        if flam and con:
            names.append('%s %s' % (flam, con))
        hd = ascii_text(info.get('hd', ''))
        if hd:
            names.append(hd)
        names.append('HIP %d' % hip)
        common = ascii_text(iau_names.get(hip, ''))
        nickname = ascii_text(info.get('name', ''))
        extra = [nickname] if nickname != common else []
        var = info.get('var', '')
        if var and con:
            extra.append(_variable_name(var, con))
        gl = ascii_text(info.get('gl', '') or info.get('gliese', ''))
        if gl:
            extra.append(gl)
        extra.extend(names[2:])
        bv = str(feature['properties'].get('bv', '')).strip()
        ra_h, dec_d = lonlat_to_radec(*feature['geometry']['coordinates'])
        rec = record(
            DNAME1=names[0], DNAME2=names[1] if len(names) > 1 else '',
            DCOMON=common, DDSPLY=star_class(mag), DTYPE='STAR',
            DMAG1=mag_text(mag), DDATA=('B-V %s' % bv) if bv else '',
            DDESCR=join_fitting(extra, OBJECT_WIDTH['DDESCR']))
        rec['_hip'] = hip
        out.append(place(rec, ra_h, dec_d, finder))
    return out


def _dims_text(dim):
    dim = str(dim).strip()
    if not dim:
        return ''
    text = dim + "'"
    if len(text) > OBJECT_WIDTH['DDATA']:
        parts = [p for p in dim.split('x')]
        try:
            text = 'x'.join('%.0f' % float(p) for p in parts) + "'"
        except ValueError:
            text = dim[:OBJECT_WIDTH['DDATA']]
    return text[:OBJECT_WIDTH['DDATA']]


def _mag_or_none(value):
    try:
        m = float(value)
    except (TypeError, ValueError):
        return None
    return None if m >= 99.0 else m


def galactic_to_radec(l_deg, b_deg):
    """J2000.0 (RA hours, Dec) of galactic coordinates (IAU 1958 system as given in
    J2000.0: north galactic pole at RA 192.85948, Dec +27.12825, the celestial pole at
    galactic longitude 122.93192 degrees)."""
    ag, dg, lnp = map(math.radians, (192.85948, 27.12825, 122.93192))
    l, b = math.radians(l_deg), math.radians(b_deg)
    sd = math.sin(dg) * math.sin(b) + math.cos(dg) * math.cos(b) * math.cos(lnp - l)
    d = math.asin(sd)
    y = math.cos(b) * math.sin(lnp - l)
    x = math.cos(dg) * math.sin(b) - math.sin(dg) * math.cos(b) * math.cos(lnp - l)
    a = ag + math.atan2(y, x)
    return (math.degrees(a) % 360.0) / 15.0, math.degrees(d)


def _repaired_place(feature):
    """The source lists two supernova remnants with their size in place of their
    position (and as open clusters); their names give the galactic position."""
    ident = feature['id']
    if not ident.startswith('SNR G '):
        raise ValueError('%s has no valid position' % ident)
    body = ident[6:]
    cut = max(body.rfind('+'), body.rfind('-'))
    ra_h, dec_d = galactic_to_radec(float(body[:cut]), float(body[cut:]))
    return ra_h, dec_d, 'snr'


REPAIRED = []


def listed_name(name1, name2):
    """The deep-sky object's name on the lists of names.py, else blank."""
    return DEEP_SKY_NAMES.get(name1) or DEEP_SKY_NAMES.get(name2, '')


def other_name(source_name, common):
    """The source's name for the description where it is not the common name already."""
    name = ascii_text(source_name)
    return name if name != common else ''


def dso_records(dsos_geojson, messier_geojson, dsonames, finder):
    """Every deep-sky object of the file brighter than DSO_MAG_LIMIT or without a
    magnitude (mostly large nebulae), with Messier numbers and common names."""
    messier = {}
    messier_by_desig = {}
    for m in messier_geojson['features']:
        number = 'M ' + m['id'][1:]
        messier[number] = m
        d = m['properties'].get('desig', '')
        if d:
            messier_by_desig[d] = number
    # where two entries carry one Messier number, the one listed under that number keeps it
    owner = {}
    for feature in dsos_geojson['features']:
        ident = ascii_text(feature['id'])
        desig = ascii_text(feature['properties'].get('desig', ''))
        for cand in (ident, desig):
            if cand.startswith('M ') and cand[2:].isdigit():
                if cand not in owner or ident == cand:
                    owner[cand] = ident
    out = []
    seen_messier = set()
    for feature in dsos_geojson['features']:
        p = feature['properties']
        mag = _mag_or_none(p.get('mag'))
        if mag is not None and mag > DSO_MAG_LIMIT:
            continue
        ident = ascii_text(feature['id'])
        desig = ascii_text(p.get('desig', ''))
        lon, lat = feature['geometry']['coordinates']
        repaired = None
        if not (-90.0 <= lat <= 90.0 and -180.0 <= lon <= 360.0):
            repaired = _repaired_place(feature)
            REPAIRED.append(ident)
        number = None
        if desig.startswith('M ') and desig[2:].isdigit():
            number = desig
        elif ident.startswith('M ') and ident[2:].isdigit():
            number = ident
        elif ident in messier_by_desig and messier_by_desig[ident] not in owner:
            number = messier_by_desig[ident]
            owner[number] = ident
        if number is not None and owner.get(number) != ident:
            number = None
        dtype = p.get('type', '') if repaired is None else repaired[2]
        if number is not None:
            seen_messier.add(number)
            mtype = messier[number]['properties'].get('type', '') if number in messier else ''
            if mtype in DSO_TYPES:
                dtype = mtype
        if dtype not in DSO_TYPES:
            raise ValueError('unknown object type %r of %s' % (dtype, ident))
        letter, dtext, words = DSO_TYPES[dtype]
        if number is not None:
            name1 = number
            name2 = ident if ident != number else desig
            if name2 == name1:
                name2 = ''
        else:
            name1 = ident
            name2 = desig if desig and desig != ident else ''
        source_name = ''
        for key in (feature['id'], desig, number):
            if key and key in dsonames and dsonames[key].get('name'):
                source_name = dsonames[key]['name']
                break
        if not source_name and number in messier:
            source_name = messier[number]['properties'].get('alt', '')
        common = listed_name(name1, name2)
        morph = ascii_text(str(p.get('morph', '')))
        bv = str(p.get('bv', '')).strip()
        descr = join_fitting([words, other_name(source_name, common), morph,
                              ('B-V %s' % bv) if bv else ''], OBJECT_WIDTH['DDESCR'], sep='; ')
        if repaired is None:
            ra_h, dec_d = lonlat_to_radec(lon, lat)
        else:
            ra_h, dec_d = repaired[0], repaired[1]
        rec = record(DNAME1=name1, DNAME2=name2, DCOMON=common, DDSPLY=letter, DTYPE=dtext,
                     DMAG1=mag_text(mag), DDATA=_dims_text(p.get('dim', '')), DDESCR=descr)
        out.append(place(rec, ra_h, dec_d, finder))
    # Messier objects that the deep-sky file lists under no number (a double star, a
    # star cloud, an asterism and a few galaxies it holds under another designation)
    for number, m in sorted(messier.items(), key=lambda kv: int(kv[0][2:])):
        if number in seen_messier:
            continue
        p = m['properties']
        dtype = p.get('type', '')
        letter, dtext, words = DSO_TYPES[dtype]
        desig = ascii_text(p.get('desig', ''))
        morph = ascii_text(str(p.get('cl', '')))
        ra_h, dec_d = lonlat_to_radec(*m['geometry']['coordinates'])
        common = listed_name(number, desig)
        rec = record(DNAME1=number, DNAME2=desig, DCOMON=common, DDSPLY=letter,
                     DTYPE=dtext, DMAG1=mag_text(_mag_or_none(p.get('mag'))),
                     DDATA=_dims_text(p.get('dim', '')),
                     DDESCR=join_fitting([words, other_name(p.get('alt', ''), common), morph],
                                         OBJECT_WIDTH['DDESCR'], sep='; '))
        out.append(place(rec, ra_h, dec_d, finder))
    return out


def _mean_direction(points):
    x = y = z = 0.0
    for lon, lat in points:
        a, d = math.radians(lon), math.radians(lat)
        x += math.cos(d) * math.cos(a)
        y += math.cos(d) * math.sin(a)
        z += math.sin(d)
    r = math.sqrt(x * x + y * y + z * z)
    return math.degrees(math.atan2(y, x)), math.degrees(math.asin(z / r))


def asterism_records(asterisms_geojson, finder, star_at):
    """The asterisms (not the guiding lines between constellations, priority 6), placed at
    their name positions, or at the middle of their stars where the file gives none."""
    merged = {}
    order = []
    for feature in asterisms_geojson['features']:
        p = feature['properties']
        if int(p.get('p', 0)) >= 6:
            continue
        key = feature['id']
        if key not in merged:
            merged[key] = {'name': p['n'], 'loc': None, 'points': []}
            order.append(key)
        loc = p.get('loc')
        if loc and (loc[0] != 0 or loc[1] != 0):
            merged[key]['loc'] = loc
        for line in feature['geometry']['coordinates']:
            merged[key]['points'].extend(line)
    out = []
    for key in order:
        a = merged[key]
        loc = a['loc'] or _mean_direction(a['points'])
        stars = set()
        for lon, lat in a['points']:
            s = star_at(*lonlat_to_radec(lon, lat))
            if s is not None:
                stars.add(s)
        name = ascii_text(a['name'])
        name1 = name if len(name) <= OBJECT_WIDTH['DNAME1'] else key
        common = name if name in ASTERISM_NAMES else ''
        ra_h, dec_d = lonlat_to_radec(*loc)
        kind = 'Asterism of %d stars' % len(stars) if stars else 'Asterism'
        rec = record(DNAME1=name1, DCOMON=common, DDSPLY='A', DTYPE='ASTER',
                     DDESCR=join_fitting([kind, other_name(name, common)],
                                         OBJECT_WIDTH['DDESCR'], sep='; '))
        out.append(place(rec, ra_h, dec_d, finder))
    return out


def quasar_records(finder):
    from .coordtext import parse_dec, parse_ra
    out = []
    for name1, name2, dtype, ra, dec, mag, mag2, descr in QUASARS:
        rec = record(DNAME1=name1, DNAME2=name2, DDSPLY='Q', DTYPE=dtype,
                     DMAG1=mag_text(mag), DMAG2=mag_text(mag2), DDESCR=descr)
        ra_h = parse_ra(ra)
        dec_d = parse_dec(dec)
        place(rec, ra_h, dec_d, finder)
        rec['DRA'] = ra      # as published
        rec['DDEC'] = dec
        out.append(rec)
    return out
