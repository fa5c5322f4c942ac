// The widgets of the main window, tab by tab, each paired with its control of the window model.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "BotaoTipo.h"
#include "JanelaPrincipal.h"

namespace gui {

namespace {
// A status bar panel: a text longer than the panel is shown with its middle elided, whole in the tip.
class TPainelStatus : public QLabel {
 public:
  // The minimum width of 40 lets the status bar squeeze the panel below its text's width, and
  // paintEvent then elides the text to fit; the preferred size stays the full text's size.
  QSize minimumSizeHint() const override { return {40, QLabel::minimumSizeHint().height()}; }
  QSize sizeHint() const override { return {QLabel::sizeHint().width(), QLabel::sizeHint().height()}; }

 protected:
  // Replaces QLabel's own painting. The text is drawn left-aligned and vertically centred in
  // contentsRect, with its middle cut to that width, so both ends of a long path or message stay
  // visible.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QRect r = contentsRect();
    p.setPen(palette().color(foregroundRole()));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideMiddle, r.width()));
  }
};

// Builds one group box that owns one QCheckBox for each model check box, in the order given. The
// title is taken as UTF-8 because the literals carry accented letters.
QGroupBox* GrupoDeCaixas(TEspelho& espelho, const char* titulo,
                         std::initializer_list<app::TCheckBox*> caixas) {
  auto* g = new QGroupBox(QString::fromUtf8(titulo));
  auto* l = new QVBoxLayout(g);
  l->setSpacing(3);
  for (app::TCheckBox* c : caixas) {
    auto* w = new QCheckBox(g);
    espelho.Caixa(*c, w);
    l->addWidget(w);
  }
  return g;
}

// A largura of 0 leaves the width to the layout. The label may be nullptr when the caller binds
// its label separately, as the closing tab does with Rotulo and setBuddy.
QLineEdit* NovoCampo(TEspelho& espelho, app::TEdit& m, QLabel* rotulo, int largura = 0) {
  auto* w = new QLineEdit;
  espelho.Campo(m, w, rotulo);
  if (largura > 0) w->setFixedWidth(largura);
  return w;
}

QPushButton* NovoBotao(TEspelho& espelho, app::TControle& m) {
  auto* b = new QPushButton;
  espelho.Controle(m, b);
  return b;
}
}  // namespace

