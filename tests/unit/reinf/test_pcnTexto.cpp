/*
 * Tests the text helpers: keeping digits, padding and cutting by code point, folding accents,
 * escaping XML, and the combined filter. Inputs are built from code points with the local UTF-8
 * encoder. The last test runs every code point below 0x250, plus a few later ones and some invalid
 * bytes, through FiltrarConteudo and has libxml2 parse the result to prove it is well-formed
 * character data.
 */
#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <string>

#include "pcnTexto.h"

namespace {

// UTF-8 form of one code point.
std::string Utf8(char32_t cp) {
  std::string s;
  // Code points below 0x80 are a single byte equal to the value.
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Two bytes carry 11 bits: the top 5 after the 0xC0 marker and the low 6 after 0x80. For
    // example, U+00E7 gives 0xC3 0xA7.
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Three bytes carry 16 bits, for the rest of the basic plane.
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    // Four bytes carry up to 21 bits. For example, 0x1F600 gives F0 9F 98 80.
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

}  // namespace

TEST(pcnTexto, SomenteDigitosKeepsOnlyDigits) {
  EXPECT_EQ(SomenteDigitos("12.345.678/0001-95"), "12345678000195");
  EXPECT_EQ(SomenteDigitos("ID1234 ção ٣"), "1234");  // Arabic-Indic digits are not "0"-"9"
  EXPECT_EQ(SomenteDigitos("abc"), "");
}

// Length is counted in code points, not bytes. "Ação" is 4 characters in 6 bytes, so padding to 6
// adds two marks, and cutting to 2 keeps "Aç" whole.
TEST(pcnTexto, PreencherEsquerdaPadsOrCutsByCharacters) {
  struct Caso {
    const char* texto;
    std::size_t tamanho;
    char c;
    const char* esperado;
  } casos[] = {
      {"5", 3, '0', "005"},       {"", 2, 'x', "xx"},     {"abc", 3, ' ', "abc"}, {"12345", 3, '0', "123"},
      {"Ação", 6, '_', "__Ação"}, {"Ação", 2, '_', "Aç"}, {"12", 0, '0', ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(PreencherEsquerda(c.texto, c.tamanho, c.c), c.esperado) << c.texto << " / " << c.tamanho;
}

TEST(pcnTexto, RemoverAcentosFoldsEveryLetterOfTheUpperHalf) {
  // Windows-1252 codes 192-255 are Unicode U+00C0-U+00FF.
  std::string entrada;
  // The loop appends 64 two-byte sequences, and the expected text has exactly 64 ASCII characters,
  // one per code point, in the same order.
  for (char32_t cp = 0xC0; cp <= 0xFF; ++cp) entrada += Utf8(cp);
  EXPECT_EQ(RemoverAcentos(entrada),
            "AAAAAAACEEEEIIII"
            "DNOOOOOx0UUUUYbB"
            "aaaaaaaceeeeiiii"
            "onooooo/0uuuuyby");
}

TEST(pcnTexto, RemoverAcentosTurnsOtherCodesIntoSpacesOrQuestionMarks) {
  struct Caso {
    std::string entrada, esperado;
  } casos[] = {
      {"Ação Ímpar", "Acao Impar"},
      {"Nº 1ª §2", "N  1   2"},  // 128-191 become spaces
      {"a\tb", "a b"},           // control characters become spaces...
      {"a\nc\rd", "a\nc\rd"},    // ...except LF and CR
      {"a\bb", "a b"},           // backspace too: XML cannot carry it
      {std::string("x\0y", 3), "x y"},
      {"€5 “x” Šš", " 5  x    "},  // the 128-159 letters of the code page are spaces too
      {"Łódź", "?od?"},            // outside Windows-1252
      {"ok " + Utf8(0x1F600), "ok ?"},
      {"a\xFF"
       "b\xC3",
       "a?b?"},            // invalid UTF-8
      {"\xC0\xAF", "??"},  // overlong form
  };
  for (const auto& c : casos) EXPECT_EQ(RemoverAcentos(c.entrada), c.esperado) << c.entrada;
}

TEST(pcnTexto, EscaparXMLReplacesTheFiveCharacters) {
  EXPECT_EQ(EscaparXML("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&#39;f");
  // Escaping is not idempotent: the ampersand of an existing entity is escaped again.
  EXPECT_EQ(EscaparXML("&amp;"), "&amp;amp;");
  EXPECT_EQ(EscaparXML("nada"), "nada");
}

// Arguments are the text, the accent-folding flag, the space-collapsing flag and the text that
// replaces each line break. The cases show CR, LF and CRLF each counting as one break, spaces
// collapsed and trimmed, and the five XML characters escaped last.
TEST(pcnTexto, FiltrarConteudo) {
  struct Caso {
    std::string entrada;
    bool acentos, espacos;
    std::string quebra, esperado;
  } casos[] = {
      {"Ação & Cia  Ltda", true, true, "", "Acao &amp; Cia Ltda"},
      {"Rua A\r\nCentro", true, true, "", "Rua ACentro"},
      {"Rua A\rCentro\nBairro", true, true, "", "Rua ACentroBairro"},
      {"Rua A\r\nCentro", true, true, "\n", "Rua A\nCentro"},
      {"Rua A\r\nCentro", true, true, " | ", "Rua A | Centro"},
      // spaces are collapsed before the lines are joined
      {"a  \r\n  b", true, true, "", "a  b"},
      {"  \t x \t ", true, true, "", "x"},
      {"\r\n", true, true, "|", ""},  // a blank text keeps no separator
      {"a   b", true, false, "", "a   b"},
      {"Ação Łódź <x>", false, true, "", "Ação ?ód? &lt;x&gt;"},
      {"O'Neil \"SA\"", true, true, "", "O&#39;Neil &quot;SA&quot;"},
      {"", true, true, "", ""},
      {"ABC-123", true, true, "", "ABC-123"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(FiltrarConteudo(c.entrada, c.acentos, c.espacos, c.quebra), c.esperado) << c.entrada;
}

// An invalid byte counts as one character of its own, so "a\xFF" has two.
TEST(pcnTexto, CharactersAreCodePoints) {
  EXPECT_EQ(ContarCaracteres("Ação"), 4u);
  EXPECT_EQ(ContarCaracteres("a\xFF"), 2u);
  EXPECT_EQ(TextoAparado(" \t\r\nx y\n "), "x y");
}

// Whatever a table holds, the filtered text is character data a parser accepts, with either option.
TEST(pcnTexto, FiltrarConteudoAlwaysGivesWellFormedXml) {
  // each character between letters, so that the final trim cannot hide it
  std::string tudo;
  for (char32_t cp = 1; cp < 0x250; ++cp) tudo += "a" + Utf8(cp);
  // A line separator, a noncharacter and a code point beyond the basic plane, each still preceded
  // by a letter.
  for (const char32_t cp : {0x2028, 0xFFFE, 0x1F600}) tudo += "a" + Utf8(cp);
  // Byte sequences that are not valid UTF-8, placed between letters like the rest.
  tudo +=
      "a\xFF"
      "a\xC3"
      "a\xED\xA0\x80"
      "a";
  for (const bool acentos : {true, false}) {
    // Wrapping the result in an element makes libxml2 parse it as element content.
    const std::string doc = "<t>" + FiltrarConteudo(tudo, acentos, true, "") + "</t>";
    // XML_PARSE_NONET blocks network access, and the two silencing flags keep libxml2 from
    // printing. A null document means the text was not well-formed.
    xmlDocPtr d = xmlReadMemory(doc.data(), static_cast<int>(doc.size()), nullptr, "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    EXPECT_NE(d, nullptr) << "RetirarAcentos " << acentos << ": " << doc;
    xmlFreeDoc(d);
  }
}
