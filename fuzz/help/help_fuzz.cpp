// Random help files through the help reader: any bytes give panels with numeric ids and
// texts taken from within the file, never a crash or a hang.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

#include "platform/gui/helpwindow.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  const QList<vyr::gui::HelpPanel> panels = vyr::gui::parseHelpPanels(text);
  for (const vyr::gui::HelpPanel& p : panels) {
    if (p.id < 0 || p.html.size() > text.size()) std::abort();
  }
  return 0;
}
