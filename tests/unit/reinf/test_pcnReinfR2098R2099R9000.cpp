// R-2098, R-2099 and R-9000: golden documents, R-2099's branches by version and period, and
// R-9000's signing through the XML setter.
#include <gtest/gtest.h>

#include <string>

#include "ReinfTesteDono.h"
#include "ZIVuDFeException.h"
#include "pcnReinfR2098.h"
#include "pcnReinfR2099.h"
#include "pcnReinfR9000.h"

using reinf_teste::TDonoTeste;

namespace {

// Fixed Id for the golden texts; the R-9000 signing test clears it so the writer builds one.
const std::string kId = "ID1123456780000002021080914300500042";
const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
const std::string kContri = "<ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri>";

template <class E>
void Cabecalho(E& e, const std::string& perApur) {
  e.Id = kId;
  e.ideEvento.perApur = perApur;
  e.ideEvento.ProcEmi = peAplicEmpregador;
  e.ideEvento.VerProc = "1.0";
  e.ideContri.TpInsc = tiCNPJ;
  e.ideContri.NrInsc = "12345678000195";
}

TEST(R2098, SoCabecalhosSemIndRetif) {
  TDonoTeste dono;
  TevtReabreEvPer e(&dono);
  Cabecalho(e, "2021-05");
  // Set only to show that R-2098 drops it: the expected ideEvento has neither indRetif nor
  // nrRecibo.
  e.ideEvento.NrRecibo = "1-00-1234-2105-1";  // an original event never writes it
  ASSERT_TRUE(e.GerarXML());
  EXPECT_EQ(e.XML(), kDecl +
                         "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtReabreEvPer/v1_04_00\">"
                         "<evtReabreEvPer id=\"" +
                         kId +
                         "\"><ideEvento><perApur>2021-05</perApur><tpAmb>2</tpAmb>"
                         "<procEmi>1</procEmi><verProc>1.0</verProc></ideEvento>" +
                         kContri + "</evtReabreEvPer></Reinf>");
  EXPECT_EQ(reinf_teste::ErrosNoSchema(e, "evtReabreEvPer"), "");
}

TEST(R2099, DocumentoCompleto) {
  TDonoTeste dono;
  dono.versaoDF = v1_05_01;
  TevtFechaEvPer e(&dono);
  Cabecalho(e, "2021-05");
  // ideRespInf is written because both nmResp and cpfResp are filled, as ResponsavelSoComNomeECPF
  // checks.
  e.ideRespInf.nmResp = "Ana";
  e.ideRespInf.cpfResp = "12345678909";
  e.ideRespInf.email = "ana@empresa.com.br";
  // tpSim is written as "S" and tpNao as "N".
  e.infoFech.evtServTm = tpSim;
  e.infoFech.evtServPr = tpNao;
  e.infoFech.evtAssDespRec = tpNao;
  e.infoFech.evtAssDespRep = tpNao;
  e.infoFech.evtComProd = tpNao;
  e.infoFech.evtCPRB = tpNao;
  e.infoFech.evtAquis = tpSim;
  ASSERT_TRUE(e.GerarXML());
  EXPECT_EQ(e.XML(),
            kDecl +
                "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtFechamento/v1_05_01\">"
                "<evtFechaEvPer id=\"" +
                kId +
                "\"><ideEvento><perApur>2021-05</perApur><tpAmb>2</tpAmb>"
                "<procEmi>1</procEmi><verProc>1.0</verProc></ideEvento>" +
                kContri +
                "<ideRespInf><nmResp>Ana</nmResp><cpfResp>12345678909</cpfResp>"
                "<email>ana@empresa.com.br</email></ideRespInf>"
                "<infoFech><evtServTm>S</evtServTm><evtServPr>N</evtServPr><evtAssDespRec>N</evtAssDespRec>"
                "<evtAssDespRep>N</evtAssDespRep><evtComProd>N</evtComProd><evtCPRB>N</evtCPRB>"
                "<evtAquis>S</evtAquis></infoFech></evtFechaEvPer></Reinf>");
  EXPECT_EQ(reinf_teste::ErrosNoSchema(e, "evtFechaEvPer"), "");
}

// The tail of infoFech after evtCPRB, by layout version and period.
TEST(R2099, InfoFechPorVersaoEPeriodo) {
  // Each case holds the layout version, the period, compSemMovto, and the exact text expected
  // between evtCPRB and the closing infoFech.
  struct Caso {
    TVersaoReinf versao;
    std::string perApur, compSemMovto, cauda;
  } casos[] = {
      {v1_04_00, "2018-10", "2018-09", "<evtPgtos>N</evtPgtos><compSemMovto>2018-09</compSemMovto>"},
      {v1_04_00, "2018-10", "", "<evtPgtos>N</evtPgtos>"},
      {v1_04_00, "2018-11", "2018-09", ""},
      {v1_04_00, "2021-05", "", ""},
      {v1_05_00, "2018-10", "", "<evtAquis>N</evtAquis><evtPgtos>N</evtPgtos>"},
      {v1_05_01, "2018-10", "2018-01",
       "<evtAquis>N</evtAquis><evtPgtos>N</evtPgtos><compSemMovto>2018-01</compSemMovto>"},
      {v1_05_01, "2018-11", "", "<evtAquis>N</evtAquis>"},
      {v1_02_00, "2017-12", "", "<evtPgtos>N</evtPgtos>"},
      // Up to 1.03.02 the schema asks for evtPgtos in every period.
      {v1_02_00, "2021-05", "", "<evtPgtos>N</evtPgtos>"},
      {v1_03_02, "2021-05", "2018-09", "<evtPgtos>N</evtPgtos>"},
  };
  // By the table, 1.04.00 writes evtPgtos only up to 2018-10, and compSemMovto only next to it and
  // only when filled, so 2018-11 drops both. 1.05.x puts evtAquis before them. 1.02.00 and 1.03.02
  // write evtPgtos in every period but leave compSemMovto out for 2021-05.
  for (const auto& c : casos) {
    TDonoTeste dono;
    dono.versaoDF = c.versao;
    TevtFechaEvPer e(&dono);
    Cabecalho(e, c.perApur);
    // Positional aggregate initialization puts the string in TinfoFech's eighth member, so this
    // line depends on the declaration order of its nine members.
    e.infoFech = TinfoFech{tpNao, tpNao, tpNao, tpNao, tpNao, tpNao, tpNao, c.compSemMovto, tpNao};
    // The return value is not checked here; only the written text is compared.
    e.GerarXML();
    EXPECT_NE(e.XML().find("<evtCPRB>N</evtCPRB>" + c.cauda + "</infoFech>"), std::string::npos)
        << VersaoReinfToStr(c.versao) << " " << c.perApur << "\n"
        << e.XML();
  }
}

TEST(R2099, EvtPgtosIsNUnlessTheClosingSaysOtherwise) {
  TDonoTeste dono;
  // infoFech keeps its default values, and under 1.03.00 evtPgtos N must be the last element of
  // infoFech.
  dono.versaoDF = v1_03_00;
  TevtFechaEvPer e(&dono);
  Cabecalho(e, "2021-05");
  e.GerarXML();
  EXPECT_NE(e.XML().find("<evtPgtos>N</evtPgtos></infoFech>"), std::string::npos) << e.XML();
}

TEST(R2099, ResponsavelSoComNomeECPF) {
  // Each tuple holds the name, the CPF, and whether ideRespInf must appear. With only one of the
  // two filled, the group is left out even though telefone is always set.
  for (auto [nome, cpf, escrito] : {std::tuple{"Ana", "", false}, std::tuple{"", "12345678909", false},
                                    std::tuple{"Ana", "12345678909", true}}) {
    TDonoTeste dono;
    TevtFechaEvPer e(&dono);
    Cabecalho(e, "2021-05");
    e.ideRespInf.nmResp = nome;
    e.ideRespInf.cpfResp = cpf;
    e.ideRespInf.telefone = "1133334444";
    e.GerarXML();
    EXPECT_EQ(e.XML().find("ideRespInf") != std::string::npos, escrito) << nome << "/" << cpf;
    // When written, the group sits right after ideContri; otherwise infoFech follows ideContri
    // directly.
    EXPECT_NE(e.XML().find(kContri + (escrito ? "<ideRespInf>" : "<infoFech>")), std::string::npos);
  }
}

// Fills an exclusion of an R-2010 receipt. The expected ideEvento has no indRetif or perApur; the
// period goes in infoExclusao instead.
void PreencherR9000(TevtExclusao& e) {
  e.Id = kId;
  e.ideEvento.ProcEmi = peAplicEmpregador;
  e.ideEvento.VerProc = "1.0";
  e.ideContri.TpInsc = tiCNPJ;
  e.ideContri.NrInsc = "12345678000195";
  e.infoExclusao.tpEvento = "R-2010";
  e.infoExclusao.nrRecEvt = "1-00-1234-2105-1";
  e.infoExclusao.perApur = "2021-05";
}

TEST(R9000, GerarAssinaEValidaPeloSetterXML) {
  TDonoTeste dono;
  std::string entregue, docElement, infElement;
  // The hook sees what reaches the signer and leaves it unchanged, so the signer signs.
  dono.SSL().AntesDeAssinar = [&](std::string& xml, const std::string& doc, const std::string& inf,
                                  const std::string&, const std::string&, const std::string&) {
    entregue = xml;
    docElement = doc;
    infElement = inf;
  };
  TevtExclusao e(&dono);
  PreencherR9000(e);
  // With Id empty and Sequencial set, GerarXML builds the Id itself. That is why the expected text
  // below reads e.Id after generation.
  e.Id.clear();
  e.Sequencial = 123456;
  ASSERT_TRUE(e.GerarXML());

  EXPECT_EQ(
      entregue,
      kDecl +
          "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtExclusao/v1_04_00\"><evtExclusao id=\"" +
          e.Id + "\"><ideEvento><tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>1.0</verProc></ideEvento>" +
          kContri +
          "<infoExclusao><tpEvento>R-2010</tpEvento><nrRecEvt>1-00-1234-2105-1</nrRecEvt><perApur>2021-05"
          "</perApur></infoExclusao></evtExclusao></Reinf>");
  EXPECT_EQ(docElement, "Reinf");
  EXPECT_EQ(infElement, "evtExclusao");
  // The built Id has 36 characters, and its last five come from Sequencial: 123456 gives "23456".
  EXPECT_EQ(e.Id.size(), 36u);
  EXPECT_EQ(e.Id.substr(31), "23456");
  // Signed (the signature follows the event element), stored, and valid.
  EXPECT_EQ(e.XML(), e.XMLAssinado);
  EXPECT_NE(e.XML().find("</evtExclusao><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">"),
            std::string::npos);
  std::string msg;
  // The signature is verified for the evtExclusao element, with "id" in lower case as the
  // reference attribute.
  EXPECT_TRUE(dono.SSL().VerificarAssinatura(e.XML(), msg, "evtExclusao", "", "", "", "id")) << msg;
  EXPECT_TRUE(
      reinf_teste::ValidarXSD(e.XML(), reinf_teste::PastaSchemas() + "/evtExclusao-v1_04_00.xsd", msg))
      << msg;
}

TEST(R9000, ErroNaoLevaPrefixoID) {
  TDonoTeste dono;
  // With a PFX path that does not exist, signing fails inside GerarXML, which throws instead of
  // returning false.
  dono.SSL().SetArquivoPFX("/nao/existe.pfx");
  TevtExclusao e(&dono);
  PreencherR9000(e);
  try {
    e.GerarXML();
    FAIL() << "esperava erro";
  } catch (const EZIVuDFeException& ex) {
    // The message must match exactly, with nothing added before the file error.
    EXPECT_STREQ(ex.what(), "Arquivo: /nao/existe.pfx não encontrado");
  }
}

TEST(R9000, DocumentoInvalidoFalhaNaValidacaoDoSetter) {
  TDonoTeste dono;
  TevtExclusao e(&dono);
  PreencherR9000(e);
  e.infoExclusao.perApur = "2021-5";  // six characters: size alert, and the schema refuses it
  try {
    e.GerarXML();
    FAIL() << "esperava erro";
  } catch (const EZIVuReinfException& ex) {
    const std::string msg = ex.what();
    // rfind with position 0 checks that the message starts with this text. The schema errors
    // follow the CRLF, and one of them must name perApur.
    EXPECT_EQ(msg.rfind("Falha na validação dos dados do evento: evtExclusao-v1_04_00\r\n", 0), 0u) << msg;
    EXPECT_NE(msg.find("perApur"), std::string::npos) << msg;
  }
  bool alerta = false;
  // The alerts survive the exception: the size alert for perApur is still in the list after
  // GerarXML has thrown.
  for (const auto& l : e.Gerador.ListaDeAlertas)
    alerta |= l.find("perApur") != std::string::npos &&
              l.find("Tamanho menor que o mínimo permitido") != std::string::npos;
  EXPECT_TRUE(alerta);
}

}  // namespace
