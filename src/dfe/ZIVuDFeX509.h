// OpenSSL helpers shared by the crypto back-ends: certificate data from an X509, digest
// names, stream digests and RSA signatures with an EVP key.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include "ZIVuDFeSSL.h"

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct EVPKeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using EVPKeyPtr = std::unique_ptr<EVP_PKEY, EVPKeyFree>;

// Loads OpenSSL's "legacy" and "default" providers once per process, so that older PFX
// files (RC2-40 / 3DES) open. Returns false when they cannot be loaded.
bool CarregarProvedoresOpenSSL();

// Fills serial number, ThumbPrint, SubjectName, IssuerName (and what they derive),
// CNPJ from the subject-alternative-name when the subject gives none, DataVenc (local
// time) and DERBase64. Tipo is left as it is.
void PreencherDadosDeX509(X509* cert, TDadosCertificado& dados);

// The serial number as upper-case hexadecimal of the DER integer's content bytes (a leading 00
// stays when the first byte has its high bit set, as the system's store shows it).
std::string NumeroSerieDeX509(X509* cert);
// The same number without a leading zero byte; both forms find a certificate.
std::string NumeroSerieSemZeros(const std::string& serie);

// CNPJ (2.16.76.1.3.3) or holder's CPF (2.16.76.1.3.1) from the subject-alternative-name.
std::string CNPJDaExtensao(X509* cert);

// Name of the library digest for a TSSLDgst ("sha256"...).
std::string NomeDigestOpenSSL(TSSLDgst d);
// Fetches the digest; throws "Erro ao carregar Digest: <name>".
const EVP_MD* DigestOpenSSL(TSSLDgst d);

// Digest of the whole stream, fed in blocks of 32768 bytes; with a key, the RSA signature.
std::string DigestOuAssinaturaStream(std::istream& in, TSSLDgst d, EVP_PKEY* chave);
// Verifies an RSA signature of the stream with a public key.
bool VerificarAssinaturaStream(std::istream& in, TSSLDgst d, EVP_PKEY* chavePublica,
                               const std::string& assinatura);

// Text of OpenSSL's error queue (and clears it).
std::string ErroOpenSSL();
