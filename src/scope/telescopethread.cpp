#include "scope/telescopethread.h"

#include <array>
#include <thread>

#include "settings/settings.h"
#include "platform/critsec.h"
#include "platform/messagebox.h"
#include "platform/messages.h"
#include "platform/msgqueue.h"
#include "platform/semaphores.h"
#include "platform/workers.h"
#include "scope/report.h"
#include "scope/serialport.h"
#include "scope/telescopehooks.h"

namespace vyr::scope {
namespace {

std::mutex& reportMutex() {
  static std::mutex m;
  return m;
}

std::string& reportText() {
  static std::string text;
  return text;
}

void setReport(std::string_view text) {
  std::lock_guard lock(reportMutex());
  reportText().assign(text);
}

std::string portNameInMemory() { return settings::settingsSnapshot().site.telescopePort; }

// One whole report line: hand it to the chart.
void takeReport(std::string_view text) {
  // The status line shows the report while it is drawn: in Telescope mode a new one waits
  // until the last chart has drawn it. In other modes nothing draws it, and waiting would
  // hold every report, and every command behind it, for the full time-out.
  if (chartFollowsTelescope()) {
    semaphores().vlog.wait();
    semaphores().vlog.reset();
  }
  setReport(text);
  // A damaged report keeps the position of the last good one.
  if (const auto at = parseReportPosition(text)) setTelescopePosition(at->raHours, at->decDegrees);
  if (chartFollowsTelescope()) workerQueues().plot.post(UM_REDRAW);
}

// The loop from the port's set-up to UM_QUIT. Returns true when the device vanished.
bool serve(MessageQueue& queue, SerialPort& port) {
  ReportLine line;
  std::array<std::uint8_t, kReadChunk> received;
  for (int last = 0; last != UM_QUIT; last = queue.tryGet().value_or(0)) {
    if (last == UM_SEND) {
      const KeyCodes command = telescopeCommand().get();
      SerialPort::Transfer put;
      {
        CriticalSection guard;
        put = port.write(command);
      }
      // Posted even when the write failed, so that no composer waits for a port that is gone.
      semaphores().c14.post();
      if (put.vanished) return true;
    }
    SerialPort::Transfer got;
    {
      CriticalSection guard;
      got = port.read(received);
    }
    if (got.vanished) return true;
    for (std::size_t i = 0; i < got.bytes; ++i) {
      if (!line.add(received[i])) continue;
      takeReport(line.text());
      line.clear();
    }
    std::this_thread::sleep_for(kPollPeriod);
  }
  return false;
}

}  // namespace

TelescopeCommand& telescopeCommand() {
  static TelescopeCommand command;
  return command;
}

std::string telescopeReport() {
  std::lock_guard lock(reportMutex());
  return reportText();
}

// Runs on TelescopeThread.
void telescopeThread() {
  MessageQueue queue;
  QueueSlotGuard published(workerQueues().telescope, queue);
  const std::string portName = portNameInMemory();
  SerialPort port;
  if (!port.open(portName)) {
    errorBox(kUnableToOpen + portName);
    return;
  }
  if (!port.setup()) {
    errorBox(kUnableToSetup + portName);
    return;
  }
  showPortOpen(true);
  // Until the first report the telescope is taken to point at the chart's meridian, at the
  // south pole.
  setTelescopePosition(chartCentreRaHours(), -90.0f);
  changeChartMode(ChartModeChange::FollowTelescope);

  const bool vanished = serve(queue, port);
  showPortOpen(false);
  port.close();
  if (vanished) {
    // As a Disconnect would: the chart leaves Telescope mode at the last position.
    changeChartMode(ChartModeChange::ClockAtTelescope);
    errorBox(kConnectionLost + portName);
  }
}

}  // namespace vyr::scope
