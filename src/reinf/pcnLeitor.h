// TLeitor: the text-based XML reader of the service's answers.
//
// It works on the answer text with plain substring searches (no document tree, no schema):
// rExtrai cuts a named group out of the text of the level above it into a numbered level and
// into Grupo; rCampo and rAtributo read an element's content or an attribute's value inside
// Grupo. Levels 1..10 are logical nesting steps chosen by the caller; level 0 is Arquivo.
//
// Rules callers rely on:
// - group and attribute names are case-sensitive; element names in rCampo are not;
// - a field is the first occurrence of its element anywhere inside Grupo (nested groups too);
// - absent groups and elements give an empty text or 0, never an error;
// - the item-th group of a name runs from its start tag to the first following closing tag.
//
// Asking for the items 1, 2, 3, ... of one group name in order resumes where the previous
// item ended, so reading all the items of a level costs time linear in its text.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>

#include "ZIVuDFeDateTime.h"
#include "pcnConversao.h"

// The value of a field read by rCampo: text, integer, floating point or date-time.
// Conversions follow what the answer records need: an empty or numeric result reads as 0.
class TValorLido {
 public:
  enum TTipo { vtTexto, vtInteiro, vtDecimal, vtDataHora };

  TValorLido() = default;
  static TValorLido Texto(std::string s);
  static TValorLido Inteiro(std::int64_t i);
  static TValorLido Decimal(double d);
  static TValorLido DataHora(TDateTime d);

  TTipo Tipo() const { return tipo_; }
  // Text as read; numbers as their decimal text.
  std::string AsString() const;
  // Integer; a text that is not a whole number gives 0, a decimal is truncated.
  std::int64_t AsInteger() const;
  // Number; a text that does not convert gives 0.
  double AsFloat() const;
  TDateTime AsDateTime() const { return AsFloat(); }

 private:
  TTipo tipo_ = vtTexto;
  std::string texto_;
  std::int64_t inteiro_ = 0;
  double numero_ = 0;
};

class TLeitor {
 public:
  static constexpr int NivelMaximo = 10;

  TLeitor() = default;

  // The whole text to read. Setting it resets every level.
  const std::string& Arquivo() const { return arquivo_; }
  void SetArquivo(std::string texto);

  // The group the field and attribute reads look into: set by rExtrai, or directly.
  std::string Grupo;

  // Loads the whole text held by a stream into Arquivo; returns true.
  bool CarregarArquivo(std::istream& Stream);
  // Loads a text file into Arquivo; throws EZIVuDFeException when it cannot be read.
  bool CarregarArquivo(const std::filesystem::path& CaminhoArquivo);

  // Extracts the item-th group TagInicio (closed by TagFim, default TagInicio) from the text of
  // level nivel-1 into level nivel and Grupo; returns it, or "" (Grupo cleared, the level
  // unchanged) when absent. nivel must be 1..10.
  std::string rExtrai(int nivel, std::string_view TagInicio, std::string_view TagFim = "", int item = 1);
  // The same extraction without copying the group out: the view stays valid until level nivel is
  // extracted again or Arquivo changes. Readers that only test for presence use this one.
  std::string_view ExtraiGrupo(int nivel, std::string_view TagInicio, std::string_view TagFim = "",
                               int item = 1);

  // The content of element TAG inside Grupo converted by Tipo. With TAGparada, an element that
  // stands behind the stop tag counts as absent. Throws EZIVuDFeException for a date or time
  // that does not convert and for the kinds the reader does not convert.
  TValorLido rCampo(TpcnTipoCampo Tipo, std::string_view TAG, std::string_view TAGparada = "");

  // The value of attribute Atributo inside Grupo ("" when absent); with Tag, an attribute found
  // only in front of Tag is looked up again from Tag on.
  std::string rAtributo(std::string_view Atributo, std::string_view Tag = "");

  // 1-based position of the last occurrence of SubStr in S, or 0.
  static std::size_t PosLast(std::string_view SubStr, std::string_view S);

  // The text of a level (0 is Arquivo), for inspection.
  std::string_view Nivel(int nivel) const;

 private:
  // Where the search for the next item of a group name resumes in the text of the level above.
  struct TRetomada {
    std::uint64_t versaoPai = 0;  // version of the level above when this was recorded
    std::string tagFim;
    int itensPulados = -1;    // closing tags already skipped
    std::size_t posicao = 0;  // offset just behind the last skipped closing tag
  };

  void GravarNivel(int nivel, std::string_view texto);

  std::string arquivo_;
  // Every group is a piece of the text of the level above, so each level is kept as a view into
  // arquivo_ (index 0 unused: level 0 is arquivo_ itself). SetArquivo resets them all.
  std::array<std::string_view, NivelMaximo + 1> niveis_{};
  std::array<std::uint64_t, NivelMaximo + 1> versoes_{};
  std::array<TRetomada, NivelMaximo + 1> retomadas_{};
  std::uint64_t proximaVersao_ = 1;
};

// Text decoding of field and attribute values: CDATA unwrapped, or the five references and
// hexadecimal character references resolved once each; the result trimmed.
std::string DecodificarTextoLeitor(std::string_view texto);
// Decimal conversion of field content: the last "." or "," is the decimal point, earlier ones are
// thousands marks; empty or unconvertible content gives 0.
double ConverterDecimalLeitor(std::string_view texto);
