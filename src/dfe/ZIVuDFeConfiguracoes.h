// The configuration tree of a component: Geral, WebServices, Certificados, Arquivos, RespTec.
// The certificate and transport settings live in one value (TDFeAjustesSSL) that the
// configuration owns and the component's security facade reads; the children's accessors for
// them read and write that value. Also the service table (built-in text or an external INI
// file) with its version lookup, and the rules that build the folders where files are saved.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZIVuDFeAjustesSSL.h"
#include "ZIVuDFeAmbiente.h"
#include "ZIVuDFeDateTime.h"
#include "ZIVuDFeSSL.h"
#include "ZIVuIniFile.h"

enum TpcnTipoEmissao {
  teNormal,
  teContingencia,
  teSCAN,
  teDPEC,
  teFSDA,
  teSVCAN,
  teSVCRS,
  teSVCSP,
  teOffLine
};
enum TTimeZoneModoDeteccao { tzSistema, tzPCN, tzManual };
// Kinds of folder GetPath adds, in the order OrdenacaoPath lists them.
enum TTagOrdenacaoPath { opCNPJ, opIE, opModelo, opData, opLiteral };

// What the configuration needs from the component that owns it (the component base implements
// this): its security facade, which reads the configuration's settings, its model name and
// whether it is being designed.
class TZIVuDFeOwner {
 public:
  virtual ~TZIVuDFeOwner() = default;
  virtual TDFeSSL& SSL() = 0;
  virtual std::string GetNomeModeloDFe() const = 0;
  virtual bool EmDesign() const { return false; }
};

class TConfiguracoes;

class TGeralConf {
 public:
  explicit TGeralConf(TConfiguracoes& c);
  virtual ~TGeralConf() = default;
  virtual void Assign(const TGeralConf& o);

  TSSLLib SSLLib() const { return FSSLLib; }
  void SetSSLLib(TSSLLib v);
  // The back-ends go through the owner's facade, which may refuse a value (then kept as it was).
  TSSLCryptLib SSLCryptLib() const { return FAjustes.SSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib v);
  TSSLHttpLib SSLHttpLib() const { return FAjustes.SSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib v);
  TSSLXmlSignLib SSLXmlSignLib() const { return FAjustes.SSLXmlSignLib; }
  void SetSSLXmlSignLib(TSSLXmlSignLib v);
  // The stored template when it names at least one field, otherwise the default.
  std::string FormatoAlerta() const;
  void SetFormatoAlerta(const std::string& v) { FFormatoAlerta = v; }

  TpcnTipoEmissao FormaEmissao = teNormal;
  bool Salvar = true;
  bool ExibirErroSchema = true;
  bool RetirarAcentos = true;
  bool RetirarEspacos = true;
  bool IdentarXML = false;
  bool ValidarDigest = true;

  static const char* const FormatoAlertaPadrao;

 protected:
  TConfiguracoes& FConfiguracoes;

 private:
  void RecalcularSSLLib();
  TDFeAjustesSSL& FAjustes;
  TSSLLib FSSLLib = libNone;
  bool FAplicandoPreset = false;
  std::string FFormatoAlerta = FormatoAlertaPadrao;
};

struct TTimeZoneConf {
  TTimeZoneModoDeteccao ModoDeteccao = tzSistema;
  std::string TimeZoneStr;
};

class TWebServicesConf {
 public:
  explicit TWebServicesConf(TConfiguracoes& c);
  virtual ~TWebServicesConf() = default;
  virtual void Assign(const TWebServicesConf& o);

