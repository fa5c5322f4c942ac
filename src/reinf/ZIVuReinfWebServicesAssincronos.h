// The asynchronous REST service of layout 2.x on the call frame:
// - TEnvioLoteAssincrono posts one batch (envioLoteEventosAssincrono) to the reception address;
//   HTTP 201 brings the protocol;
// - TConsultaLoteAssincrono gets the batch by its protocol; while the service is still processing
//   it answers cdResposta 1, then 2 or 3 with one answer document per event.
// Both exchange plain XML (application/xml, no SOAP envelope) over mutual TLS and read the answer
// into a TRetLoteAssincrono whatever the HTTP status; a refusal (HTTP 415, 422, 495/496, 404,
// 500 or any other status outside 2xx) then becomes one clear error, raised through the component
// like every failure of the frame, with the record still holding what the answer said.
//
// TWebServicesAssincronos gathers them with the whole send the program needs: every event of the
// component in batches of at most 50 (closings R-2099 and R-4099 each alone and last, after the
// other batches were processed), each batch consulted until it is processed, with a growing and
// bounded wait between consultations (TConfiguracoesReinf::ConsultaLote).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ZIVuReinfLoteAssincrono.h"
#include "ZIVuReinfWebServices.h"
#include "pcnReinfConsultaRecibo.h"
#include "pcnReinfRetLoteAssincrono.h"

class TZIVuReinf;

// The base of both: the exchange and the reading of the answer.
class TReinfServicoAssincrono : public TReinfWebService {
 public:
  std::string ClassName() const override { return "TReinfServicoAssincrono"; }
  void Clear() override;

  // The HTTP status of the last answer (0 before one, and when no answer came).
  int StatusHTTP() const { return FStatusHTTP; }
  // The seconds the last answer asked to wait before the next request (Retry-After; 0 when none).
  int EsperaPedida() const { return FEsperaPedida; }
  // The last answer read.
  TRetLoteAssincrono& Retorno() { return *FRetorno; }
  const TRetLoteAssincrono& Retorno() const { return *FRetorno; }
  // Hands the last answer over to the caller; the service keeps an empty record.
  std::unique_ptr<TRetLoteAssincrono> TomarRetorno();

 protected:
  TReinfServicoAssincrono(TZIVuReinf& AOwner, TStatusReinf AStatus, TLayOutReinf ALayout, std::string Metodo,
                          std::string ChaveServico);

  void DefinirURL() override;
  void DefinirServicoEAction() override;
  void MontarEnvelopeSoap() override;
  bool TemEnvelopeSoap() const override { return false; }
  void TransmitirDados() override;
  bool TratarResposta() override;
  std::string MontarMsgLog() override;
  std::string MontarMsgErro() override;

  // The address of the request (the table's address; the consultation appends the protocol).
  virtual std::string Endereco() const { return FEnderecoServico; }
  // The status this request expects on success (201 for the reception, 200 for the consultation).
  virtual int StatusSucesso() const = 0;
  // The error of an answer outside success, in the service's words where it gave them.
  virtual std::string MensagemRecusa() const;
  // Text of the answer's occurrences, one per line ("codigo - descricao (localizacao)").
  std::string TextoOcorrencias() const;
  void LerEsperaPedida(const std::string& valor);

 private:
  std::string FMetodo;
  std::string FChaveServico;
  std::string FEnderecoServico;
  int FStatusHTTP = 0;
  int FEsperaPedida = 0;
  std::unique_ptr<TRetLoteAssincrono> FRetorno;
};

class TEnvioLoteAssincrono : public TReinfServicoAssincrono {
 public:
  explicit TEnvioLoteAssincrono(TZIVuReinf& AOwner);
  std::string ClassName() const override { return "TEnvioLoteAssincrono"; }

  // The batch document to post (GerarXMLLoteAssincrono).
  std::string Lote;

 protected:
  void DefinirDadosMsg() override;
  int StatusSucesso() const override { return 201; }
  std::string MensagemRecusa() const override;
};

class TConsultaLoteAssincrono : public TReinfServicoAssincrono {
 public:
  explicit TConsultaLoteAssincrono(TZIVuReinf& AOwner);
  std::string ClassName() const override { return "TConsultaLoteAssincrono"; }

  std::string Protocolo;

 protected:
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string Endereco() const override;
  std::string PrefixoArquivo() override;
  int StatusSucesso() const override { return 200; }
  std::string MensagemRecusa() const override;
};

// The receipts of the events of one kind under one key (GET <ConsultaReciboEventoAssincrono>/R.../...).
// The answer is read by element name into RetConsulta(), its text kept whole; HTTP 200 is the answer,
// any other status raises with what the service said.
class TConsultaReciboEventoAssincrono : public TReinfServicoAssincrono {
 public:
  explicit TConsultaReciboEventoAssincrono(TZIVuReinf& AOwner);
  std::string ClassName() const override { return "TConsultaReciboEventoAssincrono"; }
  void Clear() override;

  TChaveConsultaRecibo Chave;
  const TRetConsultaRecibos& RetConsulta() const { return FRetConsulta; }

 protected:
  void DefinirDadosMsg() override;
  bool TratarResposta() override;
  std::string Endereco() const override;
  int StatusSucesso() const override { return 200; }
  std::string MensagemRecusa() const override;

 private:
  std::string FCaminho;
  TRetConsultaRecibos FRetConsulta;
};

