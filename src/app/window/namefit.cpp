#include "app/window/namefit.h"

#include "app/window/menutree.h"
#include "platform/messages.h"
#include "platform/workers.h"
#include "resources/resourceids.h"
#include "settings/settings.h"

namespace vyr::app {

void nameFitCommand(MainMenu& menu) {
  const bool on = !settings::programSettings().nameFit;
  settings::writeNameFit(on);  // a failed write is reported on standard output; it acts anyway
  menu.setChecked(res::IDM_NAME_FIT, on);
  workerQueues().plot.post(UM_REDRAW);
}

}  // namespace vyr::app
