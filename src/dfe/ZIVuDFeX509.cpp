/*
 * OpenSSL helpers shared by the back-ends. PreencherDadosDeX509 turns an X509 into the
 * TDadosCertificado fields, using the serial, name and subject-alternative-name helpers here.
 * Stream digests and signatures resolve the digest through DigestOpenSSL, which first makes sure
 * the providers are loaded. Errors end up either in exceptions that carry ErroOpenSSL's text or in
 * a cleared error queue.
 */
#include "ZIVuDFeX509.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <istream>
#include <mutex>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/provider.h>
#include <openssl/x509v3.h>

#include "ZIVuDFeException.h"
#include "ZIVuDFeTexto.h"

using dfe::Aparar;
using dfe::SomenteNumeros;

// Returns whether the default provider loaded; a missing legacy provider is tolerated. Because of
// call_once, every later call returns the first result.
bool CarregarProvedoresOpenSSL() {
  static std::once_flag once;
  static bool ok = false;
  std::call_once(once, [] {
    // Loading one provider explicitly stops the default one from loading implicitly: load both.
    static OSSL_PROVIDER* legacy = nullptr;
    static OSSL_PROVIDER* def = nullptr;
    // The static holders let the exit handler unload exactly what was loaded here.
    legacy = OSSL_PROVIDER_load(nullptr, "legacy");  // without it older PFX files fail to open
    def = OSSL_PROVIDER_load(nullptr, "default");
    ok = def != nullptr;
    ERR_clear_error();
    // Registered after the library's own clean-up, so it runs before it.
    std::atexit([] {
      if (legacy) OSSL_PROVIDER_unload(legacy);
      if (def) OSSL_PROVIDER_unload(def);
    });
  });
  return ok;
}

// Drains the whole queue, joining entries with "; ". The result is "" when nothing is queued.
std::string ErroOpenSSL() {
  std::string out;
  unsigned long e;
  char buf[256];
  while ((e = ERR_get_error()) != 0) {
    ERR_error_string_n(e, buf, sizeof buf);
    if (!out.empty()) out += "; ";
    out += buf;
  }
  return out;
}

namespace {

// The name is printed into a memory BIO, and its bytes are copied into the string before the BIO
// is freed.
std::string NomeX509(const X509_NAME* nome) {
  BIO* bio = BIO_new(BIO_s_mem());
  // One line of type=value pairs, most specific first, separated by ", ".
  X509_NAME_print_ex(bio, nome, 0,
                     XN_FLAG_SEP_CPLUS_SPC | XN_FLAG_DN_REV | XN_FLAG_FN_SN | ASN1_STRFLGS_UTF8_CONVERT |
                         ASN1_STRFLGS_ESC_CTRL);
  char* dados = nullptr;
  const long n = BIO_get_mem_data(bio, &dados);
  std::string s(dados, static_cast<std::size_t>(n));
  BIO_free(bio);
  return s;
}

// Only string-typed values are returned. Any other ASN.1 type, or a missing value, gives "".
std::string ValorOtherName(const OTHERNAME* on) {
  const ASN1_TYPE* v = on->value;
  if (!v) return {};
  switch (v->type) {
    case V_ASN1_OCTET_STRING:
    case V_ASN1_PRINTABLESTRING:
    case V_ASN1_UTF8STRING:
    case V_ASN1_IA5STRING:
    case V_ASN1_VISIBLESTRING:
    case V_ASN1_T61STRING: {
      const ASN1_STRING* s = v->value.asn1_string;
      return std::string(reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)),
                         static_cast<std::size_t>(ASN1_STRING_length(s)));
    }
    default:
      return {};
  }
}

}  // namespace

