// The request engine against a local HTTPS server: header block, client certificate, server
// verification, protocol pinning, error codes and texts, redirections, time-out, reset, abort,
// proxy and connection reuse.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "PastaTemporaria.h"
#include "ServidorTeste.h"
#include "ZIVuWinHTTPReqResp.h"

using ::testing::HasSubstr;

namespace {

TServidorTeste::Opcoes OpcoesTLS(const std::string& cert = "server") {
  TServidorTeste::Opcoes o;
  o.CertPEM = teste::Cert(cert + ".crt");
  o.ChavePEM = teste::Cert(cert + ".key");
  return o;
}

TRespostaTeste Ok(const std::string& corpo = "ok") {
  TRespostaTeste r;
  r.Corpo = corpo;
  return r;
}

std::shared_ptr<TZIVuCertContext> CredencialCliente(bool comChave = true) {
  FILE* f = std::fopen(teste::Cert("empresa.crt").c_str(), "r");
  X509* x = PEM_read_X509(f, nullptr, nullptr, nullptr);
  std::fclose(f);
  EVP_PKEY* k = nullptr;
  if (comChave) {
    f = std::fopen(teste::Cert("empresa.key").c_str(), "r");
    k = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
  }
  auto c = std::make_shared<TZIVuCertContext>(x, k);
  X509_free(x);  // the credential holds its own references
  EVP_PKEY_free(k);
  return c;
}

// An engine that trusts the test CA, as the program trusts the ICP-Brasil chain. The system
// store is left out where it does not matter (loading it per connection is slow under the
// sanitizers); the verification test keeps it.
struct Motor : TZIVuWinHTTPReqResp {
  Motor() {
    ArquivoCA = teste::Cert("ca.crt");
    CAsDoSistema = false;
    TimeOut = 5000;
  }
};

// Runs the exchange and returns the engine's failure message (empty when it succeeded).
std::string Falha(TZIVuWinReqResp& m, std::string* corpo = nullptr) {
  std::string resp;
  try {
    m.Execute(resp);
  } catch (const EZIVuWinReqResp& e) {
    return e.what();
  }
  if (corpo) *corpo = resp;
  return {};
}

}  // namespace

TEST(ZIVuWinHTTPReqResp, HeaderBlockFollowsTheSystemOrderAndPortRule) {
  struct Caso {
    std::string url, mime, charsets, acao, esperado;
  };
  const Caso casos[] = {
      {"https://h.gov.br/ws/a.svc", "text/xml", "utf-8", "urn:x",
       "Host: h.gov.br\r\nContent-Type: text/xml; charset=utf-8\r\nAccept-Charset: utf-8\r\nSOAPAction: "
       "\"urn:x\"\r\n"},
      {"https://h.gov.br:8443/a", "text/xml", "utf-8", "",
       "Host: h.gov.br:8443\r\nContent-Type: text/xml; "
       "charset=utf-8\r\nAccept-Charset: utf-8\r\n"},
      {"http://h/a", "", "utf-8", "", "Host: h\r\nAccept-Charset: utf-8\r\n"},
      {"http://h:443/a", "text/html", "", "", "Host: h:443\r\nContent-Type: text/html\r\n"},
      {"https://h:80/a", "text/html", "", "", "Host: h:80\r\nContent-Type: text/html\r\n"},
      // A content type that already carries its charset does not get a second one.
      {"https://h:443/a", "application/soap+xml; charset=utf-8", "utf-8", "",
       "Host: h\r\nContent-Type: application/soap+xml; charset=utf-8\r\nAccept-Charset: utf-8\r\n"},
  };
  for (const Caso& c : casos) {
    TZIVuWinHTTPReqResp m;
    m.SetURL(c.url);
    m.MimeType = c.mime;
    m.Charsets = c.charsets;
    m.SOAPAction = c.acao;
    EXPECT_EQ(m.MontarCabecalhosHTTP(), c.esperado) << c.url;
  }
  TZIVuWinHTTPReqResp m;
  m.SetURL("https://[::1]:9443/p/q?r=1");
  EXPECT_EQ(m.Host(), "[::1]");
  EXPECT_EQ(m.PortNumber(), 9443);
  EXPECT_EQ(m.Path(), "/p/q?r=1");
  m.ProxyHost = "proxy";
  m.ProxyPort = "0";
  EXPECT_EQ(m.ProxyHostAndPort(), "proxy");
  m.ProxyPort = "3128";
  EXPECT_EQ(m.ProxyHostAndPort(), "proxy:3128");
}

