// reinfctl sample-company DIR: writes a sample company folder for trying the program.
#include <iostream>

#include "Command.h"
#include "EmpresaExemplo.h"

namespace reinfctl {
namespace {

int Run(const std::vector<std::string>& argsIn) {
  std::vector<std::string> args = argsIn;
  empresa::TOpcoesEmpresa o;
  std::string v;
  if (TakeOption(args, "--kind", v)) {
    // Only the exact texts "1" and "2" are accepted.
    if (v != "1" && v != "2") return Fail("--kind deve ser 1 ou 2");
    o.Sistema = v == "1" ? 1 : 2;
  }
  // The word "vazio" is how an empty value is given on the command line.
  if (TakeOption(args, "--reinf", v)) o.Reinf = v == "vazio" ? "" : v;
  if (TakeFlag(args, "--sem-campo-reinf")) o.SemCampoReinf = true;
  if (TakeOption(args, "--marlo-ver", v)) {
    try {
      // stoi reads a leading number, so "12x" gives 12. Text with no leading number, or one out of
      // int range, is refused.
      o.MarloVer = std::stoi(v);
    } catch (...) {
      return Fail("--marlo-ver deve ser um número");
    }
  }
  if (TakeFlag(args, "--cpf")) o.CPF = true;
  TakeOption(args, "--pfx", o.ArquivoPFX);
  TakeOption(args, "--senha", o.SenhaPFX);
  TakeOption(args, "--serie", o.Serie);
  TakeOption(args, "--versao", o.Versao);
  TakeOption(args, "--periodo", o.Periodo);
  TakeOption(args, "--cnpj", o.CNPJ);
  if (TakeFlag(args, "--periodos-mes-ano")) o.PeriodosMesAno = true;
  if (TakeOption(args, "--notas", v)) {
    try {
      o.NotasVolume = std::stoi(v);
    } catch (...) {
      return Fail("--notas deve ser um número");
    }
    // The accepted range is 0 to 100000 inclusive.
    if (o.NotasVolume < 0 || o.NotasVolume > 100000) return Fail("--notas deve estar entre 0 e 100000");
  }
  // Unknown options are never taken, so they remain in args and fail here, as do a missing folder
  // and an extra folder.
  if (args.size() != 1 || args[0].rfind("--", 0) == 0)
    return Fail("informe a pasta da empresa (e só opções conhecidas)");
  o.Pasta = args[0];
  try {
    // Any standard exception from building the folder is reported through Fail.
    empresa::CriarEmpresaExemplo(o);
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
  std::cout << "empresa de exemplo gravada em " << o.Pasta << "\n";
  return 0;
}

RegisterCommand reg{
    {"sample-company",
     "DIR [--kind 1|2] [--pfx F --senha S | --serie N] [--versao v1_05_01] [--periodo AAAA-MM] "
     "[--cnpj N] [--reinf P|H|N|vazio] [--sem-campo-reinf] [--marlo-ver N] [--cpf] [--periodos-mes-ano] "
     "[--notas N]",
     "grava uma pasta de empresa de exemplo (tabelas, índices, configuração do certificado)", Run}};

}  // namespace
}  // namespace reinfctl
