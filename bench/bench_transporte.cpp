// HTTPS transport: one SOAP consultation sent through the facade (TDFeSSL::Enviar) to the
// simulated service (reinf-sim of this build tree) on loopback, over mutual TLS:
//   - first call: a new connection, so a full TLS handshake in which the client certificate
//     signs (PFX key in memory, or the key on a SoftHSM2 token);
//   - reused call: the same facade again, on the connection the previous call left open.
// Certificates: scripts/make-test-certs (server, CA, company PFX) and
// tests/fixtures/security/make-certs.sh (the token), made at start-up in a temporary folder.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "ZIVuDFeSSL.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRaiz = fs::path(__FILE__).parent_path().parent_path();

std::string Ler(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void Rodar(const std::string& cmd) {
  if (std::system((cmd + " </dev/null >/dev/null 2>&1").c_str()) != 0) throw std::runtime_error("falhou: " + cmd);
}

// The simulator as a child process, stopped with SIGTERM at the end.
struct Ambiente {
  fs::path pasta;
  pid_t pid = -1;
  std::string url;

  Ambiente() {
    pasta = fs::temp_directory_path() / ("bench-transporte-" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    Rodar("'" + (kRaiz / "scripts/make-test-certs").string() + "' '" + (pasta / "certs").string() + "'");
    Rodar("bash '" + (kRaiz / "tests/fixtures/security/make-certs.sh").string() + "' '" + (pasta / "token").string() +
          "'");
    setenv("SOFTHSM2_CONF", (pasta / "token/softhsm2.conf").c_str(), 1);
    // Client certificates of either authority are accepted.
    std::ofstream(pasta / "clientes.pem") << Ler(pasta / "certs/ca.crt") << Ler(pasta / "token/ca.crt");

    int saida[2];
    if (pipe(saida) != 0) throw std::runtime_error("pipe");
    const std::string sim = std::string(TAVO_BINARY_DIR) + "/tools/reinf-sim/reinf-sim";
    const std::string cert = (pasta / "certs/server.crt").string(), chave = (pasta / "certs/server.key").string(),
                      cas = (pasta / "clientes.pem").string(), schemas = TAVO_SCHEMAS_DIR;
    pid = fork();
    if (pid == 0) {
      dup2(saida[1], STDOUT_FILENO);
      close(saida[0]);
      close(saida[1]);
      execl(sim.c_str(), sim.c_str(), "--cert", cert.c_str(), "--key", chave.c_str(), "--client-ca", cas.c_str(),
            "--schemas", schemas.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(saida[1]);
    // First line: "listening on https://127.0.0.1:PORT".
    std::string linha;
    char c;
    while (read(saida[0], &c, 1) == 1 && c != '\n') linha += c;
    close(saida[0]);
    const auto p = linha.find("https://");
    if (pid < 0 || p == std::string::npos) throw std::runtime_error("reinf-sim não iniciou: " + sim);
    url = linha.substr(p) + "/WsREINFConsultas/ConsultasReinf.svc";
  }

  ~Ambiente() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(pasta, ec);
  }
};

Ambiente& Amb() {
  static Ambiente a;
  return a;
}

const std::string kAcao = "http://sped.fazenda.gov.br/ConsultasReinf/ConsultaReciboEvento1000";
const std::string kEnvelope =
    "<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:sped=\"http://sped.fazenda.gov.br/\"><soapenv:Header/><soapenv:Body>"
    "<sped:ConsultaReciboEvento1000><sped:tipoEvento>1000</sped:tipoEvento><sped:tpInsc>1</sped:tpInsc>"
    "<sped:nrInsc>12345678</sped:nrInsc></sped:ConsultaReciboEvento1000></soapenv:Body></soapenv:Envelope>";

// The facade with the company certificate from the PFX (token = 0) or from the token (1), loaded.
void Configurar(TDFeSSL& ssl, bool token) {
  Ambiente& a = Amb();
  ssl.SetSSLHttpLib(httpWinHttp);
  if (token) {
    ssl.SetSSLCryptLib(cryWinCrypt);
    ssl.SetModuloPKCS11("/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so");
    ssl.SetNumeroSerie("1A2B3C4D5E6F7081");
  } else {
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetArquivoPFX((a.pasta / "certs/empresa.pfx").string());
  }
  ssl.SetSenha("1234");  // PFX password and token PIN alike
  ssl.Ajustes().Transporte.ArquivoCA = (a.pasta / "certs/ca.crt").string();
  ssl.Ajustes().Transporte.CAsDoSistema = false;
  ssl.Ajustes().Transporte.TimeOut = 30000;
  ssl.CarregarCertificado();
}

void Enviar(TDFeSSL& ssl, benchmark::State& st) {
  const std::string r = ssl.Enviar(kEnvelope, Amb().url, "", "text/xml", kAcao);
  if (r.find("retornoRecibosChaveEvento") == std::string::npos) st.SkipWithError("resposta inesperada");
}

void BM_PrimeiraChamada(benchmark::State& st) {
  TDFeSSL ssl;
  Configurar(ssl, st.range(0) != 0);
  for (auto _ : st) {
    st.PauseTiming();
    // A new HTTP back-end holds no connection: the call opens one with a full handshake.
    ssl.SetSSLHttpLib(httpNone);
    ssl.SetSSLHttpLib(httpWinHttp);
    st.ResumeTiming();
    Enviar(ssl, st);
  }
}

void BM_ChamadaReutilizada(benchmark::State& st) {
  TDFeSSL ssl;
  Configurar(ssl, st.range(0) != 0);
  Enviar(ssl, st);  // opens the connection
  for (auto _ : st) Enviar(ssl, st);
}

}  // namespace

BENCHMARK(BM_PrimeiraChamada)->ArgName("token")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChamadaReutilizada)->ArgName("token")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
