// The Reinf services over a fake transport: addresses from the service table, actions, request
// bodies and envelopes per version, answer extraction (with a namespace prefix) and decoding,
// the R-5011 file with its name check, status, hooks and the saved request and answer files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ArquivosTeste.h"
#include "PastaTemporaria.h"
#include "ZIVuDFeException.h"
#include "ZIVuReinf.h"
#include "ZIVuReinfWebServices.h"
#include "pcnReinfConsulta.h"
#include "pcnReinfR1000.h"
#include "pcnReinfR1070.h"
#include "pcnReinfR2010.h"

namespace fs = std::filesystem;

namespace {

// The request's namespace declarations, spaces included. Envelope adds one more space after
// "soap:Envelope", and the expected texts must match byte for byte. The same text is reused for
// the consultar body the hook sees.
const std::string kAtributos =
    " xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"  xmlns:v1=\"http://sped.fazenda.gov.br/\"";

// Builds the exact request text the recorder should receive: declaration, envelope, body and the
// operation element, whose "v1:" prefix the caller supplies. The batch test cuts the declaration
// off again.
std::string Envelope(const std::string& operacao, const std::string& conteudo) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope " + kAtributos + "><soap:Body><" +
         operacao + ">" + conteudo + "</" + operacao + "></soap:Body></soap:Envelope>";
}

// A Reinf component whose transport is a recorder answering with a fixed text.
struct Componente {
  teste::PastaTemporaria temporaria{"reinfws"};
  fs::path pasta = temporaria.Caminho() / "reinf";  // made by the component when it writes
  TZIVuReinf reinf;
  // One recorded send, with fields in the order OnTransmit receives them: request text, URL, SOAP
  // action and content type.
  struct Envio {
    std::string dados, url, acao, mime;
  };
  std::vector<Envio> envios;
  std::string resposta;
  std::vector<std::string> logs;
  // Each pair is the kind reported by OnTransmissaoEventos and the XML it was given.
  std::vector<std::pair<TEventosReinf, std::string>> transmissoes;
  std::vector<TStatusReinf> status;

  // Saving is off by default, and the services file points inside the not yet made folder, so no
  // such file is found. Tests that need saving or a services file set them themselves.
  Componente() {
    auto& c = reinf.Configuracoes();
    c.Arquivos().SetPathSalvar(pasta.string());
    c.Arquivos().SetIniServicos((pasta / "nao-existe.ini").string());
    c.Geral().Salvar = false;
    // A 14-digit id is sent as tpInsc 1 with only its first 8 digits ("12345678"); the 11-digit id
    // in the first test goes as type 2 with all its digits.
    c.Geral().IdContribuinte = "12345678000195";
    c.Geral().VersaoDF = v1_05_01;
    // Records every send and answers with `resposta` and HTTP 200. The last int, the internal
    // error, is left untouched here; tests that replace this hook set it to make the send fail.
    reinf.OnTransmit = [this](const std::string& d, const std::string& u, const std::string& a,
                              const std::string& m, std::string& r, int& http, int&) {
      envios.push_back({d, u, a, m});
      r = resposta;
      http = 200;
    };
    reinf.OnGerarLog = [this](const std::string& l, bool&) { logs.push_back(l); };
    reinf.OnTransmissaoEventos = [this](const std::string& x, TEventosReinf t) {
      transmissoes.emplace_back(t, x);
    };
    // The hook gets the base TZIVuDFe; it is cast back to read the Reinf status at each change.
    reinf.OnStatusChange = [this](TZIVuDFe& d) { status.push_back(static_cast<TZIVuReinf&>(d).Status()); };
  }
};

// The answer envelope uses an "s:" prefix, unlike the request's "soap:", so extraction cannot rely
// on the prefix.
std::string RespostaSoap(const std::string& corpo) {
  return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + corpo +
         "</s:Body></s:Envelope>";
}

