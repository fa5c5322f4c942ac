// Types shared by every document kind: the field kinds of the XML generator and the answer reader,
// and the environment code.
#pragma once

#include <string>
#include <string_view>

#include "ZIVuDFeAmbiente.h"
#include "pcnTabelaCodigos.h"

enum TpcnTipoCampo {
  tcStr,
  tcInt,
  tcDat,
  tcDatHor,
  tcEsp,
  tcDe2,
  tcDe3,
  tcDe4,
  tcDe6,
  tcDe8,
  tcDe10,
  tcHor,
  tcDatCFe,
  tcHorCFe,
  tcDatVcto,
  tcDatHorCFe,
  tcBoolStr,
  tcStrOrig,
  tcNumStr
};

// Environment (element tpAmb, the enumeration in ZIVuDFeAmbiente.h): its codes.
inline constexpr pcn::TTabelaCodigos<TpcnTipoAmbiente, taHomologacao> CodigosTpcnTipoAmbiente{"1", "2"};

std::string TpAmbToStr(TpcnTipoAmbiente t);
TpcnTipoAmbiente StrToTpAmb(bool& ok, std::string_view s);
