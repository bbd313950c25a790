#include "app/database/databasewiring.h"

#include "app/window/identifylist.h"
#include "app/window/keptobjects.h"
#include "app/database/selectionlist.h"
#include "db/databasethread.h"
#include "platform/guipost.h"

namespace vyr::app {

void installDatabaseDialogs(ChartWindow* window) {
  installIdentifyList(window);
  // Posted before the purge shows its result, and run while it still holds DatabaseBusy: no
  // list, detail or fill reads a record number in between. The identify list keeps
  // catalogue objects and so follows; the selection list's numbers would be stale.
  db::setPurgeRenumberHook([](const std::vector<std::int32_t>& newNumbers) {
    postToGui([newNumbers] {
      renumberKeptObjects(newNumbers);
      SelectionList::closeCurrent();
    });
  });
}

}  // namespace vyr::app
