// The filter's constellation step: both texts end at their first NUL or their end, and must
// then be equal, letter case included.
#include <gtest/gtest.h>

#include <cstring>
#include <string_view>

#include "db/objectfilter.h"

namespace {

using vyr::settings::ObjectFilter;

TEST(FilterConstellation, TextsEndAtTheirFirstNulOrTheirEnd) {
  struct Case {
    const char* what;
    std::string_view wanted;  // the filter's four bytes, as given
    std::string_view object;
    bool pass;
  };
  using namespace std::string_view_literals;
  const Case cases[] = {
      {"kept field with its NUL", "UMa\0"sv, "UMa\0"sv, true},
      {"object text without NUL", "UMa\0"sv, "UMa"sv, true},
      {"object shorter", "UMa\0"sv, "UM"sv, false},
      {"object shorter, NUL-ended", "UMa\0"sv, "UM\0\0"sv, false},
      {"object longer", "UMa\0"sv, "UMaj"sv, false},
      {"object empty", "UMa\0"sv, ""sv, false},
      {"filter shorter", "UM\0\0"sv, "UMa\0"sv, false},
      {"bytes after the object's NUL ignored", "UM\0\0"sv, "UM\0a"sv, true},
      {"bytes after the filter's NUL ignored", "U\0xy"sv, "U\0\0\0"sv, true},
      {"filter of four characters, no NUL", "UMaj"sv, "UMaj"sv, true},
      {"filter of four characters against three", "UMaj"sv, "UMa\0"sv, false},
      {"letter case", "Uma\0"sv, "UMa\0"sv, false},
  };
  for (const Case& c : cases) {
    ObjectFilter f;
    std::memcpy(f.constellation, c.wanted.data(), sizeof f.constellation);
    EXPECT_EQ(vyr::db::passesFilter(f, c.object, 1.0f, 0.0f, 1.0f, '1'), c.pass) << c.what;
  }
}

}  // namespace
