// EFD-Reinf code tables and layout versions.
//
// Every coded item of the layouts is an enumeration whose values run in declaration order from
// ordinal 0; each carries the text written into the XML, kept in one constant table per enumeration
// (Codigos<Type>). The named conversions follow one pattern, after the type name without its
// leading "T" ("p" included for the Tp... types):
//   <Name>ToStr(value)        value to code; every value has one
//   StrTo<Name>(ok, code)     code to value, ignoring letter case; an unknown code gives the first
//                             value of the enumeration and ok = false
#pragma once

#include <string>
#include <string_view>

#include "pcnConversao.h"
#include "pcnTabelaCodigos.h"

// ---- Layout versions -------------------------------------------------------------------------

// v2_01_02 is today's layout: its events go in the asynchronous REST batch, every earlier one in
// the synchronous SOAP batch.
enum TVersaoReinf { v1_02_00, v1_03_00, v1_03_02, v1_04_00, v1_05_00, v1_05_01, v2_01_02 };
inline constexpr pcn::TTabelaCodigos<TVersaoReinf, v2_01_02> CodigosTVersaoReinf{
    "1_02_00", "1_03_00", "1_03_02", "1_04_00", "1_05_00", "1_05_01", "2_01_02"};

// Text form, used in schema namespaces ("/v" + text) and schema file names ("-v" + text + ".xsd").
std::string VersaoReinfToStr(TVersaoReinf v);
TVersaoReinf StrToVersaoReinf(bool& ok, std::string_view s);
// A layout version as people write it: "v2_01_02", "2_01_02", "2.01.02" or "2.1.2" (each part
// after the first may have one or two digits); ok = false for anything else.
TVersaoReinf TextoToVersaoReinf(bool& ok, std::string_view texto);
// Service version number: 1.2, 1.3, 1.32, 1.4, 1.5, 1.51, 2.12; 0 for a value outside the enumeration.
double VersaoReinfToDbl(TVersaoReinf v);
// The layout's events are sent in the asynchronous batch through the REST API (2.x), not through
// the SOAP service (1.x).
constexpr bool LeiauteAssincrono(TVersaoReinf v) {
  return v >= v2_01_02;
}

// ---- Event kinds and schemas -------------------------------------------------------------------

// The enumeration's own order: R-2099 comes second. The kinds of layout 2.x (R-1050 and the
// R-4000 series) follow the original ones, so that every earlier ordinal keeps its value.
enum TTipoEvento {
  teR1000,
  teR2099,
  teR1070,
  teR2010,
  teR2020,
  teR2030,
  teR2040,
  teR2050,
  teR2055,
  teR2060,
  teR2070,
  teR2098,
  teR3010,
  teR5001,
  teR5011,
  teR9000,
  teR1050,
  teR4010,
  teR4020,
  teR4040,
  teR4080,
  teR4099
};
// The last kind of the enumeration, for loops over every kind.
inline constexpr TTipoEvento UltimoTipoEvento = teR4099;

// Event name ("R-2010").
inline constexpr pcn::TTabelaCodigos<TTipoEvento, UltimoTipoEvento> CodigosTTipoEvento{
    "R-1000", "R-2099", "R-1070", "R-2010", "R-2020", "R-2030", "R-2040", "R-2050",
    "R-2055", "R-2060", "R-2070", "R-2098", "R-3010", "R-5001", "R-5011", "R-9000",
    "R-1050", "R-4010", "R-4020", "R-4040", "R-4080", "R-4099"};

// Element of the event inside the root element ("evtServTom").
inline constexpr pcn::TTabelaCodigos<TTipoEvento, UltimoTipoEvento> ElementosTTipoEvento{
    "evtInfoContri",    "evtFechaEvPer", "evtTabProcesso",  "evtServTom",  "evtServPrest", "evtAssocDespRec",
    "evtAssocDespRep",  "evtComProd",    "evtAqProd",       "evtCPRB",     "evtPgtosDivs", "evtReabreEvPer",
    "evtEspDesportivo", "evtTotal",      "evtTotalContrib", "evtExclusao", "evtTabLig",    "evtRetPF",
    "evtRetPJ",         "evtBenefNId",   "evtRetRec",       "evtFech"};

