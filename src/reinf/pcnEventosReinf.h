// The event lists: one owning list per event kind, and TReinfEventos, the container that keeps the
// lists in their fixed order and runs generation, signing, validation and saving over them.
//
// Adding an event kind touches only the kind's own files. In pcnReinfRxxxx.h:
//   class TRxxxxCollectionItem {
//    public:
//     static constexpr TTipoEvento Tipo = teRxxxx;
//     explicit TRxxxxCollectionItem(TReinfDono* AZIVuReinf) : evtFoo(AZIVuReinf) {}
//     TTipoEvento TipoEvento = Tipo;
//     TevtFoo evtFoo;                               // created with the item, owned by it
//     TReinfEvento& Evento() { return evtFoo; }
//   };
//   class TRxxxxCollection : public TReinfCollection<TRxxxxCollectionItem> {
//     using TReinfCollection::TReinfCollection;
//   };
// and in pcnReinfRxxxx.cpp the list accessor declared below:
//   TRxxxxCollection& TReinfEventos::Rxxxx() { return ObterLista<TRxxxxCollection>(); }
// A list is created on its first access; a list never accessed holds no events.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pcnConversaoReinf.h"
#include "pcnGeradorReinf.h"

// What TReinfEventos needs of any list, whatever the kind of its events.
class TReinfCollectionBase {
 public:
  TReinfCollectionBase(TReinfDono* AZIVuReinf, TTipoEvento tipo)
      : FZIVuReinf(AZIVuReinf), FTipoEvento(tipo) {}
  virtual ~TReinfCollectionBase() = default;
  TReinfCollectionBase(const TReinfCollectionBase&) = delete;
  TReinfCollectionBase& operator=(const TReinfCollectionBase&) = delete;

  TTipoEvento TipoEvento() const { return FTipoEvento; }
  virtual int Count() const = 0;
  virtual TReinfEvento& Evento(int i) = 0;
  virtual void Clear() = 0;

 protected:
  TReinfDono* FZIVuReinf;  // not owned; handed to every event created
 private:
  TTipoEvento FTipoEvento;
};

// An owning list of items of one kind. TItem has a static Tipo, a constructor taking the
// component, and Evento() giving its event object.
template <class TItem>
class TReinfCollection : public TReinfCollectionBase {
 public:
  using ItemType = TItem;
  static constexpr TTipoEvento Tipo = TItem::Tipo;

  explicit TReinfCollection(TReinfDono* AZIVuReinf) : TReinfCollectionBase(AZIVuReinf, TItem::Tipo) {}

  // Creates an item (and its event, bound to the component), appends it and returns it.
  TItem& New() {
    FItems.push_back(std::make_unique<TItem>(FZIVuReinf));
    return *FItems.back();
  }
  TItem& Add() { return New(); }

  TItem& Items(int i) { return *FItems.at(static_cast<std::size_t>(i)); }
  const TItem& Items(int i) const { return *FItems.at(static_cast<std::size_t>(i)); }
  TItem& operator[](int i) { return Items(i); }

  int Count() const override { return static_cast<int>(FItems.size()); }
  TReinfEvento& Evento(int i) override { return Items(i).Evento(); }
  void Clear() override { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TItem>> FItems;
};

class TR1000Collection;
class TR1070Collection;
class TR2010Collection;
class TR2020Collection;
class TR2040Collection;
class TR2050Collection;
class TR2055Collection;
class TR2060Collection;
class TR2098Collection;
class TR2099Collection;
class TR9000Collection;
class TR1050Collection;
class TR4010Collection;
class TR4020Collection;
class TR4040Collection;
class TR4080Collection;
class TR4099Collection;

class TReinfEventos {
 public:
  // The lists in the order every operation and the batch follow: table events first, then the
  // periodic events and their closings, exclusions last. The kinds of layout 2.x take their places
  // in that order (R-1050 among the table events, the R-4000 series after the R-2000 one).
  static constexpr std::array<TTipoEvento, 20> Ordem = {
      teR1000, teR1050, teR1070, teR2010, teR2020, teR2030, teR2040, teR2050, teR2055, teR2060,
      teR2070, teR2098, teR2099, teR3010, teR4010, teR4020, teR4040, teR4080, teR4099, teR9000};

  explicit TReinfEventos(TReinfDono* AZIVuReinf);
  ~TReinfEventos();
  TReinfEventos(const TReinfEventos&) = delete;
  TReinfEventos& operator=(const TReinfEventos&) = delete;

  // Typed lists; each is defined in its event unit (pcnReinfRxxxx.cpp). The layouts' R-2030,
  // R-2070 and R-3010 keep their places in the order but this system has no writer for them,
  // so their lists never hold events.
  TR1000Collection& R1000();
  TR1070Collection& R1070();
  TR2010Collection& R2010();
  TR2020Collection& R2020();
  TR2040Collection& R2040();
  TR2050Collection& R2050();
  TR2055Collection& R2055();
  TR2060Collection& R2060();
  TR2098Collection& R2098();
  TR2099Collection& R2099();
  TR9000Collection& R9000();
  // Layout 2.x only.
  TR1050Collection& R1050();
  TR4010Collection& R4010();
  TR4020Collection& R4020();
  TR4040Collection& R4040();
  TR4080Collection& R4080();
  TR4099Collection& R4099();

  // The list of a kind when it exists (was accessed), else nullptr.
  TReinfCollectionBase* Lista(TTipoEvento tipo) const;

  void Clear();  // empties every list
  // The three steps over every event of every list, each event on its own, spread over
  // Paralelismo threads; an error is the one of the first failing event in list order.
  void Gerar();    // GerarXML of every event
  void Assinar();  // signs every event with its element name; XML becomes the signed document
  void Validar();  // validates every event (except R-2070) against its schema
  // Threads of the three steps: 0 one per core, 1 every event in list order on the calling thread.
  // A facade that cannot sign on several threads at once (a token) signs in list order; lists
  // holding an R-9000 (signed and validated while it is written) are written in list order.
  int Paralelismo = 0;
  // Writes every event to the save folder as SomenteDigitos(Id) + "-R-xxxx-" + i + ".xml" when the
  // configuration's Salvar is on; onSalvo (optional) sees each saved file.
  void SaveToFiles(
      const std::function<void(TTipoEvento, const std::string& PathNome, const std::string& IdEvento,
                               const std::string& XML)>& onSalvo = {});
  int Count() const;  // events over all lists

  // Every event in list order (R-1000 first, R-9000 last), with its kind.
  template <class F>
  void ParaCada(F&& f) const {
    for (const auto& lista : FListas)
      if (lista)
        for (int i = 0; i < lista->Count(); ++i) f(lista->TipoEvento(), lista->Evento(i), i);
  }

 protected:
  // The list of TLista's kind, created on first access.
  template <class TLista>
  TLista& ObterLista() {
    auto& slot = FListas.at(Posicao(TLista::Tipo));
    if (!slot) slot = std::make_unique<TLista>(FZIVuReinf);
    return static_cast<TLista&>(*slot);
  }

 private:
  static std::size_t Posicao(TTipoEvento tipo);
  // Every event in list order, with its kind.
  std::vector<std::pair<TTipoEvento, TReinfEvento*>> EmOrdem() const;

  TReinfDono* FZIVuReinf;  // not owned
  std::array<std::unique_ptr<TReinfCollectionBase>, Ordem.size()> FListas;
};
