/*
 * Sends batches of events to an asynchronous REST service and reads its answers, by overriding the
 * steps of the web-service frame: address, message, envelope, transmission and answer handling.
 * TReinfServicoAssincrono does the plain-XML HTTP exchange and parses every answer into a
 * TRetLoteAssincrono record. The reception POSTs the batch; the two consultations send a GET with
 * the protocol or the receipt key built into the address. TWebServicesAssincronos runs a whole
 * send: it builds the batches, posts each one, moves the reception record into the result, then
 * consults the batch with a doubling wait until it is processed or the time limit passes. The
 * owner's SSL object is shared by all three services and locked for each request; TomarRetorno
 * moves a service's record out to the caller.
 */
#include "ZIVuReinfWebServicesAssincronos.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include "ZIVuDFeException.h"
#include "ZIVuDFeValidadeCertificado.h"
#include "ZIVuReinf.h"
#include "ZIVuReinfConfiguracoes.h"

namespace {

// Declared only for POST bodies; a GET goes out with no content type.
constexpr const char* kTipoConteudo = "application/xml";

}  // namespace

// ---- TReinfServicoAssincrono ---------------------------------------------------------------------

TReinfServicoAssincrono::TReinfServicoAssincrono(TZIVuReinf& AOwner, TStatusReinf AStatus,
                                                 TLayOutReinf ALayout, std::string Metodo,
                                                 std::string ChaveServico)
    : TReinfWebService(AOwner, AStatus, ALayout),
      FMetodo(std::move(Metodo)),
      FChaveServico(std::move(ChaveServico)),
      FRetorno(std::make_unique<TRetLoteAssincrono>()) {
  // Only the reception posts, so only it declares what it sends.
  MimeType = FMetodo == "POST" ? kTipoConteudo : "";
}

void TReinfServicoAssincrono::Clear() {
  TReinfWebService::Clear();
  FStatusHTTP = 0;
  FRetorno = std::make_unique<TRetLoteAssincrono>();
  // Every request of these services presents the client certificate, so Clear turns the flag back
  // on whatever an earlier request left.
  FPZIVuReinf.SSL().UseCertificateHTTP = true;
}

// The record is moved out and at once replaced, so Retorno() never dereferences null afterwards;
// the caller now owns what the service answered.
std::unique_ptr<TRetLoteAssincrono> TReinfServicoAssincrono::TomarRetorno() {
  auto r = std::move(FRetorno);
  FRetorno = std::make_unique<TRetLoteAssincrono>();
  return r;
}

void TReinfServicoAssincrono::DefinirURL() {
  // The service parameters are loaded before the address is read from them.
  FPConfiguracoesReinf.CarregarParamsServicos();
  FEnderecoServico = FPConfiguracoesReinf.URLServicoAssincrono(FChaveServico);
  // An empty table address leaves URL empty instead of calling Endereco, whose overrides would
  // turn an empty base into "/1.2" for protocol "1.2".
  URL = FEnderecoServico.empty() ? std::string() : Endereco();
  VersaoServico = VersaoReinfToStr(FPVersaoServico);
}

void TReinfServicoAssincrono::DefinirServicoEAction() {
  // A REST request has no SOAP action: "*" tells the frame to send none.
  Servico = URL;
  SoapAction = "*";
}

void TReinfServicoAssincrono::MontarEnvelopeSoap() {
  // No envelope: the body goes out exactly as DefinirDadosMsg left it.
  EnvelopeSoap = DadosMsg;
}

