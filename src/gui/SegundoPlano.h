// The model's work off the GUI thread. A workflow (a send and its consultations may take minutes)
// runs on a worker thread while the GUI thread keeps its event loop: the windows repaint, the wait
// window's clock and the toolkit's timers run. Whatever the worker shows to the user is carried to
// the GUI thread and waited for (NaLinhaDaJanela): while it runs there, the worker stands still, so
// the window may read the model then, and only then.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

class QWidget;

namespace gui {

// Runs `acao` on a worker thread and returns when it ended, its exception raised again here. Meanwhile
// this thread's event loop runs, and the user's input to `janela` (mouse, keyboard, wheel) is
// dropped: nothing else starts while the work runs.
void ExecutarEmSegundoPlano(QWidget* janela, const std::function<void()>& acao);

// True on the thread of the application's event loop.
inline bool NaLinhaDaJanelaAgora() {
  return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs `f` on the GUI thread and returns its result: at once when called there, otherwise posted to
// the GUI thread's loop and waited for. An exception of `f` is raised again in the caller's thread.
template <class F>
auto NaLinhaDaJanela(F&& f) -> decltype(f()) {
  using R = decltype(f());
  if (NaLinhaDaJanelaAgora()) return f();
  std::exception_ptr erro;
  if constexpr (std::is_void_v<R>) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
          try {
            f();
          } catch (...) {
            erro = std::current_exception();
          }
        },
        Qt::BlockingQueuedConnection);
    if (erro) std::rethrow_exception(erro);
  } else {
    std::optional<R> r;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [&] {
          try {
            r.emplace(f());
          } catch (...) {
            erro = std::current_exception();
          }
        },
        Qt::BlockingQueuedConnection);
    if (erro) std::rethrow_exception(erro);
    return std::move(*r);
  }
}

}  // namespace gui
