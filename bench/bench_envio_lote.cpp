// One batch of 100 R-2010 events sent end to end over mutual TLS on loopback to a reinf-sim this
// program starts (port 0, state in a temporary folder, stopped with SIGTERM at the end), beside the
// simulator alone, in the same run:
//
// - BM_EnvioLote100/serial and /paralelo: the Reinf component's road for one batch: generate, sign
//   and validate the 100 events (each step timed), save them, then Enviar (batch document,
//   envelope, HTTPS post through the facade, extraction and reading of the answer, R-5001 files).
//   /serial runs the three event steps one event after the other on one thread (Paralelismo 1,
//   the road before the events were spread over the cores); /paralelo on every core (the
//   default). The send is timed through the component's OnTransmit hook (which makes the facade
//   call the call frame makes without it). Counters in ms per batch: gerar_ms, assinar_ms,
//   validar_ms, arquivos_ms (the 100 event files), lote_envelope_ms (batch document and
//   envelope, request saved), envio_ms (the facade's HTTPS send: transport + simulator) and
//   leitura_ms (answer extracted, read, R-5001 files written); nosso_ms is everything but
//   envio_ms and nosso_pct its share.
// - BM_EnvioLote100/paralelo_direto: the default road untouched (AssinarEventos and Enviar, no
//   hook), which shows what the phase timing costs.
// - BM_SimuladorLote100: the simulator alone: a batch of the same kind, built and signed by the
//   component outside the timed region, posted with a minimal libcurl client (one keep-alive
//   connection, like the transport's; conexoes_por_lote shows it kept) and its answer received,
//   not read. The answer is read and checked afterwards, untimed.
//
// Every iteration sends 100 new events (one new provider each, so new keys and new invoices; the
// batch's own period), after one R-1000 in force from 2000-01 sent at start-up, and every event
// must come back accepted with its receipt: an iteration with a refusal stops the benchmark with
// the reason. Times are manual (std::chrono::steady_clock around the measured part only). At the
// end the medians of each road and of the simulator alone are printed with their ratio.
//
//   cmake --preset release && cmake --build --preset release --target bench_envio_lote -j2
//   build/release/bench/bench_envio_lote --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//       --benchmark_enable_random_interleaving=true
// (one command line; interleaving the repetitions spreads the machine's load changes over all of
// them, so that their medians compare).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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
#include "ZIVuDFeException.h"
#include "ZIVuReinf.h"
#include "pcnReinfAmostras.h"
#include "pcnReinfR1000.h"
#include "pcnReinfR2010.h"

namespace fs = std::filesystem;

namespace {

constexpr int kEventos = 100;
using bench::ClienteCurl;
using bench::CNPJ;
using bench::kCertificados;
using bench::Relogio;
using bench::Segundos;

// The simulator process, the component pointed at it and the periods still free.
class Ambiente {
 public:
  Ambiente() : FSimulador("bench-envio-lote", {}) {
    Erro = FSimulador.Erro;
    if (!Erro.empty()) return;
    ConfigurarComponente();
    EnviarR1000();
  }

  ~Ambiente() { reinf.reset(); }

