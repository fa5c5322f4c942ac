/*
 * Performs HTTP(S) requests through libcurl. The base TZIVuWinReqResp keeps the URL split into
 * parts, the method, body, headers, time-out, result codes and redirect handling.
 * TZIVuWinHTTPReqResp runs the transfer. Execute loops: each pass calls ExecutarRequisicao
 * (session reset, proxy, TLS, request, headers, then Transferir and ExecutarLaco), and then
 * PrepararRedirecionamento decides whether to go round again. libcurl callbacks append the body to
 * FRespostaAtual, collect response headers, record activity for the idle time-out and hand the
 * client credential to OpenSSL. Every failure goes through Falhar, which stores the codes and
 * throws EZIVuWinReqResp.
 */
#include "ZIVuWinHTTPReqResp.h"

#include "ZIVuDFeTexto.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <mutex>

namespace {

std::string Maiusculo(std::string s) {
  // The byte goes through unsigned char first, because toupper and tolower are undefined for
  // negative char values.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Minusculo(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IgualSemCaixa(const std::string& a, const std::string& b) {
  // Compares lower-cased copies. Used for schemes and method names.
  return Minusculo(a) == Minusculo(b);
}

const char* NomeSSLType(TSSLType t) {
  switch (t) {
    case LT_all:
      return "LT_all";
    case LT_SSLv2:
      return "LT_SSLv2";
    case LT_SSLv3:
      return "LT_SSLv3";
    case LT_TLSv1:
      return "LT_TLSv1";
    case LT_TLSv1_1:
      return "LT_TLSv1_1";
    case LT_TLSv1_2:
      return "LT_TLSv1_2";
    case LT_TLSv1_3:
      return "LT_TLSv1_3";
    case LT_SSHv2:
      return "LT_SSHv2";
  }
  // Reached only for a value outside the enum. It gives "?" in refusal messages.
  return "?";
}

// "libcurl/7.88.1 OpenSSL/3.0.19": the library version text of refusal messages.
std::string VersaoBiblioteca() {
  const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
  std::string s = std::string("libcurl/") + v->version;
  // ssl_version is null for a libcurl built without TLS, and then only the libcurl part is shown.
  if (v->ssl_version) s += std::string(" ") + v->ssl_version;
  return s;
}

void IniciarCurl() {
  static std::once_flag once;
  // curl_global_init runs once per process, on the first engine constructed, before any easy
  // handle exists.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string HoraLog() {
  using namespace std::chrono;
  const auto agora = system_clock::now();
  const std::time_t t = system_clock::to_time_t(agora);
  std::tm tm{};
  localtime_r(&t, &tm);
  const int ms = static_cast<int>(duration_cast<milliseconds>(agora.time_since_epoch()).count() % 1000);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
  // Local time with milliseconds after a colon. For example, 14:03:07 plus 45 ms gives
  // "14:03:07:045".
  return buf;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TZIVuCertContext

TZIVuCertContext::TZIVuCertContext(X509* Certificado, EVP_PKEY* ChavePrivada,
                                   const std::vector<X509*>& Cadeia) {
  // Each object is kept only when its reference count could be raised. The context then owns one
  // reference of each, released in the destructor. The fingerprint is the SHA-256 of the
  // certificate as 64 upper-case hex digits, or empty when the digest fails. ConfigurarTLS uses it
  // to tell credentials apart.
  if (Certificado && X509_up_ref(Certificado)) {
    FCertificado = Certificado;
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (X509_digest(Certificado, EVP_sha256(), md, &n) == 1) {
      static const char* hexa = "0123456789ABCDEF";
      for (unsigned int i = 0; i < n; ++i) {
        FImpressao += hexa[md[i] >> 4];
        FImpressao += hexa[md[i] & 15];
      }
    }
  }
  if (ChavePrivada && EVP_PKEY_up_ref(ChavePrivada)) FChavePrivada = ChavePrivada;
  for (X509* c : Cadeia)
    if (c && X509_up_ref(c)) FCadeia.push_back(c);
}

TZIVuCertContext::~TZIVuCertContext() {
  for (X509* c : FCadeia) X509_free(c);
  EVP_PKEY_free(FChavePrivada);
  X509_free(FCertificado);
}

// ---------------------------------------------------------------------------------------------
// TZIVuWinReqResp

TZIVuWinReqResp::TZIVuWinReqResp() = default;
TZIVuWinReqResp::~TZIVuWinReqResp() = default;

void TZIVuWinReqResp::SetURL(const std::string& v) {
  FURL = v;
  FProt.clear();
  FHost.clear();
  FPort.clear();
  FPath = "/";
  std::string resto = v;
  const auto p = resto.find("://");
  if (p != std::string::npos) {
    FProt = resto.substr(0, p);
    resto = resto.substr(p + 3);
  }
  const auto barra = resto.find_first_of("/?");
  std::string autoridade = resto.substr(0, barra);
  if (barra != std::string::npos) {
    FPath = resto.substr(barra);
    if (FPath[0] == '?') FPath = "/" + FPath;
  }
  const auto arroba = autoridade.rfind('@');
  if (arroba != std::string::npos) autoridade = autoridade.substr(arroba + 1);
  if (!autoridade.empty() && autoridade[0] == '[') {  // [IPv6]:port
    const auto fim = autoridade.find(']');
    FHost = autoridade.substr(0, fim == std::string::npos ? std::string::npos : fim + 1);
    if (fim != std::string::npos && fim + 1 < autoridade.size() && autoridade[fim + 1] == ':')
      FPort = autoridade.substr(fim + 2);
  } else {
    const auto dp = autoridade.find(':');
    FHost = autoridade.substr(0, dp);
    if (dp != std::string::npos) FPort = autoridade.substr(dp + 1);
  }
}

void TZIVuWinReqResp::SetMethod(const std::string& v) {
  // Upper-cased so that the later comparisons with "POST", "GET" and "HEAD" hold whatever case the
  // caller used.
  FMethod = v.empty() ? "GET" : Maiusculo(v);
}

// The port must be all digits. An empty value or one like "80x" falls back to 443 for https and to
// 80 otherwise.
int TZIVuWinReqResp::PortNumber() const {
  int n = 0;
  const auto r = std::from_chars(FPort.data(), FPort.data() + FPort.size(), n);
  if (!FPort.empty() && r.ec == std::errc() && r.ptr == FPort.data() + FPort.size()) return n;
  return IgualSemCaixa(FProt, "https") ? 443 : 80;
}

std::string TZIVuWinReqResp::ProxyHostAndPort() const {
  int n = 0;
  const auto r = std::from_chars(ProxyPort.data(), ProxyPort.data() + ProxyPort.size(), n);
  // Only a leading number in ProxyPort counts, and 0 or a non-number leaves the host without a
  // port. For example, "proxy" with "3128" gives "proxy:3128".
  if (!ProxyPort.empty() && r.ec == std::errc() && n != 0) return ProxyHost + ":" + std::to_string(n);
  return ProxyHost;
}

// Restores every request setting to its default, among them a 10000 ms time-out, GET and text/html
// in utf-8. ResetState, by contrast, clears only results.
void TZIVuWinReqResp::Clear() {
  Data.clear();
  HeaderReq.Clear();
  HeaderResp.Clear();
  TimeOut = 10000;
  FMethod = "GET";
  MimeType = "text/html";
  Charsets = "utf-8";
  SOAPAction.clear();
  CertContext.reset();
  EncodeDataToUTF8 = false;
  SSLType = LT_all;
  HttpResultCode = 0;
  InternalErrorCode = 0;
  FRedirectCount = 0;
  FLastErrorDesc.clear();
}

// Runs at the start of each Execute, so the codes, headers and error text from an earlier call
// never show through in a new one.
void TZIVuWinReqResp::ResetState() {
  HttpResultCode = 0;
  InternalErrorCode = 0;
  HeaderResp.Clear();
  FLastErrorDesc.clear();
  FTextoBiblioteca.clear();
  FRedirectCount = 0;
}

std::string TZIVuWinReqResp::MontarCabecalhosHTTP() const {
  TZIVuHeaderList h;
  const bool https = IgualSemCaixa(FProt, "https");
  const int porta = PortNumber();
  std::string host = "Host: " + FHost;
  // The default port for the scheme is left out of the Host header. For example, https on 443
  // gives "Host: h", while https on 8443 gives "Host: h:8443".
  if (!((porta == 80 && !https) || (porta == 443 && https))) host += ":" + std::to_string(porta);
  h.Add(host);
  for (const std::string& l : HeaderReq.Linhas()) h.Add(l);
  if (!MimeType.empty()) {
    std::string ct = "Content-Type: " + MimeType;
    // A content type that already names its charset keeps it (no second "charset=").
    if (!Charsets.empty() && Minusculo(MimeType).find("charset=") == std::string::npos)
      ct += "; charset=" + Charsets;
    h.Add(ct);
  }
  if (!Charsets.empty()) h.Add("Accept-Charset: " + Charsets);
  if (!SOAPAction.empty()) h.Add("SOAPAction: \"" + SOAPAction + "\"");
  return h.Text();
}

std::string TZIVuWinReqResp::GetWinInetError(int ACode) const {
  // The library text belongs only to the code recorded last. A description asked for any other
  // code gets no library text.
  return DescricaoErroHTTP(ACode, ACode == InternalErrorCode ? FTextoBiblioteca : std::string());
}

// Always throws. Callers rely on this and never continue after a call to Falhar.
void TZIVuWinReqResp::Falhar(const TErroHTTP& Erro) {
  InternalErrorCode = Erro.Codigo;
  HttpResultCode = QueryStatusCode();
  if (!Erro.TextoBiblioteca.empty()) FTextoBiblioteca = Erro.TextoBiblioteca;
  FLastErrorDesc = GetWinInetError(Erro.Codigo);
  Log("  Falha: " + Erro.Mensagem);
  throw EZIVuWinReqResp(Erro.Mensagem);
}

void TZIVuWinReqResp::Falhar(const char* TextoPasso, int Codigo, const std::string& Descricao) {
  // An empty description falls back to the library text kept from an earlier failure.
  Falhar(ComporErroHTTP(TextoPasso, Codigo, Descricao.empty() ? FTextoBiblioteca : Descricao));
}

void TZIVuWinReqResp::Log(const std::string& Nota) const {
  if (LogFile.empty()) return;
  // The file is opened in append mode for each note. No LogFile means no logging.
  std::ofstream f(LogFile, std::ios::app | std::ios::binary);
  f << HoraLog() << " - " << Nota << "\n";
}

void TZIVuWinReqResp::Abortar() {
  // Only sets the flag. The waiting loop and the progress callback act on it.
  FAbortado = true;
}

bool TZIVuWinReqResp::PrepararRedirecionamento() {
  const int st = HttpResultCode;
  // Only 301, 302, 303 and 307 are followed, at most 10 times. Any other status, or a Location
  // that is empty once cut at ";" and trimmed, ends the loop with the current answer.
  if (st != 301 && st != 302 && st != 303 && st != 307) return false;
  if (FRedirectCount >= 10) return false;
  std::string local = HeaderResp.Values("Location");
  local = dfe::Aparar(local.substr(0, local.find(';')));
  if (local.empty()) return false;

  // The new address: absolute as it is, otherwise resolved against the current one.
  CURLU* u = curl_url();
  std::string novaURL;
  if (u && curl_url_set(u, CURLUPART_URL, FURL.c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, local.c_str(), 0) == CURLUE_OK) {
    char* s = nullptr;
    char* esquema = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &esquema, 0) == CURLUE_OK &&
        (IgualSemCaixa(esquema, "http") || IgualSemCaixa(esquema, "https")) &&
        curl_url_get(u, CURLUPART_URL, &s, 0) == CURLUE_OK)
      novaURL = s;
    curl_free(s);
    curl_free(esquema);
  }
  curl_url_cleanup(u);
  if (novaURL.empty()) return false;
  // A request never leaves HTTPS on a redirect: the signed batch would go out in the clear.
  if (IgualSemCaixa(FProt, "https") && !IgualSemCaixa(novaURL.substr(0, novaURL.find("://")), "https"))
    Falhar(("Redirecionamento para " + novaURL + " recusado. %s").c_str(),
           ZIVuErroHTTP::RedirecionamentoRecusado);

