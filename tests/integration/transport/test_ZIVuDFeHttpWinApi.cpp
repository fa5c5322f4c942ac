// The facade's send path over the HTTP back-end: the company PFX presented over mutual TLS,
// success and composed errors, the send lock, the worker-thread mode with its deadline and the
// plain download calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CertificadosTeste.h"
#include "ServidorTeste.h"
#include "ZIVuDFeHttpWinApi.h"
#include "ZIVuDFeSSL.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// A server as the service: TLS with the test certificate, client certificate required.
TServidorTeste::Opcoes OpcoesServico() {
  TServidorTeste::Opcoes o;
  o.CertPEM = teste::Cert("server.crt");
  o.ChavePEM = teste::Cert("server.key");
  o.CAClientes = teste::Cert("ca.crt");
  return o;
}

// The facade as the program configures it for a PFX: OpenSSL crypto, WinHTTP-style HTTP.
void Configurar(TDFeSSL& ssl) {
  ssl.SetSSLCryptLib(cryOpenSSL);
  ssl.SetSSLHttpLib(httpWinHttp);
  ssl.SetArquivoPFX(teste::Cert("empresa.pfx"));
  ssl.SetSenha(teste::SenhaPFX());
  ssl.Ajustes().Transporte.ArquivoCA = teste::Cert("ca.crt");
  // Loading the system store per connection is slow under the sanitizers.
  ssl.Ajustes().Transporte.CAsDoSistema = false;
}

std::string Erro(const std::function<void()>& f) {
  try {
    f();
  } catch (const EZIVuDFeException& e) {
    return e.what();
  }
  return {};
}

const std::string kEnvelope = "<soapenv:Envelope><soapenv:Body><lote/></soapenv:Body></soapenv:Envelope>";
const std::string kAcao = "http://sped.fazenda.gov.br/RecepcaoLoteReinf/ReceberLoteEventos";

}  // namespace

TEST(ZIVuDFeHttpWinApi, EveryHttpChoiceSelectsTheLibcurlBackEnd) {
  TDFeSSL ssl;
  EXPECT_EQ(ssl.SSLHttpClass().ClassName(), "TDFeSSLHttpClass");
  for (TSSLHttpLib v : {httpWinINet, httpWinHttp, httpOpenSSL, httpIndy}) {
    ssl.SetSSLHttpLib(v);
    EXPECT_EQ(ssl.SSLHttpClass().ClassName(), "TDFeHttpWinHttp") << v;
  }
  ssl.SetSSLHttpLib(httpNone);
  EXPECT_EQ(ssl.SSLHttpClass().ClassName(), "TDFeSSLHttpClass");
}

TEST(ZIVuDFeHttpWinApi, SendPresentsThePfxCertificateAndReturnsTheAnswer) {
  TServidorTeste srv(OpcoesServico(), [](const TRequisicaoCapturada& r) {
    TRespostaTeste resp;
    resp.Corpo = "<retorno>" + r.Corpo.substr(0, 18) + "</retorno>";
    resp.Status = r.Alvo == "/201" ? 201 : 200;
    return resp;
  });
  TDFeSSL ssl;
  Configurar(ssl);
  const std::string url = srv.URL("/WsREINF/RecepcaoLoteReinf.svc");
  EXPECT_EQ(ssl.Enviar(kEnvelope, url, "", "text/xml", kAcao), "<retorno><soapenv:Envelope></retorno>");
  EXPECT_EQ(ssl.HTTPResultCode(), 200);
  EXPECT_EQ(ssl.InternalErrorCode(), 0);
  EXPECT_TRUE(ssl.CertificadoLido());

  // Empty content type: SOAP 1.2's; an authorization header goes right after Host.
  EXPECT_EQ(ssl.Enviar(kEnvelope, srv.URL("/201"), "Bearer abc", "", "acao"),
            "<retorno><soapenv:Envelope></retorno>");
  EXPECT_EQ(ssl.HTTPResultCode(), 201);

  const auto reqs = srv.Requisicoes();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_THAT(reqs[0].ClienteSubject, HasSubstr("CN=EMPRESA TESTE LTDA:12345678000195"));
  EXPECT_EQ(reqs[0].Metodo, "POST");
  EXPECT_EQ(reqs[0].Corpo, kEnvelope);
  const std::vector<std::string> bloco(reqs[0].Linhas.begin(), reqs[0].Linhas.begin() + 4);
  EXPECT_EQ(bloco, (std::vector<std::string>{"Host: 127.0.0.1:" + std::to_string(srv.Porta()),
                                             "Content-Type: text/xml; charset=utf-8", "Accept-Charset: utf-8",
                                             "SOAPAction: \"" + kAcao + "\""}));
  EXPECT_EQ(reqs[1].Linhas.at(1), "Authorization: Bearer abc");
  EXPECT_EQ(reqs[1].Valor("Content-Type"), "application/soap+xml; charset=utf-8");
  EXPECT_EQ(srv.Conexoes(), 1) << "the connection is reused between sends";
}