std::string TipoEventoToStr(TTipoEvento t);
TTipoEvento StrToTipoEvento(bool& ok, std::string_view s);
std::string TipoEventoToStrEvento(TTipoEvento t);
TTipoEvento StrEventoToTipoEvento(bool& ok, std::string_view elemento);

// The kind of the event a document holds: the first kind, in enumeration order, whose start tag
// "<" + element occurs in the text. The element name must end there (followed by a blank, ">", "/"
// or the end of the text), so that "<evtTotalContrib" is R-5011 and not R-5001. Not found: teR1000
// and ok = false.
TTipoEvento StringXMLToTipoEvento(bool& ok, std::string_view xml);
// The kind of the event section of an INI text: the first kind whose "[" + element + "]" occurs.
TTipoEvento StringINIToTipoEvento(bool& ok, std::string_view ini);

// Schemas, in order; the first sixteen are those of the event kinds of the same position, the
// last six those of the kinds of layout 2.x, in the order of their kinds.
enum TReinfSchema {
  schevtInfoContribuinte,
  schevtFechamento,
  schevtTabProcesso,
  schevtTomadorServicos,
  schevtPrestadorServicos,
  schevtRecursoRecebidoAssociacao,
  schevtRecursoRepassadoAssociacao,
  schevtInfoProdRural,
  schevtAquisicaoProdRural,
  schevtInfoCPRB,
  schevtPgtosDivs,
  schevtReabreEvPer,
  schevtEspDesportivo,
  schevtTotal,
  schevtTotalConsolid,
  schevtExclusao,
  schErro,
  schConsultaLoteEventos,
  schEnvioLoteEventos,
  schevt1050TabLig,
  schevt4010PagtoBeneficiarioPF,
  schevt4020PagtoBeneficiarioPJ,
  schevt4040PagtoBenefNaoIdentificado,
  schevt4080RetencaoRecebimento,
  schevt4099FechamentoDirf
};

// Base name of each schema: the value's name without "sch". File names are base name + "-v" +
// version text + ".xsd". R-2055's base name is "evtAquisicaoProdRural", while its namespace (and the
// published 1.05.00 file) is named "evt2055AquisicaoProdRural".
inline constexpr pcn::TTabelaCodigos<TReinfSchema, schevt4099FechamentoDirf> CodigosTReinfSchema{
    "evtInfoContribuinte",
    "evtFechamento",
    "evtTabProcesso",
    "evtTomadorServicos",
    "evtPrestadorServicos",
    "evtRecursoRecebidoAssociacao",
    "evtRecursoRepassadoAssociacao",
    "evtInfoProdRural",
    "evtAquisicaoProdRural",
    "evtInfoCPRB",
    "evtPgtosDivs",
    "evtReabreEvPer",
    "evtEspDesportivo",
    "evtTotal",
    "evtTotalConsolid",
    "evtExclusao",
    "Erro",
    "ConsultaLoteEventos",
    "EnvioLoteEventos",
    "evt1050TabLig",
    "evt4010PagtoBeneficiarioPF",
    "evt4020PagtoBeneficiarioPJ",
    "evt4040PagtoBenefNaoIdentificado",
    "evt4080RetencaoRecebimento",
    "evt4099FechamentoDirf"};

std::string SchemaReinfToStr(TReinfSchema s);
TReinfSchema StrToSchemaReinf(bool& ok, std::string_view s);
// The schema of the kind (of the same position for the sixteen original kinds); a value outside
// the event kinds gives schErro.
TReinfSchema TipoEventoToSchemaReinf(TTipoEvento t);

// ---- Service layouts ---------------------------------------------------------------------------

