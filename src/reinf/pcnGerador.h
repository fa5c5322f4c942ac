// TGerador: the streaming XML writer behind every document the system produces. The owner writes
// the document top-down: wGrupo opens and closes groups, wCampo writes one leaf element from a
// value, a field kind, a length range and an occurrence rule. A field that breaks a rule becomes an
// alert line in ListaDeAlertas; the writer never stops on a rule, the document is always produced.
// One generator writes one document; nothing is cleared between documents.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "ZIVuDFeDateTime.h"
#include "pcnConversao.h"
#include "pcnTexto.h"

struct TGeradorOpcoes {
  char DecimalChar = '.';                 // decimal separator of the decimal kinds
  bool SomenteValidar = false;            // wCampo only checks and raises alerts; nothing is written
  bool IdentarXML = false;                // one element per line, indented, ended by CR LF
  bool RetirarEspacos = true;             // collapse runs of spaces in field text
  bool RetirarAcentos = true;             // fold accented letters in field text
  int32_t NivelIdentacao = 0;             // current nesting depth, kept by wGrupo
  int32_t TamanhoIdentacao = 3;           // spaces per nesting level
  bool SuprimirDecimais = false;          // a decimal value without fraction is written as an integer
  bool TagVaziaNoFormatoResumido = true;  // empty mandatory element as "<tag/>" (else "<tag></tag>")
  std::string FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
  std::string QuebraLinha;  // replacement for line breaks inside field text
};

// The value of one wCampo call: a text, an integer, a floating-point number or a boolean.
// A date-time is a TDateTime, i.e. a floating-point day count: the date and time kinds read any
// number as a day count, and read texts in the forms "yyyy-mm-dd", "dd/mm/yyyy" (either optionally
// followed by " hh:nn[:ss]" or "Thh:nn[:ss]") and "hh:nn[:ss]".
class TValorCampo {
 public:
  enum TTipoValor { tvTexto, tvInteiro, tvReal, tvLogico };

  TValorCampo(const char* texto) : FTipo(tvTexto), FTexto(texto ? texto : "") {}
  TValorCampo(std::string_view texto) : FTipo(tvTexto), FTexto(texto) {}
  TValorCampo(const std::string& texto) : FTipo(tvTexto), FTexto(texto) {}
  TValorCampo(std::string&& texto) : FTipo(tvTexto), FTexto(std::move(texto)) {}
  TValorCampo(char c) : FTipo(tvTexto), FTexto(1, c) {}
  TValorCampo(bool b) : FTipo(tvLogico), FInteiro(b ? 1 : 0) {}
  template <std::integral T>
  requires(!std::same_as<T, bool> && !std::same_as<T, char>) TValorCampo(T n) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(int64_t)) {
      if (n > static_cast<T>(INT64_MAX)) {
        FTipo = tvReal;
        FReal = static_cast<double>(n);
        return;
      }
    }
    FTipo = tvInteiro;
    FInteiro = static_cast<int64_t>(n);
  }
  template <std::floating_point T>
  TValorCampo(T x) : FTipo(tvReal), FReal(static_cast<double>(x)) {}
  // Pointers other than texts are refused rather than silently read as booleans.
  template <class T>
  TValorCampo(T*) = delete;

  TTipoValor Tipo() const { return FTipo; }
  const std::string& Texto() const { return FTexto; }
  int64_t Inteiro() const { return FInteiro; }
  double Real() const { return FReal; }

  // The value as text: texts unchanged, integers in decimal, floating-point numbers in the shortest
  // form that reads back to the same number ("." as separator), booleans "True" / "False".
  std::string ComoTexto() const;

 private:
  TTipoValor FTipo = tvTexto;
  std::string FTexto;
  int64_t FInteiro = 0;
  double FReal = 0;
};

class TGerador {
 public:
  std::string ArquivoFormatoXML;            // the XML written so far
  std::vector<std::string> ListaDeAlertas;  // one line per alert, in the order raised
  TGeradorOpcoes Opcoes;
  std::string Prefixo;  // namespace prefix put before every element name

  // Opens a group ("<TAG>", TAG may carry attributes) or, when TAG begins with "/", closes one.
  // `ID` is not written. `Identar`: the group takes part in the nesting depth.
  void wGrupo(std::string_view TAG, std::string_view ID = "", bool Identar = true);

  // Writes one leaf element. `ocorrencias`: 1 mandatory, 0 optional, negative: the call does
  // nothing. Never throws on a field rule; throws EZIVuDFeException only when a date, time or
  // boolean kind is given a value that cannot be read as one.
  void wCampo(TpcnTipoCampo Tipo, std::string_view ID, std::string_view TAG, int16_t min, int16_t max,
              int16_t ocorrencias, const TValorCampo& valor, std::string_view Descricao = "",
              bool ParseTextoXML = true, std::string_view Atributo = "");

  // Appends one alert line built from Opcoes.FormatoAlerta; nothing when `Alerta` is blank.
  void wAlerta(std::string_view ID, std::string_view TAG, std::string_view Descricao,
               std::string_view Alerta);

  // Appends text to the document unchanged.
  void wTexto(std::string_view Texto);

  // The content filter with this generator's options (see the free FiltrarConteudo).
  std::string FiltrarConteudo(std::string_view texto) const;

  // The chain of open groups, "<group>" pieces one after the other, as the alert lines show it.
  const std::string& TagNivel() const { return FTagNivel; }

 private:
  void Identacao();

  std::string FTagNivel;
};

// Alert messages of wCampo.
inline constexpr std::string_view ERR_MSG_VAZIO = "Nenhum valor informado";
inline constexpr std::string_view ERR_MSG_MENOR = "Tamanho menor que o mínimo permitido";
inline constexpr std::string_view ERR_MSG_MAIOR = "Tamanho maior que o máximo permitido";
inline constexpr std::string_view ERR_MSG_INVALIDO = "Conteúdo inválido";
