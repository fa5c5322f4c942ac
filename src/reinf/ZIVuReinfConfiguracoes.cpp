/*
 * Holds the Reinf configuration. Assign copies the Reinf fields only when the source is itself the
 * Reinf variant. The constructor replaces the base's Geral and Arquivos children with the Reinf
 * ones. The built-in table text holds one section per environment, with SOAP keys per layout
 * version and unversioned REST keys. Each address lookup picks the section from the configured
 * environment and then reads a key from that section.
 */
#include "ZIVuReinfConfiguracoes.h"

void TGeralConfReinf::Assign(const TGeralConf& o) {
  // Base fields are copied first. dynamic_cast gives null for a plain TGeralConf, and then only
  // the base fields are copied.
  TGeralConf::Assign(o);
  if (const auto* r = dynamic_cast<const TGeralConfReinf*>(&o)) {
    VersaoDF = r->VersaoDF;
    IdTransmissor = r->IdTransmissor;
    IdContribuinte = r->IdContribuinte;
    TipoContribuinte = r->TipoContribuinte;
  }
}

void TArquivosConfReinf::Assign(const TArquivosConf& o) {
  TArquivosConf::Assign(o);
  if (const auto* r = dynamic_cast<const TArquivosConfReinf*>(&o)) PathReinf = r->PathReinf;
}

std::string TArquivosConfReinf::GetPathReinf(TDateTime Data, const std::string& CNPJ) {
  // The "Reinf" name, the CNPJ and the date go to the base GetPath together with the configured
  // folder.
  return GetPath(PathReinf, "Reinf", CNPJ, "", Data);
}

TConfiguracoesReinf::TConfiguracoesReinf(TZIVuDFeOwner* AOwner) : TConfiguracoes(AOwner) {
  // The base constructor made the base children; the Reinf variants replace two of them.
  FGeral = CreateGeralConf();
  FArquivos = CreateArquivosConf();
  SessaoIni = "Reinf";
  // This is the same name that TabelaServicosEmbutida answers to.
  WebServices().ResourceName = "ZIVuReinfServicos";
}

std::unique_ptr<TGeralConf> TConfiguracoesReinf::CreateGeralConf() {
  return std::make_unique<TGeralConfReinf>(*this);
}

std::unique_ptr<TArquivosConf> TConfiguracoesReinf::CreateArquivosConf() {
  return std::make_unique<TArquivosConfReinf>(*this);
}

std::string TConfiguracoesReinf::TabelaServicosEmbutida(const std::string& ResourceName) const {
  // Any other resource name gets the base table.
  if (ResourceName != "ZIVuReinfServicos") return TConfiguracoes::TabelaServicosEmbutida(ResourceName);
  // Each line ends in CRLF. Example: for version 1.40, "EnviarLoteEventos_1.40=" is followed by
  // host + "/WsREINF/RecepcaoLoteReinf.svc", while the 1.30 keys have no "/WsREINF" folder.
  auto secao = [](const std::string& nome, const std::string& host, const std::string& hostAssincrono) {
    return "[" + nome + "]\r\n" +                                                     //
           "EnviarLoteEventos_1.30=" + host + "/RecepcaoLoteReinf.svc\r\n" +          //
           "ConsultarLoteEventos_1.30=" + host + "/ConsultasReinf.svc\r\n" +          //
           "EnviarLoteEventos_1.32=" + host + "/WsREINF/RecepcaoLoteReinf.svc\r\n" +  //
           "ConsultarLoteEventos_1.32=" + host + "/WsREINF/ConsultasReinf.svc\r\n" +  //
           "EnviarLoteEventos_1.40=" + host + "/WsREINF/RecepcaoLoteReinf.svc\r\n" +  //
           "ConsultarLoteEventos_1.40=" + host + "/WsREINFConsultas/ConsultasReinf.svc\r\n" +
           "RecepcaoLoteAssincrono=" + hostAssincrono + "/recepcao/lotes\r\n" +  //
           "ConsultaLoteAssincrono=" + hostAssincrono + "/consulta/lotes\r\n" +  //
           "ConsultaReciboEventoAssincrono=" + hostAssincrono + "/consulta/reciboevento\r\n";
  };
  // The section names differ in case ("Reinf_H", "reinf_P"); SecaoServicos returns exactly these
  // spellings.
  return ";;;;;;;;;;;;;; ENDERECOS DO Reinf ;;;;;;;;;;;;;;;;\r\n" +
         secao("Reinf_H", HostProducaoRestrita, HostAssincronoProducaoRestrita) + "\r\n" +
         secao("reinf_P", HostProducao, HostAssincronoProducao);
}

std::string TConfiguracoesReinf::SecaoServicos() const {
  // Only taProducao selects production; every other environment gets the restricted section.
  // const_cast is needed because WebServices() is non-const.
  return const_cast<TConfiguracoesReinf*>(this)->WebServices().Ambiente == taProducao ? "reinf_P" : "Reinf_H";
}

std::string TConfiguracoesReinf::URLServicoAssincrono(const std::string& Chave) {
  std::string url = LerChaveDeParams(SecaoServicos(), Chave);
  // The fallback applies only to a missing receipt key; a missing value for any other key is
  // returned as empty.
  if (!url.empty() || Chave != "ConsultaReciboEventoAssincrono") return url;
  // A table written before the receipt consultation had its key: the service keeps it beside the
  // batch consultation (".../consulta/lotes" -> ".../consulta/reciboevento").
  std::string lotes = LerChaveDeParams(SecaoServicos(), "ConsultaLoteAssincrono");
  while (!lotes.empty() && lotes.back() == '/') lotes.pop_back();
  const std::string sufixo = "/consulta/lotes";
  if (lotes.size() <= sufixo.size() ||
      lotes.compare(lotes.size() - sufixo.size(), sufixo.size(), sufixo) != 0)
    return "";
  return lotes.substr(0, lotes.size() - sufixo.size()) + "/consulta/reciboevento";
}

std::string TConfiguracoesReinf::URLServico(const std::string& Servico) {
  // The layout version, converted to a number, selects the versioned key within the environment's
  // section.
  return LerServicoDeParams(SecaoServicos(), Servico, VersaoReinfToDbl(Geral().VersaoDF));
}