enum TLayOutReinf { LayEnvioLoteEventos, LayConsultaLoteEventos };
inline constexpr pcn::TTabelaCodigos<TLayOutReinf, LayConsultaLoteEventos> CodigosTLayOutReinf{
    "EnviarLoteEventos", "ConsultarLoteEventos"};

std::string LayOutReinfToServico(TLayOutReinf l);
TLayOutReinf ServicoToLayOutReinf(bool& ok, std::string_view s);
// LayEnvioLoteEventos: schEnvioLoteEventos; LayConsultaLoteEventos: schConsultaLoteEventos;
// anything else: schErro.
TReinfSchema LayOutReinfToSchema(TLayOutReinf l);

// ---- Enumerations without an XML code ------------------------------------------------------------

// Taxpayer type of the configuration: chooses between the full and the root registration number.
enum TContribuinte { tcPessoaJuridica, tcOrgaoPublico, tcPessoaFisica };
// State of the component while it talks to the service.
enum TStatusReinf { stIdle, stEnvLoteEventos, stConsultaLote };
// Kind of message handed to the transmission callback.
enum TEventosReinf { erEnvioLote, erRetornoLote, erEnvioConsulta, erRetornoConsulta };

// ---- Codes written into the XML --------------------------------------------------------------------

// procEmi
enum TprocEmi { peNenhum, peAplicEmpregador, peAplicGoverno };
inline constexpr pcn::TTabelaCodigos<TprocEmi, peAplicGoverno> CodigosTprocEmi{"0", "1", "2"};
std::string ProcEmiToStr(TprocEmi v);
TprocEmi StrToProcEmi(bool& ok, std::string_view s);

// tpInsc, tpInscEstab and the other registration types. CNO is "4", not "3".
enum TtpInsc { tiCNPJ, tiCPF, tiCNO };
inline constexpr pcn::TTabelaCodigos<TtpInsc, tiCNO> CodigosTtpInsc{"1", "2", "4"};
std::string TpInscToStr(TtpInsc v);
TtpInsc StrToTpInsc(bool& ok, std::string_view s);

// indRetif
enum TIndRetificacao { trOriginal, trRetificacao };
inline constexpr pcn::TTabelaCodigos<TIndRetificacao, trRetificacao> CodigosTIndRetificacao{"1", "2"};
std::string IndRetificacaoToStr(TIndRetificacao v);
TIndRetificacao StrToIndRetificacao(bool& ok, std::string_view s);

// Name of the operation group of the table events.
enum TTipoOperacao { toInclusao, toAlteracao, toExclusao };
inline constexpr pcn::TTabelaCodigos<TTipoOperacao, toExclusao> CodigosTTipoOperacao{"inclusao", "alteracao",
                                                                                     "exclusao"};
std::string TipoOperacaoToStr(TTipoOperacao v);
TTipoOperacao StrToTipoOperacao(bool& ok, std::string_view s);

// ideEFR and the yes/no flags of R-2099.
enum TtpSimNao { tpSim, tpNao };
inline constexpr pcn::TTabelaCodigos<TtpSimNao, tpNao> CodigosTtpSimNao{"S", "N"};
std::string TpSimNaoToStr(TtpSimNao v);
TtpSimNao StrToTpSimNao(bool& ok, std::string_view s);

// indEscrituracao
enum TindEscrituracao { ieNaoObrig, ieObrig };
inline constexpr pcn::TTabelaCodigos<TindEscrituracao, ieObrig> CodigosTindEscrituracao{"0", "1"};
std::string IndEscrituracaoToStr(TindEscrituracao v);
TindEscrituracao StrToIndEscrituracao(bool& ok, std::string_view s);

// indDesoneracao
enum TindDesoneracao { idNaoAplic, idAplic };
inline constexpr pcn::TTabelaCodigos<TindDesoneracao, idAplic> CodigosTindDesoneracao{"0", "1"};
std::string IndDesoneracaoToStr(TindDesoneracao v);
TindDesoneracao StrToIndDesoneracao(bool& ok, std::string_view s);

