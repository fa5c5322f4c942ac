// Mutual TLS with a certificate whose key lives on a PKCS#11 token (the SoftHSM2 token of the
// test PKI, PIN 1234): the handshake's signature is made by the token, over TLS 1.3 and
// TLS 1.2, also for a token that offers only PKCS#1 v1.5 signing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <unistd.h>

#include <cstdlib>

#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "DfeTeste.h"
#include "ServidorTeste.h"
#include "ZIVuDFeHttpWinApi.h"
#include "ZIVuDFeSSL.h"

using ::testing::HasSubstr;

namespace {

const char* const kSoftHSM = "/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so";
const std::string kEnvelope = "<soapenv:Envelope><soapenv:Body><lote/></soapenv:Body></soapenv:Envelope>";

// The token as the tests see it: every mechanism, or PKCS#1 v1.5 only (no raw RSA, no PSS).
// SoftHSM reads its configuration when the module is initialised, which happens again once
// the last user of the module is gone (each test's facade).
void UsarToken(bool somentePKCS1) {
  // SoftHSM 2.6 ignores the first name after "-": a harmless one goes first.
  const std::string conf = somentePKCS1
                               ? teste::ConfSoftHSM(
                                     "-CKM_MD5_RSA_PKCS,CKM_RSA_X_509,CKM_RSA_PKCS_PSS,"
                                     "CKM_SHA1_RSA_PKCS_PSS,CKM_SHA256_RSA_PKCS_PSS,CKM_SHA384_RSA_PKCS_PSS,"
                                     "CKM_SHA512_RSA_PKCS_PSS")
                               : teste::ConfSoftHSM();
  setenv("SOFTHSM2_CONF", conf.c_str(), 1);
}

// The facade as the program configures a store certificate: the token's certificate chosen by
// serial number, its PIN as the password.
void ConfigurarToken(TDFeSSL& ssl, const std::string& pin = "1234") {
  ssl.SetSSLCryptLib(cryWinCrypt);
  ssl.SetSSLHttpLib(httpWinHttp);
  ssl.SetModuloPKCS11(kSoftHSM);
  ssl.SetNumeroSerie("1A2B3C4D5E6F7081");
  ssl.SetSenha(pin);
  ssl.Ajustes().Transporte.ArquivoCA = teste::Cert("ca.crt");
  ssl.Ajustes().Transporte.CAsDoSistema = false;
}

// The service: the test server certificate; client certificates of the test CA (which issued the
// token's certificate) are required.
TServidorTeste::Opcoes OpcoesServidor(int versaoMin, int versaoMax) {
  TServidorTeste::Opcoes o;
  o.CertPEM = teste::Cert("server.crt");
  o.ChavePEM = teste::Cert("server.key");
  o.CAClientes = teste::Cert("ca.crt");
  o.VersaoMin = versaoMin;
  o.VersaoMax = versaoMax;
  return o;
}

TRespostaTeste Eco(const TRequisicaoCapturada& r) {
  TRespostaTeste resp;
  resp.Corpo = r.VersaoTLS + " " + r.ClienteSubject;
  return resp;
}

}  // namespace

TEST(ZIVuDFeChaveToken, MutualTlsSignsWithTheTokenKey) {
  struct Caso {
    const char* nome;
    bool somentePKCS1;
    int min, max;
    const char* versao;  // TLS version agreed; null: the handshake must fail
  };
  const Caso casos[] = {
      {"TLS 1.3 (RSA-PSS as raw RSA on the token)", false, TLS1_3_VERSION, TLS1_3_VERSION, "TLSv1.3"},
      {"TLS 1.2", false, TLS1_2_VERSION, TLS1_2_VERSION, "TLSv1.2"},
      {"PKCS#1-only token: held to TLS 1.2", true, TLS1_2_VERSION, TLS1_3_VERSION, "TLSv1.2"},
      {"PKCS#1-only token against a TLS 1.3-only server", true, TLS1_3_VERSION, TLS1_3_VERSION, nullptr},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    UsarToken(c.somentePKCS1);
    TServidorTeste srv(OpcoesServidor(c.min, c.max), Eco);
    TDFeSSL ssl;
    ConfigurarToken(ssl);
    if (c.versao) {
      std::string resposta;
      EXPECT_EQ(
          teste::Mensagem([&] { resposta = ssl.Enviar(kEnvelope, srv.URL("/"), "", "text/xml", "acao"); }),
          "(sem exceção)");
      EXPECT_THAT(resposta, HasSubstr(c.versao));
      EXPECT_THAT(resposta, HasSubstr("CN=EMPRESA TESTE LTDA:12345678000195"));
      EXPECT_EQ(ssl.CertTipo(), tpcA3);
      // Another exchange on a new connection signs again through the same session.
      srv.Parar();
      TServidorTeste srv2(OpcoesServidor(c.min, c.max), Eco);
      EXPECT_THAT(ssl.Enviar(kEnvelope, srv2.URL("/"), "", "text/xml", "acao"), HasSubstr(c.versao));
    } else {
      EXPECT_THAT(teste::Mensagem([&] { ssl.Enviar(kEnvelope, srv.URL("/"), "", "text/xml", "acao"); }),
                  HasSubstr("Erro Interno: "));
      EXPECT_TRUE(srv.Requisicoes().empty());
    }
  }
}
