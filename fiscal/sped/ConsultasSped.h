#pragma once
// The statements both SPED windows read the period with (every value bound, in the order given
// beside each one) and the small rules they share about the rows.

#include "platform/core/Currency.h"

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace Sped {
class Registro;
}

namespace SpedConsultas {

// The company row of ECF_CONFIGURACAO; missing, it stops the file with a message that says where
// it is kept.
struct Empresa {
    QString razao, cnpj, inscricao, fantasia, cep, endereco, bairro, telefone, fax;
    QString codIbge;
    qint64 numero = 0;
};
Empresa LeEmpresa();
// The emitter's state ("SP"), empty when the company is not registered.
QString UfEmitente();

// An integer field read from a text: "" or letters refuse the block with a message naming `oQue`.
qint64 InteiroDe(const QString& texto, const QString& oQue);

// Notes of the period listed in block C (models 55, 65 and 01; closed, numbered, not deleted, of a
// kind that goes to the fiscal files or of the "outside the establishment" kind).
// SELECT list of the notes (columns 0-21):
//  0 ID_MOVIMENTO 1 NUMERO 2 ID_CLIFOR 3 SERIE 4 TIPO 5 VALORNOTA 6 DTEMISSAO 7 DTENTRADA 8 VALORMERCADORIAS
//  9 VALORDESCONTO 10 VALORICM 11 BASECALCICM 12 VALORIPI 13 VALORSEGURO 14 VALORFRETE 15 VALOROUTRASDESP
//  16 VALORST 17 CFOP 18 CODTIPONOTA 19 CHAVE 20 IDENTIFICADOR 21 TIPO_ENT_SAI
extern const char* const NotasC100;
// Joins and conditions after "FROM ENS_MOVIMENTO M" (values: kind outside the establishment, start, end).
extern const char* const NotasDe;
extern const char* const OrdemNotas;
// The items of those notes, in the notes' order (columns 0-13):
//  0 ID_MOVIMENTO 1 ID_MERCADORIA 2 DESCRICAO 3 QUANTIDADE 4 NOME_SPED 5 VALORMERCADORIA 6 CODCST 7 CFOP
//  8 BASEICMS 9 ALIQUOTA 10 VALORIPI 11 VALORTOTAL 12 DESCONTO 13 VALORST
extern const char* const ItensC170;
extern const char* const OrdemItens;
// The value of EC_NOTA_FORA_ESTAB (null when not set).
QVariant ParametroNotaForaEstab();

// Documents by model (values: model, other model, start, end) and the transport documents of block
// D (values: start, end); the transport rows add CODCIDADEORIGEM, CODCIDADEDESTINO and CFOP after the
// DocumentoColunas columns read by LeDocumento.
extern const char* const DocumentosModelo;
extern const char* const DocumentosTransporte;
constexpr int DocumentoColunas = 13;
struct Documento {
    qint64 idMovimento = 0, idCliFor = 0;
    QString modelo, numero, tipo, chave, serie;
    QDate emissao, entrada;
    Currency valorNota, desconto, baseIcm, valorIcm;
};
Documento LeDocumento(const QSqlQuery& q);

// Participants of the period's notes (values: start, end), one row each.
extern const char* const ParticipantesPeriodo;
struct Participante {
    qint64 id = 0, codCidade = 0;
    QString nome, cpfCnpj, pessoa, inscricao, endereco, numero, complemento, bairro, cidade, estado, codigoIbge;
};
Participante LeParticipante(const QSqlQuery& q);
QString MensagemSemIbge(const Participante& p);
// A participant's record 0150 (both files lay it out alike), its city as `codMun`.
void Preenche0150(Sped::Registro& r, const Participante& p, qint64 codMun);

// Units of the items moved in the period (values: start, end).
extern const char* const UnidadesPeriodo;
// Products of the period's notes (values: NCM code type, start, end): ID_MERCADORIA, DESCRICAO,
// NOME_SPED, ALIQUOTA, NCM.
extern const char* const ItensPeriodo;
// The code type under which products keep their NCM (ES_CODIGO_NCM; null when not set).
QVariant TipoCodigoNcm();
// Stock inventory (value: the inventory date): CODIGO, DESCRICAO, the date, UNIDADE, SALDO, ALIQUOTA,
// PRECOCUSTO. The quantity is the product's current balance.
extern const char* const Inventario;
// Items of the coupons of one day (values: day, day), in the coupons' order: ID_MOVIMENTO,
// ID_MERCADORIA, QUANTIDADE, NOME_SPED, VALORTOTAL, VALORMERCADORIA, CFOP, ALIQUOTA, CODCST.
extern const char* const ItensCupomDia;

// The code (CODPC) of the first account of the chart marked for the SPED files, which 0500 declares
// and the documents and the inventory refer to; empty without one.
QString ContaSped();
// The level of an account in the chart by its code ("1.1.3" is 3).
QString NivelDaConta(const QString& codigo);
// The item's genre (0200 COD_GEN): the chapter of its NCM; empty without an NCM of eight digits.
QString GeneroDoNcm(const QString& ncm);

// A state registration without ".", "-", "/" and ",", empty for the exempt words.
QString LimpaInscricao(const QString& ie);
// Partial totaliser code of a reduction detail ("ISS" → "S0300", "1800" → "T1800" ...).
QString CodigoTotalizador(const QString& sintegra);

} // namespace SpedConsultas
