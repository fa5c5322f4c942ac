// The answer documents of layout 2.x that the asynchronous batch carries, one per event: R-9001
// (evtTotal, the receipt and totals of an R-2000 event, also the plain receipt of a table event),
// R-9005 (evtRet, of an R-4000 event), R-9011 (evtTotalContrib, the period's totals after an
// R-2099) and R-9015 (evtRetCons, the withholdings consolidated after an R-4099).
//
// Values are read leniently, as in the 1.x answer records: an absent element leaves a text empty
// and a number 0; a value that cannot be read is left empty and reported (ErrosLeitura) while
// every other value is still read; a document of none of the four kinds reads as nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ZIVuDFeDateTime.h"
#include "ZIVuObjectList.h"
#include "pcnLeitor.h"
#include "pcnReinfRetEventos.h"

// The kind of answer document.
enum TTipoRetornoEvento { trNenhum, trR9001, trR9005, trR9011, trR9015 };
// "R-9001" ...; empty for trNenhum.
std::string TipoRetornoEventoToStr(TTipoRetornoEvento t);

// infoRecEv of the four documents: the receipt of the originating event (nrRecArqBase), the
// protocol it came in (nrProtEntr in R-9001/R-9011, nrProtLote in R-9005/R-9015) and the
// reception data; fechRet (R-9015 only) is "0" closing, "1" reopening.
struct TInfoRecEvAssincrono {
  std::string nrRecArqBase;
  std::string nrProtEntr;
  std::string nrProtLote;
  TDateTime dhRecepcao = 0;
  TDateTime dhProcess = 0;
  std::string tpEv;
  std::string idEv;
  std::string hash;
  std::string fechRet;
};

template <>
struct pcnRet::TDescricao<TInfoRecEvAssincrono> {
  using R = TInfoRecEvAssincrono;
  static constexpr auto Campos = std::tuple{Texto("nrRecArqBase", &R::nrRecArqBase),
                                            Texto("nrProtEntr", &R::nrProtEntr),
                                            Texto("nrProtLote", &R::nrProtLote),
                                            DataHora("dhRecepcao", &R::dhRecepcao),
                                            DataHora("dhProcess", &R::dhProcess),
                                            Texto("tpEv", &R::tpEv),
                                            Texto("idEv", &R::idEv),
                                            Texto("hash", &R::hash),
                                            Texto("fechRet", &R::fechRet)};
};

// RTom of layout 2.x: the 1.x record and the construction site (cno).
struct TRTomAssincrono : TRTom {
  std::string cno;
};

template <>
struct pcnRet::TDescricao<TRTomAssincrono> {
  static constexpr auto Campos =
      std::tuple_cat(std::tuple{Texto("cno", &TRTomAssincrono::cno)}, TDescricao<TRTom>::Campos);
};

// RRecEspetDesp of layout 2.x (R-9001): the 1.x record without the contribution totals.
struct TRRecEspetDespAssincrono {
  double vlrReceitaTotal = 0;
  std::string CRRecEspetDesp;
  double vlrCRRecEspetDesp = 0;
  double vlrCRRecEspetDespSusp = 0;
};

template <>
struct pcnRet::TDescricao<TRRecEspetDespAssincrono> {
  using R = TRRecEspetDespAssincrono;
  static constexpr auto Campos =
      std::tuple{Decimal("vlrReceitaTotal", &R::vlrReceitaTotal), Texto("CRRecEspetDesp", &R::CRRecEspetDesp),
                 Decimal("vlrCRRecEspetDesp", &R::vlrCRRecEspetDesp),
                 Decimal("vlrCRRecEspetDespSusp", &R::vlrCRRecEspetDespSusp)};
};

// The totals of R-9001 (per establishment, one event) and of R-9011 (the period).
struct TTotaisRetencoes {
  TInscricao ideEstab;  // R-9001 only
  TZIVuObjectList<TRTomAssincrono> RTom;
  TZIVuObjectList<TRPrest> RPrest;
  TZIVuObjectList<TRRecRepADCollectionItem> RRecRepAD;
  TZIVuObjectList<TRComlCollectionItem> RComl;
  TZIVuObjectList<TRAquisCollectionItem> RAquis;
  TZIVuObjectList<TRCPRBCollectionItem> RCPRB;
  TRRecEspetDespAssincrono RRecEspetDesp;  // R-9001 only
};

// ideEstab is read from the group the totals are in (R-9001's ideEstab).
template <>
struct pcnRet::TDescricao<TTotaisRetencoes> {
  using R = TTotaisRetencoes;
  static constexpr auto Campos = std::tuple{
      Derivado("ideEstab", &R::ideEstab),    Lista("RTom", "RTom", &R::RTom),
      Lista("RPrest", "RPrest", &R::RPrest), Lista("RRecRepAD", "RRecRepAD", &R::RRecRepAD),
      Lista("RComl", "RComl", &R::RComl),    Lista("RAquis", "RAquis", &R::RAquis),
      Lista("RCPRB", "RCPRB", &R::RCPRB),    Grupo("RRecEspetDesp", "RRecEspetDesp", &R::RRecEspetDesp)};
};

