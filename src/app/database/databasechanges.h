// What the detail dialogs changed, announced to the open lists and dialogs so that they show
// it at once: a renamed, moved, deleted or recalled object, and a changed, deleted or
// recalled observation. Each follower is tied to a QObject and forgotten with it.
//
//   followObjectChanges(this, [this](const ObjectChange& c) { showLine(c.recordNumber, c.fields); });
//   announceObjectChange({recordNumber, fields, false});   // after a successful write
//
// Thread: GUI only.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>

#include "db/tables.h"

namespace vyr::app {

struct ObjectChange {
  std::int32_t recordNumber;
  db::ObjectFields fields;  // as written
  bool deleted;
};
struct LogChange {
  long recordNumber;
  db::LogFields fields;  // as written
  bool deleted;
};

class DatabaseChanges : public QObject {
  Q_OBJECT
 signals:
  void objectChanged(const vyr::app::ObjectChange& change);
  void logChanged(const vyr::app::LogChange& change);
};

DatabaseChanges& databaseChanges();

void followObjectChanges(QObject* follower, std::function<void(const ObjectChange&)> follow);
void followLogChanges(QObject* follower, std::function<void(const LogChange&)> follow);
void announceObjectChange(const ObjectChange& change);
void announceLogChange(const LogChange& change);

}  // namespace vyr::app
