/*
 * Loads a signing certificate and signs with it, either from a PFX held in memory or from a
 * certificate found on a PKCS#11 token by its serial number. All mutable state lives in Estado
 * behind E. A PFX load fills the OpenSSL key and chain, and signing stays in software. A token
 * load keeps one open session, which PreencherDadosCertificado may log into. CalcHash then hashes
 * in software and hands the result to AssinarComMecanismo, which signs on the token. The TLS layer
 * reaches the same signer through the key object from ChavePrivada. DescarregarCertificado undoes
 * all of this, and the mutex in Estado keeps session operations to one thread at a time.
 */
#include "ZIVuDFeWinCrypt.h"

#include <algorithm>
#include <cstdio>
#include <istream>
#include <mutex>
#include <sstream>
#include <vector>

#include <openssl/err.h>
#include <openssl/pkcs12.h>

#include "ZIVuDFeChaveToken.h"
#include "ZIVuDFeException.h"
#include "ZIVuDFeX509.h"
#include "ZIVuPKCS11.h"

// A PFX load fills chave, cert and cadeia. A token load fills modulo, sessao, slot, the token
// fields and cert. A public-only load fills cert alone. DescarregarCertificado returns each field
// to the defaults shown here.
struct TDFeWinCrypt::Estado {
  std::shared_ptr<TPKCS11Modulo> modulo;
  // CK_INVALID_HANDLE means no token certificate is loaded. ChaveNoToken, ChavePrivada, CalcHash
  // and AssinarComMecanismo all branch on it.
  CK_SESSION_HANDLE sessao = CK_INVALID_HANDLE;
  CK_SLOT_ID slot = 0;
  // Read when the certificate was found. CKF_LOGIN_REQUIRED decides whether a PIN is sent, and
  // CKF_PROTECTED_AUTHENTICATION_PATH lets an empty PIN go to the reader's pad.
  CK_FLAGS flagsToken = 0;
  bool hardware = false;
  // Set after a successful C_Login on sessao, so the login happens once and C_Logout runs only
  // when a login did.
  bool logado = false;
  // CKA_ID of the certificate object, used to pick the private key with the same id. When it is
  // empty, the first private key in the session is used.
  std::string ckaId;
  std::string rotulo;
  X509Ptr cert;
  EVPKeyPtr chave;  // PFX source
  std::vector<X509Ptr> cadeia;
  // Token source: the TLS key object and its link to this back-end (cut when unloading).
  std::shared_ptr<TLigacaoToken> ligacao;
  EVPKeyPtr chaveToken;
  bool somentePKCS1 = false;  // the token cannot do raw RSA (CKM_RSA_X_509)
  std::mutex token;           // one operation at a time on the session

  // Requires modulo to be set, which holds only while a token certificate is loaded.
  CK_FUNCTION_LIST* F() const { return modulo->F(); }
};

// Example for the default branch: rv 0x1A3 is formatted as "000001A3".
std::string MensagemErroPIN(unsigned long rv) {
  switch (rv) {
    case CKR_PIN_INCORRECT:
    case CKR_PIN_INVALID:
    case CKR_PIN_LEN_RANGE:
      return "O cartão não pode ser acessado porque o PIN errado foi apresentado.";
    case CKR_PIN_LOCKED:
      return "O cartão não pode ser acessado porque o número máximo de tentativas de entrada de PIN foi "
             "atingido";
    default: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%08lX", rv);
      return std::string("Falha ao Definir PIN do Certificado. Erro: ") + buf;
    }
  }
}

// Providers are loaded up front so that a legacy-encrypted PFX given later can be parsed.
TDFeWinCrypt::TDFeWinCrypt(TDFeSSL& ssl) : TDFeSSLCryptClass(ssl), E(std::make_unique<Estado>()) {
  CarregarProvedoresOpenSSL();
}

// Unloading here logs out of and closes any open token session before the module handle goes away.
TDFeWinCrypt::~TDFeWinCrypt() {
  DescarregarCertificado();
}