// A successful R-5011 answer. Its id, 36 characters long, names the saved "<id>-R5011.xml" file,
// and one test replaces exactly those 36 characters.
const std::string kR5011 =
    "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtTotalContrib/v1_05_01\">"
    "<evtTotalContrib "
    "id=\"ID1123456780000002024041515000000001\"><ideEvento><perApur>2024-03</perApur></ideEvento>"
    "<ideRecRetorno><ideStatus><cdRetorno>0</cdRetorno><descRetorno>SUCESSO</descRetorno></ideStatus>"
    "</ideRecRetorno><infoTotalContrib><nrRecArqBase>54321-04-2099-2404-54321</nrRecArqBase>"
    "<indExistInfo>1</indExistInfo></infoTotalContrib></evtTotalContrib></Reinf>";

std::string RespostaR5011() {
  return RespostaSoap("<ConsultaInformacoesConsolidadasResult>" + kR5011 +
                      "</ConsultaInformacoesConsolidadasResult>");
}

}  // namespace

TEST(TConsultar, BodyAndEnvelopeFollowTheLayoutVersion) {
  struct Caso {
    TVersaoReinf versao;
    TpcnTipoAmbiente ambiente;
    std::string id;
    std::string operacao;
    std::string campos;
    std::string url;
  } casos[] = {
      {v1_05_01, taHomologacao, "12345678000195", "ConsultaResultadoFechamento2099",
       "<v1:tpInsc>1</v1:tpInsc><v1:nrInsc>12345678</v1:nrInsc>",
       "https://preprodefdreinf.receita.fazenda.gov.br/WsREINFConsultas/ConsultasReinf.svc"},
      {v1_04_00, taProducao, "12345678901", "ConsultaInformacoesConsolidadas",
       "<v1:tipoInscricaoContribuinte>2</v1:tipoInscricaoContribuinte>"
       "<v1:numeroInscricaoContribuinte>12345678901</v1:numeroInscricaoContribuinte>",
       "https://reinf.receita.fazenda.gov.br/WsREINFConsultas/ConsultasReinf.svc"},
      {v1_03_00, taHomologacao, "12345678000195", "ConsultaInformacoesConsolidadas",
       "<v1:tipoInscricaoContribuinte>1</v1:tipoInscricaoContribuinte>"
       "<v1:numeroInscricaoContribuinte>12345678</v1:numeroInscricaoContribuinte>",
       "https://preprodefdreinf.receita.fazenda.gov.br/ConsultasReinf.svc"},
  };
  for (const auto& c : casos) {
    Componente k;
    k.reinf.Configuracoes().Geral().VersaoDF = c.versao;
    k.reinf.Configuracoes().Geral().IdContribuinte = c.id;
    k.reinf.Configuracoes().WebServices().Ambiente = c.ambiente;
    // The same ConsultaInformacoesConsolidadasResult answer serves all three versions, including
    // 1.05.01, and Consultar still succeeds.
    k.resposta = RespostaR5011();
    ASSERT_TRUE(k.reinf.Consultar("1.2.202404.0000000000000054321"));
    ASSERT_EQ(k.envios.size(), 1u);
    const std::string conteudo =
        c.campos +
        "<v1:numeroProtocoloFechamento>1.2.202404.0000000000000054321</v1:numeroProtocoloFechamento>";
    EXPECT_EQ(k.envios[0].dados, Envelope("v1:" + c.operacao, conteudo)) << c.operacao;
    EXPECT_EQ(k.envios[0].url, c.url);
    EXPECT_EQ(k.envios[0].acao, "http://sped.fazenda.gov.br/ConsultasReinf/" + c.operacao);
    EXPECT_EQ(k.envios[0].mime, "text/xml");
    // The request body as the hook sees it carries the consultar element.
    ASSERT_FALSE(k.transmissoes.empty());
    EXPECT_EQ(k.transmissoes[0].first, erEnvioConsulta);
    // The hook sees the body as an unprefixed consultar element carrying the request's namespaces,
    // not the envelope.
    EXPECT_EQ(k.transmissoes[0].second, "<consultar" + kAtributos + ">" + conteudo + "</consultar>");
  }
}