TEST(ZIVuWinHTTPReqResp, PostSendsTheHeaderBlockAndBodyAndReadsTheAnswer) {
  TServidorTeste srv(OpcoesTLS(), [](const TRequisicaoCapturada&) {
    TRespostaTeste r = Ok("<resposta/>");
    r.Status = 202;
    r.Cabecalhos = {"X-Servico: teste"};
    return r;
  });
  Motor m;
  m.SetURL(srv.URL("/WsREINF/RecepcaoLoteReinf.svc?wsdl=1"));
  m.MimeType = "text/xml";
  m.SOAPAction = "http://sped.fazenda.gov.br/RecepcaoLoteReinf/ReceberLoteEventos";
  m.HeaderReq.AddValue("Authorization", "Bearer x");
  m.HeaderReq.AddValue("authorization", "Bearer y");  // same name: the new line replaces the old
  const std::string envelope = "<soapenv:Envelope>ação</soapenv:Envelope>";
  std::string resp;
  m.Execute(envelope, resp);

  EXPECT_EQ(resp, "<resposta/>");
  EXPECT_EQ(m.HttpResultCode, 202);
  EXPECT_EQ(m.InternalErrorCode, 0);
  EXPECT_EQ(m.HeaderResp.Linhas().at(0), "HTTP/1.1 202 Accepted");
  EXPECT_EQ(m.HeaderResp.Values("X-Servico"), "teste");
  EXPECT_EQ(m.HeaderReq.Count(), 0) << "the request header list is cleared after the send";

  ASSERT_EQ(srv.Requisicoes().size(), 1u);
  const TRequisicaoCapturada req = srv.Requisicoes()[0];
  EXPECT_EQ(req.Metodo, "POST");
  EXPECT_EQ(req.Alvo, "/WsREINF/RecepcaoLoteReinf.svc?wsdl=1");
  EXPECT_EQ(req.Corpo, envelope);
  EXPECT_EQ(req.VersaoTLS, "TLSv1.3");
  const std::vector<std::string> esperado = {
      "Host: 127.0.0.1:" + std::to_string(srv.Porta()),
      "authorization: Bearer y",
      "Content-Type: text/xml; charset=utf-8",
      "Accept-Charset: utf-8",
      "SOAPAction: \"http://sped.fazenda.gov.br/RecepcaoLoteReinf/ReceberLoteEventos\"",
      "User-Agent: " + AgenteUsuarioHTTP(),
      "Content-Length: " + std::to_string(envelope.size()),
  };
  EXPECT_EQ(req.Linhas, esperado) << req.Cabecalho;
  EXPECT_THAT(AgenteUsuarioHTTP(), ::testing::MatchesRegex("tavo-reinf/[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+"));
}

