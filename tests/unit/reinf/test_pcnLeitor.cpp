// TLeitor: group extraction with levels, field reading with its case and occurrence rules, the
// field kinds, the text decoding and attribute reading.
#include "pcnLeitor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "ZIVuDFeException.h"

namespace {

TLeitor LeitorCom(const std::string& texto) {
  TLeitor l;
  l.SetArquivo(texto);
  l.Grupo = texto;
  return l;
}

TDateTime DH(int a, int m, int d, int h = 0, int n = 0, int s = 0) {
  return EncodeDateTime(a, m, d, h, n, s);
}

}  // namespace

TEST(TLeitor, rExtraiCutsGroupsByLevelAndItem) {
  TLeitor l = LeitorCom(
      "<raiz><lista><item n=\"1\"><v>a</v></item>\n<item><v>b</v></item><item:x><v>c</v></item:x>"
      "</lista><fim>z</fim></raiz>");
  EXPECT_EQ(l.rExtrai(1, "raiz"), l.Arquivo());
  EXPECT_EQ(l.rExtrai(2, " lista "),
            "<lista><item n=\"1\"><v>a</v></item>\n<item><v>b</v></item><item:x><v>c</v></item:x></lista>");
  // Start tag with attributes, plain, and closed by the prefixed form "</item:".
  EXPECT_EQ(l.rExtrai(3, "item", "", 1), "<item n=\"1\"><v>a</v></item>");
  EXPECT_EQ(l.Grupo, "<item n=\"1\"><v>a</v></item>");
  EXPECT_EQ(l.rExtrai(3, "item", "", 2), "<item><v>b</v></item>");
  EXPECT_EQ(l.rExtrai(3, "item", "", 3), "<item:x><v>c</v></item:x>");
  EXPECT_EQ(l.Nivel(3), "<item:x><v>c</v></item:x>");
  // Past the last item: empty, Grupo cleared, the level keeps its earlier text.
  EXPECT_EQ(l.rExtrai(3, "item", "", 4), "");
  EXPECT_EQ(l.Grupo, "");
  EXPECT_EQ(l.Nivel(3), "<item:x><v>c</v></item:x>");
  // Random access gives the same groups as reading in order.
  EXPECT_EQ(l.rExtrai(3, "item", "", 2), "<item><v>b</v></item>");
  EXPECT_EQ(l.rExtrai(3, "item", "", 1), "<item n=\"1\"><v>a</v></item>");
  // The view form gives the same group and sets the level and Grupo alike.
  EXPECT_EQ(l.ExtraiGrupo(3, "item", "", 2), "<item><v>b</v></item>");
  EXPECT_EQ(l.Grupo, "<item><v>b</v></item>");
  EXPECT_EQ(l.Nivel(3), "<item><v>b</v></item>");
  // A group of level n is searched inside level n-1 only.
  EXPECT_EQ(l.rExtrai(3, "fim"), "");
  EXPECT_EQ(l.rExtrai(2, "fim"), "<fim>z</fim>");
  // Group names are case-sensitive; a name that is only a prefix does not match.
  EXPECT_EQ(l.rExtrai(1, "Raiz"), "");
  EXPECT_EQ(l.rExtrai(1, "rai"), "");
}

