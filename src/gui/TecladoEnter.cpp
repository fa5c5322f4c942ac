#include "TecladoEnter.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

namespace gui {

namespace {
// The controls the handler moves between: fields, lists and boxes. Text areas, grids and the tab
// bar keep their own use of Enter and the arrows.
bool Navegavel(QWidget* w) {
  if (auto* c = qobject_cast<QComboBox*>(w)) return !c->view()->isVisible();
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w);
}

// The arrows inside a radio group choose its item, as everywhere on the desktop.
bool SetasNavegam(QWidget* w) {
  return Navegavel(w) && !qobject_cast<QRadioButton*>(w);
}

bool Editor(QWidget* w) {
  return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
}

// The field's own background, over whatever look the skin gives fields.
void Colorir(QWidget* w, const QColor& cor) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, cor);
  w->setPalette(p);
  const char* classe = qobject_cast<QComboBox*>(w) ? "QComboBox" : "QLineEdit";
  w->setStyleSheet(QString("%1 { background-color: %2; }").arg(classe, cor.name()));
}

// Moves exactly as Tab and Shift+Tab do: the window's own focus chain, its skipping of hidden and
// disabled controls and of the unchecked buttons of a radio group.
void Mover(QWidget* de, bool adiante) {
  QKeyEvent tab(QEvent::KeyPress, adiante ? Qt::Key_Tab : Qt::Key_Backtab,
                adiante ? Qt::NoModifier : Qt::ShiftModifier);
  QCoreApplication::sendEvent(de, &tab);
}
}  // namespace

TTecladoEnter::TTecladoEnter(QWidget* janela, std::function<void()> fechar)
    : QObject(janela), janela_(janela), fechar_(std::move(fechar)) {
  qApp->installEventFilter(this);
  connect(qApp, &QApplication::focusChanged, this, &TTecladoEnter::FocoMudou);
}

void TTecladoEnter::FocoMudou(QWidget* antes, QWidget* agora) {
  if (antes && antes->window() == janela_ && Editor(antes)) Colorir(antes, Qt::white);
  if (agora && agora->window() == janela_ && Editor(agora))
    Colorir(agora, QApplication::palette().color(QPalette::ToolTipBase));
}

bool TTecladoEnter::eventFilter(QObject* alvo, QEvent* evento) {
  if (evento->type() != QEvent::KeyPress) return false;
  auto* w = qobject_cast<QWidget*>(alvo);
  // A key travels up the parents when a control ignores it: handle it once, at the focused control.
  if (!w || w != QApplication::focusWidget() || w->window() != janela_) return false;
  auto* k = static_cast<QKeyEvent*>(evento);
  if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  return Tecla(w, k->key(), k->text());
}

bool TTecladoEnter::Tecla(QWidget* w, int tecla, const QString& texto) {
  switch (tecla) {
    case Qt::Key_Escape:
      fechar_();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (auto* b = qobject_cast<QAbstractButton*>(w);
          b && !qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w)) {
        b->animateClick();
        return true;
      }
      if (!Navegavel(w)) return false;
      Mover(w, true);
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (!SetasNavegam(w)) return false;
      Mover(w, tecla == Qt::Key_Down);
      return true;
    default:
      break;
  }
  // Automatic skip: once the key is in and the field is full with the caret at its end, the focus
  // moves on. Checked after the key is inserted, so the last character is never lost.
  auto* e = qobject_cast<QLineEdit*>(w);
  if (e && e->maxLength() < 32767 && !texto.isEmpty() && texto.at(0).isPrint()) {
    QPointer<QLineEdit> campo(e);
    QTimer::singleShot(0, this, [campo] {
      if (campo && campo->hasFocus() && campo->text().size() >= campo->maxLength() &&
          campo->cursorPosition() == campo->maxLength())
        Mover(campo, true);
    });
  }
  return false;
}

}  // namespace gui
