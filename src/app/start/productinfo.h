// The product-information dialog (65100). During start-up it is the splash: a one-second
// timer closes it once the catalogue has loaded (unless this is the first run, when it waits
// for Ok), and Ok first waits for the loader. After start-up it is a plain box.
//
// Thread: GUI only.
#pragma once

#include <QDialog>
#include <QTimer>
#include <functional>

namespace vyr::app {

class ProductInfoDialog : public QDialog {
  Q_OBJECT
 public:
  // waitForLoader blocks until CatalogLoaderThread has ended; used only while startupPhase.
  ProductInfoDialog(QWidget* owner, bool startupPhase, bool firstRun, std::function<void()> waitForLoader);

  bool splash() const { return startupPhase_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void onTimer();
  void onOk();

  bool startupPhase_;
  bool firstRun_;
  std::function<void()> waitForLoader_;
  QTimer timer_;
};

// The program icon (resource 1000).
QIcon programIcon();

}  // namespace vyr::app