  ++FRedirectCount;
  Log("  Redirecionamento " + std::to_string(FRedirectCount) + ": " + std::to_string(st) + " -> " + novaURL);
  SetURL(novaURL);
  HeaderReq.Clear();
  HeaderResp.Clear();
  bool paraGET = false;
  // Examples: POST with 302 becomes GET, while POST with 307 stays POST. PUT with 303 becomes GET,
  // while PUT with 301 stays PUT.
  if (FMethod == "POST")
    paraGET = st != 307;
  else if (FMethod != "GET" && FMethod != "HEAD")
    paraGET = st == 303;
  if (paraGET) FMethod = "GET";
  // A request that keeps a method with a body (307, or 301/302 of a method other than POST)
  // is sent again with its body; turned into GET it drops body and content type.
  if (FMethod == "GET" || FMethod == "HEAD") {
    Data.clear();
    MimeType = "text/html";
  }
  return true;
}

void TZIVuWinReqResp::Execute(const std::string& Dados, std::string& Resposta) {
  Data = Dados;
  // Sending data always makes the request a POST, whatever method was set before.
  SetMethod("POST");
  Execute(Resposta);
}

void TZIVuWinReqResp::Execute(std::string& Resposta) {
  ResetState();
  Resposta.clear();
  try {
    for (;;) {
      // Cleared on each pass, so only the body of the final answer in a redirect chain is
      // returned.
      Resposta.clear();
      ExecutarRequisicao(Resposta);
      if (!PrepararRedirecionamento()) break;
    }
  } catch (...) {
    // Handles are freed and the abort flag is reset on both the error path and the normal path, so
    // the next Execute starts without an abort.
    CloseHandles();
    FAbortado = false;
    throw;
  }
  CloseHandles();
  FAbortado = false;
}