// Only otherName entries are examined, and the first entry for each OID is kept. A CNPJ wins over
// a CPF when both are present; with neither the result is "".
std::string CNPJDaExtensao(X509* cert) {
  auto* nomes = static_cast<GENERAL_NAMES*>(X509_get_ext_d2i(cert, NID_subject_alt_name, nullptr, nullptr));
  if (!nomes) return {};
  std::string cnpj, cpf;
  bool achouCNPJ = false, achouCPF = false;
  for (int i = 0; i < sk_GENERAL_NAME_num(nomes); ++i) {
    const GENERAL_NAME* gn = sk_GENERAL_NAME_value(nomes, i);
    if (gn->type != GEN_OTHERNAME) continue;
    char oid[64];
    OBJ_obj2txt(oid, sizeof oid, gn->d.otherName->type_id, 1);
    if (!achouCNPJ && std::strcmp(oid, "2.16.76.1.3.3") == 0) {
      // Trimmed, then cut to at most 14 characters.
      cnpj = Aparar(ValorOtherName(gn->d.otherName)).substr(0, 14);
      achouCNPJ = true;
    } else if (!achouCPF && std::strcmp(oid, "2.16.76.1.3.1") == 0) {
      const std::string v = ValorOtherName(gn->d.otherName);
      // The 11 characters starting at offset 8. Example: a 30-character value yields characters 8
      // to 18, and a value of 8 characters or fewer gives "".
      cpf = v.size() > 8 ? v.substr(8, 11) : std::string();
      achouCPF = true;
    }
  }
  GENERAL_NAMES_free(nomes);
  return achouCNPJ ? cnpj : cpf;
}

std::string NumeroSerieDeX509(X509* cert) {
  const ASN1_INTEGER* serial = X509_get0_serialNumber(cert);
  unsigned char* der = nullptr;
  // i2d allocates der. The count n includes the tag and length octets.
  const int n = i2d_ASN1_INTEGER(serial, &der);
  if (n <= 0) return {};
  // Skip tag and length octets: the content bytes are what the store shows.
  std::size_t ini = 2;
  // Example: serial 0x80 encodes as 02 02 00 80. The length is short form, so the content starts
  // at offset 2 and yields "0080". In long form, der[1]&0x7F further octets hold the length.
  if (der[1] & 0x80) ini = 2 + (der[1] & 0x7F);
  std::string bytes(reinterpret_cast<char*>(der) + ini, static_cast<std::size_t>(n) - ini);
  OPENSSL_free(der);
  return BytesToHexa(bytes);
}

std::string NumeroSerieSemZeros(const std::string& serie) {
  std::size_t i = 0;
  while (i + 2 < serie.size() && serie.compare(i, 2, "00") == 0) i += 2;
  return serie.substr(i);
}

void PreencherDadosDeX509(X509* cert, TDadosCertificado& dados) {
  dados.NumeroSerie = NumeroSerieDeX509(cert);
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int mdlen = 0;
  // SHA-1 over the DER encoding, stored as hexadecimal.
  X509_digest(cert, EVP_sha1(), md, &mdlen);
  dados.ThumbPrint = BytesToHexa(std::string(reinterpret_cast<char*>(md), mdlen));
  dados.SetSubjectName(NomeX509(X509_get_subject_name(cert)));
  dados.SetIssuerName(NomeX509(X509_get_issuer_name(cert)));
  // The extension is read only when setting the subject left CNPJ empty.
  if (dados.CNPJ().empty()) dados.SetCNPJ(CNPJDaExtensao(cert));
  std::tm tm{};
  if (ASN1_TIME_to_tm(X509_get0_notAfter(cert), &tm) == 1) {
    // notAfter is UTC. timegm turns it into epoch seconds and localtime_r into local calendar
    // fields. If either conversion fails, DataVenc keeps its previous value.
    const std::time_t t = timegm(&tm);
    std::tm local{};
    localtime_r(&t, &local);
    TDateTime dt = 0;
    if (TryEncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                          local.tm_sec, 0, dt))
      dados.DataVenc = dt;
  }
  unsigned char* der = nullptr;
  const int n = i2d_X509(cert, &der);
  if (n > 0) {
    dados.DERBase64 = EncodeBase64(std::string(reinterpret_cast<char*>(der), static_cast<std::size_t>(n)));
    OPENSSL_free(der);
  }
}

