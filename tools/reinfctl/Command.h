// reinfctl subcommands: each cmd_*.cpp file defines one and registers it with a static
// RegisterCommand object, so adding a capability never touches the dispatcher.
#pragma once

#include <string>
#include <vector>

namespace reinfctl {

struct Command {
  std::string name;     // first word on the command line, e.g. "read-answer"
  std::string usage;    // one line: arguments and options
  std::string summary;  // one line: what it does
  // Runs with the words after the name; returns the process exit code.
  int (*run)(const std::vector<std::string>& args);
};

std::vector<Command>& Commands();

struct RegisterCommand {
  explicit RegisterCommand(Command c) { Commands().push_back(std::move(c)); }
};

// Small helpers shared by subcommands.
// Finds "--name VALUE" in args; removes both words and returns true with the value.
bool TakeOption(std::vector<std::string>& args, const std::string& name, std::string& value);
// Finds a flag "--name"; removes it and returns true.
bool TakeFlag(std::vector<std::string>& args, const std::string& name);
// Prints "reinfctl: <msg>" on standard error and returns 1, for "return Fail(...)".
int Fail(const std::string& msg);

}  // namespace reinfctl
