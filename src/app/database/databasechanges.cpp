/*
 * Passes object and log changes from the code that announces them to each follower, through the
 * signals of one shared object made on first use.
 */
#include "app/database/databasechanges.h"

namespace vyr::app {

DatabaseChanges& databaseChanges() {
  static DatabaseChanges changes;
  return changes;
}

void followObjectChanges(QObject* follower, std::function<void(const ObjectChange&)> follow) {
  QObject::connect(&databaseChanges(), &DatabaseChanges::objectChanged, follower, std::move(follow));
}

void followLogChanges(QObject* follower, std::function<void(const LogChange&)> follow) {
  QObject::connect(&databaseChanges(), &DatabaseChanges::logChanged, follower, std::move(follow));
}

// On the GUI thread the followers run before this returns, so `change` may be a temporary.
void announceObjectChange(const ObjectChange& change) { emit databaseChanges().objectChanged(change); }
void announceLogChange(const LogChange& change) { emit databaseChanges().logChanged(change); }

}  // namespace vyr::app
