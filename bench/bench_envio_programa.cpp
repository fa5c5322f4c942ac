// The program's main road, one send of a 100-invoice period from the company's tables to the
// receipts stored in them, against a reinf-sim this program starts (mutual TLS on loopback, state
// in a temporary folder), beside the simulator alone on the same batch, in the same run:
//
// - BM_ProgramaPeriodo100: mode 14 (the unattended R-2010 of one period and provider) in this
//   process, as tavo-reinf runs it once its window model is created: "&Enviar" reads the 100
//   invoices and their service types, builds, signs, validates and saves the event, sends it,
//   reports and files the answer with its history row, and writes the receipt into every row of
//   the period. Timed from the start of the reading of the tables to the end of the program; the
//   start-up before it (settings, company checks) is not (bench/custo_execucao.sh measures it).
//   Counters in ms per send, one per step of the window model (TEtapaEnvio): tabelas_ms,
//   geracao_ms, assinatura_ms, validacao_ms, arquivos_ms (event file), lote_ms (batch document
//   and envelope), envio_ms (the HTTPS send through the facade: transport + simulator),
//   retorno_ms (answer read, R-5001 file, report, history row, files moved to the receipt's
//   folder) and gravacao_tabelas_ms (the receipt in the 100 rows); nosso_ms is everything but
//   envio_ms and nosso_pct its share.
// - BM_SimuladorPeriodo100: the simulator alone: the same send, with the batch the program built
//   posted by a minimal libcurl client opened for it (a new connection, as each run of the program
//   opens one) and its answer received; only that post is timed.
//
// Every iteration writes a new company folder (untimed) whose invoices are of the next period and
// carry numbers of their own, so that every send is new to the service, after one R-1000 sent at
// start-up by mode 1; a send that does not end with exit code 0 (every row of the period given its
// receipt) stops the benchmark with what the program showed. At the end the medians and their
// ratio are printed.
//
//   cmake --preset release && cmake --build --preset release --target bench_envio_programa -j2
//   build/release/bench/bench_envio_programa --benchmark_repetitions=5
//       --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "ClienteHttpsBench.h"
#include "EmpresaExemplo.h"
#include "RazoesBench.h"
#include "sPrincipal.h"

namespace fs = std::filesystem;

namespace {

constexpr int kNotas = 100;
using app::TEtapaEnvio;
using bench::ClienteCurl;
using bench::kCertificados;
using bench::Relogio;
using bench::Segundos;

// Keeps the last error and information shown, for the reason of a failed send.
class TUIBench : public app::TInterfaceUsuario {
 public:
  void Informacao(const std::string& t) override { Ultima = t; }
  void Erro(const std::string& t) override { Ultima = "Erro: " + t; }
  void Aguarde(const std::string&) override {}
  void MostrarXML(app::TNavegadorXML, const std::string&) override {}
  bool SelecionarCertificado(app::TGradeCertificados&) override { return false; }
  std::string EscolherArquivoPFX() override { return ""; }
  bool Confirmar(const std::string&) override { return true; }
  std::string Ultima;
};

// The simulator, its service table, the program settings (no wait before a consultation) and the
// companies, one folder per send.
class Ambiente {
 public:
  Ambiente() : FSimulador("bench-envio-programa", {}) {
    Erro = FSimulador.Erro;
    if (!Erro.empty()) return;
    const std::string senha = bench::SenhaPFX();
    {
      std::ofstream t(FSimulador.Pasta / "ZIVuReinfServicos.ini");
      for (const char* secao : {"Reinf_H", "Reinf_P"})
        t << "[" << secao << "]\nEnviarLoteEventos_1.40=" << FSimulador.URL("/WsREINF/RecepcaoLoteReinf.svc")
          << "\nConsultarLoteEventos_1.40=" << FSimulador.URL("/WsREINFConsultas/ConsultasReinf.svc") << "\n";
    }
    std::ofstream(FSimulador.Pasta / "TavoReinf.ini") << "[ESPERA]\nCONSULTAFECHAMENTO=0\n";
    ::setenv("TAVO_REINF_INI", (FSimulador.Pasta / "TavoReinf.ini").string().c_str(), 1);
    FLab.PastaSchemas = TAVO_SCHEMAS_DIR;
    FLab.IniServicos = (FSimulador.Pasta / "ZIVuReinfServicos.ini").string();
    FLab.ArquivoCA = (kCertificados / "ca.crt").string();
    FOpcoes.ArquivoPFX = (kCertificados / "empresa.pfx").string();
    FOpcoes.SenhaPFX = senha;
    FOpcoes.NotasVolume = kNotas;
    EnviarR1000();
  }

