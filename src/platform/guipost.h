// Worker threads never touch a widget: they hand work to the GUI thread through this hook
// (invalidate the chart, check a menu item, fill a list). The window layer installs the
// poster; without one (tools, core tests) the work runs at once on the posting thread.
#pragma once

#include <functional>

namespace vyr {

using GuiWork = std::function<void()>;
using GuiPoster = std::function<void(GuiWork)>;

// Returns the previous poster; nullptr restores running the work in place.
GuiPoster setGuiPoster(GuiPoster poster);
// Any thread: runs the work on the GUI thread later, without waiting for it.
void postToGui(GuiWork work);

}  // namespace vyr