  TpcnTipoAmbiente Ambiente = taHomologacao;
  int AmbienteCodigo() const { return Ambiente == taProducao ? 1 : 2; }
  const std::string& UF() const { return FUF; }
  int UFCodigo() const { return FUFCodigo; }
  // Accepts only the 27 federative-unit abbreviations; anything else is ignored.
  void SetUF(const std::string& v);
  bool Visualizar = false;
  bool Salvar = false;
  // The transport settings (TDFeAjustesTransporte, read by the facade).
  int TimeOut() const { return FTransporte.TimeOut; }
  void SetTimeOut(int v) { FTransporte.TimeOut = v; }
  bool TimeOutPorThread() const { return FTransporte.TimeOutPorThread; }
  void SetTimeOutPorThread(bool v) { FTransporte.TimeOutPorThread = v; }
  TSSLType SSLType() const { return FTransporte.SSLType; }
  void SetSSLType(TSSLType v) { FTransporte.SSLType = v; }
  const std::string& ProxyHost() const { return FTransporte.ProxyHost; }
  void SetProxyHost(const std::string& v) { FTransporte.ProxyHost = v; }
  const std::string& ProxyPort() const { return FTransporte.ProxyPort; }
  void SetProxyPort(const std::string& v) { FTransporte.ProxyPort = v; }
  const std::string& ProxyUser() const { return FTransporte.ProxyUser; }
  void SetProxyUser(const std::string& v) { FTransporte.ProxyUser = v; }
  std::string ProxyPass() const { return FTransporte.ProxyPass.Get(); }
  void SetProxyPass(const std::string& v) { FTransporte.ProxyPass.Set(v); }
  bool VerificarCertificadoServidor() const { return FTransporte.VerificarCertificadoServidor; }
  void SetVerificarCertificadoServidor(bool v) { FTransporte.VerificarCertificadoServidor = v; }
  const std::string& ArquivoCA() const { return FTransporte.ArquivoCA; }
  void SetArquivoCA(const std::string& v) { FTransporte.ArquivoCA = v; }
  bool CAsDoSistema() const { return FTransporte.CAsDoSistema; }
  void SetCAsDoSistema(bool v) { FTransporte.CAsDoSistema = v; }
  std::string ResourceName = "ZIVuServicos";
  TStringList Params;
  std::string QuebradeLinha = "|";
  TTimeZoneConf TimeZoneConf;
  int Tentativas() const { return FTentativas; }
  void SetTentativas(int v) { FTentativas = v < 1 ? 5 : v; }
  int IntervaloTentativas() const { return FIntervaloTentativas; }
  void SetIntervaloTentativas(int v) { FIntervaloTentativas = v < 1000 ? 1000 : v; }
  int AguardarConsultaRet = 0;
  bool AjustaAguardaConsultaRet = false;

  // IBGE code of a federative unit, 0 when unknown.
  static int CodigoUF(const std::string& uf);

  // The transport settings in section "WebServices" of an INI (keys named after the
  // properties; SSLType as its number). A missing key keeps the current value. The proxy
  // password is never written to the file.
  void LerIni(const TMemIniFile& AIni);
  void GravarIni(TMemIniFile& AIni) const;

 private:
  TDFeAjustesTransporte& FTransporte;
  std::string FUF = "SP";
  int FUFCodigo = 35;
  int FTentativas = 5;
  int FIntervaloTentativas = 1000;
};

// The certificate settings (TDFeAjustesCertificado: one source at a time, password held
// scrambled, serial number normalised). A change unloads the owner's loaded certificate.
class TCertificadosConf {
 public:
  explicit TCertificadosConf(TConfiguracoes& c);
  virtual ~TCertificadosConf() = default;
  virtual void Assign(const TCertificadosConf& o);

  const std::string& ArquivoPFX() const { return FCertificado.ArquivoPFX(); }
  void SetArquivoPFX(const std::string& v);
  const std::string& DadosPFX() const { return FCertificado.DadosPFX(); }
  void SetDadosPFX(const std::string& v);
  const std::string& URLPFX() const { return FCertificado.URLPFX(); }
  void SetURLPFX(const std::string& v);
  std::string Senha() const { return FCertificado.Senha(); }
  void SetSenha(const std::string& v);
  const std::string& NumeroSerie() const { return FCertificado.NumeroSerie(); }
  void SetNumeroSerie(const std::string& v);
  const std::string& ModuloPKCS11() const { return FCertificado.ModuloPKCS11(); }
  void SetModuloPKCS11(const std::string& v);
  const std::string& ParamsPKCS11() const { return FCertificado.ParamsPKCS11(); }
  void SetParamsPKCS11(const std::string& v);
  bool VerificarValidade = true;

 private:
  void Alterado(bool mudou);
  TConfiguracoes& FConfiguracoes;
  TDFeAjustesCertificado& FCertificado;
};

struct TDownloadConf {
  std::string PathDownload;
  bool SepararPorNome = false;
};

class TArquivosConf {
 public:
  explicit TArquivosConf(TConfiguracoes& c) : FConfiguracoes(c) {}
  virtual ~TArquivosConf() = default;
  virtual void Assign(const TArquivosConf& o);