// The outcome of one event of a send: what the program stores (receipt) and shows (status,
// occurrences).
struct TResultadoEventoAssincrono {
  std::string Id;  // the event's Id
  TTipoEvento TipoEvento{};
  bool Respondido = false;  // the batch answer has this event (false while in processing)
  bool Aceito = false;      // cdRetorno 0
  bool Duplicado = false;   // the service had received this event before (evtDupl)
  std::string cdRetorno;    // "0" success, "1" error, "2" in processing
  std::string descRetorno;
  std::string nrRecibo;  // infoRecEv/nrRecArqBase: the receipt of the event
  std::vector<TregOcorrsCollectionItem> Ocorrencias;
  const TRetornoEvento* Documento = nullptr;  // the answer document (R-9001 ...), owned by the batch result
};

// One batch of a send: the events posted, the protocol and the last answer (the consultation's
// once the batch was consulted, the reception's otherwise).
class TResultadoLoteAssincrono {
 public:
  std::vector<TEventoLoteAssincrono> Eventos;
  std::string Protocolo;  // empty when the batch was not received (or not posted)
  int StatusHTTP = 0;
  std::unique_ptr<TRetLoteAssincrono> Retorno;  // null when the batch was not posted
  // Why the batch was not received or its consultation failed; empty otherwise. A batch whose
  // consultation failed keeps its protocol, to be consulted later.
  std::string Erro;
  // Why the batch was never posted (an earlier batch did not finish, or an event of the send was
  // refused before this closing); empty when it was posted.
  std::string NaoEnviadoPorque;

  int cdResposta() const { return Retorno ? Retorno->Status.cdResposta : 0; }
  // Processed by the service (cdResposta 2 or 3).
  bool Processado() const;
  // One result per event posted, in the order of the batch.
  std::vector<TResultadoEventoAssincrono> ResultadosEventos() const;
};

// Where a send stands, for a progress display: batch `Lote` of `Lotes` (from 1) posted when
// `Consulta` is 0, otherwise its consultation number `Consulta` about to be asked. A consultation
// outside a send (the recovery, a protocol's consultation) has `Lote` and `Lotes` 0.
struct TProgressoEnvioAssincrono {
  int Lote = 0;
  int Lotes = 0;
  int Consulta = 0;
};

class TWebServicesAssincronos {
 public:
  explicit TWebServicesAssincronos(TZIVuReinf& AOwner);
  ~TWebServicesAssincronos();
  TWebServicesAssincronos(const TWebServicesAssincronos&) = delete;
  TWebServicesAssincronos& operator=(const TWebServicesAssincronos&) = delete;

  TEnvioLoteAssincrono& EnvioLote() { return *FEnvioLote; }
  TConsultaLoteAssincrono& ConsultaLote() { return *FConsultaLote; }
  TConsultaReciboEventoAssincrono& ConsultaRecibo() { return *FConsultaRecibo; }

  // Posts one batch document; the record is in EnvioLote().Retorno(). False when the failure was
  // handled by the component's log hook.
  bool EnviarLote(const std::string& Lote);
  // Consults a batch once; the record is in ConsultaLote().Retorno().
  bool ConsultarLote(const std::string& Protocolo);
  // The receipts of one kind under one key; the answer is in ConsultaRecibo().RetConsulta().
  bool ConsultarRecibos(const TChaveConsultaRecibo& Chave);
  // Consults until the batch is processed or ConsultaLote.TempoMaximo has passed; the last
  // answer is in ConsultaLote().Retorno(). AguardarAntes: the first consultation comes after the
  // first wait (right after posting, the batch is surely still in processing). A failed
  // consultation is asked again at the next wait (Retry-After lengthens it) until the window ends;
  // only a 4xx other than 429, or cdResposta 8 or 9, ends the window early, raising as a
  // consultation does.
  bool AguardarLote(const std::string& Protocolo, bool AguardarAntes = true);

  // The whole send of the component's events (signed already): one result per batch, in the
  // order they were posted. Each batch is posted once the one before it was processed; a batch
  // that was refused, failed or is still in processing when the wait ends stops the send, and
  // the batches after it come back not posted (no Retorno, NaoEnviadoPorque says why). A closing
  // (R-2099, R-4099) is not posted once an event of the send was refused. Failures of the service are kept in
  // the results (Erro) rather than raised, so that no receipt already given is lost.
  std::vector<TResultadoLoteAssincrono> Enviar();

  // Waits between two consultations; by default the thread sleeps. Tests replace it.
  std::function<void(int Milissegundos)> OnAguardar;
  // Sees each batch as soon as the service received it (its protocol is known), before the first
  // consultation: the caller records the protocol while the batch is processed.
  std::function<void(const TResultadoLoteAssincrono&)> OnLoteRecebido;
  // Sees each post and each consultation as it begins.
  std::function<void(const TProgressoEnvioAssincrono&)> OnProgresso;

 private:
  void EnviarEAguardar(TResultadoLoteAssincrono& r, const TInscricao& contribuinte);
  void Progresso() {
    if (OnProgresso) OnProgresso(FProgresso);
  }
  TProgressoEnvioAssincrono FProgresso;

  TZIVuReinf& FZIVuReinf;
  std::unique_ptr<TEnvioLoteAssincrono> FEnvioLote;
  std::unique_ptr<TConsultaLoteAssincrono> FConsultaLote;
  std::unique_ptr<TConsultaReciboEventoAssincrono> FConsultaRecibo;
};
