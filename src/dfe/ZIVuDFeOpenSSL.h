// Crypto back-end over OpenSSL 3 (cryOpenSSL): works from PFX data only (file, data or
// address, each ending in the data step), parsed in memory with the facade's password.
#pragma once

#include <string>
#include <vector>

#include "ZIVuDFeSSL.h"
#include "ZIVuDFeX509.h"

class TDFeOpenSSL : public TDFeSSLCryptClass {
 public:
  explicit TDFeOpenSSL(TDFeSSL& ssl);
  ~TDFeOpenSSL() override;

  std::string ClassName() const override { return "TDFeOpenSSL"; }
  X509* GetCertContextWinApi() override { return FCertificado.get(); }
  void CarregarCertificadoDeDadosPFX() override;
  void PreencherDadosCertificado() override;
  std::string Versao() override;
  std::string CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) override;
  bool ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado) override;
  void DescarregarCertificado() override;
  bool CarregarCertificadoPublico(const std::string& DadosX509Base64) override;
  X509* CertificadoX509() override { return FCertificado.get(); }
  EVP_PKEY* ChavePrivada() override { return FChave.get(); }
  std::vector<X509*> CadeiaX509() override;
  // The PFX key is in memory: each signature makes its own OpenSSL contexts over it.
  bool AssinaturaConcorrente() const override { return true; }
  // The chain that came with the PFX (intermediate certificates), for the TLS layer.
  const std::vector<X509Ptr>& Cadeia() const { return FCadeia; }

 protected:
  void CarregarDadosPFX(const std::string& dados) override;

 private:
  X509Ptr FCertificado;
  EVPKeyPtr FChave;
  std::vector<X509Ptr> FCadeia;
};