namespace {

std::string MensagemAbrirStore(const TDFeSSL& ssl, const std::string& motivo) {
  return "TDFeWinCrypt. Erro ao abrir StoreName: " + ssl.StoreName +
         " Location: " + std::to_string(static_cast<int>(ssl.StoreLocation)) + " - " + motivo;
}

// d2i_X509 yields null on malformed DER. The error queue is cleared either way, so a failed parse
// leaves nothing for a later ErroOpenSSL to report.
X509Ptr X509DeDER(const std::string& der) {
  const auto* p = reinterpret_cast<const unsigned char*>(der.data());
  X509Ptr x(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  ERR_clear_error();
  return x;
}

// Leading zero bytes are stripped on both sides, so "00A1B2" matches "A1B2". An empty certificate
// serial never matches.
bool MesmaSerie(const std::string& a, const std::string& b) {
  return !a.empty() && NumeroSerieSemZeros(a) == NumeroSerieSemZeros(b);
}

// One certificate object of a token.
struct CertToken {
  CK_OBJECT_HANDLE objeto;
  std::string der, id;
};

// Collects each X.509 certificate object in the session together with its DER value and its
// CKA_ID. The id later selects the matching private key.
std::vector<CertToken> CertificadosDaSessao(const TPKCS11Modulo& m, CK_SESSION_HANDLE s) {
  CK_OBJECT_CLASS classe = CKO_CERTIFICATE;
  CK_CERTIFICATE_TYPE tipo = CKC_X_509;
  CK_ATTRIBUTE modelo[] = {{CKA_CLASS, &classe, sizeof classe}, {CKA_CERTIFICATE_TYPE, &tipo, sizeof tipo}};
  std::vector<CertToken> out;
  for (CK_OBJECT_HANDLE o : m.Achar(s, modelo, 2))
    out.push_back({o, m.Atributo(s, o, CKA_VALUE), m.Atributo(s, o, CKA_ID)});
  return out;
}

// Prefixes that CalcHash puts before a software digest for CKM_RSA_PKCS. Their lengths are passed
// explicitly there because the bytes include zeros, which would stop a strlen.
const char* const kPrefixoSHA1 = "\x30\x21\x30\x09\x06\x05\x2b\x0e\x03\x02\x1a\x05\x00\x04\x14";
const char* const kPrefixoSHA256 =
    "\x30\x31\x30\x0d\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x01\x05\x00\x04\x20";
const char* const kPrefixoSHA512 =
    "\x30\x51\x30\x0d\x06\x09\x60\x86\x48\x01\x65\x03\x04\x02\x03\x05\x00\x04\x40";

}  // namespace

X509* TDFeWinCrypt::GetCertContextWinApi() {
  return E->cert.get();
}
X509* TDFeWinCrypt::CertificadoX509() {
  return E->cert.get();
}
EVP_PKEY* TDFeWinCrypt::ChavePrivada() {
  // A PFX key is returned directly. With neither a PFX key nor a token session the result is null.
  if (E->chave || E->sessao == CK_INVALID_HANDLE) return E->chave.get();
  // Built once and cached in chaveToken. When no usable mechanism is found nothing is cached, so
  // the check runs again on the next call.
  if (!E->chaveToken) {
    // From the token's list: some tokens answer C_GetMechanismInfo for mechanisms they hide.
    CK_ULONG n = 0;
    std::vector<CK_MECHANISM_TYPE> lista;
    // Two-call form: the first call gets the count, the second the list. If the second call fails
    // the list is emptied, so no mechanism is accepted.
    if (E->F()->C_GetMechanismList(E->slot, nullptr, &n) == CKR_OK && n > 0) {
      lista.resize(n);
      if (E->F()->C_GetMechanismList(E->slot, lista.data(), &n) != CKR_OK) n = 0;
      lista.resize(n);
    }
    // A mechanism counts only if it is in the list and its info reports CKF_SIGN.
    auto temMecanismo = [&](CK_MECHANISM_TYPE m) {
      CK_MECHANISM_INFO info{};
      return std::find(lista.begin(), lista.end(), m) != lista.end() &&
             E->F()->C_GetMechanismInfo(E->slot, m, &info) == CKR_OK && (info.flags & CKF_SIGN);
    };
    const bool bruto = temMecanismo(CKM_RSA_X_509);
    if (!bruto && !temMecanismo(CKM_RSA_PKCS)) return nullptr;
    // Example: a token offering CKM_RSA_PKCS but not CKM_RSA_X_509 sets somentePKCS1, which
    // narrows AlgoritmosAssinaturaTLS.
    E->somentePKCS1 = !bruto;
    // The callback captures this. DescarregarCertificado therefore cuts the link before the state
    // it uses is torn down.
    E->ligacao = std::make_shared<TLigacaoToken>([this](unsigned long mecanismo, const std::string& dados) {
      return AssinarComMecanismo(mecanismo, dados);
    });
    E->chaveToken.reset(CriarChaveToken(E->cert.get(), E->ligacao));
  }
  return E->chaveToken.get();
}

// The PFX's extra certificates, minus any equal to the leaf so the leaf is not listed twice. The
// result is empty for token loads.
std::vector<X509*> TDFeWinCrypt::CadeiaX509() {
  std::vector<X509*> out;
  for (const X509Ptr& c : E->cadeia)
    if (X509_cmp(c.get(), E->cert.get()) != 0) out.push_back(c.get());
  return out;
}

std::string TDFeWinCrypt::AlgoritmosAssinaturaTLS() {
  // Non-empty only for a token key limited to CKM_RSA_PKCS. In that case only these RSA PKCS#1
  // schemes are offered; otherwise the result is "".
  return E->chaveToken && E->somentePKCS1 ? "RSA+SHA256:RSA+SHA384:RSA+SHA512" : "";
}
bool TDFeWinCrypt::ChaveNoToken() const {
  return E->sessao != CK_INVALID_HANDLE;
}

void TDFeWinCrypt::CarregarCertificadoDeDadosPFX() {
  CarregarDadosPFX(FpDFeSSL.DadosPFX());
}

void TDFeWinCrypt::CarregarDadosPFX(const std::string& dados) {
  const auto* p = reinterpret_cast<const unsigned char*>(dados.data());
  // Yields null on malformed data, which is reported as invalid PFX data.
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(dados.size()));
  ERR_clear_error();
  if (!p12) throw EZIVuDFeException("PFXDataToCertContextWinApi: DadosPFX informado não são válidos");
  const std::string senha = FpDFeSSL.Senha();
  // The MAC is checked first so that a wrong password gets its own message rather than the generic
  // failure. A file without a MAC goes straight to parsing. The -1 length means the password is
  // NUL-terminated.
  if (PKCS12_mac_present(p12) && PKCS12_verify_mac(p12, senha.c_str(), -1) != 1) {
    PKCS12_free(p12);
    ERR_clear_error();
    throw EZIVuDFeException("PFXDataToCertContextWinApi: Senha informada está errada");
  }
  EVP_PKEY* chave = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* ca = nullptr;
  // The outputs are owned by the caller. Each one is put into a holder before ok is checked, so
  // partial results are freed on failure.
  const int ok = PKCS12_parse(p12, senha.c_str(), &chave, &cert, &ca);
  PKCS12_free(p12);
  ERR_clear_error();
  E->chave.reset(chave);
  E->cert.reset(cert);
  if (ca) {
    while (sk_X509_num(ca) > 0) E->cadeia.emplace_back(sk_X509_shift(ca));
    sk_X509_free(ca);
  }
  // A PFX lacking either the certificate or the private key is refused, and whatever was parsed is
  // dropped.
  if (ok != 1 || !E->cert || !E->chave) {
    E->chave.reset();
    E->cert.reset();
    E->cadeia.clear();
    throw EZIVuDFeException(
        "PFXDataToCertContextWinApi: Falha ao localizar o Certificado com a Chave Privada.");
  }
}

