#include "pcnReinfRetEventoAssincrono.h"

#include <array>

namespace {

using namespace pcnRetLeitura;

std::string Str(TLeitor& l, std::string_view tag) {
  return l.rCampo(tcStr, tag).AsString();
}
double De2(TLeitor& l, std::string_view tag) {
  return l.rCampo(tcDe2, tag).AsFloat();
}

bool Existe(TLeitor& l, int nivel, std::string_view grupo, int item = 1) {
  return !l.ExtraiGrupo(nivel, grupo, "", item).empty();
}

// Element names of the four documents, in the order of TTipoRetornoEvento after trNenhum.
constexpr std::array<std::string_view, 4> kElementos = {"evtTotal", "evtRet", "evtTotalContrib",
                                                        "evtRetCons"};

// The periodicities of the R-4000 totals, as their group names end.
constexpr std::array<std::string_view, 5> kPeriodicidades = {"Men", "Qui", "Dec", "Sem", "Dia"};

bool TerminaNome(std::string_view texto, std::size_t pos) {
  if (pos >= texto.size()) return true;
  const char c = texto[pos];
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void LerInscricao(TLeitor& l, TInscricao& insc) {
  insc.TpInsc = LerTpInsc(l, "tpInsc");
  insc.NrInsc = Str(l, "nrInsc");
}

// A date-time that does not convert is left 0 and reported.
TDateTime DataHora(TLeitor& l, std::string_view tag, std::vector<std::string>& erros) {
  try {
    return l.rCampo(tcDatHor, tag).AsDateTime();
  } catch (const std::exception& e) {
    erros.push_back(std::string(tag) + ": " + e.what());
    return 0;
  }
}

void LerInfoRecEv(TLeitor& l, TInfoRecEvAssincrono& r, std::vector<std::string>& erros) {
  r.nrRecArqBase = Str(l, "nrRecArqBase");
  r.nrProtEntr = Str(l, "nrProtEntr");
  r.nrProtLote = Str(l, "nrProtLote");
  r.dhRecepcao = DataHora(l, "dhRecepcao", erros);
  r.dhProcess = DataHora(l, "dhProcess", erros);
  r.tpEv = Str(l, "tpEv");
  r.idEv = Str(l, "idEv");
  r.hash = Str(l, "hash");
  r.fechRet = Str(l, "fechRet");
}

// The R-2000 totals inside the group of level nivel-1 (ideEstab of R-9001, infoTotalContrib of
// R-9011); RTom's infoCRTom is one level further down.
void LerTotaisRetencoes(TLeitor& l, int nivel, TTotaisRetencoes& t) {
  for (int k = 1; Existe(l, nivel, "RTom", k); ++k) {
    TRTomAssincrono& r = t.RTom.New();
    r.cno = Str(l, "cno");
    LerRTom(l, nivel + 1, r);
  }
  for (int k = 1; Existe(l, nivel, "RPrest", k); ++k) LerRPrest(l, t.RPrest.New());
  for (int k = 1; Existe(l, nivel, "RRecRepAD", k); ++k) LerRRecRepAD(l, t.RRecRepAD.New());
  for (int k = 1; Existe(l, nivel, "RComl", k); ++k) LerRComl(l, t.RComl.New());
  for (int k = 1; Existe(l, nivel, "RAquis", k); ++k) LerRAquis(l, t.RAquis.New());
  for (int k = 1; Existe(l, nivel, "RCPRB", k); ++k) LerRCPRB(l, t.RCPRB.New());
  if (Existe(l, nivel, "RRecEspetDesp")) {
    TRRecEspetDesp& r = t.RRecEspetDesp;
    r.vlrReceitaTotal = De2(l, "vlrReceitaTotal");
    r.CRRecEspetDesp = Str(l, "CRRecEspetDesp");
    r.vlrCRRecEspetDesp = De2(l, "vlrCRRecEspetDesp");
    r.vlrCRRecEspetDespSusp = De2(l, "vlrCRRecEspetDespSusp");
  }
}

// Every totApur<P> group of level nivel, for each periodicity P in turn. The element names carry
// the periodicity ("vlrCRQuiInf"); the published R-9015 schema spells one of them
// "vlrCRQuisSuspCalc", which is read as well.
void LerTotApur(TLeitor& l, int nivel, TZIVuObjectList<TTotApurCollectionItem>& lista) {
  for (std::string_view per : kPeriodicidades) {
    const std::string p(per);
    for (int k = 1; Existe(l, nivel, "totApur" + p, k); ++k) {
      TTotApurCollectionItem& t = lista.New();
      t.Periodicidade = p;
      if (p != "Men") t.perApur = Str(l, "perApur" + p);
      t.CR = Str(l, "CR" + p);
      t.natRend = Str(l, "natRend");
      t.vlrBaseCR = De2(l, "vlrBaseCR" + p);
      t.vlrBaseCRSusp = De2(l, "vlrBaseCR" + p + "Susp");
      t.vlrCRInf = De2(l, "vlrCR" + p + "Inf");
      t.vlrCRCalc = De2(l, "vlrCR" + p + "Calc");
      t.vlrCRDCTF = De2(l, "vlrCR" + p + "DCTF");
      t.vlrCRSuspInf = De2(l, "vlrCR" + p + "SuspInf");
      t.vlrCRSuspCalc = De2(l, "vlrCR" + p + "SuspCalc");
      if (t.vlrCRSuspCalc == 0) t.vlrCRSuspCalc = De2(l, "vlrCR" + p + "sSuspCalc");
      t.vlrCRSuspDCTF = De2(l, "vlrCR" + p + "SuspDCTF");
    }
  }
}

}  // namespace

std::string TipoRetornoEventoToStr(TTipoRetornoEvento t) {
  switch (t) {
    case trR9001:
      return "R-9001";
    case trR9005:
      return "R-9005";
    case trR9011:
      return "R-9011";
    case trR9015:
      return "R-9015";
    default:
      return {};
  }
}

TTipoRetornoEvento TipoRetornoEventoDoXML(std::string_view xml) {
  for (std::size_t pos = xml.find('<'); pos != std::string_view::npos; pos = xml.find('<', pos + 1)) {
    const std::string_view resto = xml.substr(pos + 1);
    for (std::size_t i = 0; i < kElementos.size(); ++i)
      if (resto.starts_with(kElementos[i]) && TerminaNome(resto, kElementos[i].size()))
        return static_cast<TTipoRetornoEvento>(i + 1);
  }
  return trNenhum;
}

bool TRetornoEvento::LerXml(std::string_view Documento) {
  XML.assign(Documento);
  FLeitor.SetArquivo(XML);
  TLeitor& l = FLeitor;
  try {
    Tipo = TipoRetornoEventoDoXML(XML);
    if (Tipo == trNenhum) return true;
    const std::string elemento(kElementos[static_cast<std::size_t>(Tipo) - 1]);
    if (!Existe(l, 1, elemento)) return true;
    ErrosLeitura.clear();
    Id = l.rAtributo("id=", "");

    if (Existe(l, 2, "ideEvento")) perApur = Str(l, "perApur");
    if (Existe(l, 2, "ideContri")) LerInscricao(l, IdeContri);
    if (Existe(l, 2, "ideRecRetorno") && Existe(l, 3, "ideStatus")) LerIdeStatus(l, 4, IdeStatus);
    if (Existe(l, 2, "infoRecEv")) LerInfoRecEv(l, InfoRecEv, ErrosLeitura);

    switch (Tipo) {
      case trR9001:
        if (Existe(l, 2, "infoTotal") && Existe(l, 3, "ideEstab")) {
          LerInscricao(l, Totais.ideEstab);
          LerTotaisRetencoes(l, 4, Totais);
        }
        break;
      case trR9011:
        if (Existe(l, 2, "infoTotalContrib")) {
          indExistInfo = Str(l, "indExistInfo");
          identEscritDCTF = Str(l, "identEscritDCTF");
          LerTotaisRetencoes(l, 3, Totais);
        }
        break;
      case trR9005:
        if (Existe(l, 2, "infoTotal") && Existe(l, 3, "ideEstab")) {
          TTotaisBeneficiario& b = TotaisBeneficiario;
          LerInscricao(l, b.ideEstab);
          b.nrInscBenef = Str(l, "nrInscBenef");
          b.nmBenef = Str(l, "nmBenef");
          b.ideEvtAdic = Str(l, "ideEvtAdic");
          LerTotApur(l, 4, b.totApur);
        }
        break;
      case trR9015:
        if (Existe(l, 2, "infoCR_CNR")) {
          indExistInfo = Str(l, "indExistInfo");
          identEscritDCTF = Str(l, "identEscritDCTF");
          LerTotApur(l, 3, CR_CNR);
        }
        if (Existe(l, 2, "infoTotalCR")) LerTotApur(l, 3, TotalCR);
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    ErrosLeitura.push_back(e.what());
  }
  return ErrosLeitura.empty();
}
