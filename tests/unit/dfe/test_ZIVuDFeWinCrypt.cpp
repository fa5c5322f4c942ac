// The store back-end over PKCS#11: a SoftHSM2 token (removable slot: a hardware token, PIN
// 1234) and an NSS database (a software store, password dbpin123), both of the test PKI.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "DfeTeste.h"
#include "Xmlsec1Teste.h"
#include "ZIVuDFeException.h"
#include "ZIVuDFeSSL.h"
#include "ZIVuDFeWinCrypt.h"

using teste::Cert;
using teste::Mensagem;

namespace {

// Fixed library paths of the installed modules: one for the hardware-token emulator and one for
// the software certificate database.
const char* const kSoftHSM = "/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so";
const char* const kSoftokn = "/usr/lib/x86_64-linux-gnu/libsoftokn3.so";

// The config variable is set before the module is chosen, so the module sees the test token. An
// empty modulo selects the default module, as the proxy test shows.
void UsarSoftHSM(TDFeSSL& ssl, const std::string& modulo = kSoftHSM) {
  setenv("SOFTHSM2_CONF", teste::ConfSoftHSM().c_str(), 1);
  ssl.SetSSLCryptLib(cryWinCrypt);
  ssl.SetModuloPKCS11(modulo);
}

// Signs with the same key read from the PFX through the OpenSSL back-end; it is the reference that
// the token and database signatures must match.
std::string AssinaturaPFX(const std::string& dados) {
  TDFeSSL pfx;
  pfx.SetSSLCryptLib(cryOpenSSL);
  pfx.SetArquivoPFX(Cert("empresa.pfx"));
  pfx.SetSenha(teste::SenhaPFX());
  // With the last argument true, CalcHash returns the raw signature, 256 bytes for this key,
  // instead of a plain digest.
  return pfx.CalcHash(dados, dgstSHA256, outBinary, true);
}

}  // namespace

TEST(TDFeWinCrypt, ListingTheStoreLoadsNothing) {
  TDFeSSL ssl;
  UsarSoftHSM(ssl);
  // Listing reads only the store's metadata: the type stays unknown and no certificate is loaded.
  ssl.LerCertificadosStore();
  ASSERT_EQ(ssl.ListaCertificados().Count(), 1);
  const TDadosCertificado& d = ssl.ListaCertificados().Objects(0);
  EXPECT_EQ(d.NumeroSerie, "1A2B3C4D5E6F7081");
  EXPECT_EQ(d.CNPJ(), "12345678000195");
  EXPECT_EQ(d.Token, "EMPRESA");
  EXPECT_EQ(d.Tipo, tpcDesconhecido);  // the type is known only when loading
  EXPECT_FALSE(ssl.CertificadoLido());

  // The window's dialog receives the list and chooses; the choice is loaded.
  ssl.SetSenha("1234");
  int vistos = 0;
  // The callback gets the whole list and returns the chosen serial; that serial is loaded and also
  // returned by SelecionarCertificado as the callback wrote it.
  ssl.OnSelecionarCertificado = [&](TListaCertificados& l) {
    vistos = l.Count();
    return std::string("1a2b3c4d5e6f7081");
  };
  EXPECT_EQ(ssl.SelecionarCertificado(), "1a2b3c4d5e6f7081");
  EXPECT_EQ(vistos, 1);
  EXPECT_TRUE(ssl.CertificadoLido());
  EXPECT_EQ(ssl.NumeroSerie(), "1A2B3C4D5E6F7081");
  // An empty choice counts as cancelled, and the certificate loaded before is no longer loaded.
  ssl.OnSelecionarCertificado = [](TListaCertificados&) { return std::string(); };  // cancelled
  EXPECT_EQ(ssl.SelecionarCertificado(), "");
  EXPECT_FALSE(ssl.CertificadoLido());
}