TEST(TLeitor, rExtraiEdgeForms) {
  // An explicit closing name, a group with no closing tag and a start tag behind the first
  // closing tag (groups are not expected to nest: the first closing tag ends the group).
  TLeitor l = LeitorCom("<a><b>1</c><b>2</b><d>open");
  EXPECT_EQ(l.rExtrai(1, "b", "c"), "<b>1</c>");
  EXPECT_EQ(l.rExtrai(1, "b", "", 1), "<b>1</c><b>2</b>");
  EXPECT_EQ(l.rExtrai(1, "d"), "");
  EXPECT_EQ(l.rExtrai(1, "b", "", 2), "");
  // Trailing characters up to code 32 are dropped; the prefixed closing tag is kept whole.
  l.SetArquivo("<x><y>v</y:z \n>\t\n</x>");
  EXPECT_EQ(l.rExtrai(1, "y"), "<y>v</y:z \n>");
  // Arquivo changes invalidate the levels and the resumption of item searches.
  l.SetArquivo("<i>1</i><i>2</i><i>3</i>");
  EXPECT_EQ(l.rExtrai(1, "i", "", 2), "<i>2</i>");
  l.SetArquivo("<i>A</i><i>B</i>");
  EXPECT_EQ(l.rExtrai(1, "i", "", 3), "");
  EXPECT_EQ(l.rExtrai(1, "i", "", 2), "<i>B</i>");
  EXPECT_THROW(l.rExtrai(0, "i"), EZIVuDFeException);
  EXPECT_THROW(l.rExtrai(11, "i"), EZIVuDFeException);
}

TEST(TLeitor, rExtraiResumesWhenTheParentLevelChanges) {
  // Items of level 2 are counted inside the current level-1 group, not the one read before.
  TLeitor l = LeitorCom("<g><i>1</i><i>2</i></g><g><i>3</i></g>");
  ASSERT_NE(l.rExtrai(1, "g", "", 1), "");
  EXPECT_EQ(l.rExtrai(2, "i", "", 1), "<i>1</i>");
  EXPECT_EQ(l.rExtrai(2, "i", "", 2), "<i>2</i>");
  ASSERT_NE(l.rExtrai(1, "g", "", 2), "");
  EXPECT_EQ(l.rExtrai(2, "i", "", 1), "<i>3</i>");
  EXPECT_EQ(l.rExtrai(2, "i", "", 2), "");
}

TEST(TLeitor, rCampoCaseAttributesStopTagAndFirstOccurrence) {
  TLeitor l = LeitorCom(
      "<status><CDSTATUS>201</CDSTATUS><descRetorno> Lote <b>x</b> </descRetorno>"
      "<cdRetorno a=\"x\">0</cdRetorno><ocorr><descRetorno>segundo</descRetorno></ocorr>"
      "<vazio/><fim>1</fim><depois>d</depois></status>");
  EXPECT_EQ(l.rCampo(tcInt, "cdStatus").AsInteger(), 201);                // element names ignore case
  EXPECT_EQ(l.rCampo(tcStr, "descretorno").AsString(), "Lote <b>x</b>");  // first occurrence, trimmed
  EXPECT_EQ(l.rCampo(tcStr, "cdRetorno").AsString(), "0");                // element with attributes
  EXPECT_EQ(l.rCampo(tcStr, "vazio").AsString(), "");
  EXPECT_EQ(l.rCampo(tcStr, "ausente").AsString(), "");
  EXPECT_EQ(l.rCampo(tcInt, "ausente").AsInteger(), 0);
  // Stop tag: an element behind it counts as absent, one in front of it is read.
  EXPECT_EQ(l.rCampo(tcStr, "depois", "fim").AsString(), "");
  EXPECT_EQ(l.rCampo(tcStr, "CDSTATUS", "fim").AsString(), "201");
  EXPECT_EQ(l.rCampo(tcStr, "depois", "naoexiste").AsString(), "d");
  // Content is copied as it stands (case kept); tcEsp keeps entities undecoded.
  l.Grupo = "<a> &lt;X&gt; </a>";
  EXPECT_EQ(l.rCampo(tcEsp, "A").AsString(), "&lt;X&gt;");
  EXPECT_EQ(l.rCampo(tcStr, "A").AsString(), "<X>");
  // Closing tag in front of the start tag, and an unclosed element: empty.
  l.Grupo = "</a><a>x";
  EXPECT_EQ(l.rCampo(tcStr, "a").AsString(), "");
}

