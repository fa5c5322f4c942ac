// The HTTP request engine: one exchange (request, answer, redirections) over HTTP or HTTPS.
// TZIVuWinReqResp holds the request and answer state and the rules the system relies on (the
// header block and its order, the port rule of "Host", the status and error codes with their
// texts); TZIVuWinHTTPReqResp runs the exchange with libcurl over OpenSSL.
//
// TLS: the server certificate and host name are always verified (system CA store plus the
// bundle named by ArquivoCA) unless VerificarCertificadoServidor is switched off, which is logged.
// LT_all means TLS 1.2 and newer; LT_TLSv1..LT_TLSv1_3 pin that one protocol; SSL 2 and SSL 3
// are refused. The client credential is an in-memory certificate and key (TZIVuCertContext),
// handed to OpenSSL in libcurl's SSL context callback: nothing of it touches the disk.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <openssl/types.h>

#include "ZIVuDFeException.h"
#include "ZIVuDFeSSL.h"
#include "ZIVuErroHTTP.h"
#include "ZIVuHeaderList.h"

// Failure of one step of the engine; the back-end turns it into its composed message.
class EZIVuWinReqResp : public EZIVuDFeException {
 public:
  using EZIVuDFeException::EZIVuDFeException;
};

// The User-Agent of every request: the program's own name and version ("tavo-reinf/0.1.0.0").
std::string AgenteUsuarioHTTP();

// The TLS client credential: certificate, private key and chain as OpenSSL objects. The key may
// be the PFX key parsed in memory or a token key object whose signing calls PKCS#11 (the store
// back-end builds it); the engine only hands it to OpenSSL. References are counted, so a worker
// thread may keep using a credential after the certificate was unloaded from the facade.
class TZIVuCertContext {
 public:
  // Takes a reference on each object (the caller keeps its own). Key may be null: presenting
  // such a credential fails with the "no private key" error.
  TZIVuCertContext(X509* Certificado, EVP_PKEY* ChavePrivada, const std::vector<X509*>& Cadeia = {});
  ~TZIVuCertContext();
  TZIVuCertContext(const TZIVuCertContext&) = delete;
  TZIVuCertContext& operator=(const TZIVuCertContext&) = delete;

  X509* Certificado() const { return FCertificado; }
  EVP_PKEY* ChavePrivada() const { return FChavePrivada; }
  const std::vector<X509*>& Cadeia() const { return FCadeia; }
  // SHA-256 of the certificate: the identity under which a TLS connection may be reused.
  const std::string& Impressao() const { return FImpressao; }

  // For keys that can only sign PKCS#1 v1.5 (tokens without PSS nor raw RSA): the client
  // signature algorithms offered (OpenSSL list, e.g. "RSA+SHA256:RSA+SHA384:RSA+SHA512") and
  // TLS 1.3 (which needs PSS) left out. Empty / false: OpenSSL's defaults.
  std::string AlgoritmosAssinatura;
  bool MaximoTLS12 = false;

 private:
  X509* FCertificado = nullptr;
  EVP_PKEY* FChavePrivada = nullptr;
  std::vector<X509*> FCadeia;
  std::string FImpressao;
};

class TZIVuWinReqResp {
 public:
  TZIVuWinReqResp();
  virtual ~TZIVuWinReqResp();
  TZIVuWinReqResp(const TZIVuWinReqResp&) = delete;
  TZIVuWinReqResp& operator=(const TZIVuWinReqResp&) = delete;

  // Request. Setting URL splits it into Prot, Host, Port and Path (with the query).
  const std::string& URL() const { return FURL; }
  void SetURL(const std::string& v);
  const std::string& Prot() const { return FProt; }
  const std::string& Host() const { return FHost; }
  const std::string& Port() const { return FPort; }
  const std::string& Path() const { return FPath; }
  const std::string& Method() const { return FMethod; }
  void SetMethod(const std::string& v);  // kept in upper case
  std::string Data;                      // request body (bytes)
  std::string MimeType = "text/html";
  std::string Charsets = "utf-8";
  std::string SOAPAction;
  TZIVuHeaderList HeaderReq;
  std::shared_ptr<TZIVuCertContext> CertContext;  // client credential, or none
  TSSLType SSLType = LT_all;
  int TimeOut = 10000;            // milliseconds; 0 keeps the library's defaults
  bool EncodeDataToUTF8 = false;  // text is UTF-8 in this program: the body is sent as stored
  std::string ProxyHost, ProxyPort, ProxyUser, ProxyPass;
  std::string LogFile;  // empty: no log

