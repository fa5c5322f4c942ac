// The window model's controls as the window first shows them: names (the views pair each widget
// with the control of its name), captions, and what starts enabled or visible.
#include "sPrincipal.h"

namespace app {

void TfrmPrincipal::CriarControles() {
  CriarAbas();
  CriarCaixasEventos();
  CriarControlesEnvio();
  CriarControlesFechamento();
  CriarControlesConfiguracao();
}

// Each row holds a reference to the real tab, so the loop can set that tab's properties even
// though the table itself is const.
void TfrmPrincipal::CriarAbas() {
  struct Aba {
    TTabSheet& t;
    const char* nome;
    const char* titulo;
    bool visivel;
  };
  // The row order is the order in pagePrincipal.Tabs. Of the ten tabs, the four marked false
  // (Consulta Status, Dados da Empresa, Validações, Conferência) start with their tab hidden.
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
  // Tabs are appended with push_back, so a second call would list every tab twice. This builder is
  // meant to run once, from CriarControles.
  for (const auto& a : abas) {
    a.t.Name = a.nome;
    a.t.Caption = a.titulo;
    a.t.TabVisible = a.visivel;
    pagePrincipal.Tabs.push_back(&a.t);
  }
}

void TfrmPrincipal::CriarCaixasEventos() {
  struct Caixa {
    TCheckBox& c;
    const char* nome;
    const char* titulo;
    bool habilitada;
  };
  // The array has NumCaixasEvento slots, and each row binds a reference. A row count that differs
  // from NumCaixasEvento does not compile, so adding a box means changing both. Three boxes start
  // disabled: R-2030, R-2070 and R-3010.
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
  // caixas_[i] takes the i-th row in table order, so index 0 is chk1000. MarcarSomenteR1000 walks
  // the boxes by index and casts each index to TCaixaEvento, so this order must match that
  // enumeration.
  for (int i = 0; i < NumCaixasEvento; ++i) {
    // The stored pointer is the address of the member checkbox, not of the local row. It stays
    // valid after the local table goes away.
    caixas_[i] = &caixas[i].c;
    caixas[i].c.Name = caixas[i].nome;
    caixas[i].c.Caption = caixas[i].titulo;
    caixas[i].c.Enabled = caixas[i].habilitada;
  }
  // R-9000 is the only event box here that gets a change handler.
  chk9000.OnChange = [this] { chk9000PropertiesEditValueChanged(); };
}

// The send's and the consultation's controls, the memo, the buttons and the status bar.
void TfrmPrincipal::CriarControlesEnvio() {
  rgOperacao.Name = "rgOperacao";
  rgOperacao.Caption = "Operação:";
  rgOperacao.Items = {"Inclusão", "Alteração", "Exclusão"};
  // ItemIndex 0 is "Inclusão". DefinirTipoOperacao turns items 0, 1 and 2 into operation "1", "2"
  // and "3". A checked Retificadora gives "4" instead, and a checked R-9000 gives "5".
  rgOperacao.ItemIndex = 0;
  ckRetificadora.Name = "ckRetificadora";
  ckRetificadora.Caption = "Retificadora";
  // ValidarEntradasEnvio rejects Retificadora and R-9000 checked together. It also rejects either
  // one when edtRecibo is blank.
  ckRetificadora.OnChange = [this] { ckRetificadoraPropertiesEditValueChanged(); };
  edtRecibo.Name = "edtRecibo";
  edtRecibo.Caption = "Número do Recibo:";
  edtProtocolo.Name = "edtProtocolo";
  edtProtocolo.Caption = "Protocolo:";
  btnConsultar.Name = "btnConsultar";
  btnConsultar.Caption = "Consultar";
  cxLabel7.Name = "cxLabel7";
  cxLabel7.Caption = "Registro a ser enviado:";
  // Both labels start hidden.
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
  // Only panels 0 and 3 are filled here.
  StatusBar.Panels[0] = "Tavo Sistemas - Suporte: (31) 3333-0000";
  StatusBar.Panels[3] = "Layout: 1.4";
}

// "Fechamento": the period, the closing's declarations and the first period without movement.
void TfrmPrincipal::CriarControlesFechamento() {
  edtCompFechamento.Name = "edtCompFechamento";
  // Seven characters hold exactly one "aaaa-mm" period, for example "2021-08". HistoricoPlanejado
  // copies this text into MES_REF for modes whose history is dated by the closing.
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
  // Each declaration names one periodic event. The two that start disabled (R-2030 and R-2070)
  // match the event boxes that start disabled. R-3010, the third disabled box, has no declaration
  // here.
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
  // Assignments through d.c reach the real checkbox, even though d is a const row.
  for (const auto& d : declaracoes) {
    d.c.Name = d.nome;
    d.c.Caption = d.titulo;
    d.c.Enabled = d.habilitada;
  }
  edtPrimeiraComp.Name = "edtPrimeiraComp";
  // Same seven-character "aaaa-mm" limit as the closing period.
  edtPrimeiraComp.MaxLength = 7;
  lblPrimeiraComp.Name = "lblPrimeiraComp";
  lblPrimeiraComp.Caption =
      "Informar primeira competência a partir da qual não houve movimento, cuja situação perdura até a "
      "competência atual:";
  lblFormatoPrimeiraComp.Name = "lblFormatoPrimeiraComp";
  lblFormatoPrimeiraComp.Caption = "(aaaa-mm)";
  lblReabertura.Name = "lblReabertura";
  lblReabertura.Caption = "Informe o ano/mês da reabertura dos eventos periódicos (R-2098, R-2055)";
  // Starts hidden, like cxLabel7 and cxLabel8.
  lblReabertura.Visible = false;
}

// "Configurações".
void TfrmPrincipal::CriarControlesConfiguracao() {
  cbVersaoDF.Name = "cbVersaoDF";
  cbVersaoDF.Caption = "Versão Documento Fiscal:";
  edtCaminho.Name = "edtCaminho";
  edtCaminho.Caption = "Arquivo/Certificado Digital(PFX):";
  edtSenha.Name = "edtSenha";
  edtSenha.Caption = "Senha (PFX):";
  // Password masks the typed text of the PFX password.
  edtSenha.Password = true;
  edtCertDigital.Name = "edtCertDigital";
  edtCertDigital.Caption = "Certificado Digital (F8):";
  btnSelecionaCertificado.Name = "btnSelecionaCertificado";
  btnSelecionaCertificado.Caption = "...";
  btnSalvarConfig.Name = "btnSalvarConfig";
  btnSalvarConfig.Caption = "Salvar Configurações";
  // LabelSchemas gets only its name here, with no caption.
  LabelSchemas.Name = "LabelSchemas";
}

}  // namespace app
