// One asynchronous batch of 50 R-2010 events (layout 2.1.2) end to end over mutual TLS on loopback to
// a reinf-sim this program starts (port 0, state in a temporary folder, --batch-delay 0, stopped with
// SIGTERM at the end), beside the simulator alone, in the same run:
//
// - BM_LoteAssincrono50: the component's one-call road: AssinarEventos (generate, sign, validate 50
//   events) and EnviarAssincrono (batch document, POST through the facade, consultations until the
//   batch is processed, reading of the answer with its 50 R-9001, the R-9001 files). Counters in ms
//   per batch: gerar_assinar_validar_ms and envio_consultas_ms (the rest).
// - BM_SimuladorLote50: the simulator alone: a batch of the same kind, built and signed by the
//   component outside the timed region, posted with a minimal libcurl client (one keep-alive
//   connection) and consulted with the same waits until processed; the answer is not read in the
//   timed region (it is read and checked afterwards).
//
// Both wait between consultations as the component does with ConsultaLote = {25 ms first, doubling to
// 100 ms}: the waits are part of both medians, so their difference is what the program adds. Every
// iteration sends 50 new events (one new provider each; the batch's own period) after one R-1000 in
// force from 2010-01 sent at start-up, and every event must come back accepted with its receipt: an
// iteration with a refusal stops the benchmark with the reason. Times are manual (steady_clock). At the
// end the medians of both and their ratio are printed.
//
//   cmake --preset release && cmake --build --preset release --target bench_lote_assincrono -j2
//   build/release/bench/bench_lote_assincrono --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
//       --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ClienteHttpsBench.h"
#include "RazoesBench.h"
#include "ZIVuReinf.h"
#include "ZIVuReinfLoteAssincrono.h"
#include "pcnReinfAmostras.h"
#include "pcnReinfR1000.h"
#include "pcnReinfR2010.h"

namespace fs = std::filesystem;
using bench::kCertificados;
using bench::Relogio;
using bench::Segundos;

namespace {

constexpr int kEventos = 50;
const TConsultaLoteConf kEspera{25, 100, 60000};
class Ambiente {
 public:
  Ambiente() : FSimulador("bench-lote-assincrono", {"--batch-delay", "0"}) {
    Erro = FSimulador.Erro;
    if (!Erro.empty()) return;
    ConfigurarComponente();
    EnviarR1000();
  }

  ~Ambiente() { reinf.reset(); }

  std::string URL(const std::string& caminho) const { return FSimulador.URL(caminho); }

  // 50 R-2010 (the sample) of the next period, one new provider each, without suspension
  // processes (each would need its R-1070).
  void PreencherLote() {
    TZIVuReinf& r = *reinf;
    r.Eventos().Clear();
    // Layout 2.x takes the years 2010 to 2099.
    const int mes = FLotes++ % 1080;
    const std::string periodo =
        std::to_string(2010 + mes / 12) + (mes % 12 < 9 ? "-0" : "-") + std::to_string(1 + mes % 12);
    for (int i = 0; i < kEventos; ++i) {
      auto& e =
          dynamic_cast<TevtServTom&>(AmostraReinf("R-2010")->Preencher(r.Eventos().ReinfEventos, "original"));
      e.ideEvento.perApur = periodo;
      e.Sequencial = 1 + FSequencial++ % 99999;
      auto& prest = e.infoServTom.ideEstabObra.idePrestServ;
      prest.cnpjPrestador = bench::CNPJ(30000000 + FPrestadores++);
      prest.infoProcRetPr.Clear();
      prest.infoProcRetAd.Clear();
    }
  }

  // Empty when every event of the batch was accepted with a receipt; else the reason.
  static std::string Recusa(const TResultadoLoteAssincrono& lote, std::size_t esperados) {
    if (!lote.Erro.empty()) return lote.Erro;
    const auto eventos = lote.ResultadosEventos();
    if (eventos.size() != esperados) return "lote com " + std::to_string(eventos.size()) + " eventos";
    for (const auto& ev : eventos) {
      if (ev.Aceito && !ev.nrRecibo.empty()) continue;
      std::string m = "evento " + ev.Id + " recusado (cdRetorno " + ev.cdRetorno + ")";
      for (const auto& o : ev.Ocorrencias) m += "; " + o.codResp + " " + o.dscResp;
      return m;
    }
    return {};
  }

  void LimparDocumentos() {
    std::error_code ec;
    fs::remove_all(FSimulador.Pasta / "docs", ec);
    fs::create_directories(FSimulador.Pasta / "docs", ec);
  }

  std::string Erro;
  std::unique_ptr<TZIVuReinf> reinf;

 private:
  void ConfigurarComponente() {
    const fs::path ini = FSimulador.Pasta / "ZIVuReinfServicos.ini";
    {
      std::ofstream out(ini);
      out << "[Reinf_H]\nRecepcaoLoteAssincrono=" << URL("/recepcao/lotes")
          << "\nConsultaLoteAssincrono=" << URL("/consulta/lotes") << "\n";
    }
    const std::string senha = bench::SenhaPFX();
    reinf = std::make_unique<TZIVuReinf>();
    TConfiguracoesReinf& c = reinf->Configuracoes();
    c.Geral().SetSSLLib(libOpenSSL);
    c.Certificados().SetArquivoPFX((kCertificados / "empresa.pfx").string());
    c.Certificados().SetSenha(senha);
    c.Geral().VersaoDF = v2_01_02;
    c.Geral().IdContribuinte = kAmostraCNPJ;
    c.WebServices().Ambiente = taHomologacao;
    c.WebServices().SetTimeOut(120000);
    c.ConsultaLote = kEspera;
    c.Arquivos().SetIniServicos(ini.string());
    c.Arquivos().SetPathSalvar((FSimulador.Pasta / "docs").string());
    c.Arquivos().SetPathSchemas(TAVO_SCHEMAS_DIR);
    c.WebServices().SetArquivoCA((kCertificados / "ca.crt").string());
  }

