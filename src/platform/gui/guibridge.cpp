#include "platform/gui/guibridge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QMetaObject>
#include <QThread>
#include <QTimer>
#include <deque>
#include <condition_variable>
#include <optional>

#include "platform/guipost.h"
#include "resources/resourceids.h"

namespace vyr::gui {

struct GuiBridge::State {
  std::mutex mutex;
  std::condition_variable answered;
  QPointer<QWidget> owner;
  // Work waiting for the GUI thread. A timer on the GUI thread drains it: the hand-over is a
  // plain mutex, so no cross-thread call into the window system is needed (and the sanitizers
  // see every hand-over).
  std::deque<GuiWork> work;
  // Lives on the GUI thread; null once the bridge is gone, so a late post is dropped.
  QTimer* pump = nullptr;
  bool abandoned = false;

  // Queues work; false when the bridge is gone.
  bool enqueue(GuiWork item) {
    if (!pump) return false;
    work.push_back(std::move(item));
    return true;
  }
};

namespace {

bool onGuiThread() {
  return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// One worker's box on its way to the GUI thread and its answer on the way back.
struct PendingBox {
  std::optional<BoxAnswer> answer;
};

}  // namespace

BoxAnswer safeAnswer(BoxKind kind) {
  switch (kind) {
    case BoxKind::Information: return BoxAnswer::Enter;
    case BoxKind::Warning: return BoxAnswer::No;
    default: return BoxAnswer::Ok;
  }
}

BoxAnswer showBoxNow(const BoxRequest& request, QWidget* owner) {
  QMessageBox box(owner);
  box.setObjectName(QString::number(request.kind == BoxKind::FirstRun ? res::ID_FIRST_RUN_BOX
                                                                      : res::ID_MESSAGE_BOX));
  box.setWindowTitle(QString::fromStdString(request.title));
  box.setText(QString::fromStdString(request.text));
  box.setProperty("vyrBoxKind", static_cast<int>(request.kind));
  [[maybe_unused]] QAbstractButton* enter = nullptr;
  QAbstractButton* yes = nullptr;
  switch (request.kind) {
    case BoxKind::Information: {
      box.setIcon(QMessageBox::Information);
      QPushButton* enterButton = box.addButton(QStringLiteral("Enter"), QMessageBox::AcceptRole);
      box.setDefaultButton(enterButton);
      enter = enterButton;
      break;
    }
    case BoxKind::Warning:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
      yes = box.button(QMessageBox::Yes);
      box.setDefaultButton(QMessageBox::Yes);
      break;
    case BoxKind::Error:
    case BoxKind::ErrorWithCode:
      box.setIcon(QMessageBox::Critical);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case BoxKind::FirstRun:
      box.setIcon(QMessageBox::Information);
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  // Every box but the first-run box sounds its alarm first.
  if (request.kind != BoxKind::FirstRun) QApplication::beep();
  box.exec();
  if (request.kind == BoxKind::Warning) return box.clickedButton() == yes ? BoxAnswer::Yes : BoxAnswer::No;
  if (request.kind == BoxKind::Information) return BoxAnswer::Enter;
  return BoxAnswer::Ok;
}

GuiBridge::GuiBridge() : state_(std::make_shared<State>()) {
  std::weak_ptr<State> weak = state_;
  state_->pump = new QTimer;  // created on the GUI thread, so it fires there
  state_->pump->setInterval(10);
  QObject::connect(state_->pump, &QTimer::timeout, [weak] {
    auto state = weak.lock();
    if (!state) return;
    // One item at a time: a box may run a nested loop that fires this timer again.
    while (true) {
      GuiWork item;
      {
        std::lock_guard lock(state->mutex);
        if (state->work.empty()) return;
        item = std::move(state->work.front());
        state->work.pop_front();
      }
      if (item) item();
    }
  });
  state_->pump->start();

  setGuiPoster([weak](GuiWork work) {
    auto state = weak.lock();
    if (!state) return;
    std::lock_guard lock(state->mutex);
    state->enqueue(std::move(work));
  });

  setMessageBoxHandler([weak](const BoxRequest& request) -> BoxAnswer {
    auto state = weak.lock();
    if (!state) return safeAnswer(request.kind);
    if (onGuiThread()) {
      QWidget* owner;
      {
        std::lock_guard lock(state->mutex);
        owner = state->owner.data();
      }
      return showBoxNow(request, owner);
    }
    auto pending = std::make_shared<PendingBox>();
    {
      std::lock_guard lock(state->mutex);
      if (state->abandoned) return safeAnswer(request.kind);
      const bool queued = state->enqueue([weak, pending, request] {
            auto s = weak.lock();
            if (!s) return;
            QWidget* owner;
            {
              std::lock_guard guard(s->mutex);
              if (s->abandoned) return;
              owner = s->owner.data();
            }
            const BoxAnswer answer = showBoxNow(request, owner);
            std::lock_guard guard(s->mutex);
            pending->answer = answer;
            s->answered.notify_all();
          });
      if (!queued) return safeAnswer(request.kind);
    }
    std::unique_lock lock(state->mutex);
    state->answered.wait(lock, [&] { return pending->answer.has_value() || state->abandoned; });
    return pending->answer.value_or(safeAnswer(request.kind));
  });
}

GuiBridge::~GuiBridge() {
  setMessageBoxHandler(nullptr);
  setGuiPoster(nullptr);
  abandonPendingBoxes();
  QTimer* pump;
  std::deque<GuiWork> dropped;
  {
    std::lock_guard lock(state_->mutex);
    pump = state_->pump;
    state_->pump = nullptr;
    dropped.swap(state_->work);
  }
  delete pump;
}

void GuiBridge::setBoxOwner(QWidget* owner) {
  std::lock_guard lock(state_->mutex);
  state_->owner = owner;
}

void GuiBridge::abandonPendingBoxes() {
  std::lock_guard lock(state_->mutex);
  state_->abandoned = true;
  state_->answered.notify_all();
}

}  // namespace vyr::gui