TEST(ZIVuDFeHttpWinApi, PfxChainGoesWithTheClientCertificate) {
  // The server trusts only the root: the intermediate must come from the client.
  TServidorTeste srv(OpcoesServico(), [](const TRequisicaoCapturada& r) {
    TRespostaTeste resp;
    resp.Corpo = r.ClienteSubject;
    return resp;
  });
  for (TSSLCryptLib cry : {cryOpenSSL, cryWinCrypt}) {
    SCOPED_TRACE(cry);
    TDFeSSL ssl;
    Configurar(ssl);
    ssl.SetSSLCryptLib(cry);
    ssl.SetArquivoPFX(teste::Cert("filial.pfx"));
    std::string resposta;
    EXPECT_EQ(Erro([&] { resposta = ssl.Enviar(kEnvelope, srv.URL("/"), "", "text/xml", kAcao); }), "");
    EXPECT_THAT(resposta, HasSubstr("CN=EMPRESA FILIAL LTDA:12345678000195"));
  }
}

TEST(ZIVuDFeHttpWinApi, StatusOutside200To202AndTransportFailuresGiveTheComposedMessage) {
  TServidorTeste srv(OpcoesServico(), [](const TRequisicaoCapturada& r) {
    TRespostaTeste resp;
    resp.Status = std::atoi(r.Alvo.c_str() + 1);
    resp.Corpo = "<faultstring>falha " + r.Alvo.substr(1) + "</faultstring>";
    if (r.Alvo == "/lento") resp.AtrasoMs = 20000;
    return resp;
  });
  TDFeSSL ssl;
  Configurar(ssl);
  for (int st : {200, 201, 202})
    EXPECT_EQ(Erro([&] { ssl.Enviar(kEnvelope, srv.URL("/" + std::to_string(st)), "", "text/xml", kAcao); }),
              "");
  for (int st : {203, 204, 302, 404, 500}) {
    const std::string url = srv.URL("/" + std::to_string(st));
    const std::string corpo = st == 204 ? "" : "<faultstring>falha " + std::to_string(st) + "</faultstring>";
    EXPECT_EQ(Erro([&] { ssl.Enviar(kEnvelope, url, "", "text/xml", kAcao); }),
              "Erro Interno: 0\r\nErro HTTP: " + std::to_string(st) + "\r\nURL: " + url + "\r\n\r\n" + corpo);
    EXPECT_EQ(ssl.HTTPResultCode(), st);
  }

  ssl.Ajustes().Transporte.TimeOut = 300;
  const std::string url = srv.URL("/lento");
  EXPECT_EQ(
      Erro([&] { ssl.Enviar(kEnvelope, url, "", "text/xml", kAcao); }),
      "Erro Interno: 12002\r\nErro HTTP: 0\r\nURL: " + url + "\r\nErro: 12002 - TimeOut de Requisição\r\n");
  EXPECT_EQ(ssl.InternalErrorCode(), 12002);

  // Protocols the transport refuses, with the library's text.
  ssl.Ajustes().Transporte.SSLType = LT_SSLv3;
  EXPECT_THAT(Erro([&] { ssl.Enviar(kEnvelope, srv.URL("/200"), "", "text/xml", kAcao); }),
              HasSubstr(", não suporta LT_SSLv3"));
}

TEST(ZIVuDFeHttpWinApi, SendLockKeepsSendsApart) {
  std::atomic<int> ativos{0}, maximo{0};
  TServidorTeste srv(OpcoesServico(), [&](const TRequisicaoCapturada&) {
    const int n = ++ativos;
    int m = maximo.load();
    while (n > m && !maximo.compare_exchange_weak(m, n)) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    --ativos;
    TRespostaTeste r;
    r.Corpo = "ok";
    return r;
  });
  TDFeSSL ssl;
  Configurar(ssl);
  ssl.CarregarCertificado();
  std::vector<std::thread> ts;
  std::atomic<int> falhas{0};
  for (int i = 0; i < 3; ++i)
    ts.emplace_back([&] {
      if (!Erro([&] { ssl.Enviar(kEnvelope, srv.URL("/"), "", "text/xml", kAcao); }).empty()) ++falhas;
    });
  for (auto& t : ts) t.join();
  EXPECT_EQ(falhas.load(), 0);
  EXPECT_EQ(srv.Requisicoes().size(), 3u);
  EXPECT_EQ(maximo.load(), 1);
}

