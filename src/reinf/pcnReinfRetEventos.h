// The answer to a batch transmission (retornoLoteEventos): the batch status with its occurrences
// and, per event sent, the R-5001 totals (evtTotal). Also the records the answers of both layouts
// share. Each record is described once (pcnReinfRetDescricao.h): the readers and the printer of
// `reinfctl read-answer` walk that description.
//
// Values are read leniently: an absent element leaves a text empty and a number 0. Each event is
// read on its own: a value that cannot be read is reported for that event (ErrosLeitura) and
// every other value of the answer is still read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ZIVuDFeDateTime.h"
#include "ZIVuObjectList.h"
#include "pcnConversaoReinf.h"
#include "pcnInscricao.h"
#include "pcnLeitor.h"
#include "pcnReinfRetDescricao.h"

// ---- Records shared by the batch and consultation answers ------------------------------------
// Each record is followed by its description: the element each member is read from and the name it
// is printed under.

template <>
struct pcnRet::TDescricao<TInscricao> {
  using R = TInscricao;
  static constexpr auto Campos =
      std::tuple{TpInsc("tpInsc", "TpInsc", &R::TpInsc), Texto("nrInsc", "NrInsc", &R::NrInsc)};
};

struct TOcorrenciasCollectionItem {
  std::string Codigo;  // as the service wrote it ("MS0036")
  std::string Descricao;
  std::uint8_t Tipo = 0;
  std::string Localizacao;
};
template <>
struct pcnRet::TDescricao<TOcorrenciasCollectionItem> {
  using R = TOcorrenciasCollectionItem;
  static constexpr auto Campos = std::tuple{
      Texto("codigo", "Codigo", &R::Codigo), Texto("descricao", "Descricao", &R::Descricao),
      Inteiro("tipo", "Tipo", &R::Tipo), Texto("localizacaoErroAviso", "Localizacao", &R::Localizacao)};
};

struct TStatus {
  bool Presente = false;  // the answer carried a status with its cdStatus
  int cdStatus = 0;
  std::string descRetorno;
  TZIVuObjectList<TOcorrenciasCollectionItem> Ocorrencias;
};
// Presente is set by the batch reader from the text of cdStatus.
template <>
struct pcnRet::TDescricao<TStatus> {
  using R = TStatus;
  static constexpr auto Campos =
      std::tuple{Inteiro("cdStatus", &R::cdStatus), Texto("descRetorno", &R::descRetorno),
                 Lista("dadosRegistroOcorrenciaLote/ocorrencias", "Ocorrencias", &R::Ocorrencias)};
};

struct TIdeTransmissor {
  std::string IdTransmissor;
};
template <>
struct pcnRet::TDescricao<TIdeTransmissor> {
  static constexpr auto Campos = std::tuple{Texto("IdTransmissor", &TIdeTransmissor::IdTransmissor)};
};

struct TIdeEvento1 {
  std::string perApur;  // the period as it stands in the answer
};
template <>
struct pcnRet::TDescricao<TIdeEvento1> {
  static constexpr auto Campos = std::tuple{Texto("perApur", &TIdeEvento1::perApur)};
};

struct TideContrib : TInscricao {};
template <>
struct pcnRet::TDescricao<TideContrib> : pcnRet::TDescricao<TInscricao> {};

struct TregOcorrsCollectionItem {
  int tpOcorr = 0;
  std::string localErroAviso;
  std::string codResp;
  std::string dscResp;
};
template <>
struct pcnRet::TDescricao<TregOcorrsCollectionItem> {
  using R = TregOcorrsCollectionItem;
  static constexpr auto Campos =
      std::tuple{Inteiro("tpOcorr", &R::tpOcorr), Texto("localErroAviso", &R::localErroAviso),
                 Texto("codResp", &R::codResp), Texto("dscResp", &R::dscResp)};
};

struct TideStatus {
  std::string cdRetorno;
  std::string descRetorno;
  TZIVuObjectList<TregOcorrsCollectionItem> regOcorrs;
};

// The service answers an identical resend of an event it holds (same Id, same content) with the
// occurrence MS0022 beside the receipt of the first acceptance.
inline constexpr const char* CodigoEventoJaRecebido = "MS0022";
inline bool EventoJaRecebido(const TideStatus& s) {
  for (const auto& o : s.regOcorrs)
    if (o.codResp == CodigoEventoJaRecebido) return true;
  return false;
}
template <>
struct pcnRet::TDescricao<TideStatus> {
  using R = TideStatus;
  static constexpr auto Campos =
      std::tuple{Texto("cdRetorno", &R::cdRetorno), Texto("descRetorno", &R::descRetorno),
                 Lista("regOcorrs", "regOcorrs", &R::regOcorrs)};
};

