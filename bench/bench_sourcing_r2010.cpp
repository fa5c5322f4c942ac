// An R-2010 period with 1,000 invoices of one provider, from the company's tables to the signed
// event: reading the tables into the event (PreencherXMLEventos: the invoices, one service-type
// look-up per invoice on the CDX, exact sums), and the whole of "&Enviar" stopped at the files
// (reading, generating, signing with the PFX already loaded, schema validation, saving), side by
// side so the share of the reading can be read from the medians. The company folder is the sample
// company generator's, with its CDX indexes, on the temporary folder.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "CertificadosTeste.h"
#include "EmpresaExemplo.h"
#include "PastaTemporaria.h"
#include "Utilitarios.h"
#include "sPrincipal.h"

namespace {

namespace fs = std::filesystem;

class TUISilenciosa : public app::TInterfaceUsuario {
 public:
  void Informacao(const std::string&) override {}
  void Erro(const std::string&) override {}
  void Aguarde(const std::string&) override {}
  void MostrarXML(app::TNavegadorXML, const std::string&) override {}
  bool SelecionarCertificado(app::TGradeCertificados&) override { return false; }
  std::string EscolherArquivoPFX() override { return ""; }
  bool Confirmar(const std::string&) override { return true; }
};

// The certificates, the company folder and the window in mode "99" with R-2010 checked for the
// period and the provider of the 1,000 invoices; empty `erro` when ready.
struct TAmbiente {
  teste::PastaTemporaria temporaria{"bench-sourcing-r2010"};  // removed last, after the window
  fs::path pasta = temporaria.Caminho();
  std::string erro;
  TUISilenciosa ui;
  std::unique_ptr<app::TfrmPrincipal> f;
  TAmbiente() {
    empresa::TOpcoesEmpresa o;
    try {
      o.ArquivoPFX = teste::Cert("empresa.pfx");
      o.SenhaPFX = teste::SenhaPFX();
    } catch (const std::exception&) {
      erro = "certificado de teste não foi criado";
      return;
    }
    o.Pasta = (pasta / "FIRMA1").string();
    o.NotasVolume = 1000;
    empresa::CriarEmpresaExemplo(o);
    app::TOpcoesLaboratorio lab;
    lab.PastaSchemas = TAVO_SCHEMAS_DIR;
    f = std::make_unique<app::TfrmPrincipal>(
        app::TParametros::DeArgumentos({"2", o.Pasta, "bench", "99", "08/2021", empresa::kPrestadorVolume}),
        ui, lab);
    f->SomenteGerarXML = true;
    f->FormCreate();
    f->FormShow();
    f->FormActivate();
    f->chk2010.SetChecked(true);
    // The first run loads the PFX and compiles the schema, outside the timing.
    if (!f->GerarXMLEventos()) erro = "o período não gerou evento";
  }
  void LimparArquivos() { app::ExcluiArquivos(f->Parametros().PastaSaida(), "*.xml"); }
};

TAmbiente& Ambiente() {
  static TAmbiente ambiente;
  return ambiente;
}

void BM_R2010_MilNotas_LerTabelas(benchmark::State& state) {
  TAmbiente& a = Ambiente();
  if (!a.erro.empty()) return state.SkipWithError(a.erro.c_str());
  for (auto _ : state) {
    a.f->ZIVuReinf1.Eventos().Clear();
    benchmark::DoNotOptimize(a.f->PreencherXMLEventos());
  }
}
BENCHMARK(BM_R2010_MilNotas_LerTabelas)->Unit(benchmark::kMillisecond);

void BM_R2010_MilNotas_TabelasAteEventoAssinado(benchmark::State& state) {
  TAmbiente& a = Ambiente();
  if (!a.erro.empty()) return state.SkipWithError(a.erro.c_str());
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.f->GerarXMLEventos());
    state.PauseTiming();
    a.f->mmoDados.Clear();
    a.LimparArquivos();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_R2010_MilNotas_TabelasAteEventoAssinado)->Unit(benchmark::kMillisecond);

}  // namespace
