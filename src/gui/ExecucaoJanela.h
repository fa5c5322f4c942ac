// The program with its window. No Qt in this header: the program's entry point chooses between the
// window and the console without knowing the toolkit.
#pragma once

#include "OpcoesLinha.h"

namespace gui {

// True when there is a display to show the window on (an X11 or a Wayland session).
bool TemTela();

// Runs the window over the parsed command line (positional arguments already checked): the flags act
// after the first activation as the user would; returns the program's exit code.
int ExecutarJanela(const app::TOpcoesLinha& opcoes, const char* programa);

}  // namespace gui