TEST(TDFeWinCrypt, TokenCertificateBySerialSignsLikeThePfx) {
  // The PIN list is shared by the whole process, so it is emptied before each test that checks it.
  ListaPINsInformados().clear();
  TDFeSSL ssl;
  UsarSoftHSM(ssl);
  // Blanks and letter case are ignored, so the list entry below holds the upper-case serial
  // followed by a comma.
  ssl.SetNumeroSerie("1a 2b 3c 4d 5e 6f 70 81");  // typed in lower case with blanks
  ssl.SetSenha("1234");
  ssl.CarregarCertificado();
  // A certificate in a removable slot is typed A3; the database certificate further down is typed
  // A1.
  EXPECT_EQ(ssl.CertTipo(), tpcA3);  // removable slot
  EXPECT_EQ(ssl.CertRazaoSocial(), "EMPRESA TESTE LTDA");
  EXPECT_EQ(ListaPINsInformados(), "1A2B3C4D5E6F7081,");
  const std::string dados = "documento canônico";
  const std::string sig = ssl.CalcHash(dados, dgstSHA256, outBinary, true);
  EXPECT_EQ(sig.size(), 256u);
  // The token must hold the same private key as the PFX: PKCS#1 v1.5 signatures are deterministic,
  // so they are equal byte for byte.
  EXPECT_EQ(sig, AssinaturaPFX(dados));  // PKCS#1 v1.5 is deterministic: same key, same bytes
  EXPECT_TRUE(ssl.ValidarHash(dados, dgstSHA256, sig, true));
  EXPECT_EQ(ssl.CalcHash(std::string("x"), dgstSHA1, outBinary, true), [] {
    TDFeSSL p;
    p.SetSSLCryptLib(cryOpenSSL);
    p.SetArquivoPFX(Cert("empresa.pfx"));
    p.SetSenha(teste::SenhaPFX());
    return p.CalcHash(std::string("x"), dgstSHA1, outBinary, true);
  }());
  // Unloading takes the serial back out of the PIN list, leaving it empty.
  ssl.DescarregarCertificado();  // logs out and leaves the PIN list
  EXPECT_EQ(ListaPINsInformados(), "");
}

// The TLS key of a token certificate: an OpenSSL key object whose signing is done by the token,
// in both forms TLS uses, and which stops signing once the certificate is unloaded.
TEST(TDFeWinCrypt, TokenKeyObjectSignsThroughTheToken) {
  ListaPINsInformados().clear();
  TDFeSSL ssl;
  UsarSoftHSM(ssl);
  ssl.SetNumeroSerie("1A2B3C4D5E6F7081");
  ssl.SetSenha("1234");
  ssl.CarregarCertificado();
  // The key object belongs to the loaded certificate; its private operations are passed to the
  // token.
  EVP_PKEY* chave = ssl.SSLCryptClass().ChavePrivada();
  ASSERT_NE(chave, nullptr);
  // An empty restriction list means every TLS signature scheme is offered, RSA-PSS included.
  EXPECT_EQ(ssl.SSLCryptClass().AlgoritmosAssinaturaTLS(), "") << "SoftHSM offers raw RSA: PSS works";
  // X509_get0_pubkey lends the key without a new reference, so it is never freed here.
  EVP_PKEY* publica = X509_get0_pubkey(ssl.SSLCryptClass().CertificadoX509());
  const std::string dados = "handshake transcript";
  // Two-pass EVP_DigestSign: the first call with a null buffer reports the largest length, the
  // second writes the signature, and resize keeps the bytes actually written. PSS uses a salt as
  // long as the digest.
  auto assinar = [&](EVP_PKEY* k, int padding, std::string& sig) {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_PKEY_CTX* pctx = nullptr;
    std::size_t n = 0;
    bool ok = EVP_DigestSignInit(md, &pctx, EVP_sha256(), nullptr, k) == 1 &&
              EVP_PKEY_CTX_set_rsa_padding(pctx, padding) == 1 &&
              (padding != RSA_PKCS1_PSS_PADDING ||
               EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, RSA_PSS_SALTLEN_DIGEST) == 1) &&
              EVP_DigestSign(md, nullptr, &n, reinterpret_cast<const unsigned char*>(dados.data()),
                             dados.size()) == 1;
    sig.assign(n, '\0');
    ok = ok && EVP_DigestSign(md, reinterpret_cast<unsigned char*>(sig.data()), &n,
                              reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) == 1;
    sig.resize(n);
    EVP_MD_CTX_free(md);
    // Clears the OpenSSL error queue left by an expected failure, so later checks in this thread
    // do not see it.
    ERR_clear_error();
    return ok;
  };
  // Checks with the public key taken from the certificate, so the token plays no part in
  // verification.
  auto verificar = [&](int padding, const std::string& sig) {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    EVP_PKEY_CTX* pctx = nullptr;
    const bool ok = EVP_DigestVerifyInit(md, &pctx, EVP_sha256(), nullptr, publica) == 1 &&
                    EVP_PKEY_CTX_set_rsa_padding(pctx, padding) == 1 &&
                    EVP_DigestVerify(md, reinterpret_cast<const unsigned char*>(sig.data()), sig.size(),
                                     reinterpret_cast<const unsigned char*>(dados.data()), dados.size()) == 1;
    EVP_MD_CTX_free(md);
    return ok;
  };
  for (int padding : {RSA_PKCS1_PADDING, RSA_PKCS1_PSS_PADDING}) {
    SCOPED_TRACE(padding);
    std::string sig;
    ASSERT_TRUE(assinar(chave, padding, sig));
    EXPECT_EQ(sig.size(), 256u);
    EXPECT_TRUE(verificar(padding, sig));
    // Only PKCS#1 v1.5 is compared with the PFX signature; PSS adds a random salt, so its bytes
    // differ on each call.
    if (padding == RSA_PKCS1_PADDING) {
      EXPECT_EQ(sig, AssinaturaPFX(dados));
    }
  }
  // A TLS context may still hold the key after the certificate is unloaded: it no longer signs.
  ASSERT_EQ(EVP_PKEY_up_ref(chave), 1);
  ssl.DescarregarCertificado();
  std::string sig;
  EXPECT_FALSE(assinar(chave, RSA_PKCS1_PADDING, sig));
  EVP_PKEY_free(chave);
}

