// The simulated telescope controller behind vyrlume-scope-sim: it understands the key-code
// sequences the program sends (start, time, date, site, align, confirm, shutdown, slew, stop),
// moves toward a slew's target at a set rate, and writes its position into 72-character
// reports in the columns the program reads.
//
//   Controller scope({5.5, 22.0}, 4.0);
//   for (std::uint8_t code : received) if (auto what = scope.key(code); !what.empty()) log(what);
//   scope.advance(0.5);
//   send(scope.report() + '\r');
#pragma once

#include <cstdint>
#include <string>

namespace vyr::scopesim {

struct Place {
  double raHours = 0.0;     // 0 <= ra < 24
  double decDegrees = 0.0;  // -90..+90
};

class Controller {
 public:
  Controller(Place start, double rateDegreesPerSecond);

  // Takes one key code. Returns what a sequence it completes does ("slew to 05:34.7 -22:30",
  // "start", "stop", "unexpected key 9 ..."), or an empty text while a sequence goes on.
  std::string key(std::uint8_t code);
  // Moves toward the slew's target for the given time, each axis at the rate.
  void advance(double seconds);
  // The report line for the present place: 72 characters, position in columns 43-56.
  std::string report() const;

  // The motions as another command set gives them: a slew to a place, a stop, and a sync
  // that makes the present place the given one.
  void slewTo(Place target);
  void stop();
  void syncTo(Place place);

  Place position() const { return position_; }
  bool slewing() const { return slewing_; }

 private:
  enum class Entry { Idle, Escape, Start, Time, Date, Longitude, Latitude, Confirm, Shutdown, SlewRa, SlewDec };

  // Starts collecting the digits of an entry.
  void expect(Entry entry, std::size_t digits);
  // Ends the entry at an unexpected key.
  std::string unexpected(std::uint8_t code);
  // The digit collected or Enter closing it; returns the completed entry's text.
  std::string entryKey(std::uint8_t code);
  std::string complete();

  Place position_;
  Place target_;
  double rate_;
  bool slewing_ = false;
  std::string status_ = "POWER ON";

  Entry entry_ = Entry::Idle;
  std::size_t digitsWanted_ = 0;
  std::string digits_;
  bool negative_ = false;
  int confirmsLeft_ = 0;
  double slewRaHours_ = 0.0;
};

// "05:34.7 -22:30": right ascension to a tenth of a minute, declination to a minute, both
// rounded with the carry into hours or degrees.
std::string placeText(Place place);

}  // namespace vyr::scopesim
