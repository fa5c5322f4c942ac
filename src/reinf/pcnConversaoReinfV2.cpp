/*
 * Turns the layout 2.x enumerations into their XML codes and back through the constant tables of
 * pcnConversaoReinfV2.h, one lookup per function, with no state kept between calls.
 */
#include "pcnConversaoReinfV2.h"

// Named conversions of the codes of layout 2.x, one line each over the tables of the header.
std::string TpEntLigToStr(TtpEntLig v) {
  return std::string(CodigosTtpEntLig.Codigo(v));
}
TtpEntLig StrToTpEntLig(bool& ok, std::string_view s) {
  return CodigosTtpEntLig.Valor(ok, s);
}
std::string RelDepToStr(TrelDep v) {
  // The codes skip values: rdIrmaoNetoGuarda writes "6" and rdAgregado "99", so a code cannot be
  // derived from the ordinal.
  return std::string(CodigosTrelDep.Codigo(v));
}
TrelDep StrToRelDep(bool& ok, std::string_view s) {
  return CodigosTrelDep.Valor(ok, s);
}
std::string IndTpDeducaoToStr(TindTpDeducao v) {
  // tdDependentes writes "7" directly after tdPensaoAlimenticia's "5", because no value has code
  // 6.
  return std::string(CodigosTindTpDeducao.Codigo(v));
}
TindTpDeducao StrToIndTpDeducao(bool& ok, std::string_view s) {
  return CodigosTindTpDeducao.Valor(ok, s);
}
std::string TpIsencaoToStr(TtpIsencao v) {
  return std::string(CodigosTtpIsencao.Codigo(v));
}
TtpIsencao StrToTpIsencao(bool& ok, std::string_view s) {
  return CodigosTtpIsencao.Valor(ok, s);
}
std::string IndOrigRecToStr(TindOrigRec v) {
  return std::string(CodigosTindOrigRec.Codigo(v));
}
TindOrigRec StrToIndOrigRec(bool& ok, std::string_view s) {
  return CodigosTindOrigRec.Valor(ok, s);
}
std::string IndNIFToStr(TindNIF v) {
  return std::string(CodigosTindNIF.Codigo(v));
}
TindNIF StrToIndNIF(bool& ok, std::string_view s) {
  return CodigosTindNIF.Valor(ok, s);
}
std::string IndFciScpToStr(TindFciScp v) {
  return std::string(CodigosTindFciScp.Codigo(v));
}
TindFciScp StrToIndFciScp(bool& ok, std::string_view s) {
  return CodigosTindFciScp.Valor(ok, s);
}
std::string IsenImunToStr(TisenImun v) {
  // iiIsenta writes "2" and iiImune "3"; no value writes "1".
  return std::string(CodigosTisenImun.Codigo(v));
}
TisenImun StrToIsenImun(bool& ok, std::string_view s) {
  return CodigosTisenImun.Valor(ok, s);
}
std::string FechRetToStr(TfechRet v) {
  // frFechamento writes "0" to close the period and frReabertura "1" to reopen it.
  return std::string(CodigosTfechRet.Codigo(v));
}
TfechRet StrToFechRet(bool& ok, std::string_view s) {
  return CodigosTfechRet.Valor(ok, s);
}
std::string TpInscEstabPagtoToStr(TtpInscEstabPagto v) {
  // epCAEPF writes "3", whereas TpInscToStr writes tiCNO as "4".
  return std::string(CodigosTtpInscEstabPagto.Codigo(v));
}
TtpInscEstabPagto StrToTpInscEstabPagto(bool& ok, std::string_view s) {
  return CodigosTtpInscEstabPagto.Valor(ok, s);
}
