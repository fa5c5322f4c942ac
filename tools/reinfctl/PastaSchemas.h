// The schema folder of the reinfctl subcommands that validate: --schemas DIR, else the
// environment's TAVO_SCHEMAS_DIR, else a "schemas" folder beside the program or one level up
// (the build tree keeps the flat folder of official schemas in <build>/schemas).
#pragma once

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Command.h"

namespace reinfctl {

inline std::string PastaSchemas(std::vector<std::string>& args) {
  std::string pasta;
  if (TakeOption(args, "--schemas", pasta)) return pasta;
  if (const char* e = std::getenv("TAVO_SCHEMAS_DIR"); e && *e) return e;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
      if (std::filesystem::is_directory(dir / "schemas", ec)) return (dir / "schemas").string();
      if (dir.parent_path() == dir) break;
    }
  }
  return "schemas";
}

}  // namespace reinfctl