  // Empties the component's lists and fills them with 100 R-2010 (the sample: two invoices of two
  // service kinds each) of the next period, one provider each, with Ids that no other batch of
  // this run has. The periods the schemas accept (2000-01 to 2099-12) are taken in turn and then
  // again from the start: the providers, and so the events' keys and invoices, are new anyway.
  void PreencherLote() {
    TZIVuReinf& r = *reinf;
    r.Eventos().Clear();
    const int mes = FLotes % 1200;
    ++FLotes;
    const std::string periodo =
        std::to_string(2000 + mes / 12) + (mes % 12 < 9 ? "-0" : "-") + std::to_string(1 + mes % 12);
    for (int i = 0; i < kEventos; ++i) {
      auto& e =
          dynamic_cast<TevtServTom&>(AmostraReinf("R-2010")->Preencher(r.Eventos().ReinfEventos, "original"));
      e.ideEvento.perApur = periodo;
      e.Sequencial = 1 + FSequencial++ % 99999;
      // A provider new to the run, so that its invoices are new to the service too.
      auto& prest = e.infoServTom.ideEstabObra.idePrestServ;
      prest.cnpjPrestador = CNPJ(20000000 + FPrestadores++);
      // No suspension processes (each would need its R-1070 in force), so nothing unretained.
      prest.infoProcRetPr.Clear();
      prest.infoProcRetAd.Clear();
      prest.vlrTotalNRetPrinc = 0;
      prest.vlrTotalNRetAdic = 0;
      for (auto& nf : prest.nfs)
        for (auto& tp : nf.infoTpServ) {
          tp.vlrNRetPrinc = 0;
          tp.vlrNRetAdic = 0;
        }
    }
  }

  // Empty when the batch was received and every event accepted with a receipt; else the reason.
  std::string Recusa(int esperados) {
    const TRetEnvioLote& r = reinf->WebServices().EnvioLote().RetEnvioLote();
    if (r.evento.Count() != esperados)
      return "lote com " + std::to_string(r.evento.Count()) + " eventos na resposta (esperados " +
             std::to_string(esperados) + "): " + std::to_string(r.Status.cdStatus) + " " +
             r.Status.descRetorno;
    for (const auto& ev : r.evento) {
      const TEvtTotal& t = ev.evtTotal;
      if (t.IdeStatus.cdRetorno != "0" || t.InfoTotal.nrRecArqBase.empty()) {
        std::string m = "evento " + t.InfoRecEv.idEv + " recusado: cdRetorno " + t.IdeStatus.cdRetorno;
        for (const auto& o : t.IdeStatus.regOcorrs) m += "; " + o.codResp + " " + o.dscResp;
        return m;
      }
    }
    return {};
  }

  // The saved files of the last batch go, so the folder stays small between iterations; the
  // empty folder stays for the next one.
  void LimparDocumentos() {
    std::error_code ec;
    fs::remove_all(FSimulador.Pasta / "docs", ec);
    fs::create_directories(FSimulador.Pasta / "docs", ec);
  }

  std::string URLRecepcao() const { return FSimulador.URL("/WsREINF/RecepcaoLoteReinf.svc"); }

  std::string Erro;  // why the environment could not be set up; empty when it is ready
  std::unique_ptr<TZIVuReinf> reinf;

 private:
  void ConfigurarComponente() {
    const fs::path ini = FSimulador.Pasta / "ZIVuReinfServicos.ini";
    {
      std::ofstream out(ini);
      for (const char* secao : {"Reinf_H", "Reinf_P"})
        out << "[" << secao
            << "]\nEnviarLoteEventos_1.40=" << FSimulador.URL("/WsREINF/RecepcaoLoteReinf.svc")
            << "\nConsultarLoteEventos_1.40=" << FSimulador.URL("/WsREINFConsultas/ConsultasReinf.svc")
            << "\n";
    }
    const std::string senha = bench::SenhaPFX();

    reinf = std::make_unique<TZIVuReinf>();
    TConfiguracoesReinf& c = reinf->Configuracoes();
    c.Geral().SetSSLLib(libOpenSSL);
    c.Certificados().SetArquivoPFX((kCertificados / "empresa.pfx").string());
    c.Certificados().SetSenha(senha);
    c.Geral().VersaoDF = v1_05_01;
    c.Geral().IdContribuinte = kAmostraCNPJ;
    c.WebServices().Ambiente = taHomologacao;
    c.WebServices().SetTimeOut(120000);
    c.Arquivos().SetIniServicos(ini.string());
    c.Arquivos().SetPathSalvar((FSimulador.Pasta / "docs").string());
    c.Arquivos().SetPathSchemas(TAVO_SCHEMAS_DIR);
    c.WebServices().SetArquivoCA((kCertificados / "ca.crt").string());
  }

