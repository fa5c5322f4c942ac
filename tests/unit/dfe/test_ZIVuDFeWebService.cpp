// The component base and the call frame: step order, the four saved files, failures and the
// log hook, the transmit hooks with retry, the certificate validity check, and Gravar.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "PastaTemporaria.h"
#include "ZIVuDFe.h"
#include "ZIVuDFeException.h"
#include "ZIVuDFeWebService.h"

namespace fs = std::filesystem;

namespace {

// A service that records the steps it runs.
class TServicoTeste : public TDFeWebService {
 public:
  using TDFeWebService::TDFeWebService;
  // The name returned here shows up in the start log line "Inicio TServicoTeste" and in the
  // missing-address message, which both tests below check word for word.
  std::string ClassName() const override { return "TServicoTeste"; }

  // Each overridden step appends its name, so a test can compare the order in which Executar ran
  // the steps, and see which steps it skipped after a failure.
  std::vector<std::string> passos;
  // Only needs to be non-empty, because the Ambiente transmit hook answers instead of the network;
  // the retry test checks that this same address reaches the error hook, and clearing it makes
  // DefinirURL fail.
  std::string url = "https://127.0.0.1:1/servico";
  // Becomes the leading part of every saved file name, so "env" is saved as
  // "20240102030405-env.xml" and "20240102030405-env-soap.xml".
  std::string prefixo = "20240102030405";
  // When set, TratarResposta throws after transmission has succeeded, which drives the
  // answer-failure path.
  bool falharTratamento = false;

 protected:
  // Executar raises "URL não definida para: <ClassName>" right after this step when URL is left
  // empty, before any other step runs.
  void DefinirURL() override {
    passos.push_back("DefinirURL");
    URL = url;
  }
  void DefinirServicoEAction() override {
    passos.push_back("DefinirServicoEAction");
    Servico = "http://exemplo/servico";
    SoapAction = Servico + "/Operacao";
  }
  // DadosMsg is placed inside nfeDadosMsg in the envelope and is also, on its own, the content of
  // the "-env.xml" file.
  void DefinirDadosMsg() override {
    passos.push_back("DefinirDadosMsg");
    DadosMsg = "<pedido>1</pedido>";
  }
  // This text is placed in the header right after the cUF element, as the expected envelope in the
  // first test shows.
  std::string GerarVersaoDadosSoap() override { return "<versaoDados>1.00</versaoDados>"; }
  // The step is recorded before the base call, so it still appears in passos when the base
  // transmission throws.
  void TransmitirDados() override {
    passos.push_back("TransmitirDados");
    TDFeWebService::TransmitirDados();
  }
  // RetornoWS holds the raw answer from the transmit hook ("ok"); wrapping it in RetWS lets the
  // tests tell "-resp.xml" (RetWS) apart from "-resp-soap.xml" (raw answer).
  bool TratarResposta() override {
    passos.push_back("TratarResposta");
    if (falharTratamento) throw EZIVuDFeException("resposta ilegível");
    RetWS = "<ret>" + RetornoWS + "</ret>";
    return true;
  }
  // The base is still called, so the base's own handling of the answer runs after it is recorded
  // here.
  void GuardarResposta() override {
    passos.push_back("GuardarResposta");
    TDFeWebService::GuardarResposta();
  }
  // The failure tests show this step still runs after a transmission or answer failure, but not
  // after a missing address.
  void EncerrarServico() override { passos.push_back("EncerrarServico"); }
  // Failures are wrapped as this text, then "\r\n", then the cause, for example "Falha no
  // servico\r\nErro ao Transmitir".
  std::string MontarMsgErro() override { return "Falha no servico"; }
  std::string MontarMsgLog() override { return "log do servico"; }
  std::string PrefixoArquivo() override { return prefixo; }
};

// Test fixture that saves into a temporary folder and replaces logging and transmission with hooks
// that record what they receive.
struct Ambiente {
  teste::PastaTemporaria pasta{"dfews"};
  TZIVuDFe dfe;
  // Must be declared after dfe: members are built in declaration order, and the service takes dfe
  // in its constructor.
  TServicoTeste servico{dfe};
  std::vector<std::string> envios;
  std::vector<std::string> logs;

