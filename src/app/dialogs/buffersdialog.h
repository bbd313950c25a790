// The "Vyrlume Setup Buffers" dialog (IDD_BUFFERS): the number of catalogue buffers the next
// start allocates (entry IDC_BUFFERS_ALLOCATED, the "Objects" setting), beside the records the
// catalogue loader read (IDC_BUFFERS_TOTAL) and those that passed the load filter
// (IDC_BUFFERS_REQUESTED).
//
// Ok stores a count of kMinObjectBuffers to kMaxObjectBuffers, closes and says a restart is
// needed. Any other entry (nothing, letters, 0, a negative or a huge number) would keep the
// next start from loading a catalogue, so the stored count stays, the dialog says so and
// stays open. The buffer of this run keeps its size either way.
//
// Thread: GUI only.
#pragma once

#include "app/dialogs/modelessdialog.h"

namespace vyr::app {

class BuffersDialog : public ModelessDialog {
 public:
  explicit BuffersDialog(QWidget* owner);

 private:
  void onOk();

  QLineEdit* allocated_;
};

}  // namespace vyr::app
