// The asynchronous REST services of layout 2.x over a fake transport: addresses from the service
// table, the requests, the refusal codes as clear errors, the growing and bounded wait between
// consultations, and the whole send in batches (each posted once the one before was processed).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "DfeTeste.h"
#include "PastaTemporaria.h"
#include "ZIVuDFeException.h"
#include "ZIVuReinf.h"
#include "ZIVuReinfEventos.h"
#include "pcnReinfAmostras.h"

namespace fs = std::filesystem;

namespace {

// Drives TZIVuReinf with its OnTransmit hook replaced by Componente, which records every request
// and answers it from a scripted queue, and with OnAguardar recording each requested wait instead
// of sleeping. Resposta, Recebido and Processado build the XML answers: the envelope with a given
// cdResposta, the reception carrying a protocol, and the processed batch derived from the body
// posted last. Each test queues its answers in the order the component will ask for them, calls a
// send, consult or wait operation, then checks the recorded URLs, bodies, waits, files, progress
// and errors. A request beyond the queue throws, so an unexpected extra call fails the test.
const std::string kNs = "http://www.reinf.esocial.gov.br/schemas/";

// The code goes into both cdResposta and descResposta, so Resposta(7) carries "desc 7", the text
// the error-message cases look for after the colon. status is spliced inside <status> after
// descResposta (the tests put ocorrencias there); resto goes after </status>.
std::string Resposta(int cdResposta, const std::string& resto = "", const std::string& status = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Reinf xmlns=\"" + kNs +
         "retornoLoteEventosAssincrono/v1_00_00\"><retornoLoteEventosAssincrono><ideContribuinte><tpInsc>1</"
         "tpInsc>"
         "<nrInsc>12345678</nrInsc></ideContribuinte><status><cdResposta>" +
         std::to_string(cdResposta) + "</cdResposta><descResposta>desc " + std::to_string(cdResposta) +
         "</descResposta>" + status + "</status>" + resto + "</retornoLoteEventosAssincrono></Reinf>";
}

// A reception answer with cdResposta 1 whose protocoloEnvio is the given protocol; the component
// reads it back and uses it to build the consultation address.
std::string Recebido(const std::string& protocolo) {
  return Resposta(1,
                  "<dadosRecepcaoLote><dhRecepcao>2023-09-01T10:00:00</dhRecepcao><versaoAplicativoRecepcao>1"
                  "</versaoAplicativoRecepcao><protocoloEnvio>" +
                      protocolo + "</protocoloEnvio></dadosRecepcaoLote>");
}

// The processed answer of the events of a posted batch: every event accepted with a receipt
// derived from its Id, unless its Id is in recusados.
std::string Processado(const std::string& lote, const std::vector<std::string>& recusados = {}) {
  std::string eventos;
  // Only Ids made of "ID" and exactly 34 digits match, so an event with any other Id form gets no
  // entry in the answer.
  static const std::regex id("<evento Id=\"(ID[0-9]{34})\">");
  for (auto it = std::sregex_iterator(lote.begin(), lote.end(), id); it != std::sregex_iterator(); ++it) {
    // Group 1 is the bare Id, without the surrounding attribute text.
    const std::string i = (*it)[1];
    const bool recusado = std::find(recusados.begin(), recusados.end(), i) != recusados.end();
    // An accepted event gets cdRetorno 0 and receipt "R-" plus the Id's last five characters; a
    // refused one gets cdRetorno 1, one MS1089 occurrence and no nrRecArqBase.
    eventos +=
        "<evento Id=\"" + i + "\"><retornoEvento><Reinf xmlns=\"" + kNs +
        "evtTotal/v2_01_02\"><evtTotal id=\"ID9\"><ideRecRetorno><ideStatus><cdRetorno>" +
        (recusado ? "1" : "0") + "</cdRetorno><descRetorno>x</descRetorno>" +
        (recusado ? "<regOcorrs><tpOcorr>1</tpOcorr><codResp>MS1089</codResp><dscResp>duplicado</dscResp>"
                    "</regOcorrs>"
                  : "") +
        "</ideStatus></ideRecRetorno><infoRecEv>" +
        (recusado ? "" : "<nrRecArqBase>R-" + i.substr(i.size() - 5) + "</nrRecArqBase>") +
        "</infoRecEv></evtTotal></Reinf></retornoEvento></evento>";
  }
  // cdResposta 2 when every event is accepted, 3 when any is refused; the refusal test checks for
  // the 3.
  return Resposta(recusados.empty() ? 2 : 3, "<retornoEventos>" + eventos + "</retornoEventos>");
}

// A Reinf component whose transport is a fake service: each request gets the next answer of the
// queue (an answer may be computed from the request).
struct Componente {
  // One recorded call: the body, address and content type handed to OnTransmit, kept in call
  // order.
  struct Pedido {
    std::string dados, url, mime;
  };
  // A scripted answer. corpo is called with the request body, so an answer can depend on the batch
  // just posted; a null corpo gives an empty body. A nonzero erroInterno with status 0 stands for
  // a transport failure with no HTTP answer.
  struct Resposta {
    int status;
    std::function<std::string(const std::string&)> corpo;
    int erroInterno = 0;
  };
  teste::PastaTemporaria temporaria{"reinfrest"};
  fs::path pasta = temporaria.Caminho() / "reinf";  // made by the component when it writes
  TZIVuReinf reinf;
  std::vector<Pedido> pedidos;
  std::deque<Resposta> respostas;
  // Each wait in milliseconds the component asked for, recorded instead of slept, so the growth of
  // the wait can be checked exactly.
  std::vector<int> esperas;
  // Only requests with a body update this, and consultations send an empty body, so it holds the
  // batch most recently posted.
  std::string ultimoLote;

