/*
 * Loads the program's settings from the profile and stores changes back. readSettings opens the
 * profile, keeps it in one static slot and fills the Settings its caller supplies; the write
 * functions reach the same profile through settingsProfile. They first change the program-wide
 * Settings inside the critical section and then write the keys, so settingsSnapshot gives the new
 * value even when the profile write fails. Without an open profile nothing is stored, so
 * readSettings has to come before the writers and closeSettingsProfile after the last of them.
 */
#include "settings/settings.h"

#include <unistd.h>

#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "platform/critsec.h"
#include "platform/messagebox.h"

namespace vyr::settings {
namespace {

// Owns the one open profile. The reference lets readSettings and closeSettingsProfile replace or
// empty the slot; other code gets a plain pointer from settingsProfile, which is valid only until
// then.
std::unique_ptr<Profile>& profileSlot() {
  static std::unique_ptr<Profile> profile;
  return profile;
}

// Flushed at once, so the line appears even when stdout is buffered into a pipe or a file.
void say(const char* line) {
  std::fputs(line, stdout);
  std::fflush(stdout);
}

std::optional<std::int32_t> readInt32(const Profile& profile, const char* key) {
  std::uint8_t bytes[4];
  if (!profile.readData(kProfileApp, key, bytes, sizeof bytes)) return std::nullopt;
  // Little-endian, whatever the machine: 2D 00 00 00 gives 45. Each byte is widened before its
  // shift, since a byte of 0x80 or more shifted by 24 would reach the sign bit of an int.
  const std::uint32_t v = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                          std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
  return static_cast<std::int32_t>(v);
}

bool writeInt32(const char* key, std::int32_t value) {
  Profile* profile = settingsProfile();
  if (!profile) return false;
  const auto v = static_cast<std::uint32_t>(value);
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                 static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
  return profile->writeData(kProfileApp, key, bytes, sizeof bytes);
}

// False both when no profile is open and when the profile refuses the write; callers cannot tell
// the two apart.
bool writeString(const char* key, const std::string& value) {
  Profile* profile = settingsProfile();
  return profile && profile->writeString(kProfileApp, key, value);
}

bool writeBytes(const char* key, const std::uint8_t* data, std::size_t size) {
  Profile* profile = settingsProfile();
  return profile && profile->writeData(kProfileApp, key, data, size);
}

// Leaves out complete in every case: the defaults are set first and replaced only when the whole
// record has been read and decoded. A filter key that cannot be read is therefore not reported and
// does not stop the start.
void readFilter(const Profile& profile, const char* key, ObjectFilter& out) {
  out = settings::defaultObjectFilter();
  std::uint8_t bytes[kObjectFilterBytes];
  if (profile.readData(kProfileApp, key, bytes, sizeof bytes)) {
    ObjectFilter read = settings::defaultObjectFilter();
    if (settings::decodeObjectFilter(bytes, kObjectFilterBytes, read)) out = read;
  }
}

// The caller passes the whole failure line, newline included, because say adds none.
bool writeFilter(const char* key, const ObjectFilter& filter, const char* failure) {
  const auto bytes = settings::encodeObjectFilter(filter);
  if (writeBytes(key, bytes.data(), bytes.size())) return true;
  say(failure);
  return false;
}

// The in-memory value first, inside the critical section the workers' snapshots take.
template <typename T>
void storeInMemory(T Settings::*field, const T& value) {
  // Held only for the assignment; the slower profile write comes after it, so snapshots do not
  // wait for the disk.
  CriticalSection guard;
  programSettings().*field = value;
}

}  // namespace

Settings& programSettings() {
  static Settings s;
  return s;
}

// Returns a full copy made inside the critical section, so a worker sees one consistent set of
// values and can use it without holding the lock.
Settings settingsSnapshot() {
  CriticalSection guard;
  return programSettings();
}

Profile* settingsProfile() { return profileSlot().get(); }

// The result ends with a slash in every branch, because readSettings appends file names to it
// directly. "/opt/sky/app" gives "/opt/sky/"; a bare "app" has no slash, so the working directory
// is taken, and "./" if that cannot be had.
std::string programDirectoryFrom(const char* argv0) {
  const std::string path = argv0 ? argv0 : "";
  const auto slash = path.rfind('/');
  if (slash != std::string::npos) return path.substr(0, slash + 1);
  char buffer[4096];
  if (::getcwd(buffer, sizeof buffer)) {
    std::string cwd = buffer;
    if (cwd.empty() || cwd.back() != '/') cwd += '/';
    return cwd;
  }
  return "./";
}

void applyTimeZone(const std::string& timeZoneText) {
  ::setenv("TZ", timeZoneText.c_str(), 1);
  ::tzset();
}

// The absolute path is shown because a relative one would not tell the user which folder was
// searched. The overload with an error code is used so that building the message does not throw a
// filesystem error.
std::string profileMissingText(const std::string& profilePath, const std::string& problem) {
  std::error_code ec;
  const std::filesystem::path where = std::filesystem::absolute(profilePath, ec);
  std::string folder = where.parent_path().string();
  if (folder.empty() || folder.back() != '/') folder += '/';
  return "Unable to open file " + std::string(kProfileFileName) + ": " + where.string() + ": " + problem +
         ". Start Vyrlume with ./run, which provides one, or copy the shipped data/" + kProfileFileName + " into " +
         folder + ".";
}

// Returns 0 on success and 1 on failure, with the message printed and also put in failure if that
// is not null. The profile itself and the keys Setup, Lat, Lon, TZ, Com, Zoom and Objects are
// required; the others fall back to defaults. After a failure out holds whatever was read up to
// that point.
int readSettings(Settings& out, const char* argv0, const std::string& profilePath, std::string* failure) {
  // The old profile is released before the new one is opened, and out is reset so that a second
  // read does not append to the earlier list of sites.
  profileSlot().reset();
  out = Settings{};
  const auto unreadable = [failure](const std::string& message) {
    std::printf("%s\n", message.c_str());
    std::fflush(stdout);
    if (failure) *failure = message;
    return 1;
  };

  // Derived paths. They are kept whole even past 80 characters: a cut path would name
  // another file.
  out.programDirectory = programDirectoryFrom(argv0);
  out.catalogueIndexPath = out.programDirectory + kCatalogueIndexName;
  out.helpFilePath = out.programDirectory + kHelpFileName;
  const std::string defaultObjects = out.programDirectory + kDefaultObjectTable;
  const std::string defaultLog = out.programDirectory + kDefaultLogTable;
  const std::string defaultImages = out.programDirectory + kDefaultImageDirectory;

  std::string problem;
  std::unique_ptr<Profile> opened = Profile::open(profilePath, &problem);
  if (!opened) {
    return unreadable(profileMissingText(profilePath, problem));
  }
  const Profile& profile = *opened;
  // The move hands over ownership only; the object stays where it is, so the reference taken above
  // remains valid. The slot keeps the profile open even if a required key fails further down.
  profileSlot() = std::move(opened);

  if (const auto flags = readInt32(profile, "MinMaxFrame")) {
    // The flags are unsigned but share the signed reader; the casts here and in writeMinMaxFrame
    // keep all 32 bits.
    out.minMaxFrame = static_cast<std::uint32_t>(*flags);
  } else {
    say("Unable to read MinMaxFrame parameter\n");
    out.minMaxFrame = 0;
  }

  const auto setup = profile.readString(kProfileApp, "Setup", 1);
  if (!setup) {
    return unreadable("Unable to read Setup parameter");
  }
  out.setupFlag = *setup;

  // value_or applies only when the read gives nothing; a key that yields an empty string would
  // keep it.
  out.objectTablePath = profile.readString(kProfileApp, "VyrData", kMaxPathChars).value_or(defaultObjects);
  out.logTablePath = profile.readString(kProfileApp, "VyrLogf", kMaxPathChars).value_or(defaultLog);
  out.imageDirectory = profile.readString(kProfileApp, "VyrView", kMaxPathChars).value_or(defaultImages);

  const auto lat = profile.readString(kProfileApp, "Lat", kLatitudeChars);
  if (!lat) {
    return unreadable("Unable to read Lat parameter");
  }
  out.site.latitudeText = *lat;
  out.site.latitude = parseLatitudeText(*lat);

  const auto lon = profile.readString(kProfileApp, "Lon", kLongitudeChars);
  if (!lon) {
    return unreadable("Unable to read Lon parameter");
  }
  out.site.longitudeText = *lon;
  out.site.longitude = parseLongitudeText(*lon);

  const auto tz = profile.readString(kProfileApp, "TZ", kTimeZoneChars);
  if (!tz) {
    return unreadable("Unable to read TZ parameter");
  }
  out.site.timeZoneText = *tz;
  // Sets the TZ variable for the whole process, so it affects later local-time calls everywhere.
  // The zone name read next is only stored here.
  applyTimeZone(*tz);
  out.site.zoneName = profile.readString(kProfileApp, "Zone", kZoneNameChars).value_or("");
  for (int i = 0; i < kNamedSiteCount; ++i) {
    // Empty or malformed texts are skipped without a message, so the list holds usable sites only,
    // without gaps.
    if (const auto text = profile.readString(kProfileApp, namedSiteKey(i), kNamedSiteChars))
      if (const auto site = parseNamedSite(*text)) out.sites.push_back(*site);
  }

  const auto com = profile.readString(kProfileApp, "Com", kPortChars);
  if (!com) {
    return unreadable("Unable to read Com parameter");
  }
  out.site.telescopePort = *com;

  // A field of zero or fewer degrees cannot be drawn (every projection divides by it), so
  // such a value counts as unreadable.
  const auto zoom = readInt32(profile, "Zoom");
  if (!zoom || *zoom <= 0) {
    return unreadable("Unable to read Zoom parameter");
  }
  out.zoomDegrees = *zoom;

  // A negative buffer count cannot be allocated: unreadable as well.
  const auto objects = readInt32(profile, "Objects");
  // Zero is accepted here, unlike for Zoom.
  if (!objects || *objects < 0) {
    return unreadable("Unable to read Objects parameter");
  }
  out.objectBuffers = *objects;

  std::uint8_t display[kDisplaySwitchesBytes];
  if (profile.readData(kProfileApp, "Display", display, sizeof display)) {
    out.display = decodeDisplaySwitches(display);
  }
  std::uint8_t query[kQuerySettingsBytes];
  // The full 43 bytes are tried first, then the older 41. If neither can be read, the query keeps
  // the defaults from the reset of out.
  if (profile.readData(kProfileApp, "Query", query, sizeof query)) {
    out.query = decodeQuerySettings(query);
  } else if (profile.readData(kProfileApp, "Query", query, kQuerySettingsBytesBefore)) {
    out.query = decodeQuerySettings(query, kQuerySettingsBytesBefore);
  }
  readFilter(profile, "LoadFilter", out.loadFilter);
  readFilter(profile, "DisplayFilter", out.displayFilter);
  readFilter(profile, "QueryFilter", out.queryFilter);
  out.nameFit = profile.readString(kProfileApp, "NameFit", 1).value_or("N") == "Y";
  out.window = {};
  if (const auto place = profile.readString(kProfileApp, "Window", 64)) {
    Settings::WindowPlace w;
    // Catches anything after the four numbers: "10 20 800 600" converts 4 items and is accepted,
    // "10 20 800 600 x" converts 5 and is refused. The blank before %c skips trailing spaces.
    char tail = 0;
    // Sizes held to what a screen can hold; anything else is no place at all.
    if (std::sscanf(place->c_str(), "%d %d %d %d %c", &w.left, &w.top, &w.width, &w.height, &tail) == 4 &&
        w.width > 0 && w.height > 0 && w.width <= 32768 && w.height <= 32768 && std::abs(w.left) <= 65536 &&
        std::abs(w.top) <= 65536)
      out.window = w;
  }
  // Only the exact word "classic" selects the classic palette; any other text, or no key, means
  // readable.
  out.classicPalette = profile.readString(kProfileApp, "Palette", 16).value_or("readable") == "classic";
  out.nightVision = profile.readString(kProfileApp, "Night", 1).value_or("N") == "Y";
  out.fieldsOfView = profile.readString(kProfileApp, "Fields", 1000).value_or("");
  out.mount = profile.readString(kProfileApp, "Mount", kMountChars).value_or("");
  return 0;
}

// The slot is emptied first, so settingsProfile gives null from here on whether or not the close
// succeeds. False also means that no profile was open.
bool closeSettingsProfile() {
  std::unique_ptr<Profile> profile = std::move(profileSlot());
  return profile && profile->close();
}

// Derived constants are computed by the caller after a successful read (right after reading, before any worker starts);
// they stay as read until the next start even when the Location dialog changes the texts.

std::int32_t zoomSettingFrom(float zoomDegrees) {
  // Written so that NaN lands on the lower bound.
  if (!(zoomDegrees >= 1.0f)) return 1;
  // The limit is 2 to the power 31, one above INT32_MAX, which a float cannot hold exactly.
  // Converting a value this large to int32 would be undefined, so it is clamped.
  if (zoomDegrees >= 2147483648.0f) return INT32_MAX;
  // Drops the fraction: 45.9 gives 45. Together with the lower bound of 1, the result is a value
  // that readSettings accepts.
  return static_cast<std::int32_t>(zoomDegrees);
}

// Writes the four numbers in the order readSettings scans them: left, top, width, height. A failed
// write is reported only through the return value.
bool writeWindowPlace(const Settings::WindowPlace& place) {
  storeInMemory(&Settings::window, place);
  return writeString("Window", std::to_string(place.left) + " " + std::to_string(place.top) + " " +
                                   std::to_string(place.width) + " " + std::to_string(place.height));
}

bool writeMinMaxFrame(std::uint32_t flags) {
  storeInMemory(&Settings::minMaxFrame, flags);
  return writeInt32("MinMaxFrame", static_cast<std::int32_t>(flags));
}

// Stores the value unchecked. Zero or less would make the next readSettings fail, so the value
// should be 1 or more, as zoomSettingFrom gives.
bool writeZoom(std::int32_t zoomDegrees) {
  storeInMemory(&Settings::zoomDegrees, zoomDegrees);
  if (writeInt32("Zoom", zoomDegrees)) return true;
  say("Unable to write Zoom parameter\n");
  return false;
}

// Also unchecked: a negative count would make the next readSettings fail. Failure is shown in a
// message box here, not on stdout.
bool writeObjects(std::int32_t buffers) {
  storeInMemory(&Settings::objectBuffers, buffers);
  if (writeInt32("Objects", buffers)) return true;
  errorBox("Unable to write Objects parameter");
  return false;
}

bool writeDisplay(const DisplaySwitches& display) {
  storeInMemory(&Settings::display, display);
  const auto bytes = encodeDisplaySwitches(display);
  if (writeBytes("Display", bytes.data(), bytes.size())) return true;
  say("Unable to write Display parameter\n");
  return false;
}

bool writeQuery(const QuerySettings& query) {
  storeInMemory(&Settings::query, query);
  const auto bytes = encodeQuerySettings(query);
  if (writeBytes("Query", bytes.data(), bytes.size())) return true;
  say("Unable to write Query parameter\n");
  return false;
}

bool writeLoadFilter(const ObjectFilter& filter) {
  storeInMemory(&Settings::loadFilter, filter);
  return writeFilter("LoadFilter", filter, "Unable to write LoadFilter parameter\n");
}

bool writeDisplayFilter(const ObjectFilter& filter) {
  storeInMemory(&Settings::displayFilter, filter);
  return writeFilter("DisplayFilter", filter, "Unable to write DisplayFilter parameter\n");
}

bool writeQueryFilter(const ObjectFilter& filter) {
  storeInMemory(&Settings::queryFilter, filter);
  return writeFilter("QueryFilter", filter, "Unable to write QueryFilter parameter\n");
}

bool writeNameFit(bool on) {
  storeInMemory(&Settings::nameFit, on);
  if (writeString("NameFit", on ? "Y" : "N")) return true;
  say("Unable to write NameFit parameter\n");
  return false;
}

// The words must match the comparison in readSettings, where "classic" alone turns the flag on.
bool writeClassicPalette(bool on) {
  storeInMemory(&Settings::classicPalette, on);
  if (writeString("Palette", on ? "classic" : "readable")) return true;
  say("Unable to write Palette parameter\n");
  return false;
}

bool writeNightVision(bool on) {
  storeInMemory(&Settings::nightVision, on);
  if (writeString("Night", on ? "Y" : "N")) return true;
  say("Unable to write Night parameter\n");
  return false;
}

// Changes the zone, both angles and the port as one step in memory, then writes five keys. Each
// key is tried even after another has failed, so false means that at least one is missing from the
// profile, not that nothing was saved.
bool writeLocation(const std::string& zoneName, const std::string& latitudeText,
                   const std::string& longitudeText, const std::string& port) {
  ObserverSite& site = programSettings().site;
  bool all = true;
  {
    // The chart and the clock take the new site from their next snapshot on.
    CriticalSection guard;
    // Texts are cut to the lengths readSettings asks for, so memory and the next start work from
    // the same text.
    site.zoneName = zoneName.substr(0, kZoneNameChars);
    site.latitudeText = latitudeText.substr(0, kLatitudeChars);
    site.longitudeText = longitudeText.substr(0, kLongitudeChars);
    // Parsed from the cut text and followed by the constants, in this order, because
    // computeSiteConstants needs both angles. Left out, the corrections would go on using the old
    // place.
    site.latitude = parseLatitudeText(site.latitudeText);
    site.longitude = parseLongitudeText(site.longitudeText);
    site.constants = computeSiteConstants(site.latitude, site.longitude);
    site.telescopePort = port.substr(0, kPortChars);
    programSettings().setupFlag = "N";
  }
  if (!writeString("Zone", site.zoneName)) {
    errorBox("Unable to write Zone parameter");
    all = false;
  }
  if (!writeString("Lat", site.latitudeText)) {
    errorBox("Unable to write Lat parameter");
    all = false;
  }
  if (!writeString("Lon", site.longitudeText)) {
    errorBox("Unable to write Lon parameter");
    all = false;
  }
  if (!writeString("Com", site.telescopePort)) {
    errorBox("Unable to write Com parameter");
    all = false;
  }
  if (!writeString("Setup", "N")) {
    errorBox("Unable to write Setup parameter\n");
    all = false;
  }
  return all;
}

// Changes the zone name alone; the coordinates, the constants and the process's TZ variable stay
// as they are.
bool writeZone(const std::string& zoneName) {
  {
    CriticalSection guard;
    programSettings().site.zoneName = zoneName.substr(0, kZoneNameChars);
  }
  if (writeString("Zone", programSettings().site.zoneName)) return true;
  errorBox("Unable to write Zone parameter");
  return false;
}

bool writeNamedSites(const std::vector<NamedSite>& sites) {
  // The cap at 20 matches the number of keys; the min also keeps the end iterator inside a shorter
  // list.
  std::vector<NamedSite> kept(sites.begin(), sites.begin() + std::min<std::size_t>(sites.size(), kNamedSiteCount));
  // The keys in use before and after: the ones left over are emptied, the rest not written.
  const std::size_t keys = std::max(kept.size(), programSettings().sites.size());
  storeInMemory(&Settings::sites, kept);
  for (int i = 0; i < static_cast<int>(keys); ++i) {
    const std::string text = i < static_cast<int>(kept.size()) ? namedSiteText(kept[static_cast<std::size_t>(i)]) : "";
    // Stops at the first failure, unlike writeLocation. Keys already written stay written, and
    // memory holds the new list.
    if (!writeString(namedSiteKey(i).c_str(), text)) {
      errorBox("Unable to write Site parameter");
      return false;
    }
  }
  return true;
}

// The port is the same "Com" key and the same field that writeLocation sets, so whichever of the
// two is called last decides it.
bool writeMount(const std::string& mountText, const std::string& port) {
  Settings& s = programSettings();
  {
    CriticalSection guard;
    s.mount = mountText.substr(0, kMountChars);
    s.site.telescopePort = port.substr(0, kPortChars);
  }
  bool all = true;
  if (!writeString("Mount", s.mount)) {
    errorBox("Unable to write Mount parameter");
    all = false;
  }
  if (!writeString("Com", s.site.telescopePort)) {
    errorBox("Unable to write Com parameter");
    all = false;
  }
  return all;
}

// Takes effect in memory for all three paths together, so a snapshot never mixes old and new ones.
// The keys are then written one by one, each tried whatever happened to the others.
bool writeFilenames(const std::string& objectTable, const std::string& logTable,
                    const std::string& imageDirectory) {
  Settings& s = programSettings();
  bool all = true;
  {
    CriticalSection guard;
    s.objectTablePath = objectTable.substr(0, kMaxPathChars);
    s.logTablePath = logTable.substr(0, kMaxPathChars);
    s.imageDirectory = imageDirectory.substr(0, kMaxPathChars);
  }
  if (!writeString("VyrData", s.objectTablePath)) {
    errorBox("Unable to write VyrData parameter");
    all = false;
  }
  if (!writeString("VyrLogf", s.logTablePath)) {
    errorBox("Unable to write VyrLogf parameter");
    all = false;
  }
  if (!writeString("VyrView", s.imageDirectory)) {
    errorBox("Unable to write VyrView parameter");
    all = false;
  }
  return all;
}

}  // namespace vyr::settings
