// Sample events of the kinds layout 2.x added: R-1050 (variants "inclusao", "alteracao",
// "exclusao"), R-4010, R-4020, R-4040 and R-4080 ("original", "retificacao") and R-4099
// ("fechamento", "reabertura"). Every group their writers support is filled with plausible values,
// every list with two items (within the layout's limits).
#pragma once

#include "pcnReinfAmostras.h"

TAmostraReinf AmostraR1050();
TAmostraReinf AmostraR4010();
TAmostraReinf AmostraR4020();
TAmostraReinf AmostraR4040();
TAmostraReinf AmostraR4080();
TAmostraReinf AmostraR4099();