// Each attempt goes either through the owner's OnTransmit hook or through the shared HTTP client.
// A failure is offered to OnTransmitError, which may ask for another attempt (Retentar) or absorb
// the failure (Tratado); otherwise it is rethrown.
void TReinfServicoAssincrono::TransmitirDados() {
  RetWS.clear();
  RetornoWS.clear();
  FStatusHTTP = 0;
  FEsperaPedida = 0;
  TZIVuDFe& dono = Owner();
  TDFeSSL& ssl = dono.SSL();
  VerificarValidadeCertificado(dono);

  // A GET has an empty body even though EnvelopeSoap was built from DadosMsg.
  const std::string corpo = FMetodo == "POST" ? EnvelopeSoap : std::string();
  bool Retentar = false;
  do {
    Retentar = false;
    // Every attempt starts from an empty answer, so text from a failed attempt is never read as
    // the reply.
    RetornoWS.clear();
    int codigoHTTP = 0;
    int codigoInterno = 0;
    try {
      if (dono.OnTransmit) {
        // The hook sees an empty body for a GET, as the facade's send does.
        dono.OnTransmit(corpo, URL, "", MimeType, RetornoWS, codigoHTTP, codigoInterno);
        // The hook reports failure only through codigoInterno, so it is thrown here and takes the
        // same error path as the HTTP client.
        if (codigoInterno != 0) throw EZIVuDFeException("Erro ao Transmitir");
      } else {
        // The certificate is loaded only when client-certificate HTTP is on; the lock then holds
        // the shared client while its request fields are set and its response fields are read.
        if (ssl.UseCertificateHTTP) ssl.CarregarCertificadoSeNecessario();
        std::lock_guard<std::mutex> trava(ssl.CS());
        TDFeSSLHttpClass& http = ssl.SSLHttpClass();
        http.DataReq = corpo;
        // The client is shared with the SOAP services, so headers and SOAP action left by an
        // earlier request are cleared.
        http.HeaderReq.Clear();
        http.MimeType = MimeType;
        http.SoapAction.clear();
        // Unlike the SOAP send, an HTTP status outside 2xx is an answer here: its body says why.
        try {
          http.HTTPMethod(FMetodo, URL);
        } catch (const std::exception&) {
          // The codes are taken before throwing, so OnTransmitError sees them and FStatusHTTP
          // records them if the failure is absorbed.
          codigoHTTP = http.HTTPResultCode;
          codigoInterno = http.InternalErrorCode;
          throw EZIVuDFeException("Erro Interno: " + std::to_string(codigoInterno) +
                                  "\r\nErro HTTP: " + std::to_string(codigoHTTP) + "\r\nURL: " + URL +
                                  "\r\n" + http.LastErrorDesc());
        }
        codigoHTTP = http.HTTPResultCode;
        RetornoWS = http.DataResp;
        // A Retry-After header, when present, is kept for AguardarLote's next wait.
        LerEsperaPedida(http.HeaderResp.Values("Retry-After"));
      }
    } catch (const std::exception&) {
      bool Tratado = false;
      if (dono.OnTransmitError)
        dono.OnTransmitError(codigoHTTP, codigoInterno, URL, corpo, "", Retentar, Tratado);
      // A failure that is absorbed without a retry ends the loop with whatever RetornoWS holds.
      if (!Retentar && !Tratado) throw;
    }
    // Recorded after every attempt, so an absorbed failure leaves its own status (0 when no answer
    // came).
    FStatusHTTP = codigoHTTP;
  } while (Retentar);
}

void TReinfServicoAssincrono::LerEsperaPedida(const std::string& valor) {
  // Retry-After in seconds; the HTTP-date form is not used by this service and counts as none.
  FEsperaPedida = 0;
  // Only 1 to 6 digits pass, so stoi can neither throw nor overflow: "120" gives 120, while
  // "1234567" and an HTTP-date give 0.
  if (valor.empty() || valor.size() > 6 || valor.find_first_not_of("0123456789") != std::string::npos) return;
  FEsperaPedida = std::stoi(valor);
}

bool TReinfServicoAssincrono::TratarResposta() {
  RetWS = RetornoWS;
  // The answer is parsed before the status is judged, so the refusal message can quote cdResposta
  // and the occurrences.
  FRetorno->Leitor.SetArquivo(RetWS);
  const bool lido = FRetorno->LerXml();
  // The answer is recorded as a batch return when the status is the reception's, and as a
  // consultation return otherwise.
  Transmissao(RetWS, Status == stEnvLoteEventos ? erRetornoLote : erRetornoConsulta);
  // Only 200 or the subclass's success status passes: the reception accepts 201 and 200 but
  // refuses 202; the consultation accepts only 200.
  if (FStatusHTTP < 200 || FStatusHTTP > 299 || (FStatusHTTP != StatusSucesso() && FStatusHTTP != 200))
    throw EZIVuReinfException(MensagemRecusa());
  // An answer that is not the service's document is no answer.
  if (!lido || RetWS.find("retornoLoteEventosAssincrono") == std::string::npos) {
    // With RetWS cleared, ExigirResposta sees no answer at all.
    RetWS.clear();
    ExigirResposta();
  }
  return true;
}

