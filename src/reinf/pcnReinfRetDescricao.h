// One description per answer record: for each member, the name it has in the service's XML, the
// name it is printed under and the kind of its value. The readers of the answers
// (pcnReinfRetLeitura.h) and the printer of `reinfctl read-answer` walk the same description, so
// a record's fields are listed once.
//
// A record R is described by specialising TDescricao<R> with a constexpr tuple Campos of:
// - TValor: an element's value inside the record's group ("a/b": element b inside group a);
// - TAtributo: an attribute's value, as TLeitor::rAtributo finds it;
// - TGrupo: a sub-record read from the group at a path ("ideRecRetorno/ideStatus");
// - TLista: every group of the last name of a path, as a list of sub-records;
// - TDerivado: a member the record's own reader fills (computed, or read from another place of the
//   answer); the walk prints it and does not read it.
// The order of Campos is the order members are printed in. A value element name may hold '#',
// which stands for the periodicity of the R-4000 totals ("vlrCR#Inf": "vlrCRQuiInf").
#pragma once

#include <string>
#include <string_view>
#include <tuple>

#include "ZIVuObjectList.h"

namespace pcnRet {

// How an element's text is converted on reading and written on printing.
enum class TTipoValor {
  Texto,         // std::string, as read (references resolved, trimmed)
  Inteiro,       // int or smaller: the digits of the text, 0 when none
  Decimal,       // double: "." or "," as the decimal point
  DataHora,      // TDateTime: one that does not convert is reported and left 0
  TpInsc,        // TtpInsc by its code: an unknown code reads as tiCNPJ
  IndExistInfo,  // TindExistInfo by its code
};

template <TTipoValor Tipo, class C, class M>
struct TValor {
  std::string_view Elemento;
  std::string_view Nome;
  M C::*Membro;
};

template <class C>
struct TAtributo {
  std::string_view Atributo;  // "id=", or "id" for "id=" or "id "
  std::string_view Tag;       // the attribute is looked up from this text on ("" for anywhere)
  std::string_view Nome;
  std::string C::*Membro;
};

template <class C, class S>
struct TGrupo {
  std::string_view Caminho;
  std::string_view Nome;
  S C::*Membro;
};

template <class C, class S>
struct TLista {
  std::string_view Caminho;
  std::string_view Nome;
  TZIVuObjectList<S> C::*Membro;
};

template <class C, class M>
struct TDerivado {
  std::string_view Nome;
  M C::*Membro;
};

// Specialised per record with `static constexpr auto Campos = std::tuple{...};`.
template <class R>
struct TDescricao;

// ---- Factories: the element name is also the printed name unless one is given ------------------

template <class C>
constexpr auto Texto(std::string_view elemento, std::string_view nome, std::string C::*m) {
  return TValor<TTipoValor::Texto, C, std::string>{elemento, nome, m};
}
template <class C>
constexpr auto Texto(std::string_view elemento, std::string C::*m) {
  return Texto(elemento, elemento, m);
}
template <class C, class M>
constexpr auto Inteiro(std::string_view elemento, std::string_view nome, M C::*m) {
  return TValor<TTipoValor::Inteiro, C, M>{elemento, nome, m};
}
template <class C, class M>
constexpr auto Inteiro(std::string_view elemento, M C::*m) {
  return Inteiro(elemento, elemento, m);
}
template <class C>
constexpr auto Decimal(std::string_view elemento, std::string_view nome, double C::*m) {
  return TValor<TTipoValor::Decimal, C, double>{elemento, nome, m};
}
template <class C>
constexpr auto Decimal(std::string_view elemento, double C::*m) {
  return Decimal(elemento, elemento, m);
}
template <class C>
constexpr auto DataHora(std::string_view elemento, double C::*m) {
  return TValor<TTipoValor::DataHora, C, double>{elemento, elemento, m};
}
template <class C, class M>
constexpr auto TpInsc(std::string_view elemento, std::string_view nome, M C::*m) {
  return TValor<TTipoValor::TpInsc, C, M>{elemento, nome, m};
}
template <class C, class M>
constexpr auto TpInsc(std::string_view elemento, M C::*m) {
  return TpInsc(elemento, elemento, m);
}
template <class C, class M>
constexpr auto IndExistInfo(std::string_view elemento, M C::*m) {
  return TValor<TTipoValor::IndExistInfo, C, M>{elemento, elemento, m};
}
template <class C>
constexpr auto Atributo(std::string_view atributo, std::string_view tag, std::string_view nome,
                        std::string C::*m) {
  return TAtributo<C>{atributo, tag, nome, m};
}
template <class C, class S>
constexpr auto Grupo(std::string_view caminho, std::string_view nome, S C::*m) {
  return TGrupo<C, S>{caminho, nome, m};
}
template <class C, class S>
constexpr auto Lista(std::string_view caminho, std::string_view nome, TZIVuObjectList<S> C::*m) {
  return TLista<C, S>{caminho, nome, m};
}
template <class C, class M>
constexpr auto Derivado(std::string_view nome, M C::*m) {
  return TDerivado<C, M>{nome, m};
}

}  // namespace pcnRet
