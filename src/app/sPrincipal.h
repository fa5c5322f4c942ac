// TfrmPrincipal: the main window as a model, without any toolkit. It holds every control the
// workflows read or change (checked, enabled, visible, text), the window's public state shared
// with the sourcing routines and the workflows, the data module and the Reinf component, and the
// handlers of the window's life cycle, its settings tab and its closing inputs. What a person
// sees goes through TInterfaceUsuario; the program ends by throwing EEncerramento.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Configuracao.h"
#include "Controles.h"
#include "InterfaceUsuario.h"
#include "Modos.h"
#include "ParametrosLinha.h"
#include "RetornoEnvio.h"
#include "ZIVuReinf.h"
#include "envio/ProgressoEnvio.h"
#include "envio/RegistroEnvios.h"
#include "sDM1.h"

namespace app {

// Settings a laboratory or a test gives on the command line, never by editing files.
struct TOpcoesLaboratorio {
  std::string PastaSchemas;  // --schemas
  std::string IniServicos;   // --servicos
  std::string ArquivoCA;     // --ca
  std::string PIN;           // token PIN for a store certificate (--pin / TAVO_PIN)
};

class TfrmPrincipal {
 public:
  TfrmPrincipal(const TParametros& parametros, TInterfaceUsuario& ui, TOpcoesLaboratorio laboratorio = {});
  TfrmPrincipal(const TfrmPrincipal&) = delete;
  TfrmPrincipal& operator=(const TfrmPrincipal&) = delete;

  // ---- life cycle
  void FormCreate();
  // The user's skin name from the skin settings file (section SKIN, key "SKIN_" + user); empty,
  // "Blue" or a missing file keep the built-in look. The window maps the name to a style sheet.
  void LeSkinUsuario(const std::string& sUsuario);
  std::string SkinUsuario;
  void FormShow();
  // Each time the window becomes active; does nothing while a workflow runs.
  void FormActivate();
  // Deletes the temporary XML files and ends the program (EEncerramento with CodigoSaida).
  [[noreturn]] void btnFecharClick();
  void ConectarEmpresa();

  // ---- settings ("Configurações")
  // Reads the certificate settings into the component; false (memo written, "&Enviar" disabled)
  // when no certificate is configured.
  bool LerConfiguracao();
  // Writes the tab's choices; false with the reason shown when nothing could be written.
  bool gravarconfiguracaoini();
  void btnSalvarConfigClick();
  void btnSelecionaCertificadoClick();
  void edtCertDigitalPropertiesButtonClick();

  // ---- closing inputs and the R-9000 / "Retificadora" handlers
  // Keyboard filter of the two period fields: Key becomes 0 when discarded.
  void edtCompFechamentoKeyPress(char& Key);
  void edtPrimeiraCompKeyPress(char& Key);
  // Validation on leaving the field; false when the value was refused (focus stays there).
  bool edtCompFechamentoExit();
  bool edtPrimeiraCompExit();
  void chk9000PropertiesEditValueChanged();
  void ckRetificadoraPropertiesEditValueChanged();

  // ---- workflows
  void btnEnviarClick();
  void btnConsultarClick();
  // The receipts of the events of one kind and period (AAAA-MM or MM/AAAA), appended to the memo;
  // Gravar writes each receipt of an event this folder sent into its rows.
  void ConsultarEventos(const std::string& PerApur, const std::string& TipoEvento, bool Gravar = false);
  TTipoOperacao GetTipoOperacao() const;
  bool Executando() const { return executando_; }

  // ---- sourcing: the company's tables into events (src/app/sourcing/)
  // Checks the contributor registration, keeps the contact data and builds the checked events
  // into the component's lists. False when it stopped (nothing to send, missing or invalid data):
  // its reasons are in the memo, "Dados do Retorno" is shown and CodigoSaida is csDados.
  bool PreencherXMLEventos();
  void GerarReinf1000();
  void GerarReinf1070();
  void GerarReinf2010();
  void GerarReinf2020();
  void GerarReinf2040();
  void GerarReinf2050();
  void GerarReinf2055();
  void GerarReinf2060();
  void GerarReinf2098();
  void GerarReinf2099();
  void GerarReinf9000();
  // "&Enviar" up to signed, schema-validated event files, without sending: builds, signs,
  // validates and saves the events and prints one line per file saved. False when nothing was
  // built (CodigoSaida csDados) or signing failed (the error propagates).
  bool GerarXMLEventos();
  // Set by --gerar-xml: "&Enviar" stops once the event files are written.
  bool SomenteGerarXML = false;
  // Finishes the company's unfinished sends (run at start, before the mode's task): writes what the
  // send record holds and the tables do not, and asks the service what it never answered. True when
  // no send is left open.
  bool RecuperarEnvios();
  // Set by --pendentes: the start finishes the unfinished sends and ends (exit 0, or 6 when one is
  // still open).
  bool SomentePendentes = false;
  // The start's recovery completed, every event accepted, a send of this same launch (mode and keys).
  bool TarefaRecuperada() const { return tarefaRecuperada_; }
  // Set by --versao: the layout of this run, selected in place of the stored one each time the
  // settings are read ("Salvar Configurações" then stores it).
  std::optional<TVersaoReinf> VersaoDaExecucao;
  // Sees each step of "&Enviar" as it begins (the benchmark times them); unset, nothing is called.
  std::function<void(TEtapaEnvio)> OnEtapaEnvio;
  // Paths of the event files the last GerarXMLEventos saved.
  std::vector<std::string> ArquivosGerados;

