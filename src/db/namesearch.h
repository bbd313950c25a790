// Finding an object by any of its names as a user types them: case and blanks do not count
// ("m42", "M 42" and "m 4 2" are one name), a whole name beats the start of one, the start of
// one beats a name that holds the text further in; among equal matches the shorter name goes
// first, then the name in character order ("M 40" before "M 41" before "M 410"), then the
// given order.
//
//   const std::string query = vyr::db::foldName("betel");
//   std::vector<vyr::db::NameHit> hits = vyr::db::findByName(count, namesOf, query, 50);
//
// Thread: any; pure functions.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vyr::db {

// The names a candidate is known by: DNAME1, DNAME2, DCOMON (any may be empty or blank-padded).
using ObjectNames = std::array<std::string_view, 3>;

// The names a comet or minor planet of the orbit table is found by, views into its readable
// name: the whole name, its designation or number's name ("(1) Ceres" gives "Ceres",
// "C/2023 A3 (Tsuchinshan-ATLAS)" gives "C/2023 A3" and "Tsuchinshan-ATLAS", "12P/Pons-Brooks"
// gives "12P" and "Pons-Brooks"); the parts a name does not have are empty.
ObjectNames orbitBodyNames(std::string_view name);

// The text as it is compared: ASCII letters in lower case, every blank, tab and other
// control character left out.
std::string foldName(std::string_view text);

// How well a folded query matches: the lower the better.
enum class NameMatch { kWhole = 0, kStart = 1, kInside = 2, kNone = 3 };

// The best match of foldedQuery over the names (an empty query matches nothing).
NameMatch matchNames(const ObjectNames& names, std::string_view foldedQuery);

struct NameHit {
  std::size_t index;  // the candidate's number, 0 .. count - 1
  NameMatch match;
};

// The candidates 0 .. count - 1 that match foldedQuery, the best first (see above); at most
// limit of them, the first limit of each grade in candidate order.
std::vector<NameHit> findByName(std::size_t count, const std::function<ObjectNames(std::size_t)>& namesOf,
                                std::string_view foldedQuery, std::size_t limit);

}  // namespace vyr::db
