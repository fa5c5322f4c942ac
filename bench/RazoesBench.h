// The main of the benchmarks that set a road beside its baseline in one run: the console report as
// usual, then, for each pair named, both medians (over the repetitions; the single run's time
// when there are none) and their ratio. Interleaved repetitions
// (--benchmark_enable_random_interleaving=true) spread the machine's load changes over both sides.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// A road and its baseline, by benchmark name as reported without the options ("BM_EnvioLote100/paralelo").
struct TParRazao {
  std::string Caminho, Base;
};

class TReporterRazoes : public benchmark::ConsoleReporter {
 public:
  explicit TReporterRazoes(std::vector<TParRazao> pares) : FPares(std::move(pares)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.error_occurred) continue;
      const bool mediana = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      const bool unica = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
      if (!mediana && !unica) continue;
      std::string nome = r.run_name.function_name;
      if (!r.run_name.args.empty()) nome += "/" + r.run_name.args;
      FMedianas[nome] = {r.GetAdjustedRealTime(), benchmark::GetTimeUnitString(r.time_unit)};
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nMedianas e razões (mesma execução):\n");
    for (const auto& p : FPares) {
      const auto a = FMedianas.find(p.Caminho), b = FMedianas.find(p.Base);
      if (a == FMedianas.end() || b == FMedianas.end() || b->second.first <= 0) {
        std::printf("  %s / %s: sem medida\n", p.Caminho.c_str(), p.Base.c_str());
        continue;
      }
      std::printf("  %-36s %9.1f %s\n  %-36s %9.1f %s\n  razão %.2f\n", p.Caminho.c_str(), a->second.first,
                  a->second.second.c_str(), p.Base.c_str(), b->second.first, b->second.second.c_str(),
                  a->second.first / b->second.first);
    }
    std::fflush(stdout);
  }

 private:
  std::vector<TParRazao> FPares;
  std::map<std::string, std::pair<double, std::string>> FMedianas;
};

// The whole main: flags, the runs with the report above, shutdown.
inline int RodarComRazoes(int argc, char** argv, std::vector<TParRazao> pares) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TReporterRazoes reporter(std::move(pares));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
