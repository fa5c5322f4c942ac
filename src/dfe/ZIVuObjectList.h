// Owning object list: the list base of every record and event collection.
// New/Add create an item, append it and return it; Items(i) reads or replaces the item at i.
#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

template <typename T>
class TZIVuObjectList {
 public:
  TZIVuObjectList() = default;
  TZIVuObjectList(TZIVuObjectList&&) noexcept = default;
  TZIVuObjectList& operator=(TZIVuObjectList&&) noexcept = default;
  TZIVuObjectList(const TZIVuObjectList&) = delete;
  TZIVuObjectList& operator=(const TZIVuObjectList&) = delete;

  T& New() {
    items_.push_back(std::make_unique<T>());
    return *items_.back();
  }
  T& Add() { return New(); }

  // Appends an item made elsewhere; the list takes ownership.
  T& Add(std::unique_ptr<T> item) {
    if (!item) throw std::invalid_argument("TZIVuObjectList::Add: item nulo");
    items_.push_back(std::move(item));
    return *items_.back();
  }

  T& Items(std::size_t i) { return *items_.at(i); }
  const T& Items(std::size_t i) const { return *items_.at(i); }
  T& operator[](std::size_t i) { return Items(i); }
  const T& operator[](std::size_t i) const { return Items(i); }

  // Replaces the item at i; the old item is freed.
  void SetItems(std::size_t i, std::unique_ptr<T> item) {
    if (!item) throw std::invalid_argument("TZIVuObjectList::SetItems: item nulo");
    items_.at(i) = std::move(item);
  }

  void Delete(std::size_t i) { items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(i)); }
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  bool empty() const { return items_.empty(); }

  // Range-for over the items as references.
  template <typename It, typename V>
  class Iter {
   public:
    explicit Iter(It it) : it_(it) {}
    V& operator*() const { return **it_; }
    Iter& operator++() {
      ++it_;
      return *this;
    }
    bool operator!=(const Iter& o) const { return it_ != o.it_; }

   private:
    It it_;
  };
  using iterator = Iter<typename std::vector<std::unique_ptr<T>>::iterator, T>;
  using const_iterator = Iter<typename std::vector<std::unique_ptr<T>>::const_iterator, const T>;
  iterator begin() { return iterator(items_.begin()); }
  iterator end() { return iterator(items_.end()); }
  const_iterator begin() const { return const_iterator(items_.begin()); }
  const_iterator end() const { return const_iterator(items_.end()); }

 private:
  std::vector<std::unique_ptr<T>> items_;
};
