/*
 * Resolves the folders of the official schemas and the skins from a TLocaisRecursos, with the
 * DoProcesso variants filling it from the running program and the environment. The schema lookup
 * probes folders on disk; the skin lookup only lists folders in order, unchecked.
 */
#include "PastasRecursos.h"

#include <cstdlib>

#include "Utilitarios.h"

namespace app {

namespace fs = std::filesystem;

namespace {

// The batch schemas the program validates a send with: a folder holding one of them is a schema folder.
constexpr const char* kLotes[] = {"envioLoteEventos-v1_01_01.xsd", "envioLoteEventos-v1_05_01.xsd",
                                  "envioLoteEventosAssincrono-v1_00_00.xsd"};

bool TemLote(const fs::path& pasta) {
  // The error_code overload keeps a missing or unreadable folder from throwing; it just counts as
  // holding no batch schema.
  std::error_code ec;
  for (const char* nome : kLotes)
    if (fs::is_regular_file(pasta / nome, ec)) return true;
  return false;
}

std::string Ambiente(const char* nome) {
  // An unset variable and one set to empty text both give empty, which the lookups treat as not
  // given.
  const char* e = std::getenv(nome);
  return e ? e : "";
}

}  // namespace

fs::path PastaInstaladaDe(const fs::path& programa) {
  // Example: a program folder of /opt/x/bin gives /opt/x/share/tavo-reinf.
  if (programa.filename() == "bin") return programa.parent_path() / "share" / "tavo-reinf";
  return kPastaInstalada;
}

TLocaisRecursos TLocaisRecursos::DoProcesso() {
  TLocaisRecursos l;
  l.Programa = PastaPrograma();
  l.Instalada = PastaInstaladaDe(l.Programa);
  return l;
}

std::string PastaSchemas(const std::string& explicita, const std::string& ambiente,
                         const TLocaisRecursos& locais) {
  if (!explicita.empty()) return explicita;
  if (!ambiente.empty()) return ambiente;
  // The order is the priority: the suite's folder, the program's, then each "schemas" walking
  // upward; from /home/u/build/src/app the walk adds /home/u/build/src/app/schemas up to
  // /home/schemas, never /schemas.
  std::vector<fs::path> candidatas = {locais.Suite / "Schemas" / "Reinf", locais.Programa / "Schemas"};
  // A build tree keeps the flat folder in <build>/schemas, some levels above the executables.
  for (fs::path d = locais.Programa; !d.empty() && d != d.root_path(); d = d.parent_path())
    candidatas.push_back(d / "schemas");
  const fs::path instalada = locais.Instalada / "schemas";
  candidatas.push_back(instalada);
  for (const auto& c : candidatas)
    if (TemLote(c)) return c.string();
  return instalada.string();
}

std::string PastaSchemasDoProcesso(const std::string& explicita) {
  return PastaSchemas(explicita, Ambiente("TAVO_SCHEMAS_DIR"), TLocaisRecursos::DoProcesso());
}

std::vector<std::string> PastasSkins(const std::string& ambiente, const TLocaisRecursos& locais) {
  std::vector<std::string> r;
  if (!ambiente.empty()) r.push_back(ambiente);
  for (const fs::path& p : {locais.Suite / "SKIN", locais.Programa / "skins", locais.Instalada / "skins"})
    r.push_back(p.string());
  return r;
}

std::vector<std::string> PastasSkinsDoProcesso() {
  return PastasSkins(Ambiente("TAVO_SKINS_DIR"), TLocaisRecursos::DoProcesso());
}

}  // namespace app
