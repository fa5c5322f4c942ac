// The batch document envioLoteEventos: the signed events of the lists, in list order, each in an
// <evento id="..."> element, under the batch namespace of the configured layout version. A batch
// holds at most MaximoEventos events (the schema's limit); more events make further batches, in
// the same order, so the table events (R-1000, R-1070) travel first.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZIVuObjectList.h"
#include "pcnCommonReinf.h"
#include "pcnConversaoReinf.h"

class TLeitor;
class TReinfDono;
class TReinfEventos;

// One event of the batch. Its methods live in ZIVuReinfLoteEventosItem.cpp, a unit that sees the
// answer reader but not the generator (the two declare different classes of the same name).
class TItemLoteEventos {
 public:
  TItemLoteEventos();
  ~TItemLoteEventos();
  TItemLoteEventos(const TItemLoteEventos&) = delete;
  TItemLoteEventos& operator=(const TItemLoteEventos&) = delete;

  TTipoEvento TipoEvento{};
  std::string NomeArq;  // source file when the event was loaded from a file

  // The reader, loaded with the document whenever XML is assigned.
  TLeitor& Leitor() { return *FLeitor; }

  const std::string& XML() const { return FXML; }
  void SetXML(const std::string& Value);

  // "ID" + the digits of the 38 characters that follow the first id=" of the document; empty
  // when the document has no id=.
  std::string IDEvento() const;

 private:
  std::string FXML;
  std::unique_ptr<TLeitor> FLeitor;
};

// Who sends: kept for the callers, not written in this layout.
class TIdeTransmissorLote {
 public:
  std::string IdTransmissor;
};

class TLoteEventos : public TZIVuObjectList<TItemLoteEventos> {
 public:
  // The batch reads the events of Eventos and the version of the component's configuration.
  TLoteEventos(TReinfDono* AZIVuReinf, TReinfEventos& Eventos);

  TideContri IdeEmpregador;            // not written in this layout
  TIdeTransmissorLote IdeTransmissor;  // not written in this layout
  std::string XML;                     // the finished batch document (UTF-8)

  static constexpr int MaximoEventos = 100;
  // The number of batches the events of the lists make (at least one).
  int QuantidadeLotes() const;
  // Rebuilds the items of batch Lote (0 the first) from the lists (each stored event XML split
  // after every "</Reinf>") and writes XML.
  void GerarXML(int Lote = 0);

 private:
  // Every event document of the lists, in list order.
  std::vector<std::pair<TTipoEvento, std::string>> Documentos() const;

  TReinfDono* FZIVuReinf;   // not owned
  TReinfEventos& FEventos;  // not owned
};
