// The configuration tree of a component: Geral, WebServices, Certificados, Arquivos, RespTec.
// While the configuration belongs to a component, every setting the security facade also
// holds is passed on to it at once. Also the service table (built-in text or an external INI
// file) with its version lookup, and the rules that build the folders where files are saved.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../reinf/pcnConversao.h"  // TpcnTipoAmbiente (the environment code)
#include "ZIVuDFeDateTime.h"
#include "ZIVuDFeSSL.h"
#include "ZIVuDFeSenha.h"
#include "ZIVuIniFile.h"

enum TpcnTipoEmissao { teNormal, teContingencia, teSCAN, teDPEC, teFSDA, teSVCAN, teSVCRS, teSVCSP, teOffLine };
enum TTimeZoneModoDeteccao { tzSistema, tzPCN, tzManual };
// Kinds of folder GetPath adds, in the order OrdenacaoPath lists them.
enum TTagOrdenacaoPath { opCNPJ, opIE, opModelo, opData, opLiteral };

// What the configuration needs from the component that owns it (the component base, later,
// implements this): its security facade, its model name and whether it is being designed.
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
  explicit TGeralConf(TConfiguracoes& c) : FConfiguracoes(c) {}
  virtual ~TGeralConf() = default;
  virtual void Assign(const TGeralConf& o);

  TSSLLib SSLLib() const { return FSSLLib; }
  void SetSSLLib(TSSLLib v);
  TSSLCryptLib SSLCryptLib() const { return FSSLCryptLib; }
  void SetSSLCryptLib(TSSLCryptLib v);
  TSSLHttpLib SSLHttpLib() const { return FSSLHttpLib; }
  void SetSSLHttpLib(TSSLHttpLib v);
  TSSLXmlSignLib SSLXmlSignLib() const { return FSSLXmlSignLib; }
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
  TSSLLib FSSLLib = libNone;
  TSSLCryptLib FSSLCryptLib = cryNone;
  TSSLHttpLib FSSLHttpLib = httpNone;
  TSSLXmlSignLib FSSLXmlSignLib = xsNone;
  bool FAplicandoPreset = false;
  std::string FFormatoAlerta = FormatoAlertaPadrao;
};

struct TTimeZoneConf {
  TTimeZoneModoDeteccao ModoDeteccao = tzSistema;
  std::string TimeZoneStr;
};

class TWebServicesConf {
 public:
  explicit TWebServicesConf(TConfiguracoes& c) : FConfiguracoes(c) {}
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
  int TimeOut() const { return FTimeOut; }
  void SetTimeOut(int v);
  bool TimeOutPorThread() const { return FTimeOutPorThread; }
  void SetTimeOutPorThread(bool v);
  TSSLType SSLType() const { return FSSLType; }
  void SetSSLType(TSSLType v);
  const std::string& ProxyHost() const { return FProxyHost; }
  void SetProxyHost(const std::string& v);
  const std::string& ProxyPort() const { return FProxyPort; }
  void SetProxyPort(const std::string& v);
  const std::string& ProxyUser() const { return FProxyUser; }
  void SetProxyUser(const std::string& v);
  std::string ProxyPass() const { return FProxyPass.Get(); }
  void SetProxyPass(const std::string& v);
  // Verification of the service's certificate and host name (on by default; switching it off
  // is for a lab and is logged). ArquivoCA names a PEM bundle trusted besides the system store
  // (where the ICP-Brasil chain goes); CAsDoSistema false trusts the bundle only.
  bool VerificarCertificadoServidor() const { return FVerificarCertificadoServidor; }
  void SetVerificarCertificadoServidor(bool v);
  const std::string& ArquivoCA() const { return FArquivoCA; }
  void SetArquivoCA(const std::string& v);
  bool CAsDoSistema() const { return FCAsDoSistema; }
  void SetCAsDoSistema(bool v);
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
  // properties; SSLType as its number). Reading goes through the setters, so the facade follows;
  // a missing key keeps the current value. The proxy password is never written to the file.
  void LerIni(const TMemIniFile& AIni);
  void GravarIni(TMemIniFile& AIni) const;

 private:
  TConfiguracoes& FConfiguracoes;
  std::string FUF = "SP";
  int FUFCodigo = 35;
  int FTimeOut = 5000;
  bool FTimeOutPorThread = false;
  TSSLType FSSLType = LT_all;
  std::string FProxyHost, FProxyPort, FProxyUser;
  TDFeSenha FProxyPass;  // a password: held scrambled like Senha
  bool FVerificarCertificadoServidor = true;
  std::string FArquivoCA;
  bool FCAsDoSistema = true;
  int FTentativas = 5;
  int FIntervaloTentativas = 1000;
};

class TCertificadosConf {
 public:
  explicit TCertificadosConf(TConfiguracoes& c) : FConfiguracoes(c) {}
  virtual ~TCertificadosConf() = default;
  virtual void Assign(const TCertificadosConf& o);

  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  void SetArquivoPFX(const std::string& v);
  const std::string& DadosPFX() const { return FDadosPFX; }
  void SetDadosPFX(const std::string& v);
  const std::string& URLPFX() const { return FURLPFX; }
  void SetURLPFX(const std::string& v);
  // Held scrambled; the getter gives the clear value.
  std::string Senha() const { return FSenha.Get(); }
  void SetSenha(const std::string& v);
  // Blanks removed, upper case.
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  void SetNumeroSerie(const std::string& v);
  // The PKCS#11 module of the store (empty: the p11-kit proxy) and its initialisation string.
  const std::string& ModuloPKCS11() const { return FModuloPKCS11; }
  void SetModuloPKCS11(const std::string& v);
  const std::string& ParamsPKCS11() const { return FParamsPKCS11; }
  void SetParamsPKCS11(const std::string& v);
  bool VerificarValidade = true;

 private:
  TConfiguracoes& FConfiguracoes;
  std::string FArquivoPFX, FDadosPFX, FURLPFX, FNumeroSerie, FModuloPKCS11, FParamsPKCS11;
  TDFeSenha FSenha;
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
  // Without an owner the configuration is a free-standing copy: nothing is forwarded.
  explicit TConfiguracoes(TZIVuDFeOwner* AOwner = nullptr);
  virtual ~TConfiguracoes();
  TConfiguracoes(const TConfiguracoes&) = delete;
  TConfiguracoes& operator=(const TConfiguracoes&) = delete;

  virtual void Assign(const TConfiguracoes& o);

  TZIVuDFeOwner* Owner() const { return FOwner; }
  // The owner's facade, or null for a free-standing configuration.
  TDFeSSL* SSL() const { return FOwner ? &FOwner->SSL() : nullptr; }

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
