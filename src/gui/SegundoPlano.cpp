#include "SegundoPlano.h"

#include <QEvent>
#include <QEventLoop>
#include <QWidget>
#include <thread>

namespace gui {

namespace {

// Drops the user's input to one window (and its children) while it lives.
class TBloqueioEntrada : public QObject {
 public:
  explicit TBloqueioEntrada(QWidget* janela) : janela_(janela) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~TBloqueioEntrada() override { QCoreApplication::instance()->removeEventFilter(this); }
  TBloqueioEntrada(const TBloqueioEntrada&) = delete;
  TBloqueioEntrada& operator=(const TBloqueioEntrada&) = delete;

  bool eventFilter(QObject* alvo, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut:
      case QEvent::Wheel:
        break;
      default:
        return false;
    }
    return janela_ && alvo->isWidgetType() && static_cast<QWidget*>(alvo)->window() == janela_;
  }

 private:
  QWidget* janela_;
};

}  // namespace

void ExecutarEmSegundoPlano(QWidget* janela, const std::function<void()>& acao) {
  TBloqueioEntrada bloqueio(janela);
  QEventLoop laco;
  std::exception_ptr erro;
  std::thread trabalho([&] {
    try {
      acao();
    } catch (...) {
      erro = std::current_exception();
    }
    // Posted to the loop's thread: it ends the loop even if the action ended before the loop began.
    QMetaObject::invokeMethod(&laco, &QEventLoop::quit, Qt::QueuedConnection);
  });
  laco.exec();
  trabalho.join();
  if (erro) std::rethrow_exception(erro);
}

}  // namespace gui
