// Time to write an R-2010-sized event with 999 invoices through TGerador, field by field, as the
// event writers do; beside it, the time to append the same finished text to a string, which is the
// floor any writer of this document has to pay.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ZIVuDFeDateTime.h"
#include "pcnGerador.h"

namespace {

// One invoice's fields in the shape the writer takes them; vlrBaseRet always equals vlrBruto and
// vlrRetencao is 11% of it.
struct TNota {
  std::string serie, numDocto, obs;
  TDateTime dtEmissaoNF;
  double vlrBruto, vlrBaseRet, vlrRetencao;
};

// Builds the same notes on every call from the index alone. For i=1: bruto 1037.125, retention
// 114.08375, serie "2", numDocto "100001", date 2024-02-02 and the long obs ending "período 2";
// even indexes get the short obs.
std::vector<TNota> Notas(int quantas) {
  std::vector<TNota> notas;
  notas.reserve(static_cast<std::size_t>(quantas));
  for (int i = 0; i < quantas; ++i) {
    const double bruto = 1000.0 + i * 37.125;
    notas.push_back({std::to_string(1 + i % 3), std::to_string(100000 + i),
                     i % 2 ? "Serviços de manutenção  predial - período " + std::to_string(i % 12 + 1)
                           : "Limpeza e conservação",
                     EncodeDateTime(2024, 1 + i % 12, 1 + i % 28), bruto, bruto, bruto * 0.11});
  }
  return notas;
}

// Writes fixed header fields and then one nfs group per note, 12 wCampo and 4 wGrupo calls each.
// The header totals are constants, so the document grows only with the notes passed in.
void Escrever(TGerador& g, const std::vector<TNota>& notas) {
  g.wGrupo("?xml version=\"1.0\" encoding=\"UTF-8\"?", "", false);
  g.wGrupo("Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtTomadorServicos/v1_05_01\"");
  g.wGrupo("evtServTom id=\"ID1123456780000002024010112000000001\"");
  g.wGrupo("ideEvento");
  g.wCampo(tcInt, "", "indRetif", 1, 1, 1, 1);
  g.wCampo(tcStr, "", "nrRecibo", 1, 52, 0, "");
  g.wCampo(tcStr, "", "perApur", 7, 7, 1, "2024-01");
  g.wCampo(tcInt, "", "tpAmb", 1, 1, 1, 2);
  g.wCampo(tcInt, "", "procEmi", 1, 1, 1, 1);
  g.wCampo(tcStr, "", "verProc", 1, 20, 1, "1.0");
  g.wGrupo("/ideEvento");
  g.wGrupo("ideContri");
  g.wCampo(tcInt, "", "tpInsc", 1, 1, 1, 1);
  g.wCampo(tcStr, "", "nrInsc", 8, 14, 1, "12345678");
  g.wGrupo("/ideContri");
  g.wGrupo("infoServTom");
  g.wGrupo("ideEstabObra");
  g.wCampo(tcInt, "", "tpInscEstab", 1, 1, 1, 1);
  g.wCampo(tcStr, "", "nrInscEstab", 12, 14, 1, "12345678000195");
  g.wCampo(tcInt, "", "indObra", 1, 1, 1, 0);
  g.wGrupo("idePrestServ");
  g.wCampo(tcStr, "", "cnpjPrestador", 14, 14, 1, "98765432000198");
  g.wCampo(tcDe2, "", "vlrTotalBruto", 1, 14, 1, 1234567.89);
  g.wCampo(tcDe2, "", "vlrTotalBaseRet", 1, 14, 1, 1234567.89);
  g.wCampo(tcDe2, "", "vlrTotalRetPrinc", 1, 14, 1, 135802.47);
  g.wCampo(tcInt, "", "indCPRB", 1, 1, 1, 0);
  // With 999 notes this loop makes about 12,000 field writes, the bulk of the timed work.
  for (const TNota& n : notas) {
    g.wGrupo("nfs");
    g.wCampo(tcStr, "", "serie", 1, 5, 1, n.serie);
    g.wCampo(tcStr, "", "numDocto", 1, 15, 1, n.numDocto);
    g.wCampo(tcDat, "", "dtEmissaoNF", 10, 10, 1, n.dtEmissaoNF);
    g.wCampo(tcDe2, "", "vlrBruto", 1, 14, 1, n.vlrBruto);
    g.wCampo(tcStr, "", "obs", 1, 250, 0, n.obs);
    g.wGrupo("infoTpServ");
    g.wCampo(tcStr, "", "tpServico", 9, 9, 1, "100000003");
    g.wCampo(tcDe2, "", "vlrBaseRet", 1, 14, 1, n.vlrBaseRet);
    g.wCampo(tcDe2, "", "vlrRetencao", 1, 14, 1, n.vlrRetencao);
    g.wCampo(tcDe2, "", "vlrRetSub", 1, 14, 0, 0.0);
    g.wCampo(tcDe2, "", "vlrNRetPrinc", 1, 14, 0, 0.0);
    g.wCampo(tcDe2, "", "vlrAdicional", 1, 14, 0, 0.0);
    g.wCampo(tcDe2, "", "vlrNRetAdic", 1, 14, 0, 0.0);
    g.wGrupo("/infoTpServ");
    g.wGrupo("/nfs");
  }
  g.wGrupo("/idePrestServ");
  g.wGrupo("/ideEstabObra");
  g.wGrupo("/infoServTom");
  g.wGrupo("/evtServTom");
  g.wGrupo("/Reinf");
}

// Uses the same DecimalChar as the timed benchmark, so the baseline text is exactly what the
// writer produces.
std::string Documento(const std::vector<TNota>& notas) {
  TGerador g;
  g.Opcoes.DecimalChar = ',';
  Escrever(g, notas);
  return g.ArquivoFormatoXML;
}

// Notes are built once, outside the timing; a new TGerador per iteration keeps output from piling
// up across iterations.
void BM_GeradorR2010_999Notas(benchmark::State& state) {
  const std::vector<TNota> notas = Notas(999);
  std::size_t bytes = 0;
  for (auto _ : state) {
    TGerador g;
    g.Opcoes.DecimalChar = ',';
    Escrever(g, notas);
    // Every iteration writes the same text, so the last size stands for all of them in the byte
    // counters.
    bytes = g.ArquivoFormatoXML.size();
    benchmark::DoNotOptimize(g.ArquivoFormatoXML.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_GeradorR2010_999Notas)->Unit(benchmark::kMillisecond);

// Appending the same document, already formatted, in the same number of pieces (one per tag and one
// per text): what is left once formatting, filtering and the rules are taken away.
void BM_ConcatenacaoDoMesmoTexto(benchmark::State& state) {
  // Splits the finished document into alternating tag and text pieces, untimed. At a '<' the piece
  // runs through the next '>'; elsewhere it stops before the next '<'. So "<a>1</a>" becomes
  // "<a>", "1" and "</a>". A piece with no closing character runs to the end.
  const std::string doc = Documento(Notas(999));
  std::vector<std::string_view> pecas;
  for (std::size_t i = 0; i < doc.size();) {
    const std::size_t fim = doc.find(doc[i] == '<' ? '>' : '<', i);
    const std::size_t ate = fim == std::string::npos ? doc.size() : (doc[i] == '<' ? fim + 1 : fim);
    pecas.push_back(std::string_view(doc).substr(i, ate - i));
    i = ate;
  }
  for (auto _ : state) {
    // A fresh string per iteration with no reserve, so the growth reallocations are part of the
    // measured floor.
    std::string s;
    for (const std::string_view p : pecas) s += p;
    benchmark::DoNotOptimize(s.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * doc.size()));
}
BENCHMARK(BM_ConcatenacaoDoMesmoTexto)->Unit(benchmark::kMillisecond);

}  // namespace
