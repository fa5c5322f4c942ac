// Where the program and reinfctl find the official schemas and the skins: one lookup for both, so
// that a build tree, an installed package and the accounting suite's own folders agree.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// The package's shared files once installed: "schemas/" and "skins/" below it.
inline constexpr const char* kPastaInstalada = "/usr/share/tavo-reinf";

// Where the package's shared files are for a program in `programa`: <prefix>/share/tavo-reinf when
// the program sits in <prefix>/bin (the package, or an install under another prefix or into a
// scratch root), kPastaInstalada otherwise (a build tree, a copy beside the suite).
std::filesystem::path PastaInstaladaDe(const std::filesystem::path& programa);

// The places a lookup starts from. Each one is a parameter so that a lookup can be run over any
// folder tree; DoProcesso() gives the running program's (Instalada from PastaInstaladaDe).
struct TLocaisRecursos {
  std::filesystem::path Programa;         // the executable's folder
  std::filesystem::path Suite = "/Tavo";  // the accounting suite's installation
  std::filesystem::path Instalada = kPastaInstalada;

  static TLocaisRecursos DoProcesso();
};

// The schema folder. `explicita` (--schemas) when not empty, else `ambiente` (TAVO_SCHEMAS_DIR)
// when not empty, else the first of these that holds a batch schema (envioLoteEventos of 1.x or
// the asynchronous batch of 2.x): <Suite>/Schemas/Reinf, the program's "Schemas", a "schemas"
// folder of the build tree at or above the program's folder (the root excluded),
// <Instalada>/schemas. When none holds one, <Instalada>/schemas, so that the error of the first
// validation names where the package puts them.
std::string PastaSchemas(const std::string& explicita, const std::string& ambiente,
                         const TLocaisRecursos& locais);
// The same with TAVO_SCHEMAS_DIR from the environment and the running program's places.
std::string PastaSchemasDoProcesso(const std::string& explicita);

// The folders searched, in order, for a skin's style sheet: `ambiente` (TAVO_SKINS_DIR) when not
// empty, <Suite>/SKIN, the program's "skins" (the build tree copies them there), <Instalada>/skins.
std::vector<std::string> PastasSkins(const std::string& ambiente, const TLocaisRecursos& locais);
// The same with TAVO_SKINS_DIR from the environment and the running program's places.
std::vector<std::string> PastasSkinsDoProcesso();

}  // namespace app
