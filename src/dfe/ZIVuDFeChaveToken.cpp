// The RSA_METHOD interface is deprecated in OpenSSL 3 but present in every 3.x release; it is
// the one way, with the stock OpenSSL of this platform, to give TLS a key whose private part
// is elsewhere without loading an engine or a provider plug-in.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "ZIVuDFeChaveToken.h"

#include <cstring>

#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <p11-kit/pkcs11.h>

void TLigacaoToken::Desligar() {
  std::lock_guard<std::mutex> lock(FMutex);
  FFuncao = nullptr;
}

bool TLigacaoToken::Assinar(unsigned long Mecanismo, const std::string& Dados, std::string& Assinatura) {
  std::lock_guard<std::mutex> lock(FMutex);
  if (!FFuncao) return false;
  try {
    Assinatura = FFuncao(Mecanismo, Dados);
    return true;
  } catch (...) {
    return false;
  }
}

namespace {

using TLigacaoPtr = std::shared_ptr<TLigacaoToken>;

// Frees the link copy kept in the RSA object when the object goes.
void LiberarLigacao(void*, void* ptr, CRYPTO_EX_DATA*, int, long, void*) {
  delete static_cast<TLigacaoPtr*>(ptr);
}

int IndiceLigacao() {
  static const int indice = RSA_get_ex_new_index(0, nullptr, nullptr, nullptr, LiberarLigacao);
  return indice;
}

// The private "encryption" of RSA, which is what signing is: padded as OpenSSL asks.
int CifrarPrivado(int flen, const unsigned char* from, unsigned char* to, RSA* rsa, int padding) {
  auto* lig = static_cast<TLigacaoPtr*>(RSA_get_ex_data(rsa, IndiceLigacao()));
  if (!lig || !*lig) return -1;
  unsigned long mecanismo;
  switch (padding) {
    case RSA_PKCS1_PADDING:
      mecanismo = CKM_RSA_PKCS;
      break;  // from = DigestInfo
    case RSA_NO_PADDING:
      mecanismo = CKM_RSA_X_509;
      break;  // from = a full, padded block
    default:
      return -1;
  }
  const int k = RSA_size(rsa);
  std::string assinatura;
  if (!(*lig)->Assinar(mecanismo,
                       std::string(reinterpret_cast<const char*>(from), static_cast<std::size_t>(flen)),
                       assinatura) ||
      assinatura.empty() || assinatura.size() > static_cast<std::size_t>(k))
    return -1;
  // The result is a number of the modulus size: left-pad a shorter answer with zeros.
  const std::size_t zeros = static_cast<std::size_t>(k) - assinatura.size();
  std::memset(to, 0, zeros);
  std::memcpy(to + zeros, assinatura.data(), assinatura.size());
  return k;
}

const RSA_METHOD* MetodoToken() {
  static RSA_METHOD* metodo = [] {
    RSA_METHOD* m = RSA_meth_dup(RSA_PKCS1_OpenSSL());
    if (m) {
      RSA_meth_set1_name(m, "Chave em token PKCS#11");
      RSA_meth_set_priv_enc(m, CifrarPrivado);
    }
    return m;
  }();
  return metodo;
}

}  // namespace

EVP_PKEY* CriarChaveToken(X509* Certificado, std::shared_ptr<TLigacaoToken> Ligacao) {
  EVP_PKEY* publica = Certificado ? X509_get0_pubkey(Certificado) : nullptr;
  if (!publica || EVP_PKEY_get_base_id(publica) != EVP_PKEY_RSA || !Ligacao || !MetodoToken()) {
    ERR_clear_error();
    return nullptr;
  }
  BIGNUM* n = nullptr;
  BIGNUM* e = nullptr;
  RSA* rsa = nullptr;
  EVP_PKEY* chave = nullptr;
  if (EVP_PKEY_get_bn_param(publica, "n", &n) == 1 && EVP_PKEY_get_bn_param(publica, "e", &e) == 1 &&
      (rsa = RSA_new()) != nullptr && RSA_set_method(rsa, MetodoToken()) == 1 &&
      RSA_set0_key(rsa, n, e, nullptr) == 1) {
    n = e = nullptr;  // owned by rsa now
    auto* copia = new TLigacaoPtr(std::move(Ligacao));
    if (RSA_set_ex_data(rsa, IndiceLigacao(), copia) != 1) {
      delete copia;
    } else if ((chave = EVP_PKEY_new()) != nullptr && EVP_PKEY_assign_RSA(chave, rsa) == 1) {
      rsa = nullptr;  // owned by chave now
    } else {
      EVP_PKEY_free(chave);
      chave = nullptr;
    }
  }
  BN_free(n);
  BN_free(e);
  RSA_free(rsa);
  ERR_clear_error();
  return chave;
}