// ---------------------------------------------------------------------------------------------
// TZIVuWinHTTPReqResp: the exchange with libcurl.

struct TZIVuWinHTTPReqResp::Impl {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  // libcurl writes its error text here. Transferir prefers it to the generic text for the code.
  char errbuf[CURL_ERROR_SIZE] = {};
  // The header list must stay alive while libcurl uses it. CloseHandles frees it before it is
  // rebuilt and when the engine is destroyed.
  curl_slist* cabecalhos = nullptr;
  bool cabecalhoRecebido = false;
  curl_off_t ultimoUl = 0, ultimoDl = 0;
  // The stderr warning about turned-off verification is printed once per engine. The log still
  // gets it on every request.
  bool avisouSemVerificacao = false;
};

namespace {

extern "C" size_t CallbackEscrita(char* ptr, size_t size, size_t nmemb, void* userdata) {
  auto* e = static_cast<TZIVuWinHTTPReqResp*>(userdata);
  const size_t n = size * nmemb;
  e->RegistrarAtividade();
  // Returning n tells libcurl that every byte was taken. Without a target the body is dropped.
  if (e->FRespostaAtual) e->FRespostaAtual->append(ptr, n);
  return n;
}

extern "C" size_t CallbackCabecalho(char* buffer, size_t size, size_t nitems, void* userdata) {
  auto* e = static_cast<TZIVuWinHTTPReqResp*>(userdata);
  e->RegistrarCabecalho(buffer, size * nitems);
  return size * nitems;
}

// Blocks SIGPIPE in the calling thread and discards one raised meanwhile (a write to a closed
// connection then fails with EPIPE, which libcurl reports as a send error).
class TBloqueioSIGPIPE {
 public:
  // Records whether SIGPIPE was already pending before blocking it. The destructor then discards
  // only a signal raised during the transfer, not one that belonged to the caller.
  TBloqueioSIGPIPE() {
    sigemptyset(&FSigpipe);
    sigaddset(&FSigpipe, SIGPIPE);
    sigset_t pendentes;
    sigemptyset(&pendentes);
    sigpending(&pendentes);
    FJaPendente = sigismember(&pendentes, SIGPIPE) == 1;
    FBloqueou = pthread_sigmask(SIG_BLOCK, &FSigpipe, &FAnterior) == 0;
  }
  ~TBloqueioSIGPIPE() {
    if (!FBloqueou) return;
    if (!FJaPendente) {
      sigset_t pendentes;
      sigemptyset(&pendentes);
      sigpending(&pendentes);
      if (sigismember(&pendentes, SIGPIPE) == 1) {
        const timespec zero{0, 0};
        // The zero wait consumes the pending SIGPIPE without blocking, before the old mask is
        // restored and it could be delivered.
        sigtimedwait(&FSigpipe, nullptr, &zero);
      }
    }
    pthread_sigmask(SIG_SETMASK, &FAnterior, nullptr);
  }
  TBloqueioSIGPIPE(const TBloqueioSIGPIPE&) = delete;
  TBloqueioSIGPIPE& operator=(const TBloqueioSIGPIPE&) = delete;

