#pragma once
// The transport collection file (DOCCOB) a carrier sends its shipper for a grouping of bills of
// lading: records 000 (interchange), 350 (document), 351 (carrier), 352 (collection document),
// 353 per bill of lading with 354 per invoice it carried, and 355 (total); 170 characters each,
// CR LF, amounts in cents. The freight data comes from the transport area through FonteFreteDoccob.

#include "platform/core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One invoice a bill of lading carried.
struct NotaConhecimento {
    QString serie, numero;
    QDate data;
    double peso = 0;           // kg
    Currency valorProduto;
};
// One bill of lading (freight) with its CT-e data and invoices.
struct Conhecimento {
    int codFrete = 0;
    QString ctrc, senha;
    QDate data;
    Currency valorTotal, valePedagio, descarga, valorIcms;
    QString cpfCnpjRemetente, cpfCnpjDestinatario;   // as registered
    QList<NotaConhecimento> notas;
};

// The freight register of the transport area, installed by it: the bill of lading of a freight
// code, nullopt when there is none.
namespace FonteFreteDoccob {
using Fonte = std::function<std::optional<Conhecimento>(int codFrete)>;
void Define(Fonte fonte);
const Fonte& Atual();
} // namespace FonteFreteDoccob

// What the file says of the carrier (LO_ parameters and the company's CNPJ).
struct EmissorDoccob {
    QString remetente, destinatario, razaoSocial, filial, serieCte;
    QString nomeBanco, agencia, digitoAgencia, contaCorrente, digitoConta;
    QString cnpj;
    bool pedagioEDescarga = false;   // TR_PED_DESC_CTE: toll and unloading in the freight value
};
// The grouping instalment that collects the bills of lading.
struct CobrancaDoccob {
    QString duplicata;
    QDate emissao, vencimento;
    Currency valor;
};

// The records in order, without line ends. `momento`: the server's date and time read once.
// Throws Fixo::ErroLeiaute naming the field a value cannot be written in.
QStringList LinhasDoccob(const EmissorDoccob& e, const CobrancaDoccob& c, const QList<Conhecimento>& conhecimentos, const QDateTime& momento);
// Writes the records as a new "doccob.txt" in `pasta` (CR LF after each), under a temporary name
// renamed into place when whole. Throws std::runtime_error with the reason.
QString GravaDoccob(const QString& pasta, const QStringList& linhas);
