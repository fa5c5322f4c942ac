// The HTTP back-end of the facade: every HTTP back-end value (httpWinHttp, httpWinINet,
// httpOpenSSL, httpIndy) selects it. It prepares its request engine (TZIVuWinHTTPReqResp, over
// libcurl and OpenSSL) from the facade's settings before each exchange, and reads the answer,
// the codes and the answer headers back.
//
// Client credential: the crypto back-end's loaded certificate and private key as OpenSSL
// objects (TDFeSSLCryptClass::CertificadoX509 / ChavePrivada), followed by the intermediate
// certificates that came with it (CadeiaX509). For a token, ChavePrivada is a key object whose
// signing goes to PKCS#11, and a token that signs only PKCS#1 v1.5 restricts the signature
// algorithms and holds TLS to 1.2; the engine never needs the key's bytes.
#pragma once

#include <memory>
#include <string>

#include "ZIVuDFeSSL.h"
#include "ZIVuWinHTTPReqResp.h"

class TDFeHttpWinHttp : public TDFeSSLHttpClass {
 public:
  explicit TDFeHttpWinHttp(TDFeSSL& ssl);
  ~TDFeHttpWinHttp() override;
  std::string ClassName() const override { return "TDFeHttpWinHttp"; }

  void Execute() override;
  void Abortar() override;
  // GET without presenting the client certificate (the PFX download).
  int HTTPGet(const std::string& AURL, std::string& Resposta) override;

  TZIVuWinHTTPReqResp& WinHTTPReqResp() { return *FWinHTTPReqResp; }

 protected:
  void ConfigurarHTTP() override;
  std::string GetLastErrorDesc() override;

 private:
  std::unique_ptr<TZIVuWinHTTPReqResp> FWinHTTPReqResp;
  bool FSemCertificado = false;
};
