/*
 * Pairs model controls with Qt widgets by recording closures. The update closures, in
 * `atualizacoes_`, copy a control's state into its widget. The selection closures, in `selecoes_`,
 * are recorded for text fields only. The widgets' signals are also connected so that what the user
 * does reaches the model. `Atualizar` runs every update closure in the order the pairings were
 * made, with `atualizando_` set, so signals raised by those writes are dropped in `Enviar` and in
 * the text handler. The closures hold references to model controls and raw widget pointers, so
 * both must stay alive as long as `Atualizar` and `AplicarSelecoes` are called.
 */
#include "Espelho.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

namespace gui {

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// `isHidden()` equal to the wanted visibility means the two disagree. For example, a hidden widget
// with `visivel` true gets `setVisible(true)`. Writing only on a change avoids needless show and
// hide events.
void Visivel(QWidget* w, bool visivel) {
  if (w->isHidden() == visivel) w->setVisible(visivel);
}

// `WA_ForceDisabled` is set only by the widget's own `setEnabled(false)`. So an attribute equal to
// `habilitado` is a mismatch, and only then is the flag written.
void Habilitado(QWidget* w, bool habilitado) {
  // Only the control's own state: a control inside a disabled group keeps its own flag.
  if (w->testAttribute(Qt::WA_ForceDisabled) == habilitado) w->setEnabled(habilitado);
}

// Writes only on a change, so an unchanged caption causes no relayout or repaint.
void Texto(QAbstractButton* w, const std::string& s) {
  if (w->text() != Q(s)) w->setText(Q(s));
}
}  // namespace

void TEspelho::Comum(app::TControle& m, QWidget* w) {
  w->setObjectName(Q(m.Name));
  // Comum's closure is pushed before the type-specific one, so enabled and visible are written
  // first on every pass.
  atualizacoes_.push_back([&m, w] {
    Habilitado(w, m.Enabled);
    Visivel(w, m.Visible);
  });
}

void TEspelho::Caixa(app::TCheckBox& m, QCheckBox* w) {
  Comum(m, w);
  atualizacoes_.push_back([&m, w] {
    Texto(w, m.Caption);
    if (w->isChecked() != m.Checked()) w->setChecked(m.Checked());
  });
  // `toggled` also fires when the update closure calls `setChecked`; `Enviar` drops that case
  // because `atualizando_` is then true.
  QObject::connect(w, &QCheckBox::toggled, w,
                   [this, &m](bool marcada) { Enviar([&m, marcada] { m.SetChecked(marcada); }); });
}

void TEspelho::Campo(app::TEdit& m, QLineEdit* w, QLabel* rotulo) {
  Comum(m, w);
  if (rotulo) rotulo->setBuddy(w);
  // Shared by the selection closure across passes, so `selectAll` runs only when `SelectAll` goes
  // from false to true. With true on two passes it selects once; after a false pass, a true pass
  // selects again.
  auto selecionado = std::make_shared<bool>(false);
  atualizacoes_.push_back([&m, w, rotulo] {
    if (w->text() != Q(m.Text)) w->setText(Q(m.Text));
    // A length of zero or less falls back to 32767.
    w->setMaxLength(m.MaxLength > 0 ? m.MaxLength : 32767);
    w->setEchoMode(m.Password ? QLineEdit::Password : QLineEdit::Normal);
    w->setReadOnly(m.ReadOnly);
    if (rotulo) {
      if (rotulo->text() != Q(m.Caption)) rotulo->setText(Q(m.Caption));
      Visivel(rotulo, m.Visible);
    }
  });
  // The whole text is selected once each time the model asks for it.
  selecoes_.push_back([&m, w, selecionado] {
    if (m.SelectAll && !*selecionado) w->selectAll();
    *selecionado = m.SelectAll;
  });
  // Typing only changes the text; no handler runs on it.
  QObject::connect(w, &QLineEdit::textEdited, w, [this, &m](const QString& t) {
    // `textEdited` is raised by user edits, not by `setText`. The text is stored straight into the
    // model, not forwarded, so no model code runs and no mirroring follows.
    if (!atualizando_) m.Text = t.toStdString();
  });
}

void TEspelho::Rotulo(app::TLabel& m, QLabel* w) {
  Comum(m, w);
  atualizacoes_.push_back([&m, w] {
    if (w->text() != Q(m.Caption)) w->setText(Q(m.Caption));
  });
}

void TEspelho::Controle(app::TControle& m, QWidget* w) {
  Comum(m, w);
  atualizacoes_.push_back([&m, w] {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) Texto(b, m.Caption);
    if (auto* g = qobject_cast<QGroupBox*>(w); g && g->title() != Q(m.Caption)) g->setTitle(Q(m.Caption));
  });
}

