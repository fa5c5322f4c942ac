/*
 * Implements the TDFeSSL facade and the default behaviour of its three back-end bases: crypto,
 * HTTP and XML signing. The facade reads its settings through FAjustes, which points at its own
 * settings or at a borrowed object. RecriarBackEnds builds one back-end of each kind from them,
 * and the facade forwards certificate, hash, signing, validation and HTTP calls to those
 * back-ends. Certificates load lazily: setters of a certificate source unload it, and the Cert*
 * getters and sends reload it when needed. Base-class methods throw messages that name the class.
 * Sends run under the FCS lock, either inline or in a TDFeSendThread that is polled against a
 * deadline.
 */
#include "ZIVuDFeSSL.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <istream>
#include <sstream>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "ZIVuDFeException.h"
#include "ZIVuDFeHttpWinApi.h"
#include "ZIVuDFeOpenSSL.h"
#include "ZIVuDFeTexto.h"
#include "ZIVuDFeValidador.h"
#include "ZIVuDFeWinCrypt.h"
#include "ZIVuDFeX509.h"
#include "ZIVuDFeXsLibXml2.h"

using dfe::Aparar;
using dfe::SomenteNumeros;

// ---------------------------------------------------------------------------------------------
// Helpers

std::string DgstToStr(TSSLDgst d) {
  // Maps each digest value to its enumerator's name; any value not listed yields "dgst?".
  switch (d) {
    case dgstMD2:
      return "dgstMD2";
    case dgstMD4:
      return "dgstMD4";
    case dgstMD5:
      return "dgstMD5";
    case dgstRMD160:
      return "dgstRMD160";
    case dgstSHA:
      return "dgstSHA";
    case dgstSHA1:
      return "dgstSHA1";
    case dgstSHA256:
      return "dgstSHA256";
    case dgstSHA512:
      return "dgstSHA512";
  }
  return "dgst?";
}

