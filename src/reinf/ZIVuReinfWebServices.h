// The Reinf web services on the call frame: the batch send (TEnvioLote), the consultation of a
// closing by its protocol (TConsultar) and the consultation of an event receipt
// (TConsultarReciboEvento), gathered in TWebServices. Each takes its address from the service
// table, wraps its request in the Reinf SOAP 1.1 envelope, extracts and decodes the answer and
// reads it into its answer record.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ZIVuDFeDateTime.h"
#include "ZIVuDFeWebService.h"
#include "pcnConversaoReinf.h"
#include "pcnReinfRetConsulta.h"
#include "pcnReinfRetEventos.h"

class TZIVuReinf;
class TConfiguracoesReinf;
class TLoteEventos;

// Namespace root of the Reinf services (bound to the prefix v1) and the SOAP 1.1 envelope namespace.
inline constexpr std::string_view CNameSpaceReinf = "http://sped.fazenda.gov.br/";
inline constexpr std::string_view CSoapEnvelope11 = "http://schemas.xmlsoap.org/soap/envelope/";

// The content of the first named element of an answer (tags excluded) that is not blank:
// "<" + name is looked for without regard to case, its content runs from the next ">" to the
// first "</" + name + ">"; failing that, the element written with a namespace prefix
// (":" + name, case-sensitive) is looked for the same way. Empty when none has content.
std::string ExtrairRetorno(std::string_view RetornoWS, std::initializer_list<std::string_view> Nomes);
// One extraction with a single name (empty when absent).
std::string SepararDados(std::string_view Texto, std::string_view Nome);
// Replaces every entity reference once (no "&" produced here starts a new reference): the five
// XML references, "&#39;" and the named references of the Portuguese accented letters.
std::string DecodificarRetorno(std::string_view RetWS);
// The children of the first element named Nome: the text between the end of its start tag and
// its last closing tag.
std::string ConteudoElemento(std::string_view Texto, std::string_view Nome);

class TReinfWebService : public TDFeWebService {
 public:
  TReinfWebService(TZIVuReinf& AOwner, TStatusReinf AStatus, TLayOutReinf ALayout);
  std::string ClassName() const override { return "TReinfWebService"; }

  TStatusReinf Status;
  TLayOutReinf Layout;
  // The layout version of the current call (Configuracoes.Geral.VersaoDF when it began).
  TVersaoReinf VersaoDF() const { return FPVersaoServico; }

 protected:
  void PrepararServico() override;
  void DefinirURL() override;
  void EncerrarServico() override;
  // The Reinf envelope: no header, the operation element inside the body.
  std::string MontarEnvelopeReinf(const std::string& Operacao, const std::string& Conteudo) const;
  // RetWS decoded into the record's reader.
  void CarregarRetorno(TLeitor& Leitor) const;
  // Raises the error of an answer that is not the service's answer (no element Esperado), with
  // the first bytes of what came back.
  [[noreturn]] void RespostaInesperada(const std::string& Esperado) const;
  // The hook OnTransmissaoEventos of the component, when assigned.
  void Transmissao(const std::string& AXML, TEventosReinf ATipo);
  // Writes an answer event (R-5001, R-5011) named after an Id taken from the answer. An Id that
  // cannot be a file name is not used: nothing is written, and the log and Avisos (the answer
  // record's notices for the user) say why.
  void GravarEventoRetorno(const std::string& Id, const std::string& Sufixo, const std::string& Conteudo,
                           std::vector<std::string>& Avisos);

  TZIVuReinf& FPZIVuReinf;
  TConfiguracoesReinf& FPConfiguracoesReinf;
  TVersaoReinf FPVersaoServico = v1_03_00;
};

class TEnvioLote : public TReinfWebService {
 public:
  explicit TEnvioLote(TZIVuReinf& AOwner);
  ~TEnvioLote() override;
  std::string ClassName() const override { return "TEnvioLote"; }

