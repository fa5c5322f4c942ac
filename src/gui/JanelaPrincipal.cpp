#include "JanelaPrincipal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "SegundoPlano.h"
#include "TecladoEnter.h"
#include "VisualizadorXML.h"

namespace gui {

namespace {
QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

// The control a focused widget belongs to: the widget itself, or the named group around it (the
// buttons of a radio group).
QString NomeDoControle(QWidget* w) {
  for (QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
    if (!p->objectName().isEmpty()) return p->objectName();
  return {};
}

// Resets a flag when the scope ends, also by an exception.
struct TMarca {
  bool& flag;
  explicit TMarca(bool& f) : flag(f) { flag = true; }
  ~TMarca() { flag = false; }
};
}  // namespace

TJanelaPrincipal::TJanelaPrincipal(app::TfrmPrincipal& modelo)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      f_(modelo),
      espelho_([this](const std::function<void()>& acao) { Encaminhar(acao); }) {
  setObjectName("frmPrincipal");
  AoEncerrar = [](int codigo) { QCoreApplication::exit(codigo); };

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 0);
  pagePrincipal_ = new QTabWidget(this);
  pagePrincipal_->setUsesScrollButtons(false);
  for (app::TTabSheet* aba : f_.pagePrincipal.Tabs) {
    QWidget* pagina = nullptr;
    if (aba == &f_.tabTabelasIniciais) {
      pagina = CriarAbaEventos();
    } else if (aba == &f_.tabDadosRetorno) {
      pagina = new QWidget;
      auto* memo = new QPlainTextEdit(pagina);
      memo->setReadOnly(true);
      memo->setLineWrapMode(QPlainTextEdit::NoWrap);
      // The report lines up its labels with dots: a fixed-width font keeps the columns.
      memo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      espelho_.Memo(f_.mmoDados, memo);
      (new QVBoxLayout(pagina))->addWidget(memo);
    } else if (aba == &f_.tabXMLEnvio || aba == &f_.tabXMLRetorno) {
      pagina = new QWidget;
      auto* xml = new TVisualizadorXML(pagina);
      const bool envio = aba == &f_.tabXMLEnvio;
      xml->setObjectName(envio ? "mmoXMLEnv" : "mmoXMLRet");
      (envio ? mmoXMLEnv_ : mmoXMLRet_) = xml;
      (new QVBoxLayout(pagina))->addWidget(xml);
    } else if (aba == &f_.tabFechamento) {
      pagina = CriarAbaFechamento();
    } else if (aba == &f_.cxTabConfig) {
      pagina = CriarAbaConfiguracoes();
    } else {
      pagina = new QWidget;  // the four tabs kept hidden and empty
    }
    pagePrincipal_->addTab(pagina, Q(aba->Caption));
  }
  espelho_.Paginas(f_.pagePrincipal, pagePrincipal_);
  layout->addWidget(pagePrincipal_, 1);
  CriarRodape(layout);

  teclado_ = new TTecladoEnter(this, [this] { Fechar(); });
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* agora) {
    // While the worker runs the model is its own; the focus the model set is applied after.
    if (agora && agora->window() == this && !trabalhando_) f_.Foco = NomeDoControle(agora).toStdString();
  });
  espelho_.Atualizar();
  DefinirOrdemTab();
}

TJanelaPrincipal::~TJanelaPrincipal() = default;

bool TJanelaPrincipal::Criar() {
  Encaminhar([this] { f_.FormCreate(); });
  return !encerrado_;
}

int TJanelaPrincipal::Executar() {
  if (!encerrado_) show();
  if (!encerrado_) activateWindow();
  if (encerrado_) return codigo_;
  const int codigo = QApplication::exec();
  return encerrado_ ? codigo_ : codigo;
}