// The answer here has the Response wrapper with a default namespace around the Result element.
TEST(TConsultar, AnswerIsExtractedReadAndItsR5011Saved) {
  Componente k;
  k.reinf.Configuracoes().Geral().Salvar = true;
  k.resposta = RespostaSoap(
      "<ConsultaResultadoFechamento2099Response xmlns=\"http://sped.fazenda.gov.br/\">"
      "<ConsultaResultadoFechamento2099Result>" +
      kR5011 + "</ConsultaResultadoFechamento2099Result></ConsultaResultadoFechamento2099Response>");
  ASSERT_TRUE(k.reinf.Consultar("P"));
  TRetConsulta& ret = k.reinf.WebServices().Consultar().RetConsulta();
  EXPECT_EQ(ret.evtTotalContrib.Id, "ID1123456780000002024041515000000001");
  EXPECT_EQ(ret.evtTotalContrib.InfoTotalContrib.nrRecArqBase, "54321-04-2099-2404-54321");
  EXPECT_EQ(ret.evtTotalContrib.IdeStatus.descRetorno, "SUCESSO");

  // The R-5011 file is named after the event id found in the answer.
  const fs::path r5011 = k.pasta / "ID1123456780000002024041515000000001-R5011.xml";
  ASSERT_TRUE(fs::exists(r5011));
  EXPECT_NE(teste::LerArquivo(r5011).find("<nrRecArqBase>54321-04-2099-2404-54321</nrRecArqBase>"),
            std::string::npos);
  // Request and answer data files under the fixed prefix "Reinf".
  EXPECT_TRUE(fs::exists(k.pasta / "Reinf-ped-sit.xml"));
  EXPECT_TRUE(fs::exists(k.pasta / "Reinf-sit.xml"));
  // Status went to the consultation and back; the hook saw the request and the extracted answer.
  EXPECT_EQ(k.status, (std::vector<TStatusReinf>{stConsultaLote, stIdle}));
  ASSERT_EQ(k.transmissoes.size(), 2u);
  EXPECT_EQ(k.transmissoes[1].first, erRetornoConsulta);
  // The extracted answer handed to the hook starts with the Result element itself, not with the
  // envelope.
  EXPECT_EQ(k.transmissoes[1].second.find("<ConsultaResultadoFechamento2099Result>"), 0u);
  // The log line after the call.
  EXPECT_NE(std::find(k.logs.begin(), k.logs.end(), "Versão Layout: 1_05_01 \r\nAmbiente: 2 \r\n"),
            k.logs.end());
}

TEST(TConsultar, AnIdThatCannotBeAFileNameIsNotUsed) {
  Componente k;
  std::string hostil = kR5011;
  // Swaps the 36-character id for a relative path that climbs two folders above the save folder.
  hostil.replace(hostil.find("ID1123456780000002024041515000000001"), 36, "../../fora");
  k.resposta = RespostaSoap("<ConsultaInformacoesConsolidadasResult>" + hostil +
                            "</ConsultaInformacoesConsolidadasResult>");
  k.reinf.Configuracoes().Geral().VersaoDF = v1_04_00;
  // The consultation still succeeds and the record keeps the id as it came. Salvar is false here,
  // yet the warning below shows the R-5011 file would have been written, so only that write is
  // skipped.
  ASSERT_TRUE(k.reinf.Consultar("P"));
  EXPECT_EQ(k.reinf.WebServices().Consultar().RetConsulta().evtTotalContrib.Id, "../../fora");
  EXPECT_FALSE(fs::exists(k.pasta.parent_path().parent_path() / "fora-R5011.xml"));
  EXPECT_FALSE(fs::exists(k.pasta));  // nothing written at all
  EXPECT_NE(
      std::find_if(k.logs.begin(), k.logs.end(),
                   [](const std::string& l) { return l.find("Id do evento inválido") != std::string::npos; }),
      k.logs.end());
  // The user is told too, in the answer record.
  const auto& avisos = k.reinf.WebServices().Consultar().RetConsulta().Avisos;
  ASSERT_EQ(avisos.size(), 1u);
  EXPECT_NE(avisos[0].find("-R5011.xml não gravado"), std::string::npos) << avisos[0];
}

// The protocol's '<', '&' and '"' must reach the request as entity references, not as markup.
TEST(TConsultar, TheProtocolIsEscapedInTheRequest) {
  Componente k;
  k.resposta = RespostaR5011();
  ASSERT_TRUE(k.reinf.Consultar("1.2<3&\"4"));
  ASSERT_EQ(k.envios.size(), 1u);
  EXPECT_NE(k.envios[0].dados.find(
                "<v1:numeroProtocoloFechamento>1.2&lt;3&amp;&quot;4</v1:numeroProtocoloFechamento>"),
            std::string::npos)
      << k.envios[0].dados;
}

