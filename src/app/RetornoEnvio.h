// Reading a batch answer for the window: the report lines of "Dados do Retorno", the outcome of
// each event sent matched by its Id, and the filing of the XML files a send wrote into a folder
// named after the receipt.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pcnConversaoReinf.h"
#include "pcnReinfRetConsulta.h"
#include "pcnReinfRetEventos.h"

namespace app {

// The five values the window keeps of one answered event.
struct TResultadoEvento {
  bool Respondido = false;  // the answer holds an item for this event
  std::string Protocolo, CodRetorno, DescRetorno, IdEvento, Recibo;
  // Layout 2.x: the event's own answer document decides, by its return code ("0" success); the
  // 1.x answers are decided by their description.
  bool PorCodigo = false;
  bool Aceito() const { return PorCodigo ? Respondido && CodRetorno == "0" : DescRetorno == "SUCESSO"; }
};

// The values of one answer item: receipt = nrRecArqBase, or the protocol when that is empty.
TResultadoEvento ResultadoDe(const TeventoCollectionItem& item);

// One sent event (kind and Id) with the answer item of the same Id.
struct TEventoEnviado {
  TTipoEvento Tipo{};
  std::string Id;  // without the "ID" letters, as the event files name it
  TResultadoEvento Resultado;
};
// Matches every answer item to the sent event of the same Id (letter case and an "ID" prefix are
// ignored); an event the answer does not mention stays not answered.
std::vector<TEventoEnviado> CasarRespostas(std::vector<TEventoEnviado> enviados, const TRetEnvioLote& ret);

// The report of a batch answer, line by line, with the labels of "Dados do Retorno".
std::vector<std::string> LinhasRetornoLote(const TRetEnvioLote& ret);
// The report of a closing consultation (R-5011).
std::vector<std::string> LinhasRetornoConsulta(const TEvtTotalContrib& e);
// The four lines of the occurrences of one event.
void LinhasOcorrencias(const TideStatus& status, std::vector<std::string>& linhas);
// dhProcess as the report shows it.
std::string DataHoraProcessamento(TDateTime dh);

// A receipt or protocol as a folder name: dashes removed, then only digits and "."; empty when the
// text cannot name a folder (empty, "..", separators or other characters).
std::string NomePastaRecibo(const std::string& reciboOuProtocolo);

// The regular files of a folder with their modification times (no sub-folders).
using TRetratoPasta = std::map<std::string, std::filesystem::file_time_type>;
TRetratoPasta RetratoPasta(const std::string& pasta, const std::string& mascara);

// Moves, by rename, the files matching the mask that are new or changed since `antes` from `pasta`
// into `pasta`/`nome`. A name the destination already holds goes in as "<name>-2.xml" (or the next
// free number). Returns one line per problem (empty when every file moved).
std::vector<std::string> ArquivarArquivos(const std::string& pasta, const std::string& nome,
                                          const TRetratoPasta& antes, const std::string& mascara = "*.xml");

}  // namespace app