void TJanelaPrincipal::Encaminhar(const std::function<void()>& acao) {
  // While a send or a consultation runs nothing else starts (a control the user changed shows the
  // model's state again); after the end nothing runs at all.
  if (encerrado_) return;
  if (trabalhando_) {
    adiadas_.push_back(acao);
    return;
  }
  if (f_.Executando()) {
    espelho_.Atualizar();
    return;
  }
  Executar(acao);
  while (!adiadas_.empty() && !encerrado_) {
    const std::function<void()> proxima = adiadas_.front();
    adiadas_.erase(adiadas_.begin());
    Executar(proxima);
  }
  adiadas_.clear();
}

void TJanelaPrincipal::Executar(const std::function<void()>& acao) {
  try {
    TMarca marca(trabalhando_);
    ExecutarEmSegundoPlano(this, acao);
  } catch (const app::EEncerramento& e) {
    Encerrar(e.Codigo);
    return;
  } catch (const std::exception& e) {
    try {
      f_.UI().Erro(e.what());
    } catch (const app::EEncerramento& fim) {
      Encerrar(fim.Codigo);
      return;
    }
  }
  if (encerrado_) return;
  setWindowTitle(Q(f_.Caption));
  espelho_.Atualizar();
  AplicarFoco();
  espelho_.AplicarSelecoes();
}

void TJanelaPrincipal::Espelhar() {
  setWindowTitle(Q(f_.Caption));
  espelho_.Atualizar();
}

void TJanelaPrincipal::Fechar() {
  Encaminhar([this] { f_.btnFecharClick(); });
}

void TJanelaPrincipal::Encerrar(int codigo) {
  if (encerrado_) return;
  encerrado_ = true;
  codigo_ = codigo;
  hide();
  if (AoEncerrar) AoEncerrar(codigo);
}

void TJanelaPrincipal::AplicarFoco() {
  const QString nome = Q(f_.Foco);
  QWidget* atual = QApplication::focusWidget();
  if (nome.isEmpty() || (atual && atual->window() == this && NomeDoControle(atual) == nome)) return;
  QWidget* alvo = findChild<QWidget*>(nome);
  if (alvo && alvo->isVisible() && alvo->isEnabled()) {
    TMarca marca(focoDoModelo_);
    alvo->setFocus(Qt::OtherFocusReason);
  } else if (atual && atual->window() == this) {
    f_.Foco = NomeDoControle(atual).toStdString();  // the model learns where the focus really is
  }
}

void TJanelaPrincipal::Ativar() {
  if (ativando_ || encerrado_) return;
  {
    TMarca marca(ativando_);
    Encaminhar([this] { f_.FormActivate(); });
  }
  if (!primeiraAtivacao_ && !encerrado_) {
    primeiraAtivacao_ = true;
    if (AposPrimeiraAtivacao) Encaminhar(AposPrimeiraAtivacao);
  }
}

void TJanelaPrincipal::FimModal() {
  if (--modais_ > 0) return;
  // The dialog belonged to this window: the activation comes back here, as a window manager does.
  if (isVisible()) activateWindow();
  if (!primeiraAtivacao_ || ativando_ || encerrado_) return;
  // Runs inside the model's handler that opened the dialog: an end of the program unwinds through it.
  TMarca marca(ativando_);
  f_.FormActivate();
}

void TJanelaPrincipal::MostrarXML(app::TNavegadorXML onde, const QString& arquivo) {
  (onde == app::TNavegadorXML::Envio ? mmoXMLEnv_ : mmoXMLRet_)->Abrir(arquivo);
}

bool TJanelaPrincipal::event(QEvent* e) {
  const bool r = QWidget::event(e);
  if (e->type() == QEvent::WindowActivate && !ativa_) {
    ativa_ = true;
    if (mostrada_) Ativar();
  } else if (e->type() == QEvent::WindowDeactivate && modais_ == 0) {
    ativa_ = false;
  }
  return r;
}

void TJanelaPrincipal::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (mostrada_) return;
  mostrada_ = true;
  setFixedSize(sizeHint());
  if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
  Encaminhar([this] { f_.FormShow(); });
}