TEST(ZIVuWinHTTPReqResp, ClientCertificateIsPresentedFromMemoryWhenTheServerRequiresOne) {
  auto opc = OpcoesTLS();
  opc.CAClientes = teste::Cert("ca.crt");
  TServidorTeste srv(opc, [](const TRequisicaoCapturada&) { return Ok(); });

  Motor m;
  m.SetURL(srv.URL("/"));
  m.CertContext = CredencialCliente();
  EXPECT_EQ(Falha(m), "");
  ASSERT_EQ(srv.Requisicoes().size(), 1u);
  EXPECT_THAT(srv.Requisicoes()[0].ClienteSubject, HasSubstr("CN=EMPRESA TESTE LTDA:12345678000195"));

  // Without a certificate the server refuses the handshake.
  Motor sem;
  sem.SetURL(srv.URL("/"));
  EXPECT_THAT(Falha(sem), HasSubstr("Erro: 12157 - Erro relacionado ao Canal Seguro"));
  EXPECT_EQ(sem.InternalErrorCode, 12157);

  // A certificate without its private key never reaches the server.
  Motor semChave;
  semChave.SetURL(srv.URL("/"));
  semChave.CertContext = CredencialCliente(false);
  EXPECT_EQ(Falha(semChave),
            "Falha Enviando a Requisição. Erro: 12185 - O contexto para o certificado de cliente SSL não tem "
            "uma chave "
            "privada associada a ele. O certificado de cliente pode ter sido importado para o computador sem "
            "a chave "
            "privada");
  EXPECT_EQ(srv.Requisicoes().size(), 1u);
}

TEST(ZIVuWinHTTPReqResp, ServerCertificateIsVerifiedUnlessVerificationIsSwitchedOff) {
  TServidorTeste auto_(OpcoesTLS("wrong-server"), [](const TRequisicaoCapturada&) { return Ok(); });
  TServidorTeste outro(OpcoesTLS("outro"), [](const TRequisicaoCapturada&) { return Ok(); });
  TServidorTeste certo(OpcoesTLS(), [](const TRequisicaoCapturada&) { return Ok(); });

  struct Caso {
    TServidorTeste* srv;
    bool comCA;
    int codigo;
  };
  const Caso casos[] = {
      {&auto_, true, 12045},   // issuer not trusted
      {&certo, false, 12045},  // the system store alone does not know the test CA
      {&outro, true, 12175},   // trusted issuer, another host name
      {&certo, true, 0},       // system store plus the configured bundle
  };
  for (const Caso& c : casos) {
    Motor m;
    m.CAsDoSistema = true;
    if (!c.comCA) m.ArquivoCA.clear();
    m.SetURL(c.srv->URL("/"));
    const std::string erro = Falha(m);
    EXPECT_EQ(m.InternalErrorCode, c.codigo) << erro;
    if (c.codigo == 12045) {
      // The system's text, then how to trust the server's chain; never a hint to stop verifying.
      EXPECT_EQ(
          erro.substr(0, erro.find("\r\n")),
          "Falha Enviando a Requisição. Erro: 12045 - Certificado raiz não é confiável pelo provedor de "
          "confiança");
      EXPECT_THAT(erro, HasSubstr("informe-o em ArquivoCA"));
      EXPECT_THAT(erro, HasSubstr("--ca ARQUIVO"));
      EXPECT_THAT(erro, ::testing::Not(HasSubstr("VerificarCertificadoServidor")));
    } else if (c.codigo == 12175) {
      EXPECT_EQ(
          erro,
          "Falha Enviando a Requisição. Erro: 12175 - Um ou mais erros foram encontrados no certificado "
          "Secure Sockets Layer (SSL) enviado pelo servidor");
    }
  }
  EXPECT_EQ(auto_.Requisicoes().size(), 0u);
  EXPECT_EQ(outro.Requisicoes().size(), 0u);

  // Switched off explicitly: both refused servers answer, and the log says so.
  const teste::PastaTemporaria temporaria("transporte");
  const std::string log = temporaria / "sem-verificacao.log";
  for (TServidorTeste* s : {&auto_, &outro}) {
    Motor m;
    m.VerificarCertificadoServidor = false;
    m.LogFile = log;
    m.SetURL(s->URL("/"));
    EXPECT_EQ(Falha(m), "");
  }
  EXPECT_THAT(teste::LerArquivo(log), HasSubstr("AVISO: verificação do certificado do servidor desligada"));

  // An unreadable CA bundle is an error, not a silent fallback.
  Motor m;
  m.ArquivoCA = teste::Cert("nao-existe.pem");
  m.SetURL(certo.URL("/"));
  EXPECT_THAT(Falha(m), HasSubstr("Arquivo de certificados confiáveis não pôde ser lido"));
}

