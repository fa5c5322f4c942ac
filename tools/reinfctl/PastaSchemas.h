// The schema folder of the reinfctl subcommands that validate: --schemas DIR when given, otherwise
// the program's own lookup (TAVO_SCHEMAS_DIR, the build tree, the installed package; see
// PastasRecursos.h).
#pragma once

#include <string>
#include <vector>

#include "Command.h"
#include "PastasRecursos.h"

namespace reinfctl {

inline std::string PastaSchemas(std::vector<std::string>& args) {
  std::string pasta;
  TakeOption(args, "--schemas", pasta);
  return app::PastaSchemasDoProcesso(pasta);
}

}  // namespace reinfctl
