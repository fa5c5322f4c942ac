// reinfctl certs list|show: the certificates of the store (PKCS#11 tokens) or of a PFX file,
// one field per line.
#include <iostream>

#include "Command.h"
#include "OpcoesCertificado.h"
#include "ZIVuDFeSSL.h"

namespace {

// Only tpcA1 and tpcA3 have names; every other value prints "Desconhecido".
const char* NomeTipo(TSSLTipoCertificado t) {
  switch (t) {
    case tpcA1:
      return "A1";
    case tpcA3:
      return "A3";
    default:
      return "Desconhecido";
  }
}

// The Token line appears only when the certificate has one, and the Tipo line only when comTipo is
// set.
void Imprimir(const TDadosCertificado& d, bool comTipo) {
  std::cout << "NumeroSerie: " << d.NumeroSerie << "\n"
            << "RazaoSocial: " << d.RazaoSocial() << "\n"
            << "CNPJ: " << d.CNPJ() << "\n"
            << "SubjectName: " << d.SubjectName() << "\n"
            << "IssuerName: " << d.IssuerName() << "\n"
            << "Certificadora: " << d.Certificadora() << "\n"
            << "DataVenc: " << FormatDateTime("yyyy-mm-dd hh:nn:ss", d.DataVenc) << "\n"
            << "ThumbPrint: " << d.ThumbPrint << "\n";
  if (!d.Token.empty()) std::cout << "Token: " << d.Token << "\n";
  if (comTipo) std::cout << "Tipo: " << NomeTipo(d.Tipo) << "\n";
}

int Run(const std::vector<std::string>& argsIn) {
  // Args are copied so the option helpers can remove words; the first word is the action.
  std::vector<std::string> args = argsIn;
  if (args.empty()) return reinfctl::Fail("uso: certs list|show [opções]");
  const std::string acao = args[0];
  args.erase(args.begin());
  TDFeSSL ssl;
  std::string erro;
  if (acao == "list") {
    // Passing false lets list run with no certificate option at all; it then reads the whole
    // store.
    if (!reinfctl::AplicarOpcoesCertificado(args, ssl, erro, false)) return reinfctl::Fail(erro);
    if (!args.empty()) return reinfctl::Fail("argumento inesperado: " + args[0]);
    // With --pfx the OpenSSL library was selected, so list shows just that file's certificate.
    if (ssl.SSLCryptLib() == cryOpenSSL) {
      ssl.CarregarCertificado();
      Imprimir(ssl.DadosCertificado(), true);
      return 0;
    }
    ssl.LerCertificadosStore();
    auto& lista = ssl.ListaCertificados();
    for (int i = 0; i < lista.Count(); ++i) {
      // A blank line separates consecutive store certificates; the Tipo line is left out of this
      // listing.
      if (i) std::cout << "\n";
      Imprimir(lista.Objects(static_cast<std::size_t>(i)), false);
    }
    return 0;
  }
  if (acao == "show") {
    // Unlike list, show requires --pfx or --serie.
    if (!reinfctl::AplicarOpcoesCertificado(args, ssl, erro)) return reinfctl::Fail(erro);
    if (!args.empty()) return reinfctl::Fail("argumento inesperado: " + args[0]);
    ssl.CarregarCertificado();
    Imprimir(ssl.DadosCertificado(), true);
    return 0;
  }
  return reinfctl::Fail("ação desconhecida: " + acao + " (use list ou show)");
}

// The static object adds the command to Commands() during static initialisation, before the
// dispatcher looks it up.
reinfctl::RegisterCommand reg({"certs",
                               "list|show [--pfx F --senha S | --serie N [--pin P]] [--modulo M [--init S]]",
                               "lista os certificados do repositório (PKCS#11) ou mostra um certificado",
                               Run});

}  // namespace