// An answer that is not the service's answer is an error naming what came back, never an empty
// record whose status reads as the service's success code.
TEST(TReinfWebService, AnAnswerThatIsNotTheServicesAnswerIsAnError) {
  // An answer record with a description but no cdStatus, which must not be read as a status of its
  // own.
  const std::string semStatus =
      "<retornoLoteEventos id=\"ID1\"><status><descRetorno>x</descRetorno></status>"
      "</retornoLoteEventos>";
  struct Caso {
    const char* nome;
    bool lote;
    std::string resposta;
    std::string inicio;  // expected in the message
  } casos[] = {
      {"HTML page", true, "<html><body>Servi&ccedil;o em manuten&ccedil;&atilde;o</body></html>",
       "<html><body>"},
      {"empty body", true, "", "vazia"},
      {"no cdStatus", true,
       RespostaSoap("<ReceberLoteEventosResult>" + semStatus + "</ReceberLoteEventosResult>"), "<s:Envelope"},
      {"empty cdStatus", true,
       RespostaSoap("<ReceberLoteEventosResult><retornoLoteEventos><status><cdStatus></cdStatus></status>"
                    "</retornoLoteEventos></ReceberLoteEventosResult>"),
       "<s:Envelope"},
      {"HTML page to a consultation", false, "<html>502 Bad Gateway</html>", "<html>502 Bad Gateway</html>"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    Componente k;
    // A minimal event document with a Signature element, so Enviar has a batch to build for the
    // batch rows.
    k.reinf.Eventos().ReinfEventos.R1000().New().Evento().SetXML(
        "<Reinf><evtInfoContri id=\"ID1123456780000002024041014220500001\"/><Signature/></Reinf>");
    k.resposta = c.resposta;
    try {
      if (c.lote)
        k.reinf.Enviar();
      else
        k.reinf.Consultar("P");
      // Reaching this line means the bad answer was accepted as the service's answer.
      ADD_FAILURE() << "the answer was taken";
    } catch (const EZIVuDFeException& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("não é uma resposta do serviço EFD-Reinf"), std::string::npos) << m;
      // The message quotes what came back: the HTML text, the word "vazia" for an empty body, or
      // the envelope from "<s:Envelope" on.
      EXPECT_NE(m.find(c.inicio), std::string::npos) << m;
    }
    // Status returns to idle even when the answer is rejected.
    EXPECT_EQ(k.reinf.Status(), stIdle);
  }
}

TEST(TConsultar, MissingAddressAndTransportFailures) {
  Componente k;
  {
    // A services file beside the folder with only an unrelated section, so no address exists for
    // TConsultar. Consultar throws a message naming the class, and nothing is sent.
    std::ofstream ini(k.pasta.string() + ".ini");
    ini << "[Outra]\nConsultarLoteEventos_1.40=https://x/y\n";
  }
  k.reinf.Configuracoes().Arquivos().SetIniServicos(k.pasta.string() + ".ini");
  try {
    k.reinf.Consultar("P");
    FAIL();
  } catch (const EZIVuDFeException& e) {
    EXPECT_STREQ(e.what(), "URL não definida para: TConsultar");
  }
  fs::remove(k.pasta.string() + ".ini");
  EXPECT_TRUE(k.envios.empty());
  EXPECT_EQ(k.reinf.Status(), stIdle);

  Componente f;
  // The transport reports internal error 7 and leaves the answer empty.
  f.reinf.OnTransmit = [](const std::string&, const std::string&, const std::string&, const std::string&,
                          std::string&, int&, int& interno) { interno = 7; };
  try {
    f.reinf.Consultar("P");
    FAIL();
  } catch (const EZIVuDFeException& e) {
    EXPECT_STREQ(e.what(), "\r\nErro ao Transmitir");  // consultations have no error text of their own
  }
  EXPECT_EQ(f.reinf.Status(), stIdle);
}

