// One R-2010 with 999 invoices (one service type each), the largest document the writer expects:
// time per event for each phase of the pipeline, measured side by side so the shares can be read
// from the medians. Phases: filling the object model, GerarXML (frame + content), signing through
// the security facade (OpenSSL, RSA-2048 test certificate, SHA-256, exclusive of loading the PFX),
// schema validation against the official 1.05.01 XSD (libxml2, no network), and the whole.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "CertificadosTeste.h"
#include "ZIVuDFeDateTime.h"
#include "ZIVuDFeSSL.h"
#include "pcnReinfDonoAvulso.h"
#include "pcnReinfR2010.h"

namespace {

constexpr int kNotas = 999;

void Preencher(TevtServTom& e) {
  e.Sequencial = 1;
  e.ideEvento.indRetif = trOriginal;
  e.ideEvento.perApur = "2024-01";
  e.ideEvento.ProcEmi = peAplicEmpregador;
  e.ideEvento.VerProc = "1.0";
  e.ideContri.TpInsc = tiCNPJ;
  e.ideContri.NrInsc = "12345678000195";
  auto& estab = e.infoServTom.ideEstabObra;
  estab.tpInscEstab = tiCNPJ;
  estab.nrInscEstab = "12345678000195";
  estab.indObra = ioNaoeObraDeConstrucaoCivil;
  auto& prest = estab.idePrestServ;
  prest.cnpjPrestador = "98765432000198";
  prest.indCPRB = icNaoContribuintePrevidenciariaReceitaBruta;
  for (int i = 0; i < kNotas; ++i) {
    auto& nf = prest.nfs.New();
    const double bruto = 1000.0 + i * 37.125;
    nf.serie = std::to_string(1 + i % 3);
    nf.numDocto = std::to_string(100000 + i);
    nf.dtEmissaoNF = EncodeDateTime(2024, 1, 1 + i % 28);
    nf.vlrBruto = bruto;
    nf.obs = i % 2 ? "Servicos de manutencao predial" : "";
    auto& tp = nf.infoTpServ.New();
    tp.tpServico = "100000031";
    tp.vlrBaseRet = bruto;
    tp.vlrRetencao = bruto * 0.11;
    prest.vlrTotalBruto += bruto;
    prest.vlrTotalBaseRet += bruto;
    prest.vlrTotalRetPrinc += bruto * 0.11;
  }
}

// The test company's PFX of the test PKI (scripts/make-test-certs); empty when the PKI could not be made.
struct TAmbiente {
  std::string pfx;
  TDFeSSL ssl;
  TReinfDonoAvulso dono{ssl};
  TAmbiente() {
    ssl.SetSSLCryptLib(cryOpenSSL);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    try {
      pfx = teste::Cert("empresa.pfx");
      ssl.SetArquivoPFX(pfx);
      ssl.SetSenha(teste::SenhaPFX());
    } catch (const std::exception&) {
      // pfx stays empty: the signing benchmarks say so
    }
    dono.versaoDF = v1_05_01;
    dono.pathSchemas = TAVO_SCHEMAS_DIR;
  }
};

TAmbiente& Ambiente() {
  static TAmbiente ambiente;
  return ambiente;
}

TReinfDonoAvulso& Dono() {
  return Ambiente().dono;
}

std::string ArquivoPFX() {
  return Ambiente().pfx;
}

void BM_R2010_999_Preencher(benchmark::State& state) {
  for (auto _ : state) {
    TevtServTom e(&Dono());
    Preencher(e);
    benchmark::DoNotOptimize(e.infoServTom.ideEstabObra.idePrestServ.nfs.Count());
  }
}
BENCHMARK(BM_R2010_999_Preencher)->Unit(benchmark::kMillisecond);

void BM_R2010_999_GerarXML(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto e = std::make_unique<TevtServTom>(&Dono());
    Preencher(*e);
    state.ResumeTiming();
    benchmark::DoNotOptimize(e->GerarXML());
    state.PauseTiming();
    e.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_R2010_999_GerarXML)->Unit(benchmark::kMillisecond);

// The generated document, once, for the phases that start from it.
TevtServTom& Gerado() {
  static std::unique_ptr<TevtServTom> e = [] {
    auto ev = std::make_unique<TevtServTom>(&Dono());
    Preencher(*ev);
    ev->GerarXML();
    return ev;
  }();
  return *e;
}

// The first signature loads the PFX; it runs before the timing.
void BM_R2010_999_Assinar(benchmark::State& state) {
  if (ArquivoPFX().empty()) return state.SkipWithError("certificado de teste não foi criado");
  TevtServTom& e = Gerado();
  const std::string xml = e.XML();
  e.Assinar(xml, "evtServTom");
  for (auto _ : state) benchmark::DoNotOptimize(e.Assinar(xml, "evtServTom"));
  state.counters["bytes"] = static_cast<double>(e.XMLAssinado.size());
}
BENCHMARK(BM_R2010_999_Assinar)->Unit(benchmark::kMillisecond);

// The first validation compiles the schema; it runs before the timing.
void BM_R2010_999_Validar(benchmark::State& state) {
  if (ArquivoPFX().empty()) return state.SkipWithError("certificado de teste não foi criado");
  TevtServTom& e = Gerado();
  e.Assinar(e.XML(), "evtServTom");
  e.Validar(e.schema);
  for (auto _ : state) e.Validar(e.schema);
}
BENCHMARK(BM_R2010_999_Validar)->Unit(benchmark::kMillisecond);

// The whole pipeline for one event, as the container runs it.
void BM_R2010_999_Completo(benchmark::State& state) {
  if (ArquivoPFX().empty()) return state.SkipWithError("certificado de teste não foi criado");
  for (auto _ : state) {
    TevtServTom e(&Dono());
    Preencher(e);
    e.GerarXML();
    e.Assinar(e.XML(), "evtServTom");
    e.Validar(e.schema);
  }
}
BENCHMARK(BM_R2010_999_Completo)->Unit(benchmark::kMillisecond);

}  // namespace