// indAcordoIsenMulta
enum TindAcordoIsenMulta { aiSemAcordo, aiComAcordo };
inline constexpr pcn::TTabelaCodigos<TindAcordoIsenMulta, aiComAcordo> CodigosTindAcordoIsenMulta{"0", "1"};
std::string IndAcordoIsenMultaToStr(TindAcordoIsenMulta v);
TindAcordoIsenMulta StrToIndAcordoIsenMulta(bool& ok, std::string_view s);

// indSitPJ
enum TindSitPJ { spNormal, spExtincao, spFusao, spCisao, spIncorporacao };
inline constexpr pcn::TTabelaCodigos<TindSitPJ, spIncorporacao> CodigosTindSitPJ{"0", "1", "2", "3", "4"};
std::string IndSitPJToStr(TindSitPJ v);
TindSitPJ StrToIndSitPJ(bool& ok, std::string_view s);

// indUniao (layout 2.x): entity linked to the Union.
enum TindUniao { iuNaoVinculada, iuVinculada };
inline constexpr pcn::TTabelaCodigos<TindUniao, iuVinculada> CodigosTindUniao{"0", "1"};
std::string IndUniaoToStr(TindUniao v);
TindUniao StrToIndUniao(bool& ok, std::string_view s);

// tpProc, tpProcRetPrinc, tpProcRetAdic and the other process types.
enum TtpProc { tpAdministrativo, tpJudicial };
inline constexpr pcn::TTabelaCodigos<TtpProc, tpJudicial> CodigosTtpProc{"1", "2"};
std::string TpProcToStr(TtpProc v);
TtpProc StrToTpProc(bool& ok, std::string_view s);

// indAutoria
enum TindAutoria { taContribuinte, taOutraEntidade };
inline constexpr pcn::TTabelaCodigos<TindAutoria, taOutraEntidade> CodigosTindAutoria{"1", "2"};
std::string IndAutoriaToStr(TindAutoria v);
TindAutoria StrToIndAutoria(bool& ok, std::string_view s);

// indObra
enum TpindObra { ioNaoeObraDeConstrucaoCivil, ioObradeConstrucaoCivilTotal, ioObradeConstrucaoCivilParcial };
inline constexpr pcn::TTabelaCodigos<TpindObra, ioObradeConstrucaoCivilParcial> CodigosTpindObra{"0", "1",
                                                                                                 "2"};
std::string IndObraToStr(TpindObra v);
TpindObra StrToIndObra(bool& ok, std::string_view s);

// indCPRB
enum TpindCPRB { icNaoContribuintePrevidenciariaReceitaBruta, icContribuintePrevidenciaReceitaBruta };
inline constexpr pcn::TTabelaCodigos<TpindCPRB, icContribuintePrevidenciaReceitaBruta> CodigosTpindCPRB{"0",
                                                                                                        "1"};
std::string IndCPRBToStr(TpindCPRB v);
TpindCPRB StrToIndCPRB(bool& ok, std::string_view s);

// tpRepasse
enum TtpRepasse { trPatrocinio, trLicenciamento, trPublicidade, trPropaganda, trTransmissao };
inline constexpr pcn::TTabelaCodigos<TtpRepasse, trTransmissao> CodigosTtpRepasse{"1", "2", "3", "4", "5"};
std::string TpRepasseToStr(TtpRepasse v);
TtpRepasse StrToTpRepasse(bool& ok, std::string_view s);

// indCom: the codes jump from "1" to "7".
enum TindCom { icProdRural, icProdIsenta, icPAA, icMercExterno };
inline constexpr pcn::TTabelaCodigos<TindCom, icMercExterno> CodigosTindCom{"1", "7", "8", "9"};
std::string IndComToStr(TindCom v);
TindCom StrToIndCom(bool& ok, std::string_view s);

