// The TLS client key of a certificate whose private key lives on a PKCS#11 token: an OpenSSL
// RSA key that holds only the public part (taken from the certificate) and sends every
// private-key operation to the token. The key never leaves the token.
//
// OpenSSL asks for two kinds of private operation when signing:
// - PKCS#1 v1.5 (TLS 1.2 "rsa_pkcs1_*"): the input is the DigestInfo; the token signs it with
//   CKM_RSA_PKCS, which every RSA token offers;
// - RSA-PSS (TLS 1.3, and TLS 1.2 when the server prefers it): OpenSSL encodes the PSS block
//   itself and asks for the raw RSA operation, which the token does with CKM_RSA_X_509.
// A token without CKM_RSA_X_509 can thus only do PKCS#1 v1.5: the TLS layer then offers only
// those signature algorithms and at most TLS 1.2 (see TDFeWinCrypt::AlgoritmosAssinaturaTLS).
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <openssl/types.h>

// Signs `Dados` with one PKCS#11 mechanism (CKM_RSA_PKCS or CKM_RSA_X_509) and returns the
// signature; throws on failure.
using TFuncaoAssinaturaToken = std::function<std::string(unsigned long Mecanismo, const std::string& Dados)>;

// The link from key objects to the token. Key objects may outlive the loaded certificate (a
// TLS context or a worker thread still holds a reference): once unlinked, their signing fails.
class TLigacaoToken {
 public:
  explicit TLigacaoToken(TFuncaoAssinaturaToken Funcao) : FFuncao(std::move(Funcao)) {}
  // Signing fails from now on; waits for a signature in progress.
  void Desligar();
  // False when unlinked or when the token refused (the reason is not passed on: OpenSSL only
  // sees a failed signature and the handshake fails).
  bool Assinar(unsigned long Mecanismo, const std::string& Dados, std::string& Assinatura);

 private:
  std::mutex FMutex;
  TFuncaoAssinaturaToken FFuncao;
};

// A new RSA key (caller owns it: EVP_PKEY_free) with the public key of `Certificado` whose
// private operations go through `Ligacao`; null when the certificate's key is not RSA.
EVP_PKEY* CriarChaveToken(X509* Certificado, std::shared_ptr<TLigacaoToken> Ligacao);
