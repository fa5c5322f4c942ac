// The configuration tree with a component-like owner holding a real security facade.
#include <gtest/gtest.h>

#include <filesystem>

#include "CertificadosTeste.h"
#include "DfeTeste.h"
#include "PastaTemporaria.h"
#include "ZIVuDFeConfiguracoes.h"
#include "ZIVuDFeException.h"

namespace fs = std::filesystem;

namespace {

using teste::TDono;

}  // namespace

// SetSSLLib acts as a preset that sets the crypt, HTTP and XML-signing libraries together and
// passes them to the owner's facade.
TEST(TConfiguracoes, SSLLibPresetsAndRecomputation) {
  TDono dono;
  TConfiguracoes c(&dono);
  c.Geral().SetSSLLib(libWinCrypt);
  EXPECT_EQ(c.Geral().SSLCryptLib(), cryWinCrypt);
  EXPECT_EQ(c.Geral().SSLHttpLib(), httpWinHttp);
  EXPECT_EQ(c.Geral().SSLXmlSignLib(), xsLibXml2);
  EXPECT_EQ(dono.ssl.SSLCryptClass().ClassName(), "TDFeWinCrypt");
  EXPECT_EQ(dono.ssl.SSLXmlSignLib(), xsLibXml2);
  // Changing only the HTTP library breaks the WinCrypt preset, so SSLLib reads libCustom; putting
  // WinHttp back makes the three match again and SSLLib returns to libWinCrypt.
  c.Geral().SetSSLHttpLib(httpWinINet);
  EXPECT_EQ(c.Geral().SSLLib(), libCustom);
  c.Geral().SetSSLHttpLib(httpWinHttp);
  EXPECT_EQ(c.Geral().SSLLib(), libWinCrypt);
  c.Geral().SetSSLLib(libOpenSSL);
  EXPECT_EQ(dono.ssl.SSLCryptLib(), cryOpenSSL);
  // A refused back-end leaves the previous value in the configuration and the facade.
  EXPECT_THROW(c.Geral().SetSSLCryptLib(cryCapicom), EZIVuDFeException);
  EXPECT_EQ(c.Geral().SSLCryptLib(), cryOpenSSL);
  EXPECT_EQ(dono.ssl.SSLCryptLib(), cryOpenSSL);
  // libNone also takes the facade's crypt back-end down to cryNone.
  c.Geral().SetSSLLib(libNone);
  EXPECT_EQ(c.Geral().SSLLib(), libNone);
  EXPECT_EQ(dono.ssl.SSLCryptLib(), cryNone);
}

TEST(TConfiguracoes, TheOwnersFacadeReadsTheConfigurationsSettings) {
  TDono dono;
  {
    // The configuration gets its own scope so that the end of the test can check what the facade
    // reads once the configuration is destroyed.
    TConfiguracoes c(&dono);
    c.Geral().SetSSLLib(libOpenSSL);
    c.Certificados().SetDadosPFX("dados");
    // The serial number is stored without spaces and in upper case, so 1a 2b 3c becomes 1A2B3C,
    // and setting it clears the PFX data set just before.
    c.Certificados().SetNumeroSerie("1a 2b 3c");
    EXPECT_EQ(c.Certificados().NumeroSerie(), "1A2B3C");
    EXPECT_EQ(c.Certificados().DadosPFX(), "");  // one source at a time
    c.WebServices().SetTimeOut(9000);
    c.WebServices().SetProxyPass("segredo");
    // Settings made on the configuration can be read through the owner's facade at once, with no
    // further call.
    EXPECT_EQ(dono.ssl.NumeroSerie(), "1A2B3C");
    EXPECT_EQ(dono.ssl.TimeOut(), 9000);
    EXPECT_EQ(dono.ssl.ProxyPass(), "segredo");
    // What the facade is told lands in the configuration too (reinfctl sets the certificate there).
    dono.ssl.SetArquivoPFX(teste::Cert("empresa.pfx"));
    EXPECT_EQ(c.Certificados().ArquivoPFX(), teste::Cert("empresa.pfx"));
    // Setting the file through the facade clears the serial number, because only one certificate
    // source is kept.
    EXPECT_EQ(c.Certificados().NumeroSerie(), "");

    // A change made through the configuration unloads the facade's certificate; the same
    // password again does not.
    c.Certificados().SetSenha(teste::SenhaPFX());
    dono.ssl.CarregarCertificado();
    c.Certificados().SetSenha(teste::SenhaPFX());
    EXPECT_TRUE(dono.ssl.CertificadoLido());
    c.Certificados().SetSenha("outra");
    EXPECT_FALSE(dono.ssl.CertificadoLido());

    // Assign goes through the setters: the other owner's back-end and password follow.
    TDono outroDono;
    TConfiguracoes copia(&outroDono);
    copia.Assign(c);
    EXPECT_EQ(outroDono.ssl.SSLCryptClass().ClassName(), "TDFeOpenSSL");
    EXPECT_EQ(outroDono.ssl.Senha(), "outra");
    EXPECT_EQ(outroDono.ssl.TimeOut(), 9000);
    EXPECT_EQ(copia.Geral().SSLLib(), libOpenSSL);
  }
  // The configuration ended: the facade reads settings of its own again, with the base back-ends.
  EXPECT_EQ(dono.ssl.TimeOut(), 5000);
  EXPECT_EQ(dono.ssl.ArquivoPFX(), "");
  // TDFeSSLCryptClass is the base class the facade reports when no back-end is chosen.
  EXPECT_EQ(dono.ssl.SSLCryptClass().ClassName(), "TDFeSSLCryptClass");
}