// Values not listed here give "?", which DigestOpenSSL then fails to find and reports.
std::string NomeDigestOpenSSL(TSSLDgst d) {
  switch (d) {
    case dgstMD2:
      return "md2";
    case dgstMD4:
      return "md4";
    case dgstMD5:
      return "md5";
    case dgstRMD160:
      return "rmd160";
    // SHA is SHA-1 everywhere in this system (SHA-0 is long gone from the library).
    case dgstSHA:
      return "sha1";
    case dgstSHA1:
      return "sha1";
    case dgstSHA256:
      return "sha256";
    case dgstSHA512:
      return "sha512";
  }
  return "?";
}

const EVP_MD* DigestOpenSSL(TSSLDgst d) {
  // Providers are loaded first so that the name lookup sees them.
  CarregarProvedoresOpenSSL();
  const std::string nome = NomeDigestOpenSSL(d);
  const EVP_MD* md = EVP_get_digestbyname(nome.c_str());
  if (!md) {
    ERR_clear_error();
    throw EZIVuDFeException("Erro ao carregar Digest: " + nome);
  }
  return md;
}

namespace {

struct MDCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

std::string DigestOuAssinaturaStream(std::istream& in, TSSLDgst d, EVP_PKEY* chave) {
  const EVP_MD* md = DigestOpenSSL(d);
  std::unique_ptr<EVP_MD_CTX, MDCtxFree> ctx(EVP_MD_CTX_new());
  // With a key the context signs; without one it only hashes. Both share the feed loop below.
  const bool ok = chave ? EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, chave) == 1
                        : EVP_DigestInit_ex(ctx.get(), md, nullptr) == 1;
  if (!ok) throw EZIVuDFeException("Erro ao iniciar Digest: " + NomeDigestOpenSSL(d) + " " + ErroOpenSSL());
  char buf[32768];
  // The final short read sets failbit, but gcount still reports its bytes, so the last partial
  // block is fed before the loop ends.
  while (in) {
    in.read(buf, sizeof buf);
    const auto n = in.gcount();
    if (n <= 0) break;
    const int r = chave ? EVP_DigestSignUpdate(ctx.get(), buf, static_cast<std::size_t>(n))
                        : EVP_DigestUpdate(ctx.get(), buf, static_cast<std::size_t>(n));
    if (r != 1) throw EZIVuDFeException("Erro ao calcular Digest: " + ErroOpenSSL());
  }
  if (chave) {
    std::size_t len = 0;
    // Two-call form: the first call returns the maximum length, the second writes the signature,
    // which is then trimmed to the written length.
    if (EVP_DigestSignFinal(ctx.get(), nullptr, &len) != 1)
      throw EZIVuDFeException("Erro ao calcular Assinatura: " + ErroOpenSSL());
    std::string sig(len, '\0');
    if (EVP_DigestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(sig.data()), &len) != 1)
      throw EZIVuDFeException("Erro ao calcular Assinatura: " + ErroOpenSSL());
    sig.resize(len);
    return sig;
  }
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // Example: SHA-256 yields 32 raw bytes, and SHA-512 yields 64.
  EVP_DigestFinal_ex(ctx.get(), out, &len);
  return std::string(reinterpret_cast<char*>(out), len);
}

bool VerificarAssinaturaStream(std::istream& in, TSSLDgst d, EVP_PKEY* chavePublica,
                               const std::string& assinatura) {
  const EVP_MD* md = DigestOpenSSL(d);
  std::unique_ptr<EVP_MD_CTX, MDCtxFree> ctx(EVP_MD_CTX_new());
  // A failed setup returns false instead of throwing.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, md, nullptr, chavePublica) != 1) {
    ERR_clear_error();
    return false;
  }
  char buf[32768];
  while (in) {
    in.read(buf, sizeof buf);
    const auto n = in.gcount();
    if (n <= 0) break;
    EVP_DigestVerifyUpdate(ctx.get(), buf, static_cast<std::size_t>(n));
  }
  // Any result other than 1, whether a mismatch or an error, gives false. The queue is cleared so
  // no verification error lingers.
  const int r = EVP_DigestVerifyFinal(ctx.get(), reinterpret_cast<const unsigned char*>(assinatura.data()),
                                      assinatura.size());
  ERR_clear_error();
  return r == 1;
}
