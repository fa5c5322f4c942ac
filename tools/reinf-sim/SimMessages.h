// Message texts of the service (MS codes of the official message catalogue). Texts marked "inferred" have
// no published counterpart found; their codes and wording are this simulator's best reading of the rules.
#pragma once

#include <string>

namespace sim::Msg {

inline const std::string Ms0003 =
    "Erro na cadeia do certificado digital do signatário ou do solicitante da informação";
inline const std::string Ms0004 =
    "A raiz do certificado digital do signatário ou do solicitante da informação deverá pertencer a "
    "Autoridade "
    "Certificadora Raiz Brasileira (ICP-Brasil).";
// inferred wording
inline const std::string Ms0006 =
    "O certificado digital do signatário ou do solicitante da informação está expirado.";
// inferred: the message catalogue has no code of its own for an XML signature that does not verify (a
// digest or signature value that does not match, a signature not made as the standard requires); the
// signer's codes MS0003-MS0007 are the nearest, and MS0007 ("não é válido") the one not tied to the
// chain, the root, a revocation or an expiry. Inferred wording.
inline const std::string Ms0007Assinatura = "A assinatura digital do evento não é válida.";
inline const std::string Ms0010 = "Nenhuma informação encontrada para os parâmetros informados.";
inline const std::string Ms0015 =
    "Deve ser utilizado certificado digital do tipo e-CNPJ ou e-PJ cujo CNPJ base seja o mesmo do "
    "contribuinte "
    "responsável pela informação, ou do tipo e-CPF ou e-PF cujo CPF pertença ao representante legal do "
    "contribuinte "
    "ou qualquer certificado que pertença a um procurador devidamente habilitado no sistema de Procuração "
    "Eletrônica "
    "da RFB.";
inline const std::string Ms0022 =
    "Já foi recepcionado anteriormente um evento com o mesmo identificador (id).";
inline const std::string Ms0037 =
    "Já existe na base de dados do Ambiente Nacional um evento com mesma identificação.";
inline const std::string Ms0025 = "Ocorreu um erro no processamento. Por favor, tente novamente.";
inline const std::string Ms0030 = "A estrutura do arquivo XML está em desconformidade com o esquema XSD.";
inline const std::string Ms0033 =
    "O número de recibo informado deve ser relativo a um evento de mesmo tipo indicado em na tag tpEvento.";
inline const std::string Ms0034 =
    "O número de recibo informado deve ser relativo a um evento ativo e do mesmo contribuinte.";
inline const std::string Ms0035 = "Este evento não pode ser excluído.";
inline const std::string Ms0036 =
    "A versão do leiaute do evento, definida no namespace do evento, deverá ser aceita pelo sistema (por "
    "padrão a "
    "última vigente para o tipo de evento)";
inline const std::string Ms0038 =
    "Para envio de eventos para a produção, o ambiente deve ser igual a 1. Para envio de eventos para a "
    "pré-produção, deve ser igual a 2";
inline const std::string Ms0039 = "Número de recibo inválido";
inline const std::string Ms0092 = "Versão do lote inválida. Deve ser utilizada a versão 1_05_01.";
// inferred codes and wording: overlapping or missing validity of a table event
inline const std::string Ms1001 =
    "Já existem informações do contribuinte com período de validade conflitante com o informado.";
inline const std::string Ms1002 =
    "Não existem informações do contribuinte com o período de validade informado.";
inline const std::string Ms1034 = "Já existe processo com período de validade conflitante com o informado.";
inline const std::string Ms1035 = "Não existe processo com o período de validade informado.";
// inferred wording: validity of a linked entity (R-1050), with the codes of the process table's rules
inline const std::string Ms1050Conflito =
    "Já existe entidade ligada com período de validade conflitante com o informado.";
inline const std::string Ms1050Ausente = "Não existe entidade ligada com o período de validade informado.";
inline const std::string Ms1009 = "Não existem Informações vigentes do Contribuinte na data do evento.";
inline const std::string Ms1022 =
    "O número do recibo deve ser referente a um evento ativo, com mesmo tipo e período de apuração. Só é "
    "possível "
    "enviar retificações se o período não estiver fechado.";
inline const std::string Ms1024 = "O número do recibo deve ser informado para eventos retificadores.";
inline const std::string Ms1037 =
    "Não foi enviado evento R-1070 para o número do processo judicial, com validade vigente no período de "
    "apuração informado.";
// {cnpjPrestador}, {serie}, {numDocto} filled in by the caller.
inline std::string Ms1023(const std::string& cnpj, const std::string& serie, const std::string& numDocto) {
  return "Já foi enviado outro evento com a mesma nota fiscal: CNPJ " + cnpj + ", Série " + serie +
         " e Número " + numDocto + ".";
}
// inferred wording (the R-2020 counterpart of MS1023; the issuer is the contributor's establishment)
inline std::string Ms1055(const std::string& estab, const std::string& serie, const std::string& numDocto) {
  return "Já foi enviado outro evento com a mesma nota fiscal: Estabelecimento " + estab + ", Série " +
         serie + " e Número " + numDocto + ".";
}
inline const std::string Ms1060 = "Não existe evento de fechamento para o período informado.";
inline const std::string Ms1078 =
    "A EFD já foi fechada para o período informado, ou existe um evento de fechamento em processamento.";
inline const std::string Ms1089 =
    "Não é permitido o envio de mais de um evento para o contribuinte, num mesmo período de apuração para o "
    "mesmo "
    "estabelecimento e tomador, exceto se for para retificação de um evento enviado anteriormente.";
inline const std::string Ms1091 =
    "Não é permitido o envio de mais de um evento no mesmo período de apuração pelo mesmo estabelecimento.";
inline const std::string Ms1092 =
    "O período de apuração está fechado: o evento de exclusão somente será aceito após o evento de "
    "'reabertura' das "
    "informações (R-2098).";
// The removal of a contributor (restricted production) with nothing to remove: our own wording.
inline const std::string Ms1212 = "Não há informações do contribuinte a remover.";
inline const std::string Ms1138 =
    "O evento não pode ser recebido porque existe fechamento para o período de apuração informado.";
inline const std::string Ms1182 =
    "Não é permitido o envio de mais de um evento para o contribuinte num mesmo período de apuração";
// inferred wording, and inferred split between the two codes the message catalogue gives to compSemMovto:
// MS1216 movement declared or sent from the period without movement on; MS1217 that period after the
// closing's.
inline const std::string Ms1216 =
    "Foram enviados eventos periódicos ou informadas movimentações a partir da competência sem movimento "
    "informada.";
inline const std::string Ms1217 =
    "A competência sem movimento deve ser anterior ou igual ao período de apuração do fechamento.";
// R-2099 flags against the events of the period (texts built in SimService.cpp): inferred mapping of
// MS1061-MS1072 to the flags (odd code: flag S without events, even code: flag N with events) and inferred
// MS1075 for evtAquis (listed with the closing flags without its text); inferred wording
// "Não foram enviados eventos R-xxxx ..." / "Foram enviados eventos R-xxxx ...".
inline const std::string Ms2099Lote =
    "O evento R-2099 não pode ser enviado em lote, pois é o único assíncrono.";
// inferred wording (layout 2.x): a closing (R-2099, R-4099) must come alone in its batch
inline const std::string FechamentoSozinho = "O evento de fechamento deve ser enviado sozinho em seu lote.";
// inferred wording: a second R-4000 event for the same establishment and beneficiary in a period
inline const std::string Ms4000Duplicado =
    "Não é permitido o envio de mais de um evento no mesmo período de apuração para o mesmo estabelecimento "
    "e "
    "beneficiário, exceto se for para retificação de um evento enviado anteriormente.";
// inferred wording: an R-4099 reopening without a closing of the period
inline const std::string Ms4099SemFechamento =
    "Não existe fechamento dos eventos da série R-4000 para o período informado.";
// inferred wording of rule MS1270 (R-4010 with cpfBenef, R-4020 with cnpjBenef): the beneficiary's name
// only, and always, when its number is not given
inline std::string Ms1270(const std::string& numero) {
  return "O nome do beneficiário (nmBenef) deve ser informado se, e somente se, o " + numero +
         " não for informado.";
}
// Layout 2.x, the asynchronous batch (inferred wording: the manual gives only the meaning of each
// cdResposta).
inline const std::string LoteEmProcessamento = "Lote em processamento.";
inline const std::string LoteProcessadoSucesso = "Lote processado com sucesso.";
inline const std::string LoteProcessadoOcorrencias =
    "Lote processado. Um ou mais eventos possuem ocorrências.";
inline const std::string ConsultaComOcorrencias = "A consulta possui ocorrências.";
inline const std::string RecursoNaoEncontrado = "Recurso não encontrado.";
inline const std::string LoteNaoEncontrado = "Nenhum lote encontrado para o protocolo informado.";
inline const std::string ProtocoloInvalido =
    "O protocolo informado não tem a forma X.AAAAMM.NNNNNNNNNNNNNNNNNNN.";
// inferred wording for a batch refused as a whole
inline const std::string LoteNaoRecebido = "O lote não foi recebido.";

}  // namespace sim::Msg
