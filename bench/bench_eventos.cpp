// A batch of 100 small events (R-1000 inclusions from the samples) through the event frame:
// generation, signing and validation measured separately in the same run, then the whole road
// (generate, sign, validate, batch document). Time per event = time / 100; each step's share is
// its median over the whole road's median.
// The certificate is the test PKI's company PFX (scripts/make-test-certs), made at start-up.
#include <benchmark/benchmark.h>

#include <memory>

#include "CertificadosTeste.h"
#include "ZIVuDFeSSL.h"
#include "ZIVuReinfEventos.h"
#include "ZIVuReinfLoteEventos.h"
#include "pcnReinfAmostras.h"
#include "pcnReinfDonoAvulso.h"

namespace {

constexpr int kEventos = 100;

struct Ambiente {
  TDFeSSL ssl;
  std::unique_ptr<TReinfDonoAvulso> dono;
  Ambiente() {
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    ssl.SetArquivoPFX(teste::Cert("empresa.pfx"));
    ssl.SetSenha(teste::SenhaPFX());
    dono = std::make_unique<TReinfDonoAvulso>(ssl);
    dono->versaoDF = v1_05_01;
    dono->pathSchemas = TAVO_SCHEMAS_DIR;
    dono->salvar = false;
  }
};

Ambiente& Amb() {
  static Ambiente a;
  return a;
}

std::unique_ptr<TEventos> Eventos() {
  auto ev = std::make_unique<TEventos>(Amb().dono.get());
  for (int i = 0; i < kEventos; ++i) AmostraReinf("R-1000")->Preencher(ev->ReinfEventos, "inclusao");
  return ev;
}

// Runs `medir` on a fresh batch prepared by `preparar` (not timed).
template <class P, class M>
void Medir(benchmark::State& state, P preparar, M medir) {
  for (auto _ : state) {
    state.PauseTiming();
    auto ev = Eventos();
    preparar(*ev);
    state.ResumeTiming();
    medir(*ev);
    state.PauseTiming();
    ev.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kEventos);
}

void BM_Lote100_Gerar(benchmark::State& state) {
  Medir(
      state, [](TEventos&) {}, [](TEventos& ev) { ev.Gerar(); });
}
void BM_Lote100_Assinar(benchmark::State& state) {
  Medir(
      state, [](TEventos& ev) { ev.Gerar(); }, [](TEventos& ev) { ev.Assinar(); });
}
void BM_Lote100_Validar(benchmark::State& state) {
  Medir(
      state,
      [](TEventos& ev) {
        ev.Gerar();
        ev.Assinar();
      },
      [](TEventos& ev) { ev.Validar(); });
}
void BM_Lote100_Completo(benchmark::State& state) {
  Medir(
      state, [](TEventos&) {},
      [](TEventos& ev) {
        ev.GerarXMLs();
        TLoteEventos lote(Amb().dono.get(), ev.ReinfEventos);
        lote.GerarXML();
        benchmark::DoNotOptimize(lote.XML.data());
      });
}

BENCHMARK(BM_Lote100_Gerar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lote100_Assinar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lote100_Validar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lote100_Completo)->Unit(benchmark::kMillisecond);

}  // namespace