  // Server verification (on by default). ArquivoCA names a PEM bundle trusted in addition to
  // the system store (the ICP-Brasil chain goes there); CAsDoSistema false trusts the bundle only.
  bool VerificarCertificadoServidor = true;
  std::string ArquivoCA;
  bool CAsDoSistema = true;

  // Answer.
  TZIVuHeaderList HeaderResp;  // raw answer header lines of the last answer, status line first
  int HttpResultCode = 0;
  int InternalErrorCode = 0;
  // Description of the last failure (as GetWinInetError gives it), empty after success.
  const std::string& LastErrorDesc() const { return FLastErrorDesc; }
  int RedirectCount() const { return FRedirectCount; }

  int PortNumber() const;
  std::string ProxyHostAndPort() const;

  // Back to the defaults of a new engine (kept: the connection cache).
  virtual void Clear();

  // Runs one exchange into Resposta (cleared first). The second form posts Dados.
  void Execute(std::string& Resposta);
  void Execute(const std::string& Dados, std::string& Resposta);

  // From any thread: a running exchange fails with "Conexão foi abortada". An abort that
  // arrives before the exchange starts makes that exchange fail at once.
  virtual void Abortar();

  // "Erro: <code> - <text>" for an internal error code; empty for 0.
  virtual std::string GetWinInetError(int ACode) const;

  // The header block sent before the body, in the system's order, lines joined by CR LF.
  std::string MontarCabecalhosHTTP() const;

 protected:
  virtual int QueryStatusCode() { return HttpResultCode; }
  virtual void ResetState();
  // Runs one request of the exchange (no redirection) into Resposta.
  virtual void ExecutarRequisicao(std::string& Resposta) = 0;
  virtual void CloseHandles() {}
  // Prepares the next request of a redirection; false when the answer is not one to follow.
  bool PrepararRedirecionamento();
  // Records the failure (codes, texts, log) and raises EZIVuWinReqResp with its message.
  [[noreturn]] void Falhar(const TErroHTTP& Erro);
  // The same for a step's text ("%s" is the description); Descricao is the library's text.
  [[noreturn]] void Falhar(const char* TextoPasso, int Codigo, const std::string& Descricao = {});
  void Log(const std::string& Nota) const;
  bool Abortado() const { return FAbortado.load(); }

  std::atomic<bool> FAbortado{false};
  std::string FLastErrorDesc;
  // libcurl's own text of the last failure, used where the system has no text of its own.
  std::string FTextoBiblioteca;
  int FRedirectCount = 0;

 private:
  std::string FURL, FProt, FHost, FPort, FPath;
  std::string FMethod = "GET";
};

class TZIVuWinHTTPReqResp : public TZIVuWinReqResp {
 public:
  TZIVuWinHTTPReqResp();
  ~TZIVuWinHTTPReqResp() override;

  void Abortar() override;

  // Called from libcurl's callbacks.
  int ConfigurarContextoSSL(SSL_CTX* ctx);
  void RegistrarCabecalho(const char* dados, std::size_t tamanho);
  void RegistrarAtividade() { FUltimaAtividade = std::chrono::steady_clock::now(); }
  std::string* FRespostaAtual = nullptr;

 protected:
  // One request: session, proxy, TLS and request set-up, the header block, the transfer, and
  // the failure it ended in.
  void ExecutarRequisicao(std::string& Resposta) override;
  void CloseHandles() override;

 private:
  // The steps of ExecutarRequisicao, in order.
  void PrepararSessao();
  void ConfigurarProxy();
  void ConfigurarTLS();
  void ConfigurarRequisicao();
  void ConfigurarCabecalhos();
  TResultadoTransferencia Transferir(std::string& Resposta);
  // The transfer loop: runs until the transfer ends, an abort, or TimeOut without activity.
  void ExecutarLaco(TResultadoTransferencia& r);

  struct Impl;
  std::unique_ptr<Impl> FImpl;
  std::chrono::steady_clock::time_point FUltimaAtividade;
  int FErroCertificado = 0;        // failure found in the SSL context callback
  std::string FTextoCertificado;   // its own text, when it has one
  std::string FIdentidadeConexao;  // credential and TLS settings of the cached connection
};