std::string TReinfServicoAssincrono::TextoOcorrencias() const {
  std::string r;
  for (const auto& oc : FRetorno->Status.ocorrencias) {
    // Each occurrence starts on a new line, so the text can be appended directly after a message.
    r += "\r\n" + oc.codigo + " - " + oc.descricao;
    if (!oc.localizacao.empty()) r += " (" + oc.localizacao + ")";
  }
  return r;
}

std::string TReinfServicoAssincrono::MensagemRecusa() const {
  const std::string http = "HTTP " + std::to_string(FStatusHTTP);
  const TStatusLoteAssincrono& st = FRetorno->Status;
  // The text closes the parenthesis that the messages below open: with cdResposta 0 a 500 reads
  // "Erro interno do serviço (HTTP 500)".
  const std::string resposta = st.cdResposta != 0
                                   ? ", cdResposta " + std::to_string(st.cdResposta) + ")" +
                                         (st.descResposta.empty() ? "" : ": " + st.descResposta)
                                   : ")";
  switch (FStatusHTTP) {
    case 415:
      return "O serviço recusou o tipo de conteúdo (" + http +
             "): o lote deve ser um documento XML enviado como application/xml em UTF-8.";
    case 495:
      return "Certificado digital não aceito pelo serviço (" + http +
             "): certificado inválido, expirado ou revogado.";
    case 496:
      return "Certificado digital não aceito pelo serviço (" + http +
             "): o serviço exige o certificado do cliente.";
    case 500:
      return "Erro interno do serviço (" + http + resposta + TextoOcorrencias();
    default:
      return "Resposta inesperada do serviço (" + http + resposta + TextoOcorrencias();
  }
}

std::string TReinfServicoAssincrono::MontarMsgLog() {
  const TStatusLoteAssincrono& st = FRetorno->Status;
  // Layout version, environment, HTTP status and the service's code and description go into the
  // log.
  return "Versão Layout: " + VersaoReinfToStr(FPVersaoServico) +
         " \r\nAmbiente: " + TpAmbToStr(FPConfiguracoesReinf.WebServices().Ambiente) +
         " \r\nStatus HTTP: " + std::to_string(FStatusHTTP) +
         " \r\nStatus Código: " + std::to_string(st.cdResposta) +
         " \r\nStatus Descrição: " + st.descResposta + " \r\n";
}

std::string TReinfServicoAssincrono::MontarMsgErro() {
  // The address alone identifies the failed request.
  return "WebService: " + URL;
}

// ---- TEnvioLoteAssincrono ------------------------------------------------------------------------------

TEnvioLoteAssincrono::TEnvioLoteAssincrono(TZIVuReinf& AOwner)
    : TReinfServicoAssincrono(AOwner, stEnvLoteEventos, LayEnvioLoteEventos, "POST",
                              "RecepcaoLoteAssincrono") {
  ArqEnv = "env-lot";
  ArqResp = "rec";
}

void TEnvioLoteAssincrono::DefinirDadosMsg() {
  // An empty batch is refused before any request is made.
  if (Lote.empty()) throw EZIVuReinfException("Nenhum lote para enviar.");
  DadosMsg = Lote;
  // The posted batch is recorded as the envelope that was sent.
  Transmissao(DadosMsg, erEnvioLote);
}

std::string TEnvioLoteAssincrono::MensagemRecusa() const {
  // A 422 is the reception refusing the batch, with the service's code, description and
  // occurrences; any other status falls back to the base message.
  if (StatusHTTP() == 422)
    return "Lote recusado pelo serviço (HTTP 422, cdResposta " + std::to_string(Retorno().Status.cdResposta) +
           "): " + Retorno().Status.descResposta + TextoOcorrencias();
  return TReinfServicoAssincrono::MensagemRecusa();
}

// ---- TConsultaLoteAssincrono -----------------------------------------------------------------------------