// Builds two columns: the event check boxes on the left, and the operation, rectification,
// consultation and registry line on the right.
QWidget* TJanelaPrincipal::CriarAbaEventos() {
  auto& f = f_;
  auto* pagina = new QWidget;
  auto* colunas = new QHBoxLayout(pagina);

  auto* esquerda = new QVBoxLayout;
  esquerda->addWidget(GrupoDeCaixas(espelho_, "Eventos Iniciais/Tabelas:", {&f.chk1000, &f.chk1070}));
  esquerda->addWidget(GrupoDeCaixas(
      espelho_, "Eventos Periódicos:",
      {&f.chk2010, &f.chk2020, &f.chk2030, &f.chk2040, &f.chk2050, &f.chk2055, &f.chk2060, &f.chk2070}));
  esquerda->addWidget(GrupoDeCaixas(espelho_, "Eventos não Periódicos:", {&f.chk3010}));
  esquerda->addWidget(GrupoDeCaixas(espelho_, "Outros Eventos:", {&f.chk2098, &f.chk2099, &f.chk9000}));
  esquerda->addStretch(1);

  auto* direita = new QVBoxLayout;
  auto* rg = new QGroupBox;
  auto* itens = new QButtonGroup(rg);
  auto* lrg = new QVBoxLayout(rg);
  // Makes one radio button per model item, using the item's index as its id in the button group.
  // The buttons must exist before espelho_.Grupo pairs the group with rgOperacao.
  for (int i = 0; i < static_cast<int>(f.rgOperacao.Items.size()); ++i) {
    auto* r = new QRadioButton(rg);
    itens->addButton(r, i);
    lrg->addWidget(r);
  }
  espelho_.Grupo(f.rgOperacao, rg, itens);
  direita->addWidget(rg);

  auto* retificar = new QGroupBox("Retificar eventos:");
  auto* lret = new QVBoxLayout(retificar);
  auto* ckRet = new QCheckBox(retificar);
  espelho_.Caixa(f.ckRetificadora, ckRet);
  lret->addWidget(ckRet);
  auto* rotRecibo = new QLabel;
  lret->addWidget(rotRecibo);
  lret->addWidget(NovoCampo(espelho_, f.edtRecibo, rotRecibo));
  direita->addWidget(retificar);

  auto* consulta = new QGroupBox;
  auto* lcon = new QGridLayout(consulta);
  auto* rotProtocolo = new QLabel;
  lcon->addWidget(rotProtocolo, 0, 0, 1, 2);
  lcon->addWidget(NovoCampo(espelho_, f.edtProtocolo, rotProtocolo), 1, 0);
  lcon->addWidget(NovoBotao(espelho_, f.btnConsultar), 1, 1);
  lcon->setColumnStretch(0, 1);
  direita->addWidget(consulta);

  auto* registro = new QHBoxLayout;
  auto* l7 = new QLabel;
  auto* l8 = new QLabel;
  espelho_.Rotulo(f.cxLabel7, l7);
  espelho_.Rotulo(f.cxLabel8, l8);
  QFont negrito = l8->font();
  negrito.setBold(true);
  l8->setFont(negrito);
  registro->addWidget(l7);
  registro->addWidget(l8);
  registro->addStretch(1);
  direita->addLayout(registro);
  direita->addStretch(1);

  // The stretch factors 3 and 2 give the left column three fifths of any spare width.
  colunas->addLayout(esquerda, 3);
  colunas->addLayout(direita, 2);
  // R-2070 is shown struck out: the program never produces it.
  if (auto* c2070 = pagina->findChild<QCheckBox*>("chk2070")) {
    QFont fonte = c2070->font();
    fonte.setStrikeOut(true);
    c2070->setFont(fonte);
  }
  return pagina;
}

QWidget* TJanelaPrincipal::CriarAbaFechamento() {
  auto& f = f_;
  auto* pagina = new QWidget;
  auto* l = new QVBoxLayout(pagina);

  auto* reabertura = new QLabel;
  espelho_.Rotulo(f.lblReabertura, reabertura);
  reabertura->setWordWrap(true);
  l->addWidget(reabertura);

  auto* linha = new QHBoxLayout;
  auto* rotComp = new QLabel;
  espelho_.Rotulo(f.lblCompFechamento, rotComp);
  // The field gets no label through NovoCampo. Its label is bound as a plain Rotulo instead, and
  // setBuddy makes that label's mnemonic move the focus to the field.
  edtCompFechamento_ = NovoCampo(espelho_, f.edtCompFechamento, nullptr, 90);
  rotComp->setBuddy(edtCompFechamento_);
  linha->addWidget(rotComp);
  linha->addWidget(edtCompFechamento_);
  linha->addStretch(1);
  l->addLayout(linha);

  auto* grupo = new QGroupBox;
  // The period check boxes are children of this group box, so Qt disables them whenever the group
  // box is disabled.
  espelho_.Controle(f.grupoFechamento, grupo);
  auto* lg = new QVBoxLayout(grupo);
  lg->setSpacing(3);
  for (app::TCheckBox* c : {&f.ckevtServTm, &f.ckevtServPr, &f.ckevtAssDespRec, &f.ckevtAssDespRep,
                            &f.ckevtComProd, &f.ckevtAquis, &f.ckevtCPRB, &f.ckevtPgtos}) {
    auto* w = new QCheckBox(grupo);
    espelho_.Caixa(*c, w);
    lg->addWidget(w);
  }
  l->addWidget(grupo);

  auto* rotPrimeira = new QLabel;
  espelho_.Rotulo(f.lblPrimeiraComp, rotPrimeira);
  rotPrimeira->setWordWrap(true);
  l->addWidget(rotPrimeira);
  auto* linha2 = new QHBoxLayout;
  edtPrimeiraComp_ = NovoCampo(espelho_, f.edtPrimeiraComp, nullptr, 90);
  rotPrimeira->setBuddy(edtPrimeiraComp_);
  auto* formato = new QLabel;
  espelho_.Rotulo(f.lblFormatoPrimeiraComp, formato);
  linha2->addWidget(edtPrimeiraComp_);
  linha2->addWidget(formato);
  linha2->addStretch(1);
  l->addLayout(linha2);
  l->addStretch(1);

  // Both period fields send their events to this window's eventFilter first. This happens only
  // after both fields exist.
  edtCompFechamento_->installEventFilter(this);
  edtPrimeiraComp_->installEventFilter(this);
  return pagina;
}

