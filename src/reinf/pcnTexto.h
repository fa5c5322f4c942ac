// Text helpers of the XML generator, shared with the event writers and the sourcing routines.
// Text is UTF-8 throughout; "characters" below are Unicode code points, never bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text with every character other than "0"-"9" removed.
std::string SomenteDigitos(std::string_view texto);

// `caractere` repeated in front of `texto` up to `tamanho` characters; a text that is already as
// long or longer is cut to its first `tamanho` characters.
std::string PreencherEsquerda(std::string_view texto, std::size_t tamanho, char caractere);

// Folds the text to printable ASCII: every character is taken at its Windows-1252 code, accented
// letters become their base letter ("Ç" -> "C", "ã" -> "a", "Ø" -> "0", "ß" -> "B", "×" -> "x",
// "÷" -> "/"); every other code outside 32-126, except LF and CR, becomes a space (tabs,
// backspace, "º", "ª", "§", "€"). A character outside Windows-1252, or a byte that is not valid
// UTF-8, becomes "?".
std::string RemoverAcentos(std::string_view texto);

// Replaces "&", "<", ">", the double quote and the apostrophe by their XML references.
std::string EscaparXML(std::string_view texto);

// The content filter of the generator's fields:
//  1. `retirarAcentos`: RemoverAcentos; otherwise the characters outside Windows-1252 (and
//     invalid UTF-8 bytes) become "?" and the control characters XML cannot carry become spaces;
//  2. EscaparXML;
//  3. `retirarEspacos`: every run of two or more spaces becomes one;
//  4. unless the text is blank, CR LF and lone CR become LF, and every LF is replaced by
//     `quebraLinha` (kept when `quebraLinha` is LF itself; removed when it is empty);
//  5. leading and trailing blanks (codes 0-32) are trimmed.
// The result is always well-formed XML character data.
std::string FiltrarConteudo(std::string_view texto, bool retirarAcentos, bool retirarEspacos,
                            std::string_view quebraLinha);
// Same, appending the result to `destino`.
void FiltrarConteudo(std::string_view texto, bool retirarAcentos, bool retirarEspacos,
                     std::string_view quebraLinha, std::string& destino);

// The text without leading and trailing characters whose code is 32 or less.
std::string_view TextoAparado(std::string_view texto);

// Number of characters (code points) of a UTF-8 text; each invalid byte counts as one.
std::size_t ContarCaracteres(std::string_view texto);
