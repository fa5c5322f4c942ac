/*
 * Checks the date-time helpers: dates count days with 1899-12-30 as zero and the time of day as a
 * fraction of a day, decoding gives back every part to the millisecond, and impossible dates are
 * refused.
 */
#include <gtest/gtest.h>

#include "ZIVuDFeDateTime.h"
#include "ZIVuDFeException.h"

TEST(ZIVuDFeDateTime, DayCountKeepsTheSystemZero) {
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(EncodeDateTime(1900, 1, 1), 2.0);
  EXPECT_DOUBLE_EQ(EncodeDateTime(2018, 5, 1), 43221.0);
  // Noon adds half a day, so 2018-05-01 at 12:00 is 43221 plus 0.5.
  EXPECT_DOUBLE_EQ(EncodeDateTime(2018, 5, 1, 12), 43221.5);
}

TEST(ZIVuDFeDateTime, DecodeRoundTripsToTheMillisecond) {
  const TDateTime dt = EncodeDateTime(2024, 2, 29, 23, 59, 59, 999);
  const TDateTimeParts p = DecodeDateTime(dt);
  EXPECT_EQ(p.Ano, 2024);
  EXPECT_EQ(p.Mes, 2);
  EXPECT_EQ(p.Dia, 29);
  EXPECT_EQ(p.Hora, 23);
  EXPECT_EQ(p.Minuto, 59);
  EXPECT_EQ(p.Segundo, 59);
  EXPECT_EQ(p.Milissegundo, 999);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", dt), "2024-02-29 23:59:59.999");
}

TEST(ZIVuDFeDateTime, InvalidDatesAreRefused) {
  TDateTime out = 0;
  // TryEncodeDateTime returns false for a bad day, month or hour, while EncodeDateTime throws
  // EZIVuDFeException for the same kind of input.
  EXPECT_FALSE(TryEncodeDateTime(2023, 2, 29, 0, 0, 0, 0, out));
  EXPECT_FALSE(TryEncodeDateTime(2023, 13, 1, 0, 0, 0, 0, out));
  EXPECT_FALSE(TryEncodeDateTime(2023, 1, 1, 24, 0, 0, 0, out));
  EXPECT_THROW(EncodeDateTime(2023, 4, 31), EZIVuDFeException);
}