struct TInfoRecEv {
  std::string nrProtEntr;
  TDateTime dhProcess = 0;
  std::string tpEv;
  std::string idEv;
  std::string hash;
};
template <>
struct pcnRet::TDescricao<TInfoRecEv> {
  using R = TInfoRecEv;
  static constexpr auto Campos =
      std::tuple{Texto("nrProtEntr", &R::nrProtEntr), DataHora("dhProcess", &R::dhProcess),
                 Texto("tpEv", &R::tpEv), Texto("idEv", &R::idEv), Texto("hash", &R::hash)};
};

struct TinfoCRTomCollectionItem {
  std::string CRTom;  // revenue code
  double VlrCRTom = 0;
  double VlrCRTomSusp = 0;
};
template <>
struct pcnRet::TDescricao<TinfoCRTomCollectionItem> {
  using R = TinfoCRTomCollectionItem;
  static constexpr auto Campos = std::tuple{Texto("CRTom", &R::CRTom), Decimal("VlrCRTom", &R::VlrCRTom),
                                            Decimal("VlrCRTomSusp", &R::VlrCRTomSusp)};
};

struct TRTom {
  std::string cnpjPrestador;
  double vlrTotalBaseRet = 0;
  double vlrTotalRetPrinc = 0;
  double vlrTotalRetAdic = 0;
  double vlrTotalNRetPrinc = 0;
  double vlrTotalNRetAdic = 0;
  TZIVuObjectList<TinfoCRTomCollectionItem> infoCRTom;
};
template <>
struct pcnRet::TDescricao<TRTom> {
  using R = TRTom;
  static constexpr auto Campos = std::tuple{
      Texto("cnpjPrestador", &R::cnpjPrestador),           Decimal("vlrTotalBaseRet", &R::vlrTotalBaseRet),
      Decimal("vlrTotalRetPrinc", &R::vlrTotalRetPrinc),   Decimal("vlrTotalRetAdic", &R::vlrTotalRetAdic),
      Decimal("vlrTotalNRetPrinc", &R::vlrTotalNRetPrinc), Decimal("vlrTotalNRetAdic", &R::vlrTotalNRetAdic),
      Lista("infoCRTom", "infoCRTom", &R::infoCRTom)};
};

struct TRPrest {
  TtpInsc tpInscTomador = tiCNPJ;
  std::string nrInscTomador;
  double vlrTotalBaseRet = 0;
  double vlrTotalRetPrinc = 0;
  double vlrTotalRetAdic = 0;
  double vlrTotalNRetPrinc = 0;
  double vlrTotalNRetAdic = 0;
};
template <>
struct pcnRet::TDescricao<TRPrest> {
  using R = TRPrest;
  static constexpr auto Campos = std::tuple{
      TpInsc("tpInscTomador", &R::tpInscTomador),       Texto("nrInscTomador", &R::nrInscTomador),
      Decimal("vlrTotalBaseRet", &R::vlrTotalBaseRet),  Decimal("vlrTotalRetPrinc", &R::vlrTotalRetPrinc),
      Decimal("vlrTotalRetAdic", &R::vlrTotalRetAdic),  Decimal("vlrTotalNRetPrinc", &R::vlrTotalNRetPrinc),
      Decimal("vlrTotalNRetAdic", &R::vlrTotalNRetAdic)};
};

struct TRRecRepADCollectionItem {
  std::string cnpjAssocDesp;
  double vlrTotalRep = 0;
  double vlrTotalRet = 0;
  double vlrTotalNRet = 0;
  std::string CRRecRepAD;
  double vlrCRRecRepAD = 0;
  double vlrCRRecRepADSusp = 0;
};
template <>
struct pcnRet::TDescricao<TRRecRepADCollectionItem> {
  using R = TRRecRepADCollectionItem;
  static constexpr auto Campos = std::tuple{Texto("cnpjAssocDesp", &R::cnpjAssocDesp),
                                            Decimal("vlrTotalRep", &R::vlrTotalRep),
                                            Decimal("vlrTotalRet", &R::vlrTotalRet),
                                            Decimal("vlrTotalNRet", &R::vlrTotalNRet),
                                            Texto("CRRecRepAD", &R::CRRecRepAD),
                                            Decimal("vlrCRRecRepAD", &R::vlrCRRecRepAD),
                                            Decimal("vlrCRRecRepADSusp", &R::vlrCRRecRepADSusp)};
};

