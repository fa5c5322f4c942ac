// TRetEnvioLote.LerXml on batch answers with 100 and with 1000 R-5001 events shaped like the
// service's (status, receipt data, RTom with two infoCRTom, a signature per event). Reading every
// item of a level resumes behind the previous item, so the 1000-event answer should cost about
// ten times the 100-event one; a reader that searched from the start for every item would grow
// with the square of the number of events.
#include <benchmark/benchmark.h>

#include <string>

#include "pcnReinfRetEventos.h"

namespace {

std::string Evento(int i) {
  const std::string n = std::to_string(100000 + i);
  return "<evento id=\"ID11234567800000020240410142205" + n +
         "\"><Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtTotal/v1_05_01\"><evtTotal id=\"ID" +
         n +
         "\"><ideEvento><perApur>2024-03</perApur></ideEvento><ideContri><tpInsc>1</tpInsc><nrInsc>12345678</"
         "nrInsc>"
         "</ideContri><ideRecRetorno><ideStatus><cdRetorno>0</cdRetorno><descRetorno>SUCESSO</descRetorno>"
         "</ideStatus></ideRecRetorno><infoRecEv><nrProtEntr>1.2.202404.00000000000000" +
         n +
         "-12345678000195</nrProtEntr><dhProcess>2024-04-10T14:22:05.1306938-03:00</dhProcess><tpEv>2010</"
         "tpEv>"
         "<idEv>ID11234567800000020240410142205" +
         n +
         "</idEv><hash>dw94b8lBK83zUyVwc6p8obI8F1fc/Ag0NkU2QHWi/Og=</hash></"
         "infoRecEv><infoTotal><nrRecArqBase>" +
         n + "-04-2010-2404-" + n +
         "</nrRecArqBase><ideEstab><tpInsc>1</tpInsc><nrInsc>12345678000195</nrInsc><RTom><cnpjPrestador>"
         "98765432000198</cnpjPrestador><vlrTotalBaseRet>10000,00</vlrTotalBaseRet><infoCRTom><CRTom>116201</"
         "CRTom>"
         "<VlrCRTom>1100,00</VlrCRTom></infoCRTom><infoCRTom><CRTom>116202</CRTom><VlrCRTom>0,00</VlrCRTom>"
         "<VlrCRTomSusp>50,25</VlrCRTomSusp></infoCRTom></RTom></ideEstab></infoTotal></evtTotal>"
         "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><Reference URI=\"#ID" +
         n +
         "\"><DigestValue>q8nYH9Q2mUy1kV3nO0l4rJp0bH3oZlqkq6hFqWwQb1c=</DigestValue></Reference></SignedInfo>"
         "<SignatureValue>" +
         std::string(344, 'A') + "</SignatureValue></Signature></Reinf></evento>";
}

std::string Resposta(int eventos) {
  std::string s =
      "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/retornoLoteEventos/v1_05_01\">"
      "<retornoLoteEventos "
      "id=\"ID77C54070256B2C12662E74608C45A28C\"><ideTransmissor><IdTransmissor>12345678000195"
      "</IdTransmissor></ideTransmissor><status><cdStatus>0</cdStatus><descRetorno>SUCESSO</descRetorno></"
      "status>"
      "<retornoEventos>";
  for (int i = 0; i < eventos; ++i) s += Evento(i);
  s += "</retornoEventos></retornoLoteEventos></Reinf>";
  return s;
}

void BM_TRetEnvioLote_LerXml(benchmark::State& state) {
  const int eventos = static_cast<int>(state.range(0));
  const std::string texto = Resposta(eventos);
  for (auto _ : state) {
    TRetEnvioLote r;
    r.Leitor.SetArquivo(texto);
    const bool ok = r.LerXml();
    if (!ok || r.evento.Count() != eventos) {
      state.SkipWithError("resposta lida de forma incompleta");
      break;
    }
    benchmark::DoNotOptimize(r.evento[eventos - 1].evtTotal.InfoRecEv.dhProcess);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(texto.size()));
  state.counters["eventos"] = eventos;
}

}  // namespace

BENCHMARK(BM_TRetEnvioLote_LerXml)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
