// The mode table and the catalogue of the company tables: the table whose receipt each mode stores
// (derived from its event), the roles the window acts on, and the history rules of each code.
#include <gtest/gtest.h>

#include "Historico.h"
#include "Modos.h"

namespace {

using namespace app;

TEST(Modos, EachModeStoresItsReceiptInTheTableOfItsEventAndActsByItsRole) {
  struct Caso {
    const char* modo;
    std::string_view tabela;
    TPapelModo papel;
    bool desacompanhado;
  };
  const Caso casos[] = {
      {"1", "", pmEvento, false},
      {"2", "", pmEvento, false},
      {"3", "RF_2010N", pmEvento, false},
      {"4", "RF_2020N", pmEvento, false},
      {"5", "", pmEvento, false},
      {"6", "RF_2040N", pmEvento, false},
      {"7", "RF_2050N", pmEvento, false},
      {"8", "RF_2060C", pmEvento, false},
      {"9", "", pmEvento, false},
      {"10", "", pmEvento, false},
      {"11", "", pmReabertura, false},
      {"12", "", pmFechamento, false},
      {"13", "", pmEvento, false},
      {"14", "RF_2010N", pmEnvioDoPeriodo, true},
      {"15", "RF_2020N", pmEnvioDoPeriodo, true},
      {"16", "", pmConsultaProtocolo, true},
      {"17", "RF_2055", pmEvento, false},
      {"99", "", pmLivre, false},
  };
  ASSERT_EQ(std::size(casos), Modos.size());
  for (const auto& c : casos) {
    SCOPED_TRACE(c.modo);
    const TModo& m = ModoDe(c.modo);
    ASSERT_EQ(m.Codigo, c.modo);
    EXPECT_EQ(TabelaRecibo(m), c.tabela);
    EXPECT_EQ(m.Papel, c.papel);
    EXPECT_EQ(m.Desacompanhado(), c.desacompanhado);
  }
  EXPECT_EQ(TabelaRecibo(ModoDe("não existe")), "");
}

TEST(Modos, EveryHistoryCodeOfAModeIsInTheHistoryTable) {
  for (const TModo& m : Modos) {
    SCOPED_TRACE(std::string(m.Codigo));
    if (m.CodigoHistorico == 0) continue;
    const TEventoHistorico* h = EventoHistorico(m.CodigoHistorico);
    ASSERT_NE(h, nullptr);
    // The periodic events name their period; the closing tab's modes the period typed there.
    const bool fechamento = m.Papel == pmFechamento || m.Papel == pmReabertura;
    EXPECT_EQ(h->MesRef == mrFechamento, fechamento);
    EXPECT_EQ(h->MesRef == mrPeriodoEvento, !TabelaRecibo(m).empty());
  }
}

}  // namespace