TEST(ZIVuWinHTTPReqResp, ProtocolChoicePinsOneVersionAndAllMeansTls12AndNewer) {
  auto o12 = OpcoesTLS();
  o12.VersaoMax = TLS1_2_VERSION;
  TServidorTeste ate12(o12, [](const TRequisicaoCapturada&) { return Ok(); });
  auto o13 = OpcoesTLS();
  o13.VersaoMin = TLS1_3_VERSION;
  TServidorTeste so13(o13, [](const TRequisicaoCapturada&) { return Ok(); });
  auto o11 = OpcoesTLS();
  o11.VersaoMin = o11.VersaoMax = TLS1_1_VERSION;
  o11.NivelSeguranca0 = true;
  TServidorTeste so11(o11, [](const TRequisicaoCapturada&) { return Ok(); });

  struct Caso {
    TServidorTeste* srv;
    TSSLType tipo;
    std::string versao;  // negotiated; empty: refused
  };
  const Caso casos[] = {
      {&ate12, LT_all, "TLSv1.2"},     {&so13, LT_all, "TLSv1.3"}, {&so11, LT_all, ""},
      {&ate12, LT_TLSv1_2, "TLSv1.2"}, {&so13, LT_TLSv1_2, ""},    {&ate12, LT_TLSv1_3, ""},
      {&so13, LT_TLSv1_3, "TLSv1.3"},  {&so11, LT_SSHv2, ""},
  };
  for (const Caso& c : casos) {
    Motor m;
    m.SSLType = c.tipo;
    m.SetURL(c.srv->URL("/"));
    const std::size_t antes = c.srv->Requisicoes().size();
    const std::string erro = Falha(m);
    if (c.versao.empty()) {
      EXPECT_EQ(m.InternalErrorCode, 12157) << c.tipo << " " << erro;
      EXPECT_EQ(c.srv->Requisicoes().size(), antes);
    } else {
      EXPECT_EQ(erro, "") << c.tipo;
      ASSERT_EQ(c.srv->Requisicoes().size(), antes + 1);
      EXPECT_EQ(c.srv->Requisicoes().back().VersaoTLS, c.versao);
    }
  }

  // SSL 2 and SSL 3 are refused before any connection is made.
  const int conexoes = ate12.Conexoes();
  for (TSSLType t : {LT_SSLv2, LT_SSLv3}) {
    Motor m;
    m.SSLType = t;
    m.SetURL(ate12.URL("/"));
    const std::string erro = Falha(m);
    EXPECT_THAT(erro, HasSubstr("Falha ajustando SSL. Erro: 4 - libcurl/"));
    EXPECT_THAT(erro, HasSubstr(t == LT_SSLv2 ? ", não suporta LT_SSLv2" : ", não suporta LT_SSLv3"));
  }
  EXPECT_EQ(ate12.Conexoes(), conexoes);
}