  Ambiente() {
    dfe.Configuracoes().Arquivos().SetPathSalvar(pasta.Caminho().string());
    // The handled flag is left as it is, so errors still reach the caller as exceptions;
    // HandledErrorMakesExecutarReturnFalse sets it to change that.
    dfe.OnGerarLog = [this](const std::string& linha, bool&) { logs.push_back(linha); };
    // Replaces the network call: every transmission is recorded and answered with "ok" and HTTP
    // 200, without any connection.
    dfe.OnTransmit = [this](const std::string& Dados, const std::string&, const std::string&,
                            const std::string&, std::string& Resposta, int& http, int&) {
      envios.push_back(Dados);
      Resposta = "ok";
      http = 200;
    };
  }
};

}  // namespace

TEST(TDFeWebService, ExecutarRunsTheStepsAndSavesFourFiles) {
  Ambiente a;
  a.dfe.Configuracoes().Geral().Salvar = true;
  a.dfe.Configuracoes().WebServices().Salvar = true;

  ASSERT_TRUE(a.servico.Executar());
  // This full order shows no step was skipped on the success path.
  EXPECT_EQ(a.servico.passos, (std::vector<std::string>{
                                  "DefinirURL", "DefinirServicoEAction", "DefinirDadosMsg", "TransmitirDados",
                                  "TratarResposta", "GuardarResposta", "EncerrarServico"}));
  // Base envelope: no blank between tags, header and body declaring the service namespace.
  const std::string env = "<soap12:Envelope " + a.servico.SoapEnvelopeAtributtes +
                          "><soap12:Header><nfeCabecMsg "
                          "xmlns=\"http://exemplo/servico\"><cUF>35</cUF><versaoDados>1.00</versaoDados>"
                          "</nfeCabecMsg></soap12:Header><soap12:Body><nfeDadosMsg "
                          "xmlns=\"http://exemplo/servico\"><pedido>1</pedido>"
                          "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
  ASSERT_EQ(a.envios.size(), 1u);
  // The whole envelope is sent with the UTF-8 declaration in front, not just DadosMsg.
  EXPECT_EQ(a.envios[0], CUTF8DeclaracaoXML + env);  // sent as UTF-8 with the declaration

  // Even with both Salvar flags on, empty ArqEnv and ArqResp mean no file is written.
  EXPECT_TRUE(a.servico.ArqEnv.empty());  // the base names no files: nothing saved yet
  EXPECT_TRUE(teste::ArquivosAbaixo(a.pasta.Caminho()).empty());

  a.servico.ArqEnv = "env";
  a.servico.ArqResp = "resp";
  ASSERT_TRUE(a.servico.Executar());
  // One name per pair of flag and direction: the "-soap" files follow WebServices().Salvar and the
  // plain files follow Geral().Salvar.
  EXPECT_EQ(teste::ArquivosAbaixo(a.pasta.Caminho()),
            (std::vector<std::string>{"20240102030405-env-soap.xml", "20240102030405-env.xml",
                                      "20240102030405-resp-soap.xml", "20240102030405-resp.xml"}));
  EXPECT_EQ(teste::LerArquivo(a.pasta.Caminho() / "20240102030405-env.xml"),
            std::string(CUTF8DeclaracaoXML) + "<pedido>1</pedido>");
  EXPECT_EQ(teste::LerArquivo(a.pasta.Caminho() / "20240102030405-resp.xml"),
            std::string(CUTF8DeclaracaoXML) + "<ret>ok</ret>");
  // The "-soap" answer file holds the raw RetornoWS, not the wrapped RetWS.
  EXPECT_EQ(teste::LerArquivo(a.pasta.Caminho() / "20240102030405-resp-soap.xml"),
            std::string(CUTF8DeclaracaoXML) + "ok");
  // The log sees the start line and the service's log text.
  EXPECT_EQ(a.logs.front(), "Inicio TServicoTeste");
  EXPECT_NE(std::find(a.logs.begin(), a.logs.end(), "log do servico"), a.logs.end());
}

TEST(TDFeWebService, SavingFollowsEachFlag) {
  Ambiente a;
  a.servico.ArqEnv = "env";
  a.servico.ArqResp = "resp";
  // Only the WebServices flag is on, so just the two "-soap" files appear.
  a.dfe.Configuracoes().Geral().Salvar = false;
  a.dfe.Configuracoes().WebServices().Salvar = true;
  ASSERT_TRUE(a.servico.Executar());
  EXPECT_EQ(teste::ArquivosAbaixo(a.pasta.Caminho()),
            (std::vector<std::string>{"20240102030405-env-soap.xml", "20240102030405-resp-soap.xml"}));
}

