// reinfctl: the operator's and support tool over the program's libraries.
#include <algorithm>
#include <clocale>
#include <exception>
#include <iostream>

#include "Command.h"

namespace reinfctl {

std::vector<Command>& Commands() {
  static std::vector<Command> commands;
  return commands;
}

bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string& value) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == name) {
      value = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                 args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return true;
    }
  }
  return false;
}

bool TakeFlag(std::vector<std::string>& args, const std::string& name) {
  auto it = std::find(args.begin(), args.end(), name);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

int Fail(const std::string& msg) {
  std::cerr << "reinfctl: " << msg << "\n";
  return 1;
}

}  // namespace reinfctl

namespace {

void PrintHelp(std::ostream& out) {
  out << "uso: reinfctl COMANDO [ARGUMENTOS]\n\ncomandos:\n";
  auto cmds = reinfctl::Commands();
  std::sort(cmds.begin(), cmds.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const auto& c : cmds) out << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  // The user's locale, as desktop programs take it: the libraries read and write numbers the
  // same way whatever it says, and running under it shows at once where they would not.
  std::setlocale(LC_ALL, "");
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    PrintHelp(args.empty() ? std::cerr : std::cout);
    return args.empty() ? 2 : 0;
  }
  const std::string name = args[0];
  args.erase(args.begin());
  for (const auto& c : reinfctl::Commands()) {
    if (c.name == name) {
      try {
        return c.run(args);
      } catch (const std::exception& e) {
        return reinfctl::Fail(e.what());
      }
    }
  }
  std::cerr << "reinfctl: comando desconhecido: " << name << "\n";
  PrintHelp(std::cerr);
  return 2;
}