  bool Salvar = true;
  // Completed on read while owned by a component (application folder + "Docs"/"Schemas"/the
  // table file), trimmed and given a trailing separator; the completed value is kept.
  std::string PathSalvar();
  void SetPathSalvar(const std::string& v) { FPathSalvar = v; }
  std::string PathSchemas();
  void SetPathSchemas(const std::string& v) { FPathSchemas = v; }
  std::string IniServicos();
  void SetIniServicos(const std::string& v) { FIniServicos = v; }
  bool SepararPorCNPJ = false;
  bool SepararPorIE = false;
  bool SepararPorModelo = false;
  bool SepararPorAno = false;
  bool SepararPorMes() const { return FSepararPorMes; }
  void SetSepararPorMes(bool v);
  bool SepararPorDia() const { return FSepararPorDia; }
  void SetSepararPorDia(bool v);
  bool AdicionarLiteral = false;
  std::vector<TTagOrdenacaoPath> OrdenacaoPath;
  TDownloadConf DownloadDFe;

  // A folder for saved files, created with its parents when missing.
  std::string GetPath(const std::string& APath, const std::string& ALiteral, const std::string& CNPJ = "",
                      const std::string& IE = "", TDateTime Data = 0, const std::string& ModeloDescr = "");

 protected:
  TConfiguracoes& FConfiguracoes;

 private:
  bool Completar() const;
  std::string FPathSalvar, FPathSchemas, FIniServicos;
  bool FSepararPorMes = false;
  bool FSepararPorDia = false;
};

struct TRespTecConf {
  std::string IdCSRT;
  std::string CSRT;
  void Assign(const TRespTecConf& o) { *this = o; }
};

class TConfiguracoes {
 public:
  // Without an owner the configuration is a free-standing copy. With one, the owner's facade
  // reads this configuration's settings from here on, until the configuration ends.
  explicit TConfiguracoes(TZIVuDFeOwner* AOwner = nullptr);
  virtual ~TConfiguracoes();
  TConfiguracoes(const TConfiguracoes&) = delete;
  TConfiguracoes& operator=(const TConfiguracoes&) = delete;

  virtual void Assign(const TConfiguracoes& o);

  TZIVuDFeOwner* Owner() const { return FOwner; }
  // The owner's facade while it reads this configuration's settings, otherwise null.
  TDFeSSL* SSL() const;
  // The certificate and transport settings, read by the owner's facade.
  TDFeAjustesSSL& AjustesSSL() { return FAjustesSSL; }

  TGeralConf& Geral() { return *FGeral; }
  TWebServicesConf& WebServices() { return *FWebServices; }
  TCertificadosConf& Certificados() { return *FCertificados; }
  TArquivosConf& Arquivos() { return *FArquivos; }
  TRespTecConf& RespTec() { return *FRespTec; }
  std::string SessaoIni;
  std::string ChaveCryptINI;

  // Folder of the running program with a trailing separator.
  static std::string ApplicationPath();

  // Service table: loads WebServices.Params once (the file Arquivos.IniServicos when it exists,
  // otherwise the built-in table named WebServices.ResourceName); a caller that filled Params
  // supplies its own table.
  void CarregarParamsServicos();
  // Address of a service for a version (lookup with fall-back to the highest lower version).
  std::string LerServicoDeParams(const std::string& Secao, const std::string& Servico, double Versao);
  // The value of one key of the table as it stands (no version in its name); empty when absent.
  std::string LerChaveDeParams(const std::string& Secao, const std::string& Chave);
  // Built-in table text for a resource name; empty when unknown.
  virtual std::string TabelaServicosEmbutida(const std::string& ResourceName) const;

 protected:
  virtual std::unique_ptr<TGeralConf> CreateGeralConf();
  virtual std::unique_ptr<TWebServicesConf> CreateWebServicesConf();
  virtual std::unique_ptr<TCertificadosConf> CreateCertificadosConf();
  virtual std::unique_ptr<TArquivosConf> CreateArquivosConf();
  virtual std::unique_ptr<TRespTecConf> CreateRespTecConf();

  TDFeAjustesSSL FAjustesSSL;  // before the children, which keep references into it
  std::unique_ptr<TGeralConf> FGeral;
  std::unique_ptr<TWebServicesConf> FWebServices;
  std::unique_ptr<TCertificadosConf> FCertificados;
  std::unique_ptr<TArquivosConf> FArquivos;
  std::unique_ptr<TRespTecConf> FRespTec;

 private:
  TZIVuDFeOwner* FOwner;
  TMemIniFile FIniParams;
  bool FParamsCarregados = false;
};

// Key of a service in the table: upper-cased name, "_" and the version with two decimals.
std::string ChaveServico(const std::string& Servico, double Versao);
