// The same rows written by another program, in other column types and without CDX files, give
// the same events; amounts are exact whatever their column type and however many invoices a
// period sums.
#include <gtest/gtest.h>

#include "SourcingTeste.h"
#include "pcnReinfR2010.h"
#include "pcnReinfR2040.h"
#include "pcnReinfR2050.h"
#include "sourcing/RegistroTabela.h"

using namespace sourcing_teste;

namespace {

TEST(Valores, TextoDecimalExato) {
  struct TCaso {
    const char* texto;
    bool ok;
    int64_t dezMilesimos;
  } casos[] = {
      {"123.45678", true, 1234568},
      {"123.45674", true, 1234567},
      {"-0.00005", true, -1},
      {"10000.00", true, 100000000},
      {"  5432.1 ", true, 54321000},
      {"1.234,56", true, 12345600},
      {"1,234.56", true, 12345600},
      {"0,5", true, 5000},
      {"1e-05", true, 0},
      {"1.5e+3", true, 15000000},
      {"", true, 0},
      {"   ", true, 0},
      {"12a", false, 0},
      {"1.2.3", false, 0},
      {"-", false, 0},
      {"99999999999999.9999", true, 999999999999999999},
  };
  for (const auto& c : casos) {
    app::TValor v;
    EXPECT_EQ(app::LerValor(c.texto, v), c.ok) << c.texto;
    if (c.ok) {
      EXPECT_EQ(v.DezMilesimos, c.dezMilesimos) << c.texto;
    }
  }
  app::TValor v;
  ASSERT_TRUE(app::LerValor("123.45678", v));
  EXPECT_EQ(v.Texto(), "123.4568");
  EXPECT_EQ(v.ComoDouble(), 123.4568);
}

TEST(Valores, SomaDeMuitasParcelasNaoDesvia) {
  // 0.1 a thousand times: exactly 100 (a double sum gives 99.9999999999986), and so is the double the
  // event writer receives.
  app::TValor soma, parcela;
  ASSERT_TRUE(app::LerValor("0.1", parcela));
  for (int i = 0; i < 1000; ++i) soma += parcela;
  EXPECT_EQ(soma.Texto(), "100");
  EXPECT_EQ(soma.DezMilesimos, 1000000);
  EXPECT_EQ(soma.ComoDouble(), 100.0);
}

TEST(Periodos, DuasFormasGuardadas) {
  struct TCaso {
    const char* texto;
    const char* anoMes;  // null: refused
  } casos[] = {{"08/2021", "2021-08"}, {"2021-08", "2021-08"}, {" 12/2020 ", "2020-12"},
               {"2021/08", "2021-08"}, {"08-2021", "2021-08"}, {"13/2021", nullptr},
               {"2021-00", nullptr},   {"8/21", nullptr},      {"", nullptr},
               {"08/20a1", nullptr},   {"202108", nullptr},    {"082021x", nullptr}};
  for (const auto& c : casos) {
    std::string r;
    EXPECT_EQ(app::PeriodoAnoMes(c.texto, r), c.anoMes != nullptr) << c.texto;
    if (c.anoMes) {
      EXPECT_EQ(r, c.anoMes) << c.texto;
    }
  }
  std::string mesAno;
  ASSERT_TRUE(app::PeriodoMesAno("2021-08", mesAno));
  EXPECT_EQ(mesAno, "08/2021");
}

// A folder written by python3-dbf: character keys (zero-padded, right-justified), integer keys,
// dates as text, currency and binary doubles, no CDX.
std::string EmpresaPythonDbf() {
  const std::string pasta = PastaNova("python-dbf");
  const auto r =
      teste::RodarComando("/usr/bin/python3 '" + std::string(TAVO_SOURCE_DIR) +
                          "/tests/integration/app_sourcing/empresa_python_dbf.py' '" + pasta + "'");
  EXPECT_EQ(r.codigo, 0) << r.err;
  // The certificate settings as the generator writes them.
  const std::string nossa = NovaEmpresa("python-dbf-config");
  fs::copy_file(fs::path(nossa) / "ConfigTavo.ini", fs::path(pasta) / "ConfigTavo.ini");
  for (const auto& e : fs::directory_iterator(pasta)) EXPECT_NE(e.path().extension(), ".CDX") << e.path();
  return pasta;
}

TEST(FontesExternas, PastaDoPythonDbfDaOsMesmosEventos) {
  const std::string nossa = NovaEmpresa("nossa");
  const std::string python = EmpresaPythonDbf();
  struct TCaso {
    const char* modo;
    const char* k5;
    const char* k6;
  } casos[] = {{"1", "", ""},
               {"2", "1", ""},
               {"2", "2", ""},
               {"3", "2", ""},
               {"14", "08/2021", "98765432000198"},
               {"14", "2021-08", "11444777000161"},
               {"4", "1", ""},
               {"6", "1", ""},
               {"7", "1", ""},
               {"17", "1", ""},
               {"8", "1", ""}};
  for (const auto& c : casos) {
    SCOPED_TRACE(std::string("modo ") + c.modo + " " + c.k5);
    TJanela a(nossa, c.modo, c.k5, c.k6), b(python, c.modo, c.k5, c.k6);
    if (!a.f->Modo().Desacompanhado()) {
      a.Gerar();
      b.Gerar();
    }
    ASSERT_EQ(a.f->ArquivosGerados.size(), 1u) << a.Memo();
    ASSERT_EQ(b.f->ArquivosGerados.size(), 1u) << b.Memo();
    EXPECT_EQ(SemIdEAssinatura(a.XML()), SemIdEAssinatura(b.XML()));
    EXPECT_EQ(a.f->mesR2010, b.f->mesR2010);
  }
}

TEST(FontesExternas, CasasDecimaisEDescricaoLonga) {
  const std::string python = EmpresaPythonDbf();
  // 123.45678 in a five-decimal column: carried as 123.4568, written 123,46.
  TJanela r2050(python, "7", "2");
  ASSERT_TRUE(r2050.Gerar()) << r2050.Memo();
  EXPECT_EQ(Campo(r2050.XML(), "vlrRecBrutaTotal"), "123,46");
  EXPECT_EQ(Campo(r2050.XML(), "vlrCPApur"), "1,48");
  EXPECT_EQ(Campo(r2050.XML(), "vlrRatApur"), "0,12");
  EXPECT_EQ(
      r2050.f->ZIVuReinf1.Eventos().ReinfEventos.R2050()[0].evtComProd.infoComProd.ideEstab.vlrRecBrutaTotal,
      123.4568);

  // Binary doubles 0.1 and 0.2, a period in May, and a description past 20 characters passed on
  // with the writer's size alert (the schema then refuses it: nothing is written).
  TJanela r2040(python, "6", "2");
  ASSERT_TRUE(r2040.f->PreencherXMLEventos()) << r2040.Memo();
  auto& ev = r2040.f->ZIVuReinf1.Eventos().ReinfEventos.R2040()[0].evtAssocDespRep;
  EXPECT_EQ(ev.ideEvento.perApur, "2021-05");
  EXPECT_EQ(r2040.f->mesR2010, "2021-05");
  EXPECT_EQ(ev.ideEstab.recursosRep[0].vlrTotalRep, 0.1);
  EXPECT_EQ(ev.ideEstab.recursosRep[0].infoRecurso[0].descRecurso, "Descrição com mais de vinte caracteres");
  ev.GerarXML();
  bool alerta = false;
  for (const auto& a : ev.Gerador.ListaDeAlertas) alerta |= a.find("descRecurso") != std::string::npos;
  EXPECT_TRUE(alerta);
}

// A period with 1,000 invoices of one provider: one event, the writer's alert above 999 invoices,
// totals equal to the exact decimal sums of the rows.
TEST(Volume, MilNotasNumPeriodo) {
  const std::string pasta = NovaEmpresa("mil-notas", "v1_05_01", [](auto& o) { o.NotasVolume = 1000; });
  TJanela j(pasta, "14", "08/2021", empresa::kPrestadorVolume);
  ASSERT_EQ(j.f->ArquivosGerados.size(), 1u) << j.Memo();
  const std::string xml = j.XML();
  EXPECT_EQ(Conta(xml, "nfs"), 1000);
  EXPECT_EQ(Conta(xml, "infoTpServ"), 1000);
  // The rows hold (100 + i).cc and 0.cc with cc = 10 + i % 90: sums in whole cents.
  int64_t bruto = 0, retido = 0;
  for (int i = 0; i < 1000; ++i) {
    bruto += (100 + i) * 100 + 10 + i % 90;
    retido += 10 + i % 90;
  }
  auto reais = [](int64_t centavos) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%lld,%02lld", static_cast<long long>(centavos / 100),
                  static_cast<long long>(centavos % 100));
    return std::string(buf);
  };
  EXPECT_EQ(Campo(xml, "vlrTotalBruto"), reais(bruto));
  EXPECT_EQ(Campo(xml, "vlrTotalBaseRet"), reais(bruto));
  EXPECT_EQ(Campo(xml, "vlrTotalRetPrinc"), reais(retido));
  const auto& ev = j.f->ZIVuReinf1.Eventos().ReinfEventos.R2010()[0].evtServTom;
  bool alerta = false;
  for (const auto& a : ev.Gerador.ListaDeAlertas) alerta |= a.find("nfs") != std::string::npos;
  EXPECT_TRUE(alerta);
}

}  // namespace