void TJanelaPrincipal::closeEvent(QCloseEvent* e) {
  if (encerrado_) return e->accept();
  e->ignore();
  if (trabalhando_) return;  // closing is one more thing that does not start while a workflow runs
  Fechar();
}

void TJanelaPrincipal::SaidaCampo(bool (app::TfrmPrincipal::*saida)()) {
  // Run after the focus has settled on the control the user went to; the model then puts it back
  // when it refuses the value.
  QMetaObject::invokeMethod(
      this, [this, saida] { ValidarSaida(saida); }, Qt::QueuedConnection);
}

void TJanelaPrincipal::ValidarSaida(bool (app::TfrmPrincipal::*saida)()) {
  app::TfrmPrincipal* f = &f_;
  Encaminhar([f, saida] { (f->*saida)(); });
}

bool TJanelaPrincipal::TeclaPeriodo(QLineEdit* campo, app::TEdit& modelo,
                                    void (app::TfrmPrincipal::*filtro)(char&), QKeyEvent* k) {
  char tecla = 0;
  const int chave = k->key();
  if (chave == Qt::Key_Tab || chave == Qt::Key_Backtab) return false;
  if (k->modifiers() & Qt::ControlModifier) {
    if (chave < Qt::Key_A || chave > Qt::Key_Z) return false;
    tecla = static_cast<char>(chave - Qt::Key_A + 1);  // Ctrl+C is 3, Ctrl+V 22, Ctrl+X 24
  } else if (chave == Qt::Key_Backspace) {
    tecla = 8;
  } else if (!k->text().isEmpty() && k->text().at(0).isPrint()) {
    const char16_t c = k->text().at(0).unicode();
    tecla = c < 128 ? static_cast<char>(c) : 0x7f;  // any other character is refused by the filter
  } else {
    return false;  // keys that type nothing (arrows, Delete, Home) are not filtered
  }
  modelo.Text = campo->text().toStdString();
  (f_.*filtro)(tecla);
  if (campo->text() != Q(modelo.Text)) {
    campo->setText(Q(modelo.Text));
    campo->setCursorPosition(static_cast<int>(campo->text().size()));
  }
  return tecla == 0;
}

bool TJanelaPrincipal::eventFilter(QObject* alvo, QEvent* e) {
  if (alvo == edtCompFechamento_ || alvo == edtPrimeiraComp_) {
    auto* campo = static_cast<QLineEdit*>(alvo);
    const bool comp = alvo == edtCompFechamento_;
    if (e->type() == QEvent::KeyPress)
      return TeclaPeriodo(campo, comp ? f_.edtCompFechamento : f_.edtPrimeiraComp,
                          comp ? &app::TfrmPrincipal::edtCompFechamentoKeyPress
                               : &app::TfrmPrincipal::edtPrimeiraCompKeyPress,
                          static_cast<QKeyEvent*>(e));
    if (e->type() == QEvent::FocusOut) {
      // Leaving the field is the user's move to another control; the window losing the activation,
      // a popup or the model moving the focus back is not.
      const auto motivo = static_cast<QFocusEvent*>(e)->reason();
      if (!focoDoModelo_ && modais_ == 0 && motivo != Qt::ActiveWindowFocusReason &&
          motivo != Qt::PopupFocusReason && motivo != Qt::MenuBarFocusReason)
        SaidaCampo(comp ? &app::TfrmPrincipal::edtCompFechamentoExit
                        : &app::TfrmPrincipal::edtPrimeiraCompExit);
    }
  } else if (alvo == edtCertDigital_ && e->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent*>(e)->key() == Qt::Key_F8) {
    Encaminhar([this] { f_.edtCertDigitalPropertiesButtonClick(); });
    return true;
  }
  return QWidget::eventFilter(alvo, e);
}

}  // namespace gui
