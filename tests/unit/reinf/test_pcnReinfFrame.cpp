// The common event frame: the Id, the header writers seen through the events, error wrapping,
// the schema file rule, the lists and container, saving, and the batch document.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "ArquivosTeste.h"
#include "PastaTemporaria.h"
#include "ReinfTesteDono.h"
#include "ZIVuDFeDateTime.h"
#include "ZIVuDFeException.h"
#include "ZIVuReinfEventos.h"
#include "ZIVuReinfLoteEventos.h"
#include "pcnEventosReinf.h"
#include "pcnReinfR1000.h"
#include "pcnReinfR2098.h"
#include "pcnReinfR2099.h"
#include "pcnReinfR9000.h"

using reinf_teste::TDonoTeste;
namespace fs = std::filesystem;

namespace {

// A fixed emission moment, so every Id carries the same 14 digits, 20210809143005.
TDateTime Emissao() {
  return EncodeDateTime(2021, 8, 9, 14, 30, 5);
}

// As the cases show, the 36 characters of the Id are "ID", the inscription kind (1 or 2), 14
// inscription digits, 14 date-time digits and 5 sequence digits. For example, "ID1" +
// "12345678000000" + "20210809143005" + "00042" is 3+14+14+5 = 36.
TEST(GerarChaveReinf, FormaDoIdPorTipoDeContribuinte) {
  struct Caso {
    TContribuinte contribuinte;
    std::string cnpjf;
    int32_t seq;
    std::string id;
  } casos[] = {
      // company: CNPJ root + zeros
      {tcPessoaJuridica, "12345678000195", 42, "ID1123456780000002021080914300500042"},
      // public body and person: the whole number
      {tcOrgaoPublico, "12345678000195", 42, "ID1123456780001952021080914300500042"},
      {tcPessoaFisica, "12345678909", 1, "ID2123456789090002021080914300500001"},
      // a CPF in a company configuration: first 8 digits + 6 zeros, kind 2
      {tcPessoaJuridica, "12345678909", 42, "ID2123456780000002021080914300500042"},
      // only the last five digits of the sequence
      {tcPessoaJuridica, "12345678000195", 123456, "ID1123456780000002021080914300523456"},
      {tcPessoaJuridica, "12345678000195", 99999, "ID1123456780000002021080914300599999"},
  };
  // A new owner for each case, because tipoContribuinte changes from row to row.
  for (const auto& c : casos) {
    TDonoTeste dono;
    dono.tipoContribuinte = c.contribuinte;
    TevtReabreEvPer e(&dono);
    // The call both returns the Id and stores it in e.Id.
    EXPECT_EQ(e.GerarChaveReinf(Emissao(), c.cnpjf, c.seq), c.id) << c.cnpjf << " " << c.seq;
    EXPECT_EQ(e.Id, c.id);
    // The official schema takes the Id: an R-2098 carrying it is valid.
    e.ideEvento.perApur = "2021-08";
    e.ideEvento.ProcEmi = peAplicEmpregador;
    e.ideEvento.VerProc = "1.0";
    e.ideContri.TpInsc = tiCNPJ;
    e.ideContri.NrInsc = "12345678000195";
    ASSERT_TRUE(e.GerarXML());
    EXPECT_EQ(reinf_teste::ErrosNoSchema(e, "evtReabreEvPer"), "") << c.id;
  }
}

// Sequence 0 makes the call draw one. The test checks that the Id keeps 36 characters and the
// fixed 31-character prefix, that the drawn value is at most 99998, and that 20 draws are not all
// the same.
TEST(GerarChaveReinf, SequencialZeroSorteiaEIdDe36EhMantido) {
  TDonoTeste dono;
  std::set<std::string> sequencias;
  for (int i = 0; i < 20; ++i) {
    TevtReabreEvPer e(&dono);
    const std::string id = e.GerarChaveReinf(Emissao(), "12345678000195", 0);
    ASSERT_EQ(id.size(), 36u);
    ASSERT_EQ(id.substr(0, 31), "ID11234567800000020210809143005");
    const int seq = std::stoi(id.substr(31));
    EXPECT_LE(seq, 99998);
    sequencias.insert(id.substr(31));
    // Regenerating keeps the Id.
    EXPECT_EQ(e.GerarChaveReinf(EncodeDateTime(2030, 1, 1), "99999999000199", 5), id);
  }
  EXPECT_GT(sequencias.size(), 1u);
}

// Events generated in the same second by the same contributor never share an Id: a batch whose Ids
// repeat is refused whole by the schema (xs:ID) and by the service. 5,000 plain draws from 99,999
// numbers would repeat about a hundred times.
TEST(GerarChaveReinf, SequencialSorteadoNaoRepeteNoMesmoSegundo) {
  // All 5,000 events have the same second and CNPJ, so only the drawn five digits can tell them
  // apart. The set must end up with all 5,000.
  TDonoTeste dono;
  std::set<std::string> ids;
  for (int i = 0; i < 5000; ++i) {
    TevtReabreEvPer e(&dono);
    ids.insert(e.GerarChaveReinf(Emissao(), "12345678000195", 0));
  }
  EXPECT_EQ(ids.size(), 5000u);
}

// The constructor refuses a null owner with this exact message. FAIL is reached only if
// construction succeeds.
TEST(TReinfEvento, DonoNuloRecusado) {
  try {
    TevtReabreEvPer e(nullptr);
    FAIL();
  } catch (const EZIVuReinfException& ex) {
    EXPECT_STREQ(ex.what(), "Parâmetro AZIVuReinf precisa ser do tipo TZIVuReinf.");
  }
}

// The aoLerVersao hook makes generation throw. GerarXML passes the error on with "ID: <Id>\r\n "
// in front of the original text.
TEST(TReinfEvento, ErroDeGeracaoRecebePrefixoID) {
  TDonoTeste dono;
  dono.aoLerVersao = [] { throw EZIVuDFeException("falhou"); };
  TevtReabreEvPer e(&dono);
  e.Id = "ID1123456780000002021080914300500042";
  try {
    e.GerarXML();
    FAIL();
  } catch (const EZIVuDFeException& ex) {
    EXPECT_STREQ(ex.what(), "ID: ID1123456780000002021080914300500042\r\n falhou");
  }
}

// A rectification with NrRecibo set must give an ideEvento that starts with nrRecibo, followed
// directly by perApur.
TEST(TReinfEvento, RetificacaoEscreveNrReciboDepoisDeIndRetif) {
  // R-2099 writes no indRetif; the periodic writer still puts nrRecibo first for a rectification.
  TDonoTeste dono;
  TevtFechaEvPer e(&dono);
  e.ideEvento.perApur = "2021-05";
  e.ideEvento.NrRecibo = "1-00-1234-2105-1";
  e.ideEvento.indRetif = trRetificacao;
  e.ideContri.NrInsc = "12345678000195";
  e.GerarXML();
  EXPECT_NE(e.XML().find("<ideEvento><nrRecibo>1-00-1234-2105-1</nrRecibo><perApur>2021-05</perApur>"),
            std::string::npos);
}

// The period "maio" breaks the schema, so validation must fail. The event is signed first, as in
// the normal order of steps.
TEST(TReinfEvento, ValidacaoComAlertasEMensagemCurtaOuCompleta) {
  for (bool completa : {true, false}) {
    TDonoTeste dono;
    dono.exibirErroSchema = completa;
    TevtReabreEvPer e(&dono);
    e.ideContri.NrInsc = "12345678000195";
    e.ideEvento.perApur = "maio";
    e.GerarXML();
    e.Alertas = "alerta do chamador";
    e.Assinar(e.XML(), "evtReabreEvPer");
    try {
      e.Validar(e.schema);
      FAIL();
    } catch (const EZIVuReinfException& ex) {
      // ErroValidacao holds the fixed heading, the schema name with its version and the caller's
      // Alertas. ErroValidacaoCompleto starts with that text plus "\r\n" and carries more after
      // it. The exception text is the full or the short message, as exibirErroSchema says.
      EXPECT_EQ(e.ErroValidacao,
                "Falha na validação dos dados do evento: evtReabreEvPer-v1_04_00\r\nalerta do chamador");
      EXPECT_EQ(e.ErroValidacaoCompleto.rfind(e.ErroValidacao + "\r\n", 0), 0u);
      EXPECT_GT(e.ErroValidacaoCompleto.size(), e.ErroValidacao.size() + 2);
      EXPECT_EQ(std::string(ex.what()), completa ? e.ErroValidacaoCompleto : e.ErroValidacao);
    }
  }
}

using teste::PastaTemporaria;

// With cryNone the signature is refused with a message that names cryOpenSSL and cryWinCrypt. With
// a crypto library set but xsNone, the message names xsXmlSec and xsLibXml2.
TEST(TReinfEvento, AssinarExigeBibliotecasComSHA256) {
  TDonoTeste dono;
  TevtReabreEvPer e(&dono);
  e.ideContri.NrInsc = "12345678000195";
  e.ideEvento.perApur = "2021-05";
  e.GerarXML();
  dono.SSL().SetSSLCryptLib(cryNone);
  try {
    e.Assinar(e.XML(), "evtReabreEvPer");
    FAIL();
  } catch (const EZIVuReinfException& ex) {
    EXPECT_STREQ(ex.what(),
                 "Necessário DigestMethod Algorithm SHA256. use cryOpenSSL ou cryWinCrypt na propriedade "
                 "SSLCryptLib.");
  }
  dono.SSL().SetSSLCryptLib(cryOpenSSL);
  dono.SSL().SetSSLXmlSignLib(xsNone);
  try {
    e.Assinar(e.XML(), "evtReabreEvPer");
    FAIL();
  } catch (const EZIVuReinfException& ex) {
    EXPECT_STREQ(
        ex.what(),
        "Necessário DigestMethod Algorithm SHA256. use xsXmlSec ou xsLibXml2 na propriedade SSLXmlSignLib.");
  }
}

// An unsigned R-2098 written outside the objects; each test replaces the text VERPROC with its own
// value.
const std::string kR2098Externo =
    "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtReabreEvPer/v1_04_00\">"
    "<evtReabreEvPer id=\"ID1123456780000002021080914300500042\"><ideEvento><perApur>2021-05</perApur>"
    "<tpAmb>2</tpAmb><procEmi>1</procEmi><verProc>VERPROC</verProc></ideEvento>"
    "<ideContri><tpInsc>1</tpInsc><nrInsc>12345678</nrInsc></ideContri></evtReabreEvPer></Reinf>";

// SetXML signs a document that is not yet signed. The event kind comes from the text, not from the
// object, so an R-1000 object takes an R-2098. The Id is read from the id attribute, and the
// Signature follows the closing event tag.
TEST(TReinfEvento, SetterXMLAssinaDocumentoDeForaEPegaOId) {
  TDonoTeste dono;
  // The kind comes from the text: an R-2098 document given to an R-1000 object.
  TevtInfoContri e(&dono);
  std::string doc = kR2098Externo;
  doc.replace(doc.find("VERPROC"), 7, "1.0");
  e.SetXML(doc);
  EXPECT_EQ(e.Id, "ID1123456780000002021080914300500042");
  EXPECT_NE(e.XML().find("</evtReabreEvPer><Signature"), std::string::npos);
  EXPECT_EQ(e.XML(), e.XMLAssinado);
  std::string msg;
  EXPECT_TRUE(dono.SSL().VerificarAssinatura(e.XML(), msg, "evtReabreEvPer", "", "", "", "id")) << msg;

  // A signed document is only stored.
  TevtInfoContri outro(&dono);
  outro.SetXML(e.XML());
  EXPECT_EQ(outro.XML(), e.XML());
  EXPECT_TRUE(outro.XMLAssinado.empty());
  EXPECT_TRUE(outro.Id.empty());
}

// A document from outside is signed and validated whatever declaration it came with.
TEST(TReinfEvento, SetterXMLAceitaQualquerDeclaracao) {
  std::string doc = kR2098Externo;
  doc.replace(doc.find("VERPROC"), 7, "Versão");
  // Replaces the two UTF-8 bytes of "ã" with the single byte 0xE3, so the ISO-8859-1 row has bytes
  // that match its declaration.
  const std::string latin1 = [&] {
    std::string d = doc;
    d.replace(d.find("Versão"), std::string("Versão").size(), "Vers\xE3o");
    return d;
  }();
  const std::pair<std::string, std::string> casos[] = {
      {"sem declaração", doc},
      {"declaração sem codificação", "<?xml version=\"1.0\"?>" + doc},
      {"aspas simples", "<?xml version='1.0' encoding='utf-8'?>\n" + doc},
      {"marca de ordem de bytes", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + doc},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + latin1},
  };
  // Each form must leave exactly one declaration, the text as UTF-8 "Versão" and a signature that
  // verifies.
  for (const auto& [nome, texto] : casos) {
    SCOPED_TRACE(nome);
    TDonoTeste dono;
    TevtReabreEvPer e(&dono);
    ASSERT_NO_THROW(e.SetXML(texto));
    EXPECT_EQ(e.XML().find("<?xml"), e.XML().rfind("<?xml"));  // one declaration
    EXPECT_NE(e.XML().find("<verProc>Versão</verProc>"), std::string::npos) << e.XML();
    std::string msg;
    EXPECT_TRUE(dono.SSL().VerificarAssinatura(e.XML(), msg, "evtReabreEvPer", "", "", "", "id")) << msg;
  }
  // A UTF-16 declaration is refused with EZIVuReinfException.
  TDonoTeste dono;
  TevtReabreEvPer e(&dono);
  EXPECT_THROW(e.SetXML("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + doc), EZIVuReinfException);
}

// The document declares an external entity that points at a local temporary file. The test accepts
// a thrown error, but the file's text must not appear in XML, XMLAssinado or XMLOriginal.
TEST(TReinfEvento, SetterXMLNaoCarregaEntidadesExternas) {
  const fs::path segredo = fs::temp_directory_path() / ("reinf-segredo-" + std::to_string(::getpid()));
  std::ofstream(segredo) << "CONTEUDO-LOCAL-SECRETO";
  std::string doc = kR2098Externo;
  doc.replace(doc.find("VERPROC"), 7, "&x;");
  doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE Reinf [<!ENTITY x SYSTEM \"file://" +
        segredo.string() + "\">]>" + doc;
  TDonoTeste dono;
  TevtReabreEvPer e(&dono);
  try {
    e.SetXML(doc);
  } catch (const EZIVuDFeException&) {
    // Refusing the document is as good as ignoring the entity; reading the file is not.
  }
  // The file is removed before the checks, so a failing expectation does not leave it behind.
  fs::remove(segredo);
  EXPECT_EQ(e.XML().find("CONTEUDO-LOCAL-SECRETO"), std::string::npos);
  EXPECT_EQ(e.XMLAssinado.find("CONTEUDO-LOCAL-SECRETO"), std::string::npos);
  EXPECT_EQ(e.XMLOriginal.find("CONTEUDO-LOCAL-SECRETO"), std::string::npos);
}

// The file path is the folder, "/", the schema name, "-v", the version and ".xsd". When nome is
// given, it receives the name without the extension.
TEST(ArquivoSchemaEvento, NomePorVersaoEAlternativaDoR2055) {
  const std::string pasta = reinf_teste::PastaSchemas();
  std::string nome;
  EXPECT_EQ(ArquivoSchemaEvento(pasta, schevtTomadorServicos, v1_04_00, &nome),
            pasta + "/evtTomadorServicos-v1_04_00.xsd");
  EXPECT_EQ(nome, "evtTomadorServicos-v1_04_00");
  // The official 1.05.00 package names R-2055 only after its namespace.
  PastaTemporaria so;
  // With only the evt2055-prefixed file present, that file is returned, but nome keeps the base
  // name evtAquisicaoProdRural-v1_05_00.
  std::ofstream(so.Caminho() / "evt2055AquisicaoProdRural-v1_05_00.xsd") << "<x/>";
  EXPECT_EQ(ArquivoSchemaEvento(so.Caminho().string(), schevtAquisicaoProdRural, v1_05_00, &nome),
            (so.Caminho() / "evt2055AquisicaoProdRural-v1_05_00.xsd").string());
  EXPECT_EQ(nome, "evtAquisicaoProdRural-v1_05_00");
  // The base name wins when both exist.
  EXPECT_EQ(ArquivoSchemaEvento(pasta, schevtAquisicaoProdRural, v1_05_01),
            pasta + "/evtAquisicaoProdRural-v1_05_01.xsd");
  // Neither exists: the computed name, so the missing-file message names it.
  EXPECT_EQ(ArquivoSchemaEvento(pasta, schevtAquisicaoProdRural, v1_04_00),
            pasta + "/evtAquisicaoProdRural-v1_04_00.xsd");
  // A folder that ends in "/" gives no doubled separator.
  EXPECT_EQ(ArquivoSchemaEvento(pasta + "/", schevtExclusao, v1_02_00), pasta + "/evtExclusao-v1_02_00.xsd");
}

using teste::LerArquivo;

// The least R-9000 content: header, contributor and the excluded event's kind, receipt and period.
void Cabecalho(TevtExclusao& e) {
  e.ideEvento.ProcEmi = peAplicEmpregador;
  e.ideEvento.VerProc = "1.0";
  e.ideContri.NrInsc = "12345678000195";
  e.infoExclusao.tpEvento = "R-2010";
  e.infoExclusao.nrRecEvt = "1-00-1234-2105-1";
  e.infoExclusao.perApur = "2021-05";
}

// Three events added R-9000, R-2099, R-1000 (and a second R-2099).
void Preencher(TReinfEventos& ev) {
  // Adds the events in the order R-9000, R-2099 twice, then R-1000, which differs from the order
  // they are written in.
  Cabecalho(ev.R9000().New().evtExclusao);
  for (int i = 0; i < 2; ++i) {
    auto& f = ev.R2099().New().evtFechaEvPer;
    f.Sequencial = 10 + i;
    // Layouts before 1.04.00 require evtPgtos, which is written only for periods up to 2018-10.
    f.ideEvento.perApur = "2018-10";
    f.ideEvento.ProcEmi = peAplicEmpregador;
    f.ideEvento.VerProc = "1.0";
    f.ideContri.NrInsc = "12345678000195";
  }
  auto& c = ev.R1000().New().evtInfoContri;
  c.ideEvento.ProcEmi = peAplicEmpregador;
  c.ideEvento.VerProc = "1.0";
  c.ideContri.NrInsc = "12345678000195";
  // An R-1000 in exclusion mode, with only the start of validity set.
  c.ModoLancamento = toExclusao;
  c.infoContribuinte.idePeriodo.IniValid = "2021-01";
}

TEST(TEventos, ListasContamLimpamEGeramEmOrdem) {
  TDonoTeste dono;
  TEventos eventos(&dono);
  EXPECT_EQ(eventos.Count(), 0);
  Preencher(eventos.ReinfEventos);
  // Count adds up all lists: 1 + 2 + 1 = 4.
  EXPECT_EQ(eventos.Count(), 4);
  EXPECT_EQ(eventos.ReinfEventos.R2099().Count(), 2);
  EXPECT_EQ(eventos.ReinfEventos.R2099()[1].TipoEvento, teR2099);
  // A list that was never accessed does not exist, so Lista returns nullptr for it.
  EXPECT_EQ(eventos.ReinfEventos.Lista(teR2010), nullptr);  // never accessed

  eventos.GerarXMLs();
  std::vector<TTipoEvento> ordem;
  eventos.ReinfEventos.ParaCada([&](TTipoEvento t, TReinfEvento& e, int) {
    ordem.push_back(t);
    EXPECT_NE(e.XML().find("<Signature"), std::string::npos);
  });
  // ParaCada visits by kind (R-1000, R-2099, R-2099, R-9000), whatever the order of addition.
  EXPECT_EQ(ordem, (std::vector<TTipoEvento>{teR1000, teR2099, teR2099, teR9000}));
  // Every signature is the real one: it verifies, and covers the event element.
  eventos.ReinfEventos.ParaCada([&](TTipoEvento t, TReinfEvento& e, int) {
    std::string msg;
    EXPECT_TRUE(dono.SSL().VerificarAssinatura(e.XML(), msg, TipoEventoToStrEvento(t), "", "", "", "id"))
        << msg;
    EXPECT_NE(e.XML().find("<Reference URI=\"#" + e.Id + "\">"), std::string::npos);
    // R-9000 was signed by its setter and once more by the run: still one signature.
    const std::string tag = "<Signature xmlns=";
    // Searches for a second Signature element after the first; npos means the event holds only
    // one.
    EXPECT_EQ(e.XML().find(tag, e.XML().find(tag) + 1), std::string::npos);
  });

  // Clear empties every list.
  eventos.Clear();
  EXPECT_EQ(eventos.Count(), 0);
}

// With generation done, SaveToFiles records one entry per event, in the same kind order.
TEST(TEventos, SaveToFilesNomeiaPorIdTipoEPosicao) {
  PastaTemporaria pasta;
  TDonoTeste dono;
  dono.pathSalvar = pasta.Caminho().string();
  TEventos eventos(&dono);
  Preencher(eventos.ReinfEventos);
  eventos.GerarXMLs();
  eventos.SaveToFiles();
  ASSERT_EQ(eventos.Gerados.Count(), 4);

  const auto& f1 = eventos.ReinfEventos.R2099()[1].evtFechaEvPer;
  const auto& g = eventos.Gerados[2];
  EXPECT_EQ(g.TipoEvento, teR2099);
  // The file name is the Id without "ID", the kind and the position in its own list. The second
  // R-2099 is Gerados[2] and ends "-R-2099-1". The file holds the XML plus a newline.
  EXPECT_EQ(g.IdEvento, f1.Id.substr(2));
  EXPECT_EQ(g.PathNome, (pasta.Caminho() / (f1.Id.substr(2) + "-R-2099-1")).string());
  EXPECT_EQ(g.XML, f1.XML());
  EXPECT_EQ(LerArquivo(g.PathNome + ".xml"), f1.XML() + "\n");
  EXPECT_EQ(eventos.Gerados[0].PathNome.substr(eventos.Gerados[0].PathNome.size() - 9), "-R-1000-0");
  EXPECT_EQ(eventos.Gerados[3].PathNome.substr(eventos.Gerados[3].PathNome.size() - 9), "-R-9000-0");

  // Saving again replaces the record of saved files; with Salvar off nothing is written.
  eventos.SaveToFiles();
  EXPECT_EQ(eventos.Gerados.Count(), 4);
  PastaTemporaria outra;
  dono.pathSalvar = outra.Caminho().string();
  // With salvar off, the record is emptied and the new folder gets no file.
  dono.salvar = false;
  eventos.SaveToFiles();
  EXPECT_EQ(eventos.Gerados.Count(), 0);
  EXPECT_TRUE(fs::is_empty(outra.Caminho()));
}

TEST(TLoteEventos, OrdemDasListasEValidoNoSchemaDoLote) {
  // The same events are built into a batch for three layout versions, each checked against its own
  // batch schema.
  for (TVersaoReinf versao : {v1_02_00, v1_04_00, v1_05_01}) {
    TDonoTeste dono;
    dono.versaoDF = versao;
    TEventos eventos(&dono);
    Preencher(eventos.ReinfEventos);
    eventos.GerarXMLs();

    TLoteEventos lote(&dono, eventos.ReinfEventos);
    lote.GerarXML();
    ASSERT_EQ(lote.Count(), 4);
    EXPECT_EQ(lote[0].TipoEvento, teR1000);
    EXPECT_EQ(lote[3].TipoEvento, teR9000);
    const auto& r1000 = eventos.ReinfEventos.R1000()[0].evtInfoContri;
    EXPECT_EQ(lote[0].IDEvento(), r1000.Id);

    const std::string ns =
        "http://www.reinf.esocial.gov.br/schemas/envioLoteEventos/v" + VersaoReinfToStr(versao);
    // The batch has the version in its namespace and no XML declaration. Each event sits as
    // "<evento id=...>" followed by a space and its own Reinf document. The last 39 characters
    // close the final event, the list and the root.
    EXPECT_EQ(
        lote.XML.rfind(
            "<Reinf xmlns=\"" + ns + "\"><loteEventos><evento id=\"" + r1000.Id + "\"> <Reinf xmlns=", 0),
        0u);
    EXPECT_EQ(lote.XML.find("<?xml"), std::string::npos);
    EXPECT_EQ(lote.XML.substr(lote.XML.size() - 39), "</Reinf></evento></loteEventos></Reinf>");
    // The events appear R-1000 first, R-9000 last.
    const auto p1000 = lote.XML.find("<evtInfoContri"), p2099 = lote.XML.find("<evtFechaEvPer"),
               p9000 = lote.XML.find("<evtExclusao");
    EXPECT_LT(p1000, p2099);
    EXPECT_LT(p2099, p9000);

    std::string msg;
    EXPECT_TRUE(reinf_teste::ValidarXSD(
        lote.XML, reinf_teste::PastaSchemas() + "/envioLoteEventos-v" + VersaoReinfToStr(versao) + ".xsd",
        msg))
        << msg;
  }
}

// IDEvento reads the value of the id attribute, and is empty when no XML is set.
TEST(TItemLoteEventos, IDEventoEDocumentosJuntos) {
  TItemLoteEventos item;
  EXPECT_EQ(item.IDEvento(), "");
  item.SetXML("<Reinf><evtX id=\"ID1123456780000002021080914300500042\"></evtX></Reinf>");
  EXPECT_EQ(item.IDEvento(), "ID1123456780000002021080914300500042");
  item.SetXML("<a id=");
  EXPECT_EQ(item.IDEvento(), "ID");

  // A stored XML holding two documents gives two items.
  TDonoTeste dono;
  TReinfEventos ev(&dono);
  auto& e = ev.R9000().New().evtExclusao;
  Cabecalho(e);
  e.GerarXML();
  const std::string doc = e.XML();
  // Two copies of the document, joined by "\r\n ", are stored in one event. The batch splits them
  // into two items, each equal to the document.
  e.SetXML(doc + "\r\n " + doc);
  TLoteEventos lote(&dono, ev);
  lote.GerarXML();
  ASSERT_EQ(lote.Count(), 2);
  EXPECT_EQ(lote[0].XML(), doc);
  EXPECT_EQ(lote[1].XML(), doc);
}

}  // namespace

#include "pcnReinfDonoConfiguracoes.h"

namespace {

// The owner reads cfg only when the events are generated. The event takes version 1.05.00, and the
// public-body kind gives an Id with the whole CNPJ ("ID1" + "12345678000195"). taProducao writes
// tpAmb 1, and the event's namespace is left on the facade's SSL.
TEST(TReinfDonoConfiguracoes, EventosLeemAConfiguracaoNoMomentoDaGeracao) {
  reinf_teste::TFacadeTeste facade;
  TConfiguracoesReinf cfg;
  cfg.Geral().VersaoDF = v1_05_00;
  cfg.Geral().TipoContribuinte = tcOrgaoPublico;
  cfg.WebServices().Ambiente = taProducao;
  cfg.Arquivos().SetPathSchemas(reinf_teste::PastaSchemas());
  TReinfDonoConfiguracoes dono(cfg, facade.ssl);
  TEventos eventos(&dono);
  auto& e = eventos.ReinfEventos.R2098().New().evtReabreEvPer;
  e.ideEvento.ProcEmi = peAplicEmpregador;
  e.ideEvento.VerProc = "1.0";
  e.ideEvento.perApur = "2021-05";
  e.ideContri.NrInsc = "12345678000195";
  eventos.GerarXMLs();
  EXPECT_EQ(e.VersaoDF, v1_05_00);
  EXPECT_EQ(e.Id.substr(0, 17), "ID112345678000195");
  EXPECT_NE(e.XML().find("evtReabreEvPer/v1_05_00"), std::string::npos);
  EXPECT_NE(e.XML().find("<tpAmb>1</tpAmb>"), std::string::npos);
  EXPECT_NE(e.XML().find("<nrInsc>12345678000195</nrInsc>"), std::string::npos);
  EXPECT_EQ(eventos.TipoContribuinte, tcOrgaoPublico);
  EXPECT_EQ(facade.ssl.NameSpaceURI, "http://www.reinf.esocial.gov.br/schemas/evtReabreEvPer/v1_05_00");
}

}  // namespace
