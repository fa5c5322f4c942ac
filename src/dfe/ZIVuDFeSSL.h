// The security facade: every cryptographic need of the component goes through TDFeSSL.
// It reads the certificate and transport settings (TDFeAjustesSSL: the configuration's, or its
// own without a component), loads the certificate on first need, describes it, lists the store
// and computes digests and RSA signatures. The work is done by three interchangeable back-end
// objects: crypto (TDFeSSLCryptClass), HTTP (TDFeSSLHttpClass) and XML signature
// (TDFeSSLXmlSignClass).
#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <openssl/types.h>

#include "ZIVuDFeAjustesSSL.h"
#include "ZIVuDFeDateTime.h"
#include "ZIVuHeaderList.h"
#include "ZIVuObjectList.h"

enum TSSLDgst { dgstMD2, dgstMD4, dgstMD5, dgstRMD160, dgstSHA, dgstSHA1, dgstSHA256, dgstSHA512 };
enum TSSLHashOutput { outBinary, outHexa, outBase64 };
enum TSSLStoreLocation { slMemory, slLocalMachine, slCurrentUser, slActiveDirectory, slSmartCard };
enum TSSLTipoCertificado { tpcDesconhecido, tpcA1, tpcA3 };

// Enumeration names as the messages write them ("dgstRMD160").
std::string DgstToStr(TSSLDgst d);

// Text of a line list as one string: each line followed by "\r\n".
using TStringList = std::vector<std::string>;

class TDFeSSL;

// Data of one certificate. Setting SubjectName derives RazaoSocial and CNPJ; setting
// IssuerName derives Certificadora.
class TDadosCertificado {
 public:
  std::string NumeroSerie;
  TDateTime DataVenc = 0;  // end of validity, local time
  TSSLTipoCertificado Tipo = tpcDesconhecido;
  std::string DERBase64;
  std::string ThumbPrint;
  // Set by the store back-end: where the certificate lives (token label), for listings.
  std::string Token;

  const std::string& SubjectName() const { return FSubjectName; }
  void SetSubjectName(const std::string& v);
  const std::string& IssuerName() const { return FIssuerName; }
  void SetIssuerName(const std::string& v);
  const std::string& RazaoSocial() const { return FRazaoSocial; }
  const std::string& CNPJ() const { return FCNPJ; }
  void SetCNPJ(const std::string& v) { FCNPJ = v; }
  const std::string& Certificadora() const { return FCertificadora; }
  void Clear();

  // The rules themselves, for reuse by the back-ends.
  static std::string RazaoSocialDoSubject(const std::string& subject);
  static std::string CNPJDoSubject(const std::string& subject);
  static std::string CertificadoraDoIssuer(const std::string& issuer);

 private:
  std::string FSubjectName, FIssuerName, FRazaoSocial, FCNPJ, FCertificadora;
};

class TListaCertificados : public TZIVuObjectList<TDadosCertificado> {
 public:
  TDadosCertificado& Objects(std::size_t i) { return Items(i); }
  const TDadosCertificado& Objects(std::size_t i) const { return Items(i); }
};

// Base of the crypto back-ends. In this class the operations a real back-end must provide
// fail with "\"<Operacao>\" não suportado em: <classe>".
class TDFeSSLCryptClass {
 public:
  explicit TDFeSSLCryptClass(TDFeSSL& ssl) : FpDFeSSL(ssl) {}
  virtual ~TDFeSSLCryptClass() = default;
  TDFeSSLCryptClass(const TDFeSSLCryptClass&) = delete;
  TDFeSSLCryptClass& operator=(const TDFeSSLCryptClass&) = delete;

  virtual std::string ClassName() const { return "TDFeSSLCryptClass"; }

  // The loaded certificate, the platform's certificate handle; none in the base.
  virtual X509* GetCertContextWinApi() { return nullptr; }
  // The PFX bytes: the facade's DadosPFX in the base.
  virtual std::string GetCertPFXData();

  // Loading: unload, choose the source (URL, data, file, serial number), fill the data.
  void CarregarCertificado();
  virtual void CarregarCertificadoDeArquivoPFX();
  virtual void CarregarCertificadoDeURLPFX();
  virtual void CarregarCertificadoDeDadosPFX();
  virtual void CarregarCertificadoDeNumeroSerie();
  virtual void PreencherDadosCertificado() {}

