// TItemLoteEventos and its reader. This unit sees the answer reader, so it stays apart from the
// generator's headers.
#include <gtest/gtest.h>

#include "ZIVuReinfLoteEventos.h"
#include "pcnLeitor.h"

namespace {

TEST(TItemLoteEventos, LeitorCarregadoAoAtribuirXML) {
  TItemLoteEventos item;
  const std::string doc = "<Reinf><evtX id=\"ID1123456780000002021080914300500042\"><a>1</a></evtX></Reinf>";
  item.SetXML(doc);
  EXPECT_EQ(item.Leitor().Arquivo(), doc);
  EXPECT_EQ(item.IDEvento(), "ID1123456780000002021080914300500042");
  item.SetXML("");
  EXPECT_EQ(item.Leitor().Arquivo(), "");
  EXPECT_EQ(item.IDEvento(), "");
}

}  // namespace
