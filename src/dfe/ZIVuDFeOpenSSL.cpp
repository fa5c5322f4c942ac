/*
 * Crypto back-end that keeps a PFX's certificate, private key and extra certificates as owned
 * OpenSSL objects. Every load path ends in CarregarDadosPFX, which parses the data in memory with
 * the facade's password. PreencherDadosCertificado then fills the shared certificate details, and
 * CalcHash and ValidarHash sign with the key or verify with the certificate's public key.
 * CarregarCertificadoPublico loads a certificate alone, without a key.
 */
#include "ZIVuDFeOpenSSL.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>

#include "ZIVuDFeException.h"

TDFeOpenSSL::TDFeOpenSSL(TDFeSSL& ssl) : TDFeSSLCryptClass(ssl) {
  CarregarProvedoresOpenSSL();
}

TDFeOpenSSL::~TDFeOpenSSL() = default;

std::string TDFeOpenSSL::Versao() {
  if (!CarregarProvedoresOpenSSL()) return "Erro ao carregar bibliotecas do OpenSSL";
  return OpenSSL_version(OPENSSL_VERSION);
}

void TDFeOpenSSL::CarregarCertificadoDeDadosPFX() {
  CarregarDadosPFX(FpDFeSSL.DadosPFX());
}

void TDFeOpenSSL::CarregarDadosPFX(const std::string& dados) {
  // The old objects are released first, so any failure below leaves nothing loaded.
  FCertificado.reset();
  FChave.reset();
  FCadeia.clear();
  if (!CarregarProvedoresOpenSSL()) throw EZIVuDFeException("Erro ao carregar bibliotecas do OpenSSL");
  const std::string erro = "Erro ao ler informações do Certificado.\r\nProvavelmente a senha está errada";
  const auto* p = reinterpret_cast<const unsigned char*>(dados.data());
  // Data that isn't DER PKCS#12 fails here, before the password is tried.
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(dados.size()));
  if (!p12) {
    ERR_clear_error();
    throw EZIVuDFeException(erro);
  }
  EVP_PKEY* chave = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  const std::string senha = FpDFeSSL.Senha();
  const int ok = PKCS12_parse(p12, senha.c_str(), &chave, &cert, &ca);
  PKCS12_free(p12);
  ERR_clear_error();
  // Whatever PKCS12_parse returned is taken into the owning holders even when it failed, so
  // partial results are freed by the resets below.
  FChave.reset(chave);
  FCertificado.reset(cert);
  if (ca) {
    while (sk_X509_num(ca) > 0) FCadeia.emplace_back(sk_X509_shift(ca));
    sk_X509_free(ca);
  }
  if (ok != 1 || !FCertificado) {
    FCertificado.reset();
    FChave.reset();
    FCadeia.clear();
    throw EZIVuDFeException(erro);
  }
}

void TDFeOpenSSL::PreencherDadosCertificado() {
  if (!FCertificado) throw EZIVuDFeException("Certificado Digital não Carregado!");
  PreencherDadosDeX509(FCertificado.get(), FpDadosCertificado);
  FpDadosCertificado.Tipo = tpcA1;
}

std::string TDFeOpenSSL::CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) {
  // A plain digest needs no certificate. Signing loads the certificate on demand and throws the
  // no-private-key exception when no key came with it.
  if (!Assina) return DigestOuAssinaturaStream(AStream, Digest, nullptr);
  if (!FpCertificadoLido) CarregarCertificado();
  if (!FChave) throw EZIVuDFeExceptionNoPrivateKey("Certificado não possui Chave Privada");
  return DigestOuAssinaturaStream(AStream, Digest, FChave.get());
}

bool TDFeOpenSSL::ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash,
                              bool Assinado) {
  if (!Assinado) {
    // A digest matches only when it is the whole given hash, not a part of it.
    return Hash == DigestOuAssinaturaStream(AStream, Digest, nullptr);
  }
  if (!FpCertificadoLido) CarregarCertificado();
  // The public key is borrowed from the certificate and is not freed here.
  EVP_PKEY* pub = X509_get0_pubkey(FCertificado.get());
  if (!pub) return false;
  return VerificarAssinaturaStream(AStream, Digest, pub, Hash);
}

void TDFeOpenSSL::DescarregarCertificado() {
  FCertificado.reset();
  FChave.reset();
  FCadeia.clear();
  TDFeSSLCryptClass::DescarregarCertificado();
}

bool TDFeOpenSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  DescarregarCertificado();
  const std::string der = DecodeBase64(DadosX509Base64);
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  FCertificado.reset(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  ERR_clear_error();
  if (!FCertificado) return false;
  PreencherDadosDeX509(FCertificado.get(), FpDadosCertificado);
  FpDadosCertificado.Tipo = tpcDesconhecido;
  FpCertificadoLido = true;
  // The loaded flag is already set, even when false is returned for an empty subject.
  return !FpDadosCertificado.SubjectName().empty();
}

std::vector<X509*> TDFeOpenSSL::CadeiaX509() {
  std::vector<X509*> out;
  for (const X509Ptr& c : FCadeia)
    if (X509_cmp(c.get(), FCertificado.get()) != 0) out.push_back(c.get());
  return out;
}