  virtual void Clear();
  virtual std::string Versao() { return {}; }
  // Digest of the whole stream, or with Assina the RSA signature of that digest, as raw bytes.
  virtual std::string CalcHash(std::istream& AStream, TSSLDgst Digest, bool Assina);
  virtual bool ValidarHash(std::istream& AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado);
  virtual void DescarregarCertificado();
  virtual std::string SelecionarCertificado();
  virtual void LerCertificadosStore();
  virtual bool CarregarCertificadoPublico(const std::string& DadosX509Base64);

  // For the TLS layer: the loaded certificate and a private key object usable by OpenSSL, or
  // null. Owned by the back-end, valid while the certificate is loaded.
  virtual X509* CertificadoX509() { return nullptr; }
  virtual EVP_PKEY* ChavePrivada() { return nullptr; }
  // The certificates sent after the client certificate (the intermediate authorities that came
  // with it); owned by the back-end like the certificate.
  virtual std::vector<X509*> CadeiaX509() { return {}; }
  // Client signature algorithms for a key that signs only PKCS#1 v1.5 (OpenSSL list form; TLS is
  // then held to 1.2, as TLS 1.3 needs RSA-PSS); empty: OpenSSL's defaults.
  virtual std::string AlgoritmosAssinaturaTLS() { return {}; }
  // Whether CalcHash may sign on several threads at once once the certificate is loaded: only a
  // key held in memory and only read by signing can; a token's session signs one thing at a time.
  virtual bool AssinaturaConcorrente() const { return false; }

  TDadosCertificado& DadosCertificado() { return FpDadosCertificado; }
  TListaCertificados& ListaCertificados() { return FpListaCertificados; }
  bool CertificadoLido() const { return FpCertificadoLido; }

 protected:
  [[noreturn]] void NaoSuportado(const std::string& operacao) const;
  // Parses PFX bytes with the facade's password into the loaded certificate, without
  // touching the facade's sources (the address step loads a local copy and a download).
  virtual void CarregarDadosPFX(const std::string& dados);
  TDFeSSL& FpDFeSSL;
  TDadosCertificado FpDadosCertificado;
  TListaCertificados FpListaCertificados;
  bool FpCertificadoLido = false;
};

// Base of the HTTP back-ends (the HTTPS transport, ZIVuDFeHttpWinApi, extends it). One
// exchange at a time: request in DataReq/HeaderReq/Method/URL/SoapAction/MimeType, answer in
// DataResp/HeaderResp and the two codes.
class TDFeSSLHttpClass {
 public:
  explicit TDFeSSLHttpClass(TDFeSSL& ssl) : FpDFeSSL(ssl) {}
  virtual ~TDFeSSLHttpClass() = default;
  TDFeSSLHttpClass(const TDFeSSLHttpClass&) = delete;
  TDFeSSLHttpClass& operator=(const TDFeSSLHttpClass&) = delete;
  virtual std::string ClassName() const { return "TDFeSSLHttpClass"; }
  // Plain GET without client certificate; returns the HTTP status and fills Resposta.
  virtual int HTTPGet(const std::string& URL, std::string& Resposta);

  std::string DataReq, DataResp;  // request and answer bodies (bytes)
  TZIVuHeaderList HeaderReq, HeaderResp;
  std::string Method, URL, SoapAction, MimeType;
  int HTTPResultCode = 0;
  int InternalErrorCode = 0;
  std::string LastErrorDesc() { return GetLastErrorDesc(); }

  // Posts the envelope (GET without one) and returns the answer body. A failure, or a status
  // outside 200 to 202, raises "Erro Interno: %d\r\nErro HTTP: %d\r\nURL: %s" followed by the
  // description of the failure and the answer body.
  std::string Enviar(const std::string& ConteudoXML, const std::string& AURL,
                     const std::string& AAuthorizationHeader, const std::string& AMimeType,
                     const std::string& ASoapAction);
  // Stores method and URL and runs the exchange (no status check).
  void HTTPMethod(const std::string& AMethod, const std::string& AURL);
  // The base only prepares.
  virtual void Execute() { ConfigurarHTTP(); }
  // From another thread: ends a running exchange.
  virtual void Abortar() {}

 protected:
  // Prepares the exchange from the facade's settings; the base clears the answer and codes.
  virtual void ConfigurarHTTP();
  virtual std::string GetLastErrorDesc() { return {}; }
  TDFeSSL& FpDFeSSL;
};