TEST(TLeitor, rCampoNumbers) {
  struct Caso {
    const char* conteudo;
    TpcnTipoCampo tipo;
    double esperado;
  };
  const Caso casos[] = {
      {"-5", tcInt, 5},
      {"", tcInt, 0},
      {"1a2b3", tcInt, 123},
      {"abc", tcInt, 0},
      {"2147483647", tcInt, 2147483647},
      {"2147483648", tcInt, 0},
      {"99999999999999999999", tcInt, 0},
      {"1.234,56", tcDe2, 1234.56},
      {"1234.56", tcDe2, 1234.56},
      {"1234,56", tcDe4, 1234.56},
      {"1.234.567", tcDe2, 1234.567},
      {" 12 ", tcDe2, 12},
      {"-3,5", tcDe2, -3.5},
      {"+3,5", tcDe2, 3.5},
      {"", tcDe2, 0},
      {"abc", tcDe2, 0},
      {"12abc", tcDe2, 0},
      {"1e3", tcDe10, 1000},
      {"nan", tcDe2, 0},
      {"inf", tcDe2, 0},
  };
  for (const auto& c : casos) {
    TLeitor l = LeitorCom(std::string("<v>") + c.conteudo + "</v>");
    EXPECT_DOUBLE_EQ(l.rCampo(c.tipo, "v").AsFloat(), c.esperado) << c.conteudo;
  }
}

TEST(TLeitor, rCampoDatesAndTimes) {
  struct Caso {
    const char* conteudo;
    TpcnTipoCampo tipo;
    TDateTime esperado;
  };
  const double hora = 1.0 / 24;
  const Caso casos[] = {
      {"2018-05-07", tcDat, DH(2018, 5, 7)},
      {"2018-05-07T10:44:25.603-03:00", tcDatHor, DH(2018, 5, 7, 10, 44, 25)},
      {"2018-12-13T09:31:39.1306938-02:00", tcDatHor, DH(2018, 12, 13, 9, 31, 39)},
      {"07/05/2018 10:44:25", tcDatHor, DH(2018, 5, 7, 10, 44, 25)},
      {"2018-05-07", tcDatHor, DH(2018, 5, 7)},  // date-only dhProcess of the older layouts
      {"10:44:25", tcHor, 10 * hora + (44 * 60 + 25) / 86400.0},
      {"20180507", tcDatCFe, DH(2018, 5, 7)},
      {"104425", tcHorCFe, 10 * hora + (44 * 60 + 25) / 86400.0},
      {"07/05/2018", tcDatVcto, DH(2018, 5, 7)},
      {"20180507104425", tcDatHorCFe, DH(2018, 5, 7, 10, 44, 25)},
      {"", tcDatHor, 0},
  };
  for (const auto& c : casos) {
    TLeitor l = LeitorCom(std::string("<dhProcess>") + c.conteudo + "</dhProcess>");
    EXPECT_NEAR(l.rCampo(c.tipo, "dhProcess").AsDateTime(), c.esperado, 1e-9) << c.conteudo;
  }
  TLeitor ausente = LeitorCom("<x/>");
  EXPECT_EQ(ausente.rCampo(tcDatHor, "dhProcess").AsDateTime(), 0);
}

TEST(TLeitor, rCampoRaisesOnUnconvertibleDatesAndUnsupportedKinds) {
  struct Caso {
    const char* conteudo;
    TpcnTipoCampo tipo;
  };
  const Caso casos[] = {
      {"2018-ab-07T10:44:25", tcDatHor},
      {"2018-13-07T10:44:25", tcDatHor},
      {"2018-02-30", tcDat},
      {"2018-05-07T25:00:00", tcDatHor},
      {"2018-05-07T1x:00:00", tcDatHor},
      {"2018", tcDat},
      {"xx:00:00", tcHor},
      {"2018050", tcDatCFe},
      {"a", tcBoolStr},
      {"a", tcNumStr},
      {"a", tcStrOrig},
  };
  for (const auto& c : casos) {
    TLeitor l = LeitorCom(std::string("<dhProcess>") + c.conteudo + "</dhProcess>");
    try {
      l.rCampo(c.tipo, "dhProcess");
      ADD_FAILURE() << "sem erro: " << c.conteudo;
    } catch (const EZIVuDFeException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Tag <DHPROCESS> com conteúdo inválido. ") + c.conteudo);
    }
  }
}

