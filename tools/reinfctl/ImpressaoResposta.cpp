/*
 * Prints answer records by walking compile-time descriptions: pcnRet::TDescricao<R>::Campos is a
 * tuple of field descriptors, and the generic Imprimir sends each one to the ImprimirCampo
 * overload for its kind (value, attribute, group, list, derived). Groups, lists and derived
 * members recurse into Imprimir with the path extended by "." or "[i]", so nested fields come out
 * as "a.b[0].c = value". TImpressor formats each leaf by its type and escapes text so every field
 * stays on one line. The four public entry points differ only in the record type and the root
 * path.
 */
#include "ImpressaoResposta.h"

#include <charconv>
#include <string>

namespace {

class TImpressor {
 public:
  explicit TImpressor(std::ostream& out) : out_(out) {}

  void Texto(const std::string& caminho, const std::string& valor) {
    out_ << caminho << " = " << Escapar(valor) << "\n";
  }
  void Inteiro(const std::string& caminho, long long valor) { out_ << caminho << " = " << valor << "\n"; }
  // std::to_chars gives the shortest text that reads back to the same double, with no locale. For
  // example, 1234.5 prints as "1234.5"; 64 bytes is more than that form needs.
  void Decimal(const std::string& caminho, double valor) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, valor);
    out_ << caminho << " = " << std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)) << "\n";
  }
  // A zero date prints as an empty value instead of a formatted zero date.
  void DataHora(const std::string& caminho, TDateTime valor) {
    out_ << caminho << " = " << (valor == 0 ? std::string() : FormatDateTime("yyyy-mm-dd hh:nn:ss", valor))
         << "\n";
  }
  // Casting to unsigned makes a negative value huge, so it fails the bounds check like any value
  // above 2 and prints as a number. For example, 5 prints "5".
  void TpInsc(const std::string& caminho, TtpInsc v) {
    static const char* const nomes[] = {"tiCNPJ", "tiCPF", "tiCNO"};
    Texto(caminho, static_cast<unsigned>(v) < 3 ? nomes[v] : std::to_string(static_cast<int>(v)));
  }
  void IndExistInfo(const std::string& caminho, TindExistInfo v) {
    static const char* const nomes[] = {"eiComMovComInfo", "eiComMovSemInfo", "eiSemMov"};
    Texto(caminho, static_cast<unsigned>(v) < 3 ? nomes[v] : std::to_string(static_cast<int>(v)));
  }

 private:
  // Backslash is doubled so the escapes stay unambiguous. A real newline becomes the two
  // characters \n, while a literal backslash followed by n becomes \\n.
  static std::string Escapar(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (char c : s) {
      switch (c) {
        case '\\':
          r += "\\\\";
          break;
        case '\n':
          r += "\\n";
          break;
        case '\r':
          r += "\\r";
          break;
        case '\t':
          r += "\\t";
          break;
        default:
          r += c;
      }
    }
    return r;
  }

  std::ostream& out_;
};

// Item("RetornoEventos", 2) gives "RetornoEventos[2]".
std::string Item(const std::string& caminho, std::size_t i) {
  return caminho + "[" + std::to_string(i) + "]";
}

// An empty root gives the bare name, so a record printed from "" has top-level paths without a
// leading dot.
std::string Junto(const std::string& caminho, std::string_view nome) {
  return caminho.empty() ? std::string(nome) : caminho + "." + std::string(nome);
}

// ---- Every record by its description (pcnReinfRetDescricao.h), members in the described order ----

template <class R>
void Imprimir(TImpressor& p, const std::string& c, const R& r);

