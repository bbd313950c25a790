// The pure parts of the mount links: mount texts both ways, the LX200 replies and commands,
// and the frame of date against an independent reduction (libnova's precession and its
// nutation angles).
#include <gtest/gtest.h>

#include <libnova/nutation.h>
#include <libnova/precession.h>

#include <cmath>
#include <optional>
#include <string>

#include "scope/lx200protocol.h"
#include "scope/mountchoice.h"
#include "scope/mountframe.h"

namespace vyr::scope {
namespace {

TEST(MountText, ReadsEachFormAndWritesItBack) {
  struct Case {
    const char* text;
    MountLink link;
    const char* port;
    int speed;
    const char* host;
    int indiPort;
    const char* device;
  };
  // Each row spells out the whole choice, so fields the text does not name must come back as their
  // defaults: speed 9600, host localhost, INDI port 7624. Device names are percent-decoded, which
  // lets %2F put a slash inside a name, and the brackets round an IPv6 host are dropped.
  const Case cases[] = {
      {"keys", MountLink::Keys, "", 9600, "localhost", 7624, ""},
      {"keys:USB0", MountLink::Keys, "USB0", 9600, "localhost", 7624, ""},
      {"lx200:/dev/ttyUSB0", MountLink::Lx200, "/dev/ttyUSB0", 9600, "localhost", 7624, ""},
      {"lx200:ACM0?speed=19200", MountLink::Lx200, "ACM0", 19200, "localhost", 7624, ""},
      {"indi://localhost:7624/Telescope%20Simulator", MountLink::Indi, "", 9600, "localhost", 7624,
       "Telescope Simulator"},
      {"indi://192.168.1.20:7625/EQMod%20Mount", MountLink::Indi, "", 9600, "192.168.1.20", 7625, "EQMod Mount"},
      {"indi://[::1]:7624/LX200%2FGPS%25", MountLink::Indi, "", 9600, "::1", 7624, "LX200/GPS%"},
  };
  for (const Case& c : cases) {
    const std::optional<MountChoice> choice = parseMountText(c.text);
    // A failed parse ends the test here, because the lines below dereference the optional.
    ASSERT_TRUE(choice) << c.text;
    EXPECT_EQ(choice->link, c.link) << c.text;
    EXPECT_EQ(choice->port, c.port) << c.text;
    EXPECT_EQ(choice->speed, c.speed) << c.text;
    EXPECT_EQ(choice->host, c.host) << c.text;
    EXPECT_EQ(choice->indiPort, c.indiPort) << c.text;
    EXPECT_EQ(choice->device, c.device) << c.text;
    // The round trip compares parsed choices, not texts, so mountText may spell a choice
    // differently as long as it reads back equal.
    EXPECT_EQ(parseMountText(mountText(*choice)), choice) << c.text;
  }
  // A host without port takes INDI's own.
  EXPECT_EQ(parseMountText("indi://scope.local/Mount")->indiPort, 7624);
}

TEST(MountText, RefusesWhatIsNoMount) {
  // The INDI ports 0 and 70000 lie outside 1 to 65535. A speed must be one the parser accepts:
  // 12345 is a number but is refused, while 19200 passes above. An escape needs two hex digits, so
  // %2 and %zz both fail.
  for (const char* text : {"", "COM1", "keys:", "lx200:", "lx200:USB0?speed=12345", "lx200:USB0?speed=",
                           "indi://localhost:7624", "indi://localhost:7624/", "indi://:7624/Mount",
                           "indi://localhost:0/Mount", "indi://localhost:70000/Mount", "indi://localhost:/Mount",
                           "indi://localhost:7624/Bad%2", "indi://localhost:7624/Bad%zz", "indi://[::1/Mount",
                           "serial:USB0"}) {
    EXPECT_FALSE(parseMountText(text)) << text;
  }
}

TEST(MountText, AProfileWithoutMountKeepsTheKeyCodeControllerOnCom) {
  const MountChoice none = effectiveMount("", "COM2");
  EXPECT_EQ(none.link, MountLink::Keys);
  EXPECT_EQ(none.port, "COM2");
  // An unreadable text falls back to the same choice as an empty one, and so does a bare "keys",
  // which names no port.
  EXPECT_EQ(effectiveMount("garbage", "COM2"), none);
  EXPECT_EQ(effectiveMount("keys", "COM2"), none);
  // A port named in the mount text wins over the profile's COM port.
  EXPECT_EQ(effectiveMount("keys:USB1", "COM2").port, "USB1");
  EXPECT_EQ(effectiveMount("lx200:USB1", "COM2").link, MountLink::Lx200);
}

TEST(Lx200Replies, ReadBothPrecisionsAndRefuseTheRest) {
  struct Case {
    const char* reply;
    std::optional<double> value;
    bool high;
  };
  // An empty value means the reply must be refused. The low precision form carries tenths of a
  // minute, so 05:35.3 is 5 + 35.3/60 = 5.5883 hours; 05:35 fits neither form.
  const Case ras[] = {
      {"05:35:17", 5.0 + 35.0 / 60 + 17.0 / 3600, true}, {"05:35.3", 5.0 + 35.3 / 60, false},
      {"23:59:59", 23.0 + 59.0 / 60 + 59.0 / 3600, true}, {"24:00:00", std::nullopt, false},
      {"05:60:00", std::nullopt, false}, {"05:35:6", std::nullopt, false}, {"05:35", std::nullopt, false},
      {"", std::nullopt, false}, {"~?\x15", std::nullopt, false}, {"05:35:17x", std::nullopt, false},
  };
  for (const Case& c : ras) {
    // The flag starts as the opposite of what is expected, so the check below passes only if the
    // parser writes it.
    bool high = !c.high;
    const auto got = parseLx200Ra(c.reply, &high);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.reply;
    if (!got) continue;
    EXPECT_NEAR(*got, *c.value, 1e-9) << c.reply;
    EXPECT_EQ(high, c.high) << c.reply;
  }
  // The byte DF is accepted where the asterisk stands. The literals are split after it because a
  // hex escape would otherwise swallow the digits that follow. A missing sign reads as plus, and
  // the range ends exactly at 90 degrees, so +90*01 is refused.
  const Case decs[] = {
      {"-05*23:28", -(5.0 + 23.0 / 60 + 28.0 / 3600), true}, {"+22\xDF" "01'30", 22.0 + 1.0 / 60 + 30.0 / 3600, true},
      {"-05\xDF" "23", -(5.0 + 23.0 / 60), false}, {"+90*00", 90.0, false}, {"45*30", 45.5, false},
      {"+90*01", std::nullopt, false}, {"+22*60", std::nullopt, false}, {"+22\xDF" "0", std::nullopt, false},
      {"+22x01", std::nullopt, false}, {"", std::nullopt, false}, {"-", std::nullopt, false},
  };
  for (const Case& c : decs) {
    bool high = !c.high;
    const auto got = parseLx200Dec(c.reply, &high);
    ASSERT_EQ(got.has_value(), c.value.has_value()) << c.reply;
    if (!got) continue;
    EXPECT_NEAR(*got, *c.value, 1e-9) << c.reply;
    EXPECT_EQ(high, c.high) << c.reply;
  }
}

TEST(Lx200Commands, RoundWithTheCarryAndKeepTheMountsForms) {
  EXPECT_EQ(lx200TargetRa(5.0 + 35.0 / 60 + 17.4 / 3600, true), ":Sr05:35:17#");
  // 23.99999 hours is 0.036 seconds short of 24, so rounding carries through to 24:00:00, which
  // has to wrap to zero.
  EXPECT_EQ(lx200TargetRa(23.99999, true), ":Sr00:00:00#");
  EXPECT_EQ(lx200TargetRa(5.0 + 35.29 / 60, false), ":Sr05:35.3#");
  EXPECT_EQ(lx200TargetDec(-(5.0 + 23.0 / 60 + 28.0 / 3600), true), ":Sd-05*23:28#");
  // Declination carries too but does not wrap: 0.036 arcseconds short of the pole becomes 90
  // exactly.
  EXPECT_EQ(lx200TargetDec(89.99999, true), ":Sd+90*00:00#");
  // The minus sign survives even when the value rounds to zero.
  EXPECT_EQ(lx200TargetDec(-0.4 / 60, false), ":Sd-00*00#");
  EXPECT_EQ(lx200TargetDec(22.0 + 59.6 / 60, false), ":Sd+23*00#");
  EXPECT_EQ(lx200Latitude(33.0 + 5.0 / 60 + 19.0 / 3600), ":St+33*05#");
  EXPECT_EQ(lx200Latitude(-33.5), ":St-33*30#");
  EXPECT_EQ(lx200Longitude(97.0 + 47.0 / 60 + 28.0 / 3600), ":Sg097*47#");
  EXPECT_EQ(lx200Longitude(-5.5), ":Sg354*30#");  // east of Greenwich
  // Adding 360 gives 359.9999, whose 59.994 minutes round up to a full turn, so the wrap has to
  // follow the rounding as well.
  EXPECT_EQ(lx200Longitude(-0.0001), ":Sg000*00#");
  EXPECT_EQ(lx200Time({1996, 4, 5, 3, 7, 9}), ":SL03:07:09#");
  EXPECT_EQ(lx200Date({1996, 4, 5, 3, 7, 9}), ":SC04/05/96#");
  EXPECT_EQ(lx200Date({2026, 12, 31, 0, 0, 0}), ":SC12/31/26#");
}

constexpr double kPi = 3.14159265358979323846;

// The place of date by libnova: its precession, then the first-order nutation in right
// ascension and declination from its nutation angles.
SkyPlace novaPlaceOfDate(SkyPlace j2000, double jd) {
  // libnova takes right ascension in degrees, hence 15 per hour.
  ln_equ_posn mean{j2000.raHours * 15.0, j2000.decDegrees};
  ln_equ_posn precessed{};
  ln_get_equ_prec2(&mean, 2451545.0, jd, &precessed);
  ln_nutation nutation{};
  ln_get_nutation(jd, &nutation);
  // The true obliquity is the mean one plus its nutation; libnova gives both in degrees.
  const double eps = (nutation.ecliptic + nutation.obliquity) * kPi / 180.0;
  const double ra = precessed.ra * kPi / 180.0;
  const double dec = precessed.dec * kPi / 180.0;
  const double dRa = (std::cos(eps) + std::sin(eps) * std::sin(ra) * std::tan(dec)) * nutation.longitude -
                     std::cos(ra) * std::tan(dec) * nutation.obliquity;
  const double dDec = std::sin(eps) * std::cos(ra) * nutation.longitude + std::sin(ra) * nutation.obliquity;
  // Nutation can push a place near 0 hours across the boundary in either direction, so the sum is
  // brought back into 0 to 24.
  double hours = (precessed.ra + dRa) / 15.0;
  if (hours < 0) hours += 24.0;
  if (hours >= 24) hours -= 24.0;
  return {hours, precessed.dec + dDec};
}

double separationArcSeconds(SkyPlace a, SkyPlace b) {
  const double ra1 = a.raHours * kPi / 12, ra2 = b.raHours * kPi / 12;
  const double d1 = a.decDegrees * kPi / 180, d2 = b.decDegrees * kPi / 180;
  const double c = std::sin(d1) * std::sin(d2) + std::cos(d1) * std::cos(d2) * std::cos(ra1 - ra2);
  // Rounding can lift the cosine of two equal places just above 1, where acos would give NaN. Near
  // 1 a single rounding step is already worth about 0.003 arcseconds, so limits much below the
  // 0.01 used here would measure only rounding.
  return std::acos(std::min(1.0, c)) * 180.0 / kPi * 3600.0;
}

TEST(MountFrame, ThePlaceOfDateAgreesWithAnIndependentReductionAndTurnsBack) {
  const SkyPlace places[] = {{5.0 + 35.288 / 60, -(5.0 + 23.0 / 60 + 28.0 / 3600)},  // M 42
                             {5.919529, 7.407064},                                   // Betelgeuse
                             {2.530301, 89.264109},                                  // Polaris
                             {18.615649, 38.783692},                                 // Vega
                             {0.0, 0.0},
                             {12.0, -60.0}};
  // At the first date, J2000.0 itself, precession vanishes and nutation alone is compared; the
  // others are the starts of 2026, 2050 and 1970.
  for (double jd : {2451545.0, 2461041.5, 2469807.5, 2440587.5}) {
    ephem::EphemerisState state;
    for (const SkyPlace& p : places) {
      const SkyPlace ofDate = placeOfDate(p, jd, state);
      EXPECT_LT(separationArcSeconds(ofDate, novaPlaceOfDate(p, jd)), 0.5) << p.raHours << " " << jd;
      // The way back is checked against the starting place, not libnova, so its limit can be far
      // tighter than the 0.5 arcseconds above.
      const SkyPlace back = placeOfJ2000(ofDate, jd, state);
      EXPECT_LT(separationArcSeconds(back, p), 0.01) << p.raHours << " " << jd;
    }
  }
  // Twenty-six years of precession move M 42 by about 20 arcminutes: the turn is not left out.
  ephem::EphemerisState state;
  // The floor of 600 arcseconds is 10 arcminutes, half the expected move. The round trip alone
  // would also pass if both functions returned their input unchanged.
  EXPECT_GT(separationArcSeconds(placeOfDate(places[0], 2461041.5, state), places[0]), 600.0);
}

}  // namespace
}  // namespace vyr::scope
