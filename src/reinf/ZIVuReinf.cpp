/*
 * Implements the Reinf component. The constructor gives the base a factory for the Reinf
 * configuration, sets the signing namespace and digest, and creates the event container and both
 * service objects, each of which reaches back to the component. The SOAP operations (Enviar,
 * Consultar) first check that the configured layout is not an asynchronous one; the asynchronous
 * operations go straight to the REST service object. The TReinfDono getters read the configuration
 * on every call, so the events always see its current values.
 */
#include "ZIVuReinf.h"

// The base keeps the configuration this factory makes; Configuracoes() static_casts it to
// TConfiguracoesReinf, so it depends on this factory being the one given.
TZIVuReinf::TZIVuReinf()
    : TZIVuDFe([](TZIVuDFe& owner) -> std::unique_ptr<TConfiguracoes> {
        return std::make_unique<TConfiguracoesReinf>(&owner);
      }) {
  // The namespace is the Reinf one only now that this part of the object exists.
  SSL().NameSpaceURI = GetNameSpaceURI();
  // Signatures use the SHA-256 digest.
  SSL().SSLDgst = dgstSHA256;
  // The services are handed this component and are owned through unique_ptr, so they live exactly
  // as long as it does.
  FEventos = std::make_unique<TEventos>(this);
  FWebServices = std::make_unique<TWebServices>(*this);
  FWebServicesAssincronos = std::make_unique<TWebServicesAssincronos>(*this);
}

// The members are destroyed in reverse order of declaration: the asynchronous services, then the
// SOAP services, then the events.
TZIVuReinf::~TZIVuReinf() = default;

std::string TZIVuReinf::GetNameSpaceURI() const {
  return std::string(CNameSpaceReinf) + "RecepcaoLoteReinf";
}

void TZIVuReinf::SetStatus(TStatusReinf AValue) {
  // Setting the same value again neither stores it nor fires the handler, so OnStatusChange sees
  // each real change once.
  if (AValue == FStatus) return;
  FStatus = AValue;
  if (OnStatusChange) OnStatusChange(*this);
}

namespace {

// The SOAP service takes the layouts 1.x only: a 2.x document sent through it would be refused.
bool ServicoSoap(TZIVuReinf& reinf, const char* operacaoAssincrona) {
  // Any layout that is not asynchronous passes. An asynchronous one is reported with the name of
  // the operation to use, and false stops the caller if GerarException returns.
  if (!LeiauteAssincrono(reinf.Configuracoes().Geral().VersaoDF)) return true;
  reinf.GerarException("O leiaute " + VersaoReinfToStr(reinf.Configuracoes().Geral().VersaoDF) +
                       " é enviado pelo serviço assíncrono (REST): use " + operacaoAssincrona + ".");
  return false;
}

}  // namespace

bool TZIVuReinf::Enviar() {
  if (!ServicoSoap(*this, "EnviarAssincrono")) return false;
  // The batch request is emptied before sending, so nothing from an earlier batch goes with it.
  WebServices().EnvioLote().Clear();
  return WebServices().Envia();
}

bool TZIVuReinf::Consultar(const std::string& AProtocolo) {
  if (!ServicoSoap(*this, "ConsultarLoteAssincrono")) return false;
  return WebServices().Consulta(AProtocolo);
}

bool TZIVuReinf::ConsultaReciboEvento(const std::string& APerApur, TTipoEvento ATipoEvento,
                                      const std::string& AnrInscEstab, const std::string& AcnpjPrestador,
                                      const std::string& AnrInscTomador, TDateTime AdtApur) {
  return WebServices().ConsultaReciboEvento(APerApur, ATipoEvento, AnrInscEstab, AcnpjPrestador,
                                            AnrInscTomador, AdtApur);
}

std::vector<TResultadoLoteAssincrono> TZIVuReinf::EnviarAssincrono() {
  return WebServicesAssincronos().Enviar();
}

bool TZIVuReinf::ConsultarLoteAssincrono(const std::string& AProtocolo, bool Aguardar) {
  // Aguardar switches between a single consultation and polling until the batch is processed.
  return Aguardar ? WebServicesAssincronos().AguardarLote(AProtocolo, false)
                  : WebServicesAssincronos().ConsultarLote(AProtocolo);
}

void TZIVuReinf::AssinarEventos() {
  // Saving depends on Geral.Salvar, so Gerados is refilled only when files are written.
  Eventos().GerarXMLs();
  if (Configuracoes().Geral().Salvar) Eventos().SaveToFiles();
}

// Conf() casts away const because Configuracoes() is non-const; these getters only read.
TVersaoReinf TZIVuReinf::VersaoDF() const {
  return Conf().Geral().VersaoDF;
}
TContribuinte TZIVuReinf::TipoContribuinte() const {
  return Conf().Geral().TipoContribuinte;
}
bool TZIVuReinf::ExibirErroSchema() const {
  return Conf().Geral().ExibirErroSchema;
}
bool TZIVuReinf::Salvar() const {
  return Conf().Geral().Salvar;
}
TpcnTipoAmbiente TZIVuReinf::Ambiente() const {
  return Conf().WebServices().Ambiente;
}
std::string TZIVuReinf::PathSchemas() const {
  return Conf().Arquivos().PathSchemas();
}
std::string TZIVuReinf::PathSalvar() const {
  return Conf().Arquivos().PathSalvar();
}