  // ---- controls
  std::string Caption = "Tavo EFD-REINF";
  TPageControl pagePrincipal;
  TTabSheet tabTabelasIniciais, tabDadosRetorno, tabXMLEnvio, tabXMLRetorno, tabConsultaStatus,
      tabDadosEmpresa, tabValidacoes, tabConferencia, tabFechamento, cxTabConfig;
  TCheckBox chk1000, chk1070, chk2010, chk2020, chk2030, chk2040, chk2050, chk2055, chk2060, chk2070, chk3010,
      chk2098, chk2099, chk9000;
  TRadioGroup rgOperacao;
  TCheckBox ckRetificadora;
  TEdit edtRecibo, edtProtocolo;
  TControle btnConsultar;
  TLabel cxLabel7, cxLabel8;
  TMemo mmoDados;
  TControle btnEnviar, btnFechar;
  TCheckBox ckLimparBase;
  TStatusBar StatusBar;
  // "Fechamento"
  TEdit edtCompFechamento;
  TControle grupoFechamento;
  TCheckBox ckevtServTm, ckevtServPr, ckevtAssDespRec, ckevtAssDespRep, ckevtComProd, ckevtAquis, ckevtCPRB,
      ckevtPgtos;
  TEdit edtPrimeiraComp;
  TLabel lblCompFechamento, lblPrimeiraComp, lblFormatoPrimeiraComp, lblReabertura;
  // "Configurações"
  TComboBox cbVersaoDF;
  TEdit edtCaminho, edtSenha, edtCertDigital;
  TControle btnSelecionaCertificado, btnSalvarConfig;
  TLabel LabelSchemas;
  TGradeCertificados GradeCertificados;  // the dialog's grid, kept between openings
  std::string Foco;                      // name of the control that has the focus

  // The fourteen event boxes in window order, indexed by TCaixaEvento.
  TCheckBox& Caixa(TCaixaEvento c) { return *caixas_[c]; }

  // ---- window state shared with the sourcing routines and the workflows
  std::string tipoOperacao, tipoInsc, nroInsc, UFContribuinte;
  std::string nmRespContribuinte, cpfRespContribuinte, telefoneContribuinte, emailContribuinte, IndObraConst;
  std::string tipoAmbiente, nomeEmpresa, mesR2010, MesR9000;
  int no_reg = 0;
  bool FechouR2099 = false;
  std::vector<std::string> logValidacao;
  std::string ProtocoloFechamento;  // the protocol a closing send returned (mode "12")

  // The outcome the program exits with (TCodigoSaida); workflows set it.
  int CodigoSaida = csSucesso;
  bool ConfiguracaoLida() const { return configuracaoLida_; }

  const TParametros& Parametros() const { return p_; }
  const TModo& Modo() const { return ModoDe(p_.Modo); }
  TInterfaceUsuario& UI() { return ui_; }
  TsDM DM;
  TZIVuReinf ZIVuReinf1;
  TConfiguracaoPrograma Programa;

  // The wait window: a text shows it, an empty text closes it.
  void MostraAguarde(const std::string& mensagem);

