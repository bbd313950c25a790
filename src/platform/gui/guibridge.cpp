#include "platform/gui/guibridge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/guipost.h"
#include "resources/resourceids.h"

namespace vyr::gui {

struct GuiBridge::State {
  std::mutex mutex;
  std::condition_variable answered;
  QPointer<QWidget> owner;
  // Work waiting for the GUI thread. The hand-over itself is this deque under the plain mutex
  // (the sanitizers see every one); the event counter only wakes the GUI thread, whose notifier
  // then drains the deque. An idle program thus sleeps until work comes.
  std::deque<GuiWork> work;
  int wakeFd = -1;
  // Lives on the GUI thread; null once the bridge is gone, so a late post is dropped.
  QSocketNotifier* notifier = nullptr;
  bool abandoned = false;

  // Queues work and wakes the GUI thread; false when the bridge is gone. Called under mutex.
  bool enqueue(GuiWork item) {
    if (!notifier) return false;
    work.push_back(std::move(item));
    const std::uint64_t one = 1;
    // The counter only fails to grow when it is already far from zero, so a wake-up is due anyway.
    while (::write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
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
  state_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Created on the GUI thread, so it fires there.
  state_->notifier = new QSocketNotifier(static_cast<qintptr>(state_->wakeFd), QSocketNotifier::Read);
  QObject::connect(state_->notifier, &QSocketNotifier::activated, [weak] {
    auto state = weak.lock();
    if (!state) return;
    // Taking the count first: work posted from here on wakes the thread again.
    std::uint64_t count = 0;
    while (::read(state->wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
    }
    // One item at a time: a box may run a nested loop that drains the rest.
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
  QSocketNotifier* notifier;
  std::deque<GuiWork> dropped;
  {
    std::lock_guard lock(state_->mutex);
    notifier = state_->notifier;
    state_->notifier = nullptr;
    dropped.swap(state_->work);
  }
  delete notifier;
  ::close(state_->wakeFd);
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
