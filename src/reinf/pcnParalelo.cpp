/*
 * Hands the items of a list to worker threads that pull the next index from a shared atomic
 * counter, with the calling thread working too. When one thread suffices it runs a plain loop
 * instead. A failing step sets a shared flag so no thread takes a new index. The exception of the
 * lowest failing index is kept under a mutex and rethrown once all threads are joined.
 */
#include "pcnParalelo.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

std::size_t TarefasParalelas(int Pedido, std::size_t Quantidade) {
  // hardware_concurrency may report 0, so at least one core is assumed; with Pedido 0 on 8 cores
  // and 3 items, min(8, 3) gives 3 threads.
  const std::size_t nucleos = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t tarefas = Pedido > 0 ? static_cast<std::size_t>(Pedido) : nucleos;
  return std::max<std::size_t>(1, std::min(tarefas, Quantidade));
}

void ParaCadaEmParalelo(std::size_t Quantidade, int Pedido, const std::function<void(std::size_t)>& Passo) {
  const std::size_t tarefas = TarefasParalelas(Pedido, Quantidade);
  if (tarefas <= 1) {
    for (std::size_t i = 0; i < Quantidade; ++i) Passo(i);
    return;
  }
  std::atomic<std::size_t> proximo{0};
  std::atomic<bool> falhou{false};
  std::mutex trava;
  std::size_t itemFalho = Quantidade;
  std::exception_ptr erro;
  auto trabalhar = [&] {
    // The flag is tested before fetch_add, so after a failure no thread claims a further index.
    for (std::size_t i; !falhou.load() && (i = proximo.fetch_add(1)) < Quantidade;) {
      try {
        Passo(i);
      } catch (...) {
        std::lock_guard<std::mutex> lock(trava);
        // Steps can fail on several threads in any order, so only a lower index replaces the kept
        // exception.
        if (i < itemFalho) {
          itemFalho = i;
          erro = std::current_exception();
        }
        falhou = true;
      }
    }
  };
  std::vector<std::thread> auxiliares;
  auxiliares.reserve(tarefas - 1);
  try {
    // If creating a thread throws, the threads already started and this thread share all the
    // items.
    for (std::size_t t = 1; t < tarefas; ++t) auxiliares.emplace_back(trabalhar);
  } catch (...) {
    // No thread to be had: the threads started, and this one, do the work.
  }
  trabalhar();
  for (auto& a : auxiliares) a.join();
  if (erro) std::rethrow_exception(erro);
}