  // The contributor in force from 2000-01, so that every period the batches use is open to it.
  void EnviarR1000() {
    LimparDocumentos();
    try {
      reinf->Eventos().Clear();
      auto& e = dynamic_cast<TevtInfoContri&>(
          AmostraReinf("R-1000")->Preencher(reinf->Eventos().ReinfEventos, "inclusao"));
      e.infoContribuinte.idePeriodo.IniValid = "2000-01";
      reinf->AssinarEventos();
      reinf->Enviar();
      const std::string recusa = Recusa(1);
      if (!recusa.empty()) Erro = "R-1000 inicial: " + recusa;
    } catch (const std::exception& e) {
      Erro = std::string("R-1000 inicial: ") + e.what();
    }
    LimparDocumentos();
  }

  bench::SimuladorBench FSimulador;
  int FLotes = 0;  // batches filled
  int32_t FSequencial = 0;
  int FPrestadores = 0;  // providers used
};

Ambiente& Amb() {
  static Ambiente a;
  return a;
}

// `paralelismo`: the threads of the event steps (1 one after the other, 0 every core). `fases`:
// each step timed and the send timed through the OnTransmit hook; without it the component's road
// runs untouched (AssinarEventos, and the call frame sends by itself).
void BM_EnvioLote100(benchmark::State& state, int paralelismo, bool fases) {
  Ambiente& amb = Amb();
  if (!amb.Erro.empty()) {
    state.SkipWithError(amb.Erro.c_str());
    return;
  }
  TZIVuReinf& reinf = *amb.reinf;
  reinf.Eventos().ReinfEventos.Paralelismo = paralelismo;
  // The send, timed: the same facade call the call frame makes when no hook is set.
  Relogio::time_point inicioEnvio, fimEnvio;
  if (fases)
    reinf.OnTransmit = [&](const std::string& Dados, const std::string& URL, const std::string& SoapAction,
                           const std::string& MimeType, std::string& Resposta, int& HTTPResultCode,
                           int& InternalErrorCode) {
      inicioEnvio = Relogio::now();
      bench::EnviarPelaFachada(reinf.SSL(), Dados, URL, SoapAction, MimeType, Resposta, HTTPResultCode,
                               InternalErrorCode);
      fimEnvio = Relogio::now();
    };

  double gerar = 0, assinar = 0, validar = 0, arquivos = 0, montar = 0, envio = 0, leitura = 0, total = 0;
  std::string erro;
  for (auto _ : state) {
    amb.PreencherLote();
    try {
      const auto t0 = Relogio::now();
      Relogio::time_point t1, t2, t3, t4;
      if (fases) {
        TEventos& ev = reinf.Eventos();
        ev.Gerar();
        t1 = Relogio::now();
        ev.Assinar();
        t2 = Relogio::now();
        ev.Validar();
        t3 = Relogio::now();
        ev.SaveToFiles();
      } else {
        reinf.AssinarEventos();
      }
      t4 = Relogio::now();
      reinf.Enviar();
      const auto fim = Relogio::now();
      state.SetIterationTime(Segundos(t0, fim));
      total += Segundos(t0, fim);
      if (fases) {
        gerar += Segundos(t0, t1);
        assinar += Segundos(t1, t2);
        validar += Segundos(t2, t3);
        arquivos += Segundos(t3, t4);
        montar += Segundos(t4, inicioEnvio);
        envio += Segundos(inicioEnvio, fimEnvio);
        leitura += Segundos(fimEnvio, fim);
      }
      erro = amb.Recusa(kEventos);
    } catch (const std::exception& e) {
      erro = e.what();
    }
    amb.LimparDocumentos();
    if (!erro.empty()) {
      state.SkipWithError(erro.c_str());
      break;
    }
  }
  reinf.OnTransmit = nullptr;
  reinf.Eventos().ReinfEventos.Paralelismo = 0;
  if (!erro.empty()) return;
  state.SetItemsProcessed(state.iterations() * kEventos);
  if (!fases || total <= 0) return;

  using C = benchmark::Counter;
  const double ms = 1000.0;
  state.counters["gerar_ms"] = C(gerar * ms, C::kAvgIterations);
  state.counters["assinar_ms"] = C(assinar * ms, C::kAvgIterations);
  state.counters["validar_ms"] = C(validar * ms, C::kAvgIterations);
  state.counters["arquivos_ms"] = C(arquivos * ms, C::kAvgIterations);
  state.counters["lote_envelope_ms"] = C(montar * ms, C::kAvgIterations);
  state.counters["envio_ms"] = C(envio * ms, C::kAvgIterations);
  state.counters["leitura_ms"] = C(leitura * ms, C::kAvgIterations);
  state.counters["nosso_ms"] = C((total - envio) * ms, C::kAvgIterations);
  state.counters["nosso_pct"] = C(100.0 * (total - envio) / total);
}

void BM_SimuladorLote100(benchmark::State& state) {
  Ambiente& amb = Amb();
  if (!amb.Erro.empty()) {
    state.SkipWithError(amb.Erro.c_str());
    return;
  }
  TZIVuReinf& reinf = *amb.reinf;
  ClienteCurl cliente;
  // The component builds the request; the hook posts it with the minimal client, timed, and
  // hands the answer back so that the component reads it (untimed) for the check.
  double tempo = 0;
  std::string erroPost;
  reinf.OnTransmit = [&](const std::string& Dados, const std::string& URL, const std::string& SoapAction,
                         const std::string& MimeType, std::string& Resposta, int& HTTPResultCode,
                         int& InternalErrorCode) {
    const auto t0 = Relogio::now();
    const long status = cliente.Post(URL, Dados, MimeType, SoapAction, erroPost);
    tempo = Segundos(t0, Relogio::now());
    if (status != 0 && status != 200) erroPost = "HTTP " + std::to_string(status);
    HTTPResultCode = static_cast<int>(status);
    InternalErrorCode = status == 200 ? 0 : 1;
    Resposta.swap(cliente.Resposta());
  };

  std::string erro;
  for (auto _ : state) {
    amb.PreencherLote();
    try {
      reinf.AssinarEventos();
      reinf.Enviar();
      state.SetIterationTime(tempo);
      erro = amb.Recusa(kEventos);
    } catch (const std::exception& e) {
      erro = e.what() + (erroPost.empty() ? std::string() : " (" + erroPost + ")");
    }
    amb.LimparDocumentos();
    if (!erro.empty()) {
      state.SkipWithError(erro.c_str());
      break;
    }
  }
  reinf.OnTransmit = nullptr;
  if (!erro.empty()) return;
  state.SetItemsProcessed(state.iterations() * kEventos);
  // 1 / iterations when the connection is kept between posts, 1 when every post opens its own.
  state.counters["conexoes_por_lote"] =
      benchmark::Counter(static_cast<double>(cliente.ConexoesNovas), benchmark::Counter::kAvgIterations);
}

}  // namespace

// A batch takes from 0.15 s to over 1 s on the 2 shared cores, depending on their load: 2 s of
// measured time per repetition.
BENCHMARK_CAPTURE(BM_EnvioLote100, serial, 1, true)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EnvioLote100, paralelo, 0, true)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_EnvioLote100, paralelo_direto, 0, false)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimuladorLote100)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench::RodarComRazoes(argc, argv,
                               {{"BM_EnvioLote100/serial", "BM_SimuladorLote100"},
                                {"BM_EnvioLote100/paralelo", "BM_SimuladorLote100"},
                                {"BM_EnvioLote100/paralelo_direto", "BM_SimuladorLote100"}});
}
