/*
 * Implements the configuration tree. Geral, WebServices and Certificados hold references into the
 * one TDFeAjustesSSL owned by TConfiguracoes. Their setters go through the owner's facade while
 * TConfiguracoes::SSL returns it, and otherwise write the value directly. Certificate setters
 * unload the facade's loaded certificate only on a real change. TArquivosConf completes default
 * folders and builds save folders from its Separar flags. The service table is loaded lazily,
 * once, into an in-memory INI, and addresses are looked up by service name and version, falling
 * back to lower versions.
 */
#include "ZIVuDFeConfiguracoes.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ZIVuDFeException.h"
#include "ZIVuDFeTexto.h"
#include "ZIVuDFeValidador.h"

using dfe::Aparar;
using dfe::SomenteNumeros;

namespace {

const char kSep = std::filesystem::path::preferred_separator;

// An empty path stays empty, so a blank path never becomes the root folder. "a/b" becomes "a/b/",
// and "a/b/" is returned as it is.
std::string ComSeparador(const std::string& s) {
  if (s.empty() || s.back() == kSep) return s;
  return s + kSep;
}

// The unsigned char parameter keeps toupper defined for bytes above 127.
std::string Maiusculo(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TGeralConf

const char* const TGeralConf::FormatoAlertaPadrao = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";

// FAjustes is bound to the configuration's settings here, so FAjustesSSL must already exist; it is
// declared before the children.
TGeralConf::TGeralConf(TConfiguracoes& c) : FConfiguracoes(c), FAjustes(c.AjustesSSL()) {}

void TGeralConf::SetSSLLib(TSSLLib v) {
  struct Linha {
    TSSLCryptLib c;
    TSSLHttpLib h;
    TSSLXmlSignLib x;
  };
  // Rows are indexed by TSSLLib, so they must keep the enum's order. libCustom has no row, and the
  // guard below never indexes it.
  static const Linha presets[] = {
      {cryNone, httpNone, xsNone},                // libNone
      {cryOpenSSL, httpOpenSSL, xsLibXml2},       // libOpenSSL
      {cryCapicom, httpWinINet, xsMsXmlCapicom},  // libCapicom
      {cryCapicom, httpIndy, xsMsXmlCapicom},     // libCapicomSoap
      {cryWinCrypt, httpWinHttp, xsLibXml2},      // libWinCrypt
  };
  if (v != libCustom) {
    // While the flag is set, the three setters skip RecalcularSSLLib. This keeps the mixed states
    // between them, such as a new crypt back-end with the old HTTP one, from overwriting FSSLLib.
    FAplicandoPreset = true;
    try {
      SetSSLCryptLib(presets[v].c);
      SetSSLHttpLib(presets[v].h);
      SetSSLXmlSignLib(presets[v].x);
    } catch (...) {
      FAplicandoPreset = false;
      throw;
    }
    FAplicandoPreset = false;
  }
  // For libCustom only the name changes; the back-ends are left as they are.
  FSSLLib = v;
}

// With an owner, the facade builds the back-end and stores the choice in the shared settings (or
// refuses it, and nothing changes); without one the choice is stored as given.
void TGeralConf::SetSSLCryptLib(TSSLCryptLib v) {
  // SSL() is non-null only while the owner's facade reads this configuration's settings; the
  // facade then stores the value itself.
  if (TDFeSSL* ssl = FConfiguracoes.SSL())
    ssl->SetSSLCryptLib(v);
  else
    FAjustes.SSLCryptLib = v;
  if (!FAplicandoPreset) RecalcularSSLLib();
}

void TGeralConf::SetSSLHttpLib(TSSLHttpLib v) {
  if (TDFeSSL* ssl = FConfiguracoes.SSL())
    ssl->SetSSLHttpLib(v);
  else
    FAjustes.SSLHttpLib = v;
  if (!FAplicandoPreset) RecalcularSSLLib();
}

void TGeralConf::SetSSLXmlSignLib(TSSLXmlSignLib v) {
  if (TDFeSSL* ssl = FConfiguracoes.SSL())
    ssl->SetSSLXmlSignLib(v);
  else
    FAjustes.SSLXmlSignLib = v;
  if (!FAplicandoPreset) RecalcularSSLLib();
}

// Reads back what was actually stored and names the matching preset. For example, cryOpenSSL,
// httpOpenSSL and xsLibXml2 give libOpenSSL, while cryOpenSSL with httpWinHttp gives libCustom.
void TGeralConf::RecalcularSSLLib() {
  const auto c = FAjustes.SSLCryptLib;
  const auto h = FAjustes.SSLHttpLib;
  const auto x = FAjustes.SSLXmlSignLib;
  if (c == cryNone && h == httpNone && x == xsNone)
    FSSLLib = libNone;
  else if (c == cryOpenSSL && h == httpOpenSSL && x == xsLibXml2)
    FSSLLib = libOpenSSL;
  else if (c == cryCapicom && h == httpWinINet && x == xsMsXmlCapicom)
    FSSLLib = libCapicom;
  else if (c == cryCapicom && h == httpIndy && x == xsMsXmlCapicom)
    FSSLLib = libCapicomSoap;
  else if (c == cryWinCrypt && h == httpWinHttp && x == xsLibXml2)
    FSSLLib = libWinCrypt;
  else
    FSSLLib = libCustom;
}

// A stored template is used only if it contains at least one placeholder. "Alerta" alone falls
// back to the default; "Erro %MSG%" is returned as stored.
std::string TGeralConf::FormatoAlerta() const {
  static const char* const campos[] = {"%TAGNIVEL%", "%TAG%", "%ID%", "%MSG%", "%DESCRICAO%"};
  if (!FFormatoAlerta.empty())
    for (const char* c : campos)
      if (FFormatoAlerta.find(c) != std::string::npos) return FFormatoAlerta;
  return FormatoAlertaPadrao;
}

// The back-ends go through the setters, so an owner's facade builds them; FSSLLib is then copied
// from the source.
void TGeralConf::Assign(const TGeralConf& o) {
  SetSSLCryptLib(o.SSLCryptLib());
  SetSSLHttpLib(o.SSLHttpLib());
  SetSSLXmlSignLib(o.SSLXmlSignLib());
  FSSLLib = o.FSSLLib;
  FormaEmissao = o.FormaEmissao;
  Salvar = o.Salvar;
  ExibirErroSchema = o.ExibirErroSchema;
  FFormatoAlerta = o.FFormatoAlerta;
  RetirarAcentos = o.RetirarAcentos;
  RetirarEspacos = o.RetirarEspacos;
  IdentarXML = o.IdentarXML;
  ValidarDigest = o.ValidarDigest;
}

// ---------------------------------------------------------------------------------------------
// TWebServicesConf

TWebServicesConf::TWebServicesConf(TConfiguracoes& c) : FTransporte(c.AjustesSSL().Transporte) {}

// This is an exact, case-sensitive match on the two-letter abbreviation, so "sp" or " SP" gives 0.
int TWebServicesConf::CodigoUF(const std::string& uf) {
  static const struct {
    const char* uf;
    int codigo;
  } ufs[] = {{"AC", 12}, {"AL", 27}, {"AP", 16}, {"AM", 13}, {"BA", 29}, {"CE", 23}, {"DF", 53},
             {"ES", 32}, {"GO", 52}, {"MA", 21}, {"MT", 51}, {"MS", 50}, {"MG", 31}, {"PA", 15},
             {"PB", 25}, {"PR", 41}, {"PE", 26}, {"PI", 22}, {"RJ", 33}, {"RN", 24}, {"RS", 43},
             {"RO", 11}, {"RR", 14}, {"SC", 42}, {"SP", 35}, {"SE", 28}, {"TO", 17}};
  for (const auto& u : ufs)
    if (uf == u.uf) return u.codigo;
  return 0;
}

void TWebServicesConf::SetUF(const std::string& v) {
  const int codigo = CodigoUF(v);
  // An unknown abbreviation is ignored, so FUF and FUFCodigo always stay a matching pair.
  if (codigo == 0) return;
  FUF = v;
  FUFCodigo = codigo;
}

namespace {
const char* const kSecaoWebServices = "WebServices";
}

void TWebServicesConf::LerIni(const TMemIniFile& AIni) {
  const char* s = kSecaoWebServices;
  TDFeAjustesTransporte& t = FTransporte;
  t.TimeOut = AIni.ReadInteger(s, "TimeOut", t.TimeOut);
  t.TimeOutPorThread = AIni.ReadBool(s, "TimeOutPorThread", t.TimeOutPorThread);
  // A number outside LT_all..LT_SSHv2 is ignored and the current type is kept.
  const int tipo = AIni.ReadInteger(s, "SSLType", t.SSLType);
  if (tipo >= LT_all && tipo <= LT_SSHv2) t.SSLType = static_cast<TSSLType>(tipo);
  t.ProxyHost = AIni.ReadString(s, "ProxyHost", t.ProxyHost);
  t.ProxyPort = AIni.ReadString(s, "ProxyPort", t.ProxyPort);
  t.ProxyUser = AIni.ReadString(s, "ProxyUser", t.ProxyUser);
  t.VerificarCertificadoServidor =
      AIni.ReadBool(s, "VerificarCertificadoServidor", t.VerificarCertificadoServidor);
  t.ArquivoCA = AIni.ReadString(s, "ArquivoCA", t.ArquivoCA);
  t.CAsDoSistema = AIni.ReadBool(s, "CAsDoSistema", t.CAsDoSistema);
}

void TWebServicesConf::GravarIni(TMemIniFile& AIni) const {
  const char* s = kSecaoWebServices;
  const TDFeAjustesTransporte& t = FTransporte;
  AIni.WriteInteger(s, "TimeOut", t.TimeOut);
  AIni.WriteBool(s, "TimeOutPorThread", t.TimeOutPorThread);
  AIni.WriteInteger(s, "SSLType", t.SSLType);
  AIni.WriteString(s, "ProxyHost", t.ProxyHost);
  AIni.WriteString(s, "ProxyPort", t.ProxyPort);
  AIni.WriteString(s, "ProxyUser", t.ProxyUser);
  AIni.WriteBool(s, "VerificarCertificadoServidor", t.VerificarCertificadoServidor);
  AIni.WriteString(s, "ArquivoCA", t.ArquivoCA);
  AIni.WriteBool(s, "CAsDoSistema", t.CAsDoSistema);
}

void TWebServicesConf::Assign(const TWebServicesConf& o) {
  Ambiente = o.Ambiente;
  // Goes through SetUF, which keeps the code in step with the abbreviation.
  SetUF(o.FUF);
  Visualizar = o.Visualizar;
  Salvar = o.Salvar;
  // Copies the source's whole transport value, proxy password included, into the settings this
  // configuration shares with its facade.
  FTransporte = o.FTransporte;
  ResourceName = o.ResourceName;
  Params = o.Params;
  QuebradeLinha = o.QuebradeLinha;
  TimeZoneConf = o.TimeZoneConf;
  FTentativas = o.FTentativas;
  FIntervaloTentativas = o.FIntervaloTentativas;
  AguardarConsultaRet = o.AguardarConsultaRet;
  AjustaAguardaConsultaRet = o.AjustaAguardaConsultaRet;
}

// ---------------------------------------------------------------------------------------------
// TCertificadosConf

TCertificadosConf::TCertificadosConf(TConfiguracoes& c)
    : FConfiguracoes(c), FCertificado(c.AjustesSSL().Certificado) {}

// Unloads only when the setter reported a change and the owner's facade reads these settings, so
// the next use loads the certificate from the new source.
void TCertificadosConf::Alterado(bool mudou) {
  if (!mudou) return;
  if (TDFeSSL* ssl = FConfiguracoes.SSL()) ssl->DescarregarCertificado();
}

void TCertificadosConf::SetArquivoPFX(const std::string& v) {
  Alterado(FCertificado.SetArquivoPFX(v));
}
void TCertificadosConf::SetDadosPFX(const std::string& v) {
  Alterado(FCertificado.SetDadosPFX(v));
}
void TCertificadosConf::SetURLPFX(const std::string& v) {
  Alterado(FCertificado.SetURLPFX(v));
}
// The same password again changes nothing: no new key, no reload.
void TCertificadosConf::SetSenha(const std::string& v) {
  Alterado(FCertificado.SetSenha(v));
}
void TCertificadosConf::SetNumeroSerie(const std::string& v) {
  Alterado(FCertificado.SetNumeroSerie(v));
}
void TCertificadosConf::SetModuloPKCS11(const std::string& v) {
  Alterado(FCertificado.SetModuloPKCS11(v));
}
void TCertificadosConf::SetParamsPKCS11(const std::string& v) {
  Alterado(FCertificado.SetParamsPKCS11(v));
}

void TCertificadosConf::Assign(const TCertificadosConf& o) {
  // Through the setters, so that the owner's certificate is unloaded only when something changed.
  SetArquivoPFX(o.ArquivoPFX());
  SetDadosPFX(o.DadosPFX());
  SetURLPFX(o.URLPFX());
  SetSenha(o.Senha());
  // The serial number comes last among the sources. An empty one clears nothing, so a source
  // holding URLPFX and ArquivoPFX ends with both; a non-empty one clears the three PFX fields set
  // above.
  SetNumeroSerie(o.NumeroSerie());
  SetModuloPKCS11(o.ModuloPKCS11());
  SetParamsPKCS11(o.ParamsPKCS11());
  VerificarValidade = o.VerificarValidade;
}

// ---------------------------------------------------------------------------------------------
// TArquivosConf

bool TArquivosConf::Completar() const {
  // Completion applies only with an owner that is not being designed. A free-standing copy returns
  // its stored paths untouched.
  const TZIVuDFeOwner* dono = FConfiguracoes.Owner();
  return dono && !dono->EmDesign();
}

std::string TArquivosConf::PathSalvar() {
  // An empty path becomes "<app>/Docs", and the next step trims it and stores "<app>/Docs/", so
  // the completed value persists.
  if (FPathSalvar.empty() && Completar()) FPathSalvar = TConfiguracoes::ApplicationPath() + "Docs";
  if (Completar()) FPathSalvar = ComSeparador(Aparar(FPathSalvar));
  return FPathSalvar;
}

std::string TArquivosConf::PathSchemas() {
  if (FPathSchemas.empty() && Completar()) FPathSchemas = TConfiguracoes::ApplicationPath() + "Schemas";
  if (Completar()) FPathSchemas = ComSeparador(Aparar(FPathSchemas));
  return FPathSchemas;
}

std::string TArquivosConf::IniServicos() {
  // The value is not trimmed and gets no separator because it names a file. With the default
  // ResourceName it is "<app>/ZIVuServicos.ini".
  if (FIniServicos.empty() && Completar())
    FIniServicos = TConfiguracoes::ApplicationPath() + FConfiguracoes.WebServices().ResourceName + ".ini";
  return FIniServicos;
}

void TArquivosConf::SetSepararPorMes(bool v) {
  FSepararPorMes = v;
  // Day implies month, so turning month off also turns day off.
  if (!v) FSepararPorDia = false;
}

void TArquivosConf::SetSepararPorDia(bool v) {
  FSepararPorDia = v;
  // Turning day on also turns month on, keeping the same rule.
  if (v) FSepararPorMes = true;
}

std::string TArquivosConf::GetPath(const std::string& APath, const std::string& ALiteral,
                                   const std::string& CNPJ, const std::string& IE, TDateTime Data,
                                   const std::string& ModeloDescr) {
  std::string dir = APath.empty() ? PathSalvar() : APath;
  // The order is built from the flags only while it is empty, and is then kept. Later changes to
  // the Separar flags leave it as it is until OrdenacaoPath is cleared.
  if (OrdenacaoPath.empty()) {
    if (SepararPorCNPJ) OrdenacaoPath.push_back(opCNPJ);
    if (SepararPorIE) OrdenacaoPath.push_back(opIE);
    if (SepararPorModelo) OrdenacaoPath.push_back(opModelo);
    if (SepararPorAno || FSepararPorMes || FSepararPorDia) OrdenacaoPath.push_back(opData);
    if (AdicionarLiteral) OrdenacaoPath.push_back(opLiteral);
  }
  for (TTagOrdenacaoPath tipo : OrdenacaoPath) {
    // A separator is added before each part. An empty dir stays empty, so the first part then
    // starts without one.
    dir = ComSeparador(dir);
    switch (tipo) {
      case opCNPJ: {
        std::string numero = SomenteNumeros(CNPJ);
        // A blank CNPJ falls back to the digits of the loaded certificate's CNPJ, but only while
        // the facade reads these settings.
        if (numero.empty())
          if (TDFeSSL* ssl = FConfiguracoes.SSL()) numero = SomenteNumeros(ssl->CertCNPJ());
        dir += numero;
        break;
      }
      case opIE:
        dir += SomenteNumeros(IE);
        break;
      case opModelo: {
        std::string modelo = ModeloDescr;
        if (modelo.empty() && FConfiguracoes.Owner()) modelo = FConfiguracoes.Owner()->GetNomeModeloDFe();
        dir += modelo;
        break;
      }
      case opData: {
        // A Data of 0 stands for the current time.
        const TDateTimeParts p = DecodeDateTime(Data == 0 ? Now() : Data);
        char buf[16];
        if (SepararPorAno) {
          std::snprintf(buf, sizeof buf, "%04d", p.Ano);
          dir += buf;
        }
        // With a year folder, the month is its own folder (month 5 gives "<year>/05"). Without
        // one, year and month run together into one six-digit folder. The day is always its own
        // two-digit folder below the month.
        if (FSepararPorMes) {
          if (SepararPorAno) {
            std::snprintf(buf, sizeof buf, "%c%02d", kSep, p.Mes);
          } else {
            std::snprintf(buf, sizeof buf, "%04d%02d", p.Ano, p.Mes);
          }
          dir += buf;
          if (FSepararPorDia) {
            std::snprintf(buf, sizeof buf, "%c%02d", kSep, p.Dia);
            dir += buf;
          }
        }
        break;
      }
      case opLiteral: {
        // Here dir ends with a separator unless it is empty. The literal is added only if the path
        // without that separator does not already end with it; for example, "<root>/NFe/" with
        // ALiteral "NFe" adds nothing.
        const std::string semSep = dir.substr(0, dir.size() - 1);
        if (!ALiteral.empty() &&
            !(semSep.size() >= ALiteral.size() &&
              semSep.compare(semSep.size() - ALiteral.size(), ALiteral.size(), ALiteral) == 0))
          dir += ALiteral;
        break;
      }
    }
  }
  std::error_code ec;
  // Failures go into ec and are ignored, and the path is returned either way.
  if (!dir.empty()) std::filesystem::create_directories(dir, ec);
  return dir;
}

void TArquivosConf::Assign(const TArquivosConf& o) {
  Salvar = o.Salvar;
  // Copies the raw stored paths, not the completed ones.
  FPathSalvar = o.FPathSalvar;
  FPathSchemas = o.FPathSchemas;
  FIniServicos = o.FIniServicos;
  SepararPorCNPJ = o.SepararPorCNPJ;
  SepararPorIE = o.SepararPorIE;
  SepararPorModelo = o.SepararPorModelo;
  SepararPorAno = o.SepararPorAno;
  FSepararPorMes = o.FSepararPorMes;
  FSepararPorDia = o.FSepararPorDia;
  AdicionarLiteral = o.AdicionarLiteral;
  OrdenacaoPath = o.OrdenacaoPath;
  DownloadDFe = o.DownloadDFe;
}

// ---------------------------------------------------------------------------------------------
// TConfiguracoes

TConfiguracoes::TConfiguracoes(TZIVuDFeOwner* AOwner) : FOwner(AOwner) {
  // Inside this constructor the factories are this class's own; a derived configuration
  // replaces the children it specialises in its constructor.
  FGeral = CreateGeralConf();
  FWebServices = CreateWebServicesConf();
  FCertificados = CreateCertificadosConf();
  FArquivos = CreateArquivosConf();
  FRespTec = CreateRespTecConf();
  // Runs after the children exist. From here on the facade reads FAjustesSSL, and SSL() returns
  // the facade.
  if (FOwner) FOwner->SSL().UsarAjustes(FAjustesSSL);
}

// The owner's facade goes back to settings of its own: it never reads a configuration that ended.
TConfiguracoes::~TConfiguracoes() {
  // Paired with the constructor: the facade stops reading FAjustesSSL before it is destroyed.
  if (FOwner) FOwner->SSL().DeixarAjustes(FAjustesSSL);
}

TDFeSSL* TConfiguracoes::SSL() const {
  if (!FOwner) return nullptr;
  TDFeSSL& ssl = FOwner->SSL();
  // Compares addresses. If the facade now reads another configuration's settings, this one gets
  // null and its setters write directly.
  return &ssl.Ajustes() == &FAjustesSSL ? &ssl : nullptr;
}

std::unique_ptr<TGeralConf> TConfiguracoes::CreateGeralConf() {
  return std::make_unique<TGeralConf>(*this);
}
std::unique_ptr<TWebServicesConf> TConfiguracoes::CreateWebServicesConf() {
  return std::make_unique<TWebServicesConf>(*this);
}
std::unique_ptr<TCertificadosConf> TConfiguracoes::CreateCertificadosConf() {
  return std::make_unique<TCertificadosConf>(*this);
}
std::unique_ptr<TArquivosConf> TConfiguracoes::CreateArquivosConf() {
  return std::make_unique<TArquivosConf>(*this);
}
std::unique_ptr<TRespTecConf> TConfiguracoes::CreateRespTecConf() {
  return std::make_unique<TRespTecConf>();
}

void TConfiguracoes::Assign(const TConfiguracoes& o) {
  FGeral->Assign(*o.FGeral);
  FWebServices->Assign(*o.FWebServices);
  FCertificados->Assign(*o.FCertificados);
  FArquivos->Assign(*o.FArquivos);
  FRespTec->Assign(*o.FRespTec);
}

std::string TConfiguracoes::ApplicationPath() {
  std::error_code ec;
  // /proc/self/exe links to the running program on Linux. If it cannot be read, the current
  // directory is used.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ComSeparador(std::filesystem::current_path().string());
  return ComSeparador(exe.parent_path().string());
}

std::string TConfiguracoes::TabelaServicosEmbutida(const std::string&) const {
  // The base class has no built-in table; a derived configuration overrides this.
  return {};
}

void TConfiguracoes::CarregarParamsServicos() {
  // Loads only once. Later edits to Params or to the file are not read again.
  if (FParamsCarregados) return;
  // If the caller already filled Params, both the file and the built-in table are skipped.
  if (FWebServices->Params.empty()) {
    std::string texto;
    const std::string arquivo = FArquivos->IniServicos();
    std::error_code ec;
    if (!arquivo.empty() && std::filesystem::is_regular_file(arquivo, ec)) {
      // The file replaces the built-in table entirely (Windows-1252 text, or UTF-8 with its mark).
      std::ifstream in(arquivo, std::ios::binary);
      std::ostringstream ss;
      ss << in.rdbuf();
      texto = ss.str();
      if (texto.compare(0, 3, "\xEF\xBB\xBF") == 0)
        texto.erase(0, 3);
      else
        texto = CP1252ParaUTF8(texto);
    } else {
      texto = TabelaServicosEmbutida(FWebServices->ResourceName);
    }
    std::istringstream in(texto);
    std::string linha;
    while (std::getline(in, linha)) {
      // Strips the CR of CRLF line ends, so keys and values do not carry it.
      if (!linha.empty() && linha.back() == '\r') linha.pop_back();
      FWebServices->Params.push_back(linha);
    }
  }
  std::string texto;
  // Params is joined back with "\n" and handed to FIniParams, whichever source filled it.
  for (const auto& l : FWebServices->Params) texto += l + "\n";
  FIniParams.SetText(texto);
  FParamsCarregados = true;
}

std::string ChaveServico(const std::string& Servico, double Versao) {
  // Numbers are written and read with "." whatever the user's locale says.
  char buf[32];
  // Fixed format with two decimals: 4 gives "4.00" and 3.1 gives "3.10", so
  // ChaveServico("NfeAutorizacao", 4) gives "NFEAUTORIZACAO_4.00".
  auto r = std::to_chars(buf, buf + sizeof buf, Versao, std::chars_format::fixed, 2);
  return Maiusculo(Servico) + "_" + std::string(buf, r.ptr);
}

namespace {

double LerNumero(std::string s) {
  // A comma is accepted as the decimal mark, so "4,00" reads as 4. Empty, unparsable or trailing
  // text gives 0, which the caller skips.
  std::replace(s.begin(), s.end(), ',', '.');
  double d = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return 0;
  return d;
}

}  // namespace

std::string TConfiguracoes::LerChaveDeParams(const std::string& Secao, const std::string& Chave) {
  CarregarParamsServicos();
  return FIniParams.ReadString(Secao, Chave);
}

std::string TConfiguracoes::LerServicoDeParams(const std::string& Secao, const std::string& Servico,
                                               double Versao) {
  CarregarParamsServicos();
  // A missing section returns empty without trying any fall-back.
  if (!FIniParams.SectionExists(Secao)) return {};
  std::string url = FIniParams.ReadString(Secao, ChaveServico(Servico, Versao));
  if (!url.empty()) return url;
  // When the exact key is absent, keys are matched on the upper-cased prefix. With keys
  // NFEAUTORIZACAO_3.10 and NFEAUTORIZACAO_4.00, asking for 4.10 picks 4.00, asking for 3.50 picks
  // 3.10, and asking for 3.00 finds none.
  const std::string prefixo = Maiusculo(Servico) + "_";
  double melhor = 0;
  std::string chaveMelhor;
  for (const auto& chave : FIniParams.ReadSection(Secao)) {
    const std::string c = Maiusculo(chave);
    if (c.compare(0, prefixo.size(), prefixo) != 0) continue;
    const double n = LerNumero(c.substr(prefixo.size()));
    // The 1e-9 margin absorbs binary rounding, so a key equal to Versao still qualifies and an
    // equal later version does not replace the first one found.
    if (n > 0 && n <= Versao + 1e-9 && n > melhor + 1e-9) {
      melhor = n;
      chaveMelhor = chave;
    }
  }
  if (!chaveMelhor.empty()) return FIniParams.ReadString(Secao, chaveMelhor);
  // As a last resort, reads a key named with the bare service name, as it was given.
  return FIniParams.ReadString(Secao, Servico);
}