void TEspelho::Grupo(app::TRadioGroup& m, QGroupBox* w, QButtonGroup* itens) {
  Controle(m, w);
  atualizacoes_.push_back([&m, itens] {
    const auto botoes = itens->buttons();
    // Stops at the shorter of the item list and the button list. Item i goes to the button
    // registered with id i, which is checked only when i equals `ItemIndex`.
    for (int i = 0; i < static_cast<int>(m.Items.size()) && i < botoes.size(); ++i) {
      QAbstractButton* b = itens->button(i);
      Texto(b, m.Items[i]);
      if (b->isChecked() != (i == m.ItemIndex)) b->setChecked(i == m.ItemIndex);
    }
  });
  // The clicked button's id becomes `ItemIndex`, so the ids must match the item positions.
  QObject::connect(itens, &QButtonGroup::idClicked, w,
                   [this, &m](int id) { Enviar([&m, id] { m.ItemIndex = id; }); });
}

void TEspelho::Lista(app::TComboBox& m, QComboBox* w, QLabel* rotulo) {
  Comum(m, w);
  if (rotulo) rotulo->setBuddy(w);
  atualizacoes_.push_back([&m, w, rotulo] {
    QStringList itens;
    for (const auto& i : m.Items) itens << Q(i);
    QStringList atuais;
    for (int i = 0; i < w->count(); ++i) atuais << w->itemText(i);
    // The list is rebuilt only when the texts differ, because `clear` also resets the current
    // index. The index is therefore written after the rebuild.
    if (atuais != itens) {
      w->clear();
      w->addItems(itens);
    }
    if (w->currentIndex() != m.ItemIndex) w->setCurrentIndex(m.ItemIndex);
    if (rotulo) {
      if (rotulo->text() != Q(m.Caption)) rotulo->setText(Q(m.Caption));
      Visivel(rotulo, m.Visible);
    }
  });
  // `activated` comes from the user's choice only; `setCurrentIndex` in the update does not raise
  // it.
  QObject::connect(w, &QComboBox::activated, w, [this, &m](int i) { Enviar([&m, i] { m.ItemIndex = i; }); });
}

void TEspelho::Memo(app::TMemo& m, QPlainTextEdit* w) {
  Comum(m, w);
  // Lines are appended as the model adds them; a cleared memo starts again.
  auto mostradas = std::make_shared<size_t>(0);
  atualizacoes_.push_back([&m, w, mostradas] {
    const auto& linhas = m.Lines();
    if (linhas.size() < *mostradas) {
      w->clear();
      *mostradas = 0;
    }
    for (; *mostradas < linhas.size(); ++*mostradas) w->appendPlainText(Q(linhas[*mostradas]));
  });
}

void TEspelho::Paginas(app::TPageControl& m, QTabWidget* w) {
  Comum(m, w);
  // Model tab i is paired with widget page i, so the pages must have been added in the model's tab
  // order. Each closure keeps its own i.
  for (int i = 0; i < static_cast<int>(m.Tabs.size()); ++i) {
    app::TTabSheet& aba = *m.Tabs[i];
    w->widget(i)->setObjectName(Q(aba.Name));
    atualizacoes_.push_back([&aba, w, i] {
      if (w->tabText(i) != Q(aba.Caption)) w->setTabText(i, Q(aba.Caption));
      if (w->isTabVisible(i) != aba.TabVisible) w->setTabVisible(i, aba.TabVisible);
      if (w->isTabEnabled(i) != aba.Enabled) w->setTabEnabled(i, aba.Enabled);
    });
  }
  // Runs after every tab's visibility and enabled state are written, so a tab made visible in the
  // same pass can be selected.
  atualizacoes_.push_back([&m, w] {
    if (w->currentIndex() != m.ActivePage) w->setCurrentIndex(m.ActivePage);
  });
  // `currentChanged` also fires from the update's `setCurrentIndex` and when tabs are hidden;
  // during `Atualizar` those are dropped by `Enviar`.
  QObject::connect(w, &QTabWidget::currentChanged, w,
                   [this, &m](int i) { Enviar([&m, i] { m.ActivePage = i; }); });
}

void TEspelho::Status(app::TStatusBar& m, QStatusBar* w, const std::array<QLabel*, 4>& paineis) {
  Comum(m, w);
  atualizacoes_.push_back([&m, paineis] {
    // Exactly four panels; each label's tooltip repeats its text.
    for (int i = 0; i < 4; ++i)
      if (paineis[i]->text() != Q(m.Panels[i])) {
        paineis[i]->setText(Q(m.Panels[i]));
        paineis[i]->setToolTip(Q(m.Panels[i]));
      }
  });
}

void TEspelho::Atualizar() {
  // What the widgets signal while they are being written is not the user's doing.
  atualizando_ = true;
  for (const auto& a : atualizacoes_) a();
  atualizando_ = false;
}

// Outside an update, the action goes to the forwarding function, which decides whether and when it
// runs.
void TEspelho::Enviar(const std::function<void()>& acao) {
  if (!atualizando_) encaminhar_(acao);
}

void TEspelho::AplicarSelecoes() {
  for (const auto& s : selecoes_) s();
}

}  // namespace gui
