/*
 * Picks the Mount class for the chosen link and holds what the links share: the lookup of an
 * ability by action, the default clock and the wording for an action a link lacks. Callers work
 * through the Mount interface and need no knowledge of the class behind it.
 */
#include "scope/mount.h"

#include <chrono>

#include "scope/indimount.h"
#include "scope/keycodemount.h"
#include "scope/lx200mount.h"

namespace vyr::scope {

bool MountAbilities::can(MountAction action) const {
  switch (action) {
    case MountAction::Begin: return begin;
    case MountAction::Align: return align;
    case MountAction::Slew: return slew;
    case MountAction::Stop: return stop;
    case MountAction::End: return end;
  }
  return false;
}

double systemJulianDate() {
  using namespace std::chrono;
  const double seconds = duration<double>(system_clock::now().time_since_epoch()).count();
  // 2440587.5 is the Julian date of 1970-01-01 00:00 UTC, the clock's epoch; 43200 seconds later
  // gives 2440588.0.
  return 2440587.5 + seconds / 86400.0;
}

std::unique_ptr<Mount> makeMount(const MountChoice& choice, UniversalClock clock) {
  // Calling an empty std::function throws, so the default goes in before a link receives the
  // clock. The key-code link is given none.
  if (!clock) clock = systemJulianDate;
  switch (choice.link) {
    case MountLink::Keys: return std::make_unique<KeyCodeMount>(choice.port);
    case MountLink::Lx200: return std::make_unique<Lx200Mount>(choice, std::move(clock));
    case MountLink::Indi: return std::make_unique<IndiMount>(choice, std::move(clock));
  }
  return nullptr;
}

std::string unsupportedText(MountAction action, MountLink link) {
  const char* mount = link == MountLink::Indi ? "This INDI mount" : link == MountLink::Lx200 ? "An LX200 mount" : "This telescope";
  switch (action) {
    case MountAction::Begin: return std::string(mount) + " takes no site and time from this program.";
    case MountAction::Align: return std::string(mount) + " cannot be synchronised on the chart centre.";
    case MountAction::Slew: return std::string(mount) + " cannot slew to a place.";
    case MountAction::Stop: return std::string(mount) + " cannot be stopped from this program.";
    case MountAction::End:
      // A whole sentence of its own, because the LX200 text also tells the user what to do
      // instead.
      return link == MountLink::Lx200 ? "An LX200 mount has no park command: switch it off at the mount."
                                      : std::string(mount) + " cannot park.";
  }
  return {};
}

}  // namespace vyr::scope
