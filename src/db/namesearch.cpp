#include "db/namesearch.h"

#include <algorithm>

namespace vyr::db {
namespace {

// Folds text into out (cleared first); kept apart so the search reuses one buffer.
void foldInto(std::string_view text, std::string& out) {
  out.clear();
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7f) continue;
    out += (u >= 'A' && u <= 'Z') ? static_cast<char>(u - 'A' + 'a') : c;
  }
}

NameMatch matchFolded(std::string_view folded, std::string_view query) {
  if (folded.size() < query.size()) return NameMatch::kNone;
  if (folded.compare(0, query.size(), query) == 0)
    return folded.size() == query.size() ? NameMatch::kWhole : NameMatch::kStart;
  return folded.find(query) != std::string_view::npos ? NameMatch::kInside : NameMatch::kNone;
}

}  // namespace

ObjectNames orbitBodyNames(std::string_view name) {
  auto trim = [](std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
  };
  name = trim(name);
  // A numbered minor planet: "(1) Ceres".
  if (name.starts_with('(')) {
    const std::size_t close = name.find(')');
    if (close != std::string_view::npos) return {name, trim(name.substr(close + 1)), {}};
    return {name, {}, {}};
  }
  // A comet with its discoverers' name in brackets: "C/2023 A3 (Tsuchinshan-ATLAS)".
  const std::size_t open = name.find(" (");
  if (open != std::string_view::npos && name.ends_with(')'))
    return {name, trim(name.substr(0, open)), trim(name.substr(open + 2, name.size() - open - 3))};
  // A periodic comet: "12P/Pons-Brooks".
  const std::size_t slash = name.find('/');
  if (slash != std::string_view::npos && slash > 0 && name.substr(0, slash).find(' ') == std::string_view::npos &&
      (name[slash - 1] == 'P' || name[slash - 1] == 'D'))
    return {name, name.substr(0, slash), name.substr(slash + 1)};
  return {name, {}, {}};
}

std::string foldName(std::string_view text) {
  std::string out;
  foldInto(text, out);
  return out;
}

// The best match over the names, and in key the shortest folded name that gives it.
NameMatch bestMatch(const ObjectNames& names, std::string_view foldedQuery, std::string* key) {
  NameMatch best = NameMatch::kNone;
  std::string folded;
  for (const std::string_view name : names) {
    foldInto(name, folded);
    const NameMatch m = matchFolded(folded, foldedQuery);
    if (m == NameMatch::kNone) continue;
    if (m < best || (m == best && key && folded.size() < key->size())) {
      best = m;
      if (key) *key = folded;
    }
  }
  return best;
}

NameMatch matchNames(const ObjectNames& names, std::string_view foldedQuery) {
  if (foldedQuery.empty()) return NameMatch::kNone;
  return bestMatch(names, foldedQuery, nullptr);
}

std::vector<NameHit> findByName(std::size_t count, const std::function<ObjectNames(std::size_t)>& namesOf,
                                std::string_view foldedQuery, std::size_t limit) {
  std::vector<NameHit> hits;
  if (foldedQuery.empty() || limit == 0) return hits;
  // One list per grade, so the first `limit` whole names are never pushed out by earlier
  // partial ones, and the scan can stop once enough whole names are found. Each hit keeps the
  // name it matched by, so that a grade lists "M 40" before "M 41" and "M 41" before "M 410".
  struct Keyed {
    NameHit hit;
    std::string key;
  };
  std::array<std::vector<Keyed>, 3> grades;
  std::string key;
  for (std::size_t i = 0; i < count && grades[0].size() < limit; ++i) {
    key.clear();
    const NameMatch m = bestMatch(namesOf(i), foldedQuery, &key);
    if (m == NameMatch::kNone) continue;
    auto& grade = grades[static_cast<std::size_t>(m)];
    if (grade.size() < limit) grade.push_back({{i, m}, key});
  }
  for (auto& grade : grades) {
    std::stable_sort(grade.begin(), grade.end(), [](const Keyed& a, const Keyed& b) {
      return a.key.size() != b.key.size() ? a.key.size() < b.key.size() : a.key < b.key;
    });
    for (const Keyed& k : grade) {
      if (hits.size() == limit) return hits;
      hits.push_back(k.hit);
    }
  }
  return hits;
}

}  // namespace vyr::db