 private:
  void CriarControles();
  void CriarAbas();
  void CriarCaixasEventos();
  void CriarControlesEnvio();
  void CriarControlesFechamento();
  void CriarControlesConfiguracao();
  // Connection, data version, identification and environment: a refused start ends the program.
  void VerificacoesIniciais(bool exigeAmbienteConfigurado);
  void IdentificarEmpresa();
  [[noreturn]] void EncerrarInicio(const std::string& mensagem, bool mensagemErro = false);
  void Preselecionar();
  void AplicarRegraHabilitacao(bool incluirR9000);
  // Selects in "Versão Documento Fiscal" the run's layout, else the stored one, else the default.
  void SelecionarVersao(const std::string& armazenada);
  void AplicarCertificado(const TCertificadoArmazenado& c);
  void AplicarValoresComuns();
  bool ValidarPeriodo(TEdit& campo);
  void FiltrarTeclaPeriodo(TEdit& campo, char& Key);
  // The event table and period of the first checked periodic box for the R-9000 / rectification look-up.
  void BuscarReciboDoRegistro(bool atualizarPeriodos);
  void ConsultarDeclaracoesFechamento();
  [[noreturn]] void Encerrar(int codigo, bool excluirTemporarios);
  // The send, step by step.
  void MarcarSomenteR1000();
  void DefinirTipoOperacao();
  bool ValidarEntradasEnvio();
  bool AssinarEEnviar(bool limparBase);
  // The send record (opened on first use) and this run's send in it.
  TRegistroEnvios& Registro();
  // Records the signed events, the history row and the writes their acceptance asks for, before
  // anything leaves (throws when it cannot).
  void RegistrarEnvio(bool limparBase);
  std::vector<TEscritaAceite> PlanejarEscritas(bool limparBase);
  THistoricoPlanejado HistoricoPlanejado();
  void RegistrarDesfechos(TEstadoEvento estado);
  // A 1.x post that raised: not sent, or outcome unknown (recorded for the next start).
  void TransmissaoSemResposta(const std::string& erro);
  void FalhaRegistro(const std::string& erro);
  // The recorded writes of this run's send whose events were accepted, each marked done.
  void AplicarEscritasRegistradas();
  void FecharRegistroSeCompleto();
  // The 1.x answer: reported, its outcomes recorded, then concluded.
  void ConcluirEnvioSincrono(bool limparBase, const TRetratoPasta& antes);
  // The recovery of the open sends (sPrincipalRecuperacao.cpp).
  void ConsultarLotesPendentes(const TEnvioRegistrado& envio, std::vector<std::string>& relato);
  void ReenviarIdenticos(const TEnvioRegistrado& envio, std::vector<std::string>& relato);
  void GravarEnvioRecuperado(const TEnvioRegistrado& envio, std::vector<std::string>& relato);
  // The receipt consultation of layout 2.x (sPrincipalConsultaRecibos.cpp): the keys of the events
  // this folder sent of the kind and period, each consulted, the receipts listed (and written).
  void ConsultarRecibosAssincrono(const std::string& perApur, TTipoEvento tipo, bool gravar);
  // Writes one consulted receipt into its rows and reports it under the receipt's listing.
  void GravarReciboConsultado(TTipoEvento tipo, const TReciboConsultado& recibo);
  void Etapa(TEtapaEnvio e) {
    if (OnEtapaEnvio) OnEtapaEnvio(e);
    ui_.Progresso(TextoEtapa(e));
  }
  // The answers of every batch sent: the TEMP files, the report in the memo (with the values that
  // could not be read, which also end the send as not done), each sent event matched to its
  // answer. Returns the result of the mode's event (or of the last event answered).
  TResultadoEvento RelatarRetornoEnvio(std::vector<TEventoEnviado>& enviados);
  void SalvarTemporario(const std::string& nome, const std::string& conteudo, TNavegadorXML onde);
  bool GravarHistoricoDoEnvio(const TResultadoEvento& r);
  void ArquivarEnvio(const std::string& reciboOuProtocolo, const TRetratoPasta& antes);
  void ConcluirFechamento(const TResultadoEvento& r);
  void GravarResultadoNasTabelas(const std::vector<TEventoEnviado>& enviados);
  void FalhaGravacaoLocal(const std::string& erro, const std::string& recibo, const std::string& onde);
  // What follows an answer: the history row of the mode's outcome, the files filed under its
  // receipt, the clean base, the closing's consultation, and the receipts and marks of the events
  // the service accepted.
  void ConcluirEnvio(const std::vector<TEventoEnviado>& enviados, const TResultadoEvento& mantido,
                     bool limparBase, const TRetratoPasta& antes);
  // Layout 2.x: the events go through the asynchronous REST service (EnviarAssincrono).
  bool EnvioAssincrono();
  // The batches of an asynchronous send shown, saved and concluded as a 1.x answer is.
  void ConcluirEnvioAssincrono(bool limparBase, const TRetratoPasta& antes);
  // The consultation of the protocol field (once), its files in mode 16 and the history update.
  void ExecutarConsulta();
  // One consultation of a closing's protocol by the layout's service: the answer saved (mode 16) and
  // reported in the memo. Empty when it failed (the error shown, CodigoSaida set); otherwise whether
  // the closing is confirmed.
  std::optional<bool> ConsultarFechamento(const std::string& protocolo, bool modo16);
  std::optional<bool> ConsultarLoteFechamento(const std::string& protocolo, bool modo16);

  // The batches of the last asynchronous send (layout 2.x).
  std::vector<TResultadoLoteAssincrono> lotesAssincronos_;
  std::unique_ptr<TRegistroEnvios> registro_;
  int64_t envioAtual_ = 0;
  // The recovery completed, all accepted, a send of this very launch (mode and keys).
  bool tarefaRecuperada_ = false;
  TParametros p_;
  TInterfaceUsuario& ui_;
  TOpcoesLaboratorio lab_;
  std::array<TCheckBox*, NumCaixasEvento> caixas_{};
  bool executando_ = false;
  bool configuracaoLida_ = false;
  bool aguardeVisivel_ = false;
  bool legendaComEmpresa_ = false;

  friend class TExecucao;
};

// Marks a workflow as running for its scope: activation waits, a second start is refused.
class TExecucao {
 public:
  explicit TExecucao(TfrmPrincipal& f) : f_(f), ok_(!f.executando_) { f_.executando_ = true; }
  ~TExecucao() {
    if (ok_) f_.executando_ = false;
  }
  bool Permitida() const { return ok_; }

 private:
  TfrmPrincipal& f_;
  bool ok_;
};

}  // namespace app
