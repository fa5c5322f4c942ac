// Throughput of reinf-sim: batches of signed events posted over mutual TLS (keep-alive connections, one
// per client thread), beside a batch of one event and a receipt consultation as baselines.
// The simulator is started as a process (REINF_SIM_BIN names another build of it); the events are signed
// once by the xmlsec1 command. A batch is
// sent again and again, so after the first round its events come back as duplicates (MS0022): every
// event is still parsed, schema-validated and signature-checked and every answer signed, which is the
// cost that matters to an end-to-end test.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ArquivosTeste.h"
#include "CertificadosTeste.h"
#include "ComandoTeste.h"
#include "PastaTemporaria.h"
#include "ProcessoSimulador.h"

namespace fs = std::filesystem;

namespace {

// Runs argv (each argument quoted for the shell) with its output discarded; the exit code.
int Exec(const std::vector<std::string>& argv) {
  std::string linha;
  for (const auto& a : argv) linha += teste::Citar(a) + " ";
  // Only standard output is redirected, so xmlsec1's error messages still show.
  return teste::RodarComando(linha + ">/dev/null").codigo;
}

// A fixed prefix is followed by seq split into two zero-padded fields, seq / 100000 % 10000 (4
// digits) and seq % 100000 (5 digits). Seq 1 ends in 000000001 and seq 123456 ends in 000123456.
std::string EventId(int seq) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "ID1123456780000002026121311%04d%05d", seq / 100000 % 10000, seq % 100000);
  return buf;
}

// xmlsec1 --sign fills the empty DigestValue, SignatureValue and X509Certificate of this template.
// @ID@ is replaced by the event id, so the Reference points at the event element.
const char* kSig =
    "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
    "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
    "Algorithm=\"http://www.w3.org/2001/04/xmldsig-more#rsa-sha256\"/><Reference "
    "URI=\"#@ID@\"><Transforms><Transform "
    "Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/><Transform "
    "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms><DigestMethod "
    "Algorithm=\"http://www.w3.org/2001/04/xmlenc#sha256\"/><DigestValue/></Reference></"
    "SignedInfo><SignatureValue/>"
    "<KeyInfo><X509Data><X509Certificate/></X509Data></KeyInfo></Signature>";

// n sets both the invoice number and the provider number, 20000000 + n padded to 8 digits followed
// by 000100. For n 5 that gives 20000005000100, so each of the 100 events has its own provider.
std::string R2010(const std::string& id, int n) {
  char prest[32];
  std::snprintf(prest, sizeof prest, "%08d000100", 20000000 + n);
  std::string sig = kSig;
  sig.replace(sig.find("@ID@"), 4, id);
  return "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtTomadorServicos/v1_05_01\"><evtServTom "
         "id=\"" +
         id +
         "\"><ideEvento><indRetif>1</indRetif><perApur>2026-06</perApur><tpAmb>2</tpAmb><procEmi>1</procEmi>"
         "<verProc>bench</verProc></ideEvento><ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></"
         "ideContri>"
         "<infoServTom><ideEstabObra><tpInscEstab>1</tpInscEstab><nrInscEstab>12345678000195</"
         "nrInscEstab><indObra>0"
         "</indObra><idePrestServ><cnpjPrestador>" +
         std::string(prest) +
         "</cnpjPrestador><vlrTotalBruto>1000,00</vlrTotalBruto><vlrTotalBaseRet>1000,00</vlrTotalBaseRet>"
         "<vlrTotalRetPrinc>110,00</vlrTotalRetPrinc><indCPRB>0</indCPRB><nfs><serie>1</serie><numDocto>" +
         std::to_string(n) +
         "</numDocto><dtEmissaoNF>2026-06-05</dtEmissaoNF><vlrBruto>1000,00</vlrBruto><infoTpServ><tpServico>"
         "100000001</tpServico><vlrBaseRet>1000,00</vlrBaseRet><vlrRetencao>110,00</vlrRetencao></"
         "infoTpServ></nfs>"
         "</idePrestServ></ideEstabObra></infoServTom></evtServTom>" +
         sig + "</Reinf>";
}

// Uses the same contributor number as the R-2010 events and is in force from 2026-01, before their
// period 2026-06.
std::string R1000(const std::string& id) {
  std::string sig = kSig;
  sig.replace(sig.find("@ID@"), 4, id);
  return "<Reinf "
         "xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/v1_05_01\"><evtInfoContri "
         "id=\"" +
         id +
         "\"><ideEvento><tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>bench</verProc></"
         "ideEvento><ideContri><tpInsc>1"
         "</tpInsc><nrInsc>12345678</nrInsc></ideContri><infoContri><inclusao><idePeriodo><iniValid>2026-01</"
         "iniValid>"
         "</idePeriodo><infoCadastro><classTrib>99</classTrib><indEscrituracao>1</"
         "indEscrituracao><indDesoneracao>0"
         "</indDesoneracao><indAcordoIsenMulta>0</indAcordoIsenMulta><contato><nmCtt>FULANO</nmCtt><cpfCtt>"
         "12345678909</cpfCtt></contato></infoCadastro></inclusao></infoContri></evtInfoContri>" +
         sig + "</Reinf>";
}

