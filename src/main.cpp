// tavo-reinf: the program the accounting suite launches for one company and one task.
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "ExecucaoConsole.h"

int main(int argc, char** argv) {
  // Desktop programs take the user's locale; every number the program reads or writes is parsed and
  // formatted independently of it.
  std::setlocale(LC_ALL, "");
  std::vector<std::string> args(argv + 1, argv + argc);
  // The window is not part of this build yet: the program always runs headless.
  return app::ExecutarSemJanela(args, std::cout, std::cerr);
}
