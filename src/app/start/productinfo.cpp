/*
 * Builds the product box and, during start-up, decides when it may go. The loader's notice, the Ok
 * button and the show event lead to closeWhenDone(), which looks at the recorded flags, so notice
 * and Ok may come in either order. After start-up Ok closes the box directly, and closing the
 * window passes the flags by in both cases.
 */
#include "app/start/productinfo.h"

#include <QCloseEvent>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "resources/programicon.xpm"
#include "resources/resourceids.h"

namespace vyr::app {

// QPixmap needs the GUI application object, so this cannot be called before that exists.
QIcon programIcon() { return QIcon(QPixmap(kProgramIconXpm)); }

ProductInfoDialog::ProductInfoDialog(QWidget* owner, bool startupPhase, bool firstRun, bool catalogueLoadedAlready)
    : QDialog(owner), startupPhase_(startupPhase), firstRun_(firstRun), loaded_(catalogueLoadedAlready) {
  setObjectName(QString::number(res::IDD_PRODUCT_INFO));
  setWindowTitle(QString::fromUtf8(res::kProductBanner));
  setModal(true);

  auto* layout = new QVBoxLayout(this);
  auto* icon = new QLabel(this);
  icon->setPixmap(QPixmap(kProgramIconXpm));
  icon->setAlignment(Qt::AlignHCenter);
  layout->addWidget(icon);

  auto* banner = new QLabel(QString::fromUtf8(res::kProductBanner), this);
  QFont bannerFont(QStringLiteral("Helvetica"));
  bannerFont.setPointSize(20);
  banner->setFont(bannerFont);
  banner->setAlignment(Qt::AlignHCenter);
  banner->setObjectName(QStringLiteral("banner"));
  layout->addWidget(banner);

  for (const char* line : {"A planetarium and observing assistant for amateur astronomers",
                           "Written by the Vyrlume developers",
                           "Free software: see the LICENSE file that came with the program",
                           "Questions and reports: the project's issue tracker"}) {
    auto* text = new QLabel(QString::fromUtf8(line), this);
    text->setAlignment(Qt::AlignHCenter);
    layout->addWidget(text);
  }

  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName(QString::number(res::DID_OK));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &ProductInfoDialog::onOk);
  layout->addWidget(ok, 0, Qt::AlignHCenter);

}

void ProductInfoDialog::catalogueLoaded() {
  loaded_ = true;
  // While the dialog is hidden only the flag is set; showEvent() acts on it later.
  if (isVisible()) closeWhenDone();
}

void ProductInfoDialog::closeWhenDone() {
  // Outside start-up a late notice from the loader must not close a box the user opened.
  if (!startupPhase_ || !loaded_) return;
  // On a first run with the load finished first, the splash stays here until onOk() sets
  // okPressed_ and calls again.
  if (firstRun_ && !okPressed_) return;
  accept();
}

void ProductInfoDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Loaded before the splash was shown: it goes at once, from the loop exec() runs.
  if (startupPhase_ && loaded_)
    QMetaObject::invokeMethod(this, &ProductInfoDialog::closeWhenDone, Qt::QueuedConnection);
}

void ProductInfoDialog::onOk() {
  if (!startupPhase_) {
    accept();
    return;
  }
  // Pressed while the catalogue still loads: the splash stays until the loader's notice.
  okPressed_ = true;
  closeWhenDone();
}

void ProductInfoDialog::keyPressEvent(QKeyEvent* event) {
  // Esc's cancel does nothing here; Enter still presses the default button.
  if (event->key() == Qt::Key_Escape) {
    // QDialog's own handler would reject the dialog on Esc; accepting the event also keeps it from
    // passing to the parent.
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

void ProductInfoDialog::closeEvent(QCloseEvent* event) {
  // Closed from the system menu: at once, loaded or not.
  event->accept();
  // Ends exec() with Rejected, where a splash that ran its course gives Accepted.
  done(QDialog::Rejected);
}

}  // namespace vyr::app
