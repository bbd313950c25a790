// The program's settings: the records read once at start from the private profile
// "VYRLUME.INI" (application "Vyrlume"), the derived file paths, and the writers that save
// single keys back as dialogs and commands change them.
//
//   vyr::settings::Settings& s = vyr::settings::programSettings();
//   if (vyr::settings::readSettings(s, argv[0]) != 0) { /* message already on stdout */ }
//
// Thread: read on the main thread before any worker exists; written later on the main thread
// only. Workers read the in-memory values without a lock (the fields they read are fixed after
// start or are copied into ViewState).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "settings/displayswitches.h"
#include "settings/namedsites.h"
#include "settings/observersite.h"
#include "settings/querysettings.h"
#include "settings/objectfilter.h"
#include "platform/profile.h"

namespace vyr::settings {

inline constexpr const char* kProfileFileName = "VYRLUME.INI";
inline constexpr const char* kProfileApp = "Vyrlume";
// Every path fits an 81-byte buffer of the stored layout: at most 80 characters.
inline constexpr std::size_t kMaxPathChars = 80;

inline constexpr const char* kDefaultObjectTable = "VyrData.dbf";
inline constexpr const char* kDefaultLogTable = "VyrLogf.dbf";
inline constexpr const char* kDefaultImageDirectory = "Images/";
inline constexpr const char* kCatalogueIndexName = "vyrlume.ndx";
inline constexpr const char* kHelpFileName = "Vyrlume.Hlp";

struct Settings {
  std::string programDirectory;    // ends with "/"
  std::string catalogueIndexPath;  // programDirectory + "vyrlume.ndx"
  std::string helpFilePath;        // programDirectory + "Vyrlume.Hlp"

  std::uint32_t minMaxFrame = 0;  // "MinMaxFrame": the frame's last minimize/maximize flags
  // "Window": the frame's place and size when it was last neither minimized nor maximized,
  // "LEFT TOP WIDTH HEIGHT" in screen pels; missing or unreadable: none (the first start's).
  struct WindowPlace {
    int left = 0, top = 0, width = 0, height = 0;
    bool known() const { return width > 0 && height > 0; }
    bool operator==(const WindowPlace&) const = default;
  } window;
  std::string setupFlag;          // "Setup": "N" once a location has been saved
  std::string objectTablePath;    // "VyrData"
  std::string logTablePath;       // "VyrLogf"
  std::string imageDirectory;     // "VyrView"
  ObserverSite site;              // "Lat", "Lon", "TZ", "Com" and the derived constants
  std::int32_t zoomDegrees = 0;   // "Zoom": the chart's horizontal field in whole degrees
  // "Objects": the catalogue buffers the next start allocates. The Buffers dialog changes it
  // during a run; the buffer of this run keeps the size it was allocated with
  // (chart::catalogue().Vdat_max), which is what bounds every write into it.
  std::int32_t objectBuffers = 0;
  DisplaySwitches display;        // "Display"
  QuerySettings query;            // "Query"
  ObjectFilter loadFilter;    // "LoadFilter"
  ObjectFilter displayFilter; // "DisplayFilter"
  ObjectFilter queryFilter;   // "QueryFilter"
  bool nameFit = false;       // "NameFit": "Y" sets the labels only where they fit; missing: "N"
  bool classicPalette = false;  // "Palette": "classic" for the old sixteen colours; missing: "readable"
  bool nightVision = false;     // "Night": "Y" draws everything in dim red; missing: "N"
  std::vector<NamedSite> sites;  // "Site1" ... "Site20", in that order, the empty ones left out
  // "Fields": the user's eyepieces and finders for finder charts, "NAME=ARCMIN" or
  // "NAME=TELESCOPE_MM/EYEPIECE_MM/APPARENT_DEGREES", separated by ";"; missing: none.
  std::string fieldsOfView;
  // "Mount": the telescope link as a mount text (scope/mountchoice.h); missing or empty: the
  // key-code controller on "Com". A --mount option replaces it in memory for one run.
  std::string mount;

