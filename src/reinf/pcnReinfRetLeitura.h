// Reading of the answer records by their descriptions (pcnReinfRetDescricao.h), with the rules of
// TLeitor (pcnLeitor.h) and the leniency the answer records promise:
// - an absent group or element leaves its members as they are (a text empty, a number 0);
// - a date-time that does not convert is left 0 and reported as "element: reason", and the reading
//   goes on;
// - a record's values are read before its sub-groups, since extracting a sub-group replaces the
//   group (TLeitor::Grupo) the values are read from.
// Levels: a record is read from the group just extracted at level nivel; its sub-groups become
// levels nivel+1, nivel+2, ... (at most TLeitor::NivelMaximo).
#pragma once

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "ZIVuDFeException.h"
#include "pcnConversaoReinf.h"
#include "pcnLeitor.h"
#include "pcnReinfRetDescricao.h"

namespace pcnRet {

// One reading: the reader, where the values that cannot be read are reported, and the periodicity
// a '#' of an element name stands for.
struct TLeitura {
  TLeitor& Leitor;
  std::vector<std::string>& Erros;
  std::string_view Periodicidade = {};
};

// Extracts the item-th group of that name from the text of level nivel-1 into level nivel (and
// Grupo); whether there was one.
inline bool Existe(TLeitor& l, int nivel, std::string_view grupo, int item = 1) {
  return !l.ExtraiGrupo(nivel, grupo, "", item).empty();
}

// The text of an element inside Grupo.
inline std::string LerTexto(TLeitor& l, std::string_view elemento) {
  return l.rCampo(tcStr, elemento).AsString();
}

template <class R>
void Ler(TLeitura& l, int nivel, R& r);
template <class S>
void LerGrupo(TLeitura& l, int nivel, std::string_view caminho, S& s);
template <class S>
void LerLista(TLeitura& l, int nivel, std::string_view caminho, TZIVuObjectList<S>& lista);

namespace detalhe {

constexpr std::size_t npos = std::string_view::npos;

// Extracts the groups of caminho ("a/b"), each inside the one before, below level nivel; nivel
// becomes the level of the last. False when one of them is absent; "" extracts nothing.
inline bool Extrair(TLeitor& l, int& nivel, std::string_view caminho) {
  while (!caminho.empty()) {
    const std::size_t barra = caminho.find('/');
    if (!Existe(l, nivel + 1, caminho.substr(0, barra))) return false;
    ++nivel;
    caminho = barra == npos ? std::string_view{} : caminho.substr(barra + 1);
  }
  return true;
}

// The groups in front of the last name of a path, and the last name.
inline std::pair<std::string_view, std::string_view> Dividir(std::string_view caminho) {
  const std::size_t barra = caminho.rfind('/');
  if (barra == npos) return {std::string_view{}, caminho};
  return {caminho.substr(0, barra), caminho.substr(barra + 1)};
}

inline std::string NomeElemento(const TLeitura& l, std::string_view elemento) {
  std::string nome(elemento);
  const std::size_t marca = nome.find('#');
  if (marca != npos) nome.replace(marca, 1, l.Periodicidade);
  return nome;
}

template <TTipoValor Tipo, class M>
void Converter(TLeitura& l, std::string_view elemento, M& membro) {
  TLeitor& leitor = l.Leitor;
  const std::string tag = NomeElemento(l, elemento);
  bool ok = false;
  if constexpr (Tipo == TTipoValor::Texto) {
    membro = LerTexto(leitor, tag);
  } else if constexpr (Tipo == TTipoValor::Inteiro) {
    membro = static_cast<M>(leitor.rCampo(tcInt, tag).AsInteger());
  } else if constexpr (Tipo == TTipoValor::Decimal) {
    membro = leitor.rCampo(tcDe2, tag).AsFloat();
  } else if constexpr (Tipo == TTipoValor::DataHora) {
    try {
      membro = leitor.rCampo(tcDatHor, tag).AsDateTime();
    } catch (const EZIVuDFeException& e) {
      membro = 0;
      l.Erros.push_back(tag + ": " + e.what());
    }
  } else if constexpr (Tipo == TTipoValor::TpInsc) {
    membro = StrToTpInsc(ok, LerTexto(leitor, tag));
  } else {
    static_assert(Tipo == TTipoValor::IndExistInfo);
    membro = StrToIndExistInfo(ok, LerTexto(leitor, tag));
  }
}

// First pass: the values of the record's own group.
template <TTipoValor Tipo, class C, class M, class R>
void LerValor(TLeitura& l, R& r, const TValor<Tipo, C, M>& v) {
  if (v.Elemento.find('/') == npos) Converter<Tipo>(l, v.Elemento, r.*v.Membro);
}
template <class C, class R>
void LerValor(TLeitura& l, R& r, const TAtributo<C>& a) {
  r.*a.Membro = l.Leitor.rAtributo(a.Atributo, a.Tag);
}
template <class D, class R>
void LerValor(TLeitura&, R&, const D&) {}

// Second pass: what lies in sub-groups.
template <TTipoValor Tipo, class C, class M, class R>
void LerSubgrupo(TLeitura& l, int nivel, R& r, const TValor<Tipo, C, M>& v) {
  const auto [caminho, elemento] = Dividir(v.Elemento);
  if (!caminho.empty() && Extrair(l.Leitor, nivel, caminho)) Converter<Tipo>(l, elemento, r.*v.Membro);
}
template <class C, class S, class R>
void LerSubgrupo(TLeitura& l, int nivel, R& r, const TGrupo<C, S>& g) {
  LerGrupo(l, nivel, g.Caminho, r.*g.Membro);
}
template <class C, class S, class R>
void LerSubgrupo(TLeitura& l, int nivel, R& r, const TLista<C, S>& g) {
  LerLista(l, nivel, g.Caminho, r.*g.Membro);
}
template <class D, class R>
void LerSubgrupo(TLeitura&, int, R&, const D&) {}

}  // namespace detalhe

// Reads record r from the group just extracted at level nivel.
template <class R>
void Ler(TLeitura& l, int nivel, R& r) {
  const auto& campos = TDescricao<R>::Campos;
  std::apply([&](const auto&... c) { (detalhe::LerValor(l, r, c), ...); }, campos);
  std::apply([&](const auto&... c) { (detalhe::LerSubgrupo(l, nivel, r, c), ...); }, campos);
}

// Reads record s from the group at caminho below level nivel, when there is one.
template <class S>
void LerGrupo(TLeitura& l, int nivel, std::string_view caminho, S& s) {
  if (detalhe::Extrair(l.Leitor, nivel, caminho)) Ler(l, nivel, s);
}

// Appends to lista a record per group of the last name of caminho below level nivel.
template <class S>
void LerLista(TLeitura& l, int nivel, std::string_view caminho, TZIVuObjectList<S>& lista) {
  const auto [grupos, nome] = detalhe::Dividir(caminho);
  if (!detalhe::Extrair(l.Leitor, nivel, grupos)) return;
  for (int k = 1; Existe(l.Leitor, nivel + 1, nome, k); ++k) Ler(l, nivel + 1, lista.New());
}

}  // namespace pcnRet
