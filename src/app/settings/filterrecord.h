// The three object filters as the settings hold them: the one place where the settings meet
// the filter record of the database layer. The record's byte layout is a file format (161
// bytes, the value of "LoadFilter", "DisplayFilter" and "QueryFilter").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#if __has_include("db/objectfilter.h")
#include "db/objectfilter.h"
#define VYR_HAVE_OBJECT_FILTER 1
#endif

namespace vyr::app {

inline constexpr std::size_t kFilterRecordBytes = 161;

#ifdef VYR_HAVE_OBJECT_FILTER
using FilterRecord = db::ObjectFilter;
#else
// Until the database layer's record exists: the record's bytes as stored.
struct FilterRecord {
  std::array<std::uint8_t, kFilterRecordBytes> bytes{};
};
#endif

// The record every filter starts as when its key is missing: all of the sky, every type on,
// no magnitude limit.
FilterRecord defaultFilterRecord();
// The profile's bytes to and from the record; decode returns false (and leaves out alone)
// when the bytes do not make a record.
std::array<std::uint8_t, kFilterRecordBytes> encodeFilterRecord(const FilterRecord& filter);
bool decodeFilterRecord(const std::uint8_t* bytes, FilterRecord& out);

}  // namespace vyr::app