  Componente() {
    auto& c = reinf.Configuracoes();
    c.Arquivos().SetPathSalvar(pasta.string());
    // The path points at a file that is never created, so the addresses expected in these tests
    // come from the built-in table.
    c.Arquivos().SetIniServicos((pasta / "nao-existe.ini").string());
    // Filing is off unless a test turns it on, so the folder stays empty otherwise.
    c.Geral().Salvar = false;
    c.Arquivos().Salvar = false;
    c.Geral().IdContribuinte = "12345678000195";
    c.Geral().VersaoDF = v2_01_02;
    // The wait tests show a first wait of 100 ms doubling to a cap of 250 ms; the 10000 keeps the
    // total-time limit out of reach unless a test lowers TempoMaximo.
    c.ConsultaLote = {100, 250, 10000};
    reinf.OnTransmit = [this](const std::string& d, const std::string& u, const std::string&,
                              const std::string& m, std::string& r, int& http, int& interno) {
      pedidos.push_back({d, u, m});
      if (!d.empty()) ultimoLote = d;
      // An unplanned request throws a std::runtime_error rather than the component's own
      // exception, so a test expecting EZIVuDFeException also fails if anything was sent.
      if (respostas.empty()) throw std::runtime_error("nenhuma resposta prevista para " + u);
      // Copied before pop_front, which destroys the queued element and its function.
      Resposta resp = respostas.front();
      respostas.pop_front();
      http = resp.status;
      interno = resp.erroInterno;
      r = resp.corpo ? resp.corpo(d) : "";
    };
    // Replaces the real wait, so the loops between consultations run at once.
    reinf.WebServicesAssincronos().OnAguardar = [this](int ms) { esperas.push_back(ms); };
  }

