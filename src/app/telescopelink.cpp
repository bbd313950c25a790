#include "app/telescopelink.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>

#include "app/menutree.h"
#include "app/programthreads.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/semaphores.h"
#include "platform/workers.h"
#include "resources/resourceids.h"
#include "scope/telescopethread.h"
#include "settings/settings.h"

namespace vyr::app {

TelescopeSequences& telescopeSequences() {
  static TelescopeSequences sequences;
  return sequences;
}

bool telescopePortOpens(const std::string& port) {
  const auto device = settings::serialDevicePath(port);
  if (!device) return false;
  // Opened only to see that it is there: no controlling terminal, no wait for a carrier.
  const int fd = ::open(device->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool connectTelescope(MainMenu& menu) {
  if (telescopeRunning()) return false;
  const std::string port = settings::programSettings().site.telescopePort;
  if (!telescopePortOpens(port)) {
    errorBox("Unable to Open " + port);
    return false;
  }
  startTelescopeThread();
  // The menu offers the telescope's commands only once the thread takes them: a command
  // posted before its queue is published would be lost.
  while (!workerQueues().telescope.published() && telescopeRunning())
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  showTelescopeConnected(menu, true);
  return true;
}

void sendTelescopeCommand(std::vector<std::uint8_t> bytes) {
  EventSemaphore& written = semaphores().c14;
  written.wait();
  written.reset();
  scope::telescopeCommand().set(std::move(bytes));
  workerQueues().telescope.post(UM_SEND);
}

void disconnectTelescope(MainMenu& menu) {
  stopTelescopeThread();
  // The thread ends within one poll of its loop. A box it shows meanwhile is shown by this
  // thread, so keep serving that while waiting (the user's own input waits).
  while (telescopeRunning()) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  programThreads().telescope.join();
  showTelescopeConnected(menu, false);
}

void showTelescopeConnected(MainMenu& menu, bool connected) {
  for (const int id : {res::IDM_TELESCOPE_MODE, res::IDM_BEGIN, res::IDM_ALIGN, res::IDM_SLEW, res::IDM_END,
                       res::IDM_DISCONNECT})
    menu.setEnabled(id, connected);
  menu.setEnabled(res::IDM_CONNECT, !connected);
  menu.setEnabled(res::IDM_TELESCOPE_SETUP, false);
}

}  // namespace vyr::app
