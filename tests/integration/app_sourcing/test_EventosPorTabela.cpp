// Every event from the sample company's rows, in each layout version it exists in: "&Enviar"
// stopped at the files gives one signed event that the component validated and that xmllint
// validates against the official schema, carrying the values the rows hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "SourcingTeste.h"
#include "pcnReinfR2040.h"

using namespace sourcing_teste;

namespace {

// One event to build. nome labels failures. modo, k5 and k6 are the mode and keys given to
// TJanela, and janela runs between start-up and "&Enviar".
struct TCaso {
  const char* nome;
  const char* modo;
  const char* k5;
  const char* k6;
  std::function<void(app::TfrmPrincipal&)> janela;           // what the user does before "&Enviar"
  std::vector<std::pair<std::string, std::string>> valores;  // tag -> text of its first occurrence
  std::vector<std::pair<std::string, int>> contagens;        // tag -> occurrences
  std::vector<std::string> ausentes;                         // tags left out
  // The first layout in which the case runs. Lower versions skip it, so the R-2055 cases run only
  // from v1_05_00 and the current-period R-2099 only from v1_04_00.
  TVersaoReinf desde = v1_02_00;
};

// A function-local static, built on the first call and shared by every version's run.
const std::vector<TCaso>& Casos() {
  // The values form a chain. The period case sums the two single-record R-2010 cases: 5432,10 +
  // 10000,00 = 15432,10. Each retention is 11% of the gross rounded to cents, for example 5432,10
  // gives 597,53, 8000,00 gives 880,00 and 2123,67 gives 233,60.
  static const std::vector<TCaso> casos = {
      {"R-1000",
       "1",
       "",
       "",
       {},
       {{"iniValid", "2018-01"},
        {"classTrib", "99"},
        {"indEscrituracao", "1"},
        {"indDesoneracao", "0"},
        {"indSitPJ", "0"},
        {"cpfCtt", "12345678909"},
        {"cnpjSoftHouse", "11222333000181"}},
       {{"softHouse", 1}},
       {"fimValid"}},
      {"R-1070 judicial",
       "2",
       "1",
       "",
       {},
       {{"tpProc", "2"},
        {"nrProc", "00012345620184013800"},
        {"indSusp", "01"},
        {"dtDecisao", "2018-03-15"},
        {"indDeposito", "N"},
        {"codMunic", "3106200"}},
       {{"infoSusp", 1}},
       {}},
      {"R-2010 um registro",
       "3",
       "2",
       "",
       {},
       {{"perApur", "2021-08"},
        {"indRetif", "1"},
        {"cnpjPrestador", "98765432000198"},
        {"vlrTotalBruto", "5432,10"},
        {"vlrTotalRetPrinc", "597,53"},
        {"dtEmissaoNF", "2021-08-12"}},
       {{"nfs", 1}, {"infoTpServ", 2}},
       {"nrRecibo", "vlrTotalRetAdic"}},
      {"R-2010 retificadora",
       "3",
       "1",
       "",
       [](app::TfrmPrincipal& f) {
         // With the rectification box checked, the typed receipt must come out as nrRecibo
         // alongside indRetif 2.
         f.ckRetificadora.SetChecked(true);
         f.edtRecibo.Text = "12345-03-2021-0801-123";
       },
       {{"indRetif", "2"}, {"nrRecibo", "12345-03-2021-0801-123"}, {"vlrTotalBruto", "10000,00"}},
       {{"nfs", 1}, {"infoTpServ", 1}},
       {}},
      {"R-2010 periodo MM/AAAA",
       "14",
       "08/2021",
       "98765432000198",
       {},
       {{"perApur", "2021-08"},
        {"indRetif", "1"},
        {"vlrTotalBruto", "15432,10"},
        {"vlrTotalBaseRet", "15432,10"},
        {"vlrTotalRetPrinc", "1697,53"}},
       {{"nfs", 2}, {"infoTpServ", 3}},
       {}},
      {"R-2010 periodo AAAA-MM",
       "14",
       "2021-08",
       "11444777000161",
       {},
       {{"cnpjPrestador", "11444777000161"}, {"vlrTotalBruto", "2123,67"}, {"vlrTotalRetPrinc", "233,60"}},
       {{"nfs", 3}, {"infoTpServ", 3}},
       {}},
      {"R-2020 um registro",
       "4",
       "1",
       "",
       {},
       {{"perApur", "2021-08"},
        {"nrInscTomador", "12345678000195"},
        {"indObra", "0"},
        {"vlrTotalBruto", "8000,00"},
        {"vlrRetencao", "880,00"}},
       {{"nfs", 1}, {"infoTpServ", 1}},
       {}},
      {"R-2020 periodo",
       "15",
       "08/2021",
       "12345678000195",
       {},
       {{"vlrTotalBruto", "8000,00"}, {"indRetif", "1"}},
       {{"nfs", 1}},
       {}},
      {"R-2040",
       "6",
       "1",
       "",
       {},
       {{"perApur", "2021-08"},
        {"cnpjAssocDesp", "45997418000153"},
        {"vlrTotalRep", "50000,00"},
        {"vlrTotalRet", "2500,00"},
        {"tpRepasse", "1"},
        {"descRecurso", "Patrocinio camisa"}},
       {{"recursosRep", 1}, {"infoRecurso", 1}},
       {"infoProc"}},
      {"R-2050",
       "7",
       "1",
       "",
       {},
       {{"vlrRecBrutaTotal", "150000,00"},
        {"vlrCPApur", "1800,00"},
        {"vlrRatApur", "150,00"},
        {"vlrSenarApur", "375,00"},
        {"indCom", "1"},
        {"vlrRecBruta", "150000,00"}},
       {{"tipoCom", 1}},
       {}},
      {"R-2055",
       "17",
       "1",
       "",
       {},
       {{"perApur", "2021-08"},
        {"nrInscProd", "12345678909"},
        {"tpInscProd", "2"},
        {"vlrBruto", "25000,00"},
        {"vlrSenarDesc", "50,00"}},
       {{"detAquis", 1}},
       {"indOpcCP"},
       v1_05_00},
      {"R-2060",
       "8",
       "1",
       "",
       {},
       {{"perApur", "2021-08"}, {"vlrRecBrutaTotal", "300000,00"}, {"vlrCPApurTotal", "4485,00"}},
       {{"tipoCod", 3}},
       {"vlrCPRBSuspTotal", "tipoAjuste"}},
      {"R-2098",
       "11",
       "",
       "",
       [](app::TfrmPrincipal& f) { f.edtCompFechamento.Text = "2021-08"; },
       {{"perApur", "2021-08"}},
       {},
       {"indRetif"}},
      {"R-2099 sem movimento",
       "12",
       "",
       "",
       [](app::TfrmPrincipal& f) {
         // The first competence 2018-09 falls before the closing month 2018-10, so it is expected
         // as compSemMovto.
         f.edtCompFechamento.Text = "2018-10";
         f.edtPrimeiraComp.Text = "2018-09";
         f.ckevtServTm.SetChecked(true);
       },
       {{"perApur", "2018-10"},
        {"nmResp", "Jose Antonio da Conceicao"},
        {"telefone", "3133334444"},
        {"evtServTm", "S"},
        {"evtServPr", "N"},
        {"evtCPRB", "N"},
        {"compSemMovto", "2018-09"}},
       {},
       {}},
      {"R-2099 primeira competencia 2018-11",
       "12",
       "",
       "",
       [](app::TfrmPrincipal& f) {
         f.edtCompFechamento.Text = "2018-10";
         // A first competence after the closing month is expected to leave compSemMovto out.
         f.edtPrimeiraComp.Text = "2018-11";
       },
       {{"evtPgtos", "N"}},
       {},
       {"compSemMovto"}},
      {"R-2099 periodo atual",
       "12",
       "",
       "",
       [](app::TfrmPrincipal& f) {
         // Closing the current period with the acquisition and CPRB boxes checked expects evtCPRB
         // "S", evtServTm "N", and no evtPgtos or compSemMovto.
         f.edtCompFechamento.Text = "2021-08";
         f.ckevtAquis.SetChecked(true);
         f.ckevtCPRB.SetChecked(true);
       },
       {{"evtCPRB", "S"}, {"evtServTm", "N"}},
       {},
       {"evtPgtos", "compSemMovto"},
       v1_04_00},
      {"R-9000 de R-2010",
       "3",
       "2",
       "",
       [](app::TfrmPrincipal& f) {
         f.chk9000.SetChecked(true);  // the look-up fills the period from the record
         // The spaces around the typed receipt must not reach nrRecEvt.
         f.edtRecibo.Text = " 1-23-4567-8901-2 ";
       },
       {{"tpEvento", "R-2010"}, {"nrRecEvt", "1-23-4567-8901-2"}, {"perApur", "2021-08"}},
       {},
       {}},
      {"R-9000 de R-2055",
       "17",
       "1",
       "",
       [](app::TfrmPrincipal& f) {
         f.MesR9000 = "2019-01";  // left by an earlier look-up: not the record's period
         // Checking after MesR9000 was preset means the look-up has to replace that value with the
         // record's 2021-08.
         f.chk9000.SetChecked(true);
         f.edtRecibo.Text = "1-55-2021-0801-1";
       },
       {{"tpEvento", "R-2055"}, {"perApur", "2021-08"}},
       {},
       {},
       v1_05_00},
  };
  return casos;
}

class EventosPorVersao : public ::testing::TestWithParam<TVersaoReinf> {};

TEST_P(EventosPorVersao, CadaCasoGeraUmEventoValidoComOsValoresDasTabelas) {
  const TVersaoReinf versao = GetParam();
  // One company per layout, named and versioned "v" plus the version text. All cases of that
  // layout then run against the same rows, in table order.
  const std::string pasta = NovaEmpresa("casos-" + VersaoReinfToStr(versao), "v" + VersaoReinfToStr(versao));
  for (const auto& c : Casos()) {
    if (versao < c.desde) continue;
    SCOPED_TRACE(std::string(c.nome) + " " + VersaoReinfToStr(versao));
    TJanela j(pasta, c.modo, c.k5, c.k6);
    // Unattended modes have already pressed "&Enviar" inside FormShow, so only the attended ones
    // take the user's steps and generate here.
    if (!j.f->Modo().Desacompanhado()) {
      if (c.janela) c.janela(*j.f);
      j.Gerar();
    }
    // Exactly one signed file per case; the memo shows why when generation stops.
    ASSERT_EQ(j.f->ArquivosGerados.size(), 1u) << j.Memo();
    EXPECT_EQ(j.f->CodigoSaida, app::csSucesso);
    const std::string xml = j.XML();
    // The namespace must end with the run's version, for example "/v1_05_01" followed by a quote.
    EXPECT_NE(xml.find("/v" + VersaoReinfToStr(versao) + "\""), std::string::npos);
    for (const auto& [tag, valor] : c.valores) EXPECT_EQ(Campo(xml, tag), valor) << tag;
    for (const auto& [tag, n] : c.contagens) EXPECT_EQ(Conta(xml, tag), n) << tag;
    // Campo returns "(ausente)" when the tag is missing, which is what these tags must give.
    for (const auto& tag : c.ausentes) EXPECT_EQ(Campo(xml, tag), "(ausente)") << tag;
    ValidaComXmllint(j.f->ArquivosGerados[0]);
  }
}

// Runs every case in three layouts, each test named "v" plus its version text. Cases from v1_05_00
// therefore run only in v1_05_01.
INSTANTIATE_TEST_SUITE_P(Leiautes, EventosPorVersao, ::testing::Values(v1_02_00, v1_04_00, v1_05_01),
                         [](const auto& info) { return "v" + VersaoReinfToStr(info.param); });

TEST(EventosPorTabela, AsAtividadesDoR2060SaemNaOrdemDaTabela) {
  const std::string pasta = NovaEmpresa("r2060");
  TJanela j(pasta, "8", "1");
  ASSERT_TRUE(j.Gerar()) << j.Memo();
  const std::string xml = j.XML();
  // Campo counts occurrences from 0, so indexes 0 to 2 are the three activities in the order the
  // table holds them.
  EXPECT_EQ(Campo(xml, "codAtivEcon", 0), "20622000");
  EXPECT_EQ(Campo(xml, "codAtivEcon", 1), "20912000");
  EXPECT_EQ(Campo(xml, "codAtivEcon", 2), "47512000");
  EXPECT_EQ(Campo(xml, "vlrExcRecBruta", 1), "1000,00");
  EXPECT_EQ(Campo(xml, "vlrBcCPRB", 1), "99000,00");
  EXPECT_EQ(Campo(xml, "vlrCPRBapur", 2), "750,00");
  // Generating R-2060 also leaves the period in mesR2010.
  EXPECT_EQ(j.f->mesR2010, "2021-08");
}

TEST(EventosPorTabela, PeriodosGuardadosComoMesAnoDaoOMesmoPeriodo) {
  // PeriodosMesAno stores the periods in the month-year form. Modes 8 and 17 must still produce
  // 2021-08.
  const std::string pasta = NovaEmpresa("mesano", "v1_05_01", [](auto& o) { o.PeriodosMesAno = true; });
  for (const char* modo : {"8", "17"}) {
    TJanela j(pasta, modo, "1");
    ASSERT_TRUE(j.Gerar()) << j.Memo();
    EXPECT_EQ(Campo(j.XML(), "perApur"), "2021-08") << modo;
    EXPECT_EQ(j.f->mesR2010, "2021-08") << modo;
  }
  TJanela j(pasta, "17", "1");
  ASSERT_TRUE(j.Gerar());
  // A fresh mode-17 window with key "1" must report record number 1.
  EXPECT_EQ(j.f->no_reg, 1);
}

TEST(EventosPorTabela, ObraDeConstrucaoCivilELimparBase) {
  const std::string pasta = NovaEmpresa("obra");
  {
    data::TDbfConnection c(pasta);
    data::TDbfQuery q(c);
    // Marks the company as a civil-construction site with class "05". ExecSQL must report one
    // changed row.
    q.SQL(" update ES_1000 set INDCONSTR = '1', CLASSTRIB = '05' ");
    ASSERT_EQ(q.ExecSQL(), 1);
  }
  TJanela r2010(pasta, "3", "1");
  ASSERT_TRUE(r2010.Gerar()) << r2010.Memo();
  // The R-2010 indObra follows the INDCONSTR just written.
  EXPECT_EQ(Campo(r2010.XML(), "indObra"), "1");
  TJanela r1000(pasta, "1");
  ASSERT_TRUE(r1000.Gerar());
  EXPECT_EQ(Campo(r1000.XML(), "classTrib"), "00");  // "05" is no code
  EXPECT_EQ(Campo(r1000.XML(), "verProc"), "1.0");

  // "Limpar base de dados" (mode 99, homologation) sends the contributor-removal R-1000 alone and,
  // stopped at the files, leaves the company's receipts untouched.
  {
    data::TDbfConnection c(pasta);
    data::TDbfQuery q(c);
    // Gives record 1 a receipt so the end of the test can show that cleaning the base left it in
    // place.
    q.SQL(" update RF_2010N set NR_RECIBO = '1-2-3' where NO_REG = 1 ");
    ASSERT_EQ(q.ExecSQL(), 1);
  }
  TJanela limpar(pasta, "99");
  // chk2010 is checked too, yet only the R-1000 file may appear and the box must be cleared
  // afterwards.
  limpar.f->chk2010.SetChecked(true);
  limpar.f->ckLimparBase.SetChecked(true);
  ASSERT_TRUE(limpar.Gerar()) << limpar.Memo();
  ASSERT_EQ(limpar.f->ArquivosGerados.size(), 1u);
  EXPECT_NE(limpar.f->ArquivosGerados[0].find("-R-1000-"), std::string::npos);
  EXPECT_EQ(Campo(limpar.XML(), "verProc"), "RemoverContribuinte");
  EXPECT_FALSE(limpar.f->chk2010.Checked());
  data::TDbfConnection c(pasta);
  data::TDbfQuery q(c);
  q.SQL(" select * from RF_2010N where NR_RECIBO = '1-2-3' ");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
}

TEST(EventosPorTabela, SoftwareHouseVemDasConfiguracoesDoPrograma) {
  const std::string pasta = NovaEmpresa("softhouse");
  // The settings file sits beside the company folder, in the temporary parent directory.
  const std::string ini = fs::path(pasta).parent_path() / "TavoReinf.ini";
  teste::GravarArquivo(ini, "[SOFTWAREHOUSE]\r\nCNPJ=11444777000161\r\nRAZAOSOCIAL=OUTRA SOFTWARE HOUSE\r\n");
  ::setenv("TAVO_REINF_INI", ini.c_str(), 1);
  TJanela j(pasta, "1");
  ::unsetenv("TAVO_REINF_INI");
  ASSERT_TRUE(j.Gerar()) << j.Memo();
  const std::string xml = j.XML();
  EXPECT_EQ(Campo(xml, "cnpjSoftHouse"), "11444777000161");
  EXPECT_EQ(Campo(xml, "nmRazao"), "OUTRA SOFTWARE HOUSE");
  EXPECT_EQ(Campo(xml, "telefone"), "3133330000");  // key left out: the built-in value
}

// The contributor by CPF: ideContri says so, the establishment stays a CNPJ slot (the event objects,
// before any schema check).
TEST(EventosPorTabela, ContribuintePorCPF) {
  // Built by hand rather than with NovaEmpresa, because this company has system kind 1 and a CPF
  // contributor.
  empresa::TOpcoesEmpresa o = appteste::ComPfx();
  o.Pasta = PastaNova("cpf");
  o.Sistema = 1;
  o.CPF = true;
  empresa::CriarEmpresaExemplo(o);
  TUITeste ui;
  app::TOpcoesLaboratorio lab;
  lab.PastaSchemas = TAVO_SCHEMAS_DIR;
  // Mode "6" with key "1" is the R-2040 case from the table, started under system kind "1".
  app::TfrmPrincipal f(app::TParametros::DeArgumentos({"1", o.Pasta, "teste", "6", "1"}), ui, lab);
  f.FormCreate();
  f.FormShow();
  f.FormActivate();
  // Fills the event objects without writing or validating files, so the first R-2040 can be read
  // straight from the component.
  ASSERT_TRUE(f.PreencherXMLEventos());
  const auto& ev = f.ZIVuReinf1.Eventos().ReinfEventos.R2040()[0].evtAssocDespRep;
  EXPECT_EQ(ev.ideContri.TpInsc, tiCPF);
  EXPECT_EQ(ev.ideContri.NrInsc, "12345678909");
  EXPECT_EQ(ev.ideEstab.tpInscEstab, tiCNPJ);
  // The establishment holds the CPF digits while its type stays CNPJ.
  EXPECT_EQ(ev.ideEstab.nrInscEstab, "12345678909");
}

}  // namespace
