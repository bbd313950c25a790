#include "platform/gui/guibridge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QMetaObject>
#include <QThread>
#include <condition_variable>
#include <optional>

#include "platform/guipost.h"
#include "resources/resourceids.h"

namespace vyr::gui {

struct GuiBridge::State {
  std::mutex mutex;
  std::condition_variable answered;
  QPointer<QWidget> owner;
  // Lives on the GUI thread; the target of every queued piece of work. Null once the
  // bridge is gone, so a late post is dropped instead of reaching a dead object.
  QObject* receiver = nullptr;
  bool abandoned = false;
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
  state_->receiver = new QObject;  // created on the GUI thread, so it lives there
  std::weak_ptr<State> weak = state_;

  setGuiPoster([weak](GuiWork work) {
    auto state = weak.lock();
    if (!state) return;
    std::lock_guard lock(state->mutex);
    if (!state->receiver) return;
    // Posting an event is safe from any thread; the work runs in the GUI thread's loop.
    QMetaObject::invokeMethod(state->receiver, std::move(work), Qt::QueuedConnection);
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
      if (state->abandoned || !state->receiver) return safeAnswer(request.kind);
      QMetaObject::invokeMethod(
          state->receiver,
          [weak, pending, request] {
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
          },
          Qt::QueuedConnection);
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
  QObject* receiver;
  {
    std::lock_guard lock(state_->mutex);
    receiver = state_->receiver;
    state_->receiver = nullptr;
  }
  delete receiver;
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