template <class S>
void Imprimir(TImpressor& p, const std::string& c, const TZIVuObjectList<S>& lista) {
  // The index comes from the int loop counter, so elements print as [0], [1] and so on, in list
  // order.
  for (int i = 0; i < lista.Count(); ++i) Imprimir(p, Item(c, static_cast<std::size_t>(i)), lista[i]);
}
void Imprimir(TImpressor& p, const std::string& c, const std::vector<std::string>& textos) {
  for (std::size_t k = 0; k < textos.size(); ++k) p.Texto(Item(c, k), textos[k]);
}
void Imprimir(TImpressor& p, const std::string& c, const std::string& texto) {
  p.Texto(c, texto);
}
void Imprimir(TImpressor& p, const std::string& c, bool valor) {
  p.Texto(c, valor ? "true" : "false");
}
void Imprimir(TImpressor& p, const std::string& c, TTipoRetornoEvento tipo) {
  p.Texto(c, TipoRetornoEventoToStr(tipo));
}

// R is the record, C the class the member belongs to (R itself or a base of it).
template <pcnRet::TTipoValor Tipo, class C, class M, class R>
void ImprimirCampo(TImpressor& p, const std::string& c, const R& r, const pcnRet::TValor<Tipo, C, M>& v) {
  using enum pcnRet::TTipoValor;
  const std::string k = Junto(c, v.Nome);
  // The member pointer may belong to a base C of R; r.*Membro reaches it through the derived
  // record.
  const M& valor = r.*v.Membro;
  // The branch is chosen at compile time from Tipo; any kind not tested above is printed as
  // TindExistInfo.
  if constexpr (Tipo == Texto)
    p.Texto(k, valor);
  else if constexpr (Tipo == Inteiro)
    p.Inteiro(k, valor);
  else if constexpr (Tipo == Decimal)
    p.Decimal(k, valor);
  else if constexpr (Tipo == DataHora)
    p.DataHora(k, valor);
  else if constexpr (Tipo == TpInsc)
    p.TpInsc(k, valor);
  else
    p.IndExistInfo(k, valor);
}
template <class C, class R>
void ImprimirCampo(TImpressor& p, const std::string& c, const R& r, const pcnRet::TAtributo<C>& a) {
  p.Texto(Junto(c, a.Nome), r.*a.Membro);
}
template <class C, class S, class R>
void ImprimirCampo(TImpressor& p, const std::string& c, const R& r, const pcnRet::TGrupo<C, S>& g) {
  // Overload resolution on the member's type picks a list, string, bool, event-kind or
  // nested-record Imprimir. Exact non-template overloads win over the generic record template.
  Imprimir(p, Junto(c, g.Nome), r.*g.Membro);
}
template <class C, class S, class R>
void ImprimirCampo(TImpressor& p, const std::string& c, const R& r, const pcnRet::TLista<C, S>& g) {
  Imprimir(p, Junto(c, g.Nome), r.*g.Membro);
}
template <class C, class M, class R>
void ImprimirCampo(TImpressor& p, const std::string& c, const R& r, const pcnRet::TDerivado<C, M>& d) {
  Imprimir(p, Junto(c, d.Nome), r.*d.Membro);
}

template <class R>
void Imprimir(TImpressor& p, const std::string& c, const R& r) {
  // The comma fold calls ImprimirCampo left to right, so fields print in their described order.
  std::apply([&](const auto&... campo) { (ImprimirCampo(p, c, r, campo), ...); },
             pcnRet::TDescricao<R>::Campos);
}

}  // namespace

namespace reinfctl {

void ImprimirRetEnvioLote(std::ostream& out, const TRetEnvioLote& r) {
  TImpressor p(out);
  Imprimir(p, "", r);
}

void ImprimirRetConsulta(std::ostream& out, const TRetConsulta& r) {
  TImpressor p(out);
  Imprimir(p, "", r);
}

void ImprimirRetLoteAssincrono(std::ostream& out, const TRetLoteAssincrono& r) {
  TImpressor p(out);
  Imprimir(p, "", r);
}

// Unlike the other three entry points, every path here starts with "RetornoEvento".
void ImprimirRetornoEvento(std::ostream& out, const TRetornoEvento& r) {
  TImpressor p(out);
  Imprimir(p, "RetornoEvento", r);
}

}  // namespace reinfctl
