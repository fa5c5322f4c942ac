#include "pcnReinfRetEventos.h"

#include "ZIVuDFeException.h"

namespace {

std::string Str(TLeitor& l, std::string_view tag) { return l.rCampo(tcStr, tag).AsString(); }
int Int(TLeitor& l, std::string_view tag) { return static_cast<int>(l.rCampo(tcInt, tag).AsInteger()); }
double De2(TLeitor& l, std::string_view tag) { return l.rCampo(tcDe2, tag).AsFloat(); }

}  // namespace

namespace pcnRetLeitura {

TtpInsc LerTpInsc(TLeitor& Leitor, std::string_view TAG) {
  bool ok = false;
  return StrToTpInsc(ok, Str(Leitor, TAG));
}

void LerIdeStatus(TLeitor& Leitor, int nivelRegOcorrs, TideStatus& IdeStatus) {
  IdeStatus.cdRetorno = Str(Leitor, "cdRetorno");
  IdeStatus.descRetorno = Str(Leitor, "descRetorno");
  for (int k = 1; !Leitor.ExtraiGrupo(nivelRegOcorrs, "regOcorrs", "", k).empty(); ++k) {
    TregOcorrsCollectionItem& item = IdeStatus.regOcorrs.New();
    item.tpOcorr = Int(Leitor, "tpOcorr");
    item.localErroAviso = Str(Leitor, "localErroAviso");
    item.codResp = Str(Leitor, "codResp");
    item.dscResp = Str(Leitor, "dscResp");
  }
}

void LerInfoRecEv(TLeitor& Leitor, TInfoRecEv& InfoRecEv, std::vector<std::string>* Erros) {
  InfoRecEv.nrProtEntr = Str(Leitor, "nrProtEntr");
  try {
    InfoRecEv.dhProcess = Leitor.rCampo(tcDatHor, "dhProcess").AsDateTime();
  } catch (const EZIVuDFeException& e) {
    if (!Erros) throw;
    Erros->push_back(std::string("dhProcess: ") + e.what());
  }
  InfoRecEv.tpEv = Str(Leitor, "tpEv");
  InfoRecEv.idEv = Str(Leitor, "idEv");
  InfoRecEv.hash = Str(Leitor, "hash");
}

void LerRTom(TLeitor& Leitor, int nivelInfoCRTom, TRTom& RTom) {
  RTom.cnpjPrestador = Str(Leitor, "cnpjPrestador");
  RTom.vlrTotalBaseRet = De2(Leitor, "vlrTotalBaseRet");
  RTom.vlrTotalRetPrinc = De2(Leitor, "vlrTotalRetPrinc");
  RTom.vlrTotalRetAdic = De2(Leitor, "vlrTotalRetAdic");
  RTom.vlrTotalNRetPrinc = De2(Leitor, "vlrTotalNRetPrinc");
  RTom.vlrTotalNRetAdic = De2(Leitor, "vlrTotalNRetAdic");
  for (int k = 1; !Leitor.ExtraiGrupo(nivelInfoCRTom, "infoCRTom", "", k).empty(); ++k) {
    TinfoCRTomCollectionItem& item = RTom.infoCRTom.New();
    item.CRTom = Str(Leitor, "CRTom");
    item.VlrCRTom = De2(Leitor, "VlrCRTom");
    item.VlrCRTomSusp = De2(Leitor, "VlrCRTomSusp");
  }
}

void LerRPrest(TLeitor& Leitor, TRPrest& RPrest) {
  RPrest.tpInscTomador = LerTpInsc(Leitor, "tpInscTomador");
  RPrest.nrInscTomador = Str(Leitor, "nrInscTomador");
  RPrest.vlrTotalBaseRet = De2(Leitor, "vlrTotalBaseRet");
  RPrest.vlrTotalRetPrinc = De2(Leitor, "vlrTotalRetPrinc");
  RPrest.vlrTotalRetAdic = De2(Leitor, "vlrTotalRetAdic");
  RPrest.vlrTotalNRetPrinc = De2(Leitor, "vlrTotalNRetPrinc");
  RPrest.vlrTotalNRetAdic = De2(Leitor, "vlrTotalNRetAdic");
}

void LerRRecRepAD(TLeitor& Leitor, TRRecRepADCollectionItem& Item) {
  Item.cnpjAssocDesp = Str(Leitor, "cnpjAssocDesp");
  Item.vlrTotalRep = De2(Leitor, "vlrTotalRep");
  Item.vlrTotalRet = De2(Leitor, "vlrTotalRet");
  Item.vlrTotalNRet = De2(Leitor, "vlrTotalNRet");
  Item.CRRecRepAD = Str(Leitor, "CRRecRepAD");
  Item.vlrCRRecRepAD = De2(Leitor, "vlrCRRecRepAD");
  Item.vlrCRRecRepADSusp = De2(Leitor, "vlrCRRecRepADSusp");
}

void LerRComl(TLeitor& Leitor, TRComlCollectionItem& Item) {
  Item.vlrCPApur = De2(Leitor, "vlrCPApur");
  Item.vlrRatApur = De2(Leitor, "vlrRatApur");
  Item.vlrSenarApur = De2(Leitor, "vlrSenarApur");
  Item.vlrCPSusp = De2(Leitor, "vlrCPSusp");
  Item.vlrRatSusp = De2(Leitor, "vlrRatSusp");
  Item.vlrSenarSusp = De2(Leitor, "vlrSenarSusp");
  Item.CRComl = Str(Leitor, "CRComl");
  Item.vlrCRComl = De2(Leitor, "vlrCRComl");
  Item.vlrCRComlSusp = De2(Leitor, "vlrCRComlSusp");
}

void LerRCPRB(TLeitor& Leitor, TRCPRBCollectionItem& Item) {
  Item.codRec = Int(Leitor, "codRec");
  Item.vlrCPApurTotal = De2(Leitor, "vlrCPApurTotal");
  Item.vlrCPRBSusp = De2(Leitor, "vlrCPRBSusp");
  Item.CRCPRB = Str(Leitor, "CRCPRB");
  Item.vlrCRCPRB = De2(Leitor, "vlrCRCPRB");
  Item.vlrCRCPRBSusp = De2(Leitor, "vlrCRCPRBSusp");
}

void LerRAquis(TLeitor& Leitor, TRAquisCollectionItem& Item) {
  Item.CRAquis = Str(Leitor, "CRAquis");
  Item.vlrCRAquis = De2(Leitor, "vlrCRAquis");
  Item.vlrCRAquisSusp = De2(Leitor, "vlrCRAquisSusp");
}

}  // namespace pcnRetLeitura