TEST(TConfiguracoes, TransportSettingsRoundTripThroughTheIni) {
  TConfiguracoes c;
  EXPECT_TRUE(c.WebServices().VerificarCertificadoServidor());  // verification is on by default
  EXPECT_TRUE(c.WebServices().CAsDoSistema());
  EXPECT_EQ(c.WebServices().ArquivoCA(), "");
  c.WebServices().SetVerificarCertificadoServidor(false);
  c.WebServices().SetArquivoCA("/etc/tavo/icp-brasil.pem");
  c.WebServices().SetCAsDoSistema(false);
  c.WebServices().SetTimeOut(750);
  c.WebServices().SetTimeOutPorThread(true);
  c.WebServices().SetSSLType(LT_TLSv1_3);
  c.WebServices().SetProxyHost("proxy.local");
  c.WebServices().SetProxyPort("3128");
  c.WebServices().SetProxyUser("usuario");
  c.WebServices().SetProxyPass("segredo");

  // Saved and read back into another configuration.
  TMemIniFile ini;
  // GravarIni writes the WebServices settings and leaves out the proxy password, so after the
  // read-back every setting matches except ProxyPass, which comes back empty.
  c.WebServices().GravarIni(ini);
  EXPECT_EQ(ini.GetText().find("segredo"), std::string::npos) << "the proxy password stays out of the file";
  TDono dono;
  TConfiguracoes lida(&dono);
  TMemIniFile texto;
  // A second ini built only from the written text shows that the text alone carries the settings.
  texto.SetText(ini.GetText());
  lida.WebServices().LerIni(texto);
  TWebServicesConf& w = lida.WebServices();
  EXPECT_FALSE(w.VerificarCertificadoServidor());
  EXPECT_EQ(w.ArquivoCA(), "/etc/tavo/icp-brasil.pem");
  EXPECT_FALSE(w.CAsDoSistema());
  EXPECT_EQ(w.TimeOut(), 750);
  EXPECT_TRUE(w.TimeOutPorThread());
  EXPECT_EQ(w.SSLType(), LT_TLSv1_3);
  EXPECT_EQ(w.ProxyHost(), "proxy.local");
  EXPECT_EQ(w.ProxyPort(), "3128");
  EXPECT_EQ(w.ProxyUser(), "usuario");
  EXPECT_EQ(w.ProxyPass(), "");

  // Missing keys and an unknown protocol number keep what is set; Assign copies the settings.
  TConfiguracoes outra;
  TMemIniFile parcial;
  // SSLType=99 is no known protocol, so SSLType keeps LT_all; the missing keys leave verification
  // on and TimeOut at 5000.
  parcial.SetText("[WebServices]\nArquivoCA=/tmp/ca.pem\nSSLType=99\n");
  outra.WebServices().LerIni(parcial);
  EXPECT_TRUE(outra.WebServices().VerificarCertificadoServidor());
  EXPECT_EQ(outra.WebServices().ArquivoCA(), "/tmp/ca.pem");
  EXPECT_EQ(outra.WebServices().SSLType(), LT_all);
  EXPECT_EQ(outra.WebServices().TimeOut(), 5000);
  // Unlike the ini, Assign also carries the proxy password across.
  outra.Assign(c);
  EXPECT_FALSE(outra.WebServices().VerificarCertificadoServidor());
  EXPECT_EQ(outra.WebServices().ArquivoCA(), "/etc/tavo/icp-brasil.pem");
  EXPECT_FALSE(outra.WebServices().CAsDoSistema());
  EXPECT_EQ(outra.WebServices().ProxyPass(), "segredo");
}