  void Responder(int status, const std::string& corpo) {
    respostas.push_back({status, [corpo](const std::string&) { return corpo; }});
  }
  // The answer to a consultation of the batch posted last.
  void ResponderProcessado(const std::vector<std::string>& recusados = {}) {
    // The lambda reads ultimoLote when the answer is used, not when it is queued, so all answers
    // of a send can be queued up front and each still echoes the batch posted just before it.
    respostas.push_back(
        {200, [this, recusados](const std::string&) { return Processado(ultimoLote, recusados); }});
  }
  void Gerar(const std::string& evento, const std::string& variante, int n) {
    // Adds n sample events of one type and variant to the event list; Eventos().Gerar() must run
    // before a send.
    for (int i = 0; i < n; ++i) AmostraReinf(evento)->Preencher(reinf.Eventos().ReinfEventos, variante);
  }
};

TEST(ServicosAssincronos, AddressesAndRequestsFromTheServiceTable) {
  {
    Componente k;
    // Two answers for two requests: the reception (201) and one consultation still in processing
    // (cdResposta 1).
    k.Responder(201, Recebido("2.202309.5"));
    k.Responder(200, Resposta(1));
    ASSERT_TRUE(k.reinf.WebServicesAssincronos().EnviarLote("<Reinf>lote</Reinf>"));
    ASSERT_TRUE(k.reinf.ConsultarLoteAssincrono("2.202309.5"));
    ASSERT_EQ(k.pedidos.size(), 2u);
    EXPECT_EQ(k.pedidos[0].url, "https://pre-reinf.receita.economia.gov.br/recepcao/lotes");
    EXPECT_EQ(k.pedidos[0].dados, "<Reinf>lote</Reinf>");
    EXPECT_EQ(k.pedidos[0].mime, "application/xml");
    EXPECT_EQ(k.pedidos[1].url, "https://pre-reinf.receita.economia.gov.br/consulta/lotes/2.202309.5");
    EXPECT_EQ(k.pedidos[1].dados, "");  // a GET
    EXPECT_EQ(k.reinf.WebServicesAssincronos().EnvioLote().Retorno().DadosRecepcaoLote.protocoloEnvio,
              "2.202309.5");
    EXPECT_EQ(k.reinf.WebServicesAssincronos().ConsultaLote().StatusHTTP(), 200);
  }
  {
    Componente k;
    k.reinf.Configuracoes().WebServices().Ambiente = taProducao;
    k.Responder(200, Resposta(1));
    ASSERT_TRUE(k.reinf.ConsultarLoteAssincrono("1.202309.6"));
    EXPECT_EQ(k.pedidos[0].url, "https://reinf.receita.economia.gov.br/consulta/lotes/1.202309.6");
  }
  {
    // The external table replaces the built-in one; a consultation address may end with "/".
    Componente k;
    fs::create_directories(k.pasta);
    const fs::path ini = k.pasta / "servicos.ini";
    // Lines end in CRLF, and the consultation address ends in "/", yet the next check shows a
    // single "/" before the protocol.
    std::ofstream(ini) << "[Reinf_H]\r\nRecepcaoLoteAssincrono=https://127.0.0.1:4443/recepcao/lotes\r\n"
                          "ConsultaLoteAssincrono=https://127.0.0.1:4443/consulta/lotes/\r\n";
    k.reinf.Configuracoes().Arquivos().SetIniServicos(ini.string());
    k.Responder(200, Resposta(1));
    ASSERT_TRUE(k.reinf.ConsultarLoteAssincrono("2.202309.7"));
    EXPECT_EQ(k.pedidos[0].url, "https://127.0.0.1:4443/consulta/lotes/2.202309.7");
    // A table without the receipt consultation's key: the one beside the batch consultation.
    TChaveConsultaRecibo chave;
    chave.Tipo = teR2099;
    chave.nrInsc = "12345678000195";
    chave.perApur = "08/2021";
    // A cdResposta 0 answer is enough for ConsultarRecibos to return true.
    k.Responder(200, "<r><cdResposta>0</cdResposta></r>");
    ASSERT_TRUE(k.reinf.WebServicesAssincronos().ConsultarRecibos(chave));
    // Traced: type R2099, tpInsc 1, the first 8 of the 14 digits of nrInsc (12345678), and perApur
    // "08/2021" turned into "2021-08", under the table's host with "reciboevento" in place of
    // "lotes".
    EXPECT_EQ(k.pedidos[1].url, "https://127.0.0.1:4443/consulta/reciboevento/R2099/1/12345678/2021-08");
  }
  // The receipt consultation: a GET to the table's key, the answer read and kept; a refusal raises with
  // the service's words.
  for (const auto ambiente : {taHomologacao, taProducao}) {
    Componente k;
    k.reinf.Configuracoes().WebServices().Ambiente = ambiente;
    TChaveConsultaRecibo chave;
    chave.Tipo = teR1000;
    chave.nrInsc = "12345678000195";
    const std::string achado =
        "<r><cdResposta>1</cdResposta><eventos><evento><id>ID1</id><nrRecibo>9</nrRecibo>"
        "</evento></eventos></r>";
    k.Responder(200, achado);
    // Answer to the second ConsultarRecibos call below, which must raise.
    k.Responder(422, "<r><cdResposta>8</cdResposta><descResposta>ocorrências</descResposta></r>");
    TWebServicesAssincronos& ws = k.reinf.WebServicesAssincronos();
    ASSERT_TRUE(ws.ConsultarRecibos(chave));
    EXPECT_EQ(k.pedidos[0].url, std::string(ambiente == taProducao ? "https://reinf" : "https://pre-reinf") +
                                    ".receita.economia.gov.br/consulta/reciboevento/R1000/1/12345678");
    EXPECT_EQ(k.pedidos[0].dados, "");
    ASSERT_EQ(ws.ConsultaRecibo().RetConsulta().Recibos.size(), 1u);
    EXPECT_EQ(ws.ConsultaRecibo().RetConsulta().XML, achado);
    try {
      ws.ConsultarRecibos(chave);
      ADD_FAILURE() << "sem erro para HTTP 422";
    } catch (const EZIVuDFeException& e) {
      EXPECT_NE(
          std::string(e.what()).find("Consulta de recibos recusada pelo serviço (HTTP 422): ocorrências"),
          std::string::npos)
          << e.what();
    }
  }
}

// A REST request has no envelope: the batch posted and each answer are filed once, with no "-soap"
// copy repeating them.
TEST(ServicosAssincronos, TheFilesOfARequestAreTheBatchAndTheAnswersOnce) {
  Componente k;
  // Both switches on, so the posted batch and every answer are written under pasta.
  k.reinf.Configuracoes().Geral().Salvar = true;
  k.reinf.Configuracoes().WebServices().Salvar = true;
  k.Responder(201, Recebido("2.202309.5"));
  k.Responder(200, Resposta(1));
  ASSERT_TRUE(k.reinf.WebServicesAssincronos().EnviarLote("<Reinf>lote</Reinf>"));
  ASSERT_TRUE(k.reinf.ConsultarLoteAssincrono("2.202309.5"));
  std::vector<std::string> nomes;
  for (const auto& e : fs::recursive_directory_iterator(k.pasta))
    nomes.push_back(e.path().filename().string());
  std::sort(nomes.begin(), nomes.end());
  // Three files: the posted batch, the reception answer and the consultation answer.
  ASSERT_EQ(nomes.size(), 3u);
  EXPECT_EQ(nomes[0], "2.202309.5-ret-lot.xml");  // the consultation's answer, named by the protocol
  EXPECT_TRUE(nomes[1].ends_with("-env-lot.xml")) << nomes[1];
  // The 12 characters removed are "-env-lot.xml", so the reception answer shares the batch file's
  // prefix.
  EXPECT_EQ(nomes[2], nomes[1].substr(0, nomes[1].size() - 12) + "-rec.xml");  // the reception's answer
}

TEST(ServicosAssincronos, TheSoapOperationsRefuseALayout2) {
  Componente k;
  // With VersaoDF at v2_01_02, the SOAP entry points raise and name the asynchronous call to use
  // instead, before any request is made.
  EXPECT_NE(teste::Mensagem([&] { k.reinf.Enviar(); }).find("use EnviarAssincrono"), std::string::npos);
  EXPECT_NE(teste::Mensagem([&] { k.reinf.Consultar("1.2.202404.1"); }).find("use ConsultarLoteAssincrono"),
            std::string::npos);
  EXPECT_TRUE(k.pedidos.empty());
}

TEST(ServicosAssincronos, RefusalsAreClearErrorsAndTheRecordKeepsTheAnswer) {
  const std::string ocorrencia =
      "<ocorrencias><ocorrencia><codigo>MS0030</codigo><descricao>Estrutura "
      "inválida</descricao><tipo>1</tipo>"
      "<localizacao>evento</localizacao></ocorrencia></ocorrencias>";
  // consulta picks the consultation path or the reception path; cdResposta is the value the record
  // must keep after the error, 0 when the body is empty or not the service's XML.
  struct Caso {
    bool consulta;
    int status;
    std::string corpo;
    std::string mensagem;
    int cdResposta;
  } casos[] = {
      {false, 422, Resposta(7, "", ocorrencia),
       "Lote recusado pelo serviço (HTTP 422, cdResposta 7): desc 7\r\nMS0030 - Estrutura inválida (evento)",
       7},
      {false, 415, "", "O serviço recusou o tipo de conteúdo (HTTP 415)", 0},
      {false, 495, "", "Certificado digital não aceito pelo serviço (HTTP 495)", 0},
      {false, 496, "", "Certificado digital não aceito pelo serviço (HTTP 496)", 0},
      {false, 500, Resposta(99), "Erro interno do serviço (HTTP 500, cdResposta 99): desc 99", 99},
      {false, 201, "<html>ok</html>", "Erro ao obter resposta do webservice.", 0},
      {false, 302, "", "Resposta inesperada do serviço (HTTP 302)", 0},
      {true, 404, Resposta(9), "Lote não encontrado para o protocolo 2.202309.9 (HTTP 404): desc 9", 9},
      {true, 422, Resposta(8, "", ocorrencia),
       "Consulta do lote 2.202309.9 recusada pelo serviço (HTTP 422): desc 8", 8},
  };
  for (const auto& c : casos) {
    Componente k;
    k.Responder(c.status, c.corpo);
    // Taken before the call so the record can still be read after the exception has left the try
    // block.
    TReinfServicoAssincrono* servico = nullptr;
    try {
      if (c.consulta) {
        servico = &k.reinf.WebServicesAssincronos().ConsultaLote();
        k.reinf.ConsultarLoteAssincrono("2.202309.9");
      } else {
        servico = &k.reinf.WebServicesAssincronos().EnvioLote();
        k.reinf.WebServicesAssincronos().EnviarLote("<Reinf/>");
      }
      ADD_FAILURE() << "sem erro para HTTP " << c.status;
    } catch (const EZIVuDFeException& e) {
      EXPECT_NE(std::string(e.what()).find(c.mensagem), std::string::npos) << e.what();
    }
    // The HTTP status and the parsed cdResposta stay in the record even when the call raises.
    EXPECT_EQ(servico->StatusHTTP(), c.status);
    EXPECT_EQ(servico->Retorno().Status.cdResposta, c.cdResposta) << c.status;
  }
}

TEST(ServicosAssincronos, AProtocolThatIsNotOneIsNotSent) {
  // An empty value, path segments and a query string are all rejected before any address is built.
  for (const char* protocolo : {"", "../admin", "2.202309.9?x=1", "2.202309.9/../1"}) {
    Componente k;
    EXPECT_THROW(k.reinf.ConsultarLoteAssincrono(protocolo), EZIVuDFeException) << protocolo;
    // No answer is queued, so any request would also have thrown the wrong exception type.
    EXPECT_TRUE(k.pedidos.empty()) << protocolo;
  }
}

TEST(ServicosAssincronos, WaitGrowsUpToItsCapAndStopsAfterTheMaximumTime) {
  {
    Componente k;
    // Four answers still in processing, then a processed one: five consultations, each preceded by
    // a wait.
    for (int i = 0; i < 4; ++i) k.Responder(200, Resposta(1));
    k.Responder(200, Resposta(2));
    ASSERT_TRUE(k.reinf.WebServicesAssincronos().AguardarLote("2.202309.1"));
    // The wait doubles from 100 and is capped at 250: 100, 200, then 250 three times.
    EXPECT_EQ(k.esperas, (std::vector<int>{100, 200, 250, 250, 250}));
    EXPECT_EQ(k.reinf.WebServicesAssincronos().ConsultaLote().Retorno().Status.cdResposta, 2);
  }
  {
    // Consulting a protocol at once (no wait before the first consultation).
    Componente k;
    k.Responder(200, Resposta(1));
    k.Responder(200, Resposta(3));
    // true asks for the first consultation without a wait, so only the wait before the second is
    // recorded.
    ASSERT_TRUE(k.reinf.ConsultarLoteAssincrono("2.202309.1", true));
    EXPECT_EQ(k.esperas, (std::vector<int>{100}));
    EXPECT_EQ(k.pedidos.size(), 2u);
  }
  {
    Componente k;
    // After 100 + 200 + 250 ms the 500 ms limit is passed, so no fourth consultation is made, yet
    // AguardarLote still returns true.
    k.reinf.Configuracoes().ConsultaLote.TempoMaximo = 500;
    for (int i = 0; i < 10; ++i) k.Responder(200, Resposta(1));
    ASSERT_TRUE(k.reinf.WebServicesAssincronos().AguardarLote("2.202309.1"));
    EXPECT_EQ(k.esperas, (std::vector<int>{100, 200, 250}));  // 550 ms waited: left in processing
    EXPECT_EQ(k.pedidos.size(), 3u);
    EXPECT_EQ(k.reinf.WebServicesAssincronos().ConsultaLote().Retorno().Status.cdResposta, 1);
  }
}

TEST(ServicosAssincronos, SendPostsEachBatchAfterTheOneBeforeWasProcessed) {
  Componente k;
  k.Gerar("R-1000", "inclusao", 1);
  // 52 events in all; the results below show batches of 50 and 1, with the R-2099 alone in a third
  // and last batch.
  k.Gerar("R-2010", "original", 50);
  k.Gerar("R-2099", "apos-2018-10", 1);
  k.reinf.Eventos().Gerar();
  for (int lote = 1; lote <= 3; ++lote) {
    // Per batch: the reception, one consultation still in processing, then the processed answer
    // built from that batch's body.
    k.Responder(201, Recebido("2.202309." + std::to_string(lote)));
    k.Responder(200, Resposta(1));
    k.ResponderProcessado();
  }
  const auto resultados = k.reinf.EnviarAssincrono();
  ASSERT_EQ(resultados.size(), 3u);
  // POST, GET, GET for each batch in turn; the consultations of a batch name its protocol.
  ASSERT_EQ(k.pedidos.size(), 9u);
  for (int lote = 0; lote < 3; ++lote) {
    // Each batch's first request is its POST, the only one with a body.
    EXPECT_FALSE(k.pedidos[3 * lote].dados.empty());
    EXPECT_EQ(
        k.pedidos[3 * lote + 1].url,
        "https://pre-reinf.receita.economia.gov.br/consulta/lotes/2.202309." + std::to_string(lote + 1));
  }
  EXPECT_EQ(resultados[0].Eventos.size(), 50u);
  EXPECT_EQ(resultados[1].Eventos.size(), 1u);
  ASSERT_EQ(resultados[2].Eventos.size(), 1u);
  EXPECT_EQ(resultados[2].Eventos[0].TipoEvento, teR2099);
  for (const auto& r : resultados) {
    EXPECT_TRUE(r.Processado());
    EXPECT_TRUE(r.Erro.empty()) << r.Erro;
    for (const auto& ev : r.ResultadosEventos()) {
      EXPECT_TRUE(ev.Respondido && ev.Aceito) << ev.Id;
      // Ids are 36 characters ("ID" plus 34 digits), so substr(31) is the last five that
      // Processado put in the receipt.
      EXPECT_EQ(ev.nrRecibo, "R-" + ev.Id.substr(31));
      ASSERT_NE(ev.Documento, nullptr);
      EXPECT_EQ(ev.Documento->Tipo, trR9001);
    }
  }
  EXPECT_EQ(resultados[2].Protocolo, "2.202309.3");
}

TEST(ServicosAssincronos, ProgressNamesEachPostAndEachConsultationOfItsBatch) {
  Componente k;
  k.Gerar("R-1000", "inclusao", 1);
  k.Gerar("R-2099", "apos-2018-10", 1);
  k.reinf.Eventos().Gerar();
  for (int lote = 1; lote <= 2; ++lote) {
    k.Responder(201, Recebido("2.202309." + std::to_string(lote)));
    k.Responder(200, Resposta(1));
    k.ResponderProcessado();
  }
  std::vector<std::string> progresso;
  k.reinf.WebServicesAssincronos().OnProgresso = [&](const TProgressoEnvioAssincrono& p) {
    progresso.push_back(std::to_string(p.Lote) + "/" + std::to_string(p.Lotes) + ":" +
                        std::to_string(p.Consulta));
  };
  ASSERT_EQ(k.reinf.EnviarAssincrono().size(), 2u);
  // Lote/Lotes:Consulta, where 0 is the POST and consultations count from 1 within each batch.
  EXPECT_EQ(progresso, (std::vector<std::string>{"1/2:0", "1/2:1", "1/2:2", "2/2:0", "2/2:1", "2/2:2"}));

  // A consultation outside a send belongs to no batch of it.
  progresso.clear();
  k.Responder(200, Resposta(1));
  k.ResponderProcessado();
  ASSERT_TRUE(k.reinf.WebServicesAssincronos().AguardarLote("2.202309.9", false));
  // Outside a send Lote and Lotes are 0, while consultations are still counted from 1.
  EXPECT_EQ(progresso, (std::vector<std::string>{"0/0:1", "0/0:2"}));
}

TEST(ServicosAssincronos, ARefusedBatchStopsTheSendAndKeepsWhatWasAnswered) {
  Componente k;
  k.Gerar("R-2010", "original", 2);
  k.Gerar("R-2099", "apos-2018-10", 1);
  k.reinf.Eventos().Gerar();
  k.Responder(201, Recebido("2.202309.1"));
  // Reads ultimoLote when the answer is used; ids.at(1) is the second event Id of the posted batch
  // and throws if fewer than two matched.
  k.respostas.push_back({200, [&k](const std::string&) {
                           // The second R-2010 of the batch is refused.
                           static const std::regex id("<evento Id=\"(ID[0-9]{34})\">");
                           std::vector<std::string> ids;
                           for (auto it = std::sregex_iterator(k.ultimoLote.begin(), k.ultimoLote.end(), id);
                                it != std::sregex_iterator(); ++it)
                             ids.push_back((*it)[1]);
                           return Processado(k.ultimoLote, {ids.at(1)});
                         }});
  const auto resultados = k.reinf.EnviarAssincrono();
  ASSERT_EQ(resultados.size(), 2u);
  const auto eventos = resultados[0].ResultadosEventos();
  ASSERT_EQ(eventos.size(), 2u);
  EXPECT_TRUE(eventos[0].Aceito);
  EXPECT_FALSE(eventos[1].Aceito);
  EXPECT_TRUE(eventos[1].Respondido);
  ASSERT_EQ(eventos[1].Ocorrencias.size(), 1u);
  EXPECT_EQ(eventos[1].Ocorrencias[0].codResp, "MS1089");
  // 3 is what Processado gives when any event is refused.
  EXPECT_EQ(resultados[0].cdResposta(), 3);

  // The closing is never posted after a refusal in the same send: its result says why.
  EXPECT_EQ(resultados[1].Retorno, nullptr);
  EXPECT_FALSE(resultados[1].NaoEnviadoPorque.empty());
  EXPECT_TRUE(resultados[1].Protocolo.empty());
  // Only the first batch's POST and its one consultation went out.
  EXPECT_EQ(k.pedidos.size(), 2u);

  // Every event accepted: the closing goes, and its refusal on reception says why, with the
  // service's record.
  Componente t;
  t.Gerar("R-2010", "original", 1);
  t.Gerar("R-2099", "apos-2018-10", 1);
  t.reinf.Eventos().Gerar();
  t.Responder(201, Recebido("2.202309.1"));
  // The closing's batch is answered as processed on the first consultation, so the R-2099 batch is
  // posted next and refused on reception.
  t.ResponderProcessado();
  t.Responder(422, Resposta(7, "",
                            "<ocorrencias><ocorrencia><codigo>MS1078</codigo><descricao>fechado</descricao>"
                            "<tipo>1</tipo></ocorrencia></ocorrencias>"));
  const auto fechado = t.reinf.EnviarAssincrono();
  ASSERT_EQ(fechado.size(), 2u);
  EXPECT_EQ(fechado[1].StatusHTTP, 422);
  EXPECT_EQ(fechado[1].cdResposta(), 7);
  EXPECT_NE(fechado[1].Erro.find("MS1078 - fechado"), std::string::npos) << fechado[1].Erro;
  // A reception refused with 422 gives no protocol, and its events stay unanswered.
  EXPECT_TRUE(fechado[1].Protocolo.empty());
  EXPECT_FALSE(fechado[1].ResultadosEventos()[0].Respondido);
}

TEST(ServicosAssincronos, AFailedConsultationKeepsTheProtocolAndStopsTheSend) {
  Componente k;
  k.Gerar("R-1000", "inclusao", 1);
  k.Gerar("R-2099", "apos-2018-10", 1);
  k.reinf.Eventos().Gerar();
  k.Responder(201, Recebido("2.202309.4"));
  // Every consultation of the window fails: the connection drops.
  k.reinf.Configuracoes().ConsultaLote.TempoMaximo = 500;
  // Every consultation fails with no HTTP answer; with the 500 ms limit only three of these ten
  // are used.
  for (int i = 0; i < 10; ++i) k.respostas.push_back({0, nullptr, 12029});
  const auto resultados = k.reinf.EnviarAssincrono();
  ASSERT_EQ(resultados.size(), 2u);
  EXPECT_EQ(resultados[0].Protocolo, "2.202309.4");
  // Still 1, the value the reception answer carried, since no consultation was answered.
  EXPECT_EQ(resultados[0].cdResposta(), 1);
  EXPECT_FALSE(resultados[0].Erro.empty());
  // The closing batch was not posted.
  EXPECT_EQ(resultados[1].Retorno, nullptr);
  EXPECT_EQ(resultados[1].NaoEnviadoPorque, "um lote anterior não terminou de ser processado");
  EXPECT_EQ(k.esperas, (std::vector<int>{100, 200, 250}));
  // The POST and three failed consultations.
  EXPECT_EQ(k.pedidos.size(), 4u);
}

// A consultation that fails in a way that can heal is asked again at the next wait of the window;
// only the service's "not found" or "the query has occurrences" ends the window at once.
TEST(ServicosAssincronos, AFailedConsultationIsAskedAgainUntilTheWindowEnds) {
  const struct {
    const char* nome;
    int status;
    std::string corpo;
    int erroInterno;
    // Whether the failure is asked again at the next wait or ends the window by raising.
    bool retentada;
  } casos[] = {
      {"HTTP 500", 500, Resposta(99), 0, true},
      {"HTTP 429", 429, "", 0, true},
      {"HTTP 503 sem corpo", 503, "", 0, true},
      {"conexão caída", 0, "", 12029, true},
      {"resposta que não é XML", 200, "<html>proxy</html>", 0, true},
      {"HTTP 404", 404, Resposta(9), 0, false},
      {"HTTP 422", 422, Resposta(8), 0, false},
      {"HTTP 495", 495, "", 0, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Componente k;
    // Captures c by reference; c outlives k because both live within one loop pass.
    k.respostas.push_back({c.status, [&c](const std::string&) { return c.corpo; }, c.erroInterno});
    k.Responder(200, Resposta(2));
    if (c.retentada) {
      EXPECT_TRUE(k.reinf.WebServicesAssincronos().AguardarLote("2.202309.1"));
      EXPECT_EQ(k.reinf.WebServicesAssincronos().ConsultaLote().Retorno().Status.cdResposta, 2);
      // One wait before the failed consultation and one before the retry that gets cdResposta 2.
      EXPECT_EQ(k.esperas, (std::vector<int>{100, 200}));
    } else {
      EXPECT_ANY_THROW(k.reinf.WebServicesAssincronos().AguardarLote("2.202309.1"));
      // Raised on the first answer, so the queued cdResposta 2 answer is never used.
      EXPECT_EQ(k.pedidos.size(), 1u);
    }
  }
  // An answer of cdResposta 9 with HTTP 200 also ends the window: the batch is not processed.
  Componente k;
  k.Responder(200, Resposta(9));
  k.Responder(200, Resposta(2));
  // Returns true although the batch was not processed, and the second answer stays unused.
  EXPECT_TRUE(k.reinf.WebServicesAssincronos().AguardarLote("2.202309.1"));
  EXPECT_EQ(k.reinf.WebServicesAssincronos().ConsultaLote().Retorno().Status.cdResposta, 9);
  EXPECT_EQ(k.pedidos.size(), 1u);
}

}  // namespace