 private:
  sigset_t FSigpipe, FAnterior;
  bool FJaPendente = false, FBloqueou = false;
};

// Progress: any new byte counts as activity (the time-out is one of inactivity, like the
// per-phase time-outs of the system); an abort stops the transfer from inside libcurl.
struct ProgressoCtx {
  TZIVuWinHTTPReqResp* engine;
  curl_off_t* ul;
  curl_off_t* dl;
  const std::atomic<bool>* abortado;
};

extern "C" int CallbackProgresso(void* userdata, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* p = static_cast<ProgressoCtx*>(userdata);
  // A nonzero return stops the transfer with CURLE_ABORTED_BY_CALLBACK.
  if (p->abortado->load()) return 1;
  // Activity counts only when a byte counter moves, so repeated progress calls during a stall do
  // not push the time-out back.
  if (dlnow != *p->dl || ulnow != *p->ul) {
    *p->dl = dlnow;
    *p->ul = ulnow;
    p->engine->RegistrarAtividade();
  }
  return 0;
}

extern "C" CURLcode CallbackContextoSSL(CURL*, void* ssl_ctx, void* userdata) {
  auto* e = static_cast<TZIVuWinHTTPReqResp*>(userdata);
  // A nonzero code fails the handshake with that error.
  return static_cast<CURLcode>(e->ConfigurarContextoSSL(static_cast<SSL_CTX*>(ssl_ctx)));
}

// The protocol bounds of an SSLType (LT_all and LT_SSHv2: TLS 1.2 and newer); none for SSL 2
// and 3, which are refused.
std::optional<long> VersaoTLS(TSSLType t) {
  // CURLOPT_SSLVERSION takes the minimum and the maximum ORed into one value.
  auto fixa = [](long minimo, long maximo) { return minimo | maximo; };
  switch (t) {
    case LT_SSLv2:
    case LT_SSLv3:
      return std::nullopt;
    case LT_TLSv1:
      return fixa(CURL_SSLVERSION_TLSv1_0, CURL_SSLVERSION_MAX_TLSv1_0);
    case LT_TLSv1_1:
      return fixa(CURL_SSLVERSION_TLSv1_1, CURL_SSLVERSION_MAX_TLSv1_1);
    case LT_TLSv1_2:
      return fixa(CURL_SSLVERSION_TLSv1_2, CURL_SSLVERSION_MAX_TLSv1_2);
    case LT_TLSv1_3:
      return fixa(CURL_SSLVERSION_TLSv1_3, CURL_SSLVERSION_MAX_TLSv1_3);
    case LT_all:
    case LT_SSHv2:
      break;
  }
  // No maximum is set, so the effective range is TLS 1.2 and anything newer.
  return CURL_SSLVERSION_TLSv1_2;
}

}  // namespace