TEST(TDFeWebService, MissingAddressFailsBeforeAnythingIsSavedOrSent) {
  Ambiente a;
  a.dfe.Configuracoes().WebServices().Salvar = true;
  a.servico.ArqEnv = "env";
  // An empty address is the first thing Executar checks, so nothing is sent and no file is
  // written.
  a.servico.url.clear();
  try {
    a.servico.Executar();
    FAIL() << "sem exceção";
  } catch (const EZIVuDFeException& e) {
    EXPECT_STREQ(e.what(), "URL não definida para: TServicoTeste");
  }
  EXPECT_TRUE(a.envios.empty());
  EXPECT_TRUE(teste::ArquivosAbaixo(a.pasta.Caminho()).empty());
  // Raised before the finishing step is armed.
  EXPECT_EQ(a.servico.passos, std::vector<std::string>{"DefinirURL"});
}

TEST(TDFeWebService, BaseStepsAreRequired) {
  TZIVuDFe dfe;
  // The base class, with no overrides, fails at its first step and names its own class in the
  // message.
  TDFeWebService base(dfe);
  try {
    base.Executar();
    FAIL();
  } catch (const EZIVuDFeException& e) {
    EXPECT_STREQ(e.what(), "DefinirURL não implementado para: TDFeWebService");
  }
}

TEST(TDFeWebService, TransmissionFailureBecomesTheServiceErrorAndIsLogged) {
  Ambiente a;
  // A non-200 status with an internal code counts as a transmission failure; with no
  // OnTransmitError hook there is no retry.
  a.dfe.OnTransmit = [](const std::string&, const std::string&, const std::string&, const std::string&,
                        std::string&, int& http, int& interno) {
    http = 500;
    interno = 12002;
  };
  try {
    a.servico.Executar();
    FAIL();
  } catch (const EZIVuDFeException& e) {
    EXPECT_STREQ(e.what(), "Falha no servico\r\nErro ao Transmitir");
  }
  EXPECT_EQ(a.logs.back(), "ERRO: Falha no servico\r\nErro ao Transmitir");
  // The finishing step still runs after a failure, but TratarResposta is skipped because no answer
  // arrived.
  EXPECT_EQ(a.servico.passos.back(), "EncerrarServico");
  EXPECT_EQ(std::count(a.servico.passos.begin(), a.servico.passos.end(), "TratarResposta"), 0);
}

// The answer file is written before TratarResposta throws. Only the WebServices flag is on and
// ArqEnv is empty, so "-resp-soap.xml" is the only file.
TEST(TDFeWebService, AnswerFailureStillLogsAndSavesTheAnswer) {
  Ambiente a;
  a.dfe.Configuracoes().WebServices().Salvar = true;
  a.dfe.Configuracoes().Geral().Salvar = false;
  a.servico.ArqResp = "resp";
  a.servico.falharTratamento = true;
  EXPECT_THROW(a.servico.Executar(), EZIVuDFeException);
  EXPECT_EQ(teste::ArquivosAbaixo(a.pasta.Caminho()),
            std::vector<std::string>{"20240102030405-resp-soap.xml"});
  // The cause thrown by TratarResposta follows the service error text in the log line.
  EXPECT_EQ(a.logs.back(), "ERRO: Falha no servico\r\nresposta ilegível");
}

TEST(TDFeWebService, HandledErrorMakesExecutarReturnFalse) {
  Ambiente a;
  a.dfe.OnGerarLog = [&](const std::string& linha, bool& tratado) {
    a.logs.push_back(linha);
    // Marking the "ERRO: " line as handled makes Executar return false instead of throwing, and
    // EncerrarServico still runs.
    tratado = linha.starts_with("ERRO: ");
  };
  a.servico.falharTratamento = true;
  EXPECT_FALSE(a.servico.Executar());
  EXPECT_EQ(a.servico.passos.back(), "EncerrarServico");
}

