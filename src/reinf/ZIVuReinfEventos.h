// TEventos: the Reinf component's event container. It holds the fourteen event lists and the
// record of the files saved in the last run, and runs generation, signing and validation.
#pragma once

#include <string>

#include "ZIVuObjectList.h"
#include "pcnConversaoReinf.h"
#include "pcnEventosReinf.h"

// One saved event file.
class TGeradosCollectionItem {
 public:
  TTipoEvento TipoEvento{};
  std::string PathNome;  // file name without ".xml"
  std::string XML;       // the document saved
  std::string IdEvento;  // the Id without its "ID" letters
};

class TGeradosCollection : public TZIVuObjectList<TGeradosCollectionItem> {};

class TEventos {
 public:
  explicit TEventos(TReinfDono* AZIVuReinf);

  TReinfEventos ReinfEventos;
  TGeradosCollection Gerados;
  TContribuinte TipoContribuinte{};  // copied from the configuration at each run

  void Clear();  // the lists and Gerados
  void Gerar();
  void Assinar();
  void Validar();
  void GerarXMLs();    // Gerar, Assinar, Validar, in this order
  void SaveToFiles();  // empties Gerados, then saves (when the configuration's Salvar is on)
  int Count() const { return ReinfEventos.Count(); }

 private:
  TReinfDono* FZIVuReinf;  // not owned
};