TEST(TDFeWinCrypt, PinAndSerialFailures) {
  ListaPINsInformados().clear();
  TDFeSSL ssl;
  UsarSoftHSM(ssl);
  ssl.SetNumeroSerie("1A2B3C4D5E6F7081");
  // A wrong PIN is rejected with a fixed message and then cleared from Senha, so it is not tried
  // again, and the serial does not enter the PIN list.
  ssl.SetSenha("9999");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "O cartão não pode ser acessado porque o PIN errado foi apresentado.");
  EXPECT_EQ(ssl.Senha(), "");  // not tried again
  EXPECT_FALSE(ssl.CertificadoLido());
  EXPECT_EQ(ListaPINsInformados(), "");
  // Without a PIN the certificate loads; signing asks for it.
  ssl.CarregarCertificado();
  EXPECT_EQ(Mensagem([&] { ssl.CalcHash(std::string("x"), dgstSHA256, outBinary, true); }),
            "PIN do Certificado não informado");
  // The message names the serial as it was set.
  ssl.SetNumeroSerie("ABCDEF");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }), "Certificado Série: \"ABCDEF\", não encontrado!");
  EXPECT_EQ(
      MensagemErroPIN(0xA4),  // CKR_PIN_LOCKED
      "O cartão não pode ser acessado porque o número máximo de tentativas de entrada de PIN foi atingido");
  // A code with no message of its own is printed as eight hexadecimal digits: 0x05 gives
  // "00000005".
  EXPECT_EQ(MensagemErroPIN(0x05), "Falha ao Definir PIN do Certificado. Erro: 00000005");
  ssl.SetModuloPKCS11("/nao/existe.so");
  // rfind with position 0 checks only that the message starts with this text; the rest of the
  // message varies.
  EXPECT_EQ(Mensagem([&] {
              ssl.LerCertificadosStore();
            }).rfind("TDFeWinCrypt. Erro ao abrir StoreName: My Location: 2 - ", 0),
            0u);
}

