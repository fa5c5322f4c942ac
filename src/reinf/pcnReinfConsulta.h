// TReinfConsulta: the request body of a receipt consultation (ConsultaReciboEvento<N>).
//
// The body is a "consultar" element carrying the envelope's namespace declarations, whose fields
// use the prefix bound to the service namespace ("v1:"). Which fields follow the three common ones
// (tipoEvento, tpInsc, nrInsc) depends on the event kind consulted. Generator alerts (a missing or
// short value) never stop the body from being written; the service decides.
#pragma once

#include <string>
#include <vector>

#include "ZIVuDFeDateTime.h"
#include "pcnConversaoReinf.h"

// The four-character number of an event kind as the consultation names it: "R-2010" -> "2010".
std::string TipoEventoToNumero(TTipoEvento t);

// Inscription type of a number by its length: 1 (CNPJ) for 14 characters, 2 otherwise.
int TpInscPorTamanho(const std::string& nrInsc);

// The generator stays inside the unit: its value type shares a name with the answer reader's,
// and the services see both.
class TReinfConsulta {
 public:
  // Generator options, taken from the configuration by the caller.
  std::string FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
  bool RetirarAcentos = true;
  bool RetirarEspacos = true;
  bool IdentarXML = false;
  std::string QuebraLinha;

  std::string SoapEnvelopeAtributtes;  // written into the consultar start tag as given
  TTipoEvento tipoEvento = teR1000;
  std::string nrInscContrib;  // the contributor (IdContribuinte): a 14-digit CNPJ is cut to its root
  std::string perApur;        // "yyyy-mm"
  std::string nrInscEstab;
  std::string cnpjPrestador;
  std::string nrInscTomador;
  TDateTime dtApur = 0;

  // Writes the body and returns it; the generator's alert lines go to Alertas.
  std::string GerarXML();
  std::string XML;
  std::vector<std::string> Alertas;
};