// Events after R1000 add their period, or a date for R3010. The type of an establishment or
// customer follows its length: 14 digits give 1 and 12 or 11 digits give 2. The R-2040 row sends
// its establishment without a type.
TEST(TConsultarReciboEvento, FieldsPerEventKind) {
  struct Caso {
    TTipoEvento tipo;
    std::string estab, prestador, tomador;
    std::string campos;  // after tipoEvento, tpInsc, nrInsc
  } casos[] = {
      {teR1000, "", "", "", ""},
      {teR2099, "", "", "", "<v1:perApur>2024-03</v1:perApur>"},
      {teR2010, "12345678000195", "98765432000198", "",
       "<v1:perApur>2024-03</v1:perApur><v1:tpInscEstab>1</v1:tpInscEstab><v1:nrInscEstab>12345678000195"
       "</v1:nrInscEstab><v1:cnpjPrestador>98765432000198</v1:cnpjPrestador>"},
      {teR2020, "12345678000195", "", "12345678901",
       "<v1:perApur>2024-03</v1:perApur><v1:nrInscEstabPrest>12345678000195</v1:nrInscEstabPrest>"
       "<v1:tpInscTomador>2</v1:tpInscTomador><v1:nrInscTomador>12345678901</v1:nrInscTomador>"},
      {teR2040, "12345678000195", "", "",
       "<v1:perApur>2024-03</v1:perApur><v1:nrInscEstab>12345678000195</v1:nrInscEstab>"},
      {teR2060, "123456789012", "", "",
       "<v1:perApur>2024-03</v1:perApur><v1:tpInscEstab>2</v1:tpInscEstab><v1:nrInscEstab>123456789012"
       "</v1:nrInscEstab>"},
      {teR3010, "12345678000195", "", "",
       "<v1:dtApur>2024-03-17</v1:dtApur><v1:nrInscEstab>12345678000195</v1:nrInscEstab>"},
  };
  for (const auto& c : casos) {
    Componente k;
    // The event number names both the operation and its Result element, for example
    // ConsultaReciboEvento1000.
    const std::string n = TipoEventoToNumero(c.tipo);
    k.resposta = RespostaSoap("<ConsultaReciboEvento" + n +
                              "Result><Reinf><ideStatus><cdRetorno>0</cdRetorno>"
                              "</ideStatus></Reinf></ConsultaReciboEvento" +
                              n + "Result>");
    ASSERT_TRUE(k.reinf.ConsultaReciboEvento("2024-03", c.tipo, c.estab, c.prestador, c.tomador,
                                             EncodeDateTime(2024, 3, 17)));
    // Every request starts with the event number and the contributor's type and 8-digit root,
    // whatever the kind.
    const std::string conteudo = "<v1:tipoEvento>" + n + "</v1:tipoEvento><v1:tpInsc>1</v1:tpInsc>" +
                                 "<v1:nrInsc>12345678</v1:nrInsc>" + c.campos;
    ASSERT_EQ(k.envios.size(), 1u);
    EXPECT_EQ(k.envios[0].dados, Envelope("v1:ConsultaReciboEvento" + n, conteudo)) << n;
    EXPECT_EQ(k.envios[0].acao, "http://sped.fazenda.gov.br/ConsultasReinf/ConsultaReciboEvento" + n);
  }
}

TEST(TConsultarReciboEvento, ReadsTheReceiptListAndSavesUnderTheKindPrefix) {
  Componente k;
  k.reinf.Configuracoes().Geral().Salvar = true;
  k.resposta = RespostaSoap(
      "<ConsultaReciboEvento1000Response "
      "xmlns=\"http://sped.fazenda.gov.br/\"><a:ConsultaReciboEvento1000Result "
      "xmlns:a=\"http://sped.fazenda.gov.br/\"><Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/"
      "retornoRecibosChaveEvento/v1_05_01\"><ideStatus><cdRetorno>1</cdRetorno><descRetorno>Um ou mais "
      "eventos "
      "encontrados.</descRetorno></ideStatus><retornoEventos><evento "
      "id=\"ID1123456780000002024010910000000001\">"
      "<nrRecibo>10001-04-1000-2401-10001</nrRecibo><situacaoEvento>1</situacaoEvento></evento></"
      "retornoEventos>"
      "</Reinf></a:ConsultaReciboEvento1000Result></ConsultaReciboEvento1000Response>");
  // R1000 takes no period, ids or date, so empty values and a zero date are enough.
  ASSERT_TRUE(k.reinf.ConsultaReciboEvento("", teR1000, "", "", "", 0));
  TRetConsulta& ret = k.reinf.WebServices().ConsultarReciboEvento().RetConsulta();
  // The receipt list is read into evtTotalContrib.RetornoEventos, although the answer is not an
  // R-5011.
  ASSERT_EQ(ret.evtTotalContrib.RetornoEventos.Count(), 1);
  EXPECT_EQ(ret.evtTotalContrib.RetornoEventos[0].nrRecibo, "10001-04-1000-2401-10001");
  // The saved answer "<number>-con.xml" is the inner Reinf document behind an XML declaration. The
  // prefixed a:Result wrapper is not kept.
  EXPECT_EQ(
      teste::LerArquivo(k.pasta / "1000-con.xml").find("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Reinf"),
      0u);
  EXPECT_TRUE(fs::exists(k.pasta / "1000-ped-con.xml"));
}