TConsultaLoteAssincrono::TConsultaLoteAssincrono(TZIVuReinf& AOwner)
    : TReinfServicoAssincrono(AOwner, stConsultaLote, LayConsultaLoteEventos, "GET",
                              "ConsultaLoteAssincrono") {
  ArqResp = "ret-lot";
}

std::string TConsultaLoteAssincrono::Endereco() const {
  std::string base = TReinfServicoAssincrono::Endereco();
  // A trailing slash is dropped so exactly one separates the base from the protocol: "base/" and
  // "base" both give "base/1.2".
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/" + Protocolo;
}

// An empty protocol is refused as well, since the address would otherwise end in a bare "/".
void TConsultaLoteAssincrono::DefinirDadosMsg() {
  // The protocol goes into the address: only the characters a protocol has ("1.202003.123").
  if (Protocolo.empty() || Protocolo.find_first_not_of("0123456789.") != std::string::npos)
    throw EZIVuReinfException("Protocolo inválido: \"" + Protocolo + "\"");
  // The address carries the protocol; the body stays empty.
  DadosMsg.clear();  // a GET: the request has no body
}

bool TConsultaLoteAssincrono::TratarResposta() {
  // The base throws on a refusal, so the answer documents are written only for an accepted answer.
  TReinfServicoAssincrono::TratarResposta();
  if (FPConfiguracoesReinf.Arquivos().Salvar) {
    for (const auto& ev : Retorno().RetornoEventos) {
      const TRetornoEvento& doc = ev.RetornoEvento;
      // Events without an answer document of a known kind are not written.
      if (doc.Tipo == trNenhum) continue;
      // Named as the 1.x answers are ("<Id>-R5001.xml"): "<Id>-R9001.xml" and so on.
      std::string tipo = TipoRetornoEventoToStr(doc.Tipo);
      std::erase(tipo, '-');
      GravarEventoRetorno(ev.Id, "-" + tipo + ".xml", doc.XML, Retorno().Avisos);
    }
  }
  return true;
}

std::string TConsultaLoteAssincrono::PrefixoArquivo() {
  // The protocol names the saved files only when it is valid as a file name; otherwise the base
  // prefix is used.
  return NomeArquivoExternoValido(Protocolo) ? Protocolo : TReinfServicoAssincrono::PrefixoArquivo();
}

std::string TConsultaLoteAssincrono::MensagemRecusa() const {
  const TRetLoteAssincrono& r = Retorno();
  const std::string desc = r.Status.descResposta.empty() ? "" : ": " + r.Status.descResposta;
  // A 404 means the service has no batch under this protocol.
  if (StatusHTTP() == 404) return "Lote não encontrado para o protocolo " + Protocolo + " (HTTP 404)" + desc;
  if (StatusHTTP() == 422)
    return "Consulta do lote " + Protocolo + " recusada pelo serviço (HTTP 422)" + desc + TextoOcorrencias();
  return TReinfServicoAssincrono::MensagemRecusa();
}

// ---- TConsultaReciboEventoAssincrono --------------------------------------------------------------------

TConsultaReciboEventoAssincrono::TConsultaReciboEventoAssincrono(TZIVuReinf& AOwner)
    : TReinfServicoAssincrono(AOwner, stConsultaLote, LayConsultaLoteEventos, "GET",
                              "ConsultaReciboEventoAssincrono") {
  ArqResp = "con-rec";
}

void TConsultaReciboEventoAssincrono::Clear() {
  TReinfServicoAssincrono::Clear();
  // The previous consultation's answer is dropped along with the base state.
  FRetConsulta = {};
}

void TConsultaReciboEventoAssincrono::DefinirDadosMsg() {
  // Checked before anything leaves: only digits, "-" and the kind's name go into the path.
  FCaminho = CaminhoConsultaRecibo(Chave);
  DadosMsg.clear();  // a GET: the request has no body
}

std::string TConsultaReciboEventoAssincrono::Endereco() const {
  std::string base = TReinfServicoAssincrono::Endereco();
  if (!base.empty() && base.back() == '/') base.pop_back();
  // Unlike the batch consultation, the path adds no separator of its own.
  return base + CaminhoConsultaRecibo(Chave);
}

