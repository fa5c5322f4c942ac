// The answer to a consultation: the R-5011 totals of a closing (evtTotalContrib), or the list
// of receipts of a receipt consultation (a Reinf document with ideStatus and retornoEventos),
// which fills the status and RetornoEventos of the same record.
#pragma once

#include <string>
#include <vector>

#include "ZIVuObjectList.h"
#include "pcnConversaoReinf.h"
#include "pcnLeitor.h"
#include "pcnReinfRetEventos.h"

// The list items of the closing totals have the shapes of the batch answer's records.
using TRTomCollectionItem = TRTom;
using TRPrestCollectionItem = TRPrest;

struct TInfoTotalContrib {
  std::string nrRecArqBase;
  TindExistInfo indExistInfo = eiComMovComInfo;
  std::string identEscritDCTF;  // the bookkeeping number sent on to DCTFWeb (layout 1.05.01)
  TZIVuObjectList<TRTomCollectionItem> RTom;
  TZIVuObjectList<TRPrestCollectionItem> RPrest;
  TZIVuObjectList<TRRecRepADCollectionItem> RRecRepAD;
  TZIVuObjectList<TRComlCollectionItem> RComl;
  TZIVuObjectList<TRAquisCollectionItem> RAquis;
  TZIVuObjectList<TRCPRBCollectionItem> RCPRB;
};

template <>
struct pcnRet::TDescricao<TInfoTotalContrib> {
  using R = TInfoTotalContrib;
  static constexpr auto Campos = std::tuple{Texto("nrRecArqBase", &R::nrRecArqBase),
                                            IndExistInfo("indExistInfo", &R::indExistInfo),
                                            Texto("identEscritDCTF", &R::identEscritDCTF),
                                            Lista("RTom", "RTom", &R::RTom),
                                            Lista("RPrest", "RPrest", &R::RPrest),
                                            Lista("RRecRepAD", "RRecRepAD", &R::RRecRepAD),
                                            Lista("RComl", "RComl", &R::RComl),
                                            Lista("RAquis", "RAquis", &R::RAquis),
                                            Lista("RCPRB", "RCPRB", &R::RCPRB)};
};

// One receipt of a receipt consultation, every value kept as the answer's text.
struct TRetornoEventosCollectionItem {
  std::string id;
  std::string nrRecibo;
  std::string dtHoraRecebimento;
  std::string situacaoEvento;
  std::string aplicacaoRecepcao;
  std::string iniValid;
};

template <>
struct pcnRet::TDescricao<TRetornoEventosCollectionItem> {
  using R = TRetornoEventosCollectionItem;
  static constexpr auto Campos = std::tuple{Atributo("id=", "", "id", &R::id),
                                            Texto("nrRecibo", &R::nrRecibo),
                                            Texto("dtHoraRecebimento", &R::dtHoraRecebimento),
                                            Texto("situacaoEvento", &R::situacaoEvento),
                                            Texto("aplicacaoRecepcao", &R::aplicacaoRecepcao),
                                            Texto("iniValid", &R::iniValid)};
};

struct TEvtTotalContrib {
  std::string Id;
  TIdeEvento1 IdeEvento;
  TideContrib IdeContri;
  TideStatus IdeStatus;
  TInfoRecEv InfoRecEv;
  TInfoTotalContrib InfoTotalContrib;
  TZIVuObjectList<TRetornoEventosCollectionItem> RetornoEventos;
};

// RetornoEventos comes from the other answer this record holds, the receipt list.
template <>
struct pcnRet::TDescricao<TEvtTotalContrib> {
  using R = TEvtTotalContrib;
  static constexpr auto Campos =
      std::tuple_cat(CabecalhoTotais("IdeContri", &R::IdeContri),
                     std::tuple{Grupo("infoTotalContrib", "InfoTotalContrib", &R::InfoTotalContrib),
                                Derivado("RetornoEventos", &R::RetornoEventos)});
};

class TRetConsulta {
 public:
  TLeitor Leitor;
  TEvtTotalContrib evtTotalContrib;
  std::string XML;  // the whole answer text as given to the reader
  // The values that could not be read ("dhProcess: ..."); they are left empty.
  std::vector<std::string> ErrosLeitura;
  // What the component could not do with this answer (the R-5011 file not saved), for the user.
  std::vector<std::string> Avisos;

  // Reads Leitor.Arquivo into the record. Returns false when a value could not be read (see
  // ErrosLeitura); everything else is read. Only appends to the lists and assigns fields.
  bool LerXml();
  // Whether the answer held one of the answers this record reads (evtTotalContrib or a Reinf
  // document with its ideStatus).
  bool Reconhecida() const { return FReconhecida; }

 private:
  bool FReconhecida = false;
};

template <>
struct pcnRet::TDescricao<TRetConsulta> {
  using R = TRetConsulta;
  static constexpr auto Campos =
      std::tuple{Derivado("evtTotalContrib", &R::evtTotalContrib), Derivado("ErrosLeitura", &R::ErrosLeitura),
                 Derivado("Avisos", &R::Avisos)};
};
