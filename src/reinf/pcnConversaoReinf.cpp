/*
 * Converts between the Reinf enumerations and their text codes, and finds which event a document
 * holds. Most functions are one-line lookups in the constant tables of the header, indexed by the
 * enumeration's ordinal. The rest derive a value: TextoToVersaoReinf rewrites a freely written
 * version into the table's text before the lookup, StringXMLToTipoEvento and StringINIToTipoEvento
 * scan the raw text for each kind's element in turn, and TipoEventoToSchemaReinf maps kinds onto
 * schemas across the gap left by the service schemas. No function keeps state, so calls may come
 * in any order.
 */
#include "pcnConversaoReinf.h"

#include <array>

namespace {

// Ends an element name in a start tag: a blank before the attributes, ">" or "/>".
bool TerminaNome(std::string_view texto, std::size_t pos) {
  // The end of the text also ends a name, so a text that stops right after "<evtTotal" still
  // matches.
  if (pos >= texto.size()) return true;
  const char c = texto[pos];
  // Any other character, such as a letter or digit, means the name goes on; this is how
  // "<evtTotalContrib" fails to match evtTotal.
  return c == '>' || c == '/' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Tries each "<" in turn and needs the exact name directly after it, so a closing tag
// ("</evtTotal>") and a prefixed name ("<r:evtTotal") never match; starts_with makes the
// comparison case-sensitive.
bool ContemTagAbertura(std::string_view xml, std::string_view elemento) {
  for (std::size_t pos = xml.find('<'); pos != std::string_view::npos; pos = xml.find('<', pos + 1)) {
    const std::string_view resto = xml.substr(pos + 1);
    if (resto.starts_with(elemento) && TerminaNome(resto, elemento.size())) return true;
  }
  return false;
}

// The name must sit exactly between the brackets: "[ evtServTom ]" and a "[evtServTom" with no "]"
// are not found, and "[evtTotalContrib]" does not count for evtTotal, because the character after
// the name must be "]".
bool ContemSecao(std::string_view ini, std::string_view elemento) {
  for (std::size_t pos = ini.find('['); pos != std::string_view::npos; pos = ini.find('[', pos + 1)) {
    const std::string_view resto = ini.substr(pos + 1);
    if (resto.starts_with(elemento) && resto.substr(elemento.size()).starts_with(']')) return true;
  }
  return false;
}

// Tests each element name in table order and stops at the first hit, so the answer follows the
// enumeration, not the position in the text: a text holding both evtServTom and evtInfoContri
// gives teR1000. A text with no event runs all 22 tests, each a scan of the whole text. The cast
// of the index relies on the element table holding one name per kind, in ordinal order.
template <class Teste>
TTipoEvento PrimeiroTipoEvento(bool& ok, Teste contem) {
  for (std::size_t i = 0; i < ElementosTTipoEvento.Count; ++i) {
    if (contem(ElementosTTipoEvento.Codigos[i])) {
      ok = true;
      return static_cast<TTipoEvento>(i);
    }
  }
  // teR1000 is also a genuine answer, so only ok tells a miss apart from an R-1000 document.
  ok = false;
  return teR1000;
}

}  // namespace

std::string VersaoReinfToStr(TVersaoReinf v) {
  return std::string(CodigosTVersaoReinf.Codigo(v));
}
TVersaoReinf StrToVersaoReinf(bool& ok, std::string_view s) {
  return CodigosTVersaoReinf.Valor(ok, s);
}

TVersaoReinf TextoToVersaoReinf(bool& ok, std::string_view texto) {
  // Only one leading letter is dropped, so "vv2_01_02" is rejected at the second "v".
  if (!texto.empty() && (texto.front() == 'v' || texto.front() == 'V')) texto.remove_prefix(1);
  // Split at "." or "_" and give every part after the first two digits.
  std::string normalizado;
  std::string parte;
  int partes = 0;
  // Accepts a part only if it has one or two digits. Parts after the first get "_" and are
  // left-padded with zeros to two digits; the first part is kept as written. For example, "2.1.2"
  // builds "2", then "2_01", then "2_01_02", while "02.01.02" builds "02_01_02", which matches no
  // table entry, so the lookup sets ok false.
  auto fecharParte = [&] {
    if (parte.empty() || parte.size() > 2) return false;
    if (partes > 0) normalizado += '_' + std::string(2 - parte.size(), '0');
    normalizado += parte;
    parte.clear();
    ++partes;
    return true;
  };
  for (char c : texto) {
    if (c == '.' || c == '_') {
      // A separator with no digits before it ("2..1", ".2.1.2") or after a part of three digits
      // ends the parse here; "." and "_" may be mixed, as in "2_1.2".
      if (!fecharParte()) return ok = false, v1_02_00;
    } else if (c >= '0' && c <= '9') {
      parte += c;
    } else {
      // Any other character, blanks included, rejects the whole text; the failure value v1_02_00
      // is just the first version.
      return ok = false, v1_02_00;
    }
  }
  if (!fecharParte() || partes != 3) return ok = false, v1_02_00;
  // ok is set by the table lookup, so a well-formed but unlisted version such as "3.0.0" still
  // comes back with ok false.
  return StrToVersaoReinf(ok, normalizado);
}

double VersaoReinfToDbl(TVersaoReinf v) {
  // One number per version, in enumeration order. The array's size is the table's Count, so a
  // version added to the table without a number here becomes 0.0 by value-initialisation, and an
  // extra number does not compile.
  static constexpr std::array<double, CodigosTVersaoReinf.Count> numeros{1.2, 1.3,  1.32, 1.4,
                                                                         1.5, 1.51, 2.12};
  const auto i = static_cast<std::size_t>(v);
  // A value cast from outside the enumeration gives 0.0 instead of indexing past the array.
  return i < numeros.size() ? numeros[i] : 0.0;
}

std::string TipoEventoToStr(TTipoEvento t) {
  return std::string(CodigosTTipoEvento.Codigo(t));
}
TTipoEvento StrToTipoEvento(bool& ok, std::string_view s) {
  return CodigosTTipoEvento.Valor(ok, s);
}
std::string TipoEventoToStrEvento(TTipoEvento t) {
  return std::string(ElementosTTipoEvento.Codigo(t));
}
TTipoEvento StrEventoToTipoEvento(bool& ok, std::string_view elemento) {
  return ElementosTTipoEvento.Valor(ok, elemento);
}

TTipoEvento StringXMLToTipoEvento(bool& ok, std::string_view xml) {
  return PrimeiroTipoEvento(ok,
                            [xml](std::string_view elemento) { return ContemTagAbertura(xml, elemento); });
}

TTipoEvento StringINIToTipoEvento(bool& ok, std::string_view ini) {
  return PrimeiroTipoEvento(ok, [ini](std::string_view elemento) { return ContemSecao(ini, elemento); });
}

std::string SchemaReinfToStr(TReinfSchema s) {
  return std::string(CodigosTReinfSchema.Codigo(s));
}
TReinfSchema StrToSchemaReinf(bool& ok, std::string_view s) {
  return CodigosTReinfSchema.Valor(ok, s);
}

TReinfSchema TipoEventoToSchemaReinf(TTipoEvento t) {
  // The event schemas are declared in the order of the event kinds, in two runs: the sixteen
  // original kinds, then (after the service schemas) the kinds of layout 2.x.
  static_assert(static_cast<int>(schevtExclusao) == static_cast<int>(teR9000));
  // Checks only that both 2.x runs span five steps from first to last; the order of the values
  // within each run is not checked.
  static_assert(static_cast<int>(schevt4099FechamentoDirf) - static_cast<int>(schevt1050TabLig) ==
                static_cast<int>(teR4099) - static_cast<int>(teR1050));
  const auto i = static_cast<std::size_t>(t);
  // For example, teR4020 is ordinal 18, two after teR1050, so it gives schevt1050TabLig + 2, which
  // is ordinal 21, schevt4020PagtoBeneficiarioPJ. The Count bound keeps a cast value past teR4099
  // out of this branch.
  if (t >= teR1050 && i < CodigosTTipoEvento.Count)
    return static_cast<TReinfSchema>(schevt1050TabLig + (t - teR1050));
  // Kinds 0 to 15 keep their ordinal, so teR2055 (8) gives schevtAquisicaoProdRural. A value
  // outside the table, including a negative one that turns into a huge size_t, gives schErro.
  return i < CodigosTTipoEvento.Count ? static_cast<TReinfSchema>(i) : schErro;
}

std::string LayOutReinfToServico(TLayOutReinf l) {
  return std::string(CodigosTLayOutReinf.Codigo(l));
}
TLayOutReinf ServicoToLayOutReinf(bool& ok, std::string_view s) {
  return CodigosTLayOutReinf.Valor(ok, s);
}

TReinfSchema LayOutReinfToSchema(TLayOutReinf l) {
  switch (l) {
    case LayEnvioLoteEventos:
      return schEnvioLoteEventos;
    case LayConsultaLoteEventos:
      return schConsultaLoteEventos;
  }
  // The switch names both layouts, so only a value cast from outside the enumeration reaches this
  // line.
  return schErro;
}

// Named conversions of the XML codes, one line each over the tables of the header.
std::string ProcEmiToStr(TprocEmi v) {
  // peNenhum writes "0", the value that TIdeEvento's ProcEmi starts with.
  return std::string(CodigosTprocEmi.Codigo(v));
}
TprocEmi StrToProcEmi(bool& ok, std::string_view s) {
  return CodigosTprocEmi.Valor(ok, s);
}
std::string TpInscToStr(TtpInsc v) {
  // tiCNO writes "4"; "3" is not a code in this table, so StrToTpInsc("3") ends with ok false.
  return std::string(CodigosTtpInsc.Codigo(v));
}
TtpInsc StrToTpInsc(bool& ok, std::string_view s) {
  return CodigosTtpInsc.Valor(ok, s);
}
std::string IndRetificacaoToStr(TIndRetificacao v) {
  return std::string(CodigosTIndRetificacao.Codigo(v));
}
TIndRetificacao StrToIndRetificacao(bool& ok, std::string_view s) {
  return CodigosTIndRetificacao.Valor(ok, s);
}
std::string TipoOperacaoToStr(TTipoOperacao v) {
  // Writes the name of the operation group ("inclusao", "alteracao", "exclusao") instead of a
  // digit.
  return std::string(CodigosTTipoOperacao.Codigo(v));
}
TTipoOperacao StrToTipoOperacao(bool& ok, std::string_view s) {
  return CodigosTTipoOperacao.Valor(ok, s);
}
std::string TpSimNaoToStr(TtpSimNao v) {
  return std::string(CodigosTtpSimNao.Codigo(v));
}
TtpSimNao StrToTpSimNao(bool& ok, std::string_view s) {
  return CodigosTtpSimNao.Valor(ok, s);
}
std::string IndEscrituracaoToStr(TindEscrituracao v) {
  return std::string(CodigosTindEscrituracao.Codigo(v));
}
TindEscrituracao StrToIndEscrituracao(bool& ok, std::string_view s) {
  return CodigosTindEscrituracao.Valor(ok, s);
}
std::string IndDesoneracaoToStr(TindDesoneracao v) {
  return std::string(CodigosTindDesoneracao.Codigo(v));
}
TindDesoneracao StrToIndDesoneracao(bool& ok, std::string_view s) {
  return CodigosTindDesoneracao.Valor(ok, s);
}
std::string IndAcordoIsenMultaToStr(TindAcordoIsenMulta v) {
  return std::string(CodigosTindAcordoIsenMulta.Codigo(v));
}
TindAcordoIsenMulta StrToIndAcordoIsenMulta(bool& ok, std::string_view s) {
  return CodigosTindAcordoIsenMulta.Valor(ok, s);
}
std::string IndSitPJToStr(TindSitPJ v) {
  return std::string(CodigosTindSitPJ.Codigo(v));
}
TindSitPJ StrToIndSitPJ(bool& ok, std::string_view s) {
  return CodigosTindSitPJ.Valor(ok, s);
}
std::string IndUniaoToStr(TindUniao v) {
  return std::string(CodigosTindUniao.Codigo(v));
}
TindUniao StrToIndUniao(bool& ok, std::string_view s) {
  return CodigosTindUniao.Valor(ok, s);
}
std::string TpProcToStr(TtpProc v) {
  return std::string(CodigosTtpProc.Codigo(v));
}
TtpProc StrToTpProc(bool& ok, std::string_view s) {
  return CodigosTtpProc.Valor(ok, s);
}
std::string IndAutoriaToStr(TindAutoria v) {
  return std::string(CodigosTindAutoria.Codigo(v));
}
TindAutoria StrToIndAutoria(bool& ok, std::string_view s) {
  return CodigosTindAutoria.Valor(ok, s);
}
std::string IndObraToStr(TpindObra v) {
  return std::string(CodigosTpindObra.Codigo(v));
}
TpindObra StrToIndObra(bool& ok, std::string_view s) {
  return CodigosTpindObra.Valor(ok, s);
}
std::string IndCPRBToStr(TpindCPRB v) {
  return std::string(CodigosTpindCPRB.Codigo(v));
}
TpindCPRB StrToIndCPRB(bool& ok, std::string_view s) {
  return CodigosTpindCPRB.Valor(ok, s);
}
std::string TpRepasseToStr(TtpRepasse v) {
  return std::string(CodigosTtpRepasse.Codigo(v));
}
TtpRepasse StrToTpRepasse(bool& ok, std::string_view s) {
  return CodigosTtpRepasse.Valor(ok, s);
}
std::string IndComToStr(TindCom v) {
  // The codes are not ordinal plus one: icProdIsenta writes "7" and icMercExterno "9".
  return std::string(CodigosTindCom.Codigo(v));
}
TindCom StrToIndCom(bool& ok, std::string_view s) {
  return CodigosTindCom.Valor(ok, s);
}
std::string DetAquisToStr(TdetAquis v) {
  return std::string(CodigosTdetAquis.Codigo(v));
}
TdetAquis StrToDetAquis(bool& ok, std::string_view s) {
  return CodigosTdetAquis.Valor(ok, s);
}
std::string TpAjusteToStr(TtpAjuste v) {
  return std::string(CodigosTtpAjuste.Codigo(v));
}
TtpAjuste StrToTpAjuste(bool& ok, std::string_view s) {
  return CodigosTtpAjuste.Valor(ok, s);
}
std::string CodAjusteToStr(TcodAjuste v) {
  // The codes are unpadded, from "1" for caRegimeCaixa to "11" for caOutras.
  return std::string(CodigosTcodAjuste.Codigo(v));
}
TcodAjuste StrToCodAjuste(bool& ok, std::string_view s) {
  return CodigosTcodAjuste.Valor(ok, s);
}
std::string IndExistInfoToStr(TindExistInfo v) {
  return std::string(CodigosTindExistInfo.Codigo(v));
}
TindExistInfo StrToIndExistInfo(bool& ok, std::string_view s) {
  return CodigosTindExistInfo.Valor(ok, s);
}
std::string IndSuspToStr(TindSusp v) {
  // The codes are two zero-padded digits: "08" follows "05", and siSemSuspensaoDaExigibilidade
  // writes "92".
  return std::string(CodigosTindSusp.Codigo(v));
}
TindSusp StrToIndSusp(bool& ok, std::string_view s) {
  return CodigosTindSusp.Valor(ok, s);
}
std::string ClassTribToStr(TpClassTrib v) {
  // The code is the two digits in the value's name, so ct00 writes "00" and ct13 follows ct11.
  return std::string(CodigosTpClassTrib.Codigo(v));
}
TpClassTrib StrToClassTrib(bool& ok, std::string_view s) {
  return CodigosTpClassTrib.Valor(ok, s);
}