  void Clear() override;
  // The batch document, built from the component's events at each call.
  TLoteEventos& Lote() { return *FLote; }
  // The answer of the batch sent last: of the only batch when the events fit in one.
  TRetEnvioLote& RetEnvioLote() { return FRetornos[FRetornos.Count() - 1]; }
  // Events beyond TLoteEventos::MaximoEventos go in further batches, one call each. The answers
  // of the batches of the last send, in order (RetornoLote(0) the first); when a batch fails,
  // the answers of the batches before it stay here.
  int QuantidadeLotes() const { return FRetornos.Count(); }
  TRetEnvioLote& RetornoLote(int i) { return FRetornos[static_cast<std::size_t>(i)]; }
  // Sends every batch in turn (Executar each); stops at the first one that fails.
  bool ExecutarLotes();

 protected:
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  void MontarEnvelopeSoap() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string MontarMsgErro() override;

 private:
  std::unique_ptr<TLoteEventos> FLote;
  TZIVuObjectList<TRetEnvioLote> FRetornos;
  int FNumeroLote = 0;  // the batch of the current call
};

class TConsultar : public TReinfWebService {
 public:
  explicit TConsultar(TZIVuReinf& AOwner);
  std::string ClassName() const override { return "TConsultar"; }

  void Clear() override;
  std::string Protocolo;
  TRetConsulta& RetConsulta() { return *FRetConsulta; }

 protected:
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  void MontarEnvelopeSoap() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string PrefixoArquivo() override { return "Reinf"; }

 private:
  std::string Operacao() const;
  std::unique_ptr<TRetConsulta> FRetConsulta;
};

class TConsultarReciboEvento : public TReinfWebService {
 public:
  explicit TConsultarReciboEvento(TZIVuReinf& AOwner);
  std::string ClassName() const override { return "TConsultarReciboEvento"; }

  void Clear() override;
  TTipoEvento tipoEvento() const { return FtipoEvento; }
  // Also sets tpEventoStr ("2010" for teR2010).
  void SettipoEvento(TTipoEvento v);
  const std::string& tpEventoStr() const { return FtpEventoStr; }
  std::string perApur;
  std::string nrInscEstab;
  std::string cnpjPrestador;
  std::string nrInscTomador;
  TDateTime dtApur = 0;
  TRetConsulta& RetConsulta() { return *FRetConsulta; }

 protected:
  void DefinirServicoEAction() override;
  void DefinirDadosMsg() override;
  void MontarEnvelopeSoap() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string PrefixoArquivo() override { return FtpEventoStr; }

 private:
  TTipoEvento FtipoEvento = teR1000;
  std::string FtpEventoStr = "1000";
  std::unique_ptr<TRetConsulta> FRetConsulta;
};

class TWebServices {
 public:
  explicit TWebServices(TZIVuReinf& AOwner);
  ~TWebServices();
  TWebServices(const TWebServices&) = delete;
  TWebServices& operator=(const TWebServices&) = delete;

  TZIVuReinf& ZIVuReinf() { return FZIVuReinf; }
  TEnvioLote& EnvioLote() { return *FEnvioLote; }
  TConsultar& Consultar() { return *FConsultar; }
  TConsultarReciboEvento& ConsultarReciboEvento() { return *FConsultarReciboEvento; }

  // Each stores its arguments in the service and runs it. When the service's error was handled
  // by the component's log hook, it is passed to the hook again and the result is false.
  bool Envia();
  bool Consulta(const std::string& AProtocolo);
  bool ConsultaReciboEvento(const std::string& APerApur, TTipoEvento ATipoEvento,
                            const std::string& AnrInscEstab, const std::string& AcnpjPrestador,
                            const std::string& AnrInscTomador, TDateTime AdtApur);

 private:
  TZIVuReinf& FZIVuReinf;
  std::unique_ptr<TEnvioLote> FEnvioLote;
  std::unique_ptr<TConsultar> FConsultar;
  std::unique_ptr<TConsultarReciboEvento> FConsultarReciboEvento;
};
