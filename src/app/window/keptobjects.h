// The database dialogs' side of the in-memory catalogue: the object a list line or an identify
// hit stands for, its current place, and the changes the object detail makes (position,
// deletion, a new object) and a purge makes (new record numbers).
//
// PlotThread writes the solar-system objects' places while it draws and reads every object;
// each read of a place and each change here holds the PLOT mutex, so a chart sees an object
// either before or after a change.
//
// Thread: GUI, except keptPlace (the database thread's fill calls it too).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "chart/catalog.h"
#include "db/querylist.h"
#include "db/tables.h"

namespace vyr::app {

// What a list hands its detail dialog and its Center and Slew: a kept catalogue object, or a
// scratch object of record number and place.
struct ListObject {
  std::int32_t recordNumber = 0;
  float raHours = 0.0f;
  float decDegrees = 0.0f;
  chart::CatalogObject* kept = nullptr;
};

// A kept object with its record number and current place.
ListObject listObjectOf(chart::CatalogObject& object);

// The current place of the kept object with that record number (any thread).
std::optional<db::CurrentPlace> keptPlace(std::int32_t recordNumber);

// The object detail's changes: Update's new place, Delete's display type that no filter
// passes, Add's new object after the last one (false when the catalogue is full). Each asks
// for a chart, whatever the mode, so the change shows at once.
void moveKeptObject(chart::CatalogObject& object, float raHours, float decDegrees);
void markKeptObjectDeleted(chart::CatalogObject& object);
// A recalled object takes its record's display type again.
void restoreKeptObject(chart::CatalogObject& object, const db::ObjectFields& fields);
bool addKeptObject(std::int32_t recordNumber, const db::ObjectFields& fields, float raHours, float decDegrees,
                   chart::Catalogue& cat = chart::catalogue());

// After a purge: each object takes its record's new number (0 when its record was removed);
// newNumbers as the database thread hands them (index: the old number).
void renumberKeptObjects(const std::vector<std::int32_t>& newNumbers, chart::Catalogue& cat = chart::catalogue());

}  // namespace vyr::app