TZIVuWinHTTPReqResp::TZIVuWinHTTPReqResp() : FImpl(std::make_unique<Impl>()) {
  IniciarCurl();
  FImpl->easy = curl_easy_init();
  FImpl->multi = curl_multi_init();
  // Both handles live as long as the engine. Reusing the easy handle keeps libcurl's connection
  // cache.
  if (!FImpl->easy || !FImpl->multi) throw EZIVuWinReqResp("Falha abrindo Sessão HTTP. Erro: libcurl");
}

TZIVuWinHTTPReqResp::~TZIVuWinHTTPReqResp() {
  CloseHandles();
  if (FImpl->easy) curl_easy_cleanup(FImpl->easy);
  if (FImpl->multi) curl_multi_cleanup(FImpl->multi);
}

void TZIVuWinHTTPReqResp::Abortar() {
  TZIVuWinReqResp::Abortar();
  // Abortar may be called from another thread. The wakeup breaks curl_multi_poll, so the loop sees
  // the flag without waiting out its 200 ms.
  curl_multi_wakeup(FImpl->multi);  // thread-safe: the waiting loop sees the abort at once
}

void TZIVuWinHTTPReqResp::CloseHandles() {
  if (FImpl->cabecalhos) {
    curl_slist_free_all(FImpl->cabecalhos);
    FImpl->cabecalhos = nullptr;
  }
}

void TZIVuWinHTTPReqResp::RegistrarCabecalho(const char* dados, std::size_t tamanho) {
  RegistrarAtividade();
  std::string linha(dados, tamanho);
  while (!linha.empty() && (linha.back() == '\n' || linha.back() == '\r')) linha.pop_back();
  // The status line of each new answer clears the previous headers, so HeaderResp ends up with the
  // headers of the last answer only. The blank line that closes a header block is not stored.
  if (linha.rfind("HTTP/", 0) == 0) HeaderResp.Clear();  // a new answer (interim, proxy, redirect)
  if (linha.empty()) return;
  FImpl->cabecalhoRecebido = true;
  HeaderResp.Add(linha);
}

int TZIVuWinHTTPReqResp::ConfigurarContextoSSL(SSL_CTX* ctx) {
  // Runs for each new TLS connection. The extra CA file is added to the store of that connection
  // only. The failure is kept in FErroCertificado and FTextoCertificado, so the transfer result
  // can report it.
  if (VerificarCertificadoServidor && !ArquivoCA.empty()) {
    X509_STORE* st = SSL_CTX_get_cert_store(ctx);
    if (!st || !X509_STORE_load_file(st, ArquivoCA.c_str())) {
      ERR_clear_error();
      FErroCertificado = CURLE_SSL_CACERT_BADFILE;
      FTextoCertificado = "Arquivo de certificados confiáveis não pôde ser lido: " + ArquivoCA;
      return CURLE_SSL_CACERT_BADFILE;
    }
  }
  if (CertContext && CertContext->Certificado()) {
    if (!CertContext->ChavePrivada()) {
      FErroCertificado = ZIVuErroHTTP::CertificadoSemChave;
      return CURLE_SSL_CERTPROBLEM;
    }
    // The key must match the certificate. Each chain certificate, the signature algorithms and the
    // TLS 1.2 ceiling are then applied in turn, and the first failure stops the rest.
    bool ok = SSL_CTX_use_certificate(ctx, CertContext->Certificado()) == 1 &&
              SSL_CTX_use_PrivateKey(ctx, CertContext->ChavePrivada()) == 1 &&
              SSL_CTX_check_private_key(ctx) == 1;
    for (X509* c : CertContext->Cadeia()) ok = ok && SSL_CTX_add1_chain_cert(ctx, c) == 1;
    if (ok && !CertContext->AlgoritmosAssinatura.empty())
      ok = SSL_CTX_set1_client_sigalgs_list(ctx, CertContext->AlgoritmosAssinatura.c_str()) == 1;
    if (ok && CertContext->MaximoTLS12) ok = SSL_CTX_set_max_proto_version(ctx, TLS1_2_VERSION) == 1;
    if (!ok) {
      ERR_clear_error();
      FErroCertificado = ZIVuErroHTTP::ChavePrivada;
      return CURLE_SSL_CERTPROBLEM;
    }
  }
  return CURLE_OK;
}

