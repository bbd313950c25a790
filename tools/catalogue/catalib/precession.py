"""Precession of equatorial positions between B1875.0 and J2000.0.

The IAU 1976 precession (Lieske et al. 1977, A&A 58, 1) with the angles zeta, z and theta
for a start epoch T (Julian centuries from J2000.0) and an interval t. The constellation
boundaries were drawn along parallels and hour circles of the equinox B1875.0 (Delporte 1930);
positions are precessed to that equinox to find their constellation (Roman 1987, PASP 99, 695).
The difference between the FK4 and FK5 frames (below one second of arc) is ignored: it moves
no object across a boundary that the one-arcsecond texts can tell apart.
"""
import math

JD_J2000 = 2451545.0
JD_B1875 = 2405889.258550475  # Besselian epoch 1875.0
_AS = math.pi / (180.0 * 3600.0)


def _angles(jd_from, jd_to):
    big_t = (jd_from - JD_J2000) / 36525.0
    t = (jd_to - jd_from) / 36525.0
    w = 2306.2181 + (1.39656 - 0.000139 * big_t) * big_t
    zeta = (w + ((0.30188 - 0.000344 * big_t) + 0.017998 * t) * t) * t
    z = (w + ((1.09468 + 0.000066 * big_t) + 0.018203 * t) * t) * t
    theta = ((2004.3109 + (-0.85330 - 0.000217 * big_t) * big_t) * t
             + (-(0.42665 + 0.000217 * big_t) - 0.041833 * t) * t * t)
    return zeta * _AS, z * _AS, theta * _AS


def matrix(jd_from, jd_to):
    """Rotation matrix Rz(-z) Ry(theta) Rz(-zeta) from the mean equator and equinox of
    jd_from to that of jd_to."""
    zeta, z, theta = _angles(jd_from, jd_to)
    cz, sz = math.cos(zeta), math.sin(zeta)
    cZ, sZ = math.cos(z), math.sin(z)
    ct, st = math.cos(theta), math.sin(theta)
    return (
        (cZ * ct * cz - sZ * sz, -cZ * ct * sz - sZ * cz, -cZ * st),
        (sZ * ct * cz + cZ * sz, -sZ * ct * sz + cZ * cz, -sZ * st),
        (st * cz, -st * sz, ct),
    )


class Precessor:
    """Precesses (RA degrees, Dec degrees) from one mean equinox to another."""

    def __init__(self, jd_from, jd_to):
        self.m = matrix(jd_from, jd_to)

    def __call__(self, ra_deg, dec_deg):
        a = math.radians(ra_deg)
        d = math.radians(dec_deg)
        cd = math.cos(d)
        v = (cd * math.cos(a), cd * math.sin(a), math.sin(d))
        m = self.m
        x = m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2]
        y = m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2]
        z = m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]
        ra = math.degrees(math.atan2(y, x)) % 360.0
        dec = math.degrees(math.asin(max(-1.0, min(1.0, z))))
        return ra, dec


TO_B1875 = Precessor(JD_J2000, JD_B1875)
TO_J2000 = Precessor(JD_B1875, JD_J2000)
