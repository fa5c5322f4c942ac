#include "ExecucaoConsole.h"

#include <iostream>

#include "OpcoesLinha.h"
#include "Utilitarios.h"
#include "sPrincipal.h"

namespace app {

std::string TInterfaceConsole::QuebrasDeLinha(const std::string& texto) {
  std::string r;
  for (size_t i = 0; i < texto.size(); ++i) {
    if (texto[i] == '\r') {
      r += '\n';
      if (i + 1 < texto.size() && texto[i + 1] == '\n') ++i;
    } else {
      r += texto[i];
    }
  }
  return r;
}

void TInterfaceConsole::Informacao(const std::string& texto) {
  err_ << QuebrasDeLinha(texto) << std::endl;
}
void TInterfaceConsole::Erro(const std::string& texto) {
  err_ << "Erro: " << QuebrasDeLinha(texto) << std::endl;
}
void TInterfaceConsole::Aguarde(const std::string& texto) {
  if (!texto.empty()) err_ << "Aguarde: " << texto << std::endl;
}
void TInterfaceConsole::MostrarXML(TNavegadorXML onde, const std::string& arquivo) {
  err_ << (onde == TNavegadorXML::Envio ? "XML de Envio: " : "XML de Retorno: ") << arquivo << std::endl;
}
bool TInterfaceConsole::SelecionarCertificado(TGradeCertificados& grade) {
  // No dialog without a window: the list is printed so that the user can pass --serie.
  out_ << "Num.Série\tRazão Social\tCNPJ\tValidade\tCertificadora\n";
  for (const auto& l : grade.Linhas)
    out_ << l.NumeroSerie << '\t' << l.RazaoSocial << '\t' << l.CNPJ << '\t' << l.Validade << '\t'
         << l.Certificadora << '\n';
  return false;
}
void TInterfaceConsole::Nota(const std::string& texto) {
  err_ << QuebrasDeLinha(texto) << std::endl;
}
bool TInterfaceConsole::Confirmar(const std::string& pergunta) {
  // The flag that asked for the action is the confirmation.
  err_ << QuebrasDeLinha(pergunta) << " Sim (confirmado pela linha de comando)." << std::endl;
  return true;
}

namespace {

int Executar(TfrmPrincipal& f, const TOpcoesLinha& o) {
  // Without a window nobody can type the protocol mode 16 consults: without it the run is misused.
  if (f.Modo().Papel == pmConsultaProtocolo && Aparar(f.Parametros().Chave5).empty())
    throw EUso("Modo 16 sem protocolo (argumento 5): nada a consultar.");
  // Set before the display: the unattended modes press "&Enviar" there.
  AplicarAntesDaCriacao(f, o);
  f.FormCreate();
  f.FormShow();
  if (f.Modo().Desacompanhado()) {
    // The unattended modes acted at display; a refused configuration means nothing was done.
    if (!f.ConfiguracaoLida()) f.CodigoSaida = csInicio;
    f.btnFecharClick();
  }
  f.FormActivate();
  if (!AplicarAcoesUsuario(f, o)) {
    f.CodigoSaida = csDados;
    f.btnFecharClick();
  }
  if (PedeAcao(o) && !f.ConfiguracaoLida()) {
    f.CodigoSaida = csInicio;
    f.btnFecharClick();
  }
  PressionarBotoes(f, o);
  f.btnFecharClick();
}

}  // namespace

int ExecutarSemJanela(const std::vector<std::string>& argumentos, std::ostream& saida, std::ostream& erros) {
  TOpcoesLinha o;
  std::string erro;
  if (!LerOpcoesLinha(argumentos, o, erro)) {
    erros << erro << "\n\n" << TextoAjuda();
    return csInicio;
  }
  if (o.Tem("--help")) {
    saida << TextoAjuda();
    return csSucesso;
  }
  if (const std::string e = ErroPosicionais(o); !e.empty()) {
    erros << e << "\n\n" << TextoAjuda();
    return csInicio;
  }
  TInterfaceConsole ui(saida, erros);
  TfrmPrincipal f(TParametros::DeArgumentos(o.posicionais), ui, OpcoesLaboratorio(o));
  f.mmoDados.OnAdd = [&saida](const std::string& l) { saida << l << '\n'; };
  f.mmoDados.OnClear = [&saida] { saida.flush(); };
  try {
    return Executar(f, o);
  } catch (const EEncerramento& e) {
    saida.flush();
    return e.Codigo;
  } catch (const EUso& e) {
    erros << e.what() << std::endl;
    return csInicio;
  } catch (const std::exception& e) {
    ui.Erro(e.what());
    return f.CodigoSaida != csSucesso ? f.CodigoSaida : csInicio;
  }
}

}  // namespace app
