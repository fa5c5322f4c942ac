// The check of the certificate's validity before anything is transmitted, and the error it raises.
#pragma once

#include "ZIVuDFeException.h"

class TZIVuDFe;

// The certificate's validity ended: said alone, never inside a web service's "try again" message,
// since trying again cannot help. TDFeWebService::Executar passes it on as it is.
class EZIVuDFeCertificadoVencido : public EZIVuDFeException {
 public:
  using EZIVuDFeException::EZIVuDFeException;
};

// Raises EZIVuDFeCertificadoVencido ("Data de Validade do Certificado já expirou: dd/mm/yyyy") when
// a certificate is configured, the configuration asks for the check and its validity has ended.
void VerificarValidadeCertificado(TZIVuDFe& dono);
