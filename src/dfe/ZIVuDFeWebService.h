// TDFeWebService: the call frame of one web-service operation. Executar runs a fixed sequence of
// overridable steps: prepare (address, service, action), build the request body, wrap it in a SOAP
// envelope, save the request, transmit, interpret the answer, save the answer, finish. A service
// fills the steps it needs; the base steps that every service must provide raise
// "<Step> não implementado para: <class>".
//
// Failures of the transmission and answer phase become one EZIVuDFeException raised through the
// component (message: MontarMsgErro, "\r\n", the failure's message); with a log hook that handles
// it, Executar returns false instead.
#pragma once

#include <exception>
#include <string>

class TZIVuDFe;

class TDFeWebService {
 public:
  explicit TDFeWebService(TZIVuDFe& AOwner);
  virtual ~TDFeWebService() = default;
  TDFeWebService(const TDFeWebService&) = delete;
  TDFeWebService& operator=(const TDFeWebService&) = delete;

  virtual std::string ClassName() const { return "TDFeWebService"; }

  // Empties DadosMsg, RetornoWS, RetWS and Msg.
  virtual void Clear();
  // Runs the call; true when the answer was interpreted.
  virtual bool Executar();

  std::string SoapVersion = "soap12";
  std::string SoapEnvelopeAtributtes =
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"";
  std::string HeaderElement = "nfeCabecMsg";
  std::string BodyElement = "nfeDadosMsg";
  std::string Servico;
  std::string SoapAction;
  std::string MimeType;
  std::string AuthorizationHeader;
  std::string URL;
  std::string VersaoServico;
  std::string CabMsg;
  std::string DadosMsg;
  std::string EnvelopeSoap;
  std::string RetornoWS;  // the whole answer body
  std::string RetWS;      // the part of the answer the service reads
  std::string Msg;
  // Request files: <prefix>-<ArqEnv>.xml and, for a service with an envelope, <prefix>-<ArqEnv>-soap.xml;
  // answer files likewise with ArqResp.
  std::string ArqEnv;
  std::string ArqResp;

  TZIVuDFe& Owner() const { return FPDFeOwner; }

 protected:
  // Passes Msg to the component's log; a line marked Exibir that no hook handled is shown when
  // the configuration asks for it.
  virtual void RegistrarLog(const std::string& AMsg, bool Exibir = false);
  virtual void LevantarErro(const std::string& AMsg, const std::exception* E = nullptr);
  virtual void PrepararServico();
  virtual void DefinirServicoEAction();
  virtual void DefinirURL();
  virtual void DefinirDadosMsg();
  virtual void MontarEnvelopeSoap();
  virtual void GuardarEnvio();
  virtual void TransmitirDados();
  virtual bool TratarResposta();
  virtual void GuardarResposta();
  // Whether the message travels inside a SOAP envelope. A service without one (REST) writes no
  // "-soap" files: they would repeat the others byte for byte under a name that says otherwise.
  virtual bool TemEnvelopeSoap() const { return true; }
  virtual void EncerrarServico() {}
  // Raises "Erro ao obter resposta do webservice." (with the answer body) when RetWS is empty.
  virtual void ExigirResposta();
  // The service description address: the namespace followed by "/wsdl/".
  virtual std::string GetUrlWsd();
  // Signs DadosMsg through the facade (docElement and infElement name the signed element).
  virtual void AssinarDadosMsg(const std::string& docElement, const std::string& infElement);
  virtual std::string MontarMsgLog() { return {}; }
  virtual std::string MontarMsgErro() { return {}; }
  virtual std::string MontarCabecalhoSoap();
  virtual std::string GerarVersaoDadosSoap();
  virtual std::string MontarUFSoap();
  // The current date and time as "yyyymmddhhnnss"; when files of this call's kind already stand
  // under that prefix in the save folder (another call in the same second), a sequence follows:
  // "yyyymmddhhnnss-2", "-3", ... Asked once per call: the request and the answer share it.
  virtual std::string PrefixoArquivo();

  TZIVuDFe& FPDFeOwner;

 private:
  std::string FPrefixoChamada;  // the prefix of this call's request and answer files
};