TEST(TDFeWebService, TransmitErrorHookRetriesOrGoesOn) {
  Ambiente a;
  int chamadas = 0;
  a.dfe.OnTransmit = [&](const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string& resposta, int& http, int& interno) {
    ++chamadas;
    // The first call fails with 503 and internal code 5; the second succeeds, so the retry is what
    // brings the answer "segunda".
    if (chamadas == 1) {
      http = 503;
      interno = 5;
    } else {
      resposta = "segunda";
      http = 200;
    }
  };
  std::vector<std::pair<int, int>> erros;
  a.dfe.OnTransmitError = [&](int httpErro, int interno, const std::string& url, const std::string& dados,
                              const std::string& acao, bool& retentar, bool&) {
    erros.emplace_back(httpErro, interno);
    EXPECT_EQ(url, "https://127.0.0.1:1/servico");
    EXPECT_NE(dados.find("<pedido>1</pedido>"), std::string::npos);
    EXPECT_EQ(acao, "http://exemplo/servico/Operacao");
    // retentar asks for the same data, address and action to be transmitted again; the hook gets
    // the full message, which contains DadosMsg.
    retentar = true;
  };
  ASSERT_TRUE(a.servico.Executar());
  EXPECT_EQ(chamadas, 2);
  // One entry only: the successful second call does not reach the error hook.
  EXPECT_EQ(erros, (std::vector<std::pair<int, int>>{{503, 5}}));
  EXPECT_EQ(a.servico.RetWS, "<ret>segunda</ret>");

  // Tratado: go on without an answer.
  chamadas = 0;
  // Second case: the call fails without any answer, and the hook marks it handled instead of
  // retrying.
  a.dfe.OnTransmit = [&](const std::string&, const std::string&, const std::string&, const std::string&,
                         std::string&, int&, int& interno) {
    ++chamadas;
    interno = 1;
  };
  a.dfe.OnTransmitError = [](int, int, const std::string&, const std::string&, const std::string&, bool&,
                             bool& tratado) { tratado = true; };
  ASSERT_TRUE(a.servico.Executar());
  EXPECT_EQ(chamadas, 1);
  // A handled failure lets Executar go on with an empty RetornoWS, so TratarResposta wraps nothing
  // and there is exactly one call.
  EXPECT_EQ(a.servico.RetWS, "<ret></ret>");
}

TEST(TDFeWebService, SoapActionStarIsSentWithoutAction) {
  class TSemAcao : public TServicoTeste {
   public:
    using TServicoTeste::TServicoTeste;
    void DefinirServicoEAction() override {
      Servico = "x";
      // A "*" action is passed to the transmit hook as an empty string, which is why acao starts
      // as "?".
      SoapAction = "*";
    }
  };
  Ambiente a;
  TSemAcao s(a.dfe);
  std::string acao = "?";
  a.dfe.OnTransmit = [&](const std::string&, const std::string&, const std::string& SoapAction,
                         const std::string&, std::string&, int&, int&) { acao = SoapAction; };
  ASSERT_TRUE(s.Executar());
  EXPECT_EQ(acao, "");
}

TEST(TDFeWebService, ExpiredCertificateIsRefusedOnlyWhenValidityIsChecked) {
  const std::string vencido = teste::Cert("vencido.pfx");
  ASSERT_FALSE(vencido.empty());
  Ambiente a;
  // The validity check runs before anything is transmitted, and its message is raised without the
  // MontarMsgErro prefix.
  a.dfe.Configuracoes().Geral().SetSSLCryptLib(cryOpenSSL);
  a.dfe.Configuracoes().Certificados().SetArquivoPFX(vencido);
  a.dfe.Configuracoes().Certificados().SetSenha(teste::SenhaPFX());
  try {
    a.servico.Executar();
    FAIL();
  } catch (const EZIVuDFeException& e) {
    // The expiry alone: the service was never asked, so no service failure wraps it.
    EXPECT_TRUE(std::string(e.what()).starts_with("Data de Validade do Certificado já expirou: "))
        << e.what();
    // The message ends with the certificate's expiry date.
    EXPECT_TRUE(std::string(e.what()).ends_with("/2021")) << e.what();
  }
  EXPECT_TRUE(a.envios.empty());

  // With the check off, the same expired certificate lets the call go through and send once.
  a.dfe.Configuracoes().Certificados().VerificarValidade = false;
  EXPECT_TRUE(a.servico.Executar());
  EXPECT_EQ(a.envios.size(), 1u);
}

