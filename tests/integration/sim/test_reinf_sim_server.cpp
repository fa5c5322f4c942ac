// reinf-sim as a server: mutual TLS, SOAP routing and faults, fault injection, restart with its state,
// command line.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "SimHarness.h"

using namespace simtest;

namespace {
const std::string kR1000Action = ConsultAction("ConsultaReciboEvento1000");
std::string R1000Query() {
  return ConsultBody("ConsultaReciboEvento1000",
                     {{"tipoEvento", "1000"}, {"tpInsc", "1"}, {"nrInsc", "12345678"}});
}
}  // namespace

TEST(ReinfSimServer, MutualTlsAndSoapRouting) {
  SimProcess sim;
  ASSERT_GT(sim.port(), 0);
  // Without a client certificate the handshake is refused: no HTTP answer at all.
  HttpResult noCert = Post(sim, kConsultas, kR1000Action, R1000Query(), "");
  EXPECT_NE(noCert.curlExit, 0);
  EXPECT_EQ(noCert.status, 0);
  // With the company certificate it answers.
  HttpResult ok = Post(sim, kConsultas, kR1000Action, R1000Query());
  EXPECT_EQ(ok.curlExit, 0);
  EXPECT_EQ(ok.status, 200);
  EXPECT_NE(ok.body.find("<ConsultaReciboEvento1000Response xmlns=\"http://sped.fazenda.gov.br/\">"),
            std::string::npos);

  // Wrong SOAPAction, wrong path, action of the other service: HTTP 500 with a SOAP fault.
  for (auto [path, action] : std::vector<std::pair<std::string, std::string>>{
           {kConsultas, "http://sped.fazenda.gov.br/ConsultasReinf/ConsultaReciboEvento9999"},
           {"/WsREINF/Outro.svc", kActionLote},
           {kConsultas, kActionLote}}) {
    HttpResult h = Post(sim, path, action, R1000Query());
    EXPECT_EQ(h.status, 500) << path << " " << action;
    EXPECT_NE(h.body.find("ActionNotSupported"), std::string::npos) << h.body;
    EXPECT_TRUE(Parse(h.body)) << "the fault is XML";
  }
  // A path of neither service, without a SOAPAction: the REST 404 with the batch answer document.
  for (const std::string path : {"/consulta/nada", "/recepcao", "/"}) {
    HttpResult h = GetRest(sim, path);
    EXPECT_EQ(h.status, 404) << path;
    Doc d = ValidAsyncAnswer(h);
    ASSERT_TRUE(d) << path;
    EXPECT_EQ(TextOf(xmlDocGetRootElement(d.get()), "cdResposta"), "9");
    EXPECT_EQ(TextOf(xmlDocGetRootElement(d.get()), "localizacao"), path);
  }
  // The body names another operation than the action.
  HttpResult mismatch = Post(sim, kConsultas, ConsultAction("ConsultaReciboEvento2010"), R1000Query());
  EXPECT_EQ(mismatch.status, 500);
  EXPECT_NE(mismatch.body.find("s:Fault"), std::string::npos);
  // Not XML at all, or XML with a DTD (external entities are never loaded).
  EXPECT_EQ(Post(sim, kConsultas, kR1000Action, "not xml").status, 400);
  std::string dtd =
      "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>" + R1000Query();
  EXPECT_EQ(Post(sim, kConsultas, kR1000Action, dtd).status, 400);
  EXPECT_EQ(sim.Stop(), 0);
}

