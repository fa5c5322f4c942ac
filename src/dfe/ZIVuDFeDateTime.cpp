/*
 * Converts between calendar dates with times of day and the TDateTime day count, and formats that
 * count as text. Encoding turns the date into a day number with DaysFromCivil, shifts it by
 * kEpochOffset so that 1899-12-30 becomes zero, and adds the time as a fraction of the 86400000 ms
 * in a day. Decoding reverses that path through CivilFromDays, rounding to whole milliseconds
 * first. Now and FormatDateTime are built on these two.
 */
#include "ZIVuDFeDateTime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "ZIVuDFeException.h"

namespace {

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar (H. Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Moving January and February into the previous year makes each computed year start in March, so
  // a leap day is always the last day of its year. For 1970-01-01 this gives y 1969, era 4, yoe
  // 369, doy 306, doe 135080, and 4*146097+135080-719468 = 0.
  y -= m <= 2;
  // The division floors for negative years, so era always starts on a 400-year boundary at or
  // before y and yoe stays in 0..399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The day of a year that starts on 1 March: (153*mp+2)/5 is the offset of month mp's first day,
  // where March is mp 0.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Inverse of DaysFromCivil, so day 0 gives 1970, 1, 1. It splits the count into 400-year eras of
// 146097 days, rebuilds year, month and day counted from March, and moves January and February
// back into the next civil year at the end.
void CivilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The three corrections remove the extra day of each 4-, 100- and 400-year leap cycle before
  // dividing by 365, which keeps yoe in 0..399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long yy = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

// 1899-12-30 is day 0 of the system's count.
const long long kEpochOffset = DaysFromCivil(1899, 12, 30);

}  // namespace

// Checks only the calendar: years 1 to 9999, months 1 to 12, and the day against the month's
// length with Gregorian leap years, so 1900 has 28 February days and 2000 has 29.
bool IsValidDate(int ano, int mes, int dia) {
  if (ano < 1 || ano > 9999 || mes < 1 || mes > 12 || dia < 1) return false;
  static const int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool bissexto = (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
  const int max = dias[mes - 1] + (mes == 2 && bissexto ? 1 : 0);
  return dia <= max;
}

bool TryEncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milissegundo,
                       TDateTime& out) {
  // On any failure out is left untouched.
  if (!IsValidDate(ano, mes, dia)) return false;
  if (hora < 0 || hora > 23 || minuto < 0 || minuto > 59 || segundo < 0 || segundo > 59 || milissegundo < 0 ||
      milissegundo > 999)
    return false;
  // For example, 1899-12-31 12:00 gives day 1 with fraction 0.5, stored as 1.5, and 1899-12-29
  // 06:00 gives day -1 with fraction 0.25, stored as -1.25.
  const double dias = static_cast<double>(
      DaysFromCivil(ano, static_cast<unsigned>(mes), static_cast<unsigned>(dia)) - kEpochOffset);
  // The fraction is always below 1: the latest time, 23:59:59.999, is 86399999/86400000 of a day.
  const double fracao = (hora * 3600000.0 + minuto * 60000.0 + segundo * 1000.0 + milissegundo) / 86400000.0;
  // Before the zero day the fraction still counts forward in time (Delphi's convention).
  out = dias >= 0 ? dias + fracao : dias - fracao;
  return true;
}

// The error message shows the date and the time to the second; the milliseconds are not reported.
TDateTime EncodeDateTime(int ano, int mes, int dia, int hora, int minuto, int segundo, int milissegundo) {
  TDateTime dt = 0;
  if (!TryEncodeDateTime(ano, mes, dia, hora, minuto, segundo, milissegundo, dt)) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "Data/hora inválida: %04d-%02d-%02d %02d:%02d:%02d", ano, mes, dia, hora,
                  minuto, segundo);
    throw EZIVuDFeException(buf);
  }
  return dt;
}

TDateTimeParts DecodeDateTime(TDateTime dt) {
  TDateTimeParts p;
  // NaN or infinity yields all-zero parts, the same as a default TDateTimeParts.
  if (!std::isfinite(dt)) return p;
  // Work in whole milliseconds so that 0.9999999 of a day does not print as 24:00.
  const double dias = std::trunc(dt);
  // The fraction is taken by magnitude, so -1.25 decodes to 06:00 on day -1, which matches the
  // sign convention used when encoding.
  long long ms = std::llround(std::fabs(dt - dias) * 86400000.0);
  long long dia = static_cast<long long>(dias);
  // For example, 0.999999999 rounds to 86400000 ms and becomes 00:00:00.000 of day 1.
  if (ms >= 86400000LL) {
    ms -= 86400000LL;
    dia += dt >= 0 ? 1 : -1;
  }
  // Adding kEpochOffset back gives days since 1970-01-01, which is what CivilFromDays expects.
  CivilFromDays(dia + kEpochOffset, p.Ano, p.Mes, p.Dia);
  p.Hora = static_cast<int>(ms / 3600000);
  p.Minuto = static_cast<int>(ms / 60000 % 60);
  p.Segundo = static_cast<int>(ms / 1000 % 60);
  p.Milissegundo = static_cast<int>(ms % 1000);
  return p;
}

// Reads the local wall-clock time through the POSIX localtime_r.
TDateTime Now() {
  const auto agora = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(agora);
  std::tm local{};
  localtime_r(&t, &local);
  // The milliseconds come from the same clock reading as t, so they belong to the second in
  // tm_sec.
  const int ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(agora.time_since_epoch()).count() % 1000);
  return EncodeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                        local.tm_sec, ms);
}

// Scans the pattern from left to right and tries the tokens at each position in a fixed order,
// case-sensitively. The first match is consumed; otherwise one character is copied as it is. So
// "mm" is always the month, minutes need "nn", and "yy" or "YYYY" are copied literally. For
// example, "yyyy-mm-dd hh:nn" on 1.5 gives "1899-12-31 12:00".
std::string FormatDateTime(const std::string& pattern, TDateTime dt) {
  const TDateTimeParts p = DecodeDateTime(dt);
  std::string out;
  char buf[8];
  for (std::size_t i = 0; i < pattern.size();) {
    auto starts = [&](const char* tok) {
      // compare clamps to the characters that remain, so a token cut off at the end of the pattern
      // does not match.
      return pattern.compare(i, std::char_traits<char>::length(tok), tok) == 0;
    };
    if (starts("yyyy")) {
      std::snprintf(buf, sizeof buf, "%04d", p.Ano);
      out += buf;
      i += 4;
    } else if (starts("zzz")) {
      std::snprintf(buf, sizeof buf, "%03d", p.Milissegundo);
      out += buf;
      i += 3;
    } else if (starts("mm")) {
      std::snprintf(buf, sizeof buf, "%02d", p.Mes);
      out += buf;
      i += 2;
    } else if (starts("dd")) {
      std::snprintf(buf, sizeof buf, "%02d", p.Dia);
      out += buf;
      i += 2;
    } else if (starts("hh")) {
      std::snprintf(buf, sizeof buf, "%02d", p.Hora);
      out += buf;
      i += 2;
    } else if (starts("nn")) {
      std::snprintf(buf, sizeof buf, "%02d", p.Minuto);
      out += buf;
      i += 2;
    } else if (starts("ss")) {
      std::snprintf(buf, sizeof buf, "%02d", p.Segundo);
      out += buf;
      i += 2;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}