struct TRComlCollectionItem {
  double vlrCPApur = 0;
  double vlrRatApur = 0;
  double vlrSenarApur = 0;
  double vlrCPSusp = 0;
  double vlrRatSusp = 0;
  double vlrSenarSusp = 0;
  std::string CRComl;
  double vlrCRComl = 0;
  double vlrCRComlSusp = 0;
};
template <>
struct pcnRet::TDescricao<TRComlCollectionItem> {
  using R = TRComlCollectionItem;
  static constexpr auto Campos = std::tuple{Decimal("vlrCPApur", &R::vlrCPApur),
                                            Decimal("vlrRatApur", &R::vlrRatApur),
                                            Decimal("vlrSenarApur", &R::vlrSenarApur),
                                            Decimal("vlrCPSusp", &R::vlrCPSusp),
                                            Decimal("vlrRatSusp", &R::vlrRatSusp),
                                            Decimal("vlrSenarSusp", &R::vlrSenarSusp),
                                            Texto("CRComl", &R::CRComl),
                                            Decimal("vlrCRComl", &R::vlrCRComl),
                                            Decimal("vlrCRComlSusp", &R::vlrCRComlSusp)};
};

// Contributions on rural production acquired (R-2055).
struct TRAquisCollectionItem {
  std::string CRAquis;  // revenue code
  double vlrCRAquis = 0;
  double vlrCRAquisSusp = 0;
};
template <>
struct pcnRet::TDescricao<TRAquisCollectionItem> {
  using R = TRAquisCollectionItem;
  static constexpr auto Campos =
      std::tuple{Texto("CRAquis", &R::CRAquis), Decimal("vlrCRAquis", &R::vlrCRAquis),
                 Decimal("vlrCRAquisSusp", &R::vlrCRAquisSusp)};
};

struct TRCPRBCollectionItem {
  int codRec = 0;
  double vlrCPApurTotal = 0;
  double vlrCPRBSusp = 0;
  std::string CRCPRB;
  double vlrCRCPRB = 0;
  double vlrCRCPRBSusp = 0;
};
template <>
struct pcnRet::TDescricao<TRCPRBCollectionItem> {
  using R = TRCPRBCollectionItem;
  static constexpr auto Campos =
      std::tuple{Inteiro("codRec", &R::codRec),           Decimal("vlrCPApurTotal", &R::vlrCPApurTotal),
                 Decimal("vlrCPRBSusp", &R::vlrCPRBSusp), Texto("CRCPRB", &R::CRCPRB),
                 Decimal("vlrCRCPRB", &R::vlrCRCPRB),     Decimal("vlrCRCPRBSusp", &R::vlrCRCPRBSusp)};
};

// ---- Batch answer --------------------------------------------------------------------------------

struct TRRecEspetDesp {
  double vlrReceitaTotal = 0;
  double vlrCPApurTotal = 0;
  double vlrCPSuspTotal = 0;
  std::string CRRecEspetDesp;
  double vlrCRRecEspetDesp = 0;
  double vlrCRRecEspetDespSusp = 0;
};
template <>
struct pcnRet::TDescricao<TRRecEspetDesp> {
  using R = TRRecEspetDesp;
  static constexpr auto Campos = std::tuple{Decimal("vlrReceitaTotal", &R::vlrReceitaTotal),
                                            Decimal("vlrCPApurTotal", &R::vlrCPApurTotal),
                                            Decimal("vlrCPSuspTotal", &R::vlrCPSuspTotal),
                                            Texto("CRRecEspetDesp", &R::CRRecEspetDesp),
                                            Decimal("vlrCRRecEspetDesp", &R::vlrCRRecEspetDesp),
                                            Decimal("vlrCRRecEspetDespSusp", &R::vlrCRRecEspetDespSusp)};
};

