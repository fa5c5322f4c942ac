/*
 * Appends a new item to the container's list for the given event kind and returns that item's
 * event through the common event type, so a caller can fill it from outside data without naming
 * the concrete class. Kinds with no case here get nullptr back.
 */
#include "pcnReinfNovoEvento.h"

#include "pcnReinfR1000.h"
#include "pcnReinfR1050.h"
#include "pcnReinfR1070.h"
#include "pcnReinfR2010.h"
#include "pcnReinfR2020.h"
#include "pcnReinfR2040.h"
#include "pcnReinfR2050.h"
#include "pcnReinfR2055.h"
#include "pcnReinfR2060.h"
#include "pcnReinfR2098.h"
#include "pcnReinfR2099.h"
#include "pcnReinfR4010.h"
#include "pcnReinfR4020.h"
#include "pcnReinfR4040.h"
#include "pcnReinfR4080.h"
#include "pcnReinfR4099.h"
#include "pcnReinfR9000.h"

// The pointer is to the event member of the item that New() just appended to the kind's list, so
// the list holds the event.
TReinfEvento* NovoEventoReinf(TReinfEventos& e, TTipoEvento Tipo) {
  switch (Tipo) {
    case teR1000:
      return &e.R1000().New().Evento();
    case teR1050:
      return &e.R1050().New().Evento();
    case teR1070:
      return &e.R1070().New().Evento();
    case teR2010:
      return &e.R2010().New().Evento();
    case teR2020:
      return &e.R2020().New().Evento();
    case teR2040:
      return &e.R2040().New().Evento();
    case teR2050:
      return &e.R2050().New().Evento();
    case teR2055:
      return &e.R2055().New().Evento();
    case teR2060:
      return &e.R2060().New().Evento();
    case teR2098:
      return &e.R2098().New().Evento();
    case teR2099:
      return &e.R2099().New().Evento();
    case teR4010:
      return &e.R4010().New().Evento();
    case teR4020:
      return &e.R4020().New().Evento();
    case teR4040:
      return &e.R4040().New().Evento();
    case teR4080:
      return &e.R4080().New().Evento();
    case teR4099:
      return &e.R4099().New().Evento();
    case teR9000:
      return &e.R9000().New().Evento();
    // A kind with no case, such as teR2030 or teR3010, appends nothing and returns nullptr, so
    // callers must check the result before use.
    default:
      return nullptr;
  }
}