void TDFeWinCrypt::LerCertificadosStore() {
  // Lists certificates from every slot with a token, using its own module handle m. The loaded
  // certificate in E is not touched.
  FpListaCertificados.Clear();
  std::shared_ptr<TPKCS11Modulo> m;
  try {
    m = TPKCS11Modulo::Abrir(FpDFeSSL.ModuloPKCS11(), FpDFeSSL.ParamsPKCS11());
  } catch (const EZIVuDFeException& e) {
    throw EZIVuDFeException(MensagemAbrirStore(FpDFeSSL, e.what()));
  }
  for (CK_SLOT_ID slot : m->SlotsComToken()) {
    CK_TOKEN_INFO ti{};
    // The result is not checked; if the call fails, ti stays zero-filled.
    m->F()->C_GetTokenInfo(slot, &ti);
    CK_SESSION_HANDLE s = CK_INVALID_HANDLE;
    // A slot whose session cannot be opened is skipped instead of failing the whole listing.
    if (m->F()->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &s) != CKR_OK) continue;
    for (const auto& c : CertificadosDaSessao(*m, s)) {
      X509Ptr x = X509DeDER(c.der);
      // Objects whose value is not valid DER are left out of the list.
      if (!x) continue;
      TDadosCertificado& d = FpListaCertificados.New();
      PreencherDadosDeX509(x.get(), d);
      d.Token = TextoPKCS11(ti.label, sizeof ti.label);
    }
    m->F()->C_CloseSession(s);
  }
}

