// TZIVuReinf: the Reinf component the main window uses. On the component base it owns the Reinf
// configuration, the event container and the web services, and offers the operations: sign the
// events, send them as one batch, consult a closing by its protocol and consult the receipt of an
// event (layouts 1.x, SOAP); send them through the asynchronous batch and consult a batch by its
// protocol (layout 2.x, REST). While a service runs, Status names it (OnStatusChange sees each
// change).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ZIVuDFe.h"
#include "ZIVuReinfConfiguracoes.h"
#include "ZIVuReinfEventos.h"
#include "ZIVuReinfWebServices.h"
#include "ZIVuReinfWebServicesAssincronos.h"
#include "pcnConversaoReinf.h"
#include "pcnGeradorReinf.h"

// Sees each request body (erEnvioLote, erEnvioConsulta) and each extracted answer (erRetornoLote,
// erRetornoConsulta).
using TReinfTransmissaoEventos = std::function<void(const std::string& AXML, TEventosReinf ATipo)>;

// It is also the owner its events reach (TReinfDono): the configured values their documents
// depend on and the facade that signs and validates them.
class TZIVuReinf : public TZIVuDFe, public TReinfDono {
 public:
  TZIVuReinf();
  ~TZIVuReinf() override;

  std::string ClassName() const override { return "TZIVuReinf"; }
  std::string GetNomeModeloDFe() const override { return "Reinf"; }
  // The namespace root followed by "RecepcaoLoteReinf".
  std::string GetNameSpaceURI() const override;

  TConfiguracoesReinf& Configuracoes() {
    return static_cast<TConfiguracoesReinf&>(TZIVuDFe::Configuracoes());
  }
  TWebServices& WebServices() { return *FWebServices; }
  TWebServicesAssincronos& WebServicesAssincronos() { return *FWebServicesAssincronos; }
  TEventos& Eventos() { return *FEventos; }
  TDFeSSL& SSL() override { return TZIVuDFe::SSL(); }

  // Generates, signs and validates every event; saves them when Geral.Salvar is on.
  void AssinarEventos();

  TStatusReinf Status() const { return FStatus; }
  // Fires OnStatusChange when the value changes.
  void SetStatus(TStatusReinf AValue);

  // Sends the events as one batch; the answer is in WebServices().EnvioLote().RetEnvioLote().
  // Layouts 1.x only: with a layout 2.x it raises (the log hook may take it) and sends nothing.
  bool Enviar();
  // Consults a closing by its protocol; the answer is in WebServices().Consultar().RetConsulta().
  // Layouts 1.x only, as Enviar.
  bool Consultar(const std::string& AProtocolo);
  // Consults the receipt of an event; the answer is in
  // WebServices().ConsultarReciboEvento().RetConsulta().
  bool ConsultaReciboEvento(const std::string& APerApur, TTipoEvento ATipoEvento,
                            const std::string& AnrInscEstab, const std::string& AcnpjPrestador,
                            const std::string& AnrInscTomador, TDateTime AdtApur);

  // Layout 2.x: sends the (signed) events through the asynchronous REST service, in batches of at
  // most 50 with each closing alone and last, each batch consulted until processed. One result
  // per batch: its protocol and, per event, Id, receipt, status and occurrences
  // (TResultadoLoteAssincrono::ResultadosEventos). Failures are kept in the results, not raised.
  std::vector<TResultadoLoteAssincrono> EnviarAssincrono();
  // Layout 2.x: consults a batch by its protocol, once or (Aguardar) until it is processed,
  // within Configuracoes().ConsultaLote. The answer is in
  // WebServicesAssincronos().ConsultaLote().Retorno(); a refusal raises as every failure does.
  bool ConsultarLoteAssincrono(const std::string& AProtocolo, bool Aguardar = false);

  TReinfTransmissaoEventos OnTransmissaoEventos;

  // TReinfDono: read from the configuration.
  TVersaoReinf VersaoDF() const override;
  TContribuinte TipoContribuinte() const override;
  bool ExibirErroSchema() const override;
  bool Salvar() const override;
  TpcnTipoAmbiente Ambiente() const override;
  std::string PathSchemas() const override;
  std::string PathSalvar() const override;

 private:
  TConfiguracoesReinf& Conf() const { return const_cast<TZIVuReinf*>(this)->Configuracoes(); }
  std::unique_ptr<TEventos> FEventos;
  std::unique_ptr<TWebServices> FWebServices;
  std::unique_ptr<TWebServicesAssincronos> FWebServicesAssincronos;
  TStatusReinf FStatus = stIdle;
};