// Tag names match without regard to case, attributes or a namespace prefix. Names are tried in
// order, and one with blank content is skipped. An element without a closing tag, or empty input,
// yields "".
TEST(ExtrairRetorno, PlainPrefixedAndFirstNonBlank) {
  EXPECT_EQ(ExtrairRetorno("<x><RESULT a=\"1\">dado</result></x>", {"Result"}), "dado");
  EXPECT_EQ(ExtrairRetorno("<s:Body><a:Result xmlns:a=\"u\">dado</a:Result></s:Body>", {"Result"}), "dado");
  EXPECT_EQ(ExtrairRetorno("<Um>  </Um><Dois>d</Dois>", {"Um", "Dois"}), "d");
  EXPECT_EQ(ExtrairRetorno("<Um>sem fim", {"Um"}), "");
  EXPECT_EQ(ExtrairRetorno("", {"Um"}), "");
}

// Each reference is decoded once, so "&amp;lt;" becomes "&lt;", not "<". Named letters such as
// &atilde; decode to UTF-8, while a bare '&' and an unknown "&xyz;" stay as they are.
TEST(DecodificarRetorno, EachReferenceOnce) {
  EXPECT_EQ(DecodificarRetorno("&amp;lt;"), "&lt;");
  EXPECT_EQ(DecodificarRetorno("&lt;a b=&quot;x&#39;&apos;&quot;&gt;"), "<a b=\"x''\">");
  EXPECT_EQ(DecodificarRetorno("&atilde;&Ccedil;&uuml;&Eacute;&ocirc;"), "ãÇüÉô");
  EXPECT_EQ(DecodificarRetorno("a & b &amp;amp; &xyz;"), "a & b &amp; &xyz;");
}

// ---- Batch send (needs the event lists) -------------------------------------------------------

#include "ZIVuReinfLoteEventos.h"
#include "pcnReinfR1000.h"

namespace {

std::string LerFixture(const std::string& nome) {
  return teste::LerArquivo(fs::path(TAVO_SOURCE_DIR) / "tests/fixtures/answers" / nome);
}

// An event document that already holds a signature: the list keeps it as it is.
const std::string kEventoAssinado =
    "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/evtInfoContribuinte/v1_05_01\">"
    "<evtInfoContri id=\"ID1123456780000002024041014220500001\"><ideEvento><tpAmb>2</tpAmb></ideEvento>"
    "</evtInfoContri><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/></Reinf>";

}  // namespace