std::string AgenteUsuarioHTTP() {
  return std::string(TAVO_NOME_PROGRAMA) + "/" + TAVO_VERSAO;
}

void TZIVuWinHTTPReqResp::ExecutarRequisicao(std::string& Resposta) {
  // The abort is checked before any work, so a request aborted between redirects does not start
  // again.
  if (Abortado()) Falhar("Conexão foi abortada", ZIVuErroHTTP::Abortado);
  PrepararSessao();
  ConfigurarProxy();
  ConfigurarTLS();
  ConfigurarRequisicao();
  ConfigurarCabecalhos();
  const TResultadoTransferencia r = Transferir(Resposta);
  if (r.CodigoCurl != CURLE_OK) Log("  Erro libcurl " + std::to_string(r.CodigoCurl) + ": " + r.Detalhe);
  if (const auto erro = ErroDaTransferencia(r)) Falhar(*erro);
  Log("  Response Header: " + HeaderResp.Text());
  Log("  BytesRead: " + std::to_string(Resposta.size()) + ", Status: " + std::to_string(HttpResultCode));
}

// Options back to libcurl's defaults (the connection cache is kept), the time-out and the trust
// store.
void TZIVuWinHTTPReqResp::PrepararSessao() {
  CURL* c = FImpl->easy;
  // The reset drops every option, callbacks included, so each request sets all of them again and
  // no option of an earlier request carries over.
  curl_easy_reset(c);
  FErroCertificado = 0;
  FTextoCertificado.clear();
  FImpl->errbuf[0] = 0;
  FImpl->cabecalhoRecebido = false;
  FImpl->ultimoUl = FImpl->ultimoDl = 0;
  Log("OpenSession, URL: " + URL());
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, FImpl->errbuf);
  // Keeps libcurl away from process-wide signal handling. SIGPIPE is instead blocked per thread in
  // ExecutarLaco.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 32768L);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);  // redirections follow the system's method rules
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // The trust store is built per connection: the extra CA bundle is added in the SSL callback.
  curl_easy_setopt(c, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  // No TLS session resumption: a resumed session would carry the identity of an earlier
  // credential, which libcurl cannot tell apart (the credential comes through the callback).
  // Open connections are still reused, under the identity check of ConfigurarTLS.
  curl_easy_setopt(c, CURLOPT_SSL_SESSIONID_CACHE, 0L);
  if (!CAsDoSistema) {
    // With the system store turned off, only the ArquivoCA added in the SSL callback is trusted.
    curl_easy_setopt(c, CURLOPT_CAINFO, nullptr);
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  // Time-out: 0 keeps libcurl's defaults.
  if (TimeOut > 0 && curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(TimeOut)) != CURLE_OK)
    Falhar("Falha ajustando Timeout da Conexão. %s", CURLE_UNKNOWN_OPTION);
}

// The configured proxy (localhost bypassed) and its credentials; without one libcurl reads the
// environment's (http_proxy, https_proxy, no_proxy).
void TZIVuWinHTTPReqResp::ConfigurarProxy() {
  CURL* c = FImpl->easy;
  if (!dfe::Aparar(ProxyHost).empty()) {
    if (curl_easy_setopt(c, CURLOPT_PROXY, ProxyHostAndPort().c_str()) != CURLE_OK)
      Falhar("Falha abrindo Sessão HTTP. %s", CURLE_UNKNOWN_OPTION);
    curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost");
  }
  if (!dfe::Aparar(ProxyUser).empty()) {
    if (curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, ProxyUser.c_str()) != CURLE_OK ||
        (!dfe::Aparar(ProxyPass).empty() &&
         curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, ProxyPass.c_str()) != CURLE_OK))
      Falhar("Falha ajustando Usuário no Proxy. %s", CURLE_UNKNOWN_OPTION);
    // Lets libcurl pick whichever authentication method the proxy offers.
    curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
  }
}

