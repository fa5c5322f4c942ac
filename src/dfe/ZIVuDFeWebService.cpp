/*
 * Runs one web-service call as a fixed chain of steps that share the member texts: DadosMsg is
 * built, wrapped into EnvelopeSoap, saved, transmitted, and the answer lands in RetornoWS and
 * RetWS for TratarResposta. Transmission uses the component's OnTransmit hook when one is set,
 * otherwise its SSL facade. The certificate's validity is checked first, and an error hook may ask
 * for a retry. The request and answer files of one call share the prefix kept in FPrefixoChamada.
 */
#include "ZIVuDFeWebService.h"

#include <filesystem>

#include "ZIVuDFe.h"
#include "ZIVuDFeDateTime.h"
#include "ZIVuDFeException.h"
#include "ZIVuDFeValidadeCertificado.h"

namespace {

// Compares lowercased characters at every position, so "<Signature" matches too; the result feeds
// Gravar's last argument and the UTF-8 decision in TransmitirDados.
bool TemAssinatura(const std::string& xml) {
  // "<signature" in any letter case
  static const std::string alvo = "<signature";
  if (xml.size() < alvo.size()) return false;
  for (std::size_t i = 0; i + alvo.size() <= xml.size(); ++i) {
    std::size_t j = 0;
    while (j < alvo.size() &&
           static_cast<char>(std::tolower(static_cast<unsigned char>(xml[i + j]))) == alvo[j])
      ++j;
    if (j == alvo.size()) return true;
  }
  return false;
}

std::string Minusculas(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TDFeWebService::TDFeWebService(TZIVuDFe& AOwner) : FPDFeOwner(AOwner) {}

// Also forgets the previous call's file prefix, so each Executar takes a fresh one.
void TDFeWebService::Clear() {
  DadosMsg.clear();
  RetornoWS.clear();
  RetWS.clear();
  Msg.clear();
  FPrefixoChamada.clear();
}

bool TDFeWebService::Executar() {
  RegistrarLog("Inicio " + ClassName(), false);
  // Runs outside the try: a missing URL, service or action is raised as it is, and EncerrarServico
  // is not called.
  PrepararServico();

  bool Result = false;
  try {
    DefinirDadosMsg();
    MontarEnvelopeSoap();
    GuardarEnvio();
    try {
      TransmitirDados();
      // A failure of TratarResposta is held so that the log line and the answer files are still
      // written, then raised again.
      std::exception_ptr falha;
      try {
        Result = TratarResposta();
      } catch (...) {
        falha = std::current_exception();
      }
      RegistrarLog(MontarMsgLog(), true);
      GuardarResposta();
      if (falha) std::rethrow_exception(falha);
    } catch (const EZIVuDFeCertificadoVencido&) {
      throw;  // not the service's fault: trying again cannot help
    } catch (const std::exception& E) {
      Result = false;
      LevantarErro(MontarMsgErro(), &E);
    }
  } catch (...) {
    EncerrarServico();
    throw;
  }
  EncerrarServico();
  return Result;
}

void TDFeWebService::RegistrarLog(const std::string& AMsg, bool Exibir) {
  if (AMsg.empty()) return;
  bool Tratado = false;
  // The log hook may set Tratado, which stops the message from being shown even when Visualizar is
  // on.
  FPDFeOwner.FazerLog(AMsg, Tratado);
  if (!Tratado && Exibir && FPDFeOwner.Configuracoes().WebServices().Visualizar)
    FPDFeOwner.ExibirMensagem(AMsg);
}

void TDFeWebService::LevantarErro(const std::string& AMsg, const std::exception* E) {
  FPDFeOwner.GerarException(AMsg, E);
}

void TDFeWebService::PrepararServico() {
  Clear();
  DefinirURL();
  // Each step is checked right after it runs; the base DefinirURL and DefinirServicoEAction raise,
  // so a service must override both.
  if (URL.empty()) throw EZIVuDFeException("URL não definida para: " + ClassName());
  DefinirServicoEAction();
  if (Servico.empty()) throw EZIVuDFeException("Servico não definido para: " + ClassName());
  if (SoapAction.empty()) throw EZIVuDFeException("SoapAction não definido para: " + ClassName());
  if (SoapAction == "*") SoapAction.clear();  // the request goes without an action
}

void TDFeWebService::DefinirServicoEAction() {
  throw EZIVuDFeException("DefinirServicoEAction não implementado para: " + ClassName());
}

void TDFeWebService::DefinirURL() {
  throw EZIVuDFeException("DefinirURL não implementado para: " + ClassName());
}

void TDFeWebService::DefinirDadosMsg() {
  throw EZIVuDFeException("DefinirDadosMsg não implementado para: " + ClassName());
}

bool TDFeWebService::TratarResposta() {
  throw EZIVuDFeException("TratarResposta não implementado para: " + ClassName());
}

std::string TDFeWebService::GerarVersaoDadosSoap() {
  throw EZIVuDFeException("GerarVersaoDadosSoap não implementado para: " + ClassName());
}

std::string TDFeWebService::MontarUFSoap() {
  return "<cUF>" + std::to_string(FPDFeOwner.Configuracoes().WebServices().UFCodigo()) + "</cUF>";
}

std::string TDFeWebService::MontarCabecalhoSoap() {
  return MontarUFSoap() + GerarVersaoDadosSoap();
}

void TDFeWebService::MontarEnvelopeSoap() {
  std::string env = "<" + SoapVersion + ":Envelope " + SoapEnvelopeAtributtes + ">";
  // The header block is written only when HeaderElement is non-empty; the header and body elements
  // both take Servico as their namespace.
  if (!HeaderElement.empty()) {
    env += "<" + SoapVersion + ":Header>";
    env += "<" + HeaderElement + " xmlns=\"" + Servico + "\">";
    env += MontarCabecalhoSoap();
    env += "</" + HeaderElement + ">";
    env += "</" + SoapVersion + ":Header>";
  }
  env += "<" + SoapVersion + ":Body>";
  env += "<" + BodyElement + " xmlns=\"" + Servico + "\">";
  env += DadosMsg;
  env += "</" + BodyElement + ">";
  env += "</" + SoapVersion + ":Body>";
  env += "</" + SoapVersion + ":Envelope>";
  EnvelopeSoap = env;
}

void TDFeWebService::GuardarEnvio() {
  // Taken before the ArqEnv test, so GuardarResposta can reuse it even when no request file is
  // written.
  FPrefixoChamada = PrefixoArquivo();
  if (ArqEnv.empty()) return;
  const std::string& prefixo = FPrefixoChamada;
  if (FPDFeOwner.Configuracoes().Geral().Salvar)
    FPDFeOwner.Gravar(prefixo + "-" + ArqEnv + ".xml", DadosMsg, "", TemAssinatura(DadosMsg));
  if (FPDFeOwner.Configuracoes().WebServices().Salvar && TemEnvelopeSoap())
    FPDFeOwner.Gravar(prefixo + "-" + ArqEnv + "-soap.xml", EnvelopeSoap, "", TemAssinatura(EnvelopeSoap));
}

void TDFeWebService::GuardarResposta() {
  if (ArqResp.empty()) return;
  // Takes a fresh prefix when none was kept, e.g. a service whose GuardarEnvio does not set one.
  const std::string prefixo = FPrefixoChamada.empty() ? PrefixoArquivo() : FPrefixoChamada;
  if (FPDFeOwner.Configuracoes().Geral().Salvar)
    FPDFeOwner.Gravar(prefixo + "-" + ArqResp + ".xml", RetWS, "", true);
  if (FPDFeOwner.Configuracoes().WebServices().Salvar && TemEnvelopeSoap())
    FPDFeOwner.Gravar(prefixo + "-" + ArqResp + "-soap.xml", RetornoWS, "", true);
}

void VerificarValidadeCertificado(TZIVuDFe& dono) {
  TCertificadosConf& cert = dono.Configuracoes().Certificados();
  // A serial number, PFX data or a PFX file each counts as a configured certificate; with none of
  // them, or with VerificarValidade off, nothing is checked.
  const bool certificadoInformado =
      !cert.NumeroSerie().empty() || !cert.DadosPFX().empty() || !cert.ArquivoPFX().empty();
  if (!certificadoInformado || !cert.VerificarValidade) return;
  const TDateTime venc = dono.SSL().CertDataVenc();
  if (Now() > venc)
    throw EZIVuDFeCertificadoVencido("Data de Validade do Certificado já expirou: " +
                                     FormatDateTime("dd/mm/yyyy", venc));
}

void TDFeWebService::TransmitirDados() {
  RetWS.clear();
  RetornoWS.clear();

  TDFeSSL& ssl = FPDFeOwner.SSL();
  VerificarValidadeCertificado(FPDFeOwner);

  // Converted only for an empty or XML MIME type and only without a signature; a signed envelope
  // is sent as it is.
  if ((MimeType.empty() || Minusculas(MimeType).find("xml") != std::string::npos) &&
      !TemAssinatura(EnvelopeSoap))
    EnvelopeSoap = ConverteXMLtoUTF8(EnvelopeSoap);

  bool Retentar = false;
  do {
    Retentar = false;
    // Each attempt starts from empty answer buffers, so a retried call never keeps an earlier
    // attempt's answer.
    RetWS.clear();
    RetornoWS.clear();
    int HTTPResultCode = 0;
    int InternalErrorCode = 0;
    try {
      if (FPDFeOwner.OnTransmit) {
        FPDFeOwner.OnTransmit(EnvelopeSoap, URL, SoapAction, MimeType, RetornoWS, HTTPResultCode,
                              InternalErrorCode);
        // With the hook, a non-zero InternalErrorCode is the only sign of failure; it becomes an
        // exception so that the error hook below sees it.
        if (InternalErrorCode != 0) throw EZIVuDFeException("Erro ao Transmitir");
      } else {
        try {
          RetornoWS = ssl.Enviar(EnvelopeSoap, URL, AuthorizationHeader, MimeType, SoapAction);
        } catch (...) {
          // The codes are taken also from a failed send.
          HTTPResultCode = ssl.HTTPResultCode();
          InternalErrorCode = ssl.InternalErrorCode();
          throw;
        }
        HTTPResultCode = ssl.HTTPResultCode();
        InternalErrorCode = ssl.InternalErrorCode();
      }
    } catch (const std::exception&) {
      bool Tratado = false;
      // The hook gets both codes and may set Retentar to loop again or Tratado to let the call
      // return normally; with neither set, the failure is raised again.
      if (FPDFeOwner.OnTransmitError)
        FPDFeOwner.OnTransmitError(HTTPResultCode, InternalErrorCode, URL, EnvelopeSoap, SoapAction, Retentar,
                                   Tratado);
      if (!Retentar && !Tratado) throw;
    }
  } while (Retentar);
}

void TDFeWebService::ExigirResposta() {
  if (!RetWS.empty()) return;
  std::string m = "Erro ao obter resposta do webservice.";
  if (!RetornoWS.empty()) m += "\r\n" + RetornoWS;
  throw EZIVuDFeException(m);
}

std::string TDFeWebService::GetUrlWsd() {
  return FPDFeOwner.GetNameSpaceURI() + "/wsdl/";
}

void TDFeWebService::AssinarDadosMsg(const std::string& docElement, const std::string& infElement) {
  DadosMsg = FPDFeOwner.SSL().Assinar(DadosMsg, docElement, infElement);
}

std::string TDFeWebService::PrefixoArquivo() {
  const std::string instante = FormatDateTime("yyyymmddhhnnss", Now());
  const std::filesystem::path pasta = FPDFeOwner.Configuracoes().Arquivos().PathSalvar();
  auto ocupado = [&](const std::string& prefixo) {
    std::error_code ec;
    for (const std::string& arq : {ArqEnv, ArqResp}) {
      if (arq.empty()) continue;
      for (const char* fim : {".xml", "-soap.xml"})
        if (std::filesystem::exists(pasta / (prefixo + "-" + arq + fim), ec)) return true;
    }
    return false;
  };
  std::string prefixo = instante;
  // E.g. when "<instante>-<ArqEnv>.xml", its "-soap.xml" twin or an answer file already exists,
  // "<instante>-2" is tried, then "-3", until no name of this call is taken; an error from exists
  // counts as not existing.
  for (int n = 2; ocupado(prefixo); ++n) prefixo = instante + "-" + std::to_string(n);
  return prefixo;
}