// Slots are searched in the order SlotsComToken gives, and the first certificate with a matching
// serial wins. Its session stays open in E and becomes the signing session.
void TDFeWinCrypt::CarregarCertificadoDeNumeroSerie() {
  const std::string serie = FpDFeSSL.NumeroSerie();
  try {
    // The module is kept in E because the session found here outlives this call.
    E->modulo = TPKCS11Modulo::Abrir(FpDFeSSL.ModuloPKCS11(), FpDFeSSL.ParamsPKCS11());
  } catch (const EZIVuDFeException& e) {
    throw EZIVuDFeException(MensagemAbrirStore(FpDFeSSL, e.what()));
  }
  auto& m = *E->modulo;
  for (CK_SLOT_ID slot : m.SlotsComToken()) {
    CK_SESSION_HANDLE s = CK_INVALID_HANDLE;
    if (m.F()->C_OpenSession(slot, CKF_SERIAL_SESSION, nullptr, nullptr, &s) != CKR_OK) continue;
    for (const auto& c : CertificadosDaSessao(m, s)) {
      X509Ptr x = X509DeDER(c.der);
      // The serial read from the certificate itself: tokens may leave CKA_SERIAL_NUMBER empty.
      if (!x || !MesmaSerie(NumeroSerieDeX509(x.get()), serie)) continue;
      CK_SLOT_INFO si{};
      CK_TOKEN_INFO ti{};
      m.F()->C_GetSlotInfo(slot, &si);
      m.F()->C_GetTokenInfo(slot, &ti);
      // The matching session is not closed. It is stored with what login and key lookup will need
      // later.
      E->sessao = s;
      E->slot = slot;
      E->flagsToken = ti.flags;
      // Example: a slot reporting CKF_HW_SLOT or CKF_REMOVABLE_DEVICE sets hardware, which
      // PreencherDadosCertificado turns into tpcA3. A software slot gives tpcA1.
      E->hardware = (si.flags & (CKF_HW_SLOT | CKF_REMOVABLE_DEVICE)) != 0;
      E->ckaId = c.id;
      E->rotulo = TextoPKCS11(ti.label, sizeof ti.label);
      E->cert = std::move(x);
      return;
    }
    // Sessions on slots without a match are closed before moving on.
    m.F()->C_CloseSession(s);
  }
  // Nothing matched, so the module is dropped and E is back in the unloaded state before the
  // throw.
  E->modulo.reset();
  throw EZIVuDFeException("Certificado Série: \"" + serie + "\", não encontrado!");
}

