// Runs the independent steps of a list (one event each) on the machine's cores while reporting
// what a loop over the list in order would report: the error of the first failing item.
#pragma once

#include <cstddef>
#include <functional>

// The threads a run over Quantidade items uses: Pedido when positive (1: the calling thread
// alone), else one per core; never more than the items.
std::size_t TarefasParalelas(int Pedido, std::size_t Quantidade);

// Calls Passo(i) once for every i in [0, Quantidade) on TarefasParalelas(Pedido, Quantidade)
// threads, the calling thread among them, and returns when every call is done. Items are handed
// out in increasing order and no new item starts after a failure, so every item before a failing
// one has run: the exception rethrown (once every thread stopped) is the one of the lowest failing
// item, the one a loop in order raises.
void ParaCadaEmParalelo(std::size_t Quantidade, int Pedido, const std::function<void(std::size_t)>& Passo);