namespace {

using namespace pcnRetLeitura;

bool Existe(TLeitor& l, int nivel, std::string_view grupo, int item = 1) {
  return !l.ExtraiGrupo(nivel, grupo, "", item).empty();
}

// The R-5001 inside one evento group (level 3): evtTotal is level 4. Values that cannot be read
// go to erros.
void LerEvtTotal(TLeitor& l, TEvtTotal& evt, std::vector<std::string>& erros) {
  evt.Id = l.rAtributo("id=", "");

  if (Existe(l, 5, "ideEvento")) evt.IdeEvento.perApur = Str(l, "perApur");

  if (Existe(l, 5, "ideContri")) {
    evt.IdeContrib.TpInsc = LerTpInsc(l, "tpInsc");
    evt.IdeContrib.NrInsc = Str(l, "nrInsc");
  }

  if (Existe(l, 5, "ideRecRetorno") && Existe(l, 6, "ideStatus")) LerIdeStatus(l, 7, evt.IdeStatus);

  if (Existe(l, 5, "infoRecEv")) LerInfoRecEv(l, evt.InfoRecEv, &erros);

  if (Existe(l, 5, "infoTotal")) {
    TinfoTotal& tot = evt.InfoTotal;
    tot.nrRecArqBase = Str(l, "nrRecArqBase");
    if (Existe(l, 6, "RTom")) LerRTom(l, 7, tot.RTom);
    if (Existe(l, 6, "RPrest")) LerRPrest(l, tot.RPrest);
    for (int k = 1; Existe(l, 6, "RRecRepAD", k); ++k) LerRRecRepAD(l, tot.RRecRepAD.New());
    for (int k = 1; Existe(l, 6, "RComl", k); ++k) LerRComl(l, tot.RComl.New());
    for (int k = 1; Existe(l, 6, "RAquis", k); ++k) LerRAquis(l, tot.RAquis.New());
    for (int k = 1; Existe(l, 6, "RCPRB", k); ++k) LerRCPRB(l, tot.RCPRB.New());
    if (Existe(l, 6, "RRecEspetDesp")) {
      TRRecEspetDesp& r = tot.RRecEspetDesp;
      r.vlrReceitaTotal = De2(l, "vlrReceitaTotal");
      r.vlrCPApurTotal = De2(l, "vlrCPApurTotal");
      r.vlrCPSuspTotal = De2(l, "vlrCPSuspTotal");
      r.CRRecEspetDesp = Str(l, "CRRecEspetDesp");
      r.vlrCRRecEspetDesp = De2(l, "vlrCRRecEspetDesp");
      r.vlrCRRecEspetDespSusp = De2(l, "vlrCRRecEspetDespSusp");
    }
  }
}

// The inner XML of an evento group: between the first ">" and the first "</evento".
std::string InteriorEvento(std::string_view grupo) {
  const std::size_t abre = grupo.find('>');
  if (abre == std::string_view::npos) return {};
  const std::size_t fecha = grupo.find("</evento", abre + 1);
  if (fecha == std::string_view::npos) return {};
  return std::string(grupo.substr(abre + 1, fecha - abre - 1));
}

}  // namespace