// Builds a grid with labels in column 0 and controls in the stretching column 1. The counter r
// advances once per row, after that row's control is placed.
QWidget* TJanelaPrincipal::CriarAbaConfiguracoes() {
  auto& f = f_;
  auto* pagina = new QWidget;
  auto* g = new QGridLayout(pagina);
  g->setColumnStretch(1, 1);
  int r = 0;

  auto* rotVersao = new QLabel;
  auto* versao = new QComboBox;
  espelho_.Lista(f.cbVersaoDF, versao, rotVersao);
  versao->setMinimumWidth(140);
  g->addWidget(rotVersao, r, 0);
  g->addWidget(versao, r++, 1, Qt::AlignLeft);

  auto* rotCaminho = new QLabel;
  auto* linhaCaminho = new QHBoxLayout;
  linhaCaminho->addWidget(NovoCampo(espelho_, f.edtCaminho, rotCaminho), 1);
  auto* seleciona = NovoBotao(espelho_, f.btnSelecionaCertificado);
  seleciona->setStyleSheet("padding: 2px 4px;");
  seleciona->setFixedWidth(36);
  linhaCaminho->addWidget(seleciona);
  g->addWidget(rotCaminho, r, 0);
  g->addLayout(linhaCaminho, r++, 1);

  auto* rotSenha = new QLabel;
  g->addWidget(rotSenha, r, 0);
  g->addWidget(NovoCampo(espelho_, f.edtSenha, rotSenha, 200), r++, 1, Qt::AlignLeft);

  // The certificate field with its ellipsis button, which F8 also presses.
  auto* rotCert = new QLabel;
  auto* linhaCert = new QHBoxLayout;
  linhaCert->setSpacing(0);
  edtCertDigital_ = NovoCampo(espelho_, f.edtCertDigital, rotCert);
  edtCertDigital_->installEventFilter(this);
  auto* reticencias = new QToolButton;
  reticencias->setText("...");
  reticencias->setToolTip("Selecionar Certificado Digital (F8)");
  // Without focus, the button is skipped by Tab, and clicking it leaves the focus in the
  // certificate field.
  reticencias->setFocusPolicy(Qt::NoFocus);
  // Like the other buttons, the click goes through Encaminhar. It runs on the worker and is
  // refused while a workflow runs or after the end.
  connect(reticencias, &QToolButton::clicked, this,
          [this] { Encaminhar([this] { f_.edtCertDigitalPropertiesButtonClick(); }); });
  linhaCert->addWidget(edtCertDigital_, 1);
  linhaCert->addWidget(reticencias);
  g->addWidget(rotCert, r, 0);
  g->addLayout(linhaCert, r++, 1);

  auto* salvar = NovoBotao(espelho_, f.btnSalvarConfig);
  salvar->setMinimumSize(160, 46);
  g->addWidget(salvar, r++, 1, Qt::AlignLeft);
  auto* schemas = new QLabel;
  espelho_.Rotulo(f.LabelSchemas, schemas);
  schemas->setWordWrap(true);
  schemas->setTextInteractionFlags(Qt::TextSelectableByMouse);
  g->addWidget(schemas, r++, 0, 1, 2);
  // The empty row after the last one takes all spare height, which keeps the rows packed at the
  // top.
  g->setRowStretch(r, 1);

  connect(seleciona, &QPushButton::clicked, this,
          [this] { Encaminhar([this] { f_.btnSelecionaCertificadoClick(); }); });
  connect(salvar, &QPushButton::clicked, this, [this] { Encaminhar([this] { f_.btnSalvarConfigClick(); }); });
  return pagina;
}

