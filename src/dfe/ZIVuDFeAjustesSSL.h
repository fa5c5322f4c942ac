// The certificate and transport settings of the security facade, held in one value. A
// component's configuration owns it (Geral, Certificados and WebServices read and write it there)
// and the component's facade reads it; a facade without a component holds its own. Nothing is
// copied between configuration and facade, so the two cannot drift apart.
#pragma once

#include <string>

#include "ZIVuDFeSenha.h"

enum TSSLLib { libNone, libOpenSSL, libCapicom, libCapicomSoap, libWinCrypt, libCustom };
enum TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };
enum TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_TLSv1_3, LT_SSHv2 };

// Serial number as typed by a user: blanks removed, upper case.
std::string NormalizarNumeroSerie(const std::string& v);

// Where the certificate comes from (a PFX as a file, as data or by address, or a store certificate
// by serial number), its password or token PIN, and the PKCS#11 store. One source at a time:
// setting a source to a non-empty value clears the competing ones. Each setter returns whether
// anything changed, since a loaded certificate is then stale.
class TDFeAjustesCertificado {
 public:
  const std::string& ArquivoPFX() const { return FArquivoPFX; }
  bool SetArquivoPFX(const std::string& v);  // clears NumeroSerie and DadosPFX
  const std::string& DadosPFX() const { return FDadosPFX; }
  bool SetDadosPFX(const std::string& v);  // clears ArquivoPFX, URLPFX and NumeroSerie
  // With ArquivoPFX naming the local copy of the download.
  const std::string& URLPFX() const { return FURLPFX; }
  bool SetURLPFX(const std::string& v);  // clears NumeroSerie and DadosPFX
  // Normalised (NormalizarNumeroSerie); clears ArquivoPFX, DadosPFX and URLPFX.
  const std::string& NumeroSerie() const { return FNumeroSerie; }
  bool SetNumeroSerie(const std::string& v);
  // Held scrambled; the getter gives the clear value. The same password again changes nothing.
  std::string Senha() const { return FSenha.Get(); }
  bool SetSenha(const std::string& v) { return FSenha.Set(v); }
  // The PKCS#11 module of the store (empty: the p11-kit proxy, which gathers every registered
  // module) and its initialisation string (an NSS database: "configdir='sql:/path' certPrefix=''
  // keyPrefix='' secmod='secmod.db' flags=readOnly").
  const std::string& ModuloPKCS11() const { return FModuloPKCS11; }
  bool SetModuloPKCS11(const std::string& v);
  const std::string& ParamsPKCS11() const { return FParamsPKCS11; }
  bool SetParamsPKCS11(const std::string& v);

 private:
  std::string FArquivoPFX, FDadosPFX, FURLPFX, FNumeroSerie, FModuloPKCS11, FParamsPKCS11;
  TDFeSenha FSenha;
};

// The HTTPS transport.
struct TDFeAjustesTransporte {
  TSSLType SSLType = LT_all;
  std::string ProxyHost, ProxyPort, ProxyUser;
  TDFeSenha ProxyPass;  // a password: held scrambled like the certificate's
  int TimeOut = 5000;   // milliseconds
  bool TimeOutPorThread = false;
  // Verification of the service's certificate and host name (on by default; switching it off is
  // for a lab and is logged). ArquivoCA names a PEM bundle trusted besides the system store
  // (where the ICP-Brasil chain goes); CAsDoSistema false trusts the bundle only.
  bool VerificarCertificadoServidor = true;
  std::string ArquivoCA;
  bool CAsDoSistema = true;
};

struct TDFeAjustesSSL {
  // The three back-ends. The facade writes these when it has built the back-end (it may refuse
  // a value); a configuration without a component stores them as given.
  TSSLCryptLib SSLCryptLib = cryNone;
  TSSLHttpLib SSLHttpLib = httpNone;
  TSSLXmlSignLib SSLXmlSignLib = xsNone;
  TDFeAjustesCertificado Certificado;
  TDFeAjustesTransporte Transporte;
};