TEST(TZIVuDFe, GravarChoosesTheFolderAndTheDeclaration) {
  teste::PastaTemporaria pasta{"dfews"};
  TZIVuDFe dfe;
  dfe.Configuracoes().Arquivos().SetPathSalvar((pasta.Caminho() / "docs").string());

  // A bare name goes into PathSalvar, whose "docs" folder is created here; the UTF-8 declaration
  // is added and each "<->" marker is removed, so "x<-><->y" is saved as "xy".
  ASSERT_TRUE(dfe.Gravar("a.xml", "<a>x<-><->y</a>"));
  EXPECT_EQ(teste::LerArquivo(pasta.Caminho() / "docs" / "a.xml"),
            std::string(CUTF8DeclaracaoXML) + "<a>xy</a>");

  const std::string declarado = "<?xml version=\"1.0\" encoding=\"utf-8\"?><b>ção</b>";
  // A full path creates its missing folders; with false as the fourth argument, text that already
  // has a declaration is written unchanged.
  ASSERT_TRUE(dfe.Gravar((pasta.Caminho() / "sub" / "dir" / "b.xml").string(), declarado, "", false));
  EXPECT_EQ(teste::LerArquivo(pasta.Caminho() / "sub" / "dir" / "b.xml"), declarado);

  // A non-empty third argument replaces PathSalvar as the folder for this call.
  ASSERT_TRUE(dfe.Gravar("c.xml", "<c/>", (pasta.Caminho() / "outra").string()));
  EXPECT_TRUE(fs::exists(pasta.Caminho() / "outra" / "c.xml"));

  // Saving again under the same name replaces the whole content.
  ASSERT_TRUE(dfe.Gravar("a.xml", "<novo/>"));  // replaces
  EXPECT_EQ(teste::LerArquivo(pasta.Caminho() / "docs" / "a.xml"),
            std::string(CUTF8DeclaracaoXML) + "<novo/>");

  try {
    // A path that ends in a separator has no file name, so Gravar throws "Nome de arquivo não
    // informado".
    dfe.Gravar((pasta.Caminho() / "x/").string(), "<a/>");
    FAIL();
  } catch (const EZIVuDFeException& e) {
    EXPECT_STREQ(e.what(), "Erro ao salvar.\r\nNome de arquivo não informado");
  }
  bool visto = false;
  // When the log hook marks the error line as handled, Gravar returns false instead of throwing.
  dfe.OnGerarLog = [&](const std::string& l, bool& tratado) {
    visto = l == "ERRO: Erro ao salvar.\r\nNome de arquivo não informado";
    tratado = true;
  };
  EXPECT_FALSE(dfe.Gravar("", "<a/>"));
  EXPECT_TRUE(visto);
}

TEST(TZIVuDFe, GerarExceptionAppendsTheCause) {
  TZIVuDFe dfe;
  const EZIVuDFeException causa("causa");
  try {
    // The cause's text follows the message after "\r\n", and the result is thrown.
    dfe.GerarException("Mensagem", &causa);
    FAIL();
  } catch (const EZIVuDFeException& e) {
    EXPECT_STREQ(e.what(), "Mensagem\r\ncausa");
  }
}

TEST(NomeArquivoExternoValido, AcceptsIdsReceiptsAndProtocolsOnly) {
  // The accepted forms are "ID" followed by letters, digits or a hyphen, groups of digits joined
  // by hyphens, and groups of digits joined by dots.
  for (const char* ok :
       {"ID1016286040000002018121309305100001", "ID-1066770329", "IDF4EBD1BA1DDE6A0B288DD85C8DF1E535",
        "14009-04-1000-1812-14009", "1.2.201707.0000000000000007638"})
    EXPECT_TRUE(NomeArquivoExternoValido(ok)) << ok;
  // Rejected are empty names, ".." sequences, both path separators, absolute paths, blanks,
  // control characters and non-ASCII letters.
  for (const char* ruim : {"", "..", "../x", "a/b", "a\\b", "ID..1", "a b", "/etc/passwd", "x\ny", "é"})
    EXPECT_FALSE(NomeArquivoExternoValido(ruim)) << ruim;
}