bool TConsultaReciboEventoAssincrono::TratarResposta() {
  RetWS = RetornoWS;
  // The answer is parsed before the status is checked, so MensagemRecusa can quote it.
  const bool lido = FRetConsulta.LerXml(RetWS);
  Transmissao(RetWS, erRetornoConsulta);
  // Only 200 passes here, stricter than the base's 2xx range.
  if (StatusHTTP() != 200) throw EZIVuReinfException(MensagemRecusa());
  // An answer that is not a document is no answer.
  if (!lido) {
    RetWS.clear();
    ExigirResposta();
  }
  return true;
}

std::string TConsultaReciboEventoAssincrono::MensagemRecusa() const {
  const std::string http = "HTTP " + std::to_string(StatusHTTP());
  std::string desc = FRetConsulta.descResposta.empty() ? "" : ": " + FRetConsulta.descResposta;
  // The service's occurrences follow its description, one per line.
  for (const auto& o : FRetConsulta.Ocorrencias) desc += "\r\n" + o;
  if (StatusHTTP() == 404)
    return "Consulta de recibos não encontrada no serviço (" + http + ", " + FCaminho + ")" + desc;
  if (StatusHTTP() == 422) return "Consulta de recibos recusada pelo serviço (" + http + ")" + desc;
  // A 429 gets a fixed message rather than the service's text.
  if (StatusHTTP() == 429)
    return "O serviço recusou a consulta por excesso de requisições (" + http + "): tente mais tarde.";
  return TReinfServicoAssincrono::MensagemRecusa();
}

// ---- Results -------------------------------------------------------------------------------------------

bool TResultadoLoteAssincrono::Processado() const {
  const int cd = cdResposta();
  // Both processed codes count, including a batch processed with errors.
  return cd == CdRespostaLote::Sucesso || cd == CdRespostaLote::ProcessadoComErros;
}

// There is one result per posted event, answered or not, in batch order, so the caller can match
// results to its events.
std::vector<TResultadoEventoAssincrono> TResultadoLoteAssincrono::ResultadosEventos() const {
  std::vector<TResultadoEventoAssincrono> r;
  for (const auto& e : Eventos) {
    TResultadoEventoAssincrono x;
    x.Id = e.Id;
    x.TipoEvento = e.TipoEvento;
    // A batch that was never posted has no Retorno, so all its events stay unanswered.
    const TRetornoEventoLoteCollectionItem* ev = Retorno ? Retorno->Evento(e.Id) : nullptr;
    if (ev) {
      const TRetornoEvento& doc = ev->RetornoEvento;
      x.Respondido = true;
      // A duplicate is either flagged by the service or recognized from the event's status.
      x.Duplicado = ev->evtDupl || EventoJaRecebido(doc.IdeStatus);
      x.cdRetorno = doc.IdeStatus.cdRetorno;
      x.descRetorno = doc.IdeStatus.descRetorno;
      x.nrRecibo = doc.InfoRecEv.nrRecArqBase;
      // An event received before comes back with the receipt of its first acceptance.
      x.Aceito = x.cdRetorno == "0" || (x.Duplicado && !x.nrRecibo.empty());
      for (const auto& oc : doc.IdeStatus.regOcorrs) x.Ocorrencias.push_back(oc);
      // The pointer points into the batch result's Retorno and is valid only while that record is
      // kept and not replaced.
      x.Documento = &doc;
    }
    r.push_back(std::move(x));
  }
  return r;
}

// ---- TWebServicesAssincronos
// -------------------------------------------------------------------------------

TWebServicesAssincronos::TWebServicesAssincronos(TZIVuReinf& AOwner)
    : FZIVuReinf(AOwner),
      FEnvioLote(std::make_unique<TEnvioLoteAssincrono>(AOwner)),
      FConsultaLote(std::make_unique<TConsultaLoteAssincrono>(AOwner)),
      FConsultaRecibo(std::make_unique<TConsultaReciboEventoAssincrono>(AOwner)) {}

// Defined here, where the three service types are complete, for their unique_ptr members.
TWebServicesAssincronos::~TWebServicesAssincronos() = default;

