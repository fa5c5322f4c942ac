// The totals blocks of the R-5001 (one event) and R-5011 (one period) answers in the shape of each layout
// version: the element names and their places changed in 1.03.00, 1.03.02 and 1.04.00.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "SimService.h"

namespace sim {

enum class Leiaute {
  V1_02_00,  // R-5001 carries the contributor's flags and the totals under infoTotal/infoContrib; no R-5011
  V1_03_00,  // totals under infoTotal, old value names (vlrTotalRetPrinc, vlrCPApur, codRec)
  V1_03_02,  // totals under infoTotal, names by revenue code (infoCRTom/CRTom, CRComl, CRCPRB)
  V1_04_00,  // 1.04.00 and later: totals under infoTotal/ideEstab
};
Leiaute LeiauteOf(const std::string& versao);

// Adds a value to the entry of its revenue code (entries without value are not made).
void AddCr(std::vector<CrValor>& list, const std::string& cr, std::int64_t v, std::int64_t susp);

// The totals of a period, summed from its active periodic events.
struct PeriodTotals {
  bool anyPeriodic = false, anyValue = false;
  std::map<std::string, Totals> tom;                // by prestador
  std::map<std::string, Totals> prest;              // by tomador
  std::map<std::string, Totals::RepAD> repByAssoc;  // by association (shapes before 1.04.00)
  std::vector<CrValor> repAD, coml, aquis, cprb;    // by revenue code
  void Add(const Totals& t);
  // indExistInfo: 1 values, 2 movement without values, 3 no movement.
  std::string IndExistInfo() const;
};

// The totals elements of one event (RTom ... RRecEspetDesp), in the order of the R-5001 schemas (of the
// R-9001 for layout 2.x, versao "v2_01_02").
std::string EventTotalsXml(const Totals& t, Leiaute l, const std::string& versao);
// The totals elements of a period (RTom ... RCPRB), in the order of the R-5011 schemas (for 1.02.00, of
// the closing's R-5001 infoContrib; of the R-9011 for layout 2.x).
std::string PeriodTotalsXml(const PeriodTotals& p, Leiaute l, const std::string& versao);

}  // namespace sim
