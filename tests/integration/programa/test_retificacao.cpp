// A rectification replaces the whole event it rectifies: rectifying through one invoice (mode 3) the
// R-2010 that mode 14 sent for a provider's two invoices sends both invoices again, with the period's
// total, and the new receipt reaches both rows.
#include <gtest/gtest.h>

#include "ProgramaSimulador.h"

using namespace programa;

namespace {

bool Contem(const std::string& texto, const std::string& parte) {
  return texto.find(parte) != std::string::npos;
}

}  // namespace

TEST(Retificacao, RectifyingThroughOneInvoiceKeepsEveryInvoiceOfTheReceipt) {
  TCenario c;
  ASSERT_TRUE(c.iniciado) << c.erro;
  ASSERT_EQ(c.Modo("1").codigo, 0);
  auto r = c.Modo("14", "08/2021", "98765432000198");
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  const auto antes = c.Coluna("RF_2010N", "NR_RECIBO");
  ASSERT_GE(antes.size(), 3u);
  const std::string recibo = antes[0];
  ASSERT_FALSE(recibo.empty());
  ASSERT_EQ(antes[1], recibo);

  r = c.Modo("3", "1", "", "--retificar " + Citar(recibo) + " --gerar-xml");
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  const auto linha = r.out.find("XML assinado e validado: ");
  ASSERT_NE(linha, std::string::npos) << r.out;
  const std::string arquivo = r.out.substr(linha + 25, r.out.find('\n', linha) - linha - 25);
  const std::string xml = Ler(arquivo);
  EXPECT_TRUE(Contem(xml, "<numDocto>1001</numDocto>")) << xml;
  EXPECT_TRUE(Contem(xml, "<numDocto>2002</numDocto>")) << xml;
  EXPECT_TRUE(Contem(xml, "<vlrTotalBruto>15432,10</vlrTotalBruto>")) << xml;
  EXPECT_TRUE(Contem(xml, "<nrRecibo>" + recibo + "</nrRecibo>")) << xml;

  r = c.Modo("3", "1", "", "--retificar " + Citar(recibo));
  ASSERT_EQ(r.codigo, 0) << r.err << r.out;
  EXPECT_TRUE(Contem(r.err, "Registro R-2010 retificado com sucesso!")) << r.err;
  const auto depois = c.Coluna("RF_2010N", "NR_RECIBO");
  EXPECT_FALSE(depois[0].empty());
  EXPECT_NE(depois[0], recibo);
  EXPECT_EQ(depois[1], depois[0]);  // the other invoice of the rectified receipt
  EXPECT_EQ(depois[2], antes[2]);   // another provider's row untouched
}