bool TRetEnvioLote::LerXml() {
  TLeitor& l = Leitor;
  try {
    // Nothing is read before the root group, whose extraction sets Grupo: Grupo is not first
    // filled with a copy of the whole text.
    if (!Existe(l, 1, "retornoLoteEventos")) return true;
    Id = l.rAtributo("id=", "");

    if (Existe(l, 2, "ideTransmissor")) IdeTransmissor.IdTransmissor = Str(l, "IdTransmissor");

    if (Existe(l, 2, "status")) {
      const std::string cd = Str(l, "cdStatus");
      Status.Presente = !cd.empty() && cd.find_first_not_of("0123456789") == std::string::npos;
      Status.cdStatus = static_cast<int>(l.rCampo(tcInt, "cdStatus").AsInteger());
      Status.descRetorno = Str(l, "descRetorno");
      if (Existe(l, 3, "dadosRegistroOcorrenciaLote")) {
        for (int k = 1; Existe(l, 4, "ocorrencias", k); ++k) {
          TOcorrenciasCollectionItem& oc = Status.Ocorrencias.New();
          oc.Tipo = static_cast<std::uint8_t>(l.rCampo(tcInt, "tipo").AsInteger());
          oc.Localizacao = Str(l, "localizacaoErroAviso");
          oc.Codigo = Str(l, "codigo");
          oc.Descricao = Str(l, "descricao");
        }
      }
    }
  } catch (const std::exception& e) {
    ErrosLeitura.push_back(std::string("lote: ") + e.what());
  }

  // Each event on its own: what one event's answer holds never stops the reading of the next.
  if (!Existe(l, 2, "retornoEventos")) return ErrosLeitura.empty();
  for (int k = 1; Existe(l, 3, "evento", k); ++k) {
    TeventoCollectionItem& ev = evento.New();
    try {
      ev.Id = l.rAtributo("id", "evento");
      ev.ArquivoReinf = InteriorEvento(l.Grupo);
      if (Existe(l, 4, "evtTotal")) LerEvtTotal(l, ev.evtTotal, ev.ErrosLeitura);
    } catch (const std::exception& e) {
      ev.ErrosLeitura.push_back(e.what());
    }
    for (const auto& erro : ev.ErrosLeitura) ErrosLeitura.push_back("evento " + ev.Id + ": " + erro);
  }
  return ErrosLeitura.empty();
}