// HTTPS only: the protocol, the server's verification and the client credential (handed over in
// the SSL context callback). A connection opened with another credential or trust setting is
// never reused.
void TZIVuWinHTTPReqResp::ConfigurarTLS() {
  CURL* c = FImpl->easy;
  std::string identidade;
  if (IgualSemCaixa(Prot(), "https")) {
    const std::optional<long> versao = VersaoTLS(SSLType);
    // SSL 2 and 3 give no version and always fail here with the library text. Past this point
    // *versao always holds a value.
    if (!versao || curl_easy_setopt(c, CURLOPT_SSLVERSION, *versao) != CURLE_OK)
      Falhar("Falha ajustando SSL. %s", CURLE_NOT_BUILT_IN,
             VersaoBiblioteca() + ", não suporta " + NomeSSLType(SSLType));
    const long verificar = VerificarCertificadoServidor ? 1L : 0L;
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, verificar);
    // A value of 2 checks the host name against the certificate, and 0 turns both checks off.
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, verificar * 2);
    if (!VerificarCertificadoServidor) {
      const std::string aviso =
          "AVISO: verificação do certificado do servidor desligada (VerificarCertificadoServidor"
          " = false): a identidade de " +
          Host() + " não é conferida";
      Log(aviso);
      if (!FImpl->avisouSemVerificacao) std::clog << aviso << std::endl;
      FImpl->avisouSemVerificacao = true;
    }
    if (curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, CallbackContextoSSL) != CURLE_OK ||
        curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, this) != CURLE_OK)
      Falhar("Falha ajustando certificado na Conexão. %s", CURLE_NOT_BUILT_IN);
    // The text joins the credential fingerprint, or "-" without a credential, the verify flag, the
    // version value and the CA path. Plain HTTP gives an empty identity. Any change forces a new
    // connection, so a connection set up for another credential or trust setting is never reused.
    identidade = (CertContext ? CertContext->Impressao() : std::string("-")) + "/" +
                 (VerificarCertificadoServidor ? "1/" : "0/") + std::to_string(*versao) + "/" + ArquivoCA;
  }
  if (identidade != FIdentidadeConexao) curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
  FIdentidadeConexao = identidade;
}

// Address, method and body.
void TZIVuWinHTTPReqResp::ConfigurarRequisicao() {
  CURL* c = FImpl->easy;
  Log("OpenRequest, Method: " + Method() + ", Port: " + std::to_string(PortNumber()) + ", Path: " + Path());
  curl_easy_setopt(c, CURLOPT_URL, URL().c_str());
  // GET without a body is a plain GET. GET with a body, like any method other than POST and HEAD,
  // sends Data as the body under CUSTOMREQUEST.
  if (Method() == "GET" && Data.empty()) {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  } else if (Method() == "HEAD") {
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(Data.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, Data.data());
    if (Method() != "POST") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, Method().c_str());
  }
}

// The header block in the system's order, then the program's User-Agent; libcurl adds only
// Content-Length after it and none of its own defaults.
void TZIVuWinHTTPReqResp::ConfigurarCabecalhos() {
  // Frees the list of the previous pass first, so each request gets only its own headers.
  CloseHandles();
  const std::string bloco = MontarCabecalhosHTTP();
  Log("  SetHeaderReq: " + bloco);
  std::size_t ini = 0;
  bool temContentType = false;
  while (ini < bloco.size()) {
    const std::size_t fim = bloco.find("\r\n", ini);
    const std::string linha = bloco.substr(ini, fim - ini);
    ini = fim + 2;
    if (linha.empty()) continue;
    if (Minusculo(linha).rfind("content-type:", 0) == 0) temContentType = true;
    FImpl->cabecalhos = curl_slist_append(FImpl->cabecalhos, linha.c_str());
  }
  const std::string agente = "User-Agent: " + AgenteUsuarioHTTP();
  FImpl->cabecalhos = curl_slist_append(FImpl->cabecalhos, agente.c_str());
  // An empty header value removes libcurl's own header. This drops Accept, Expect: 100-continue,
  // and the form Content-Type that POSTFIELDS would add when the block has none.
  FImpl->cabecalhos = curl_slist_append(FImpl->cabecalhos, "Accept:");
  FImpl->cabecalhos = curl_slist_append(FImpl->cabecalhos, "Expect:");
  if (!temContentType) FImpl->cabecalhos = curl_slist_append(FImpl->cabecalhos, "Content-Type:");
  // A null list means an append failed for lack of memory.
  if (!FImpl->cabecalhos || curl_easy_setopt(FImpl->easy, CURLOPT_HTTPHEADER, FImpl->cabecalhos) != CURLE_OK)
    Falhar("Falha ajustando o Cabeçalho da Requisição. %s", CURLE_OUT_OF_MEMORY);
}