// Parameters of one signing or verification.
struct TDFeAssinaturaParams {
  std::string docElement;
  std::string infElement;
  std::string SignatureNode;
  std::string SelectionNamespaces;
  std::string IdSignature;
  std::string IdAttr;
};

// Base of the XML signers.
class TDFeSSLXmlSignClass {
 public:
  explicit TDFeSSLXmlSignClass(TDFeSSL& ssl) : FpDFeSSL(ssl) {}
  virtual ~TDFeSSLXmlSignClass() = default;
  TDFeSSLXmlSignClass(const TDFeSSLXmlSignClass&) = delete;
  TDFeSSLXmlSignClass& operator=(const TDFeSSLXmlSignClass&) = delete;
  virtual std::string ClassName() const { return "TDFeSSLXmlSignClass"; }

  virtual std::string Assinar(const std::string& ConteudoXML, const TDFeAssinaturaParams& p);
  virtual bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
  virtual bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                   const TDFeAssinaturaParams& p);
  // Whether Assinar and Validar may run on several threads at once (each call keeping its own
  // documents and contexts).
  virtual bool Concorrente() const { return false; }

 protected:
  TDFeSSL& FpDFeSSL;
};

// Hook called before signing; it may change the document (then no signature is computed).
using TDFeSSLAntesDeAssinar =
    std::function<void(std::string& ConteudoXML, const std::string& docElement, const std::string& infElement,
                       const std::string& SignatureNode, const std::string& SelectionNamespaces,
                       const std::string& IdSignature)>;

class TDFeSSL {
 public:
  // With settings of its own (defaults), until a configuration hands it its own (UsarAjustes).
  TDFeSSL();
  ~TDFeSSL();
  TDFeSSL(const TDFeSSL&) = delete;
  TDFeSSL& operator=(const TDFeSSL&) = delete;

  // The settings the facade reads. A configuration with an owner makes the owner's facade read
  // its settings for as long as it lives (UsarAjustes at its creation, DeixarAjustes at its end);
  // the certificate is unloaded and the back-ends follow the new settings' choices.
  TDFeAjustesSSL& Ajustes() { return *FAjustes; }
  const TDFeAjustesSSL& Ajustes() const { return *FAjustes; }
  void UsarAjustes(TDFeAjustesSSL& a);
  // Back to its own settings, when it was reading `a`.
  void DeixarAjustes(const TDFeAjustesSSL& a);

  // Defaults of every setting, the settings it reads included; the three back-ends become the
  // base classes.
  void Clear();

  // Back-end selection. Each setter does nothing when the value is unchanged; a refused value
  // raises EZIVuDFeException and leaves the current back-end in place.
  TSSLCryptLib SSLCryptLib() const { return FAjustes->SSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib v);
  TSSLHttpLib SSLHttpLib() const { return FAjustes->SSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib v);
  TSSLXmlSignLib SSLXmlSignLib() const { return FAjustes->SSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib v);
  TDFeSSLCryptClass& SSLCryptClass() { return *FSSLCryptClass; }
  TDFeSSLHttpClass& SSLHttpClass() { return *FSSLHttpClass; }
  TDFeSSLXmlSignClass& SSLXmlSignClass() { return *FSSLXmlSignClass; }

  // Certificate source, password and store (TDFeAjustesCertificado). Each setter that changes
  // the value unloads a loaded certificate.
  const std::string& ArquivoPFX() const { return Certificado().ArquivoPFX(); }
  void SetArquivoPFX(const std::string& v);
  const std::string& DadosPFX() const { return Certificado().DadosPFX(); }
  void SetDadosPFX(const std::string& v);
  const std::string& URLPFX() const { return Certificado().URLPFX(); }
  void SetURLPFX(const std::string& v);
  const std::string& NumeroSerie() const { return Certificado().NumeroSerie(); }
  void SetNumeroSerie(const std::string& v);
  std::string Senha() const { return Certificado().Senha(); }
  void SetSenha(const std::string& v);
  const std::string& ModuloPKCS11() const { return Certificado().ModuloPKCS11(); }
  void SetModuloPKCS11(const std::string& v);
  const std::string& ParamsPKCS11() const { return Certificado().ParamsPKCS11(); }
  void SetParamsPKCS11(const std::string& v);

