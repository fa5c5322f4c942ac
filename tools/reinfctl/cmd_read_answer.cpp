// reinfctl read-answer FILE [--lote|--consulta]
//
// Reads an answer of the service (the content of its result element) with the answer records and
// prints every field of the record, one per line, as "path.to.field = value":
// - paths use the record's field names; list items carry their index from 0:
//     evento[0].evtTotal.InfoRecEv.nrProtEntr = 1.2.202404...
//     evento[1].evtTotal.InfoTotal.RTom.infoCRTom[0].CRTom = 116201
// - every field is printed, also when its element was absent (empty text, 0);
// - dates as yyyy-mm-dd hh:nn:ss, an empty value for no date; decimals with "." and as many places
//   as needed; inscription and existence types by their enumeration name (tiCNPJ, eiSemMov);
// - a backslash, line break, carriage return or tab inside a value is written as \\, \n, \r, \t,
//   so that each field stays on one line (ArquivoReinf holds the event's XML).
// Without --lote or --consulta the kind is taken from the text: a retornoLoteEventos group means
// a batch answer, anything else a consultation answer. Layout 2.x answers are recognised first: a
// retornoLoteEventosAssincrono (the asynchronous batch, paths from "Status" and "RetornoEventos")
// or a single R-9001/R-9005/R-9011/R-9015 document of a v2 namespace (paths from "RetornoEvento").
// Exit codes: 0 every value read; 1 the file cannot be read; 2 wrong arguments; 3 a value could not
// be read (it is left empty and listed under ErrosLeitura; everything else is printed).
#include <filesystem>
#include <iostream>
#include <string>

#include "Command.h"
#include "ImpressaoResposta.h"
#include "ZIVuDFeException.h"
#include "pcnReinfRetConsulta.h"
#include "pcnReinfRetEventos.h"

namespace {

int LerResposta(const std::vector<std::string>& argumentos) {
  std::vector<std::string> args = argumentos;
  const bool lote = reinfctl::TakeFlag(args, "--lote");
  const bool consulta = reinfctl::TakeFlag(args, "--consulta");
  if (args.size() != 1 || (lote && consulta) || args[0].starts_with("--")) {
    std::cerr << "uso: reinfctl read-answer ARQUIVO [--lote|--consulta]\n";
    return 2;
  }

  TLeitor leitor;
  try {
    leitor.CarregarArquivo(std::filesystem::path(args[0]));
  } catch (const EZIVuDFeException& e) {
    return reinfctl::Fail(e.what());
  }
  const std::string& texto = leitor.Arquivo();
  const bool automatico = !lote && !consulta;
  const bool ehLoteAssincrono =
      automatico && texto.find("<retornoLoteEventosAssincrono") != std::string::npos;
  const bool ehRetornoV2 =
      automatico && !ehLoteAssincrono && texto.find("/schemas/evt") != std::string::npos &&
      texto.find("/v2_") != std::string::npos && TipoRetornoEventoDoXML(texto) != trNenhum;
  const bool ehLote = lote || (automatico && texto.find("<retornoLoteEventos") != std::string::npos);

  bool completo = false;
  if (ehLoteAssincrono) {
    TRetLoteAssincrono r;
    r.Leitor.SetArquivo(texto);
    completo = r.LerXml();
    reinfctl::ImprimirRetLoteAssincrono(std::cout, r);
  } else if (ehRetornoV2) {
    TRetornoEvento r;
    completo = r.LerXml(texto);
    reinfctl::ImprimirRetornoEvento(std::cout, r);
  } else if (ehLote) {
    TRetEnvioLote r;
    r.Leitor.SetArquivo(leitor.Arquivo());
    completo = r.LerXml();
    reinfctl::ImprimirRetEnvioLote(std::cout, r);
  } else {
    TRetConsulta r;
    r.Leitor.SetArquivo(leitor.Arquivo());
    completo = r.LerXml();
    reinfctl::ImprimirRetConsulta(std::cout, r);
  }
  std::cout.flush();
  if (!completo) {
    std::cerr << "reinfctl: \"" << args[0]
              << "\" tem valores que não puderam ser lidos (ErrosLeitura); ficaram vazios\n";
    return 3;
  }
  return 0;
}

const reinfctl::RegisterCommand registro({
    "read-answer",
    "ARQUIVO [--lote|--consulta]",
    "imprime os campos lidos de uma resposta do serviço (lote: retornoLoteEventos; consulta: R-5011 ou "
    "recibos; "
    "leiaute 2.x: retornoLoteEventosAssincrono, R-9001, R-9005, R-9011, R-9015)",
    &LerResposta,
});

}  // namespace