std::string EncodeBase64(const std::string& bytes) {
  if (bytes.empty()) return {};
  // Reserves four characters per started group of three bytes, plus one for the NUL that
  // EVP_EncodeBlock writes. For example, 5 bytes reserve 4*((5+2)/3)+1 = 9, and resizing to the
  // returned 8 drops the NUL.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                      reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Lenient decoder: characters outside the alphabet, such as line breaks, are skipped, and the
// first '=' ends the input, so padding need not be complete.
std::string DecodeBase64(const std::string& text) {
  static const std::string alfabeto = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned acc = 0;
  int bits = 0;
  for (char c : text) {
    const auto pos = alfabeto.find(c);
    // This test comes before the lookup result because '=' is not in the alphabet and would
    // otherwise just be skipped.
    if (c == '=') break;
    if (pos == std::string::npos) continue;
    acc = (acc << 6) | static_cast<unsigned>(pos);
    bits += 6;
    // Each character adds six bits to acc; once eight are pending, the top eight are emitted,
    // leaving 0 to 6 bits. For example, three characters give 18 bits: two bytes, with 2 bits
    // dropped. Unsigned wraparound of acc only loses bits already emitted.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// Uppercase hex, two characters per byte, high nibble first: byte 0x0A becomes "0A".
std::string BytesToHexa(const std::string& bytes) {
  static const char* d = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

// A single string for the whole process, created on the first call and returned by reference, so
// every caller reads and changes the same list.
std::string& ListaPINsInformados() {
  static std::string lista;
  return lista;
}

namespace {

// Each line is followed by CRLF, the last one included. An empty list gives an empty string, which
// CalcHash rejects as an empty stream.
std::string TextoDaLista(const TStringList& l) {
  std::string s;
  for (const auto& linha : l) s += linha + "\r\n";
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDadosCertificado

std::string TDadosCertificado::RazaoSocialDoSubject(const std::string& subject) {
  // Takes the text after the first "CN=" up to the first later ':' or, when there is none, the
  // first later ','. With neither, it runs to the end. For example, "CN=NOME:123, OU=X" gives
  // "NOME".
  const auto p = subject.find("CN=");
  if (p == std::string::npos) return {};
  const auto ini = p + 3;
  auto fim = subject.find(':', ini);
  if (fim == std::string::npos) fim = subject.find(',', ini);
  return subject.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
}

std::string TDadosCertificado::CNPJDoSubject(const std::string& subject) {
  const auto p = subject.find("CN=");
  if (p == std::string::npos) return {};
  const auto dp = subject.find(':', p + 3);
  // With no colon after CN, the subject carries no number.
  if (dp == std::string::npos) return {};
  // Takes up to 14 characters after the colon and keeps only the digits, so an 11-digit CPF
  // followed by a comma also comes through. The number is returned only when it checks as a CNPJ
  // or a CPF.
  const std::string numero = SomenteNumeros(subject.substr(dp + 1, 14));
  if (CNPJValido(numero) || CPFValido(numero)) return numero;
  return {};
}

std::string TDadosCertificado::CertificadoraDoIssuer(const std::string& issuer) {
  const auto p = issuer.find("CN=");
  if (p == std::string::npos) return {};
  const auto ini = p + 3;
  // The name is cut before "RFB" when present, otherwise at the next comma, and then trimmed.
  auto fim = issuer.find("RFB", ini);
  if (fim == std::string::npos) fim = issuer.find(',', ini);
  return Aparar(issuer.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini));
}

void TDadosCertificado::SetSubjectName(const std::string& v) {
  // Derived fields are recomputed only on a change, so setting the same subject again does no
  // work.
  if (v == FSubjectName) return;
  FSubjectName = v;
  FRazaoSocial = RazaoSocialDoSubject(v);
  FCNPJ = CNPJDoSubject(v);
}

void TDadosCertificado::SetIssuerName(const std::string& v) {
  if (v == FIssuerName) return;
  FIssuerName = v;
  FCertificadora = CertificadoraDoIssuer(v);
}

void TDadosCertificado::Clear() {
  *this = TDadosCertificado();
}

// ---------------------------------------------------------------------------------------------
// TDFeSSLCryptClass

void TDFeSSLCryptClass::NaoSuportado(const std::string& operacao) const {
  // Always throws, so base methods that call it never return normally; a derived class must
  // override every operation it supports.
  throw EZIVuDFeException("\"" + operacao + "\" não suportado em: " + ClassName());
}

std::string TDFeSSLCryptClass::GetCertPFXData() {
  return FpDFeSSL.DadosPFX();
}

// Sources are tried in a fixed order of precedence: URL, then data, then file, then serial number.
// The first non-empty one wins.
void TDFeSSLCryptClass::CarregarCertificado() {
  // Unloading and clearing first keeps the details of a previous certificate from mixing with the
  // new one.
  DescarregarCertificado();
  Clear();
  if (!FpDFeSSL.URLPFX().empty())
    CarregarCertificadoDeURLPFX();
  else if (!FpDFeSSL.DadosPFX().empty())
    CarregarCertificadoDeDadosPFX();
  else if (!FpDFeSSL.ArquivoPFX().empty())
    CarregarCertificadoDeArquivoPFX();
  else if (!FpDFeSSL.NumeroSerie().empty())
    CarregarCertificadoDeNumeroSerie();
  else
    throw EZIVuDFeException("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !");
  // If the details can't be filled, the loaded objects are released and the loaded flag stays
  // false.
  try {
    PreencherDadosCertificado();
  } catch (...) {
    DescarregarCertificado();
    throw;
  }
  FpCertificadoLido = true;
}

// The file must exist as a regular file. Its bytes become the facade's DadosPFX, so later loads
// find data first and don't read the file again.
void TDFeSSLCryptClass::CarregarCertificadoDeArquivoPFX() {
  const std::string arquivo = FpDFeSSL.ArquivoPFX();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(arquivo, ec))
    throw EZIVuDFeException("Arquivo: " + arquivo + " não encontrado");
  std::ifstream in(arquivo, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  FpDFeSSL.SetDadosPFX(ss.str());
  CarregarCertificadoDeDadosPFX();
}

// ArquivoPFX acts as a local copy of the downloaded PFX. cnpjAtual keeps the copy's CNPJ so that a
// download for another holder is refused.
void TDFeSSLCryptClass::CarregarCertificadoDeURLPFX() {
  const std::string url = FpDFeSSL.URLPFX();
  const std::string arquivo = FpDFeSSL.ArquivoPFX();
  std::string cnpjAtual;
  std::error_code ec;
  if (!arquivo.empty() && std::filesystem::is_regular_file(arquivo, ec)) {
    // A local copy exists: use it while it is far from expiry, or when it was written today.
    std::ifstream in(arquivo, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    bool usar = false;
    try {
      const std::string dados = ss.str();
      // Load the copy without disturbing the facade's sources.
      FpDadosCertificado.Clear();
      CarregarDadosPFX(dados);
      PreencherDadosCertificado();
      cnpjAtual = FpDadosCertificado.CNPJ();
      // Both day counts are truncated to whole days. For example, expiry 45000.7 and today 44980.2
      // give 45000 - 44980 = 20, which is over 15, so the copy is used.
      const double hoje = static_cast<long long>(Now());
      const double dias = static_cast<long long>(FpDadosCertificado.DataVenc) - hoje;
      if (dias > 15) {
        usar = true;
      } else {
        const auto escrito = std::filesystem::last_write_time(arquivo, ec);
        const auto agora = std::filesystem::file_time_type::clock::now();
        // The 24-hour test narrows the candidates, and the calendar check below then requires the
        // same local day, so a copy written at 23:00 is not reused at 01:00 the next day.
        if (!ec && agora - escrito < std::chrono::hours(24)) {
          // "written today": same calendar day in local time.
          const auto sys = std::chrono::file_clock::to_sys(escrito);
          const std::time_t t = std::chrono::system_clock::to_time_t(
              std::chrono::time_point_cast<std::chrono::system_clock::duration>(sys));
          std::tm tmArq{}, tmHoje{};
          localtime_r(&t, &tmArq);
          const std::time_t th = std::time(nullptr);
          localtime_r(&th, &tmHoje);
          usar = tmArq.tm_yday == tmHoje.tm_yday && tmArq.tm_year == tmHoje.tm_year;
        }
      }
    } catch (const EZIVuDFeException&) {
      usar = false;
    }
    // The copy stays loaded; CarregarCertificado then fills the details and sets the loaded flag.
    if (usar) return;
    DescarregarCertificado();
  }

  std::string corpo;
  const int status = FpDFeSSL.HTTPGet(url, corpo);
  char buf[512];
  // Only 200 to 202 are accepted, including when an OnHTTPGet handler supplies the status.
  if (status < 200 || status > 202) {
    std::snprintf(buf, sizeof buf, "Http erro %d, baixando Certificado de %s", status, url.c_str());
    throw EZIVuDFeException(buf);
  }
  std::snprintf(buf, sizeof buf, "Certificado obtido de %s é inválido", url.c_str());
  const std::string invalido = buf;
  if (corpo.empty()) throw EZIVuDFeException(invalido);
  DescarregarCertificado();
  try {
    FpDadosCertificado.Clear();
    CarregarDadosPFX(corpo);
    PreencherDadosCertificado();
  } catch (const EZIVuDFeException&) {
    DescarregarCertificado();
    throw EZIVuDFeException(invalido);
  }
  // The CNPJ is compared only when a local copy was read and gave one.
  if (!cnpjAtual.empty() && FpDadosCertificado.CNPJ() != cnpjAtual) {
    DescarregarCertificado();
    std::snprintf(buf, sizeof buf, "CNPJ do Certificado obtido de %s é diferente do CNPJ atual", url.c_str());
    throw EZIVuDFeException(buf);
  }
  // The file is rewritten only after the download parsed and passed the CNPJ check, so a rejected
  // download never replaces the local copy.
  if (!arquivo.empty()) {
    std::ofstream out(arquivo, std::ios::binary | std::ios::trunc);
    out.write(corpo.data(), static_cast<std::streamsize>(corpo.size()));
  }
}

// The base class refuses PFX data; back-ends that read PFX data override this, as TDFeOpenSSL
// does.
void TDFeSSLCryptClass::CarregarDadosPFX(const std::string&) {
  throw EZIVuDFeException("\"CarregarCertificadoDeDadosPFX\" não implementado em: " + ClassName());
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX() {
  throw EZIVuDFeException("\"CarregarCertificadoDeDadosPFX\" não implementado em: " + ClassName());
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie() {
  NaoSuportado("CarregarCertificadoDeNumeroSerie");
}

void TDFeSSLCryptClass::Clear() {
  FpDadosCertificado.Clear();
  FpListaCertificados.Clear();
}

std::string TDFeSSLCryptClass::CalcHash(std::istream&, TSSLDgst, bool) {
  NaoSuportado("CalcHash");
}

bool TDFeSSLCryptClass::ValidarHash(std::istream&, TSSLDgst, const std::string&, bool) {
  NaoSuportado("ValidarHash");
}

// Derived classes release their own objects and then call this, as TDFeOpenSSL does.
void TDFeSSLCryptClass::DescarregarCertificado() {
  FpDadosCertificado.Clear();
  FpCertificadoLido = false;
}

std::string TDFeSSLCryptClass::SelecionarCertificado() {
  NaoSuportado("SelecionarCertificado");
}
void TDFeSSLCryptClass::LerCertificadosStore() {
  NaoSuportado("LerCertificadosStore");
}
bool TDFeSSLCryptClass::CarregarCertificadoPublico(const std::string&) {
  NaoSuportado("CarregarCertificadoPublico");
}

// ---------------------------------------------------------------------------------------------
// TDFeSSLHttpClass, TDFeSSLXmlSignClass

int TDFeSSLHttpClass::HTTPGet(const std::string&, std::string&) {
  throw EZIVuDFeException("\"HTTPGet\" não suportado em: " + ClassName());
}

std::string TDFeSSLXmlSignClass::Assinar(const std::string&, const TDFeAssinaturaParams&) {
  throw EZIVuDFeException(ClassName() + ".Assinar, não implementado");
}

bool TDFeSSLXmlSignClass::Validar(const std::string&, const std::string&, std::string&) {
  throw EZIVuDFeException("\"Validar\" não suportado em: " + ClassName());
}

bool TDFeSSLXmlSignClass::VerificarAssinatura(const std::string&, std::string&, const TDFeAssinaturaParams&) {
  throw EZIVuDFeException("\"ValidarAssinatura\" não suportado em: " + ClassName());
}

// ---------------------------------------------------------------------------------------------
// TDFeSSL

TDFeSSL::TDFeSSL() {
  // The back-ends exist from construction on, built from the current settings.
  RecriarBackEnds();
}

TDFeSSL::~TDFeSSL() {
  RecolherThreads(true);  // abandoned send threads still use the send lock
  // The crypto back-end unloads its certificate (and logs out of a token) when freed.
  if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
}

void TDFeSSL::UsarAjustes(TDFeAjustesSSL& a) {
  // The settings object is kept only by address, so it must stay alive until DeixarAjustes. The
  // back-ends are rebuilt for it.
  if (&a == FAjustes) return;
  std::lock_guard<std::mutex> trava(FCS);  // a send thread reads the settings under the lock
  FAjustes = &a;
  RecriarBackEnds();
}

void TDFeSSL::DeixarAjustes(const TDFeAjustesSSL& a) {
  // Only the settings object in use can be released, and any other call is ignored; the facade
  // then returns to its own settings.
  if (&a != FAjustes) return;
  std::lock_guard<std::mutex> trava(FCS);
  FAjustes = &FAjustesProprios;
  RecriarBackEnds();
}

void TDFeSSL::Clear() {
  *FAjustes = TDFeAjustesSSL();
  // The line above resets the settings object in use in place, so the owner of a borrowed object
  // sees the reset too.
  SSLDgst = dgstSHA1;
  StoreLocation = slCurrentUser;
  StoreName = "My";
  NameSpaceURI.clear();
  UseCertificateHTTP = true;
  RecriarBackEnds();
}

void TDFeSSL::RecriarBackEnds() {
  // The old certificate is unloaded before its back-end is replaced. All three back-ends are
  // rebuilt, even when only one choice changed.
  if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
  FSSLCryptClass = CriarSSLCryptClass(FAjustes->SSLCryptLib);
  FSSLHttpClass = CriarSSLHttpClass(FAjustes->SSLHttpLib);
  FSSLXmlSignClass = CriarSSLXmlSignClass(FAjustes->SSLXmlSignLib);
}

std::unique_ptr<TDFeSSLCryptClass> TDFeSSL::CriarSSLCryptClass(TSSLCryptLib v) {
  switch (v) {
    case cryWinCrypt:
      return std::make_unique<TDFeWinCrypt>(*this);
    case cryOpenSSL:
      return std::make_unique<TDFeOpenSSL>(*this);
    case cryCapicom:
      throw EZIVuDFeException("Suporte a libCapicom foi desativado por compilação {$DEFINE DFE_SEM_CAPICOM}");
    case cryNone:
      break;
  }
  // cryNone, and any value not listed, gives the base class, whose operations throw.
  return std::make_unique<TDFeSSLCryptClass>(*this);
}

std::unique_ptr<TDFeSSLXmlSignClass> TDFeSSL::CriarSSLXmlSignClass(TSSLXmlSignLib v) {
  switch (v) {
    case xsLibXml2:
      return std::make_unique<TDFeSSLXmlSignLibXml2>(*this);
    case xsXmlSec:
      throw EZIVuDFeException(
          "Suporte a \"xsXmlSec\" foi desativado por compilação {$DEFINE DFE_SEM_OPENSSL} ou {$DEFINE "
          "DFE_SEM_XMLSEC}");
    case xsMsXmlCapicom:
      throw EZIVuDFeException(
          "Suporte a \"xsMsXmlCapicom\" disponível apenas em MSWINDOWS, e sem a diretiva de compilação "
          "{$DEFINE DFE_SEM_CAPICOM}");
    case xsMsXml:
      // There is no MSXML here: the libxml2 signer produces the same layout.
      return std::make_unique<TDFeSSLXmlSignLibXml2>(*this);
    case xsNone:
      break;
  }
  return std::make_unique<TDFeSSLXmlSignClass>(*this);
}

void TDFeSSL::SetSSLCryptLib(TSSLCryptLib v) {
  // The same choice with a back-end already present does nothing. The new back-end is created
  // before anything changes, so a refused choice such as cryCapicom leaves both the old back-end
  // and the setting intact.
  if (v == FAjustes->SSLCryptLib && FSSLCryptClass) return;
  std::unique_ptr<TDFeSSLCryptClass> novo = CriarSSLCryptClass(v);  // may refuse: nothing changes
  if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
  FSSLCryptClass = std::move(novo);
  FAjustes->SSLCryptLib = v;
}

void TDFeSSL::SetSSLHttpLib(TSSLHttpLib v) {
  if (v == FAjustes->SSLHttpLib && FSSLHttpClass) return;
  FSSLHttpClass = CriarSSLHttpClass(v);
  FAjustes->SSLHttpLib = v;
}

void TDFeSSL::SetSSLXmlSignLib(TSSLXmlSignLib v) {
  if (v == FAjustes->SSLXmlSignLib && FSSLXmlSignClass) return;
  // Creation comes before the setting changes, so a refused choice such as xsXmlSec leaves the
  // setting unchanged.
  FSSLXmlSignClass = CriarSSLXmlSignClass(v);
  FAjustes->SSLXmlSignLib = v;
}

void TDFeSSL::SetArquivoPFX(const std::string& v) {
  // Unloads only when the settings report a change, so setting the same value keeps the
  // certificate loaded; the other source setters below follow the same rule.
  if (FAjustes->Certificado.SetArquivoPFX(v)) DescarregarCertificado();
}

void TDFeSSL::SetDadosPFX(const std::string& v) {
  if (FAjustes->Certificado.SetDadosPFX(v)) DescarregarCertificado();
}

void TDFeSSL::SetURLPFX(const std::string& v) {
  if (FAjustes->Certificado.SetURLPFX(v)) DescarregarCertificado();
}

void TDFeSSL::SetNumeroSerie(const std::string& v) {
  if (FAjustes->Certificado.SetNumeroSerie(v)) DescarregarCertificado();
}

void TDFeSSL::SetSenha(const std::string& v) {
  if (FAjustes->Certificado.SetSenha(v)) DescarregarCertificado();
}

void TDFeSSL::SetModuloPKCS11(const std::string& v) {
  if (FAjustes->Certificado.SetModuloPKCS11(v)) DescarregarCertificado();
}

void TDFeSSL::SetParamsPKCS11(const std::string& v) {
  if (FAjustes->Certificado.SetParamsPKCS11(v)) DescarregarCertificado();
}

int TDFeSSL::HTTPGet(const std::string& URL, std::string& Resposta) {
  // An OnHTTPGet handler takes the place of the HTTP back-end for these downloads.
  if (OnHTTPGet) return OnHTTPGet(URL, Resposta);
  return FSSLHttpClass->HTTPGet(URL, Resposta);
}

void TDFeSSL::CarregarCertificado() {
  FSSLCryptClass->CarregarCertificado();
}

void TDFeSSL::CarregarCertificadoSeNecessario() {
  if (!FSSLCryptClass->CertificadoLido()) CarregarCertificado();
}

void TDFeSSL::DescarregarCertificado() {
  if (FSSLCryptClass) FSSLCryptClass->DescarregarCertificado();
}

void TDFeSSL::LerCertificadosStore() {
  FSSLCryptClass->LerCertificadosStore();
}

std::string TDFeSSL::SelecionarCertificado() {
  return FSSLCryptClass->SelecionarCertificado();
}

bool TDFeSSL::CarregarCertificadoPublico(const std::string& DadosX509Base64) {
  // Empty data is rejected before anything is unloaded, so the current certificate stays loaded.
  if (DadosX509Base64.empty()) return false;
  DescarregarCertificado();
  return FSSLCryptClass->CarregarCertificadoPublico(DadosX509Base64);
}

void TDFeSSL::ValidarCNPJCertificado(const std::string& CNPJDocumento) {
  const std::string doc = SomenteNumeros(CNPJDocumento);
  // Checks only when both the document and the certificate give exactly 14 digits, and otherwise
  // returns silently. The document's CNPJ must be valid and its first 8 digits must equal the
  // certificate's, so another branch of the same holder passes.
  if (doc.size() != 14) return;
  // CertCNPJ may load the certificate.
  const std::string cert = SomenteNumeros(CertCNPJ());
  if (cert.size() != 14) return;
  const std::string erro = ValidarCNPJ(doc);
  if (!erro.empty()) throw EZIVuDFeException("Erro CNPJ Documento: " + erro);
  if (doc.substr(0, 8) != cert.substr(0, 8))
    throw EZIVuDFeException("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
}

bool TDFeSSL::CertificadoLido() const {
  return FSSLCryptClass && FSSLCryptClass->CertificadoLido();
}

void TDFeSSL::CarregarSeSemSerie() {
  // Loads only when nothing is loaded and no serial number is known, so details already present
  // are returned without a load.
  if (!FSSLCryptClass->CertificadoLido() && FSSLCryptClass->DadosCertificado().NumeroSerie.empty())
    CarregarCertificado();
}

X509* TDFeSSL::CertContextWinApi() {
  CarregarCertificadoSeNecessario();
  return FSSLCryptClass->GetCertContextWinApi();
}
std::string TDFeSSL::CertNumeroSerie() {
  CarregarSeSemSerie();
  return DadosCertificado().NumeroSerie;
}
TDateTime TDFeSSL::CertDataVenc() {
  CarregarSeSemSerie();
  return DadosCertificado().DataVenc;
}
std::string TDFeSSL::CertCertificadora() {
  CarregarSeSemSerie();
  return DadosCertificado().Certificadora();
}
std::string TDFeSSL::CertIssuerName() {
  CarregarSeSemSerie();
  return DadosCertificado().IssuerName();
}
std::string TDFeSSL::CertSubjectName() {
  CarregarSeSemSerie();
  return DadosCertificado().SubjectName();
}
std::string TDFeSSL::CertRazaoSocial() {
  CarregarSeSemSerie();
  return DadosCertificado().RazaoSocial();
}
std::string TDFeSSL::CertCNPJ() {
  CarregarSeSemSerie();
  return DadosCertificado().CNPJ();
}
TSSLTipoCertificado TDFeSSL::CertTipo() {
  CarregarSeSemSerie();
  return DadosCertificado().Tipo;
}

namespace {

std::string Saida(const std::string& bytes, TSSLHashOutput modo) {
  switch (modo) {
    case outHexa:
      return BytesToHexa(bytes);
    case outBase64:
      // Base64 output is trimmed; binary output is returned as it is.
      return Aparar(EncodeBase64(bytes));
    case outBinary:
      return bytes;
  }
  return bytes;
}

}  // namespace

std::string TDFeSSL::CalcHash(std::istream* AStream, TSSLDgst Digest, TSSLHashOutput ModoSaida, bool Assina) {
  // A null or failed stream is refused. The size comes from seeking to the end, and the stream is
  // rewound so that hashing always starts at byte 0, whatever the caller's position.
  if (!AStream || !*AStream) throw EZIVuDFeException("Stream inválido");
  AStream->clear();
  AStream->seekg(0, std::ios::end);
  const auto tamanho = AStream->tellg();
  AStream->seekg(0, std::ios::beg);
  // Refuses an empty stream, or one that can't report its size (-1).
  if (tamanho <= 0) throw EZIVuDFeException("Stream vazio");
  return Saida(FSSLCryptClass->CalcHash(*AStream, Digest, Assina), ModoSaida);
}

std::string TDFeSSL::CalcHash(const std::string& BinaryString, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                              bool Assina) {
  std::istringstream in(BinaryString);
  return CalcHash(&in, Digest, ModoSaida, Assina);
}

std::string TDFeSSL::CalcHash(const TStringList& AStringList, TSSLDgst Digest, TSSLHashOutput ModoSaida,
                              bool Assina) {
  return CalcHash(TextoDaLista(AStringList), Digest, ModoSaida, Assina);
}

std::string TDFeSSL::CalcHashArquivo(const std::string& NomeArquivo, TSSLDgst Digest,
                                     TSSLHashOutput ModoSaida, bool Assina) {
  // Binary mode, so the file's bytes are hashed unchanged.
  std::ifstream in(NomeArquivo, std::ios::binary);
  if (!in) throw EZIVuDFeException("Arquivo: " + NomeArquivo + " não encontrado");
  return CalcHash(static_cast<std::istream*>(&in), Digest, ModoSaida, Assina);
}

std::string TDFeSSL::CalcHMAC(const std::string& BinaryString, const std::string& AKey, TSSLDgst Digest,
                              TSSLHashOutput ModoSaida) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  // n receives the number of bytes written to out, which is the digest's size.
  if (!HMAC(DigestOpenSSL(Digest), AKey.data(), static_cast<int>(AKey.size()),
            reinterpret_cast<const unsigned char*>(BinaryString.data()), BinaryString.size(), out, &n))
    throw EZIVuDFeException("Erro ao calcular HMAC");
  return Saida(std::string(reinterpret_cast<char*>(out), n), ModoSaida);
}

bool TDFeSSL::ValidarHash(std::istream* AStream, TSSLDgst Digest, const std::string& Hash, bool Assinado) {
  if (!AStream || !*AStream) throw EZIVuDFeException("Stream inválido");
  AStream->clear();
  // The stream is only rewound, with no size check, so empty content reaches the back-end.
  AStream->seekg(0, std::ios::beg);
  return FSSLCryptClass->ValidarHash(*AStream, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const std::string& SourceString, TSSLDgst Digest, const std::string& Hash,
                          bool Assinado) {
  std::istringstream in(SourceString);
  return ValidarHash(&in, Digest, Hash, Assinado);
}

bool TDFeSSL::ValidarHash(const TStringList& AStringList, TSSLDgst Digest, const std::string& Hash,
                          bool Assinado) {
  return ValidarHash(TextoDaLista(AStringList), Digest, Hash, Assinado);
}

namespace {

// The XML declaration at the start of a document ("<?" up to the next "?>"), or empty.
std::string DeclaracaoXML(const std::string& xml) {
  const auto ini = xml.find("<?");
  if (ini == std::string::npos) return {};
  // Only a declaration that precedes the first element counts.
  const auto primeiro = xml.find('<');
  // The "<?xml" must be the first '<' in the text; a declaration after an element, or a "<?" that
  // isn't xml, gives empty. For example, "<?xml version=\"1.0\"?><a/>" yields everything up to and
  // including "?>".
  if (primeiro != ini || xml.compare(ini, 5, "<?xml") != 0) return {};
  const auto fim = xml.find("?>", ini);
  if (fim == std::string::npos) return {};
  return xml.substr(ini, fim + 2 - ini);
}

}  // namespace

std::string TDFeSSL::Assinar(const std::string& ConteudoXML, const std::string& docElement,
                             const std::string& infElement, const std::string& SignatureNode,
                             const std::string& SelectionNamespaces, const std::string& IdSignature,
                             const std::string& IdAttr) {
  const std::string declaracao = DeclaracaoXML(ConteudoXML);
  if (AntesDeAssinar) {
    std::string doc = ConteudoXML;
    // The hook gets a copy. If it changes the text, that text is returned as it is, and both the
    // signing back-end and the declaration repair are skipped.
    AntesDeAssinar(doc, docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature);
    if (doc != ConteudoXML) return doc;
  }
  TDFeAssinaturaParams p{docElement, infElement, SignatureNode, SelectionNamespaces, IdSignature, IdAttr};
  std::string res = FSSLXmlSignClass->Assinar(ConteudoXML, p);
  // Restores the input's declaration on the signed text: it is put in front if the back-end
  // dropped it, or swapped in if the back-end wrote a different one.
  if (!declaracao.empty()) {
    const std::string atual = DeclaracaoXML(res);
    if (atual.empty())
      res = declaracao + res;
    else if (atual != declaracao)
      res = declaracao + res.substr(res.find(atual) + atual.size());
  }
  return res;
}

bool TDFeSSL::AssinaturaConcorrente() const {
  // A hook forces serial signing; otherwise both back-ends must allow concurrency.
  return !AntesDeAssinar && FSSLCryptClass->AssinaturaConcorrente() && FSSLXmlSignClass->Concorrente();
}

bool TDFeSSL::ValidacaoConcorrente() const {
  return FSSLXmlSignClass->Concorrente();
}

bool TDFeSSL::Validar(const std::string& ConteudoXML, const std::string& ArqSchema, std::string& MsgErro) {
  MsgErro.clear();
  if (ArqSchema.empty()) throw EZIVuDFeException("Arquivo de Schema não especificado");
  std::error_code ec;
  // The schema must be a regular file, and the error message puts the path between CRLF lines.
  if (!std::filesystem::is_regular_file(ArqSchema, ec))
    throw EZIVuDFeException("Arquivo \r\n" + ArqSchema + "\r\nNão encontrado");
  return FSSLXmlSignClass->Validar(ConteudoXML, ArqSchema, MsgErro);
}

bool TDFeSSL::VerificarAssinatura(const std::string& ConteudoXML, std::string& MsgErro,
                                  const std::string& infElement, const std::string& SignatureNode,
                                  const std::string& SelectionNamespaces, const std::string& IdSignature,
                                  const std::string& IdAttr) {
  MsgErro.clear();
  // Verification passes no document element, only where the signed element and the signature are.
  TDFeAssinaturaParams p{"", infElement, SignatureNode, SelectionNamespaces, IdSignature, IdAttr};
  return FSSLXmlSignClass->VerificarAssinatura(ConteudoXML, MsgErro, p);
}

// ---------------------------------------------------------------------------------------------
// HTTPS send path: the HTTP back-end base, the facade's send with its lock and worker thread.

void TDFeSSLHttpClass::ConfigurarHTTP() {
  // Clears only the answer side; callers set the request fields before HTTPMethod.
  DataResp.clear();
  HTTPResultCode = 0;
  InternalErrorCode = 0;
}

void TDFeSSLHttpClass::HTTPMethod(const std::string& AMethod, const std::string& AURL) {
  // Execute reads Method and URL from these fields, so they are set first.
  Method = AMethod;
  URL = AURL;
  Execute();
}

std::string TDFeSSLHttpClass::Enviar(const std::string& ConteudoXML, const std::string& AURL,
                                     const std::string& AAuthorizationHeader, const std::string& AMimeType,
                                     const std::string& ASoapAction) {
  DataReq.clear();
  std::string metodo = "GET";
  // An empty body means GET; otherwise the request is a POST with the text as its body.
  if (!ConteudoXML.empty()) {
    metodo = "POST";
    DataReq = ConteudoXML;  // text is UTF-8 already
  }
  HeaderReq.Clear();
  if (!AAuthorizationHeader.empty()) HeaderReq.AddValue("Authorization", AAuthorizationHeader);
  SoapAction = ASoapAction;
  MimeType = AMimeType;
  bool falhou = false;
  // Exceptions and HTTP statuses outside 200 to 202 both end in one message with the internal
  // code, the HTTP code, the URL, the back-end's error text and the answer body.
  try {
    HTTPMethod(metodo, AURL);
  } catch (const std::exception&) {
    falhou = true;
  }
  const std::string corpo = DataResp;
  if (falhou || HTTPResultCode < 200 || HTTPResultCode > 202) {
    char buf[64];
    std::string msg = "Erro Interno: ";
    std::snprintf(buf, sizeof buf, "%d", InternalErrorCode);
    msg += buf;
    std::snprintf(buf, sizeof buf, "%d", HTTPResultCode);
    msg += std::string("\r\nErro HTTP: ") + buf + "\r\nURL: " + AURL;
    throw EZIVuDFeException(msg + "\r\n" + LastErrorDesc() + "\r\n" + corpo);
  }
  return corpo;
}

std::unique_ptr<TDFeSSLHttpClass> TDFeSSL::CriarSSLHttpClass(TSSLHttpLib v) {
  // Every HTTP back-end value runs the libcurl engine of the WinHTTP-style back-end.
  if (v == httpNone) return std::make_unique<TDFeSSLHttpClass>(*this);
  return std::make_unique<TDFeHttpWinHttp>(*this);
}

void TDFeSSL::HTTPMethod(const std::string& AMethod, const std::string& AURL) {
  FSSLHttpClass->HTTPMethod(AMethod, AURL);
}

std::string TDFeSSL::HTTPGet(const std::string& AURL) {
  // Only the body is cleared here; headers, MIME type and SOAP action stay as the last request
  // left them, and no lock is taken.
  FSSLHttpClass->DataReq.clear();
  FSSLHttpClass->HTTPMethod("GET", AURL);
  return FSSLHttpClass->DataResp;
}

std::string TDFeSSL::HTTPPost(const std::string& ADataToSend, const std::string& AURL) {
  FSSLHttpClass->DataReq = ADataToSend;
  FSSLHttpClass->HTTPMethod("POST", AURL);
  return FSSLHttpClass->DataResp;
}

// With aguardar, dropping every pointer lets each thread's destructor join its thread. Otherwise
// only threads whose Executar has returned are dropped, so their destructors don't block.
void TDFeSSL::RecolherThreads(bool aguardar) {
  auto& ts = FThreadsAbandonadas;
  if (aguardar) {
    ts.clear();  // each destructor waits for its (aborted) thread
    return;
  }
  ts.erase(std::remove_if(ts.begin(), ts.end(), [](const auto& t) { return t->Finalizado(); }), ts.end());
}

std::string TDFeSSL::Enviar(const std::string& ConteudoXML, const std::string& URL,
                            const std::string& AAuthorizationHeader, const std::string& AMimeType,
                            const std::string& ASoapAction) {
  // The certificate is loaded before any lock is taken, so a failed load surfaces as its own
  // exception.
  if (UseCertificateHTTP) CarregarCertificadoSeNecessario();
  const std::string mime = AMimeType.empty() ? "application/soap+xml; charset=utf-8" : AMimeType;
  // Each send sweeps the abandoned threads that have finished.
  RecolherThreads(false);
  // When TimeOutPorThread is false, the request runs on the facade's own back-end under FCS, so
  // sends take turns.
  if (!TimeOutPorThread()) {
    std::lock_guard<std::mutex> trava(FCS);
    return FSSLHttpClass->Enviar(ConteudoXML, URL, AAuthorizationHeader, mime, ASoapAction);
  }

  // The deadline counts whole seconds, the fraction dropped, but at least one: a time-out under
  // one second waits one second instead of giving up before the request is even sent. A time-out
  // of 0 (or less) keeps the library's own time-outs in the engine, so it sets no deadline here
  // either: the wait ends when the exchange ends.
  using Relogio = std::chrono::steady_clock;
  const int tempo = TimeOut();
  const bool comPrazo = tempo > 0;
  // For example, 5500 ms gives 5 s and 300 ms gives 1 s.
  const auto prazo = Relogio::now() + std::chrono::seconds(comPrazo ? std::max(1, tempo / 1000) : 0);
  // The thread gets its own new HTTP back-end of the same kind, so an abandoned exchange never
  // touches FSSLHttpClass. It still takes FCS inside, so it waits for any inline send.
  auto t = std::make_shared<TDFeSendThread>(this, mime, ASoapAction, URL, ConteudoXML,
                                            CriarSSLHttpClass(SSLHttpLib()));
  // Polled every 50 ms; without a deadline, the loop waits until the thread is done.
  while (!t->Terminado() && (!comPrazo || Relogio::now() < prazo))
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const bool pronto = t->Terminado();
  const std::string resposta = t->Resposta();
  const std::string erro = t->Erro();
  // The codes are copied into the facade's back-end so that callers reading them afterwards see
  // this exchange. An unfinished send gets HTTP code 0 and a fixed internal code.
  FSSLHttpClass->HTTPResultCode = pronto ? t->HTTPResultCode() : 0;
  FSSLHttpClass->InternalErrorCode = pronto ? t->InternalErrorCode() : 12002;
  if (!pronto) {
    // Parking the shared pointer keeps the thread object alive, so t.reset below doesn't block on
    // it; a finished thread is instead joined by that reset.
    t->Abort();
    FThreadsAbandonadas.push_back(t);
  }
  t.reset();
  // A thread error is reported ahead of an empty answer, and an empty answer is reported as a
  // time-out even when the thread finished.
  if (!erro.empty()) throw EZIVuDFeException("Erro na thread de envio: " + erro);
  if (resposta.empty()) throw EZIVuDFeException("Timeout - Não foi possível obter a resposta do servidor");
  return resposta;
}

TDFeSendThread::TDFeSendThread(TDFeSSL* ssl, const std::string& AMimeType, const std::string& ASoapAction,
                               const std::string& AURL, const std::string& AConteudoXML,
                               std::unique_ptr<TDFeSSLHttpClass> AHttpClass)
    : FSSL(ssl),
      FMimeType(AMimeType),
      FSoapAction(ASoapAction),
      FURL(AURL),
      FConteudoXML(AConteudoXML),
      FHttpClass(std::move(AHttpClass)) {
  // The check runs before the thread starts, so a throw leaves no thread running. The thread
  // begins only after every member is initialised.
  if (!ssl || AConteudoXML.empty() || AURL.empty() || !FHttpClass)
    throw EZIVuDFeException("TDFeSendThread, parâmetros inválidos");
  FThread = std::thread([this] { Executar(); });
}

TDFeSendThread::~TDFeSendThread() {
  // Joins, so destroying the object while its exchange runs blocks until the exchange ends.
  if (FThread.joinable()) FThread.join();
}

void TDFeSendThread::Executar() {
  std::string resposta, erro;
  try {
    // FCS is held for the whole exchange, so this thread takes turns with inline sends and with
    // settings switches.
    std::lock_guard<std::mutex> trava(FSSL->CS());
    {
      std::lock_guard<std::mutex> g(FMutex);
      // An abort that arrives before this point skips the exchange entirely. FEmExecucao, set
      // under FMutex, tells Abort to cancel the engine instead.
      if (FAbortado) {
        FTerminado = true;
        return;
      }
      FEmExecucao = true;
    }
    try {
      // Errors from the exchange are kept as text for the waiting caller and are never thrown
      // across the thread.
      resposta = FHttpClass->Enviar(FConteudoXML, FURL, "", FMimeType, FSoapAction);
    } catch (const std::exception& e) {
      erro = e.what();
    }
  } catch (const std::exception& e) {
    erro = e.what();
  }
  // The results and both codes are published together under FMutex, so readers never see a
  // half-updated set.
  std::lock_guard<std::mutex> g(FMutex);
  FEmExecucao = false;
  FResposta = resposta;
  FErro = erro;
  FHTTPResultCode = FHttpClass->HTTPResultCode;
  FInternalErrorCode = FHttpClass->InternalErrorCode;
  FTerminado = true;
}

bool TDFeSendThread::Terminado() const {
  std::lock_guard<std::mutex> g(FMutex);
  // Also true once an answer or an error is present.
  return FTerminado || !FResposta.empty() || !FErro.empty();
}

bool TDFeSendThread::Finalizado() const {
  std::lock_guard<std::mutex> g(FMutex);
  // Only FTerminado counts here; RecolherThreads uses it to drop threads whose Executar has
  // returned.
  return FTerminado;
}

std::string TDFeSendThread::Resposta() const {
  std::lock_guard<std::mutex> g(FMutex);
  return FResposta;
}

std::string TDFeSendThread::Erro() const {
  std::lock_guard<std::mutex> g(FMutex);
  return FErro;
}

int TDFeSendThread::HTTPResultCode() const {
  std::lock_guard<std::mutex> g(FMutex);
  return FHTTPResultCode;
}

int TDFeSendThread::InternalErrorCode() const {
  std::lock_guard<std::mutex> g(FMutex);
  return FInternalErrorCode;
}

void TDFeSendThread::Abort() {
  std::lock_guard<std::mutex> g(FMutex);
  // The flag is always set, but the engine is aborted only while an exchange is running; a thread
  // that hasn't started yet sees the flag and skips the exchange.
  FAbortado = true;
  if (FEmExecucao) FHttpClass->Abortar();
}