namespace {

// Logs the session in with the PIN; the messages are the system's.
void Login(CK_FUNCTION_LIST* f, CK_SESSION_HANDLE s, CK_FLAGS flagsToken, CK_USER_TYPE usuario,
           const std::string& pin) {
  CK_RV rv;
  // An empty PIN goes to the pin pad only when the token reports a protected path. Otherwise an
  // empty PIN is sent as a zero-length PIN.
  if (pin.empty() && (flagsToken & CKF_PROTECTED_AUTHENTICATION_PATH))
    rv = f->C_Login(s, usuario, nullptr, 0);  // the reader's own PIN pad
  else
    rv = f->C_Login(s, usuario, reinterpret_cast<CK_UTF8CHAR*>(const_cast<char*>(pin.data())), pin.size());
  // CKR_USER_ALREADY_LOGGED_IN is accepted because PKCS#11 login state is shared by the
  // application's sessions on one token.
  if (rv != CKR_OK && rv != CKR_USER_ALREADY_LOGGED_IN) throw EZIVuDFeException(MensagemErroPIN(rv));
}

}  // namespace

void TDFeWinCrypt::PreencherDadosCertificado() {
  // Requires a loaded certificate of any source.
  if (!E->cert) throw EZIVuDFeException("Certificado Digital não Carregado!");
  PreencherDadosDeX509(E->cert.get(), FpDadosCertificado);
  // Without a token session no login is tried. A PFX key gives tpcA1, and a public-only
  // certificate gives tpcDesconhecido.
  if (E->sessao == CK_INVALID_HANDLE) {
    FpDadosCertificado.Tipo = E->chave ? tpcA1 : tpcDesconhecido;
    FpCertificadoLido = true;
    return;
  }
  FpDadosCertificado.Tipo = E->hardware ? tpcA3 : tpcA1;
  FpDadosCertificado.Token = E->rotulo;
  FpCertificadoLido = true;
  const std::string senha = FpDFeSSL.Senha();
  const std::string serie = FpDadosCertificado.NumeroSerie;
  // Comma-terminated serials of A3 certificates whose PIN was already given, e.g. "A1B2,C3D4,".
  // Finding "A1B2," there skips the login here.
  std::string& lista = ListaPINsInformados();
  const bool informado = lista.find(serie + ",") != std::string::npos;
  const bool precisaLogin = (E->flagsToken & CKF_LOGIN_REQUIRED) != 0;
  // Logs in now only when the token demands it, a password is set and the serial is not listed.
  // Otherwise AssinarComMecanismo logs in on the first signature.
  if (precisaLogin && !senha.empty() && !informado) {
    try {
      std::lock_guard<std::mutex> lock(E->token);
      Login(E->F(), E->sessao, E->flagsToken, CKU_USER, senha);
    } catch (const EZIVuDFeException&) {
      // A wrong PIN is not tried again: the password is cleared (which unloads) and the error goes on.
      FpDFeSSL.SetSenha("");
      throw;
    }
    E->logado = true;
    // Only hardware tokens are recorded. DescarregarCertificado removes the entry again.
    if (FpDadosCertificado.Tipo == tpcA3) lista += serie + ",";
  }
}

std::string TDFeWinCrypt::Versao() {
  // Reuses the loaded module, or opens one just for this query and drops it on return. A module
  // that cannot be opened gives "".
  std::shared_ptr<TPKCS11Modulo> m = E->modulo;
  if (!m) {
    try {
      m = TPKCS11Modulo::Abrir(FpDFeSSL.ModuloPKCS11(), FpDFeSSL.ParamsPKCS11());
    } catch (const EZIVuDFeException&) {
      return {};
    }
  }
  CK_INFO info{};
  if (m->F()->C_GetInfo(&info) != CKR_OK) return m->Caminho();
  // Example: version 2.5 gives "<path> <description> 2.5". If C_GetInfo fails, only the path is
  // returned.
  return m->Caminho() + " " + TextoPKCS11(info.libraryDescription, sizeof info.libraryDescription) + " " +
         std::to_string(info.libraryVersion.major) + "." + std::to_string(info.libraryVersion.minor);
}