// Runs the transfer into Resposta and collects what it reported; the status goes to HttpResultCode.
TResultadoTransferencia TZIVuWinHTTPReqResp::Transferir(std::string& Resposta) {
  CURL* c = FImpl->easy;
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, CallbackEscrita);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, CallbackCabecalho);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, this);
  // The progress context lives on the stack. libcurl reads it only during ExecutarLaco, which ends
  // before this function returns.
  ProgressoCtx prog{this, &FImpl->ultimoUl, &FImpl->ultimoDl, &FAbortado};
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, CallbackProgresso);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &prog);
  if (!Data.empty()) Log("  SendData: " + std::to_string(Data.size()) + " bytes");

  TResultadoTransferencia r;
  // The body target is set only for the duration of the loop, so the write callback drops any body
  // that arrives outside it.
  FRespostaAtual = &Resposta;
  ExecutarLaco(r);
  FRespostaAtual = nullptr;
  // Request headers apply to one send, so they are not carried into a redirect or the next
  // Execute.
  HeaderReq.Clear();

  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  HttpResultCode = static_cast<int>(status);
  long enviado = 0;
  curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &enviado);
  // Shows whether any part of the request went out, which lets the error mapping tell a failed
  // connection from a failed exchange.
  r.RequisicaoEnviada = enviado > 0;
  r.CabecalhoRecebido = FImpl->cabecalhoRecebido;
  // An abort is also recognised when the progress callback stopped libcurl, not only when the loop
  // saw the flag.
  r.Abortado = r.Abortado || (r.CodigoCurl == CURLE_ABORTED_BY_CALLBACK && Abortado());
  r.ErroCredencial = FErroCertificado;
  r.TextoCredencial = FTextoCertificado;
  if (r.CodigoCurl != CURLE_OK) {
    r.Detalhe = FImpl->errbuf[0] ? FImpl->errbuf : curl_easy_strerror(static_cast<CURLcode>(r.CodigoCurl));
    curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &r.ErroSistema);
    // Preset to X509_V_OK, so the field means "no verification error" when libcurl cannot report
    // one.
    r.ResultadoVerificacao = X509_V_OK;
    curl_easy_getinfo(c, CURLINFO_SSL_VERIFYRESULT, &r.ResultadoVerificacao);
  }
  return r;
}

// Our own loop over the multi interface: an abort wakes it at once, and the time-out counts from
// the last byte that moved. A peer that closes while TLS writes must not kill the process:
// SIGPIPE is blocked in this thread for the transfer (libcurl's own guard is process-wide and off
// with CURLOPT_NOSIGNAL).
void TZIVuWinHTTPReqResp::ExecutarLaco(TResultadoTransferencia& r) {
  CURL* c = FImpl->easy;
  TBloqueioSIGPIPE semSigpipe;
  // The idle clock starts here, so the time-out also covers a connection that never produces a
  // byte.
  RegistrarAtividade();
  CURLMcode mc = curl_multi_add_handle(FImpl->multi, c);
  if (mc == CURLM_OK) {
    int ativos = 1;
    for (;;) {
      if (Abortado()) {
        r.Abortado = true;
        break;
      }
      mc = curl_multi_perform(FImpl->multi, &ativos);
      // No active transfers left means the request finished. Its result is then read from the
      // message queue.
      if (mc != CURLM_OK || ativos == 0) break;
      int esperaMs = 200;
      if (TimeOut > 0) {
        const auto parado = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::steady_clock::now() - FUltimaAtividade)
                                .count();
        if (parado >= TimeOut) {
          r.Esgotado = true;
          break;
        }
        // Waits no longer than the time left, and at most 200 ms. For example, with TimeOut 10000
        // and 9950 ms idle it waits 50 ms, and with 2000 ms idle it waits 200 ms.
        esperaMs = static_cast<int>(std::clamp<long long>(TimeOut - parado, 1, 200));
      }
      curl_multi_poll(FImpl->multi, nullptr, 0, esperaMs, nullptr);
    }
    if (!r.Abortado && !r.Esgotado && mc == CURLM_OK) {
      int restantes = 0;
      // CURLE_RECV_ERROR stays the result unless a DONE message for this handle arrives.
      r.CodigoCurl = CURLE_RECV_ERROR;
      while (CURLMsg* m = curl_multi_info_read(FImpl->multi, &restantes))
        if (m->msg == CURLMSG_DONE && m->easy_handle == c) r.CodigoCurl = m->data.result;
    }
    // The handle is removed on every path, so the next request can reset it and add it again.
    curl_multi_remove_handle(FImpl->multi, c);
  }
  // Keeps the last multi-interface code, including a failure of curl_multi_add_handle, where the
  // transfer never ran.
  r.ErroMulti = mc;
}