TEST(TConfiguracoes, SimpleRules) {
  TConfiguracoes c;
  EXPECT_EQ(c.WebServices().UFCodigo(), 35);
  c.WebServices().SetUF("RJ");
  EXPECT_EQ(c.WebServices().UFCodigo(), 33);
  // An unknown code, a lower-case code and an empty string are each ignored, so RJ stays.
  for (const char* uf : {"XX", "rj", ""}) {
    c.WebServices().SetUF(uf);
    EXPECT_EQ(c.WebServices().UF(), "RJ");
  }
  EXPECT_EQ(c.Geral().FormatoAlerta(), TGeralConf::FormatoAlertaPadrao);
  // The text sem campos is refused and the default stays, while %MSG% is accepted.
  c.Geral().SetFormatoAlerta("sem campos");
  EXPECT_EQ(c.Geral().FormatoAlerta(), TGeralConf::FormatoAlertaPadrao);
  c.Geral().SetFormatoAlerta("%MSG%");
  EXPECT_EQ(c.Geral().FormatoAlerta(), "%MSG%");
  // Zero attempts becomes 5, and an interval of 10 becomes 1000.
  c.WebServices().SetTentativas(0);
  EXPECT_EQ(c.WebServices().Tentativas(), 5);
  c.WebServices().SetIntervaloTentativas(10);
  EXPECT_EQ(c.WebServices().IntervaloTentativas(), 1000);
  // Separating by day turns on separating by month, and turning month off turns day off as well.
  c.Arquivos().SetSepararPorDia(true);
  EXPECT_TRUE(c.Arquivos().SepararPorMes());
  c.Arquivos().SetSepararPorMes(false);
  EXPECT_FALSE(c.Arquivos().SepararPorDia());
  // A free-standing configuration does not complete paths.
  EXPECT_EQ(c.Arquivos().PathSalvar(), "");
}

TEST(TConfiguracoes, PathsAndFolders) {
  TDono dono;
  TConfiguracoes c(&dono);
  // With an owner, paths left empty are built from the application folder.
  EXPECT_EQ(c.Arquivos().PathSalvar(), TConfiguracoes::ApplicationPath() + "Docs/");
  EXPECT_EQ(c.Arquivos().PathSchemas(), TConfiguracoes::ApplicationPath() + "Schemas/");
  EXPECT_EQ(c.Arquivos().IniServicos(), TConfiguracoes::ApplicationPath() + "ZIVuServicos.ini");

  const teste::PastaTemporaria temporaria("dfe-docs");
  const fs::path base = temporaria.Caminho() / "docs";
  // The surrounding spaces are trimmed and a trailing slash is added; by the time GetPath has run,
  // the folder exists on disk.
  c.Arquivos().SetPathSalvar("  " + base.string() + "  ");
  const std::string salvar = c.Arquivos().PathSalvar();
  EXPECT_EQ(salvar, base.string() + "/");
  EXPECT_EQ(c.Arquivos().GetPath("", "Reinf"), salvar);
  EXPECT_TRUE(fs::is_directory(base));

  const TDateTime data = EncodeDateTime(2021, 3, 5);
  c.Arquivos().SetSepararPorMes(true);
  // Separating by month adds year and month as yyyymm, so 2021-03-05 gives 202103, and that folder
  // is created.
  EXPECT_EQ(c.Arquivos().GetPath("", "Reinf", "", "", data), salvar + "202103");
  EXPECT_TRUE(fs::is_directory(salvar + "202103"));
  // The order was fixed at the first call: later flags no longer change it.
  c.Arquivos().SepararPorCNPJ = true;
  EXPECT_EQ(c.Arquivos().GetPath("", "Reinf", "12.345.678/0001-95", "", data), salvar + "202103");

  TConfiguracoes d(&dono);
  d.Arquivos().SetPathSalvar(base.string());
  d.Arquivos().SepararPorCNPJ = true;
  d.Arquivos().SepararPorModelo = true;
  d.Arquivos().SepararPorAno = true;
  d.Arquivos().SetSepararPorDia(true);
  d.Arquivos().AdicionarLiteral = true;
  // With every flag set, the parts come in this order: CNPJ digits, model, year, month, day, then
  // the model again as a literal; 12.345.678/0001-95 becomes 12345678000195.
  EXPECT_EQ(d.Arquivos().GetPath("", "Reinf", "12.345.678/0001-95", "", data),
            salvar + "12345678000195/Reinf/2021/03/05/Reinf");
  // Without a CNPJ the loaded certificate's is used.
  dono.ssl.SetSSLCryptLib(cryOpenSSL);
  dono.ssl.SetArquivoPFX(teste::Cert("san.pfx"));
  dono.ssl.SetSenha(teste::SenhaPFX());
  // A non-empty first argument takes the place of the save folder, and the CNPJ 11222333000181
  // comes from the certificate in san.pfx.
  EXPECT_EQ(d.Arquivos().GetPath(salvar + "x", "", "", "", data),
            salvar + "x/11222333000181/Reinf/2021/03/05/");
}
