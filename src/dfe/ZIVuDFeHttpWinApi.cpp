/*
 * Adapts the HTTP base class to a TZIVuWinHTTPReqResp engine that the object owns for its whole
 * life. ConfigurarHTTP copies the request fields, the proxy and TLS settings and, when one is
 * wanted, the client certificate from this object and the facade into the engine. Execute runs the
 * exchange and copies the result codes and answer headers back.
 */
#include "ZIVuDFeHttpWinApi.h"

TDFeHttpWinHttp::TDFeHttpWinHttp(TDFeSSL& ssl)
    : TDFeSSLHttpClass(ssl), FWinHTTPReqResp(std::make_unique<TZIVuWinHTTPReqResp>()) {}

TDFeHttpWinHttp::~TDFeHttpWinHttp() = default;

void TDFeHttpWinHttp::ConfigurarHTTP() {
  // The engine is cleared so that no field from the previous request is reused.
  TDFeSSLHttpClass::ConfigurarHTTP();
  HeaderResp.Clear();
  TZIVuWinHTTPReqResp& e = *FWinHTTPReqResp;
  e.Clear();
  e.ProxyHost = FpDFeSSL.ProxyHost();
  e.ProxyPort = FpDFeSSL.ProxyPort();
  e.ProxyUser = FpDFeSSL.ProxyUser();
  e.ProxyPass = FpDFeSSL.ProxyPass();
  e.SetURL(URL);
  e.SetMethod(Method);
  e.MimeType = MimeType;
  e.SOAPAction = SoapAction;
  for (const std::string& l : HeaderReq.Linhas()) e.HeaderReq.Add(l);

  // FSemCertificado is true only during HTTPGet, so that download goes without a client
  // certificate even when UseCertificateHTTP is on.
  if (FpDFeSSL.UseCertificateHTTP && !FSemCertificado) {
    FpDFeSSL.CarregarCertificadoSeNecessario();
    TDFeSSLCryptClass& cry = FpDFeSSL.SSLCryptClass();
    if (X509* x = cry.CertificadoX509()) {
      e.CertContext = std::make_shared<TZIVuCertContext>(x, cry.ChavePrivada(), cry.CadeiaX509());
      e.CertContext->AlgoritmosAssinatura = cry.AlgoritmosAssinaturaTLS();
      // A non-empty list of restricted signature algorithms caps TLS at 1.2.
      e.CertContext->MaximoTLS12 = !e.CertContext->AlgoritmosAssinatura.empty();
    }
  }
  e.SSLType = FpDFeSSL.SSLType();
  e.TimeOut = FpDFeSSL.TimeOut();
  e.VerificarCertificadoServidor = FpDFeSSL.VerificarCertificadoServidor();
  e.ArquivoCA = FpDFeSSL.ArquivoCA();
  e.CAsDoSistema = FpDFeSSL.CAsDoSistema();
  if (!DataReq.empty()) e.Data = DataReq;
}

void TDFeHttpWinHttp::Execute() {
  TDFeSSLHttpClass::Execute();  // prepare
  TZIVuWinHTTPReqResp& e = *FWinHTTPReqResp;
  auto copiar = [&] {
    HTTPResultCode = e.HttpResultCode;
    InternalErrorCode = e.InternalErrorCode;
    HeaderResp = e.HeaderResp;
  };
  // Codes and headers are copied before the rethrow as well, so the caller's error message can
  // report them.
  try {
    e.Execute(DataResp);
  } catch (...) {
    copiar();
    throw;
  }
  copiar();
}

void TDFeHttpWinHttp::Abortar() {
  FWinHTTPReqResp->Abortar();
}

int TDFeHttpWinHttp::HTTPGet(const std::string& AURL, std::string& Resposta) {
  // The flag is reset on both paths, so later sends present the certificate again.
  FSemCertificado = true;
  DataReq.clear();
  HeaderReq.Clear();
  MimeType.clear();
  SoapAction.clear();
  try {
    HTTPMethod("GET", AURL);
  } catch (...) {
    FSemCertificado = false;
    throw;
  }
  FSemCertificado = false;
  Resposta = DataResp;
  return HTTPResultCode;
}

std::string TDFeHttpWinHttp::GetLastErrorDesc() {
  return FWinHTTPReqResp->GetWinInetError(InternalErrorCode);
}
