/*
 * Each step copies the contributor type from the owner before it delegates to ReinfEventos.
 * GerarXMLs chains generation, signing and validation, and SaveToFiles rebuilds Gerados from a
 * callback made once per saved file.
 */
#include "ZIVuReinfEventos.h"

TEventos::TEventos(TReinfDono* AZIVuReinf) : ReinfEventos(AZIVuReinf), FZIVuReinf(AZIVuReinf) {}

void TEventos::Clear() {
  ReinfEventos.Clear();
  Gerados.Clear();
}

void TEventos::Gerar() {
  TipoContribuinte = FZIVuReinf->TipoContribuinte();
  ReinfEventos.Gerar();
}

void TEventos::Assinar() {
  TipoContribuinte = FZIVuReinf->TipoContribuinte();
  ReinfEventos.Assinar();
}

void TEventos::Validar() {
  TipoContribuinte = FZIVuReinf->TipoContribuinte();
  ReinfEventos.Validar();
}

void TEventos::GerarXMLs() {
  Gerar();
  Assinar();
  Validar();
}

void TEventos::SaveToFiles() {
  // Gerados is emptied first, so it lists only the files of this save.
  Gerados.Clear();
  ReinfEventos.SaveToFiles([this](TTipoEvento tipo, const std::string& pathNome, const std::string& idEvento,
                                  const std::string& xml) {
    auto& item = Gerados.New();
    item.TipoEvento = tipo;
    item.PathNome = pathNome;
    item.IdEvento = idEvento;
    item.XML = xml;
  });
}
