// The LX200 command set as this program speaks it: the texts of the commands and the readers
// of the mount's replies. A reply is given without its closing '#'. Pure code, no I/O.
//
//   bool high = false;
//   const auto ra = parseLx200Ra("05:35:17", &high);    // 5.588056 h, high precision
//   send(lx200TargetRa(5.588, high));                   // ":Sr05:35:17#"
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "scope/keycodes.h"

namespace vyr::scope {

inline constexpr const char* kLx200GetRa = ":GR#";
inline constexpr const char* kLx200GetDec = ":GD#";
inline constexpr const char* kLx200TogglePrecision = ":U#";
inline constexpr const char* kLx200Move = ":MS#";
inline constexpr const char* kLx200Stop = ":Q#";
inline constexpr const char* kLx200Sync = ":CM#";

// "HH:MM:SS" (high precision) or "HH:MM.T" (low); hours. Nothing for any other text or a
// value out of range. *high tells which precision the mount answered in.
std::optional<double> parseLx200Ra(std::string_view reply, bool* high = nullptr);
// "sDD*MM:SS" or "sDD*MM'SS" (high) or "sDD*MM" (low), the degree mark '*', ':' or the
// mount's own 0xDF; degrees. Nothing for any other text or a value out of range.
std::optional<double> parseLx200Dec(std::string_view reply, bool* high = nullptr);

// The target: ":SrHH:MM:SS#" / ":SdsDD*MM:SS#" in high precision, ":SrHH:MM.T#" /
// ":SdsDD*MM#" in low; rounded with the carry into hours or degrees.
std::string lx200TargetRa(double hours, bool high);
std::string lx200TargetDec(double degrees, bool high);

// Site and time: latitude ":StsDD*MM#", longitude west positive 0..360 ":SgDDD*MM#", the
// UTC offset ":SG+00.0#" (the local time sent is universal time), ":SLHH:MM:SS#",
// ":SCMM/DD/YY#".
std::string lx200Latitude(double degrees);
std::string lx200Longitude(double westDegrees);
std::string lx200UtcOffset();
std::string lx200Time(const UniversalTime& utc);
std::string lx200Date(const UniversalTime& utc);

}  // namespace vyr::scope