  void EnviarR1000() {
    LimparDocumentos();
    try {
      reinf->Eventos().Clear();
      auto& e = dynamic_cast<TevtInfoContri&>(
          AmostraReinf("R-1000")->Preencher(reinf->Eventos().ReinfEventos, "inclusao"));
      e.infoContribuinte.idePeriodo.IniValid = "2010-01";
      reinf->AssinarEventos();
      const auto lotes = reinf->EnviarAssincrono();
      const std::string recusa = lotes.size() == 1 ? Recusa(lotes[0], 1) : "lotes inesperados";
      if (!recusa.empty()) Erro = "R-1000 inicial: " + recusa;
    } catch (const std::exception& e) {
      Erro = std::string("R-1000 inicial: ") + e.what();
    }
    LimparDocumentos();
  }

  bench::SimuladorBench FSimulador;
  int FLotes = 0;
  int32_t FSequencial = 0;
  int FPrestadores = 0;
};

Ambiente& Amb() {
  static Ambiente a;
  return a;
}

void BM_LoteAssincrono50(benchmark::State& state) {
  Ambiente& amb = Amb();
  if (!amb.Erro.empty()) {
    state.SkipWithError(amb.Erro.c_str());
    return;
  }
  TZIVuReinf& reinf = *amb.reinf;
  double gerar = 0, envio = 0;
  std::string erro;
  for (auto _ : state) {
    amb.PreencherLote();
    try {
      const auto t0 = Relogio::now();
      reinf.AssinarEventos();
      const auto t1 = Relogio::now();
      const auto lotes = reinf.EnviarAssincrono();
      const auto t2 = Relogio::now();
      state.SetIterationTime(Segundos(t0, t2));
      gerar += Segundos(t0, t1);
      envio += Segundos(t1, t2);
      erro = lotes.size() == 1 ? Ambiente::Recusa(lotes[0], kEventos) : "lotes inesperados";
    } catch (const std::exception& e) {
      erro = e.what();
    }
    amb.LimparDocumentos();
    if (!erro.empty()) {
      state.SkipWithError(erro.c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kEventos);
  using C = benchmark::Counter;
  state.counters["gerar_assinar_validar_ms"] = C(gerar * 1000, C::kAvgIterations);
  state.counters["envio_consultas_ms"] = C(envio * 1000, C::kAvgIterations);
}

void BM_SimuladorLote50(benchmark::State& state) {
  Ambiente& amb = Amb();
  if (!amb.Erro.empty()) {
    state.SkipWithError(amb.Erro.c_str());
    return;
  }
  TZIVuReinf& reinf = *amb.reinf;
  bench::ClienteCurl cliente;
  const TInscricao contribuinte = IdeContribuinteLote(kAmostraCNPJ, tcPessoaJuridica);
  std::string erro;
  for (auto _ : state) {
    amb.PreencherLote();
    reinf.AssinarEventos();
    const auto lotes = GerarLotesAssincronos(reinf.Eventos().ReinfEventos, contribuinte);
    TResultadoLoteAssincrono resultado;
    resultado.Eventos = lotes.at(0).Eventos;

    const auto t0 = Relogio::now();
    long status = cliente.Post(amb.URL("/recepcao/lotes"), lotes[0].XML, "application/xml", "", erro);
    std::string resposta = cliente.Resposta();
    const auto p = resposta.find("<protocoloEnvio>");
    const std::string protocolo =
        p == std::string::npos ? "" : resposta.substr(p + 16, resposta.find('<', p + 16) - p - 16);
    if (status != 201 || protocolo.empty()) erro = "recepção HTTP " + std::to_string(status) + " " + erro;
    int espera = kEspera.PrimeiraEspera;
    while (erro.empty()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(espera));
      espera = std::min(2 * espera, kEspera.EsperaMaxima);
      status = cliente.Get(amb.URL("/consulta/lotes/" + protocolo), erro);
      if (status != 200) erro = "consulta HTTP " + std::to_string(status) + " " + erro;
      if (cliente.Resposta().find("<cdResposta>1</cdResposta>") == std::string::npos) break;
    }
    state.SetIterationTime(Segundos(t0, Relogio::now()));

    if (erro.empty()) {
      resultado.Retorno = std::make_unique<TRetLoteAssincrono>();
      resultado.Retorno->Leitor.SetArquivo(cliente.Resposta());
      resultado.Retorno->LerXml();
      erro = Ambiente::Recusa(resultado, kEventos);
    }
    amb.LimparDocumentos();
    if (!erro.empty()) {
      state.SkipWithError(erro.c_str());
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * kEventos);
  state.counters["conexoes_por_lote"] =
      benchmark::Counter(static_cast<double>(cliente.ConexoesNovas), benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_LoteAssincrono50)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimuladorLote50)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench::RodarComRazoes(argc, argv, {{"BM_LoteAssincrono50", "BM_SimuladorLote50"}});
}