// A stop while connections are open (a client that never starts its TLS handshake, an answer held back by
// a delay): the connection threads end and the process exits cleanly, with nothing left for the leak
// checker, after one answered request has left libxml2 and libxmlsec1 state in a finished thread.
TEST(ReinfSimServer, StopsCleanlyWithOpenConnections) {
  SimProcess sim;
  ASSERT_GT(sim.port(), 0);
  ASSERT_EQ(Post(sim, kConsultas, kR1000Action, R1000Query()).status, 200);
  int silent = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(sim.port()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(Admin(sim, "delay:5000").status, 200);
  std::thread held([&] {
    Post(sim, kConsultas, kR1000Action, R1000Query(), "empresa", {"--max-time", "20"});
  });
  // The held request has taken its fault (the queue is empty again) before the stop.
  bool taken = false;
  for (int i = 0; i < 500 && !taken; ++i) {
    taken = GetRest(sim, "/admin/fault").body.empty();
    if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(taken) << "the request never reached the simulator";
  EXPECT_EQ(sim.Stop(), 0);
  held.join();
  close(silent);
}

// Each fault, queued through the admin path for the next request, then the service answers normally again.
TEST(ReinfSimServer, FaultInjection) {
  SimProcess sim({"--wrong-cert", Cert("wrong-server.crt"), "--wrong-key", Cert("wrong-server.key")});
  ASSERT_GT(sim.port(), 0);
  struct Case {
    std::string fault;
    int curlExit;  // -1: any non-zero
    int status;
    bool parses;
  };
  const std::vector<Case> cases = {
      {"delay:3000", 28, 0, false},    // curl gives up after --max-time 1
      {"reset-before", -1, 0, false},  // connection reset, no answer
      {"reset-middle", -1, 200, false}, {"http500", 0, 500, true},
      {"malformed", 0, 200, false},     {"truncated", 18, 200, false},  // announced length not delivered
      {"empty", 0, 200, false},         {"wrong-cert", 60, 0, false},   // server certificate not trusted by
                                                                        // the client
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    HttpResult admin = Admin(sim, c.fault);
    ASSERT_EQ(admin.status, 200) << admin.body;
    std::vector<std::string> extra;
    if (c.fault.rfind("delay", 0) == 0) extra = {"--max-time", "1"};
    HttpResult h = Post(sim, kConsultas, kR1000Action, R1000Query(), "empresa", extra);
    if (c.curlExit < 0) {
      EXPECT_NE(h.curlExit, 0);
    } else {
      EXPECT_EQ(h.curlExit, c.curlExit);
    }
    EXPECT_EQ(h.status, c.status);
    if (c.status == 500) {
      EXPECT_NE(h.body.find("InternalServiceFault"), std::string::npos);
    }
    if (c.status == 200) {
      EXPECT_FALSE(ResultDoc(h.body, "ConsultaReciboEvento1000")) << "damaged answer must not read";
    }
    // The fault was for one request only.
    HttpResult next = Post(sim, kConsultas, kR1000Action, R1000Query());
    EXPECT_EQ(next.status, 200);
    EXPECT_TRUE(ResultDoc(next.body, "ConsultaReciboEvento1000"));
  }
  EXPECT_EQ(Admin(sim, "nonsense").status, 400);
  EXPECT_EQ(sim.Stop(), 0);
}

// A fault given on the command line for the next N requests.
TEST(ReinfSimServer, CommandLineFaultForNextRequests) {
  SimProcess sim({"--fault", "http500*2"});
  ASSERT_GT(sim.port(), 0);
  EXPECT_EQ(Post(sim, kConsultas, kR1000Action, R1000Query()).status, 500);
  EXPECT_EQ(Post(sim, kConsultas, kR1000Action, R1000Query()).status, 500);
  EXPECT_EQ(Post(sim, kConsultas, kR1000Action, R1000Query()).status, 200);
}

// The state survives a restart: the R-1000 stays in force, its id stays taken.
TEST(ReinfSimServer, StateSurvivesRestart) {
  std::string state = TempDir() + "/restart.db";
  std::filesystem::remove(state);
  std::string r1000 = Sign(R1000(EventId(200), "2026-01"));
  {
    SimProcess sim({"--state", state});
    ASSERT_GT(sim.port(), 0);
    ASSERT_EQ(SendBatch(sim, {{EventId(200), r1000}}).events.at(0).cdRetorno, "0");
    EXPECT_EQ(sim.Stop(), 0);
  }
  SimProcess sim({"--state", state});
  ASSERT_GT(sim.port(), 0);
  auto a = SendBatch(
      sim, {{EventId(200), r1000},
            {EventId(201), Sign(R2010(EventId(201), "2026-02", "11222333000181", "10,00", "1,10"))}});
  ASSERT_EQ(a.events.size(), 2u);
  EXPECT_EQ(a.events[0].codes, std::vector<std::string>{"MS0022"});
  EXPECT_EQ(a.events[1].cdRetorno, "0") << a.events[1].detail;
}

TEST(ReinfSimServer, HelpDocumentsEveryOptionAndBadOptionsFail) {
  std::string bin = std::string(TAVO_BINARY_DIR) + "/tools/reinf-sim/reinf-sim";
  CmdResult help = simtest::Run({bin, "--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* opt : {"--listen",         "--cert",       "--key",           "--client-ca",
                          "--schemas",        "--state",      "--closing-delay", "--strict-answers",
                          "--fault",          "--wrong-cert", "--wrong-key",     "--verbose",
                          "--help",           "delay:MS",     "reset-before",    "reset-middle",
                          "http500",          "malformed",    "truncated",       "empty",
                          "bad-value",        "wrong-cert",   "/admin/fault",    "/admin/eventos",
                          "/admin/processar", "AFTER"})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  EXPECT_EQ(simtest::Run({bin, "--no-such-option"}).exitCode, 2);
  EXPECT_EQ(simtest::Run({bin, "--fault", "explode"}).exitCode, 2);
  EXPECT_EQ(simtest::Run({bin, "--cert", Cert("server.crt")}).exitCode, 2);
  // Only loopback addresses are served.
  CmdResult wide =
      simtest::Run({bin, "--cert", Cert("server.crt"), "--key", Cert("server.key"), "--client-ca",
                    Cert("ca.crt"), "--schemas", SchemasDir(), "--listen", "0.0.0.0:0"});
  EXPECT_EQ(wide.exitCode, 1);
  EXPECT_NE(wide.out.find("loopback"), std::string::npos);
}
