// Code tables of the events layout 2.x added: R-1050 (linked entities) and the R-4000 series
// (payments and withholdings). Same pattern as pcnConversaoReinf.h: one enumeration per coded
// item, its codes in a constant table, <Name>ToStr and StrTo<Name>. An optional coded item is a
// std::optional of its enumeration in the records, written only when it holds a value.
#pragma once

#include <string>
#include <string_view>

#include "pcnTabelaCodigos.h"

// tpEntLig (R-1050): investment fund, real-estate fund, investment club, SCP.
enum TtpEntLig { elFundoInvestimento, elFundoImobiliario, elClubeInvestimento, elSCP };
inline constexpr pcn::TTabelaCodigos<TtpEntLig, elSCP> CodigosTtpEntLig{"1", "2", "3", "4"};
std::string TpEntLigToStr(TtpEntLig v);
TtpEntLig StrToTpEntLig(bool& ok, std::string_view s);

// tpInscEstab of the R-4010 and R-4020 establishments: CNPJ, CPF or CAEPF (whose code is "3",
// unlike the CNO "4" of TtpInsc).
enum TtpInscEstabPagto { epCNPJ, epCPF, epCAEPF };
inline constexpr pcn::TTabelaCodigos<TtpInscEstabPagto, epCAEPF> CodigosTtpInscEstabPagto{"1", "2", "3"};
std::string TpInscEstabPagtoToStr(TtpInscEstabPagto v);
TtpInscEstabPagto StrToTpInscEstabPagto(bool& ok, std::string_view s);

// relDep (R-4010): spouse, partner, child or stepchild, sibling/grandchild in custody, parents and
// grandparents, poor minor in custody, incapable person in guardianship, former spouse, other.
enum TrelDep {
  rdConjuge,
  rdCompanheiro,
  rdFilho,
  rdIrmaoNetoGuarda,
  rdPaisAvos,
  rdMenorPobreGuarda,
  rdIncapazTutela,
  rdExConjuge,
  rdAgregado
};
inline constexpr pcn::TTabelaCodigos<TrelDep, rdAgregado> CodigosTrelDep{"1",  "2",  "3",  "6", "9",
                                                                         "10", "11", "12", "99"};
std::string RelDepToStr(TrelDep v);
TrelDep StrToRelDep(bool& ok, std::string_view s);

// indTpDeducao (R-4010): official pension, private pension, FAPI, Funpresp, alimony, dependants,
// simplified monthly discount. No code 6.
enum TindTpDeducao {
  tdPrevidenciaOficial,
  tdPrevidenciaPrivada,
  tdFapi,
  tdFunpresp,
  tdPensaoAlimenticia,
  tdDependentes,
  tdDescontoSimplificado
};
inline constexpr pcn::TTabelaCodigos<TindTpDeducao, tdDescontoSimplificado> CodigosTindTpDeducao{
    "1", "2", "3", "4", "5", "7", "8"};
std::string IndTpDeducaoToStr(TindTpDeducao v);
TindTpDeducao StrToIndTpDeducao(bool& ok, std::string_view s);

// tpIsencao (R-4010): the kinds of exempt income, named by their codes (no 9).
enum TtpIsencao { ti1, ti2, ti3, ti4, ti5, ti6, ti7, ti8, ti10, ti11, ti99 };
inline constexpr pcn::TTabelaCodigos<TtpIsencao, ti99> CodigosTtpIsencao{"1", "2", "3",  "4",  "5", "6",
                                                                         "7", "8", "10", "11", "99"};
std::string TpIsencaoToStr(TtpIsencao v);
TtpIsencao StrToTpIsencao(bool& ok, std::string_view s);

// indOrigRec: own resources or resources of third parties.
enum TindOrigRec { orRecursosProprios, orRecursosTerceiros };
inline constexpr pcn::TTabelaCodigos<TindOrigRec, orRecursosTerceiros> CodigosTindOrigRec{"1", "2"};
std::string IndOrigRecToStr(TindOrigRec v);
TindOrigRec StrToIndOrigRec(bool& ok, std::string_view s);

// indNIF: beneficiary abroad with a tax number, exempt from one, or from a country that asks none.
enum TindNIF { inComNIF, inDispensadoNIF, inPaisNaoExigeNIF };
inline constexpr pcn::TTabelaCodigos<TindNIF, inPaisNaoExigeNIF> CodigosTindNIF{"1", "2", "3"};
std::string IndNIFToStr(TindNIF v);
TindNIF StrToIndNIF(bool& ok, std::string_view s);

// indFciScp: the payment is to an investment fund (FCI) or to an SCP.
enum TindFciScp { fsFCI, fsSCP };
inline constexpr pcn::TTabelaCodigos<TindFciScp, fsSCP> CodigosTindFciScp{"1", "2"};
std::string IndFciScpToStr(TindFciScp v);
TindFciScp StrToIndFciScp(bool& ok, std::string_view s);

// isenImun (R-4020): exempt from or immune to corporate income tax.
enum TisenImun { iiIsenta, iiImune };
inline constexpr pcn::TTabelaCodigos<TisenImun, iiImune> CodigosTisenImun{"2", "3"};
std::string IsenImunToStr(TisenImun v);
TisenImun StrToIsenImun(bool& ok, std::string_view s);

// fechRet (R-4099): closing or reopening of the R-4000 movement of the period.
enum TfechRet { frFechamento, frReabertura };
inline constexpr pcn::TTabelaCodigos<TfechRet, frReabertura> CodigosTfechRet{"0", "1"};
std::string FechRetToStr(TfechRet v);
TfechRet StrToFechRet(bool& ok, std::string_view s);
