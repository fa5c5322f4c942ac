// The answer of the asynchronous REST service (retornoLoteEventosAssincrono), the same document
// for the reception of a batch and for its consultation: the batch status (cdResposta) with its
// occurrences, the reception data with the protocol, and, once processed, one answer document per
// event (R-9001, R-9005, R-9011 or R-9015), matched to the event by its Id.
//
// Values are read leniently, as in the 1.x answer records: an absent element leaves a text empty
// and a number 0; each event is read on its own, a value that cannot be read is left empty and
// reported for its event (ErrosLeitura) while every other value of the answer is still read.
#pragma once

#include <string>
#include <vector>

#include "ZIVuDFeDateTime.h"
#include "ZIVuObjectList.h"
#include "pcnInscricao.h"
#include "pcnLeitor.h"
#include "pcnReinfRetEventoAssincrono.h"

// cdResposta of the batch.
namespace CdRespostaLote {
constexpr int EmProcessamento = 1;     // received, or still being processed
constexpr int Sucesso = 2;             // processed, every event without occurrences
constexpr int ProcessadoComErros = 3;  // processed, one or more events with occurrences
constexpr int LoteNaoRecebido = 7;     // refused on reception (occurrences)
constexpr int ConsultaComErros = 8;    // the consultation has occurrences
constexpr int LoteNaoEncontrado = 9;   // no batch with that protocol
constexpr int ErroInterno = 99;
}  // namespace CdRespostaLote

struct TOcorrenciaLoteCollectionItem {
  std::string codigo;
  std::string descricao;
  int tipo = 0;  // 1 error, 2 warning
  std::string localizacao;
};

template <>
struct pcnRet::TDescricao<TOcorrenciaLoteCollectionItem> {
  using R = TOcorrenciaLoteCollectionItem;
  static constexpr auto Campos = std::tuple{Texto("codigo", &R::codigo), Texto("descricao", &R::descricao),
                                            Inteiro("tipo", &R::tipo), Texto("localizacao", &R::localizacao)};
};

struct TStatusLoteAssincrono {
  int cdResposta = 0;
  std::string descResposta;
  TZIVuObjectList<TOcorrenciaLoteCollectionItem> ocorrencias;
};

template <>
struct pcnRet::TDescricao<TStatusLoteAssincrono> {
  using R = TStatusLoteAssincrono;
  static constexpr auto Campos =
      std::tuple{Inteiro("cdResposta", &R::cdResposta), Texto("descResposta", &R::descResposta),
                 Lista("ocorrencias/ocorrencia", "ocorrencias", &R::ocorrencias)};
};

struct TDadosRecepcaoLote {
  TDateTime dhRecepcao = 0;
  std::string versaoAplicativoRecepcao;
  std::string protocoloEnvio;  // "X.AAAAMM.N...", kept as text
};

template <>
struct pcnRet::TDescricao<TDadosRecepcaoLote> {
  using R = TDadosRecepcaoLote;
  static constexpr auto Campos = std::tuple{DataHora("dhRecepcao", &R::dhRecepcao),
                                            Texto("versaoAplicativoRecepcao", &R::versaoAplicativoRecepcao),
                                            Texto("protocoloEnvio", &R::protocoloEnvio)};
};

// One event of the processed batch.
struct TRetornoEventoLoteCollectionItem {
  std::string Id;                // evento/@Id: the Id of the event sent
  bool evtDupl = false;          // the receipt is of an event received before (a resend)
  TRetornoEvento RetornoEvento;  // the answer document inside retornoEvento
};

// evtDupl and the answer document are read by the batch reader.
template <>
struct pcnRet::TDescricao<TRetornoEventoLoteCollectionItem> {
  using R = TRetornoEventoLoteCollectionItem;
  static constexpr auto Campos =
      std::tuple{Atributo("Id=", "evento", "Id", &R::Id), Derivado("evtDupl", &R::evtDupl),
                 Derivado("RetornoEvento", &R::RetornoEvento)};
};

class TRetLoteAssincrono {
 public:
  TLeitor Leitor;
  TInscricao IdeContribuinte;
  TStatusLoteAssincrono Status;
  TDadosRecepcaoLote DadosRecepcaoLote;
  std::string versaoAplicativoProcessamentoLote;
  TZIVuObjectList<TRetornoEventoLoteCollectionItem> RetornoEventos;
  // Every value of the answer that could not be read, each with the event it belongs to (the
  // event's own are also in its RetornoEvento.ErrosLeitura).
  std::vector<std::string> ErrosLeitura;
  // What the component could not do with this answer (an answer file not saved), for the user.
  std::vector<std::string> Avisos;

  // Reads Leitor.Arquivo into the record. Returns false when a value could not be read: it is
  // left empty and listed in ErrosLeitura; everything else is read. Only appends to the lists and
  // assigns fields.
  bool LerXml();

  // The answer of the event of that Id; nullptr when the answer has none.
  const TRetornoEventoLoteCollectionItem* Evento(const std::string& Id) const;
};

// The events are read each on its own, so that what one holds never stops the reading of the next.
template <>
struct pcnRet::TDescricao<TRetLoteAssincrono> {
  using R = TRetLoteAssincrono;
  static constexpr auto Campos =
      std::tuple{Grupo("ideContribuinte", "IdeContribuinte", &R::IdeContribuinte),
                 Grupo("status", "Status", &R::Status),
                 Grupo("dadosRecepcaoLote", "DadosRecepcaoLote", &R::DadosRecepcaoLote),
                 Texto("dadosProcessamentoLote/versaoAplicativoProcessamentoLote",
                       "versaoAplicativoProcessamentoLote", &R::versaoAplicativoProcessamentoLote),
                 Derivado("RetornoEventos", &R::RetornoEventos),
                 Derivado("ErrosLeitura", &R::ErrosLeitura),
                 Derivado("Avisos", &R::Avisos)};
};
