// The answer to a batch transmission (retornoLoteEventos): the batch status with its occurrences
// and, per event sent, the R-5001 totals (evtTotal). Also the records both answer kinds share
// and the readers of those shared groups.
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

// ---- Records shared by the batch and consultation answers ------------------------------------

struct TOcorrenciasCollectionItem {
  std::string Codigo;  // as the service wrote it ("MS0036")
  std::string Descricao;
  std::uint8_t Tipo = 0;
  std::string Localizacao;
};

struct TStatus {
  bool Presente = false;  // the answer carried a status with its cdStatus
  int cdStatus = 0;
  std::string descRetorno;
  TZIVuObjectList<TOcorrenciasCollectionItem> Ocorrencias;
};

struct TIdeTransmissor {
  std::string IdTransmissor;
};

struct TIdeEvento1 {
  std::string perApur;  // the period as it stands in the answer
};

struct TideContrib : TInscricao {};

struct TregOcorrsCollectionItem {
  int tpOcorr = 0;
  std::string localErroAviso;
  std::string codResp;
  std::string dscResp;
};

struct TideStatus {
  std::string cdRetorno;
  std::string descRetorno;
  TZIVuObjectList<TregOcorrsCollectionItem> regOcorrs;
};

struct TInfoRecEv {
  std::string nrProtEntr;
  TDateTime dhProcess = 0;
  std::string tpEv;
  std::string idEv;
  std::string hash;
};

struct TinfoCRTomCollectionItem {
  std::string CRTom;  // revenue code
  double VlrCRTom = 0;
  double VlrCRTomSusp = 0;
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

struct TRPrest {
  TtpInsc tpInscTomador = tiCNPJ;
  std::string nrInscTomador;
  double vlrTotalBaseRet = 0;
  double vlrTotalRetPrinc = 0;
  double vlrTotalRetAdic = 0;
  double vlrTotalNRetPrinc = 0;
  double vlrTotalNRetAdic = 0;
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

// Contributions on rural production acquired (R-2055).
struct TRAquisCollectionItem {
  std::string CRAquis;  // revenue code
  double vlrCRAquis = 0;
  double vlrCRAquisSusp = 0;
};

struct TRCPRBCollectionItem {
  int codRec = 0;
  double vlrCPApurTotal = 0;
  double vlrCPRBSusp = 0;
  std::string CRCPRB;
  double vlrCRCPRB = 0;
  double vlrCRCPRBSusp = 0;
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

// The R-5001 totals of one event.
struct TEvtTotal {
  std::string Id;
  TIdeEvento1 IdeEvento;
  TideContrib IdeContrib;
  TideStatus IdeStatus;
  TInfoRecEv InfoRecEv;
  TinfoTotal InfoTotal;
};

struct TeventoCollectionItem {
  std::string Id;
  std::string ArquivoReinf;  // inner XML of the answer's evento element
  TEvtTotal evtTotal;
  // The values of this event's answer that could not be read ("dhProcess: ..."); empty when
  // the event was read whole.
  std::vector<std::string> ErrosLeitura;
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

// ---- Readers of the shared groups, used by both answer records ----------------------------------
namespace pcnRetLeitura {

// The inscription type as the answer writes it: an unknown code reads as tiCNPJ.
TtpInsc LerTpInsc(TLeitor& Leitor, std::string_view TAG);
// cdRetorno and descRetorno from the current group, then every regOcorrs as a group of level
// nivelRegOcorrs inside the level above it.
void LerIdeStatus(TLeitor& Leitor, int nivelRegOcorrs, TideStatus& IdeStatus);
// A dhProcess that does not convert throws, or, with Erros, is left 0 and reported there.
void LerInfoRecEv(TLeitor& Leitor, TInfoRecEv& InfoRecEv, std::vector<std::string>* Erros = nullptr);
// The fields of an RTom group, then every infoCRTom as a group of level nivelInfoCRTom.
void LerRTom(TLeitor& Leitor, int nivelInfoCRTom, TRTom& RTom);
void LerRPrest(TLeitor& Leitor, TRPrest& RPrest);
void LerRRecRepAD(TLeitor& Leitor, TRRecRepADCollectionItem& Item);
void LerRComl(TLeitor& Leitor, TRComlCollectionItem& Item);
void LerRCPRB(TLeitor& Leitor, TRCPRBCollectionItem& Item);
void LerRAquis(TLeitor& Leitor, TRAquisCollectionItem& Item);

}  // namespace pcnRetLeitura
