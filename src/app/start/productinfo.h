// The product-information dialog (65100). During start-up it is the splash: it closes as soon
// as the catalogue loader has ended (catalogueLoaded(), a notice the loader posts to the GUI
// thread), at once when that came before the splash was shown; on the first run it waits for
// Ok as well, and Ok pressed before the load has ended keeps it until the load ends. After
// start-up it is a plain box.
//
// Thread: GUI only.
#pragma once

#include <QDialog>

namespace vyr::app {

class ProductInfoDialog : public QDialog {
  Q_OBJECT
 public:
  // catalogueLoadedAlready: the loader's notice came before the dialog was made.
  ProductInfoDialog(QWidget* owner, bool startupPhase, bool firstRun, bool catalogueLoadedAlready = false);

  bool splash() const { return startupPhase_; }

  // The loader's notice: the catalogue is in memory.
  void catalogueLoaded();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void onOk();
  // Closes the splash once the load has ended and, on the first run, Ok was pressed.
  void closeWhenDone();

  bool startupPhase_;
  bool firstRun_;
  bool loaded_;
  bool okPressed_ = false;
};

// The program icon (resource 1000).
QIcon programIcon();

}  // namespace vyr::app
