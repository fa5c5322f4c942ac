// Every test program takes the user's locale at start, as the programs do, so a test run under a
// locale whose decimal separator is "," (the pt_BR runs of the suite) shows any dependence on it.
#include <clocale>

namespace {
const bool kLocaleDoUsuario = std::setlocale(LC_ALL, "") != nullptr;
}  // namespace
