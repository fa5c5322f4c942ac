// The XML views: the indented text, the colours, and a large answer shown without holding the
// window up.
#include <gtest/gtest.h>

#include <QFile>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "FormatacaoXML.h"
#include "JanelaTeste.h"
#include "VisualizadorXML.h"

using namespace janelateste;

namespace {

// FormatarXML indents two spaces per level and puts each element, comment and CDATA line on its
// own line. A leaf element keeps its text or CDATA inline, and prefixes and escapes are kept.
// Output ends with a newline, while unparseable input comes back unchanged without one.
TEST(XMLFormatado, IndentedWithPrefixesCommentsAndCDATAKept) {
  struct Caso {
    const char* xml;
    const char* esperado;
  };
  const Caso casos[] = {
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a x=\"1\"><b>texto &amp; mais</b><c/></a>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a x=\"1\">\n  <b>texto &amp; mais</b>\n  <c/>\n</a>\n"},
      {"<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">\n   <s:Body><!-- nota "
       "--><r><![CDATA[<x>]]></r></s:Body></s:Envelope>",
       "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">\n  <s:Body>\n    <!-- nota -->\n"
       "    <r><![CDATA[<x>]]></r>\n  </s:Body>\n</s:Envelope>\n"},
      // Not well-formed (a truncated answer): shown as it came.
      {"<a><b>sem fim", "<a><b>sem fim"},
  };
  for (const auto& c : casos) EXPECT_EQ(gui::FormatarXML(c.xml).toStdString(), c.esperado) << c.xml;
}

// The doctype declares an external SYSTEM entity pointing at a local file. The formatted text must
// not contain that file's contents, so the entity is never resolved.
TEST(XMLFormatado, ExternalEntitiesAreNotExpanded) {
  const char* xml = "<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>";
  const std::string texto = gui::FormatarXML(xml).toStdString();
  EXPECT_EQ(texto.find("root:"), std::string::npos);
}

// Each event formats to 21 lines (evento down to its closing tag), so 100 events give about 2100
// lines. Abrir must return before loading ends and keep the event loop turning while slices are
// added.
TEST(XMLVisualizador, AHundredEventAnswerIsShownASliceAtATime) {
  Aplicacao();
  const auto arquivo =
      std::filesystem::temp_directory_path() / ("tavo-xml-" + std::to_string(::getpid()) + ".xml");
  {
    std::ofstream o(arquivo);
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Reinf xmlns=\"http://www.reinf.esocial.gov.br/schemas/"
         "retornoLoteEventos/v1_05_01\"><retornoLoteEventos><retornoEventos>";
    for (int i = 0; i < 100; ++i) {
      o << "<evento id=\"ID1123456780000002021080112000000" << i
        << "\"><Reinf><evtTotal id=\"R5001\"><ideEvento>"
        << "<perApur>2021-08</perApur></ideEvento><ideRecRetorno><ideStatus><cdRetorno>0</cdRetorno>"
        << "<descRetorno>SUCESSO</descRetorno></ideStatus></ideRecRetorno><infoTotal><nrRecArqBase>"
        << 1000 + i << "-10-2021-08-" << i << "</nrRecArqBase></infoTotal><Signature><SignatureValue>"
        << std::string(344, 'A') << "</SignatureValue></Signature></evtTotal></Reinf></evento>";
    }
    o << "</retornoEventos></retornoLoteEventos></Reinf>";
  }
  gui::TVisualizadorXML v;
  v.resize(600, 400);
  v.show();
  int voltas = 0;  // turns of the event loop while the file comes in
  QTimer contador;
  QObject::connect(&contador, &QTimer::timeout, [&] { ++voltas; });
  // A zero-interval timer fires once per pass of the event loop, so voltas above 1 proves the loop
  // kept running during the load.
  contador.start(0);
  v.Abrir(QString::fromStdString(arquivo.string()));
  EXPECT_FALSE(v.Carregado());  // the call returned before the document was in
  // Up to 60000 ms are allowed for the slices to finish.
  ASSERT_TRUE(Esperar([&] { return v.Carregado(); }, 60000));
  contador.stop();
  EXPECT_GT(voltas, 1);
  QFile f(QString::fromStdString(arquivo.string()));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The assembled text must equal one direct FormatarXML of the same bytes, so slicing changes
  // nothing in the output.
  EXPECT_EQ(v.toPlainText(), gui::FormatarXML(f.readAll()));
  EXPECT_TRUE(v.isReadOnly());
  EXPECT_GT(v.document()->blockCount(), 1500);
  // Every line with markup is coloured, the last one too.
  const QTextBlock ultimo = v.document()->lastBlock().previous();
  EXPECT_FALSE(ultimo.layout()->formats().isEmpty()) << ultimo.text().toStdString();
  EXPECT_FALSE(v.document()->findBlockByNumber(700).layout()->formats().isEmpty());
  std::filesystem::remove(arquivo);
}

// A second Abrir while the first file is still loading drops that load. After loading ends and
// queued events run, only b's formatted text remains.
TEST(XMLVisualizador, OpeningAnotherFileDropsTheOneLoading) {
  Aplicacao();
  const auto pasta = std::filesystem::temp_directory_path();
  const auto a = pasta / ("tavo-xml-a-" + std::to_string(::getpid()) + ".xml");
  const auto b = pasta / ("tavo-xml-b-" + std::to_string(::getpid()) + ".xml");
  // 200000 characters make a large enough that its load is still under way when b is opened.
  std::ofstream(a) << "<a>" << std::string(200000, 'x') << "</a>";
  std::ofstream(b) << "<b><c>1</c></b>";
  gui::TVisualizadorXML v;
  v.Abrir(QString::fromStdString(a.string()));
  v.Abrir(QString::fromStdString(b.string()));
  ASSERT_TRUE(Esperar([&] { return v.Carregado(); }));
  // Leftover queued work is drained, so any late write from a would show up in the text checked
  // next.
  Processar();
  EXPECT_EQ(v.toPlainText(), "<b>\n  <c>1</c>\n</b>\n");
  std::filesystem::remove(a);
  std::filesystem::remove(b);
}

}  // namespace
