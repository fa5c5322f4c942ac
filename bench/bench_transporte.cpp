// HTTPS transport: one SOAP consultation sent through the facade (TDFeSSL::Enviar) to the
// simulated service (reinf-sim of this build tree) on loopback, over mutual TLS:
//   - first call: a new connection, so a full TLS handshake in which the client certificate
//     signs (PFX key in memory, or the key on a SoftHSM2 token);
//   - reused call: the same facade again, on the connection the previous call left open.
// Certificates and the token: the test PKI (scripts/make-test-certs), made at start-up.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include "CertificadosTeste.h"
#include "ProcessoSimulador.h"
#include "ZIVuDFeSSL.h"

namespace {

// The simulator as a child process, stopped with SIGTERM at the end.
struct Ambiente {
  teste::ProcessoSimulador sim;
  std::string url;

  Ambiente() {
    setenv("SOFTHSM2_CONF", teste::ConfSoftHSM().c_str(), 1);
    std::string erro;
    if (!sim.Iniciar({}, &erro)) throw std::runtime_error(erro);
    url = sim.URL("/WsREINFConsultas/ConsultasReinf.svc");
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
  Amb();  // the simulator, and SOFTHSM2_CONF naming the test PKI's token
  ssl.SetSSLHttpLib(httpWinHttp);
  if (token) {
    ssl.SetSSLCryptLib(cryWinCrypt);
    ssl.SetModuloPKCS11("/usr/lib/x86_64-linux-gnu/softhsm/libsofthsm2.so");
    ssl.SetNumeroSerie("1A2B3C4D5E6F7081");
    ssl.SetSenha("1234");  // the token's PIN
  } else {
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetArquivoPFX(teste::Cert("empresa.pfx"));
    ssl.SetSenha(teste::SenhaPFX());
  }
  ssl.Ajustes().Transporte.ArquivoCA = teste::Cert("ca.crt");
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
