// The window system's side of the platform layer: real message boxes (QMessageBox with the
// program's titles, buttons, icons and alarms) and posting work to the GUI thread.
//
//   vyr::gui::GuiBridge bridge;        // on the GUI thread, after QApplication exists
//   bridge.setBoxOwner(clientWidget);  // boxes are owned by the chart window
//   ...
//   bridge.abandonPendingBoxes();      // before joining workers that may be waiting on a box
//
// A box asked for on the GUI thread runs there at once (modal). A box asked for on a worker
// is shown on the GUI thread while the worker waits for the answer; once the bridge has
// abandoned pending boxes (at shutdown) a worker's box is answered with its safe button
// (Ok, or No for a confirmation) so that no thread waits on a window that will never come.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <mutex>

#include "platform/messagebox.h"

namespace vyr::gui {

class GuiBridge {
 public:
  GuiBridge();   // installs the box handler and the GUI poster
  ~GuiBridge();  // restores the plain fallbacks; pending worker boxes get their safe answer
  GuiBridge(const GuiBridge&) = delete;
  GuiBridge& operator=(const GuiBridge&) = delete;

  void setBoxOwner(QWidget* owner);
  // Any thread.
  void abandonPendingBoxes();

  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Shows one box on the GUI thread and returns the answer (used by the bridge; exposed so
// the dialogs of the program can show a box with a given owner directly).
BoxAnswer showBoxNow(const BoxRequest& request, QWidget* owner);

// The safe answer of a box that nobody can see.
BoxAnswer safeAnswer(BoxKind kind);

}  // namespace vyr::gui