TEST(ZIVuWinHTTPReqResp, ConnectionFailuresGiveTheSystemCodesAndTexts) {
  // Nothing listens on a port that was just released.
  int porta;
  {
    TServidorTeste s(OpcoesTLS(), [](const TRequisicaoCapturada&) { return Ok(); });
    porta = s.Porta();
  }
  Motor m;
  m.SetURL("https://127.0.0.1:" + std::to_string(porta) + "/");
  EXPECT_EQ(Falha(m), "Falha Enviando a Requisição. Erro: 12029 - Conexão com o Servidor falhou");
  EXPECT_EQ(m.LastErrorDesc(), "Erro: 12029 - Conexão com o Servidor falhou");

  m.SetURL("https://servidor-inexistente.invalid/");
  EXPECT_EQ(Falha(m), "Falha Enviando a Requisição. Erro: 12007 - O nome do servidor não pode ser resolvido");

  // Reset after the request was read.
  TServidorTeste rst(OpcoesTLS(), [](const TRequisicaoCapturada&) {
    TRespostaTeste r;
    r.Reset = true;
    return r;
  });
  m.SetURL(rst.URL("/"));
  const std::string erro = Falha(m);
  EXPECT_EQ(erro, "Falha ao Receber Resposta. Erro: 12031 - A conexão com o servidor foi redefinida");
  EXPECT_EQ(m.HttpResultCode, 0);

  // The server drops the connection while a large body is still being written: the exchange
  // fails with a connection error and the process is not killed by SIGPIPE.
  auto fecha = OpcoesTLS();
  fecha.FecharAposCabecalho = true;
  TServidorTeste queda(fecha, [](const TRequisicaoCapturada&) { return Ok(); });
  m.SetURL(queda.URL("/"));
  m.SetMethod("POST");
  m.Data.assign(16 << 20, 'x');
  const std::string erroQueda = Falha(m);
  EXPECT_TRUE(m.InternalErrorCode == 12030 || m.InternalErrorCode == 12031) << erroQueda;
  m.Data.clear();
  m.SetMethod("GET");

  // Other libcurl failures keep libcurl's code and text.
  m.SetURL("ftp://127.0.0.1/");
  EXPECT_THAT(Falha(m), HasSubstr("Erro: 1 - "));
  EXPECT_EQ(m.InternalErrorCode, 1);

  EXPECT_EQ(m.GetWinInetError(0), "");
  EXPECT_EQ(m.GetWinInetError(12002), "Erro: 12002 - TimeOut de Requisição");
  EXPECT_EQ(
      m.GetWinInetError(12057),
      "Erro: 12057 - Revogação do Certificado não pode ser verificada porque o servidor de revogação está "
      "offline");
  EXPECT_EQ(m.GetWinInetError(12030),
            "Erro: 12030 - A conexão com o servidor foi redefinida ou encerrada, ou um protocolo SSL "
            "incompatível foi "
            "encontrado");
}

TEST(ZIVuWinHTTPReqResp, AnswerWithoutDataInTimeFailsWithTheTimeOutAndZeroKeepsTheDefaults) {
  TServidorTeste srv(OpcoesTLS(), [](const TRequisicaoCapturada& r) {
    TRespostaTeste resp = Ok("tarde");
    resp.AtrasoMs = r.Alvo == "/lento" ? 20000 : 600;
    return resp;
  });
  Motor m;
  m.TimeOut = 300;
  m.SetURL(srv.URL("/lento"));
  EXPECT_EQ(Falha(m), "Falha ao Receber Resposta. Erro: 12002 - TimeOut de Requisição");
  EXPECT_EQ(m.InternalErrorCode, 12002);

  Motor padrao;
  padrao.TimeOut = 0;
  padrao.SetURL(srv.URL("/demora-um-pouco"));
  std::string corpo;
  EXPECT_EQ(Falha(padrao, &corpo), "");
  EXPECT_EQ(corpo, "tarde");
}

TEST(ZIVuWinHTTPReqResp, AbortFromAnotherThreadEndsARunningExchange) {
  TServidorTeste srv(OpcoesTLS(), [](const TRequisicaoCapturada& r) {
    TRespostaTeste resp = Ok("fim");
    if (r.Alvo == "/espera") resp.AtrasoMs = 20000;
    return resp;
  });
  Motor m;
  m.TimeOut = 0;
  m.SetURL(srv.URL("/espera"));
  std::thread t([&] {
    if (srv.AguardarRequisicoes(1)) m.Abortar();
  });
  const std::string erro = Falha(m);
  t.join();
  EXPECT_EQ(erro, "Conexão foi abortada");
  EXPECT_EQ(m.InternalErrorCode, 12017);
  EXPECT_EQ(m.LastErrorDesc(), "Erro: 12017 - Conexão foi abortada");

  // An abort that comes before the exchange ends that exchange; the next one runs normally.
  m.SetURL(srv.URL("/rapido"));
  m.Abortar();
  EXPECT_EQ(Falha(m), "Conexão foi abortada");
  std::string corpo;
  EXPECT_EQ(Falha(m, &corpo), "");
  EXPECT_EQ(corpo, "fim");
}

