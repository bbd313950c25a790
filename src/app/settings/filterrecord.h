// The three object filters as the settings hold them: the database layer's record, whose
// 161-byte layout is the value of "LoadFilter", "DisplayFilter" and "QueryFilter".
#pragma once

#include <cstddef>

#include "db/objectfilter.h"

namespace vyr::app {

using FilterRecord = db::ObjectFilter;
inline constexpr std::size_t kFilterRecordBytes = db::kObjectFilterBytes;

}  // namespace vyr::app