std::string TDFeWinCrypt::AssinarComMecanismo(unsigned long mecanismo, const std::string& dados) {
  if (E->sessao == CK_INVALID_HANDLE) throw EZIVuDFeException("Certificado não pode ser carregado do Token");
  // Held across login, C_SignInit and both C_Sign calls, so another thread cannot start an
  // operation in between on the same session.
  std::lock_guard<std::mutex> lock(E->token);
  CK_FUNCTION_LIST* f = E->F();
  // A lazy login for when PreencherDadosCertificado did not log in, because no password was set
  // then or the serial was already listed.
  if ((E->flagsToken & CKF_LOGIN_REQUIRED) && !E->logado) {
    const std::string senha = FpDFeSSL.Senha();
    if (senha.empty() && !(E->flagsToken & CKF_PROTECTED_AUTHENTICATION_PATH))
      throw EZIVuDFeException("PIN do Certificado não informado");
    Login(f, E->sessao, E->flagsToken, CKU_USER, senha);
    E->logado = true;
  }
  CK_OBJECT_CLASS classe = CKO_PRIVATE_KEY;
  std::vector<CK_ATTRIBUTE> modelo = {{CKA_CLASS, &classe, sizeof classe}};
  if (!E->ckaId.empty()) modelo.push_back({CKA_ID, E->ckaId.data(), E->ckaId.size()});
  // With a known CKA_ID only the key paired with the certificate matches. The first handle found
  // is used.
  const auto chaves = E->modulo->Achar(E->sessao, modelo.data(), modelo.size());
  if (chaves.empty()) throw EZIVuDFeExceptionNoPrivateKey("Certificado não possui Chave Privada");
  CK_MECHANISM mec{mecanismo, nullptr, 0};
  CK_RV rv = f->C_SignInit(E->sessao, &mec, chaves[0]);
  if (rv != CKR_OK) throw EZIVuDFeException(ErroPKCS11("C_SignInit", rv));
  // Read after C_SignInit because a context-specific login applies to the operation just started.
  // Only a one-byte true value triggers it; a missing attribute skips it.
  const std::string sempre = E->modulo->Atributo(E->sessao, chaves[0], CKA_ALWAYS_AUTHENTICATE);
  if (sempre.size() == 1 && sempre[0])
    Login(f, E->sessao, E->flagsToken, CKU_CONTEXT_SPECIFIC, FpDFeSSL.Senha());
  CK_ULONG n = 0;
  auto* entrada = reinterpret_cast<CK_BYTE*>(const_cast<char*>(dados.data()));
  // A size query with a null buffer: n receives the signature length, and the operation stays
  // active for the second call.
  rv = f->C_Sign(E->sessao, entrada, dados.size(), nullptr, &n);
  if (rv != CKR_OK) throw EZIVuDFeException(ErroPKCS11("C_Sign", rv));
  std::string sig(n, '\0');
  rv = f->C_Sign(E->sessao, entrada, dados.size(), reinterpret_cast<CK_BYTE*>(sig.data()), &n);
  if (rv != CKR_OK) throw EZIVuDFeException(ErroPKCS11("C_Sign", rv));
  // Trimmed to the length the token actually wrote.
  sig.resize(n);
  return sig;
}

std::string TDFeWinCrypt::CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina) {
  // A plain digest needs no certificate.
  if (!Assina) return DigestOuAssinaturaStream(AStream, Digest, nullptr);
  // Loads the certificate on demand. A PFX key then signs entirely in OpenSSL.
  if (!FpCertificadoLido) CarregarCertificado();
  if (E->chave) return DigestOuAssinaturaStream(AStream, Digest, E->chave.get());
  // Reached, for example, after CarregarCertificadoPublico, which leaves neither a key nor a
  // session.
  if (E->sessao == CK_INVALID_HANDLE)
    throw EZIVuDFeException("Certificado não pode ser carregado po MS CryptoAPI");
  const char* prefixo;
  std::size_t tamPrefixo;
  switch (Digest) {
    // dgstSHA is treated as SHA-1, as in NomeDigestOpenSSL.
    case dgstSHA:
    case dgstSHA1:
      prefixo = kPrefixoSHA1;
      tamPrefixo = 15;
      break;
    case dgstSHA256:
      prefixo = kPrefixoSHA256;
      tamPrefixo = 19;
      break;
    case dgstSHA512:
      prefixo = kPrefixoSHA512;
      tamPrefixo = 19;
      break;
    default:
      // Digests without a prefix here, such as MD5, are refused for token signing.
      throw EZIVuDFeException("Digest " + DgstToStr(Digest) + " não suportado em " + ClassName());
  }
  // Hash in software and sign the DigestInfo with CKM_RSA_PKCS: every RSA token offers that
  // mechanism, while hash-and-sign mechanisms are missing on many cards.
  const std::string digest = DigestOuAssinaturaStream(AStream, Digest, nullptr);
  // Example: SHA-256 gives 19 prefix bytes plus a 32-byte digest, so 51 bytes are signed with
  // CKM_RSA_PKCS.
  return AssinarComMecanismo(CKM_RSA_PKCS, std::string(prefixo, tamPrefixo) + digest);
}