TEST(ZIVuWinHTTPReqResp, RedirectionsFollowTheMethodRulesUpToTen) {
  TServidorTeste srv(OpcoesTLS(), [](const TRequisicaoCapturada& r) {
    TRespostaTeste resp;
    auto ir = [&](int st, const std::string& local) {
      resp.Status = st;
      resp.Cabecalhos = {"Location: " + local};
    };
    if (r.Alvo.rfind("/r/", 0) == 0)
      ir(std::atoi(r.Alvo.c_str() + 3), "/destino; x=1");
    else if (r.Alvo == "/pasta/relativo")
      ir(302, "alvo");
    else if (r.Alvo.rfind("/laco", 0) == 0)
      ir(302, "/laco" + std::to_string(std::atoi(r.Alvo.c_str() + 5) + 1));
    else
      resp.Corpo = r.Metodo + " " + r.Alvo + " [" + r.Corpo + "] " + r.Valor("Content-Type");
    return resp;
  });
  struct Caso {
    std::string metodo, alvo, esperado;
  };
  const Caso casos[] = {
      {"POST", "/r/301", "GET /destino [] text/html; charset=utf-8"},
      {"POST", "/r/302", "GET /destino [] text/html; charset=utf-8"},
      {"POST", "/r/303", "GET /destino [] text/html; charset=utf-8"},
      {"POST", "/r/307", "POST /destino [corpo] text/xml; charset=utf-8"},
      {"PUT", "/r/302", "PUT /destino [corpo] text/xml; charset=utf-8"},
      {"PUT", "/r/303", "GET /destino [] text/html; charset=utf-8"},
      {"GET", "/pasta/relativo", "GET /pasta/alvo [] text/html; charset=utf-8"},
  };
  for (const Caso& c : casos) {
    Motor m;
    m.SetURL(srv.URL(c.alvo));
    m.SetMethod(c.metodo);
    if (c.metodo != "GET") {
      m.Data = "corpo";
      m.MimeType = "text/xml";
    }
    std::string corpo;
    EXPECT_EQ(Falha(m, &corpo), "") << c.alvo;
    EXPECT_EQ(corpo, c.esperado) << c.metodo << " " << c.alvo;
    EXPECT_EQ(m.RedirectCount(), 1);
    EXPECT_EQ(m.HttpResultCode, 200);
  }
  Motor m;
  m.SetURL(srv.URL("/laco0"));
  std::string corpo;
  EXPECT_EQ(Falha(m, &corpo), "");
  EXPECT_EQ(m.RedirectCount(), 10);
  EXPECT_EQ(m.HttpResultCode, 302) << "the eleventh redirection is the answer";
  EXPECT_EQ(m.URL(), srv.URL("/laco10"));
  EXPECT_EQ(srv.Conexoes(), static_cast<int>(std::size(casos)) + 1) << "one connection per engine, reused";
}

// An HTTPS request is never redirected to plain HTTP: the body (a signed batch) would go in the clear.
TEST(ZIVuWinHTTPReqResp, ARedirectionThatLeavesHttpsIsRefused) {
  TServidorTeste claro({}, [](const TRequisicaoCapturada&) { return Ok("em claro"); });
  TServidorTeste srv(OpcoesTLS(), [&](const TRequisicaoCapturada&) {
    TRespostaTeste resp;
    resp.Status = 307;
    resp.Cabecalhos = {"Location: " + claro.URL("/recebe")};
    return resp;
  });
  Motor m;
  m.SetURL(srv.URL("/lote"));
  m.SetMethod("POST");
  m.Data = "<lote assinado/>";
  m.MimeType = "text/xml";
  const std::string falha = Falha(m);
  EXPECT_THAT(falha, HasSubstr("Redirecionamento para " + claro.URL("/recebe") + " recusado"));
  EXPECT_THAT(falha, HasSubstr("Erro: 12156"));
  EXPECT_EQ(m.InternalErrorCode, 12156);
  EXPECT_EQ(m.HttpResultCode, 307);
  EXPECT_TRUE(claro.Requisicoes().empty()) << "the batch reached the plain HTTP server";
}