  // A new company folder whose invoices are of the next period (2018-01 onwards, the contributor's
  // R-1000 being in force from 2018-01); empty when the periods the layout accepts ran out.
  std::string NovaEmpresa(std::string& perApur) {
    if (FEnvios >= (2099 - 2018 + 1) * 12) return "";
    const int mes = FEnvios++;
    char per[16];
    std::snprintf(per, sizeof per, "%04d-%02d", 2018 + mes / 12, 1 + mes % 12);
    FOpcoes.Periodo = per;
    // Invoices the service has not seen: a provider's series and number are unique across periods.
    FOpcoes.PrimeiraNotaVolume = 100000 + mes * kNotas;
    FOpcoes.Pasta = (FSimulador.Pasta / ("envio" + std::to_string(mes)) / "FIRMA1").string();
    empresa::CriarEmpresaExemplo(FOpcoes);
    perApur = FOpcoes.Periodo.substr(5, 2) + "/" + FOpcoes.Periodo.substr(0, 4);
    return FOpcoes.Pasta;
  }

  // The window model of a mode over a company folder, created as the program creates it.
  std::unique_ptr<app::TfrmPrincipal> Janela(const std::string& pasta, const std::string& modo,
                                             const std::string& c5 = "", const std::string& c6 = "") {
    auto f = std::make_unique<app::TfrmPrincipal>(
        app::TParametros::DeArgumentos({"2", pasta, "bench", modo, c5, c6}), UI, FLab);
    f->FormCreate();
    return f;
  }

  std::string Erro;  // why the environment could not be set up; empty when it is ready
  TUIBench UI;

 private:
  void EnviarR1000() {
    try {
      std::string per;
      auto f = Janela(NovaEmpresa(per), "1");
      f->FormShow();
      f->FormActivate();
      f->btnEnviarClick();
      if (f->CodigoSaida != app::csSucesso)
        Erro = "R-1000 inicial: código " + std::to_string(f->CodigoSaida) + ": " + UI.Ultima;
    } catch (const std::exception& e) {
      Erro = std::string("R-1000 inicial: ") + e.what();
    }
  }

