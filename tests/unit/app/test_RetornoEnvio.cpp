// Filing a send's XML files under the receipt folder: only what the send wrote moves, and a name the
// folder already holds goes in beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ArquivosTeste.h"
#include "PastaTemporaria.h"
#include "RetornoEnvio.h"

namespace {

namespace fs = std::filesystem;

using teste::LerArquivo;

TEST(RetornoEnvio, FilingMovesWhatTheSendWroteAndKeepsEveryCopyOfARepeatedName) {
  const teste::PastaTemporaria temporaria("tavo-arquivar");
  const fs::path& pasta = temporaria.Caminho();
  fs::create_directories(pasta / "2.202612.6");
  std::ofstream(pasta / "antigo.xml") << "de um envio anterior";
  std::ofstream(pasta / "2.202612.6" / "2.202612.6-ret-lot.xml") << "em processamento";
  std::ofstream(pasta / "2.202612.6" / "2.202612.6-ret-lot-2.xml") << "ainda em processamento";
  const app::TRetratoPasta antes = app::RetratoPasta(pasta.string(), "*.xml");
  std::ofstream(pasta / "2.202612.6-ret-lot.xml") << "processado";
  std::ofstream(pasta / "ID1-R9011.xml") << "R-9011";
  std::ofstream(pasta / "notas.txt") << "fora da máscara";

  EXPECT_TRUE(app::ArquivarArquivos(pasta.string(), "2.202612.6", antes).empty());
  EXPECT_TRUE(fs::exists(pasta / "antigo.xml"));  // not written by this send
  EXPECT_TRUE(fs::exists(pasta / "notas.txt"));
  EXPECT_FALSE(fs::exists(pasta / "2.202612.6-ret-lot.xml"));
  EXPECT_EQ(LerArquivo(pasta / "2.202612.6" / "2.202612.6-ret-lot.xml"), "em processamento");
  EXPECT_EQ(LerArquivo(pasta / "2.202612.6" / "2.202612.6-ret-lot-2.xml"), "ainda em processamento");
  EXPECT_EQ(LerArquivo(pasta / "2.202612.6" / "2.202612.6-ret-lot-3.xml"), "processado");
  EXPECT_EQ(LerArquivo(pasta / "2.202612.6" / "ID1-R9011.xml"), "R-9011");
}

}  // namespace
