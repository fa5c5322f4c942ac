// Store back-end (cryWinCrypt). The personal certificate store of this platform is what a
// PKCS#11 module shows: by default the p11-kit proxy (every registered module: smart cards,
// vendor tokens, SoftHSM, NSS databases), or the module and initialisation string named by
// the facade's ModuloPKCS11/ParamsPKCS11. A certificate is found by the serial number read
// from the certificate itself; a hardware (or removable) slot makes it tpcA3 and the facade's
// password is the token PIN. One logged-in session is kept while the certificate is loaded;
// signing goes through C_Sign; unloading logs out.
// A PFX source also works here: it is parsed in memory and signs in software.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZIVuDFeSSL.h"

class TDFeWinCrypt : public TDFeSSLCryptClass {
 public:
  explicit TDFeWinCrypt(TDFeSSL& ssl);
  ~TDFeWinCrypt() override;

  std::string ClassName() const override { return "TDFeWinCrypt"; }
  X509* GetCertContextWinApi() override;
  void CarregarCertificadoDeDadosPFX() override;
  void CarregarCertificadoDeNumeroSerie() override;
  void PreencherDadosCertificado() override;
  std::string Versao() override;
  std::string CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) override;
  bool ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado) override;
  void DescarregarCertificado() override;
  std::string SelecionarCertificado() override;
  void LerCertificadosStore() override;
  bool CarregarCertificadoPublico(const std::string& DadosX509Base64) override;
  X509* CertificadoX509() override;
  // The PFX key, or for a token a key object whose signing is done by the token (built on first
  // use; null when the token offers no RSA signing mechanism).
  EVP_PKEY* ChavePrivada() override;
  std::vector<X509*> CadeiaX509() override;
  std::string AlgoritmosAssinaturaTLS() override;

  // For the TLS layer with a token key: signs `dados` with the loaded certificate's key using
  // one PKCS#11 mechanism (CKM_RSA_PKCS over a DigestInfo, CKM_RSA_X_509, ...). Throws when the
  // certificate lives in a PFX (use ChavePrivada then) or the token refuses.
  std::string AssinarComMecanismo(unsigned long mecanismo, const std::string& dados);
  // True when the loaded certificate's key lives on a PKCS#11 token.
  bool ChaveNoToken() const;

 protected:
  void CarregarDadosPFX(const std::string& dados) override;

 private:
  struct Estado;
  std::unique_ptr<Estado> E;
};

// Texts of the token's answers to a PIN (C_Login), as the system words them.
std::string MensagemErroPIN(unsigned long rv);