  bool firstRun() const { return setupFlag != "N"; }
};

// The buffer counts the Buffers dialog takes: at least one object (the loader's first entry
// is written before anything is counted), and few enough that the next start can allocate
// them (2,000,000 objects are about 180 MB).
inline constexpr std::int32_t kMinObjectBuffers = 1;
inline constexpr std::int32_t kMaxObjectBuffers = 2'000'000;
inline bool objectBuffersAccepted(long count) { return count >= kMinObjectBuffers && count <= kMaxObjectBuffers; }

// The "Zoom" key's whole degrees for a field in memory: truncated toward zero, but at least 1
// (the start refuses a field of 0, so a stored 0 would keep the program from starting) and
// within the key's 32 bits.
std::int32_t zoomSettingFrom(float zoomDegrees);

// The program-wide settings record and its open profile. Main thread only: it reads and
// writes the record directly (writers change it inside the process critical section).
Settings& programSettings();
// Any thread: a copy of the program-wide record taken inside the process critical section.
// Workers get their settings this way, at the start of each piece of work, and nowhere else.
Settings settingsSnapshot();
// Null until readSettings has opened the profile, and again after closeSettingsProfile.
Profile* settingsProfile();

// The directory part of the program's path as invoked: everything up to and including the
// last "/". A path without "/" gives the current directory (with a trailing "/"), or "./"
// when even that cannot be had.
std::string programDirectoryFrom(const char* argv0);

// The message of a profile that cannot be read: the file's full path, why, and where one
// comes from (./run, or the shipped data/VYRLUME.INI).
std::string profileMissingText(const std::string& profilePath, const std::string& problem);

// Reads every setting in the fixed order: derived paths, then the profile file at
// profilePath, then its keys. Returns 0 on success; 1 when the profile cannot be opened or a
// mandatory key is missing, after writing that key's message to standard output (and into
// *failure, without the line end, when given). Also sets TZ for the process. The profile stays
// open (settingsProfile()) until closeSettingsProfile.
int readSettings(Settings& out, const char* argv0, const std::string& profilePath = kProfileFileName,
                 std::string* failure = nullptr);

// Closes the profile opened by readSettings. False when closing failed (or none was open).
bool closeSettingsProfile();

// Applies a time-zone text ("CST+06CDT") to the process: TZ in the environment and tzset().
void applyTimeZone(const std::string& timeZoneText);

// Writers of single keys (main thread). Each writes the in-memory value first, then the key;
// a failure is reported as the program always has: an error box for the setup keys, a line
// on standard output for the view keys. Return whether the key was written.
bool writeMinMaxFrame(std::uint32_t flags);             // failure ignored
bool writeWindowPlace(const Settings::WindowPlace& place);  // failure ignored
bool writeZoom(std::int32_t zoomDegrees);               // "Unable to write Zoom parameter\n"
bool writeObjects(std::int32_t buffers);                // box "Unable to write Objects parameter"
bool writeDisplay(const DisplaySwitches& display);      // "Unable to write Display parameter\n"
bool writeQuery(const QuerySettings& query);            // "Unable to write Query parameter\n"
bool writeLoadFilter(const ObjectFilter& filter);   // "Unable to write LoadFilter parameter\n"
bool writeDisplayFilter(const ObjectFilter& filter);
bool writeQueryFilter(const ObjectFilter& filter);
bool writeNameFit(bool on);                             // "Unable to write NameFit parameter\n"
bool writeClassicPalette(bool on);                      // "Unable to write Palette parameter\n"
bool writeNightVision(bool on);                         // "Unable to write Night parameter\n"
// The Location keys in the dialog's order: Zone (the IANA name), Lat, Lon, Com, then
// Setup := "N"; the old "TZ" rule is left as it is. The site in memory (its parsed angles and
// constants too) changes at once. Each failure shows its own box and the sequence goes on.
// True when all five were written.
bool writeLocation(const std::string& zoneName, const std::string& latitudeText,
                   const std::string& longitudeText, const std::string& port);
// "Zone" alone: the old rule converted to the zone it stands for. Box "Unable to write Zone
// parameter" on failure.
bool writeZone(const std::string& zoneName);
// "Site1" ... "Site20": the named sites in order, the keys after them emptied. Box "Unable to
// write Site parameter" on the first failure. At most kNamedSiteCount are kept.
bool writeNamedSites(const std::vector<NamedSite>& sites);
// "Mount" and, for the key-code controller, "Com": the Telescope setup dialog's choice. Each
// failure shows its own box ("Unable to write Mount parameter"). True when both were written.
bool writeMount(const std::string& mountText, const std::string& port);
// "VyrData", "VyrLogf", "VyrView" in turn; each failure its own box.
bool writeFilenames(const std::string& objectTable, const std::string& logTable,
                    const std::string& imageDirectory);

}  // namespace vyr::settings
