/*
 * Identifies which of the four answer documents a text is and reads it into TRetornoEvento. LerXml
 * finds the kind by scanning tag names and reads the common head through the record's description.
 * LerTotais then reads the kind's own groups, using LerTotApur for the per-periodicity totals of
 * R-9005 and R-9015.
 */
#include "pcnReinfRetEventoAssincrono.h"

#include <array>

#include "pcnReinfRetLeitura.h"

namespace {

using pcnRet::Existe;
using pcnRet::LerTexto;

// Element names of the four documents, in the order of TTipoRetornoEvento after trNenhum.
constexpr std::array<std::string_view, 4> kElementos = {"evtTotal", "evtRet", "evtTotalContrib",
                                                        "evtRetCons"};

// The periodicities of the R-4000 totals, as their group names end.
constexpr std::array<std::string_view, 5> kPeriodicidades = {"Men", "Qui", "Dec", "Sem", "Dia"};

// True when a tag name ends at pos: the text ends there, or the character is '>', '/' or
// whitespace. For "<evtTotalContrib" matched against "evtTotal", pos 8 holds 'C', so it is not
// taken as evtTotal.
bool TerminaNome(std::string_view texto, std::size_t pos) {
  if (pos >= texto.size()) return true;
  const char c = texto[pos];
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Every totApur<P> group of level nivel, for each periodicity P in turn. The published R-9015
// schema spells one of the elements "vlrCRQuisSuspCalc", which is read as well.
void LerTotApur(pcnRet::TLeitura& l, int nivel, TZIVuObjectList<TTotApurCollectionItem>& lista) {
  for (std::string_view per : kPeriodicidades) {
    // This reader carries the periodicity, so '#' in element names becomes it: "vlrCR#Inf" with
    // "Qui" reads "vlrCRQuiInf".
    pcnRet::TLeitura leitura{l.Leitor, l.Erros, per};
    const std::string p(per);
    for (int k = 1; Existe(l.Leitor, nivel, "totApur" + p, k); ++k) {
      TTotApurCollectionItem& t = lista.New();
      t.Periodicidade = p;
      pcnRet::Ler(leitura, nivel, t);
      // For "Qui" this reads "vlrCRQuisSuspCalc"; it runs whenever the value first read is 0.
      if (t.vlrCRSuspCalc == 0) t.vlrCRSuspCalc = l.Leitor.rCampo(tcDe2, "vlrCR" + p + "sSuspCalc").AsFloat();
    }
  }
}

// The kind's own part of a document whose head (level 1 and below) is read.
void LerTotais(pcnRet::TLeitura& leitura, TRetornoEvento& r) {
  TLeitor& l = leitura.Leitor;
  switch (r.Tipo) {
    case trR9001:
      // Both infoTotal and ideEstab must be present; the establishment and the totals are read
      // from the same level-3 group.
      if (Existe(l, 2, "infoTotal") && Existe(l, 3, "ideEstab")) {
        pcnRet::Ler(leitura, 3, r.Totais.ideEstab);
        pcnRet::Ler(leitura, 3, r.Totais);
      }
      break;
    case trR9011:
      if (Existe(l, 2, "infoTotalContrib")) {
        r.indExistInfo = LerTexto(l, "indExistInfo");
        r.identEscritDCTF = LerTexto(l, "identEscritDCTF");
        pcnRet::Ler(leitura, 2, r.Totais);
      }
      break;
    case trR9005:
      if (Existe(l, 2, "infoTotal") && Existe(l, 3, "ideEstab")) {
        pcnRet::Ler(leitura, 3, r.TotaisBeneficiario.ideEstab);
        pcnRet::Ler(leitura, 3, r.TotaisBeneficiario);
        LerTotApur(leitura, 4, r.TotaisBeneficiario.totApur);
      }
      break;
    case trR9015:
      if (Existe(l, 2, "infoCR_CNR")) {
        r.indExistInfo = LerTexto(l, "indExistInfo");
        r.identEscritDCTF = LerTexto(l, "identEscritDCTF");
        LerTotApur(leitura, 3, r.CR_CNR);
      }
      // infoTotalCR is read whether or not infoCR_CNR was present.
      if (Existe(l, 2, "infoTotalCR")) LerTotApur(leitura, 3, r.TotalCR);
      break;
    default:
      break;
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
    // kElementos[i] maps to enum value i + 1, since trNenhum is 0; the first tag that matches
    // decides.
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
    // A document of none of the kinds, or whose element is not at level 1, returns true with
    // nothing read.
    if (Tipo == trNenhum) return true;
    const std::string elemento(kElementos[static_cast<std::size_t>(Tipo) - 1]);
    if (!Existe(l, 1, elemento)) return true;
    // Earlier errors are dropped only once a known document is about to be read.
    ErrosLeitura.clear();
    pcnRet::TLeitura leitura{l, ErrosLeitura};
    pcnRet::Ler(leitura, 1, *this);
    LerTotais(leitura, *this);
  } catch (const std::exception& e) {
    ErrosLeitura.push_back(e.what());
  }
  return ErrosLeitura.empty();
}