// A total of a revenue code per period of calculation (R-9005 and R-9015). Periodicidade names
// the group: "Men" (monthly, no perApur), "Qui", "Dec", "Sem" or "Dia" with its perApur; the
// element names carry it too ("vlrCRQuiInf"). The values an answer kind does not have stay 0.
struct TTotApurCollectionItem {
  std::string Periodicidade;
  std::string perApur;
  std::string CR;
  std::string natRend;
  double vlrBaseCR = 0;      // R-9005
  double vlrBaseCRSusp = 0;  // R-9005
  double vlrCRInf = 0;
  double vlrCRCalc = 0;
  double vlrCRDCTF = 0;  // R-9015
  double vlrCRSuspInf = 0;
  double vlrCRSuspCalc = 0;
  double vlrCRSuspDCTF = 0;  // R-9015
};

template <>
struct pcnRet::TDescricao<TTotApurCollectionItem> {
  using R = TTotApurCollectionItem;
  static constexpr auto Campos = std::tuple{Derivado("Periodicidade", &R::Periodicidade),
                                            Texto("perApur#", "perApur", &R::perApur),
                                            Texto("CR#", "CR", &R::CR),
                                            Texto("natRend", &R::natRend),
                                            Decimal("vlrBaseCR#", "vlrBaseCR", &R::vlrBaseCR),
                                            Decimal("vlrBaseCR#Susp", "vlrBaseCRSusp", &R::vlrBaseCRSusp),
                                            Decimal("vlrCR#Inf", "vlrCRInf", &R::vlrCRInf),
                                            Decimal("vlrCR#Calc", "vlrCRCalc", &R::vlrCRCalc),
                                            Decimal("vlrCR#DCTF", "vlrCRDCTF", &R::vlrCRDCTF),
                                            Decimal("vlrCR#SuspInf", "vlrCRSuspInf", &R::vlrCRSuspInf),
                                            Decimal("vlrCR#SuspCalc", "vlrCRSuspCalc", &R::vlrCRSuspCalc),
                                            Decimal("vlrCR#SuspDCTF", "vlrCRSuspDCTF", &R::vlrCRSuspDCTF)};
};

// R-9005 infoTotal/ideEstab.
struct TTotaisBeneficiario {
  TInscricao ideEstab;
  std::string nrInscBenef;
  std::string nmBenef;
  std::string ideEvtAdic;
  TZIVuObjectList<TTotApurCollectionItem> totApur;
};

// Read from R-9005's ideEstab, which also holds the establishment's inscription and the totals
// of each periodicity.
template <>
struct pcnRet::TDescricao<TTotaisBeneficiario> {
  using R = TTotaisBeneficiario;
  static constexpr auto Campos = std::tuple{
      Derivado("ideEstab", &R::ideEstab), Texto("nrInscBenef", &R::nrInscBenef),
      Texto("nmBenef", &R::nmBenef), Texto("ideEvtAdic", &R::ideEvtAdic), Derivado("totApur", &R::totApur)};
};

class TRetornoEvento {
 public:
  TTipoRetornoEvento Tipo = trNenhum;
  std::string Id;
  std::string perApur;
  TideContrib IdeContri;
  TideStatus IdeStatus;  // cdRetorno "0" success, "1" error, "2" in processing (R-9001)
  TInfoRecEvAssincrono InfoRecEv;
  // R-9001 (infoTotal) and R-9011 (infoTotalContrib); indExistInfo and identEscritDCTF are of
  // R-9011 and R-9015.
  TTotaisRetencoes Totais;
  std::string indExistInfo;
  std::string identEscritDCTF;
  // R-9005.
  TTotaisBeneficiario TotaisBeneficiario;
  // R-9015: infoCR_CNR and infoTotalCR.
  TZIVuObjectList<TTotApurCollectionItem> CR_CNR;
  TZIVuObjectList<TTotApurCollectionItem> TotalCR;
  std::string XML;  // the document as read
  // The values that could not be read ("dhProcess: ..."); empty when the document was read whole.
  std::vector<std::string> ErrosLeitura;

  // Reads one answer document. False when a value could not be read: it is left empty and listed
  // in ErrosLeitura; everything else is read.
  bool LerXml(std::string_view Documento);

 private:
  TLeitor FLeitor;
};

// The head every document has, then what the reader of each kind fills.
template <>
struct pcnRet::TDescricao<TRetornoEvento> {
  using R = TRetornoEvento;
  static constexpr auto Campos = std::tuple{Derivado("Tipo", &R::Tipo),
                                            Atributo("id=", "", "Id", &R::Id),
                                            Texto("ideEvento/perApur", "perApur", &R::perApur),
                                            Grupo("ideContri", "IdeContri", &R::IdeContri),
                                            Grupo("ideRecRetorno/ideStatus", "IdeStatus", &R::IdeStatus),
                                            Grupo("infoRecEv", "InfoRecEv", &R::InfoRecEv),
                                            Derivado("indExistInfo", &R::indExistInfo),
                                            Derivado("identEscritDCTF", &R::identEscritDCTF),
                                            Derivado("Totais", &R::Totais),
                                            Derivado("TotaisBeneficiario", &R::TotaisBeneficiario),
                                            Derivado("CR_CNR", &R::CR_CNR),
                                            Derivado("TotalCR", &R::TotalCR),
                                            Derivado("ErrosLeitura", &R::ErrosLeitura)};
};

// The kind of an answer document from its event element (exact names: "<evtTotal" is not
// "<evtTotalContrib").
TTipoRetornoEvento TipoRetornoEventoDoXML(std::string_view xml);