// tmp is a per-event prefix, so the two signer threads never write the same .in.xml or .out.xml.
// Any non-zero exit of xmlsec1 throws, which aborts the fixture.
std::string Sign(const std::string& xml, const std::string& ns, const std::string& evt,
                 const std::string& tmp) {
  std::string in = tmp + ".in.xml", out = tmp + ".out.xml";
  std::ofstream(in) << xml;
  // --id-attr:id makes xmlsec1 treat the id attribute of element evt in namespace ns as an ID, so
  // the #id Reference URI resolves to the event element.
  if (Exec({"xmlsec1", "--sign", "--privkey-pem",
            teste::Cert("empresa.key") + "," + teste::Cert("empresa.crt"), "--id-attr:id", ns + ":" + evt,
            "--output", out, in}) != 0)
    throw std::runtime_error("xmlsec1 --sign failed");
  std::string s = teste::LerArquivo(out);
  // The XML declaration and the newlines after it are dropped because the signed event is pasted
  // inside an evento element, where a declaration would make the batch malformed.
  if (s.rfind("<?xml", 0) == 0) s = s.substr(s.find("?>") + 2);
  while (!s.empty() && (s.front() == '\n')) s.erase(0, 1);
  return s;
}

std::string Envelope(const std::string& op, const std::string& inner) {
  return "<soap:Envelope  xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
         "xmlns:v1=\"http://sped.fazenda.gov.br/\"><soap:Body><v1:" +
         op + ">" + inner + "</v1:" + op + "></soap:Body></soap:Envelope>";
}

// Each signed event is wrapped, in input order, in an evento element carrying the event's own id.
std::string Batch(const std::vector<std::pair<std::string, std::string>>& events) {
  std::string s =
      "<v1:loteEventos><Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/envioLoteEventos/v1_05_01\">"
      "<loteEventos>";
  for (auto& [id, xml] : events) s += "<evento id=\"" + id + "\">" + xml + "</evento>";
  return Envelope("ReceberLoteEventos", s + "</loteEventos></Reinf></v1:loteEventos>");
}

// Built once by Shared(): the running simulator, its port, the three request bodies and the client
// TLS context, which the destructor frees.
struct Fixture {
  teste::ProcessoSimulador sim;
  int port = 0;
  std::string batch100, batch1, consult;
  SSL_CTX* ctx = nullptr;

