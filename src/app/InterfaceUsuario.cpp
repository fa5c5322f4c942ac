/*
 * Gives Nota its default: the text and a flushed line end on standard error.
 */
#include "InterfaceUsuario.h"

#include <iostream>

namespace app {

void TInterfaceUsuario::Nota(const std::string& texto) {
  std::cerr << texto << std::endl;
}

}  // namespace app
