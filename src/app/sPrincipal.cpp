// The main window's life cycle: creation, first display, activation, connection and the ways the
// program ends.
#include "sPrincipal.h"

#include "DadosEmpresa.h"
#include "DbfError.h"
#include "Utilitarios.h"
#include "ZIVuIniFile.h"

namespace app {

namespace {
const char* const kAmbienteNaoConfigurado =
    "Favor configurar o tipo de ambiente!\r \rProdução ou homologação.";
const char* const kConverterDados = "Favor converter os dados da empresa!";
const char* const kVersaoMinima = "Favor converter os dados da empresa! Versão mínima: 370.";
}  // namespace

TfrmPrincipal::TfrmPrincipal(const TParametros& parametros, TInterfaceUsuario& ui,
                             TOpcoesLaboratorio laboratorio)
    : Programa(TConfiguracaoPrograma::Ler()), p_(parametros), ui_(ui), lab_(std::move(laboratorio)) {
  CriarControles();
  // Every post and consultation of layout 2.x (a send, the recovery, a protocol's consultation) shows
  // where it stands under the wait window's text.
  ZIVuReinf1.WebServicesAssincronos().OnProgresso = [this](const TProgressoEnvioAssincrono& p) {
    ui_.Progresso(TextoProgressoLote(p));
  };
}

void TfrmPrincipal::LeSkinUsuario(const std::string& sUsuario) {
  SkinUsuario.clear();
  TMemIniFile ini;
  if (!ini.LoadFromFile(p_.ArquivoSkins())) return;
  const std::string skin = Aparar(ini.ReadString("SKIN", "SKIN_" + sUsuario, ""));
  if (!skin.empty() && skin != "Blue") SkinUsuario = skin;
}

void TfrmPrincipal::FormCreate() {
  LeSkinUsuario(Aparar(p_.Usuario));
  if (Modo().Papel == pmConsultaProtocolo) MostraAguarde("Consultando Fechamento");
  cbVersaoDF.Items.clear();
  for (size_t i = 0; i < CodigosTVersaoReinf.Count; ++i)
    cbVersaoDF.Items.push_back("v" + VersaoReinfToStr(static_cast<TVersaoReinf>(i)));
  cbVersaoDF.ItemIndex = 0;
  nomeEmpresa.clear();
}

void TfrmPrincipal::MostraAguarde(const std::string& mensagem) {
  if (mensagem.empty() && !aguardeVisivel_) return;
  aguardeVisivel_ = !mensagem.empty();
  ui_.Aguarde(mensagem);
}

void TfrmPrincipal::Encerrar(int codigo, bool excluirTemporarios) {
  if (excluirTemporarios) ExcluiArquivos(p_.PastaTemp(), "*.xml");
  MostraAguarde("");
  throw EEncerramento(codigo);
}

void TfrmPrincipal::EncerrarInicio(const std::string& mensagem, bool mensagemErro) {
  if (mensagemErro)
    ui_.Erro(mensagem);
  else
    ui_.Informacao(mensagem);
  CodigoSaida = csInicio;
  Encerrar(csInicio, false);
}

void TfrmPrincipal::btnFecharClick() {
  Encerrar(CodigoSaida, true);
}

void TfrmPrincipal::ConectarEmpresa() {
  try {
    DM.Conectar(p_.PastaEmpresa);
  } catch (const std::exception&) {
    EncerrarInicio("Erro ao conectar nos dados da empresa!\r \r" + p_.PastaEmpresa);
  }
  // Receipts, marks, the history and the journal of every table write go into this folder.
  if (const std::string motivo = ErroGravacaoPasta(p_.PastaEmpresa); !motivo.empty())
    EncerrarInicio("A pasta da empresa não pode ser gravada!\r \r" + p_.PastaEmpresa + "\r \r" + motivo,
                   true);
  StatusBar.Panels[1] = "Firma: " + MaiusculoAscii(p_.PastaEmpresa);
}

void TfrmPrincipal::IdentificarEmpresa() {
  TIdentificacaoEmpresa e;
  try {
    e = app::IdentificarEmpresa(DM, p_.SistemaDados());
  } catch (const ESemCampoReinf&) {
    EncerrarInicio(kConverterDados);
  } catch (const data::EDbfError& erro) {
    EncerrarInicio(std::string(erro.what()), true);
  }
  tipoInsc = e.tipoInsc;
  nroInsc = e.nroInsc;
  UFContribuinte = e.UF;
  nomeEmpresa = e.Empresa;
  tipoAmbiente = e.tipoAmbiente;
}

void TfrmPrincipal::VerificacoesIniciais(bool exigeAmbienteConfigurado) {
  if (const std::string erro = p_.ErroArgumentos(); !erro.empty()) EncerrarInicio(erro);
  ConectarEmpresa();
  // No DADOS table or no MARLO_VER field: data older than the program. A DADOS that cannot be
  // read is another fault, told as such.
  int versao = 0;
  if (DM.TemTabela("DADOS")) {
    try {
      DM.Tabela("DADOS");
    } catch (const data::EDbfError& erro) {
      EncerrarInicio(
          "A tabela DADOS da empresa está danificada ou não pode ser aberta!\r \r" + std::string(erro.what()),
          true);
    }
    try {
      versao = LerVersaoDados(DM);
    } catch (const data::EDbfDamagedError& erro) {
      EncerrarInicio(erro.what(), true);
    } catch (const data::EDbfError&) {
      versao = 0;
    }
  }
  if (versao < MarloVerMinima) EncerrarInicio(kVersaoMinima);
  IdentificarEmpresa();
  if (tipoAmbiente.empty() || (exigeAmbienteConfigurado && tipoAmbiente == "N"))
    EncerrarInicio(kAmbienteNaoConfigurado);
  StatusBar.Panels[2] = tipoAmbiente == "P" ? "Ambiente: Produção" : "Ambiente: Homologação";
}

void TfrmPrincipal::FormShow() {
  const TModo& m = Modo();
  if (m.Papel == pmFechamento || m.Papel == pmReabertura) {
    for (TTabSheet* t :
         {&tabTabelasIniciais, &tabConsultaStatus, &tabDadosEmpresa, &tabConferencia, &tabValidacoes})
      t->TabVisible = false;
    pagePrincipal.SetActive(tabFechamento);
    Foco = edtCompFechamento.Name;
    if (m.Papel == pmReabertura) {
      grupoFechamento.Visible = false;
      lblPrimeiraComp.Visible = false;
      edtPrimeiraComp.Visible = false;
      lblFormatoPrimeiraComp.Visible = false;
      tabFechamento.Caption = "Reabertura dos Eventos Periódicos";
      lblReabertura.Visible = true;
    }
  }
  if (tabTabelasIniciais.TabVisible) pagePrincipal.SetActive(tabTabelasIniciais);
  if (m.SemAbaFechamento) tabFechamento.TabVisible = false;

  // Every start-up check comes before anything the mode does at once (a consultation, a send).
  VerificacoesIniciais(true);

  // The sends an earlier run left unfinished come first: their receipts reach the tables before
  // anything new is built from them.
  const bool nadaPendente = RecuperarEnvios();
  if (SomentePendentes) {
    CodigoSaida = nadaPendente ? csSucesso : csPendente;
    btnFecharClick();
  }
  // An unattended send that an earlier run of the same launch left unfinished, now completed: the
  // task is done (a new send of the same period would be refused as a duplicate).
  if (tarefaRecuperada_ && m.Papel == pmEnvioDoPeriodo) {
    CodigoSaida = csSucesso;
    btnFecharClick();
  }

  if (m.Papel == pmConsultaProtocolo) {
    tabTabelasIniciais.TabVisible = false;
    tabXMLEnvio.TabVisible = false;
    pagePrincipal.SetActive(tabXMLRetorno);
    if (!LerConfiguracao()) return;
    edtProtocolo.Text = p_.Chave5;
    if (!p_.Chave5.empty()) btnConsultarClick();
  }
  if (m.Papel == pmEnvioDoPeriodo) {
    if (!LerConfiguracao()) return;
    Preselecionar();
    AplicarRegraHabilitacao(true);
    ckLimparBase.Visible = false;
    ExcluiArquivos(p_.PastaTemp(), "*.xml");
    btnEnviarClick();
  }
  if (m.Papel == pmEvento && m.Preseleciona == ce1000 && R1000JaEnviado(DM)) rgOperacao.ItemIndex = 1;
  if (m.Papel == pmEvento && m.Preseleciona == ce2055 && !p_.Chave5.empty()) {
    const int64_t chave = std::stoll(p_.Chave5);  // checked as an integer at start-up
    auto& q = DM.ibqAuxiliar;
    AbrirConsulta(q, " select * from RF_2055 where NR_RECIBO <> '' and no_reg = ? ", chave);
    SalvaSQLConsulta(q.Diagnostic(), p_.PastaTemp(), "teste2055");
    if (!q.Eof()) {
      edtRecibo.Text = q.FieldByName("NR_RECIBO").AsString();
      rgOperacao.ItemIndex = 1;
      q.Close();
      ckRetificadora.SetChecked(true);
    }
    q.Close();
    cxLabel7.Visible = true;
    cxLabel8.Visible = true;
    AbrirConsulta(q, " select * from RF_2055 where no_reg = ? ", chave);
    if (!q.Eof()) cxLabel8.Caption = q.FieldByName("NO_REG").AsString();
    q.Close();
  }
}

void TfrmPrincipal::Preselecionar() {
  const TModo& modo = Modo();
  if (modo.Preseleciona == ceNenhum) return;
  Caixa(modo.Preseleciona).SetChecked(true);
  if (modo.Preseleciona == ce1000 || modo.Preseleciona == ce1070) {
    ckRetificadora.Enabled = false;
    edtRecibo.Enabled = false;
    chk9000.Enabled = false;
    rgOperacao.Enabled = true;
  }
}

void TfrmPrincipal::AplicarRegraHabilitacao(bool incluirR9000) {
  for (int i = 0; i < NumCaixasEvento; ++i) {
    const auto c = static_cast<TCaixaEvento>(i);
    if (c == ce9000 && !incluirR9000) continue;
    // R-2030, R-2070 and R-3010 are never produced: their boxes stay disabled whatever the mode.
    if (c == ce2030 || c == ce2070 || c == ce3010) continue;
    Caixa(c).Enabled = Caixa(c).Checked();
  }
  ckLimparBase.Visible = false;
  ckLimparBase.SetChecked(false);
}

void TfrmPrincipal::FormActivate() {
  if (executando_) return;
  VerificacoesIniciais(true);
  if (tipoAmbiente == "P") {
    ckLimparBase.SetChecked(false);
    ckLimparBase.Visible = false;
  }
  if (!legendaComEmpresa_ && !nomeEmpresa.empty()) {
    Caption += " [ Empresa: " + nomeEmpresa + " ]";
    legendaComEmpresa_ = true;
  }
  if (!LerConfiguracao()) return;
  chk9000.Enabled = true;
  rgOperacao.Enabled = false;
  Preselecionar();
  if (Modo().Papel != pmLivre) AplicarRegraHabilitacao(false);
  ExcluiArquivos(p_.PastaTemp(), "*.xml");
}

TTipoOperacao TfrmPrincipal::GetTipoOperacao() const {
  switch (rgOperacao.ItemIndex) {
    case 1:
      return toAlteracao;
    case 2:
      return toExclusao;
    default:
      return toInclusao;
  }
}

}  // namespace app
