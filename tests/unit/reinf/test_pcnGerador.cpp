/*
 * Tests the field and group writer: each case writes into a fresh generator, then compares the XML
 * text appended to ArquivoFormatoXML and the alert lines collected in ListaDeAlertas. wCampo
 * formats a value by its field kind. It checks the value against min, max and the occurrence
 * count, where 0 means optional, 1 mandatory and a negative count writes nothing. wGrupo opens and
 * closes elements and keeps the chain of open groups that every later alert line begins with, so
 * groups must be written before the fields and alerts inside them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ZIVuDFeDateTime.h"
#include "ZIVuDFeException.h"
#include "pcnGerador.h"

namespace {

// A generator with the options the Reinf events use.
TGerador GeradorReinf() {
  // Comma as decimal separator and trimmed text. The generator is returned by value, so every
  // caller starts with empty output and no alerts.
  TGerador g;
  g.Opcoes.DecimalChar = ',';
  g.Opcoes.RetirarEspacos = true;
  return g;
}

struct Resultado {
  std::string xml;
  std::vector<std::string> alertas;
};

// The generator is taken by value, so cases never share output. The field is named "t" with an
// empty ID and no groups open, so any alert comes out exactly as Alerta(msg) builds it.
Resultado Campo(TpcnTipoCampo tipo, int16_t min, int16_t max, int16_t ocorrencias, const TValorCampo& valor,
                TGerador g = GeradorReinf()) {
  g.wCampo(tipo, "", "t", min, max, ocorrencias, valor);
  return {g.ArquivoFormatoXML, g.ListaDeAlertas};
}

// The alert line the default template gives for field "t" outside any group.
std::string Alerta(const std::string& msg) {
  // Template: "TAG:" plus the open-group chain (empty here), " ID:" id "/" tag "(" description ")
  // - " message ".". AlertLinesShowTheOpenGroups shows the same shape with a chain and a
  // description.
  return "TAG: ID:/t() - " + msg + ".";
}

}  // namespace

// min pads integers and numeric text with zeros but never cuts them. An optional zero or empty
// value writes nothing, while a mandatory one writes "<t/>" and alerts. Only a min of 0 silences
// that alert.
TEST(pcnGerador, FieldKindsAndOccurrenceRules) {
  // A leap day with a time part, so both the date kinds and the time kinds have something to show.
  const TDateTime dt = EncodeDateTime(2024, 2, 29, 13, 5, 9);
  const std::string oitenta(80, 'x');
  struct Caso {
    const char* nome;
    TpcnTipoCampo tipo;
    int16_t min, max, ocorr;
    TValorCampo valor;
    std::string xml;
    std::string alerta;  // empty: no alert
  } casos[] = {
      {"optional empty text", tcStr, 1, 10, 0, "", "", ""},
      {"optional blank text", tcStr, 1, 10, 0, "   ", "", ""},
      {"mandatory empty text", tcStr, 1, 10, 1, "", "<t/>", "Nenhum valor informado"},
      {"mandatory empty text, min 0", tcStr, 0, 10, 1, " ", "<t/>", ""},
      {"text is trimmed", tcStr, 1, 10, 1, "  abc ", "<t>abc</t>", ""},
      {"short text", tcStr, 3, 10, 1, "ab", "<t>ab</t>", "Tamanho menor que o mínimo permitido [ab]"},
      {"80 characters in 70", tcStr, 1, 70, 1, oitenta, "<t>" + oitenta + "</t>",
       "Tamanho maior que o máximo permitido [" + oitenta + "]"},
      {"length counts characters", tcStr, 1, 4, 1, "Ação", "<t>Acao</t>", ""},
      {"number as text", tcStr, 1, 10, 1, 42, "<t>42</t>", ""},
      {"character as text", tcStr, 1, 1, 1, 'S', "<t>S</t>", ""},
      {"untrimmed text", tcStrOrig, 1, 10, 0, "  ", "<t></t>", ""},
      {"numeric text padded", tcNumStr, 5, 10, 1, "12", "<t>00012</t>", ""},
      {"numeric text never cut", tcNumStr, 5, 10, 1, "1234567", "<t>1234567</t>", ""},
      {"optional empty numeric text", tcNumStr, 5, 10, 0, "", "", ""},
      {"mandatory empty numeric text", tcNumStr, 5, 10, 1, " ", "<t/>", "Nenhum valor informado"},
      {"digits", tcEsp, 1, 10, 1, "0123", "<t>0123</t>", ""},
      {"not only digits", tcEsp, 1, 10, 1, "12a", "<t>12a</t>", "Conteúdo inválido"},
      {"optional empty digits", tcEsp, 1, 10, 0, "", "", "Conteúdo inválido"},
      {"mandatory integer 0", tcInt, 1, 3, 1, 0, "<t>0</t>", ""},
      {"optional integer 0", tcInt, 1, 3, 0, 0, "", ""},
      {"integer padded to min", tcInt, 3, 3, 1, 5, "<t>005</t>", ""},
      {"negative integer padded after the sign", tcInt, 3, 3, 1, -5, "<t>-05</t>", ""},
      {"integer too long", tcInt, 1, 3, 1, 12345, "<t>12345</t>",
       "Tamanho maior que o máximo permitido [12345]"},
      {"integer from text", tcInt, 1, 3, 1, " 42 ", "<t>42</t>", ""},
      {"integer from fraction", tcInt, 1, 3, 1, 2.5, "<t>3</t>", ""},
      {"unreadable integer", tcInt, 1, 3, 1, "abc", "<t>0</t>", ""},
      {"unreadable optional integer", tcInt, 1, 3, 0, "abc", "", ""},
      {"integer past 32 bits", tcInt, 1, 12, 1, 3000000000LL, "<t>0</t>", ""},
      {"integer past 64 bits", tcInt, 1, 12, 1, 18446744073709551615ULL, "<t>0</t>", ""},
      {"mandatory decimal 0", tcDe2, 1, 14, 1, 0, "<t>0,00</t>", ""},
      {"optional decimal 0", tcDe2, 1, 14, 0, 0.0, "", ""},
      {"decimal padded to min plus separator", tcDe2, 5, 14, 1, 1.5, "<t>001,50</t>", ""},
      {"decimal too long", tcDe2, 1, 3, 1, 12345.6, "<t>12345,60</t>",
       "Tamanho maior que o máximo permitido [12345.6]"},
      {"unreadable decimal", tcDe2, 1, 14, 1, "abc", "<t>0.00</t>", ""},
      {"unreadable optional decimal", tcDe2, 1, 14, 0, "abc", "", ""},
      {"date", tcDat, 10, 10, 1, dt, "<t>2024-02-29</t>", ""},
      {"mandatory zero date", tcDat, 10, 10, 1, 0.0, "<t/>", "Nenhum valor informado"},
      {"optional zero date", tcDat, 10, 10, 0, 0.0, "", ""},
      {"zero date with a time", tcDat, 10, 10, 0, 0.5, "", ""},
      {"date from ISO text", tcDat, 10, 10, 1, "2018-05-01", "<t>2018-05-01</t>", ""},
      {"date from Brazilian text", tcDat, 10, 10, 1, "1/5/2018 10:00", "<t>2018-05-01</t>", ""},
      {"compact date", tcDatCFe, 8, 8, 1, dt, "<t>20240229</t>", ""},
      {"date and time", tcDatHor, 19, 19, 1, dt, "<t>2024-02-29T13:05:09</t>", ""},
      {"date and time from text", tcDatHor, 19, 19, 1, "2024-02-29T13:05", "<t>2024-02-29T13:05:00</t>", ""},
      {"zero date, time ignored", tcDatHor, 19, 19, 0, 0.75, "", ""},
      {"due date", tcDatVcto, 10, 10, 1, dt, "<t>29/02/2024</t>", ""},
      {"time", tcHor, 8, 8, 1, dt, "<t>13:05:09</t>", ""},
      {"time from text", tcHor, 8, 8, 1, "7:30", "<t>07:30:00</t>", ""},
      {"compact time", tcHorCFe, 6, 6, 1, dt, "<t>130509</t>", ""},
      {"optional midnight", tcHor, 8, 8, 0, 45000.0, "", ""},
      {"mandatory midnight", tcHor, 8, 8, 1, 45000.0, "<t/>", "Nenhum valor informado"},
      {"boolean true", tcBoolStr, 4, 5, 1, true, "<t>true</t>", ""},
      {"optional false is written", tcBoolStr, 4, 5, 0, false, "<t>false</t>", ""},
      {"boolean from text", tcBoolStr, 4, 5, 0, "TRUE", "<t>true</t>", ""},
      {"negative occurrences", tcStr, 1, 2, -1, "far too long", "", ""},
      {"negative occurrences, bad date", tcDat, 10, 10, -1, "abc", "", ""},
  };
  // A case expects either no alert or exactly one, matched in full through the Alerta template.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    const Resultado r = Campo(c.tipo, c.min, c.max, c.ocorr, c.valor);
    EXPECT_EQ(r.xml, c.xml);
    // gtest evaluates the streamed front() only when the expectation fails, and then the list is
    // non-empty, so the call is valid.
    if (c.alerta.empty())
      EXPECT_TRUE(r.alertas.empty()) << r.alertas.front();
    else
      EXPECT_EQ(r.alertas, std::vector<std::string>{Alerta(c.alerta)});
  }
}

// Rounding works on the decimal the user typed, not the binary double. 2.675 is stored just below,
// yet it gives 2,68. Halves go away from zero (-2.675 gives -2,68), -0.004 loses its sign, and
// 999.995 carries into 1000,00. Text accepts a comma or a dot, blanks and a leading plus.
TEST(pcnGerador, DecimalFormsRoundTheDecimalTheUserSees) {
  struct Caso {
    TpcnTipoCampo tipo;
    TValorCampo valor;
    const char* esperado;
  } casos[] = {
      {tcDe2, 1500, "1500,00"},
      {tcDe2, 1234.5, "1234,50"},
      {tcDe2, 10.125, "10,13"},  // the double is 10.12499999...
      {tcDe2, 2.675, "2,68"},    // the double is 2.67499999...
      {tcDe2, 1.005, "1,01"},
      {tcDe2, -3.456, "-3,46"},
      {tcDe2, -2.675, "-2,68"},  // half away from zero
      {tcDe2, 0.004, "0,00"},
      {tcDe2, -0.004, "0,00"},  // no negative zero
      {tcDe2, 999.995, "1000,00"},
      {tcDe2, 12345678901234.56, "12345678901234,56"},
      {tcDe2, 1e20, "100000000000000000000,00"},
      {tcDe2, "10,125", "10,13"},
      {tcDe2, " 10.5 ", "10,50"},
      {tcDe2, "+7", "7,00"},
      {tcDe3, 1.0005, "1,001"},
      {tcDe4, 0.00005, "0,0001"},
      {tcDe6, 1e-7, "0,000000"},
      {tcDe8, 3.14159265358979, "3,14159265"},
      {tcDe10, 0.1, "0,1000000000"},
  };
  // A max of 40 fits every expected text, so only the written XML is checked, not the alerts.
  for (const auto& c : casos)
    EXPECT_EQ(Campo(c.tipo, 1, 40, 1, c.valor).xml, std::string("<t>") + c.esperado + "</t>") << c.esperado;
}

TEST(pcnGerador, DecimalOptions) {
  // A default generator separates decimals with "." and rounds the same way.
  TGerador ponto;  // the default separator is "."
  EXPECT_EQ(Campo(tcDe2, 1, 14, 1, 10.125, ponto).xml, "<t>10.13</t>");

  TGerador suprimir = GeradorReinf();
  // SuprimirDecimais drops the fraction only when it is zero: 12.0 gives "12", but 12.5 still
  // gives two decimals.
  suprimir.Opcoes.SuprimirDecimais = true;
  EXPECT_EQ(Campo(tcDe2, 1, 14, 1, 12.0, suprimir).xml, "<t>12</t>");
  EXPECT_EQ(Campo(tcDe2, 1, 14, 1, 12.5, suprimir).xml, "<t>12,50</t>");
  // without the extra separator position, min and max count the whole content
  EXPECT_EQ(Campo(tcDe2, 1, 4, 1, 12.5, suprimir).alertas,
            std::vector<std::string>{Alerta("Tamanho maior que o máximo permitido [12.5]")});
}

// Date, time and boolean kinds throw EZIVuDFeException on a value that does not parse. The message
// names the tag and the value text. An occurrence count of 0 does not skip this check.
TEST(pcnGerador, DateAndBooleanKindsRefuseValuesThatAreNotOne) {
  struct Caso {
    TpcnTipoCampo tipo;
    TValorCampo valor;
  } casos[] = {
      {tcDat, "abc"},   {tcDat, ""},      {tcDat, "2023-02-29"},     {tcDat, "2023-02-28x"}, {tcDat, true},
      {tcDatHor, 1e10}, {tcHor, "25:00"}, {tcDatVcto, "31/04/2024"}, {tcBoolStr, "talvez"},
  };
  for (const auto& c : casos) {
    TGerador g = GeradorReinf();
    try {
      g.wCampo(c.tipo, "", "dtEmissaoNF", 10, 10, 0, c.valor);
      ADD_FAILURE() << "no error for " << c.valor.ComoTexto();
    } catch (const EZIVuDFeException& e) {
      EXPECT_NE(std::string(e.what()).find("dtEmissaoNF"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.valor.ComoTexto()), std::string::npos) << e.what();
    }
    // The throw happens before anything is appended, so a refused field leaves the output
    // untouched.
    EXPECT_EQ(g.ArquivoFormatoXML, "");
  }
}

// The filter replaces accented letters, escapes &, collapses repeated spaces and removes line
// breaks from the content.
TEST(pcnGerador, ContentFilterAppliesToWrittenFields) {
  TGerador g = GeradorReinf();
  g.wCampo(tcStr, "", "nmRazao", 1, 115, 1, "Ação & Cia  Ltda");
  g.wCampo(tcStr, "", "endereco", 1, 80, 1, "Rua A\r\nCentro");
  // With the filter argument false, the content is written as given, markup characters included.
  g.wCampo(tcStr, "", "bruto", 1, 80, 1, "<a&b>", "", false);
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<nmRazao>Acao &amp; Cia Ltda</nmRazao><endereco>Rua ACentro</endereco><bruto><a&b></bruto>");
  EXPECT_TRUE(g.ListaDeAlertas.empty());

  // the length rule counts the content before the filter: "a & b" is 5 characters, not 9
  TGerador h = GeradorReinf();
  // The length check sees "a & b" before it is escaped to "a &amp; b", so 5 characters pass a max
  // of 5.
  h.wCampo(tcStr, "", "t", 1, 5, 1, "a & b");
  EXPECT_TRUE(h.ListaDeAlertas.empty());
}

// The attribute text is trimmed and placed after the tag name. Prefixo applies only to groups and
// fields written after it is set.
TEST(pcnGerador, AttributesAndEmptyElementForms) {
  TGerador g = GeradorReinf();
  g.wCampo(tcStr, " ", "t", 1, 5, 1, "x", "", true, " Id=\"A\" ");
  // An empty mandatory field with min 0 gets no alert and is written in the short form with its
  // attribute kept.
  g.wCampo(tcStr, "", "t", 0, 5, 1, "", "", true, "Id=\"B\"");
  // With the short empty form turned off, an empty field is written as an opening tag and a
  // closing tag.
  g.Opcoes.TagVaziaNoFormatoResumido = false;
  g.wCampo(tcStr, "", "u", 0, 5, 1, "");
  g.Prefixo = "ns:";
  g.wGrupo("g");
  g.wCampo(tcInt, "", "n", 1, 1, 1, 7);
  g.wGrupo("/g");
  EXPECT_EQ(g.ArquivoFormatoXML, "<t Id=\"A\">x</t><t Id=\"B\"/><u></u><ns:g><ns:n>7</ns:n></ns:g>");
}

// SomenteValidar still runs every check and records alerts but appends no text: the empty
// mandatory field alerts, and the decimal writes nothing.
TEST(pcnGerador, SomenteValidarChecksWithoutWriting) {
  TGerador g = GeradorReinf();
  g.Opcoes.SomenteValidar = true;
  g.wCampo(tcStr, "", "t", 1, 5, 1, "");
  g.wCampo(tcDe2, "", "t", 1, 14, 1, 10.0);
  EXPECT_EQ(g.ArquivoFormatoXML, "");
  EXPECT_EQ(g.ListaDeAlertas, std::vector<std::string>{Alerta("Nenhum valor informado")});
}

// Each level indents three spaces and every line ends in CRLF. A group written with false as its
// third argument (the declaration) opens no level, so "<a>" stays at the margin.
TEST(pcnGerador, IndentedOutput) {
  TGerador g = GeradorReinf();
  g.Opcoes.IdentarXML = true;
  g.wGrupo("?xml version=\"1.0\" encoding=\"UTF-8\"?", "", false);
  g.wGrupo("a");
  g.wGrupo("b");
  g.wCampo(tcStr, "", "c", 1, 5, 1, "x", "", true, "k=\"1\"");
  g.wCampo(tcStr, "", "d", 1, 5, 1, "", "", true, "k=\"2\"");  // the empty form carries no attribute
  g.wGrupo("/b");
  g.wGrupo("/a");
  EXPECT_EQ(g.ArquivoFormatoXML,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<a>\r\n"
            "   <b>\r\n"
            "      <c k=\"1\">x</c>\r\n"
            "      <d/>\r\n"
            "   </b>\r\n"
            "</a>\r\n");
  // Closing every opened group brings the indentation level back to 0.
  EXPECT_EQ(g.Opcoes.NivelIdentacao, 0);
}

// The chain in each alert holds the groups open when the alert is raised. Groups opened with
// attributes remain after their closing tag, while plain ones like ideEvento leave the chain when
// closed.
TEST(pcnGerador, AlertLinesShowTheOpenGroups) {
  TGerador g = GeradorReinf();
  g.wGrupo("?xml version=\"1.0\"?", "", false);  // an opening group like any other
  g.wGrupo("Reinf xmlns=\"http://x\"");
  g.wGrupo("evtServTom id=\"ID1\"");
  g.wGrupo("ideEvento");
  g.wCampo(tcStr, "", "perApur", 7, 7, 1, "", " Período ");
  g.wGrupo("/ideEvento");
  g.wCampo(tcStr, " E1 ", "obs", 1, 3, 0, "abcd", "Observações");
  g.wGrupo("/evtServTom");
  g.wGrupo("/Reinf");
  // A message of only blanks adds no alert line.
  g.wAlerta("", "grupo", "", "  ");  // a blank alert records nothing
  g.wAlerta("", "nfs", "Notas", "Informe ao menos uma nota");
  EXPECT_EQ(g.ListaDeAlertas, (std::vector<std::string>{
                                  "TAG:<?xml version=\"1.0\"?><Reinf xmlns=\"http://x\"><evtServTom "
                                  "id=\"ID1\"><ideEvento> ID:/perApur(Período) - "
                                  "Nenhum valor informado.",
                                  "TAG:<?xml version=\"1.0\"?><Reinf xmlns=\"http://x\"><evtServTom "
                                  "id=\"ID1\"> ID:E1/obs(Observações) - "
                                  "Tamanho maior que o máximo permitido [abcd].",
                                  // groups opened with attributes stay in the chain after they are closed
                                  "TAG:<?xml version=\"1.0\"?><Reinf xmlns=\"http://x\"><evtServTom "
                                  "id=\"ID1\"> ID:/nfs(Notas) - Informe ao menos uma nota.",
                              }));
}

// Closing det removes it and everything opened inside it (prod) from the chain. A template may
// repeat or reorder placeholders, and the description is trimmed (" d " becomes "d").
TEST(pcnGerador, DetGroupsCutTheChainAndTemplatesAreFree) {
  TGerador g;
  g.Opcoes.FormatoAlerta = "%TAGNIVEL%|%ID%|%TAG%|%MSG%|%DESCRICAO%|%TAG%";
  g.wGrupo("infNFe");
  g.wGrupo("det nItem=\"1\"");
  g.wGrupo("prod");
  g.wGrupo("/prod");
  g.wGrupo("/det");
  g.wGrupo("total");
  g.wAlerta("X", "vNF", " d ", "m");
  EXPECT_EQ(g.ListaDeAlertas, std::vector<std::string>{"<infNFe><total>|X|vNF|m|d|vNF"});
  EXPECT_EQ(g.TagNivel(), "<infNFe><total>");
}

// Output only accumulates: a second document is appended after the first, and wTexto inserts its
// text unescaped.
TEST(pcnGerador, WritesAppendAcrossDocuments) {
  TGerador g = GeradorReinf();
  g.wGrupo("a");
  g.wGrupo("/a");
  g.wTexto("<!-- & -->");
  g.wGrupo("a");
  g.wGrupo("/a");
  EXPECT_EQ(g.ArquivoFormatoXML, "<a></a><!-- & --><a></a>");
}