struct TinfoTotal {
  std::string nrRecArqBase;  // the receipt number of the event
  TRTom RTom;                // the first RTom only
  TRPrest RPrest;            // the first RPrest only
  TZIVuObjectList<TRRecRepADCollectionItem> RRecRepAD;
  TZIVuObjectList<TRComlCollectionItem> RComl;
  TZIVuObjectList<TRAquisCollectionItem> RAquis;
  TZIVuObjectList<TRCPRBCollectionItem> RCPRB;
  TRRecEspetDesp RRecEspetDesp;  // the first RRecEspetDesp only
};
template <>
struct pcnRet::TDescricao<TinfoTotal> {
  using R = TinfoTotal;
  static constexpr auto Campos = std::tuple{
      Texto("nrRecArqBase", &R::nrRecArqBase), Grupo("RTom", "RTom", &R::RTom),
      Grupo("RPrest", "RPrest", &R::RPrest),   Lista("RRecRepAD", "RRecRepAD", &R::RRecRepAD),
      Lista("RComl", "RComl", &R::RComl),      Lista("RAquis", "RAquis", &R::RAquis),
      Lista("RCPRB", "RCPRB", &R::RCPRB),      Grupo("RRecEspetDesp", "RRecEspetDesp", &R::RRecEspetDesp)};
};

// The R-5001 totals of one event.
struct TEvtTotal {
  std::string Id;
  TIdeEvento1 IdeEvento;
  TideContrib IdeContrib;
  TideStatus IdeStatus;
  TInfoRecEv InfoRecEv;
  TinfoTotal InfoTotal;
};
namespace pcnRet {
// The head the R-5001 and the R-5011 share: id, period, contributor, status and reception; the
// contributor's member is named differently in each record.
template <class R, class C>
constexpr auto CabecalhoTotais(std::string_view nomeIdeContri, C R::*ideContri) {
  return std::tuple{Atributo("id=", "", "Id", &R::Id), Grupo("ideEvento", "IdeEvento", &R::IdeEvento),
                    Grupo("ideContri", nomeIdeContri, ideContri),
                    Grupo("ideRecRetorno/ideStatus", "IdeStatus", &R::IdeStatus),
                    Grupo("infoRecEv", "InfoRecEv", &R::InfoRecEv)};
}
}  // namespace pcnRet

template <>
struct pcnRet::TDescricao<TEvtTotal> {
  using R = TEvtTotal;
  static constexpr auto Campos = std::tuple_cat(CabecalhoTotais("IdeContrib", &R::IdeContrib),
                                                std::tuple{Grupo("infoTotal", "InfoTotal", &R::InfoTotal)});
};

struct TeventoCollectionItem {
  std::string Id;
  std::string ArquivoReinf;  // inner XML of the answer's evento element
  TEvtTotal evtTotal;
  // The values of this event's answer that could not be read ("dhProcess: ..."); empty when
  // the event was read whole.
  std::vector<std::string> ErrosLeitura;
};

template <>
struct pcnRet::TDescricao<TeventoCollectionItem> {
  using R = TeventoCollectionItem;
  static constexpr auto Campos =
      std::tuple{Atributo("id", "evento", "Id", &R::Id), Derivado("ArquivoReinf", &R::ArquivoReinf),
                 Grupo("evtTotal", "evtTotal", &R::evtTotal), Derivado("ErrosLeitura", &R::ErrosLeitura)};
};

class TRetEnvioLote {
 public:
  TLeitor Leitor;
  std::string Id;
  TIdeTransmissor IdeTransmissor;
  TStatus Status;
  TZIVuObjectList<TeventoCollectionItem> evento;
  // Every value of the answer that could not be read, each with the event it belongs to.
  std::vector<std::string> ErrosLeitura;
  // What the component could not do with this answer (an R-5001 file not saved), for the user.
  std::vector<std::string> Avisos;

  // Reads Leitor.Arquivo into the record. Returns false when a value could not be read: it is
  // left empty and listed in ErrosLeitura (and in its event's); everything else is read. Only
  // appends to the lists and assigns fields.
  bool LerXml();
};

// The events are read each on its own, so that what one holds never stops the reading of the next.
template <>
struct pcnRet::TDescricao<TRetEnvioLote> {
  using R = TRetEnvioLote;
  static constexpr auto Campos = std::tuple{
      Atributo("id=", "", "Id", &R::Id), Grupo("ideTransmissor", "IdeTransmissor", &R::IdeTransmissor),
      Grupo("status", "Status", &R::Status), Derivado("evento", &R::evento), Derivado("Avisos", &R::Avisos)};
};