  bench::SimuladorBench FSimulador;
  app::TOpcoesLaboratorio FLab;
  empresa::TOpcoesEmpresa FOpcoes;
  int FEnvios = 0;
};

Ambiente& Amb() {
  static Ambiente a;
  return a;
}

// What one send reports: the start of each step, the HTTPS send, the end of the program and its
// exit code.
struct TMedidaEnvio {
  std::map<TEtapaEnvio, Relogio::time_point> Etapas;
  Relogio::time_point InicioEnvio, FimEnvio, Fim;
  int Codigo = -1;
};

// One mode-14 send over a new company. `postar` makes the HTTPS exchange (timed around it).
template <class Postar>
TMedidaEnvio EnviarPeriodo(Ambiente& amb, std::string& erro, Postar&& postar) {
  TMedidaEnvio m;
  std::string per, pasta;
  try {
    pasta = amb.NovaEmpresa(per);
  } catch (const std::exception& e) {
    erro = std::string("empresa de exemplo: ") + e.what();
    return m;
  }
  if (pasta.empty()) {
    erro = "os períodos de 2018-01 a 2099-12 acabaram";
    return m;
  }
  auto f = amb.Janela(pasta, "14", per, empresa::kPrestadorVolume);
  f->OnEtapaEnvio = [&](TEtapaEnvio e) { m.Etapas[e] = Relogio::now(); };
  f->ZIVuReinf1.OnTransmit = [&](const std::string& Dados, const std::string& URL,
                                 const std::string& SoapAction, const std::string& MimeType,
                                 std::string& Resposta, int& HTTPResultCode, int& InternalErrorCode) {
    m.InicioEnvio = Relogio::now();
    postar(*f, Dados, URL, SoapAction, MimeType, Resposta, HTTPResultCode, InternalErrorCode);
    m.FimEnvio = Relogio::now();
  };
  std::string memo;
  f->mmoDados.OnAdd = [&](const std::string& l) { memo += l + "\n"; };
  try {
    f->FormShow();  // mode 14 presses "&Enviar" and ends the program once the receipts are stored
    erro = "o envio não terminou (código " + std::to_string(f->CodigoSaida) + "): " + amb.UI.Ultima + "\n" +
           memo.substr(memo.size() > 1500 ? memo.size() - 1500 : 0);
  } catch (const app::EEncerramento& e) {
    m.Fim = Relogio::now();
    m.Codigo = e.Codigo;
    if (e.Codigo != app::csSucesso)
      erro = "código de saída " + std::to_string(e.Codigo) + ": " + amb.UI.Ultima;
  } catch (const std::exception& e) {
    erro = e.what();
  }
  f.reset();
  std::error_code ec;
  fs::remove_all(fs::path(pasta).parent_path(), ec);
  return m;
}

// The facade's send, as the call frame makes it when no hook is set.
void PostarPelaFachada(app::TfrmPrincipal& f, const std::string& Dados, const std::string& URL,
                       const std::string& SoapAction, const std::string& MimeType, std::string& Resposta,
                       int& HTTPResultCode, int& InternalErrorCode) {
  bench::EnviarPelaFachada(f.ZIVuReinf1.SSL(), Dados, URL, SoapAction, MimeType, Resposta, HTTPResultCode,
                           InternalErrorCode);
}

void BM_ProgramaPeriodo100(benchmark::State& state) {
  Ambiente& amb = Amb();
  if (!amb.Erro.empty()) {
    state.SkipWithError(amb.Erro.c_str());
    return;
  }
  // The steps in order, each up to the next; the send inside "Transmissao" is split by the hook.
  const TEtapaEnvio ordem[] = {TEtapaEnvio::Tabelas,   TEtapaEnvio::Geracao,        TEtapaEnvio::Assinatura,
                               TEtapaEnvio::Validacao, TEtapaEnvio::Arquivos,       TEtapaEnvio::Transmissao,
                               TEtapaEnvio::Retorno,   TEtapaEnvio::GravacaoTabelas};
  std::map<std::string, double> soma;
  double total = 0, envio = 0;
  std::string erro;
  for (auto _ : state) {
    const TMedidaEnvio m = EnviarPeriodo(amb, erro, PostarPelaFachada);
    if (!erro.empty()) {
      state.SkipWithError(erro.c_str());
      break;
    }
    const auto inicio = m.Etapas.at(TEtapaEnvio::Tabelas);
    state.SetIterationTime(Segundos(inicio, m.Fim));
    total += Segundos(inicio, m.Fim);
    envio += Segundos(m.InicioEnvio, m.FimEnvio);
    auto em = [&](TEtapaEnvio e) { return m.Etapas.at(e); };
    soma["tabelas_ms"] += Segundos(em(ordem[0]), em(ordem[1]));
    soma["geracao_ms"] += Segundos(em(ordem[1]), em(ordem[2]));
    soma["assinatura_ms"] += Segundos(em(ordem[2]), em(ordem[3]));
    soma["validacao_ms"] += Segundos(em(ordem[3]), em(ordem[4]));
    soma["arquivos_ms"] += Segundos(em(ordem[4]), em(ordem[5]));
    soma["lote_ms"] += Segundos(em(ordem[5]), m.InicioEnvio);
    soma["envio_ms"] += Segundos(m.InicioEnvio, m.FimEnvio);
    soma["retorno_ms"] += Segundos(m.FimEnvio, em(ordem[7]));
    soma["gravacao_tabelas_ms"] += Segundos(em(ordem[7]), m.Fim);
  }
  if (!erro.empty() || total <= 0) return;
  state.SetItemsProcessed(state.iterations() * kNotas);
  using C = benchmark::Counter;
  for (const auto& [nome, segundos] : soma) state.counters[nome] = C(segundos * 1000.0, C::kAvgIterations);
  state.counters["nosso_ms"] = C((total - envio) * 1000.0, C::kAvgIterations);
  state.counters["nosso_pct"] = C(100.0 * (total - envio) / total);
}

void BM_SimuladorPeriodo100(benchmark::State& state) {
  Ambiente& amb = Amb();
  if (!amb.Erro.empty()) {
    state.SkipWithError(amb.Erro.c_str());
    return;
  }
  std::string erro;
  long conexoes = 0;
  for (auto _ : state) {
    std::string erroPost;
    ClienteCurl cliente;  // a new connection per send, as each run of the program opens one
    const TMedidaEnvio m =
        EnviarPeriodo(amb, erro,
                      [&](app::TfrmPrincipal&, const std::string& Dados, const std::string& URL,
                          const std::string& SoapAction, const std::string& MimeType, std::string& Resposta,
                          int& HTTPResultCode, int& InternalErrorCode) {
                        const long status = cliente.Post(URL, Dados, MimeType, SoapAction, erroPost);
                        HTTPResultCode = static_cast<int>(status);
                        InternalErrorCode = status == 200 ? 0 : 1;
                        if (status != 200) erroPost += " HTTP " + std::to_string(status);
                        Resposta.swap(cliente.Resposta());
                      });
    if (!erro.empty()) {
      erro += erroPost.empty() ? "" : " (" + erroPost + ")";
      state.SkipWithError(erro.c_str());
      break;
    }
    state.SetIterationTime(Segundos(m.InicioEnvio, m.FimEnvio));
    conexoes += cliente.ConexoesNovas;
  }
  if (!erro.empty()) return;
  state.SetItemsProcessed(state.iterations() * kNotas);
  state.counters["conexoes_por_envio"] =
      benchmark::Counter(static_cast<double>(conexoes), benchmark::Counter::kAvgIterations);
}

}  // namespace

// A send takes from about 0.1 s to well over that on the 2 shared cores, depending on their load,
// and each iteration also writes a company folder (untimed). The simulator's side times only the
// post, a fraction of each iteration, so it asks for less measured time to run a similar number of
// sends; each send takes a period of its own, and the 984 the layout accepts are enough for five
// repetitions of both.
BENCHMARK(BM_ProgramaPeriodo100)->UseManualTime()->MinTime(2.0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimuladorPeriodo100)->UseManualTime()->MinTime(0.5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return bench::RodarComRazoes(argc, argv, {{"BM_ProgramaPeriodo100", "BM_SimuladorPeriodo100"}});
}