  Fixture() {
    const teste::PastaTemporaria temporaria("bench-sim");
    const std::string tmp = temporaria.Caminho().string();
    const std::string tomNs = "http://www.reinf.esocial.gov.br/schemas/evtTomadorServicos/v1_05_01";
    // The vector is pre-sized, so each thread writes only its own slots and needs no lock. Thread
    // 0 fills slots 0, 2, ..., 98 and thread 1 fills 1, 3, ..., 99; slot i holds id EventId(i +
    // 1).
    std::vector<std::pair<std::string, std::string>> events(100);
    // Two signers at a time: the xmlsec1 runs dominate the set-up.
    std::vector<std::thread> signers;
    for (int t = 0; t < 2; ++t)
      signers.emplace_back([&, t] {
        for (int i = t; i < 100; i += 2)
          events[i] = {EventId(i + 1),
                       Sign(R2010(EventId(i + 1), i), tomNs, "evtServTom", tmp + "/" + std::to_string(i))};
      });
    for (auto& s : signers) s.join();
    batch100 = Batch(events);
    std::string r1000Id = EventId(1000);
    batch1 = Batch({{r1000Id, Sign(R1000(r1000Id),
                                   "http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/v1_05_01",
                                   "evtInfoContri", tmp + "/r1000")}});
    consult = Envelope(
        "ConsultaReciboEvento1000",
        "<v1:tipoEvento>1000</v1:tipoEvento><v1:tpInsc>1</v1:tpInsc><v1:nrInsc>12345678</v1:nrInsc>");
    // REINF_SIM_BIN runs another build of the simulator (to compare two builds on the same machine).
    const char* bin = std::getenv("REINF_SIM_BIN");
    std::string erro;
    // An empty or unset REINF_SIM_BIN falls back to the build tree's simulator. A failed start
    // throws out of the first Shared() call.
    if (!sim.Iniciar({}, &erro, bin && *bin ? std::string(bin) : teste::ProcessoSimulador::ProgramaDoBuild()))
      throw std::runtime_error(erro);
    port = sim.Porta();
    // The context trusts only the test CA and presents the company certificate and key. With
    // SSL_VERIFY_PEER, the handshake fails when the server's chain does not verify.
    ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_load_verify_locations(ctx, teste::Cert("ca.crt").c_str(), nullptr);
    SSL_CTX_use_certificate_file(ctx, teste::Cert("empresa.crt").c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_use_PrivateKey_file(ctx, teste::Cert("empresa.key").c_str(), SSL_FILETYPE_PEM);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    // The R-1000 first, so that the periodic events meet a contributor in force.
    Client c(*this);
    c.Post("/WsREINF/RecepcaoLoteReinf.svc", "RecepcaoLoteReinf/ReceberLoteEventos", batch1);
  }

  ~Fixture() {
    if (ctx) SSL_CTX_free(ctx);
  }

  // One keep-alive TLS connection with the company certificate.
  struct Client {
    SSL* ssl = nullptr;
    int fd = -1;
    // Holds bytes read but not yet consumed. Post erases each response's head and body from the
    // front, so the next response on the connection starts at buf[0].
    std::string buf;
    explicit Client(Fixture& f) {
      fd = socket(AF_INET, SOCK_STREAM, 0);
      int one = 1;
      // TCP_NODELAY sends small TLS records at once instead of holding them back for an ACK.
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(f.port));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect");
      ssl = SSL_new(f.ctx);
      SSL_set_fd(ssl, fd);
      SSL_set1_host(ssl, "127.0.0.1");
      if (SSL_connect(ssl) != 1) throw std::runtime_error("TLS handshake failed");
    }
    ~Client() {
      SSL_shutdown(ssl);
      SSL_free(ssl);
      close(fd);
    }
    // Posts and reads the whole answer; returns its HTTP status.
    int Post(const std::string& path, const std::string& action, const std::string& body) {
      std::string req = "POST " + path +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml;charset=UTF-8\r\n"
                        "SOAPAction: \"http://sped.fazenda.gov.br/" +
                        action + "\"\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
      // Loops until the whole request is written, advancing by what each SSL_write reports; a zero
      // or negative result throws.
      for (std::size_t off = 0; off < req.size();) {
        int n = SSL_write(ssl, req.data() + off, static_cast<int>(req.size() - off));
        if (n <= 0) throw std::runtime_error("write");
        off += static_cast<std::size_t>(n);
      }
      std::size_t end;
      while ((end = buf.find("\r\n\r\n")) == std::string::npos) More();
      std::string head = buf.substr(0, end);
      buf.erase(0, end + 4);
      auto cl = head.find("Content-Length: ");
      std::size_t len = cl == std::string::npos ? 0 : std::stoul(head.substr(cl + 16));
      while (buf.size() < len) More();
      buf.erase(0, len);
      // The status code sits at offset 9 of the status line, so HTTP/1.1 200 OK gives 200. The
      // body has already been discarded; only the code is returned.
      return std::stoi(head.substr(9, 3));
    }
    void More() {
      char chunk[65536];
      int n = SSL_read(ssl, chunk, sizeof chunk);
      if (n <= 0) throw std::runtime_error("read");
      buf.append(chunk, static_cast<std::size_t>(n));
    }
  };
};

// A function-local static, initialised once in a thread-safe way by the language, then shared by
// every thread and every benchmark.
Fixture& Shared() {
  static Fixture f;
  return f;
}

void Run(benchmark::State& state, const std::string& path, const std::string& action,
         const std::string& body) {
  Fixture& f = Shared();
  // One client per benchmark thread, so Threads(2) keeps two concurrent keep-alive connections,
  // and the handshake stays outside the timed loop.
  Fixture::Client c(f);
  for (auto _ : state) {
    if (c.Post(path, action, body) != 200) state.SkipWithError("answer not 200");
  }
  // iterations() is this thread's count. The library sums counters over threads, and kIsRate
  // divides by the elapsed time.
  state.counters["req_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_SimBatch100(benchmark::State& state) {
  Run(state, "/WsREINF/RecepcaoLoteReinf.svc", "RecepcaoLoteReinf/ReceberLoteEventos", Shared().batch100);
  // Each request carries 100 events, so 20 batches per second count as 2,000 events per second.
  state.counters["events_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 100, benchmark::Counter::kIsRate);
}
void BM_SimBatch1(benchmark::State& state) {
  Run(state, "/WsREINF/RecepcaoLoteReinf.svc", "RecepcaoLoteReinf/ReceberLoteEventos", Shared().batch1);
}
void BM_SimReceiptConsultation(benchmark::State& state) {
  Run(state, "/WsREINFConsultas/ConsultasReinf.svc", "ConsultasReinf/ConsultaReciboEvento1000",
      Shared().consult);
}

}  // namespace

// Real time is used because the work happens in the simulator process, which the client threads'
// CPU time would not include. The 100-event batch gets a 10 s minimum.
BENCHMARK(BM_SimBatch100)->Threads(2)->MinTime(10.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimBatch1)->Threads(2)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimReceiptConsultation)->Threads(2)->MinTime(2.0)->UseRealTime()->Unit(benchmark::kMillisecond);
