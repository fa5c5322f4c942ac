// Sample events of the periodic kinds R-2010, R-2020, R-2040, R-2050, R-2055 and R-2060: every
// group their writers support filled with plausible values that every layout version accepts,
// every list with two items; variants "original" and "retificacao".
#pragma once

#include "pcnReinfAmostras.h"

TAmostraReinf AmostraR2010();
TAmostraReinf AmostraR2020();
TAmostraReinf AmostraR2040();
TAmostraReinf AmostraR2050();
TAmostraReinf AmostraR2055();
TAmostraReinf AmostraR2060();