TEST(TLeitor, TextDecoding) {
  struct Caso {
    const char* entrada;
    const char* saida;
  };
  const Caso casos[] = {
      {"A &lt;b&gt; &quot;c&quot; &#39;d&#39; &amp; e", "A <b> \"c\" 'd' & e"},
      {"&amp;lt;", "&lt;"},  // each reference is replaced once
      {"&amp;amp;", "&amp;"},
      {"A&#xE7;&#xE3;o", "Ação"},  // code-page bytes, two hex digits each
      {"&#x80;", "€"},
      {"&#x4142;", "AB"},
      {"&#xZZ;", "ZZ"},    // not hexadecimal: the digits themselves
      {"&#x41", "&#x41"},  // no ";": not a reference
      {"&foo; & x", "&foo; & x"},
      {"  <![CDATA[ a &amp; <b> ]]>  ", "a &amp; <b>"},
  };
  for (const auto& c : casos) EXPECT_EQ(DecodificarTextoLeitor(c.entrada), c.saida) << c.entrada;
}

TEST(TLeitor, rAtributo) {
  TLeitor l = LeitorCom(R"(<evtTotal id="ID1"><x Id="maiusculo"/><evento id='ID2' idEv="z"/></evtTotal>)");
  EXPECT_EQ(l.rAtributo("id="), "ID1");
  EXPECT_EQ(l.rAtributo("id"), "ID1");
  EXPECT_EQ(l.rAtributo("Id"), "maiusculo");  // case-sensitive
  EXPECT_EQ(l.rAtributo("ID"), "");
  EXPECT_EQ(l.rAtributo("  "), "");
  // Found only in front of Tag: looked up again from Tag on.
  EXPECT_EQ(l.rAtributo("id", "evento"), "ID2");
  EXPECT_EQ(l.rAtributo("idEv", "naoexiste"), "z");
  // Without "name=" anywhere, "name " is looked up; blanks and the other quote kind are allowed.
  l.Grupo = R"(<evento id = 'ID3'>)";
  EXPECT_EQ(l.rAtributo("id"), "ID3");
  EXPECT_EQ(l.rAtributo("id="), "");
  l.Grupo = R"(<evento id="a&amp;b &#xE7;">)";
  EXPECT_EQ(l.rAtributo("id"), "a&b ç");
  l.Grupo = R"(<evento id="">)";
  EXPECT_EQ(l.rAtributo("id"), "");
  l.Grupo = R"(<evento id="sem fim>)";
  EXPECT_EQ(l.rAtributo("id"), "");
  l.Grupo = R"(<evento id=>)";
  EXPECT_EQ(l.rAtributo("id"), "");
}

TEST(TLeitor, PosLast) {
  EXPECT_EQ(TLeitor::PosLast(">", "<a>b>c"), 5u);
  EXPECT_EQ(TLeitor::PosLast("ab", "abab"), 3u);
  EXPECT_EQ(TLeitor::PosLast("x", "abc"), 0u);
  EXPECT_EQ(TLeitor::PosLast("", "abc"), 0u);
  EXPECT_EQ(TLeitor::PosLast("a", ""), 0u);
}

TEST(TLeitor, CarregarArquivo) {
  TLeitor l;
  std::istringstream s("<a>1</a>");
  EXPECT_TRUE(l.CarregarArquivo(s));
  EXPECT_EQ(l.Arquivo(), "<a>1</a>");

  const auto caminho =
      std::filesystem::temp_directory_path() / ("leitor_" + std::to_string(::getpid()) + ".xml");
  { std::ofstream(caminho, std::ios::binary) << "<b>\xC3\xA7</b>"; }
  EXPECT_TRUE(l.CarregarArquivo(caminho));
  EXPECT_EQ(l.Arquivo(), "<b>\xC3\xA7</b>");
  std::filesystem::remove(caminho);
  EXPECT_THROW(l.CarregarArquivo(caminho), EZIVuDFeException);
}