bool TDFeWinCrypt::ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash,
                               bool Assinado) {
  // A digest matches only when it is the whole given hash, not a part of it.
  if (!Assinado) return Hash == DigestOuAssinaturaStream(AStream, Digest, nullptr);
  if (!FpCertificadoLido) CarregarCertificado();
  // Only the certificate's public key is used, so this also works after
  // CarregarCertificadoPublico.
  EVP_PKEY* pub = E->cert ? X509_get0_pubkey(E->cert.get()) : nullptr;
  if (!pub) return false;
  return VerificarAssinaturaStream(AStream, Digest, pub, Hash);
}

void TDFeWinCrypt::DescarregarCertificado() {
  // Key objects still held by a TLS context stop signing before the session goes.
  if (E->ligacao) E->ligacao->Desligar();
  E->ligacao.reset();
  // The token key object is dropped before the session it signs through.
  E->chaveToken.reset();
  E->somentePKCS1 = false;
  // The session is torn down only when both a session and a module exist. The lock waits for any
  // signature in progress.
  if (E->sessao != CK_INVALID_HANDLE && E->modulo) {
    std::lock_guard<std::mutex> lock(E->token);
    std::string& lista = ListaPINsInformados();
    const std::string item = FpDadosCertificado.NumeroSerie + ",";
    // An empty serial is not searched for, so a bare "," is never removed.
    const auto p = FpDadosCertificado.NumeroSerie.empty() ? std::string::npos : lista.find(item);
    if (p != std::string::npos) lista.erase(p, item.size());
    if (E->logado) E->F()->C_Logout(E->sessao);  // errors ignored
    E->F()->C_CloseSession(E->sessao);
  }
  // These resets run in every case, so PFX and public-only loads also end empty.
  E->sessao = CK_INVALID_HANDLE;
  E->logado = false;
  E->hardware = false;
  E->ckaId.clear();
  E->rotulo.clear();
  E->cert.reset();
  E->chave.reset();
  E->cadeia.clear();
  E->modulo.reset();
  // The base class clean-up runs last, after the back-end state is gone.
  TDFeSSLCryptClass::DescarregarCertificado();
}

std::string TDFeWinCrypt::SelecionarCertificado() {
  // The dialog belongs to the window: it receives the store's list and returns a serial number.
  DescarregarCertificado();
  LerCertificadosStore();
  std::string serie;
  if (FpDFeSSL.OnSelecionarCertificado) serie = FpDFeSSL.OnSelecionarCertificado(FpListaCertificados);
  // An empty answer, from a missing callback or a cancelled dialog, loads nothing and returns "".
  if (!serie.empty()) {
    FpDFeSSL.SetNumeroSerie(serie);
    CarregarCertificado();
  }
  return serie;
}

bool TDFeWinCrypt::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  // Replaces whatever was loaded with a key-less certificate. Input that does not decode to DER
  // returns false with nothing loaded.
  DescarregarCertificado();
  E->cert = X509DeDER(DecodeBase64(DadosX509Base64));
  if (!E->cert) return false;
  PreencherDadosDeX509(E->cert.get(), FpDadosCertificado);
  FpCertificadoLido = true;
  // A certificate with an empty subject is reported as false, even though FpCertificadoLido is
  // already set.
  return !FpDadosCertificado.SubjectName().empty();
}
