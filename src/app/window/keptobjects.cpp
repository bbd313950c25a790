/*
 * Reads and edits entries of the in-memory catalogue for the GUI. The lookups copy a place out
 * under the PLOT mutex, so the copy stays as it was when the object later moves. Adding fills the
 * slot after the last entry and then raises the count; deletion and renumbering change entries
 * where they stand, so no entry shifts and indices and pointers to others stay valid.
 */
#include "app/window/keptobjects.h"

#include <algorithm>
#include <cstring>

#include "coord/coordtext.h"
#include "db/objectfilter.h"
#include "platform/semaphores.h"

namespace vyr::app {
namespace {

template <std::size_t N>
void copyText(char (&out)[N], std::string_view text) {
  // One byte is kept for the terminator: with N = 11, a 15-character text is cut to 10 and out[10]
  // becomes 0.
  const std::size_t n = std::min(text.size(), N - 1);
  std::memcpy(out, text.data(), n);
  std::memset(out + n, 0, N - n);
}

}  // namespace

ListObject listObjectOf(chart::CatalogObject& object) {
  MutexHold hold(semaphores().plot);
  return {object.recordNumber, object.raHours, object.decDegrees, &object};
}

std::optional<db::CurrentPlace> keptPlace(std::int32_t recordNumber) {
  MutexHold hold(semaphores().plot);
  const chart::CatalogObject* object = chart::findCatalogObject(chart::catalogue(), recordNumber);
  if (object == nullptr) return std::nullopt;
  // The values are copied while the mutex is still held; the pointer itself never leaves this
  // function.
  return db::CurrentPlace{object->raHours, object->decDegrees, object->magnitude};
}

void moveKeptObject(chart::CatalogObject& object, float raHours, float decDegrees) {
  MutexHold hold(semaphores().plot);
  object.raHours = raHours;
  object.decDegrees = decDegrees;
}

void markKeptObjectDeleted(chart::CatalogObject& object) {
  MutexHold hold(semaphores().plot);
  object.displayType = chart::kDeletedDisplayType;
}

bool addKeptObject(std::int32_t recordNumber, const db::ObjectFields& fields, float raHours, float decDegrees,
                   chart::Catalogue& cat) {
  MutexHold hold(semaphores().plot);
  const std::int32_t count = cat.Vdat_cnt.load();
  // A full catalogue is refused before anything is written. With count 3 and room for 5, slot 3 is
  // filled and the count becomes 4.
  if (!cat.objects || count >= cat.Vdat_max.load()) return false;
  chart::CatalogObject& o = cat.objects[static_cast<std::size_t>(count)];
  // Clears what the slot held before, so members not set below have their defaults.
  o = chart::CatalogObject{};
  o.recordNumber = recordNumber;
  // The name blank-padded as the loader keeps it, the common name without trailing blanks.
  std::string name(fields.DNAME1, strnlen(fields.DNAME1, sizeof fields.DNAME1));
  name.resize(chart::kObjectNameSize - 1, ' ');
  copyText(o.name, name);
  std::string common(fields.DCOMON, strnlen(fields.DCOMON, sizeof fields.DCOMON));
  coord::trimBlanks(common);
  copyText(o.commonName, common);
  std::string second(fields.DNAME2, strnlen(fields.DNAME2, sizeof fields.DNAME2));
  coord::trimBlanks(second);
  copyText(o.secondName, second);
  // strnlen stops at the field's size, since a full field may have no terminator.
  copyText(o.constellation, std::string_view(fields.DCON, strnlen(fields.DCON, sizeof fields.DCON)));
  o.raHours = raHours;
  o.decDegrees = decDegrees;
  o.magnitude = static_cast<float>(db::leadingDecimal(fields.DMAG1));
  o.displayType = fields.DDSPLY[0] != '\0' ? fields.DDSPLY[0] : ' ';
  // Published after the entry is complete, as the loader does.
  cat.Vdat_cnt.store(count + 1, std::memory_order_release);
  return true;
}

void renumberKeptObjects(const std::vector<std::int32_t>& newNumbers, chart::Catalogue& cat) {
  MutexHold hold(semaphores().plot);
  const std::int32_t count = cat.objects ? cat.Vdat_cnt.load() : 0;
  for (std::int32_t i = 0; i < count; ++i) {
    chart::CatalogObject& o = cat.objects[static_cast<std::size_t>(i)];
    // The sign is tested before the cast, which would turn a negative number into a huge index.
    // With 8 entries in newNumbers, record 7 takes newNumbers[7], while 8 or 0 gives 0.
    const bool known = o.recordNumber > 0 && static_cast<std::size_t>(o.recordNumber) < newNumbers.size();
    o.recordNumber = known ? newNumbers[static_cast<std::size_t>(o.recordNumber)] : 0;
  }
}

}  // namespace vyr::app