  // Transport settings (TDFeAjustesTransporte), read by the HTTP back-end.
  TSSLType SSLType() const { return Transporte().SSLType; }
  const std::string& ProxyHost() const { return Transporte().ProxyHost; }
  const std::string& ProxyPort() const { return Transporte().ProxyPort; }
  const std::string& ProxyUser() const { return Transporte().ProxyUser; }
  std::string ProxyPass() const { return Transporte().ProxyPass.Get(); }
  int TimeOut() const { return Transporte().TimeOut; }
  bool TimeOutPorThread() const { return Transporte().TimeOutPorThread; }
  bool VerificarCertificadoServidor() const { return Transporte().VerificarCertificadoServidor; }
  const std::string& ArquivoCA() const { return Transporte().ArquivoCA; }
  bool CAsDoSistema() const { return Transporte().CAsDoSistema; }

  TSSLDgst SSLDgst = dgstSHA1;
  TSSLStoreLocation StoreLocation = slCurrentUser;
  std::string StoreName = "My";
  std::string NameSpaceURI;
  bool UseCertificateHTTP = true;
  TDFeSSLAntesDeAssinar AntesDeAssinar;
  // Download of a PFX by address. Empty: the HTTP back-end's HTTPGet. Tests set it.
  std::function<int(const std::string& URL, std::string& Resposta)> OnHTTPGet;
  int HTTPGet(const std::string& URL, std::string& Resposta);
  // The certificate dialog of the window: receives the store's list, returns the chosen
  // serial number (empty: cancelled). Without it SelecionarCertificado only fills the list.
  std::function<std::string(TListaCertificados& Lista)> OnSelecionarCertificado;

  // Certificate operations.
  void CarregarCertificado();
  void CarregarCertificadoSeNecessario();
  void DescarregarCertificado();
  void LerCertificadosStore();
  std::string SelecionarCertificado();
  bool CarregarCertificadoPublico(const std::string& DadosX509Base64);
  void ValidarCNPJCertificado(const std::string& CNPJDocumento);

  bool CertificadoLido() const;
  X509* CertContextWinApi();
  std::string CertNumeroSerie();
  TDateTime CertDataVenc();
  std::string CertCertificadora();
  std::string CertIssuerName();
  std::string CertSubjectName();
  std::string CertRazaoSocial();
  std::string CertCNPJ();
  TSSLTipoCertificado CertTipo();
  TDadosCertificado& DadosCertificado() { return FSSLCryptClass->DadosCertificado(); }
  TListaCertificados& ListaCertificados() { return FSSLCryptClass->ListaCertificados(); }