TEST(ZIVuWinHTTPReqResp, ProxyFromSettingsWithCredentialsAndFromTheEnvironment) {
  // A plain-HTTP proxy that asks for credentials once.
  TServidorTeste proxy(TServidorTeste::Opcoes{}, [](const TRequisicaoCapturada& r) {
    TRespostaTeste resp;
    if (r.Valor("Proxy-Authorization").empty() && r.Alvo.find("/autenticado") != std::string::npos) {
      resp.Status = 407;
      resp.Cabecalhos = {"Proxy-Authenticate: Basic realm=\"teste\""};
    } else {
      resp.Corpo = "via proxy";
    }
    return resp;
  });
  Motor m;
  m.SetURL("http://servico.exemplo:8080/autenticado");
  m.ProxyHost = "127.0.0.1";
  m.ProxyPort = std::to_string(proxy.Porta());
  m.ProxyUser = "usuario";
  m.ProxyPass = "s3nha";
  std::string corpo;
  EXPECT_EQ(Falha(m, &corpo), "");
  EXPECT_EQ(corpo, "via proxy");
  auto reqs = proxy.Requisicoes();
  ASSERT_FALSE(reqs.empty());
  EXPECT_EQ(reqs.back().Alvo, "http://servico.exemplo:8080/autenticado");
  EXPECT_EQ(reqs.back().Valor("Proxy-Authorization"), "Basic dXN1YXJpbzpzM25oYQ==");
  EXPECT_EQ(reqs.back().Valor("Host"), "servico.exemplo:8080");

  // No proxy configured: the environment's is used.
  const char* antes = std::getenv("http_proxy");
  const std::string salvo = antes ? antes : "";
  setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Porta())).c_str(), 1);
  Motor env;
  env.SetURL("http://outro.exemplo/ambiente");
  const std::string erro = Falha(env, &corpo);
  if (antes)
    setenv("http_proxy", salvo.c_str(), 1);
  else
    unsetenv("http_proxy");
  EXPECT_EQ(erro, "");
  EXPECT_EQ(proxy.Requisicoes().back().Alvo, "http://outro.exemplo/ambiente");
}

TEST(ZIVuWinHTTPReqResp, ConnectionIsReusedOnlyWithTheSameCredential) {
  auto opc = OpcoesTLS();
  opc.CAClientes = teste::Cert("ca.crt");
  TServidorTeste srv(opc, [](const TRequisicaoCapturada&) { return Ok(); });
  Motor m;
  m.CertContext = CredencialCliente();
  for (int i = 0; i < 3; ++i) {
    m.SetURL(srv.URL("/" + std::to_string(i)));
    EXPECT_EQ(Falha(m), "");
  }
  m.CertContext = CredencialCliente();  // the same certificate again (the back-end rebuilds it per send)
  m.SetURL(srv.URL("/mesmo"));
  EXPECT_EQ(Falha(m), "");
  EXPECT_EQ(srv.Conexoes(), 1);
  // Without the credential the cached connection (authenticated with it) is not used.
  m.CertContext.reset();
  m.SetURL(srv.URL("/sem"));
  EXPECT_EQ(m.InternalErrorCode, 0);
  EXPECT_NE(Falha(m), "");
  EXPECT_EQ(srv.Conexoes(), 2);
  EXPECT_EQ(srv.Requisicoes().size(), 4u);
}
