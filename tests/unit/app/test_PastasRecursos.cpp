// The one lookup of the schema folder and the skin folders, over a folder tree of the test's own:
// the suite's installation, a build tree with the program two levels below it, the installed package.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "PastaTemporaria.h"
#include "PastasRecursos.h"

namespace {

namespace fs = std::filesystem;

// A throwaway tree with the three places set inside it. Only the program's folder is created, so
// the suite's and the installed place exist only where a case creates folders under them.
struct Arvore {
  teste::PastaTemporaria raiz{"tavo-recursos"};
  app::TLocaisRecursos locais;
  Arvore() {
    locais.Suite = raiz.Caminho() / "Tavo";
    locais.Programa = raiz.Caminho() / "build" / "release" / "src";
    locais.Instalada = raiz.Caminho() / "usr" / "share" / "tavo-reinf";
    fs::create_directories(locais.Programa);
  }
  // Creates `pasta` (relative to the tree) holding the file `arquivo` when one is named.
  std::string Criar(const std::string& pasta, const char* arquivo) const {
    // Intermediate folders are created too, and a folder already there is left as it is; the
    // schema file holds only a bare schema element, so the cases differ by which file names exist
    // where.
    const fs::path p = raiz.Caminho() / pasta;
    fs::create_directories(p);
    if (arquivo) std::ofstream(p / arquivo) << "<xs:schema/>";
    return p.string();
  }
};

// The batch schemas that make a folder count as the schema folder: one of layout 1.x, one of
// layout 2.x.
constexpr const char* kLote1 = "envioLoteEventos-v1_05_01.xsd";
constexpr const char* kLote2 = "envioLoteEventosAssincrono-v1_00_00.xsd";

TEST(PastasRecursos, SchemaFolderIsTheFirstPlaceHoldingABatchSchema) {
  struct Caso {
    const char* nome;
    std::vector<std::pair<const char*, const char*>> pastas;  // folder of the tree, file in it
    const char* esperada;                                     // folder of the tree expected
  };
  // Each case creates its folders in the listed order and expects the highest-ranked place holding
  // either batch schema. When none holds one, the installed place is named, existing or not.
  const std::vector<Caso> casos = {
      {"installed only", {{"usr/share/tavo-reinf/schemas", kLote1}}, "usr/share/tavo-reinf/schemas"},
      {"build tree before installed",
       {{"build/release/schemas", kLote1}, {"usr/share/tavo-reinf/schemas", kLote1}},
       "build/release/schemas"},
      {"nearest build folder first",
       {{"build/release/src/schemas", kLote1}, {"build/release/schemas", kLote1}},
       "build/release/src/schemas"},
      {"program's Schemas before build tree",
       {{"build/release/src/Schemas", kLote1}, {"build/release/schemas", kLote1}},
       "build/release/src/Schemas"},
      {"suite's folder first",
       {{"Tavo/Schemas/Reinf", kLote1}, {"build/release/src/Schemas", kLote1}},
       "Tavo/Schemas/Reinf"},
      {"layout 2.x batch counts", {{"build/schemas", kLote2}}, "build/schemas"},
      {"a folder without a batch schema is passed over",
       {{"build/release/schemas", "evtInfoContri-v1_05_01.xsd"},
        {"Tavo/Schemas/Reinf", nullptr},
        {"usr/share/tavo-reinf/schemas", kLote2}},
       "usr/share/tavo-reinf/schemas"},
      {"nothing found names the installed place",
       {{"build/release/schemas", nullptr}},
       "usr/share/tavo-reinf/schemas"},
  };
  for (const auto& c : casos) {
    // A fresh tree per case, removed at the end of the iteration, so folders of one case never
    // reach the next.
    const Arvore a;
    for (const auto& [pasta, arquivo] : c.pastas) a.Criar(pasta, arquivo);
    // Both given folders are empty here, so only the search decides.
    EXPECT_EQ(app::PastaSchemas("", "", a.locais), (a.raiz.Caminho() / c.esperada).string()) << c.nome;
  }
}

TEST(PastasRecursos, GivenSchemaFolderWinsEvenWhereNothingIsFound) {
  const Arvore a;
  a.Criar("build/release/schemas", kLote1);
  // Given folders are returned unchecked, though neither exists and the build tree holds a batch
  // schema; the option outranks the environment.
  EXPECT_EQ(app::PastaSchemas("/opcao", "/ambiente", a.locais), "/opcao");
  EXPECT_EQ(app::PastaSchemas("", "/ambiente", a.locais), "/ambiente");
}

TEST(PastasRecursos, SkinFoldersInOrder) {
  const Arvore a;
  const std::string suite = (a.locais.Suite / "SKIN").string();
  const std::string programa = (a.locais.Programa / "skins").string();
  const std::string instalada = (a.locais.Instalada / "skins").string();
  // The three places' skin folders come in a fixed order whether or not they exist, none having
  // been created here; a given folder goes before them all.
  EXPECT_EQ(app::PastasSkins("", a.locais), (std::vector<std::string>{suite, programa, instalada}));
  EXPECT_EQ(app::PastasSkins("/minhas", a.locais),
            (std::vector<std::string>{"/minhas", suite, programa, instalada}));
}

TEST(PastasRecursos, InstalledPlaceFollowsTheProgramsPrefix) {
  // A program in a ".../bin" folder maps to the sibling share/tavo-reinf, e.g. /usr/local/bin to
  // /usr/local/share/tavo-reinf; any other folder falls back to /usr/share/tavo-reinf.
  const std::vector<std::pair<const char*, const char*>> casos = {
      {"/usr/bin", "/usr/share/tavo-reinf"},
      {"/usr/local/bin", "/usr/local/share/tavo-reinf"},
      {"/tmp/raiz/usr/bin", "/tmp/raiz/usr/share/tavo-reinf"},
      {"/home/usuario/tavo-reinf/build/release/src", "/usr/share/tavo-reinf"},  // a build tree
      {"/opt/tavo", "/usr/share/tavo-reinf"},
  };
  for (const auto& [programa, instalada] : casos)
    EXPECT_EQ(app::PastaInstaladaDe(programa), instalada) << programa;
}

TEST(PastasRecursos, RunningProgramsFolderIsTheExecutables) {
  // Taken from the running process, so the program's folder must be the one holding this test's
  // own executable.
  const auto l = app::TLocaisRecursos::DoProcesso();
  EXPECT_TRUE(fs::is_regular_file(l.Programa / "unit_app")) << l.Programa;
}

}  // namespace
