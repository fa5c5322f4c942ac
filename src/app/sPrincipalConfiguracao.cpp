// The "Configurações" tab: reading the certificate settings into the component, saving the tab's
// choices, choosing a PFX file or a store certificate.
#include <filesystem>

#include "PastasRecursos.h"
#include "Utilitarios.h"
#include "ZIVuDFeDateTime.h"
#include "ZIVuDFeSSL.h"
#include "sPrincipal.h"

namespace app {

namespace fs = std::filesystem;

namespace {
const char* const kFormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
}  // namespace

void TfrmPrincipal::AplicarCertificado(const TCertificadoArmazenado& c) {
  auto& cfg = ZIVuReinf1.Configuracoes();
  if (!c.Diretorio.empty()) {
    // PFX file: OpenSSL for keys and HTTPS; the signature is libxml2's canonical form signed by
    // OpenSSL (the back-end this system provides for both modes).
    cfg.Certificados().SetNumeroSerie("");
    cfg.Certificados().SetArquivoPFX(c.Diretorio);
    cfg.Certificados().SetSenha(DecifraSenha(c.SenhaCifrada, Programa.ChaveSenha));
    cfg.Geral().SetSSLLib(libOpenSSL);
    cfg.Geral().SetSSLCryptLib(cryOpenSSL);
    cfg.Geral().SetSSLHttpLib(httpOpenSSL);
    cfg.Geral().SetSSLXmlSignLib(xsLibXml2);
  } else {
    cfg.Geral().SetSSLLib(libCustom);
    cfg.Geral().SetSSLHttpLib(httpWinHttp);
    cfg.Geral().SetSSLCryptLib(cryWinCrypt);
    cfg.Geral().SetSSLXmlSignLib(xsLibXml2);
    cfg.Certificados().SetArquivoPFX("");
    // The token PIN is never stored: it comes from the command line or the environment.
    cfg.Certificados().SetSenha(lab_.PIN);
    if (!Programa.ModuloPKCS11.empty()) cfg.Certificados().SetModuloPKCS11(Programa.ModuloPKCS11);
    if (!Programa.ParamsPKCS11.empty()) cfg.Certificados().SetParamsPKCS11(Programa.ParamsPKCS11);
    cfg.Certificados().SetNumeroSerie(c.Serie);
  }
}

void TfrmPrincipal::AplicarValoresComuns() {
  auto& cfg = ZIVuReinf1.Configuracoes();
  cfg.Certificados().VerificarValidade = true;
  cfg.Geral().VersaoDF = static_cast<TVersaoReinf>(cbVersaoDF.ItemIndex);
  cfg.Geral().ExibirErroSchema = true;
  cfg.Geral().RetirarAcentos = true;
  cfg.Geral().SetFormatoAlerta(kFormatoAlerta);
  cfg.Geral().FormaEmissao = teNormal;
  cfg.Geral().Salvar = true;
  cfg.Geral().IdContribuinte = nroInsc;
  cfg.ConsultaLote = Programa.ConsultaLote;
  ZIVuReinf1.SSL().DescarregarCertificado();
  ZIVuReinf1.SSL().SSLDgst = dgstSHA256;
  cfg.WebServices().SetSSLType(LT_all);
  cfg.WebServices().Ambiente = tipoAmbiente == "P" ? taProducao : taHomologacao;
  cfg.WebServices().SetUF(UFContribuinte);
  cfg.WebServices().Visualizar = false;
  cfg.WebServices().Salvar = true;
  cfg.WebServices().AjustaAguardaConsultaRet = false;
  // The CA of the service: --ca, else the program settings' [SERVICO] ARQUIVOCA.
  const std::string ca = !lab_.ArquivoCA.empty() ? lab_.ArquivoCA : Programa.ArquivoCA;
  if (!ca.empty()) cfg.WebServices().SetArquivoCA(ca);
  cfg.Arquivos().SepararPorCNPJ = false;
  cfg.Arquivos().Salvar = true;
  cfg.Arquivos().SetSepararPorMes(false);
  cfg.Arquivos().AdicionarLiteral = false;
  if (!lab_.IniServicos.empty()) cfg.Arquivos().SetIniServicos(lab_.IniServicos);
  cfg.Arquivos().SetPathSalvar(p_.PastaSaida());
  std::error_code ec;
  fs::create_directories(p_.PastaTemp(), ec);
  const std::string schemas = PastaSchemasDoProcesso(lab_.PastaSchemas);
  cfg.Arquivos().SetPathSchemas(schemas);
  LabelSchemas.Caption = " Schemas na pasta: " + schemas;
  cfg.Arquivos().SetPathSalvar(cfg.Arquivos().GetPathReinf());
}

void TfrmPrincipal::SelecionarVersao(const std::string& armazenada) {
  bool ok = false;
  TVersaoReinf v = TextoToVersaoReinf(ok, Aparar(armazenada));
  if (VersaoDaExecucao)
    v = *VersaoDaExecucao;
  else if (!ok)
    v = VersaoReinfPadrao;
  // The list holds the layouts in the enumeration's order.
  cbVersaoDF.ItemIndex = static_cast<int>(v);
}

bool TfrmPrincipal::LerConfiguracao() {
  configuracaoLida_ = false;
  const TArquivoCertificado arquivo = TArquivoCertificado::Para(p_);
  const TCertificadoArmazenado c = arquivo.Ler();
  // Selected before anything can stop the reading: "Salvar Configurações" writes what the list shows,
  // also when the certificate is configured for the first time.
  SelecionarVersao(c.Versao);
  if (c.Diretorio.empty() && c.Serie.empty()) {
    if (p_.SistemaDados()) {
      for (const char* l :
           {" ", "Certificado não configurado no TavoeSocial.", " ",
            "Favor configurar o certificado no programa TavoeSocial para enviar as informações do EFD "
            "REINF."})
        mmoDados.Add(l);
    } else {
      mmoDados.Add(" ");
      mmoDados.Add("Certificado não configurado nos dados da empresa.");
    }
    pagePrincipal.SetActive(tabDadosRetorno);
    btnEnviar.Enabled = false;
    return false;
  }
  AplicarCertificado(c);
  edtCaminho.Text = c.Diretorio;
  edtSenha.Text = DecifraSenha(c.SenhaCifrada, Programa.ChaveSenha);
  edtCertDigital.Text = c.Serie;
  AplicarValoresComuns();
  btnEnviar.Enabled = true;
  configuracaoLida_ = true;
  return true;
}

bool TfrmPrincipal::gravarconfiguracaoini() {
  const TArquivoCertificado arquivo = TArquivoCertificado::Para(p_);
  TCertificadoArmazenado c;
  c.Serie = Aparar(edtCertDigital.Text);
  c.Diretorio = edtCaminho.Text;
  c.Versao = cbVersaoDF.Text();
  if (!CifraSenha(edtSenha.Text, c.SenhaCifrada, Programa.ChaveSenha)) {
    ui_.Informacao("A senha informada não pode ser gravada no arquivo de configuração.\r \rUse outra senha.");
    return false;
  }
  std::string erro;
  if (!arquivo.Gravar(c, erro)) {
    ui_.Informacao(erro);
    return false;
  }
  return true;
}

void TfrmPrincipal::btnSalvarConfigClick() {
  if (!gravarconfiguracaoini()) return;
  StatusBar.Panels[3] = cbVersaoDF.Text();
  ui_.Informacao("Dados salvos com sucesso!");
}

void TfrmPrincipal::btnSelecionaCertificadoClick() {
  const std::string escolhido = ui_.EscolherArquivoPFX();
  std::error_code ec;
  if (escolhido.empty() || !fs::is_regular_file(escolhido, ec)) return;
  // The file stays where the user keeps it; the settings name it by its full path.
  edtCaminho.Text = fs::absolute(escolhido, ec).string();
}

void TfrmPrincipal::edtCertDigitalPropertiesButtonClick() {
  // The store is what the PKCS#11 module shows, whatever back-end the current mode uses.
  TDFeSSL loja;
  loja.SetSSLCryptLib(cryWinCrypt);
  if (!Programa.ModuloPKCS11.empty()) loja.SetModuloPKCS11(Programa.ModuloPKCS11);
  if (!Programa.ParamsPKCS11.empty()) loja.SetParamsPKCS11(Programa.ParamsPKCS11);
  try {
    loja.LerCertificadosStore();
  } catch (const std::exception& e) {
    ui_.Erro(e.what());
    return;
  }
  // Each opening lists the store as it is now (the same certificates are not listed twice).
  GradeCertificados.Linhas.clear();
  GradeCertificados.LinhaAtual = -1;
  auto& lista = loja.ListaCertificados();
  for (int i = 0; i < lista.Count(); ++i) {
    const TDadosCertificado& d = lista[i];
    if (d.CNPJ().empty()) continue;
    GradeCertificados.Linhas.push_back({d.NumeroSerie, d.RazaoSocial(), d.CNPJ(),
                                        FormatDateTime("dd/mm/yyyy", d.DataVenc), d.Certificadora()});
  }
  if (!GradeCertificados.Linhas.empty()) GradeCertificados.LinhaAtual = 0;
  if (ui_.SelecionarCertificado(GradeCertificados) && GradeCertificados.LinhaAtual >= 0 &&
      GradeCertificados.LinhaAtual < static_cast<int>(GradeCertificados.Linhas.size()))
    edtCertDigital.Text = GradeCertificados.Linhas[GradeCertificados.LinhaAtual].NumeroSerie;
}

}  // namespace app
