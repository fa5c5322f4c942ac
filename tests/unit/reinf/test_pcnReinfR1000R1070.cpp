// R-1000 and R-1070: golden documents with a fixed Id, and the rules that change the document.
#include <gtest/gtest.h>

#include <string>

#include "ReinfTesteDono.h"
#include "ZIVuDFeDateTime.h"
#include "pcnReinfR1000.h"
#include "pcnReinfR1070.h"

using reinf_teste::TDonoTeste;

namespace {

// A fixed Id makes the golden documents exact. The CPF test clears it so that the generator builds
// one instead.
const std::string kId = "ID1123456780000002021080914300500042";
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Builds the declaration plus the Reinf root, with the namespace made from the schema name and
// version. For example, Raiz("evtTabProcesso", "1_04_00") ends in
// "/schemas/evtTabProcesso/v1_04_00\">".
std::string Raiz(const std::string& nome, const std::string& versao) {
  return kDecl + "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/" + nome + "/v" + versao + "\">";
}

void PreencherR1000(TevtInfoContri& e, TTipoOperacao modo) {
  e.Id = kId;
  e.ModoLancamento = modo;
  e.ideEvento.ProcEmi = peAplicEmpregador;
  e.ideEvento.VerProc = "1.0";
  e.ideContri.TpInsc = tiCNPJ;
  e.ideContri.NrInsc = "12345678000195";
  e.infoContribuinte.idePeriodo.IniValid = "2021-01";
  // An exclusion returns before infoCadastro() is touched. The exclusion test relies on this,
  // since it expects infoCadastroInst() to stay false.
  if (modo == toExclusao) return;
  auto& cad = e.infoContribuinte.infoCadastro();
  cad.ClassTrib = ct99;
  cad.indEscrituracao = ieObrig;
  cad.indDesoneracao = idNaoAplic;
  cad.indAcordoIsenMulta = aiSemAcordo;
  cad.indSitPJ = spNormal;
  // Accents are written without their marks ("Jose da Conceicao"), and the '&' in the company name
  // is written as "&amp;".
  cad.Contato.NmCtt = "José da Conceição";
  cad.Contato.CpfCtt = "12345678909";
  cad.Contato.FoneFixo = "1133334444";
  cad.Contato.Email = "jose@empresa.com.br";
  auto& sh = cad.SoftwareHouse.New();
  sh.CnpjSoftHouse = "11222333000181";
  sh.NmRazao = "Sistemas & Cia Ltda";
  sh.NmCont = "Maria";
  sh.Telefone = "1144445555";
}

// This is shared by the R-1000 and R-1070 golden documents. tpAmb 2 comes from the test owner, not
// from the filling. The CNPJ "12345678000195" is written as its root "12345678".
const std::string kIdeR1000 =
    "<ideEvento><tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>1.0</verProc></ideEvento>"
    "<ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri>";

// No version is set on the owner, so the document uses 1_04_00. The test also checks that the
// signer's namespace and the event's VersaoDF follow that version.
TEST(R1000, InclusaoDocumentoCompleto) {
  TDonoTeste dono;
  TevtInfoContri e(&dono);
  PreencherR1000(e, toInclusao);
  ASSERT_TRUE(e.GerarXML());
  EXPECT_EQ(
      e.XML(),
      Raiz("evtInfoContribuinte", "1_04_00") + "<evtInfoContri id=\"" + kId + "\">" + kIdeR1000 +
          "<infoContri><inclusao><idePeriodo><iniValid>2021-01</iniValid></idePeriodo><infoCadastro>"
          "<classTrib>99</classTrib><indEscrituracao>1</indEscrituracao><indDesoneracao>0</indDesoneracao>"
          "<indAcordoIsenMulta>0</indAcordoIsenMulta><indSitPJ>0</indSitPJ>"
          "<contato><nmCtt>Jose da Conceicao</nmCtt><cpfCtt>12345678909</cpfCtt>"
          "<foneFixo>1133334444</foneFixo><email>jose@empresa.com.br</email></contato>"
          "<softHouse><cnpjSoftHouse>11222333000181</cnpjSoftHouse><nmRazao>Sistemas &amp; Cia Ltda</nmRazao>"
          "<nmCont>Maria</nmCont><telefone>1144445555</telefone></softHouse>"
          "</infoCadastro></inclusao></infoContri></evtInfoContri></Reinf>");
  EXPECT_EQ(reinf_teste::ErrosNoSchema(e, "evtInfoContri"), "");
  EXPECT_EQ(dono.SSL().NameSpaceURI, "http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/v1_04_00");
  EXPECT_EQ(e.VersaoDF, v1_04_00);
  EXPECT_TRUE(e.Alertas.empty());
}

TEST(R1000, ExclusaoTemSoIdePeriodoENaoCriaInfoCadastro) {
  TDonoTeste dono;
  TevtInfoContri e(&dono);
  PreencherR1000(e, toExclusao);
  e.infoContribuinte.idePeriodo.FimValid = "2021-12";
  ASSERT_TRUE(e.GerarXML());
  EXPECT_EQ(e.XML(),
            Raiz("evtInfoContribuinte", "1_04_00") + "<evtInfoContri id=\"" + kId + "\">" + kIdeR1000 +
                "<infoContri><exclusao><idePeriodo><iniValid>2021-01</iniValid><fimValid>2021-12</fimValid>"
                "</idePeriodo></exclusao></infoContri></evtInfoContri></Reinf>");
  EXPECT_EQ(reinf_teste::ErrosNoSchema(e, "evtInfoContri"), "");
  EXPECT_FALSE(e.infoContribuinte.infoCadastroInst());
}

// novaValidade is written only when its accessor has been called. An untouched one leaves no
// trace, while one that was created but left empty still writes "<iniValid/>".
TEST(R1000, AlteracaoEscreveNovaValidadeSoQuandoCriada) {
  TDonoTeste dono;
  TevtInfoContri sem(&dono);
  PreencherR1000(sem, toAlteracao);
  sem.GerarXML();
  EXPECT_NE(sem.XML().find("<alteracao><idePeriodo>"), std::string::npos);
  EXPECT_EQ(sem.XML().find("novaValidade"), std::string::npos);

  TevtInfoContri com(&dono);
  PreencherR1000(com, toAlteracao);
  com.infoContribuinte.novaValidade();  // created, left empty
  com.GerarXML();
  EXPECT_NE(com.XML().find("</infoCadastro><novaValidade><iniValid/></novaValidade></alteracao>"),
            std::string::npos);

  // A new validity is written only for an alteration.
  TevtInfoContri inc(&dono);
  // In an inclusion, a filled novaValidade is ignored.
  PreencherR1000(inc, toInclusao);
  inc.infoContribuinte.novaValidade().IniValid = "2022-01";
  inc.GerarXML();
  EXPECT_EQ(inc.XML().find("novaValidade"), std::string::npos);
}

TEST(R1000, InscricaoPorCPFSemIndSitPJ) {
  TDonoTeste dono;
  TevtInfoContri e(&dono);
  PreencherR1000(e, toInclusao);
  // With the Id cleared, GerarXML builds one from the Sequencial and the registration. For a CPF,
  // the first 17 characters are "ID2", then the CPF's first eight digits padded with six zeros.
  e.Id.clear();
  e.Sequencial = 7;
  e.ideContri.TpInsc = tiCPF;
  e.ideContri.NrInsc = "12345678909";
  e.GerarXML();
  EXPECT_EQ(e.Id.substr(0, 17), "ID212345678000000");
  EXPECT_NE(e.XML().find("<ideContri><tpInsc>2</tpInsc><nrInsc>12345678909</nrInsc></ideContri>"),
            std::string::npos);
  // indSitPJ is left out when the registration is a CPF, even though PreencherR1000 sets it.
  EXPECT_EQ(e.XML().find("indSitPJ"), std::string::npos);
}

// For a public body, nrInsc keeps all 14 digits and infoEFR follows softHouse. With the default
// owner, infoEFR is not written.
TEST(R1000, OrgaoPublicoEscreveInscricaoCompletaEInfoEFR) {
  TDonoTeste dono;
  dono.tipoContribuinte = tcOrgaoPublico;
  TevtInfoContri e(&dono);
  PreencherR1000(e, toInclusao);
  e.infoContribuinte.infoCadastro().infoEFR.ideEFR = tpSim;
  e.GerarXML();
  EXPECT_NE(e.XML().find("<nrInsc>12345678000195</nrInsc>"), std::string::npos);
  EXPECT_NE(e.XML().find("</softHouse><infoEFR><ideEFR>S</ideEFR></infoEFR></infoCadastro>"),
            std::string::npos);

  TDonoTeste pj;
  TevtInfoContri e2(&pj);
  PreencherR1000(e2, toInclusao);
  e2.GerarXML();
  EXPECT_EQ(e2.XML().find("infoEFR"), std::string::npos);
}

TEST(R1000, SoftwareHousesAcimaDe99GeramAlertaMasSaoTodasEscritas) {
  TDonoTeste dono;
  // The values 0, 99 and 100 bracket the maximum of 99. Every software house is written in each
  // case, but only 100 raises the alert.
  for (int n : {0, 99, 100}) {
    TevtInfoContri e(&dono);
    PreencherR1000(e, toInclusao);
    auto& lista = e.infoContribuinte.infoCadastro().SoftwareHouse;
    lista.Clear();
    for (int i = 0; i < n; ++i) {
      auto& sh = lista.New();
      sh.CnpjSoftHouse = "11222333000181";
      sh.NmRazao = "SH";
      sh.NmCont = "C";
    }
    e.GerarXML();
    std::size_t escritas = 0;
    // The search resumes at p + 1, so each "<softHouse>" is counted once.
    for (auto p = e.XML().find("<softHouse>"); p != std::string::npos; p = e.XML().find("<softHouse>", p + 1))
      ++escritas;
    EXPECT_EQ(escritas, static_cast<std::size_t>(n));
    bool alerta = false;
    for (const auto& linha : e.Gerador.ListaDeAlertas)
      if (linha.find(
              "softHouse(Lista de Software House) - Número de ocorrências maior que o máximo permitido - "
              "Máximo 99") != std::string::npos)
        alerta = true;
    EXPECT_EQ(alerta, n > 99) << n;
  }
}

// The judicial court data is filled for every type. The administrative test shows that the writer
// drops dadosProcJud when tpProc is administrative.
void PreencherR1070(TevtTabProcesso& e, TTipoOperacao modo, TtpProc tipo) {
  e.Id = kId;
  e.ModoLancamento = modo;
  e.ideEvento.ProcEmi = peAplicEmpregador;
  e.ideEvento.VerProc = "1.0";
  e.ideContri.TpInsc = tiCNPJ;
  e.ideContri.NrInsc = "12345678000195";
  auto& p = e.infoProcesso.ideProcesso;
  p.tpProc = tipo;
  p.nrProc = "00012345620214036100";
  p.IniValid = "2021-01";
  p.indAutoria = taContribuinte;
  auto& s = p.infoSusp.New();
  s.codSusp = "123";
  s.indSusp = siLiminarMandadoSeguranca;
  s.dtDecisao = EncodeDateTime(2021, 2, 15);
  s.indDeposito = tpNao;
  p.DadosProcJud.UfVara = "SP";
  p.DadosProcJud.codMunic = 3550308;
  p.DadosProcJud.idVara = "7";
}

// idVara "7" is zero-padded to 2 digits in 1.03.02 ("07") and to 4 digits from 1.04.00 on
// ("0007"). codSusp "123" is padded to 14 digits in every version.
TEST(R1070, ProcessoJudicialDocumentoCompletoComIdVaraPorVersao) {
  struct Caso {
    TVersaoReinf versao;
    std::string texto, idVara;
  } casos[] = {{v1_03_02, "1_03_02", "07"}, {v1_04_00, "1_04_00", "0007"}, {v1_05_01, "1_05_01", "0007"}};
  for (const auto& c : casos) {
    TDonoTeste dono;
    dono.versaoDF = c.versao;
    TevtTabProcesso e(&dono);
    PreencherR1070(e, toInclusao, tpJudicial);
    ASSERT_TRUE(e.GerarXML());
    EXPECT_EQ(
        e.XML(),
        Raiz("evtTabProcesso", c.texto) + "<evtTabProcesso id=\"" + kId + "\">" + kIdeR1000 +
            "<infoProcesso><inclusao><ideProcesso><tpProc>2</tpProc><nrProc>00012345620214036100</nrProc>"
            "<iniValid>2021-01</iniValid><indAutoria>1</indAutoria>"
            "<infoSusp><codSusp>00000000000123</codSusp><indSusp>01</indSusp><dtDecisao>2021-02-15</"
            "dtDecisao>"
            "<indDeposito>N</indDeposito></infoSusp>"
            "<dadosProcJud><ufVara>SP</ufVara><codMunic>3550308</codMunic><idVara>" +
            c.idVara +
            "</idVara></dadosProcJud></ideProcesso></inclusao></infoProcesso></evtTabProcesso></Reinf>")
        << c.texto;
    EXPECT_EQ(reinf_teste::ErrosNoSchema(e, "evtTabProcesso"), "") << c.texto;
  }
}

TEST(R1070, AdministrativoNaoTemDadosProcJud) {
  TDonoTeste dono;
  TevtTabProcesso e(&dono);
  PreencherR1070(e, toInclusao, tpAdministrativo);
  e.GerarXML();
  EXPECT_EQ(e.XML().find("dadosProcJud"), std::string::npos);
  EXPECT_NE(e.XML().find("<tpProc>1</tpProc>"), std::string::npos);
}

// codSusp is trimmed and zero-padded to 14 digits when it reads as a number above zero: " 42 "
// becomes "00000000000042". Empty, "0" and non-numeric text such as "12a" leave the element out,
// so infoSusp starts at indSusp.
TEST(R1070, CodSuspSoQuandoNumeroMaiorQueZero) {
  struct Caso {
    std::string codSusp, escrito;  // escrito empty: no codSusp element
  } casos[] = {{"123", "00000000000123"},
               {" 42 ", "00000000000042"},
               {"12345678901234", "12345678901234"},  // 14 digits: beyond 32 bits, still a code
               {"", ""},
               {"0", ""},
               {"abc", ""},
               {"12a", ""}};
  for (const auto& c : casos) {
    TDonoTeste dono;
    TevtTabProcesso e(&dono);
    PreencherR1070(e, toInclusao, tpAdministrativo);
    e.infoProcesso.ideProcesso.infoSusp[0].codSusp = c.codSusp;
    e.GerarXML();
    if (c.escrito.empty())
      EXPECT_NE(e.XML().find("<infoSusp><indSusp>"), std::string::npos) << c.codSusp;
    else
      EXPECT_NE(e.XML().find("<infoSusp><codSusp>" + c.escrito + "</codSusp><indSusp>"), std::string::npos)
          << c.codSusp;
  }
}

// A code longer than its width is written whole with the generator's alert, so the schema refuses
// it: a cut code would pass as another process's.
TEST(R1070, CodSuspEIdVaraLongosSaoEscritosInteirosComAlerta) {
  // Both codes are longer than 14 digits, and idVara "12345" is longer than 4. Each field is
  // written whole with one alert, which makes exactly 2 alerts per run.
  for (const std::string codSusp : {"123456789012345", "1234567890123456789012"}) {
    TDonoTeste dono;
    dono.versaoDF = v1_05_01;
    TevtTabProcesso e(&dono);
    PreencherR1070(e, toInclusao, tpJudicial);
    e.infoProcesso.ideProcesso.infoSusp[0].codSusp = codSusp;
    e.infoProcesso.ideProcesso.DadosProcJud.idVara = "12345";
    e.GerarXML();
    EXPECT_NE(e.XML().find("<codSusp>" + codSusp + "</codSusp>"), std::string::npos) << e.XML();
    EXPECT_NE(e.XML().find("<idVara>12345</idVara>"), std::string::npos) << e.XML();
    int alertas = 0;
    for (const auto& l : e.Gerador.ListaDeAlertas)
      alertas += l.find("codSusp") != std::string::npos || l.find("idVara") != std::string::npos;
    EXPECT_EQ(alertas, 2);
    std::string msg;
    // The XSD check reads XMLAssinado, so the event is signed first.
    e.Assinar(e.XML(), "evtTabProcesso");
    EXPECT_FALSE(reinf_teste::ValidarXSD(e.XMLAssinado,
                                         reinf_teste::PastaSchemas() + "/evtTabProcesso-v1_05_01.xsd", msg));
  }
}

// In layout 1.02.00, an alteration writes indAutoria before iniValid. From 1.03.00 on it comes
// after.
TEST(R1070, AlteracaoNoLeiaute1_02_00TemIndAutoriaAntesDaValidade) {
  TDonoTeste dono;
  dono.versaoDF = v1_02_00;
  TevtTabProcesso e(&dono);
  PreencherR1070(e, toAlteracao, tpJudicial);
  e.GerarXML();
  EXPECT_NE(e.XML().find(
                "<nrProc>00012345620214036100</nrProc><indAutoria>1</indAutoria><iniValid>2021-01</iniValid>"
                "<infoSusp>"),
            std::string::npos)
      << e.XML();
  // The same owner is reused with a new version. Only the event built afterwards is checked
  // against it.
  dono.versaoDF = v1_03_00;
  TevtTabProcesso depois(&dono);
  PreencherR1070(depois, toAlteracao, tpJudicial);
  depois.GerarXML();
  EXPECT_NE(depois.XML().find("<iniValid>2021-01</iniValid><indAutoria>1</indAutoria>"), std::string::npos);
}

TEST(R1070, ExclusaoEscreveSoAIdentificacaoDoProcesso) {
  TDonoTeste dono;
  TevtTabProcesso e(&dono);
  PreencherR1070(e, toExclusao, tpJudicial);
  e.infoProcesso.ideProcesso.FimValid = "2021-06";
  e.GerarXML();
  EXPECT_EQ(e.XML(),
            Raiz("evtTabProcesso", "1_04_00") + "<evtTabProcesso id=\"" + kId + "\">" + kIdeR1000 +
                "<infoProcesso><exclusao><ideProcesso><tpProc>2</tpProc><nrProc>00012345620214036100</nrProc>"
                "<iniValid>2021-01</iniValid><fimValid>2021-06</fimValid></ideProcesso></exclusao>"
                "</infoProcesso></evtTabProcesso></Reinf>");
  EXPECT_EQ(reinf_teste::ErrosNoSchema(e, "evtTabProcesso"), "");
}

TEST(R1070, AlteracaoComNovaValidadeDepoisDeIdeProcesso) {
  TDonoTeste dono;
  TevtTabProcesso e(&dono);
  PreencherR1070(e, toAlteracao, tpAdministrativo);
  e.infoProcesso.novaValidade().IniValid = "2022-01";
  e.GerarXML();
  EXPECT_NE(
      e.XML().find("</ideProcesso><novaValidade><iniValid>2022-01</iniValid></novaValidade></alteracao>"),
      std::string::npos);
}

// One suspension from PreencherR1070 plus 50 more makes 51, one above the maximum of 50, so the
// alert is expected.
TEST(R1070, MaisDe50SuspensoesGeramAlerta) {
  TDonoTeste dono;
  TevtTabProcesso e(&dono);
  PreencherR1070(e, toInclusao, tpAdministrativo);
  for (int i = 0; i < 50; ++i)
    e.infoProcesso.ideProcesso.infoSusp.New().dtDecisao = EncodeDateTime(2021, 1, 1);
  e.GerarXML();
  ASSERT_FALSE(e.Gerador.ListaDeAlertas.empty());
  bool achou = false;
  for (const auto& l : e.Gerador.ListaDeAlertas)
    achou |= l.find(
                 "infoSusp(Lista de Informações de Suspensão) - Número de ocorrências maior que o máximo "
                 "permitido - Máximo 50") != std::string::npos;
  EXPECT_TRUE(achou);
}

}  // namespace
