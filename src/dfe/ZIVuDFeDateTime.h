// Date-time as the system keeps it: a day count whose integer part counts days from
// 30 December 1899 and whose fraction is the time of day. 0 stands for "no value".
#pragma once

#include <string>

using TDateTime = double;

struct TDateTimeParts {
  int Ano = 0, Mes = 0, Dia = 0;
  int Hora = 0, Minuto = 0, Segundo = 0, Milissegundo = 0;
};

// Builds a day count; throws EZIVuDFeException for an invalid date or time.
TDateTime EncodeDateTime(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0,
                         int milissegundo = 0);
// Same, reporting failure instead of throwing.
bool TryEncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milissegundo,
                       TDateTime& out);
// Splits a day count (rounded to the millisecond) into its parts.
TDateTimeParts DecodeDateTime(TDateTime dt);
bool IsValidDate(int ano, int mes, int dia);
// The current local date and time.
TDateTime Now();
// Formats with a small pattern language: yyyy mm dd hh nn ss zzz, every other character literal.
std::string FormatDateTime(const std::string& pattern, TDateTime dt);