TEST(ZIVuDFeHttpWinApi, WorkerThreadModeAnswersFailsAndGivesUpAtTheDeadline) {
  TServidorTeste srv(OpcoesServico(), [](const TRequisicaoCapturada& r) {
    TRespostaTeste resp;
    resp.Corpo = "resposta " + r.Alvo;
    if (r.Alvo == "/500") resp.Status = 500;
    if (r.Alvo == "/espera") resp.AtrasoMs = 20000;
    return resp;
  });
  TDFeSSL ssl;
  Configurar(ssl);
  ssl.Ajustes().Transporte.TimeOutPorThread = true;
  ssl.Ajustes().Transporte.TimeOut = 1000;  // deadline: 1 whole second

  EXPECT_EQ(ssl.Enviar(kEnvelope, srv.URL("/ok"), "", "text/xml", kAcao), "resposta /ok");
  EXPECT_EQ(ssl.HTTPResultCode(), 200);

  const std::string url500 = srv.URL("/500");
  EXPECT_EQ(Erro([&] { ssl.Enviar(kEnvelope, url500, "", "text/xml", kAcao); }),
            "Erro na thread de envio: Erro Interno: 0\r\nErro HTTP: 500\r\nURL: " + url500 +
                "\r\n\r\nresposta /500");

  // A time-out under one second still waits one whole second (it used to give up at once), and
  // 0 (the library's own time-outs) sets no deadline of its own.
  for (int t : {500, 0}) {
    ssl.Ajustes().Transporte.TimeOut = t;
    EXPECT_EQ(Erro([&] { ssl.Enviar(kEnvelope, srv.URL("/ok"), "", "text/xml", kAcao); }), "") << t;
  }

  // The engine's own time-out is longer than the deadline here, so the deadline decides.
  ssl.Ajustes().Transporte.TimeOut = 1999;
  EXPECT_EQ(Erro([&] { ssl.Enviar(kEnvelope, srv.URL("/espera"), "", "text/xml", kAcao); }),
            "Timeout - Não foi possível obter a resposta do servidor");
  EXPECT_EQ(ssl.InternalErrorCode(), 12002);
  // The abandoned thread was aborted and released the send lock: the next send goes through.
  ssl.Ajustes().Transporte.TimeOutPorThread = false;
  EXPECT_EQ(ssl.Enviar(kEnvelope, srv.URL("/depois"), "", "text/xml", kAcao), "resposta /depois");

  EXPECT_EQ(Erro([&] { TDFeSendThread t(nullptr, "text/xml", "", "https://x/", "<a/>", nullptr); }),
            "TDFeSendThread, parâmetros inválidos");
  EXPECT_EQ(Erro([&] {
              TDFeSendThread t(&ssl, "text/xml", "", "https://x/", "", ssl.CriarSSLHttpClass(httpWinHttp));
            }),
            "TDFeSendThread, parâmetros inválidos");
  EXPECT_EQ(
      Erro([&] { TDFeSendThread t(&ssl, "text/xml", "", "", "<a/>", ssl.CriarSSLHttpClass(httpWinHttp)); }),
      "TDFeSendThread, parâmetros inválidos");
}

TEST(ZIVuDFeHttpWinApi, DownloadCallsRunWithoutTheLockAndGetSkipsTheClientCertificate) {
  auto opc = OpcoesServico();
  opc.ExigirCertificado = false;  // asks for a certificate, serves without one
  TServidorTeste srv(opc, [](const TRequisicaoCapturada& r) {
    TRespostaTeste resp;
    resp.Corpo = r.Metodo + ":" + r.Corpo;
    return resp;
  });
  TDFeSSL ssl;
  Configurar(ssl);
  EXPECT_EQ(ssl.HTTPGet(srv.URL("/pfx")), "GET:");
  EXPECT_EQ(ssl.HTTPPost("dados", srv.URL("/post")), "POST:dados");
  std::string corpo;
  ssl.DescarregarCertificado();
  EXPECT_EQ(ssl.SSLHttpClass().HTTPGet(srv.URL("/baixar"), corpo), 200);
  EXPECT_EQ(corpo, "GET:");
  EXPECT_FALSE(ssl.CertificadoLido()) << "the PFX download does not load a certificate";
  const auto reqs = srv.Requisicoes();
  ASSERT_EQ(reqs.size(), 3u);
  EXPECT_THAT(reqs[0].ClienteSubject, HasSubstr("EMPRESA TESTE"));
  EXPECT_EQ(reqs[2].ClienteSubject, "");
}