bool TWebServicesAssincronos::EnviarLote(const std::string& Lote) {
  FEnvioLote->Lote = Lote;
  if (FEnvioLote->Executar()) return true;
  // GerarException receives the service's message; false is returned only when that call returns.
  FZIVuReinf.GerarException(FEnvioLote->Msg);
  return false;
}

bool TWebServicesAssincronos::ConsultarLote(const std::string& Protocolo) {
  FConsultaLote->Protocolo = Protocolo;
  if (FConsultaLote->Executar()) return true;
  FZIVuReinf.GerarException(FConsultaLote->Msg);
  return false;
}

bool TWebServicesAssincronos::ConsultarRecibos(const TChaveConsultaRecibo& Chave) {
  FConsultaRecibo->Chave = Chave;
  if (FConsultaRecibo->Executar()) return true;
  FZIVuReinf.GerarException(FConsultaRecibo->Msg);
  return false;
}

namespace {

bool ConsultaEncerraJanela(int statusHTTP, int cdResposta) {
  // The service said the batch or the query cannot be answered (not found, occurrences, certificate):
  // asking again within the window would get the same answer.
  if (cdResposta == CdRespostaLote::ConsultaComErros || cdResposta == CdRespostaLote::LoteNaoEncontrado)
    return true;
  // A 404 ends the window; a 429, a 500 or no answer at all (status 0) lets it continue.
  return statusHTTP >= 400 && statusHTTP < 500 && statusHTTP != 429;
}

}  // namespace

bool TWebServicesAssincronos::AguardarLote(const std::string& Protocolo, bool AguardarAntes) {
  const TConsultaLoteConf& c = FZIVuReinf.Configuracoes().ConsultaLote;
  // The waits are in milliseconds. The first is at least 1, and the ceiling is never below it.
  int espera = std::max(1, c.PrimeiraEspera);
  const int teto = std::max(espera, c.EsperaMaxima);
  long long aguardado = 0;
  int proxima = espera;  // the next wait: the pacing's, or longer when the service asked for it
  FProgresso.Consulta = 0;
  // With PrimeiraEspera 1000, EsperaMaxima 8000 and TempoMaximo 20000, the waits are 1000, 2000,
  // 4000, 8000 and 8000, reaching 23000; the consultation after that returns even if the batch is
  // still in processing.
  for (bool aguardar = AguardarAntes;; aguardar = true) {
    if (aguardar) {
      if (OnAguardar)
        OnAguardar(proxima);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(proxima));
      aguardado += proxima;
      // long long keeps the doubling from overflowing before it is capped.
      espera = static_cast<int>(std::min<long long>(2LL * espera, teto));
      proxima = espera;
    }
    ++FProgresso.Consulta;
    Progresso();
    // A consultation that failed in a way that can heal (a dropped connection, a time-out, HTTP 500
    // or 429, an answer cut short) is asked again at the next wait, until the window ends; the last
    // failure then stands.
    try {
      // A failure absorbed by the component is not retried.
      if (!ConsultarLote(Protocolo)) return false;
    } catch (const std::exception&) {
      const int status = FConsultaLote->StatusHTTP();
      if (ConsultaEncerraJanela(status, FConsultaLote->Retorno().Status.cdResposta) ||
          aguardado >= c.TempoMaximo)
        throw;
      // Retry-After seconds become milliseconds, capped at what is left of the window, and never
      // shorten the wait: with proxima 2000, Retry-After 10 and 5000 left, the wait is 5000.
      if (status == 429 && FConsultaLote->EsperaPedida() > 0)
        proxima = static_cast<int>(std::max<long long>(
            proxima, std::min<long long>(1000LL * FConsultaLote->EsperaPedida(), c.TempoMaximo - aguardado)));
      continue;
    }
    // Any code other than in-processing, processed or not, ends the consultation.
    if (FConsultaLote->Retorno().Status.cdResposta != CdRespostaLote::EmProcessamento) return true;
    if (aguardado >= c.TempoMaximo) return true;  // still in processing: left to a later consultation
  }
}