void TJanelaPrincipal::CriarRodape(QVBoxLayout* layout) {
  auto& f = f_;
  auto* rodape = new QHBoxLayout;
  auto* limpar = new QCheckBox;
  espelho_.Caixa(f.ckLimparBase, limpar);
  rodape->addWidget(limpar);
  rodape->addStretch(1);
  auto* enviar = NovoBotao(espelho_, f.btnEnviar);
  enviar->setMinimumSize(92, 46);
  auto* fechar = new QPushButton;
  AplicarTipo(*fechar, TKindPersonalizado::eFechar);
  espelho_.Controle(f.btnFechar, fechar);
  rodape->addWidget(enviar);
  rodape->addWidget(fechar);
  layout->addLayout(rodape);

  auto* status = new QStatusBar;
  status->setSizeGripEnabled(false);
  // Builds four panels. Only panel 1 gets stretch 1, so it takes the spare width; the other three
  // keep their preferred sizes until the bar runs short.
  std::array<QLabel*, 4> paineis{};
  for (int i = 0; i < 4; ++i) {
    paineis[i] = new TPainelStatus;
    status->addWidget(paineis[i], i == 1 ? 1 : 0);
  }
  espelho_.Status(f.StatusBar, status, paineis);
  layout->addWidget(status);

  connect(enviar, &QPushButton::clicked, this, [this] { Encaminhar([this] { f_.btnEnviarClick(); }); });
  // Closing does not go through Encaminhar. It calls Fechar, the same path as the close box and
  // Escape.
  connect(fechar, &QPushButton::clicked, this, [this] { Fechar(); });
  // The consultation button is looked up by name, so the events tab must already be inside this
  // window when the footer is built. With no match, connect gets a null sender and nothing is
  // wired.
  connect(findChild<QPushButton*>("btnConsultar"), &QPushButton::clicked, this,
          [this] { Encaminhar([this] { f_.btnConsultarClick(); }); });
}

// Chains setTabOrder pair by pair. A name with no widget is skipped, and the chain goes on from
// the last widget that was found.
void TJanelaPrincipal::DefinirOrdemTab() {
  // The order the controls are listed in: each tab top to bottom, then the buttons below the pages.
  const char* ordem[] = {"chk1000",         "chk1070",        "chk2010",         "chk2020",
                         "chk2030",         "chk2040",        "chk2050",         "chk2055",
                         "chk2060",         "chk2070",        "chk3010",         "chk2098",
                         "chk2099",         "chk9000",        "rgOperacao",      "ckRetificadora",
                         "edtRecibo",       "edtProtocolo",   "btnConsultar",    "edtCompFechamento",
                         "ckevtServTm",     "ckevtServPr",    "ckevtAssDespRec", "ckevtAssDespRep",
                         "ckevtComProd",    "ckevtAquis",     "ckevtCPRB",       "ckevtPgtos",
                         "edtPrimeiraComp", "cbVersaoDF",     "edtCaminho",      "btnSelecionaCertificado",
                         "edtSenha",        "edtCertDigital", "btnSalvarConfig", "btnEnviar",
                         "btnFechar",       "ckLimparBase"};
  QWidget* anterior = nullptr;
  for (const char* nome : ordem) {
    QWidget* w = findChild<QWidget*>(nome);
    if (!w) continue;
    // A radio group is entered through its buttons.
    if (auto* g = qobject_cast<QGroupBox*>(w)) {
      for (QRadioButton* r : g->findChildren<QRadioButton*>()) {
        if (anterior) setTabOrder(anterior, r);
        anterior = r;
      }
      continue;
    }
    if (anterior) setTabOrder(anterior, w);
    anterior = w;
  }
}

}  // namespace gui
