// The batch document of the asynchronous REST service (layout 2.x), envioLoteEventosAssincrono:
// the contributor (ideContribuinte) and at most 50 signed events, each in an <evento Id="...">
// whose Id is the event's own id, so that the answer of each event can be matched to it. A send
// of more events is split into consecutive batches in list order.
#pragma once

#include <string>
#include <vector>

#include "pcnConversaoReinf.h"
#include "pcnInscricao.h"

class TReinfEventos;

// Namespace of the batch and of its answer.
inline constexpr const char* kNameSpaceEnvioLoteAssincrono =
    "http://www.reinf.esocial.gov.br/schemas/envioLoteEventosAssincrono/v1_00_00";
inline constexpr const char* kNameSpaceRetornoLoteAssincrono =
    "http://www.reinf.esocial.gov.br/schemas/retornoLoteEventosAssincrono/v1_00_00";
// The service's limit of events per batch.
inline constexpr int kMaxEventosLoteAssincrono = 50;

// One event of a batch.
struct TEventoLoteAssincrono {
  TTipoEvento TipoEvento{};
  std::string Id;   // the event's id, also the batch's evento/@Id
  std::string XML;  // the signed event document, without XML declaration
};

struct TLoteAssincrono {
  std::vector<TEventoLoteAssincrono> Eventos;
  std::string XML;  // the finished batch document (UTF-8, with its declaration)
};

// The contributor of the batch as the events name it: tpInsc 1 with the 8-digit CNPJ root (the
// whole 14 digits when the events carry the full inscription), tpInsc 2 with the CPF.
TInscricao IdeContribuinteLote(const std::string& IdContribuinte, TContribuinte Tipo);

// The batch document of these events (1 to 50 of them).
std::string GerarXMLLoteAssincrono(const TInscricao& Contribuinte,
                                   const std::vector<TEventoLoteAssincrono>& Eventos);

// A closing of a period (R-2099, R-4099): the service wants it in a batch of its own, sent once
// the period's events were processed (batches are processed in parallel, in no set order).
constexpr bool EhFechamentoPeriodo(TTipoEvento t) {
  return t == teR2099 || t == teR4099;
}

// Every event of every list, in list order, cut into batches of at most MaxPorLote events; the
// closings come last, each in a batch of its own. A stored document holding several events (one
// after the other) gives one batch event each.
std::vector<TLoteAssincrono> GerarLotesAssincronos(TReinfEventos& Eventos, const TInscricao& Contribuinte,
                                                   int MaxPorLote = kMaxEventosLoteAssincrono);