// indAquis
enum TdetAquis {
  iaProdRuralPF,
  iaProdRuraPFPAA,
  iaPF,
  iaIsentaPFPAA,
  iaProdRuraPJPAA,
  iaIsentaPJPAA,
  iaExternoPF
};
inline constexpr pcn::TTabelaCodigos<TdetAquis, iaExternoPF> CodigosTdetAquis{"1", "2", "3", "4",
                                                                              "5", "6", "7"};
std::string DetAquisToStr(TdetAquis v);
TdetAquis StrToDetAquis(bool& ok, std::string_view s);

// tpAjuste
enum TtpAjuste { taReducao, taAcrescimo };
inline constexpr pcn::TTabelaCodigos<TtpAjuste, taAcrescimo> CodigosTtpAjuste{"0", "1"};
std::string TpAjusteToStr(TtpAjuste v);
TtpAjuste StrToTpAjuste(bool& ok, std::string_view s);

// codAjuste
enum TcodAjuste {
  caRegimeCaixa,
  caDifValRecPer,
  caAdiValDif,
  caExpDiretas,
  caTransInternacional,
  caVendasCanceladas,
  caIPI,
  caICMS,
  caReceBruta,
  caValAporte,
  caOutras
};
inline constexpr pcn::TTabelaCodigos<TcodAjuste, caOutras> CodigosTcodAjuste{"1", "2", "3", "4",  "5", "6",
                                                                             "7", "8", "9", "10", "11"};
std::string CodAjusteToStr(TcodAjuste v);
TcodAjuste StrToCodAjuste(bool& ok, std::string_view s);

// indExistInfo, read from the closing answers.
enum TindExistInfo { eiComMovComInfo, eiComMovSemInfo, eiSemMov };
inline constexpr pcn::TTabelaCodigos<TindExistInfo, eiSemMov> CodigosTindExistInfo{"1", "2", "3"};
std::string IndExistInfoToStr(TindExistInfo v);
TindExistInfo StrToIndExistInfo(bool& ok, std::string_view s);

// indSusp: no "06" and "07"; after "13" come "90" and "92".
enum TindSusp {
  siLiminarMandadoSeguranca,
  siDepositoJudicialMontanteIntegral,
  siDepositoAdministrativoMontanteIntegral,
  siAntecipacaoTutela,
  siLiminarMedidaCautelar,
  siSentencaMandadoSegurancaFavoravelContribuinte,
  siSentencaAcaoOrdinariaFavContribuinteConfirmadaPeloTRF,
  siAcordaoTRFFavoravelContribuinte,
  siAcordaoSTJRecursoEspecialFavoravelContribuinte,
  siAcordaoSTFRecursoExtraordinarioFavoravelContribuinte,
  siSentenca1instanciaNaoTransitadaJulgadoEfeitoSusp,
  siDecisaoDefinitivaAFavorDoContribuinte,
  siSemSuspensaoDaExigibilidade
};
inline constexpr pcn::TTabelaCodigos<TindSusp, siSemSuspensaoDaExigibilidade> CodigosTindSusp{
    "01", "02", "03", "04", "05", "08", "09", "10", "11", "12", "13", "90", "92"};
std::string IndSuspToStr(TindSusp v);
TindSusp StrToIndSusp(bool& ok, std::string_view s);

// classTrib: 20 values, the code being the two digits of the name (no 05, 12, ...).
enum TpClassTrib {
  ct00,
  ct01,
  ct02,
  ct03,
  ct04,
  ct06,
  ct07,
  ct08,
  ct09,
  ct10,
  ct11,
  ct13,
  ct14,
  ct21,
  ct22,
  ct60,
  ct70,
  ct80,
  ct85,
  ct99
};
inline constexpr pcn::TTabelaCodigos<TpClassTrib, ct99> CodigosTpClassTrib{
    "00", "01", "02", "03", "04", "06", "07", "08", "09", "10",
    "11", "13", "14", "21", "22", "60", "70", "80", "85", "99"};
std::string ClassTribToStr(TpClassTrib v);
TpClassTrib StrToClassTrib(bool& ok, std::string_view s);
