// Small text helpers of the component's own units.
#pragma once

#include <string>

// In a namespace of their own: the program's other layers have helpers of the same names.
namespace dfe {

// Without blanks (spaces, tabs, line breaks) at either end.
std::string Aparar(const std::string& s);
// Only the digits of a text.
std::string SomenteNumeros(const std::string& s);

}  // namespace dfe