  // Digests and signatures.
  std::string CalcHash(std::istream* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida = outHexa,
                       bool Assina = false);
  std::string CalcHash(const std::string& BinaryString, TSSLDgst Digest, TSSLHashOutput ModoSaida = outHexa,
                       bool Assina = false);
  std::string CalcHash(const TStringList& AStringList, TSSLDgst Digest, TSSLHashOutput ModoSaida = outHexa,
                       bool Assina = false);
  std::string CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida = outHexa, bool Assina = false);
  // Keyed digest (HMAC) of a byte string; not used by the Reinf road.
  std::string CalcHMAC(const std::string& BinaryString, const std::string& AKey, TSSLDgst Digest,
                       TSSLHashOutput ModoSaida = outHexa);
  bool ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado = false);
  bool ValidarHash(const std::string& SourceString, TSSLDgst Digest, const std::string& Hash,
                   bool Assinado = false);
  bool ValidarHash(const TStringList& AStringList, TSSLDgst Digest, const std::string& Hash,
                   bool Assinado = false);

  // XML signature and schema validation (delegated to the signer).
  std::string Assinar(const std::string& ConteudoXML, const std::string& docElement,
                      const std::string& infElement, const std::string& SignatureNode = "",
                      const std::string& SelectionNamespaces = "", const std::string& IdSignature = "",
                      const std::string& IdAttr = "");
  bool Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro);
  bool VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                           const std::string& infElement = "", const std::string& SignatureNode = "",
                           const std::string& SelectionNamespaces = "", const std::string& IdSignature = "",
                           const std::string& IdAttr = "");
  // Whether Assinar may run on several threads at once, the certificate loaded first: the crypto
  // back-end and the signer say they can, and no AntesDeAssinar hook is set (it is the caller's code).
  bool AssinaturaConcorrente() const;
  // Whether Validar may run on several threads at once.
  bool ValidacaoConcorrente() const;

  // HTTPS send (the transport). Enviar posts ConteudoXML to URL under the send lock, or, with
  // TimeOutPorThread, on a worker thread with a deadline of TimeOut in whole seconds, rounded up
  // (none when TimeOut is 0: the library's own time-outs end the exchange); an empty
  // content type becomes "application/soap+xml; charset=utf-8". HTTPMethod, HTTPGet and
  // HTTPPost are plain calls through the current back-end, without the lock (downloads).
  std::string Enviar(const std::string& ConteudoXML, const std::string& URL,
                     const std::string& AAuthorizationHeader, const std::string& AMimeType,
                     const std::string& ASoapAction);
  void HTTPMethod(const std::string& AMethod, const std::string& AURL);
  std::string HTTPGet(const std::string& AURL);
  std::string HTTPPost(const std::string& ADataToSend, const std::string& AURL);
  int HTTPResultCode() const { return FSSLHttpClass->HTTPResultCode; }
  int InternalErrorCode() const { return FSSLHttpClass->InternalErrorCode; }
  // A new HTTP back-end object of the kind SSLHttpLib selects.
  std::unique_ptr<TDFeSSLHttpClass> CriarSSLHttpClass(TSSLHttpLib v);

  // The lock held around every send by the transport.
  std::mutex& CS() { return FCS; }

 private:
  void CarregarSeSemSerie();
  const TDFeAjustesCertificado& Certificado() const { return FAjustes->Certificado; }
  const TDFeAjustesTransporte& Transporte() const { return FAjustes->Transporte; }
  // New back-end objects of the kinds the settings name (the HTTP one: CriarSSLHttpClass).
  std::unique_ptr<TDFeSSLCryptClass> CriarSSLCryptClass(TSSLCryptLib v);
  std::unique_ptr<TDFeSSLXmlSignClass> CriarSSLXmlSignClass(TSSLXmlSignLib v);
  // Unloads and builds the three back-ends the current settings name.
  void RecriarBackEnds();

  TDFeAjustesSSL FAjustesProprios;
  TDFeAjustesSSL* FAjustes = &FAjustesProprios;
  std::unique_ptr<TDFeSSLCryptClass> FSSLCryptClass;
  std::unique_ptr<TDFeSSLHttpClass> FSSLHttpClass;
  std::unique_ptr<TDFeSSLXmlSignClass> FSSLXmlSignClass;
  std::mutex FCS;
  // Send threads abandoned at their deadline; each ends on its own (its exchange is aborted)
  // and is reaped by the next send or when the facade is destroyed.
  std::vector<std::shared_ptr<class TDFeSendThread>> FThreadsAbandonadas;
  void RecolherThreads(bool aguardar);
};

// A send on a worker thread with its own back-end object: takes the facade's send lock, sends
// (without authorization header), keeps the answer or the error text. Started at once.
class TDFeSendThread {
 public:
  TDFeSendThread(TDFeSSL* ssl, const std::string& AMimeType, const std::string& ASoapAction,
                 const std::string& AURL, const std::string& AConteudoXML,
                 std::unique_ptr<TDFeSSLHttpClass> AHttpClass);
  ~TDFeSendThread();  // waits for the thread
  TDFeSendThread(const TDFeSendThread&) = delete;
  TDFeSendThread& operator=(const TDFeSendThread&) = delete;

  // Done: terminated, or holding an answer or an error text.
  bool Terminado() const;
  bool Finalizado() const;  // the thread itself has ended
  std::string Resposta() const;
  std::string Erro() const;
  int HTTPResultCode() const;
  int InternalErrorCode() const;
  // Aborts a running exchange; a send not started yet is not made.
  void Abort();

 private:
  void Executar();
  TDFeSSL* FSSL;
  std::string FMimeType, FSoapAction, FURL, FConteudoXML;
  std::unique_ptr<TDFeSSLHttpClass> FHttpClass;
  mutable std::mutex FMutex;
  bool FTerminado = false, FAbortado = false, FEmExecucao = false;
  std::string FResposta, FErro;
  int FHTTPResultCode = 0, FInternalErrorCode = 0;
  std::thread FThread;
};

// Process-wide list of hardware certificates whose PIN was given to the token, each serial
// number followed by ",".
std::string& ListaPINsInformados();

// Base64 without line breaks, and its inverse (invalid characters are skipped).
std::string EncodeBase64(const std::string& bytes);
std::string DecodeBase64(const std::string& text);
std::string BytesToHexa(const std::string& bytes);