TEST(TDFeWinCrypt, XmlSignedOnTheTokenVerifies) {
  TDFeSSL ssl;
  UsarSoftHSM(ssl);
  ssl.SetSSLXmlSignLib(xsLibXml2);
  ssl.SSLDgst = dgstSHA256;
  ssl.SetNumeroSerie("1A2B3C4D5E6F7081");
  ssl.SetSenha("1234");
  const std::string xml =
      teste::LerArquivo(std::filesystem::path(TAVO_SOURCE_DIR) / "tests/fixtures/security/R1000.xml");
  // Signs the element carrying the "id" attribute with the token key; the second string given to
  // xmlsec1 names that element in its namespace.
  const std::string assinado = ssl.Assinar(xml, "Reinf", "evtInfoContri", "", "", "", "id");
  const auto r = teste::VerificarComXmlsec1(
      assinado, "http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/v1_05_01:evtInfoContri");
  EXPECT_EQ(r.codigo, 0) << r.err;
}

TEST(TDFeWinCrypt, DefaultModuleIsTheProxyWhichSeesRegisteredTokens) {
  TDFeSSL ssl;
  // An empty module path selects the proxy, whose library name appears in Versao().
  UsarSoftHSM(ssl, "");
  EXPECT_NE(ssl.SSLCryptClass().Versao().find("p11-kit-proxy.so"), std::string::npos);
  ssl.LerCertificadosStore();
  bool achou = false;
  // The proxy can list certificates from other registered tokens, so the test only looks for the
  // serial anywhere in the list.
  for (const auto& d : ssl.ListaCertificados()) achou = achou || d.NumeroSerie == "1A2B3C4D5E6F7081";
  EXPECT_TRUE(achou) << "o token SoftHSM (registrado no p11-kit) não apareceu pelo proxy";
}

TEST(TDFeWinCrypt, NssDatabaseAsSoftwareStore) {
  ListaPINsInformados().clear();
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryWinCrypt);
  ssl.SetModuloPKCS11(kSoftokn);
  // The parameters point the module at the test database folder and open it read-only.
  ssl.SetParamsPKCS11("configdir='sql:" + Cert("nssdb") +
                      "' certPrefix='' keyPrefix='' secmod='secmod.db' flags=readOnly");
  ssl.SetNumeroSerie("1A2B3C4D5E6F7081");
  ssl.SetSenha("dbpin123");
  ssl.CarregarCertificado();
  EXPECT_EQ(ssl.CertTipo(), tpcA1);
  // A software store gives an A1 certificate, which does not enter the PIN list.
  EXPECT_EQ(ListaPINsInformados(), "");  // only hardware certificates enter the PIN list
  EXPECT_EQ(ssl.CalcHash(std::string("abc"), dgstSHA256, outBinary, true), AssinaturaPFX("abc"));
}

TEST(TDFeWinCrypt, PfxSourceWorksInTheStoreBackEnd) {
  TDFeSSL ssl;
  ssl.SetSSLCryptLib(cryWinCrypt);
  ssl.SetArquivoPFX(Cert("empresa-legacy.pfx"));
  ssl.SetSenha("errada");
  // A wrong password fails with the message of PFXDataToCertContextWinApi.
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "PFXDataToCertContextWinApi: Senha informada está errada");
  // The file is set again before the correct password; CertTipo is then read with no explicit load
  // call before it.
  ssl.SetArquivoPFX(Cert("empresa-legacy.pfx"));
  ssl.SetSenha(teste::SenhaPFX());
  EXPECT_EQ(ssl.CertTipo(), tpcA1);
  EXPECT_EQ(ssl.CalcHash(std::string("abc"), dgstSHA256, outBinary, true), AssinaturaPFX("abc"));
  // Data that is not a PFX fails with a message of its own, separate from the wrong-password one.
  ssl.SetDadosPFX("lixo");
  EXPECT_EQ(Mensagem([&] { ssl.CarregarCertificado(); }),
            "PFXDataToCertContextWinApi: DadosPFX informado não são válidos");
}
