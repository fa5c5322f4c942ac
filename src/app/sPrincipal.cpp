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
}

void TfrmPrincipal::CriarControles() {
  struct Aba {
    TTabSheet& t;
    const char* nome;
    const char* titulo;
    bool visivel;
  };
  const Aba abas[] = {{tabTabelasIniciais, "tabTabelasIniciais", "Eventos ", true},
                      {tabDadosRetorno, "tabDadosRetorno", "Dados do Retorno", true},
                      {tabXMLEnvio, "tabXMLEnvio", "XML de Envio", true},
                      {tabXMLRetorno, "tabXMLRetorno", "XML de Retorno", true},
                      {tabConsultaStatus, "tabConsultaStatus", "Consulta Status", false},
                      {tabDadosEmpresa, "tabDadosEmpresa", "Dados da Empresa", false},
                      {tabValidacoes, "tabValidacoes", "Validações", false},
                      {tabConferencia, "tabConferencia", "Conferência", false},
                      {tabFechamento, "tabFechamento", "Fechamento", true},
                      {cxTabConfig, "cxTabConfig", "Configurações", true}};
  pagePrincipal.Name = "pagePrincipal";
  for (const auto& a : abas) {
    a.t.Name = a.nome;
    a.t.Caption = a.titulo;
    a.t.TabVisible = a.visivel;
    pagePrincipal.Tabs.push_back(&a.t);
  }

  struct Caixa {
    TCheckBox& c;
    const char* nome;
    const char* titulo;
    bool habilitada;
  };
  const Caixa caixas[NumCaixasEvento] = {
      {chk1000, "chk1000", "R-1000: Informações do Contribuinte", true},
      {chk1070, "chk1070", "R-1070:  Tabela de Processos", true},
      {chk2010, "chk2010", "R-2010: Retenção Contribuição Previdenciária Serviços Tomados ", true},
      {chk2020, "chk2020", "R-2020: Retenção Contribuição Previdenciária Serviços Prestados", true},
      {chk2030, "chk2030", "R-2030: Recursos Recebidos por Associação Desportiva", false},
      {chk2040, "chk2040", "R-2040: Recursos Repassados para Associação Desportiva", true},
      {chk2050, "chk2050", "R-2050: Comercialização da Produção por Produtor Rural PJ/Agroindústria", true},
      {chk2055, "chk2055", "R-2055 - Aquisição de Produção Rural", true},
      {chk2060, "chk2060", "R-2060: Contribuição Previdenciária sobre a Receita Bruta - CPRB", true},
      {chk2070, "chk2070", "R-2070: Retenções na Fonte - IR, CSLL, Cofins, PIS/PASEP", false},
      {chk3010, "chk3010", "R-3010: Receita de Espetáculo Desportivo", false},
      {chk2098, "chk2098", "R-2098: Reabertura dos Eventos Periódicos", true},
      {chk2099, "chk2099", "R-2099: Fechamento dos Eventos Periódicos", true},
      {chk9000, "chk9000", "R-9000: Exclusão de Eventos", true}};
  for (int i = 0; i < NumCaixasEvento; ++i) {
    caixas_[i] = &caixas[i].c;
    caixas[i].c.Name = caixas[i].nome;
    caixas[i].c.Caption = caixas[i].titulo;
    caixas[i].c.Enabled = caixas[i].habilitada;
  }
  chk9000.OnChange = [this] { chk9000PropertiesEditValueChanged(); };

  rgOperacao.Name = "rgOperacao";
  rgOperacao.Caption = "Operação:";
  rgOperacao.Items = {"Inclusão", "Alteração", "Exclusão"};
  rgOperacao.ItemIndex = 0;
  ckRetificadora.Name = "ckRetificadora";
  ckRetificadora.Caption = "Retificadora";
  ckRetificadora.OnChange = [this] { ckRetificadoraPropertiesEditValueChanged(); };
  edtRecibo.Name = "edtRecibo";
  edtRecibo.Caption = "Número do Recibo:";
  edtProtocolo.Name = "edtProtocolo";
  edtProtocolo.Caption = "Protocolo:";
  btnConsultar.Name = "btnConsultar";
  btnConsultar.Caption = "Consultar";
  cxLabel7.Name = "cxLabel7";
  cxLabel7.Caption = "Registro a ser enviado:";
  cxLabel7.Visible = false;
  cxLabel8.Name = "cxLabel8";
  cxLabel8.Visible = false;
  mmoDados.Name = "mmoDados";
  btnEnviar.Name = "btnEnviar";
  btnEnviar.Caption = "&Enviar";
  btnFechar.Name = "btnFechar";
  btnFechar.Caption = "&Fechar";
  ckLimparBase.Name = "ckLimparBase";
  ckLimparBase.Caption = "Limpar base de dados";
  StatusBar.Name = "StatusBar";
  StatusBar.Panels[0] = "Tavo Sistemas - Suporte: (31) 3333-0000";
  StatusBar.Panels[3] = "Layout: 1.4";

  edtCompFechamento.Name = "edtCompFechamento";
  edtCompFechamento.MaxLength = 7;
  lblCompFechamento.Name = "lblCompFechamento";
  lblCompFechamento.Caption = "Competência (aaaa-mm):";
  grupoFechamento.Name = "grupoFechamento";
  grupoFechamento.Caption = "Informações do Fechamento:";
  struct Declaracao {
    TCheckBox& c;
    const char* nome;
    const char* titulo;
    bool habilitada;
  };
  const Declaracao declaracoes[] = {
      {ckevtServTm, "ckevtServTm",
       "Contratou serviços sujeitos à retenção de contribuição previdenciária: R-2010", true},
      {ckevtServPr, "ckevtServPr",
       "Prestou serviços sujeitos à retenção de contribuição previdenciária: R-2020", true},
      {ckevtAssDespRec, "ckevtAssDespRec",
       "A associação desportiva que mantém equipe de futebol profissional, possui informações sobre recursos "
       "recebidos: R-2030 ",
       false},
      {ckevtAssDespRep, "ckevtAssDespRep",
       "Possui informações sobre repasses efetuados à associação desportiva que mantém equipe de futebol "
       "profissional: R-2040 ",
       true},
      {ckevtComProd, "ckevtComProd",
       "O produtor rural PJ/Agroindústria possui informações de comercialização de produção: R-2050", true},
      {ckevtAquis, "ckevtAquis", "R-2055 – Aquisição de Produção Rural ", true},
      {ckevtCPRB, "ckevtCPRB",
       "Possui informações sobre a apuração da Contribuição Previdenciária sobre a Receita Bruta: R-2060",
       true},
      {ckevtPgtos, "ckevtPgtos", "Possui informações de pagamentos diversos no período de apuração: R-2070 ",
       false}};
  for (const auto& d : declaracoes) {
    d.c.Name = d.nome;
    d.c.Caption = d.titulo;
    d.c.Enabled = d.habilitada;
  }
  edtPrimeiraComp.Name = "edtPrimeiraComp";
  edtPrimeiraComp.MaxLength = 7;
  lblPrimeiraComp.Name = "lblPrimeiraComp";
  lblPrimeiraComp.Caption =
      "Informar primeira competência a partir da qual não houve movimento, cuja situação perdura até a "
      "competência atual:";
  lblFormatoPrimeiraComp.Name = "lblFormatoPrimeiraComp";
  lblFormatoPrimeiraComp.Caption = "(aaaa-mm)";
  lblReabertura.Name = "lblReabertura";
  lblReabertura.Caption = "Informe o ano/mês da reabertura dos eventos periódicos (R-2098, R-2055)";
  lblReabertura.Visible = false;

  cbVersaoDF.Name = "cbVersaoDF";
  cbVersaoDF.Caption = "Versão Documento Fiscal:";
  edtCaminho.Name = "edtCaminho";
  edtCaminho.Caption = "Arquivo/Certificado Digital(PFX):";
  edtSenha.Name = "edtSenha";
  edtSenha.Caption = "Senha (PFX):";
  edtSenha.Password = true;
  edtCertDigital.Name = "edtCertDigital";
  edtCertDigital.Caption = "Certificado Digital (F8):";
  btnSelecionaCertificado.Name = "btnSelecionaCertificado";
  btnSelecionaCertificado.Caption = "...";
  btnSalvarConfig.Name = "btnSalvarConfig";
  btnSalvarConfig.Caption = "Salvar Configurações";
  LabelSchemas.Name = "LabelSchemas";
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
  if (p_.Modo == "16") MostraAguarde("Consultando Fechamento");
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
  const std::string& m = p_.Modo;
  if (m == "12" || m == "11") {
    for (TTabSheet* t :
         {&tabTabelasIniciais, &tabConsultaStatus, &tabDadosEmpresa, &tabConferencia, &tabValidacoes})
      t->TabVisible = false;
    pagePrincipal.SetActive(tabFechamento);
    Foco = edtCompFechamento.Name;
    if (m == "11") {
      grupoFechamento.Visible = false;
      lblPrimeiraComp.Visible = false;
      edtPrimeiraComp.Visible = false;
      lblFormatoPrimeiraComp.Visible = false;
      tabFechamento.Caption = "Reabertura dos Eventos Periódicos";
      lblReabertura.Visible = true;
    }
  }
  if (tabTabelasIniciais.TabVisible) pagePrincipal.SetActive(tabTabelasIniciais);
  if (m == "1" || m == "3" || m == "4") tabFechamento.TabVisible = false;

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
  if (tarefaRecuperada_ && (m == "14" || m == "15")) {
    CodigoSaida = csSucesso;
    btnFecharClick();
  }

  if (m == "16") {
    tabTabelasIniciais.TabVisible = false;
    tabXMLEnvio.TabVisible = false;
    pagePrincipal.SetActive(tabXMLRetorno);
    if (!LerConfiguracao()) return;
    edtProtocolo.Text = p_.Chave5;
    if (!p_.Chave5.empty()) btnConsultarClick();
  }
  if (m == "14" || m == "15") {
    if (!LerConfiguracao()) return;
    Preselecionar();
    AplicarRegraHabilitacao(true);
    ckLimparBase.Visible = false;
    ExcluiArquivos(p_.PastaTemp(), "*.xml");
    btnEnviarClick();
  }
  if (m == "1" && R1000JaEnviado(DM)) rgOperacao.ItemIndex = 1;
  if (m == "17" && !p_.Chave5.empty()) {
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
  if (p_.Modo != "99") AplicarRegraHabilitacao(false);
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
