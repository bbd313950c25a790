/*
 * Helpers for names and header dates; only the date stamp keeps state, a per-thread copy of the
 * last local time.
 */
#include "db/xbase/names.h"

#include <cctype>
#include <ctime>

namespace vyr::xbase {

std::string upperCase(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

std::string baseName(const std::string& path) {
  const auto slash = path.rfind('/');
  std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const auto dot = base.rfind('.');
  // A leading dot is kept: ".data" stays whole, while "a.b.dbf" becomes "a.b".
  if (dot != std::string::npos && dot > 0) base.resize(dot);
  return base;
}

void stampDate(uint8_t* p) {
  thread_local std::time_t last = 0;
  thread_local std::tm tm {};
  const std::time_t now = std::time(nullptr);
  // Whole minutes are compared, not elapsed seconds, so the cached date turns right at midnight.
  if (now / 60 != last / 60 || last == 0) {
    localtime_r(&now, &tm);
    last = now;
  }
  p[0] = static_cast<uint8_t>(tm.tm_year);
  p[1] = static_cast<uint8_t>(tm.tm_mon + 1);
  p[2] = static_cast<uint8_t>(tm.tm_mday);
}

}  // namespace vyr::xbase