TEST(TEnvioLote, EnvelopeAnswerR5001FilesAndTexts) {
  Componente k;
  k.reinf.Configuracoes().Geral().Salvar = true;
  k.reinf.Eventos().ReinfEventos.R1000().New().Evento().SetXML(kEventoAssinado);
  k.resposta = RespostaSoap(
      "<ReceberLoteEventosResponse xmlns=\"http://sped.fazenda.gov.br/\"><ReceberLoteEventosResult>" +
      LerFixture("lote_sucesso.xml") + "</ReceberLoteEventosResult></ReceberLoteEventosResponse>");
  ASSERT_TRUE(k.reinf.Enviar());
  ASSERT_EQ(k.envios.size(), 1u);
  // The batch wraps each event in an evento element carrying the event's id, followed by one space
  // and then the signed document unchanged.
  const std::string lote =
      "<Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/envioLoteEventos/v1_05_01\">"
      "<loteEventos><evento id=\"ID1123456780000002024041014220500001\"> " +
      kEventoAssinado + "</evento></loteEventos></Reinf>";
  // The envelope carries a signature: it is sent without a declaration in front.
  EXPECT_EQ(k.envios[0].dados,
            Envelope("v1:ReceberLoteEventos", "<v1:loteEventos>" + lote + "</v1:loteEventos>")
                .substr(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>").size()));
  EXPECT_EQ(k.envios[0].acao, "http://sped.fazenda.gov.br/RecepcaoLoteReinf/ReceberLoteEventos");
  EXPECT_EQ(k.envios[0].url, "https://preprodefdreinf.receita.fazenda.gov.br/WsREINF/RecepcaoLoteReinf.svc");
  EXPECT_EQ(k.status, (std::vector<TStatusReinf>{stEnvLoteEventos, stIdle}));
  ASSERT_EQ(k.transmissoes.size(), 2u);
  // The hook gets the batch document itself, without the envelope.
  EXPECT_EQ(k.transmissoes[0], std::make_pair(erEnvioLote, lote));
  EXPECT_EQ(k.transmissoes[1].first, erRetornoLote);

  const TRetEnvioLote& r = k.reinf.WebServices().EnvioLote().RetEnvioLote();
  EXPECT_EQ(r.Status.descRetorno, "SUCESSO");
  ASSERT_GE(r.evento.Count(), 1);
  // One "<id>-R5001.xml" file is saved for each event in the answer.
  for (const auto& ev : r.evento) EXPECT_TRUE(fs::exists(k.pasta / (ev.Id + "-R5001.xml"))) << ev.Id;
  EXPECT_NE(
      std::find(
          k.logs.begin(), k.logs.end(),
          "Versão Layout: 1_05_01 \r\nAmbiente: 2 \r\nStatus Código: 0 \r\nStatus Descrição: SUCESSO \r\n"),
      k.logs.end());
  // Request and answer data files under one time prefix each.
  int env = 0, rec = 0;
  for (const auto& e : fs::directory_iterator(k.pasta)) {
    const std::string n = e.path().filename().string();
    // Both names have a 14-character prefix: 26 minus the 12 of "-env-lot.xml", and 22 minus the 8
    // of "-rec.xml".
    env += n.size() == 26 && n.ends_with("-env-lot.xml");
    rec += n.size() == 22 && n.ends_with("-rec.xml");
  }
  EXPECT_EQ(env, 1);
  EXPECT_EQ(rec, 1);

  // A failed send: the batch's own error text in front of the transport's message.
  k.reinf.OnTransmit = [](const std::string&, const std::string&, const std::string&, const std::string&,
                          std::string&, int&, int& interno) { interno = 1; };
  try {
    k.reinf.Enviar();
    FAIL();
  } catch (const EZIVuDFeException& e) {
    EXPECT_STREQ(e.what(),
                 "WebService: http://sped.fazenda.gov.br/RecepcaoLoteReinf/ReceberLoteEventos\r\n"
                 "- Inativo ou Inoperante tente novamente.\r\nErro ao Transmitir");
  }
  // The failed send leaves an answer record with no events; the previous success's events are not
  // kept.
  EXPECT_EQ(k.reinf.WebServices().EnvioLote().RetEnvioLote().evento.Count(), 0);
}

// More than 100 events: batches of at most 100 (the schema's limit), in list order, so the table
// events go first; each batch has its own answer, the last one stays RetEnvioLote.
TEST(TEnvioLote, MoreThanAHundredEventsGoInBatchesOfAHundred) {
  Componente k;
  auto documento = [](const std::string& raiz, int n) {
    char id[64];
    // The id ends in the number padded to five digits, so every event gets a distinct id of the
    // same length.
    std::snprintf(id, sizeof id, "ID11234567800000020240410142205%05d", n);
    return "<Reinf><" + raiz + " id=\"" + id + "\"/><Signature/></Reinf>";
  };
  auto& eventos = k.reinf.Eventos().ReinfEventos;
  // 148 R-2010 events are added before R-1070 and R-1000, yet those two are expected first. With
  // 150 events in all, the split is 100 and 50.
  for (int i = 0; i < 148; ++i) eventos.R2010().New().Evento().SetXML(documento("evtServTom", 100 + i));
  eventos.R1070().New().Evento().SetXML(documento("evtTabProcesso", 2));
  eventos.R1000().New().Evento().SetXML(documento("evtInfoContri", 1));
  k.resposta = RespostaSoap("<ReceberLoteEventosResult>" + LerFixture("lote_sucesso.xml") +
                            "</ReceberLoteEventosResult>");
  ASSERT_TRUE(k.reinf.Enviar());

  ASSERT_EQ(k.envios.size(), 2u);
  auto contar = [](const std::string& s, const std::string& a) {
    int n = 0;
    for (auto p = s.find(a); p != std::string::npos; p = s.find(a, p + 1)) ++n;
    return n;
  };
  EXPECT_EQ(contar(k.envios[0].dados, "<evento id="), 100);
  EXPECT_EQ(contar(k.envios[1].dados, "<evento id="), 50);
  // Within the first batch, R-1000 comes before R-1070, which comes before R-2010.
  const auto r1000 = k.envios[0].dados.find("<evtInfoContri"),
             r1070 = k.envios[0].dados.find("<evtTabProcesso");
  EXPECT_LT(r1000, r1070);
  EXPECT_LT(r1070, k.envios[0].dados.find("<evtServTom"));
  TEnvioLote& envio = k.reinf.WebServices().EnvioLote();
  ASSERT_EQ(envio.QuantidadeLotes(), 2);
  // RetEnvioLote is the same object as the answer of the last batch.
  EXPECT_EQ(&envio.RetEnvioLote(), &envio.RetornoLote(1));
  EXPECT_EQ(envio.RetornoLote(0).Status.descRetorno, "SUCESSO");
  EXPECT_EQ(envio.RetornoLote(1).Status.descRetorno, "SUCESSO");
  // Lote() holds only the last batch's 50 events.
  EXPECT_EQ(envio.Lote().Count(), 50);

  // A failure in the second batch keeps the first batch's answer, then the failed call's record.
  int chamadas = 0;
  // Only the second call fails; the first batch gets the normal answer.
  k.reinf.OnTransmit = [&](const std::string&, const std::string&, const std::string&, const std::string&,
                           std::string& r, int& http, int& interno) {
    if (++chamadas == 2) interno = 1;
    r = k.resposta;
    http = 200;
  };
  EXPECT_THROW(k.reinf.Enviar(), EZIVuDFeException);
  ASSERT_EQ(envio.QuantidadeLotes(), 2);
  EXPECT_EQ(envio.RetornoLote(0).Status.descRetorno, "SUCESSO");
  // The second batch's record is the failed call's, with no events.
  EXPECT_EQ(envio.RetornoLote(1).evento.Count(), 0);

  // A second send starts a new list of answers.
  eventos.Clear();
  eventos.R1000().New().Evento().SetXML(documento("evtInfoContri", 1));
  ASSERT_TRUE(k.reinf.Enviar());
  EXPECT_EQ(envio.QuantidadeLotes(), 1);
}

// Sends within the same second keep their files: the second pair takes a sequence after the time.
TEST(TEnvioLote, SendsWithinOneSecondKeepTheirRequestAndAnswerFiles) {
  Componente k;
  k.reinf.Configuracoes().Geral().Salvar = true;
  k.reinf.Eventos().ReinfEventos.R1000().New().Evento().SetXML(kEventoAssinado);
  k.resposta = RespostaSoap("<ReceberLoteEventosResult>" + LerFixture("lote_sucesso.xml") +
                            "</ReceberLoteEventosResult>");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(k.reinf.Enviar());
  std::vector<std::string> env, rec;
  for (const auto& e : fs::directory_iterator(k.pasta)) {
    const std::string n = e.path().filename().string();
    // The suffixes, 12 and 8 characters long, are cut so that only the prefixes are compared.
    if (n.ends_with("-env-lot.xml")) env.push_back(n.substr(0, n.size() - 12));
    if (n.ends_with("-rec.xml")) rec.push_back(n.substr(0, n.size() - 8));
  }
  // Directory order is unspecified, so both lists are sorted before being compared.
  std::sort(env.begin(), env.end());
  std::sort(rec.begin(), rec.end());
  EXPECT_EQ(env.size(), 3u);
  EXPECT_EQ(env, rec);  // each request beside its answer, under one prefix
}