// Posts the batch and moves the reception record into r. A batch received in processing with a
// protocol is announced and consulted, and its result then takes the consultation's record.
void TWebServicesAssincronos::EnviarEAguardar(TResultadoLoteAssincrono& r, const TInscricao& contribuinte) {
  bool consultando = false;
  FProgresso.Consulta = 0;
  Progresso();
  try {
    const bool enviado = EnviarLote(GerarXMLLoteAssincrono(contribuinte, r.Eventos));
    r.StatusHTTP = FEnvioLote->StatusHTTP();
    r.Retorno = FEnvioLote->TomarRetorno();
    r.Protocolo = r.Retorno->DadosRecepcaoLote.protocoloEnvio;
    if (!enviado) r.Erro = "O lote não foi enviado.";
    // A batch refused, answered without a protocol or already decided by the reception is not
    // consulted.
    if (!enviado || r.Protocolo.empty() || r.cdResposta() != CdRespostaLote::EmProcessamento) return;
    if (OnLoteRecebido) OnLoteRecebido(r);
    consultando = true;
    if (AguardarLote(r.Protocolo))
      r.Retorno = FConsultaLote->TomarRetorno();
    else
      r.Erro = "A consulta do lote " + r.Protocolo + " falhou.";
  } catch (const std::exception& e) {
    // Failures are kept in the result rather than raised, so the batch loop in Enviar goes on to
    // the next decision.
    r.Erro = e.what();
    // What the service said stays: the refusal's record, or (when a consultation failed) the
    // reception's with the protocol.
    if (!consultando) {
      r.StatusHTTP = FEnvioLote->StatusHTTP();
      r.Retorno = FEnvioLote->TomarRetorno();
    }
  }
}

// The batches are built from all the component's events under the configured taxpayer, then posted
// one by one, each result recording why it was or was not posted.
std::vector<TResultadoLoteAssincrono> TWebServicesAssincronos::Enviar() {
  TConfiguracoesReinf& conf = FZIVuReinf.Configuracoes();
  const TInscricao contribuinte =
      IdeContribuinteLote(conf.Geral().IdContribuinte, conf.Geral().TipoContribuinte);
  std::vector<TLoteAssincrono> lotes = GerarLotesAssincronos(FZIVuReinf.Eventos().ReinfEventos, contribuinte);
  if (lotes.empty()) throw EZIVuReinfException("Nenhum evento para enviar.");

  // The service processes batches in parallel and in no set order: each batch is posted only
  // after the one before it was processed, so that table events precede the periodic ones and a
  // closing comes after the events of its period.
  std::vector<TResultadoLoteAssincrono> resultados;
  // parar stops every later batch; recusa stops only the closings.
  bool parar = false, recusa = false;
  FProgresso = {0, static_cast<int>(lotes.size()), 0};
  // The destructor clears the progress on every exit from Enviar, exceptions included.
  struct TFimProgresso {
    TProgressoEnvioAssincrono& p;
    ~TFimProgresso() { p = {}; }  // a consultation after the send is not one of its batches
  } fimProgresso{FProgresso};
  for (auto& lote : lotes) {
    ++FProgresso.Lote;
    // A closing after a refusal would close the period without the refused event.
    const bool fechamento = std::any_of(lote.Eventos.begin(), lote.Eventos.end(), [](const auto& e) {
      return e.TipoEvento == teR2099 || e.TipoEvento == teR4099;
    });
    if (parar || (recusa && fechamento)) {
      TResultadoLoteAssincrono naoEnviado;
      naoEnviado.Eventos = std::move(lote.Eventos);
      naoEnviado.NaoEnviadoPorque =
          parar ? "um lote anterior não terminou de ser processado"
                : "o fechamento não é enviado depois de um evento recusado no mesmo envio";
      resultados.push_back(std::move(naoEnviado));
      continue;
    }
    TResultadoLoteAssincrono r;
    r.Eventos = std::move(lote.Eventos);
    EnviarEAguardar(r, contribuinte);
    // Any batch not processed stops the send, whether it was refused, failed or was still in
    // processing.
    parar = !r.Processado();
    // Only answered events that were not accepted count as refusals; events still unanswered do
    // not.
    for (const auto& ev : r.ResultadosEventos()) recusa = recusa || (ev.Respondido && !ev.Aceito);
    resultados.push_back(std::move(r));
  }
  return resultados;
}
