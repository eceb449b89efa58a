#pragma once
// The fixed-width files the carrier sends its shipper: "conemb.txt" with the batch of CT-e entries
// (records 000, 320, 321, one 322 per entry and 323; 680 characters) and "ocoren.txt" with the
// delivery occurrences (000, 340, 341 and one 342 each; 120 characters); CR LF after each record.
// Every value is checked and every record built before anything is written; the file is written
// under a temporary name and renamed into place, and the entries are stamped with the file's date
// and time in the same step.

#include "platform/core/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

#include <stdexcept>

namespace Frete {

// A refusal to write a shipper file: the message says which value is missing or wrong.
class RecusaArquivo : public std::runtime_error {
public:
    explicit RecusaArquivo(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem) {}
    QString mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// What the files say of the carrier (LO_ parameters, TR_PED_DESC_CTE and the company's CNPJ).
struct EmissorEmbarcador {
    QString pasta;
    QString remetente, destinatario, intercambio, razaoSocial, filial, serieCte;
    QString cnpj;                       // digits are taken
    bool pedagioEDescarga = false;
};
EmissorEmbarcador LeEmissorEmbarcador();

// One CT-e entry of the batch with its freight's data.
struct EntradaConemb {
    int codLote = 0;
    QString status;                     // "I", "E" or "C"
    int ctrc = 0;
    QDate data;
    QString pagamento;                  // "1" to be paid
    double peso = 0;
    Currency valorTotal, pedagio, descarga, baseIcms, aliquotaIcms, valorIcms;
    QString cpfCnpjRemetente;
    QList<std::pair<QString, QString>> notas;   // series and number, in the freight's order
    QString tipoCte;                    // position in the CT-e type list, "0" to "8"
    QString cfop;
};

// One delivery occurrence.
struct Ocorrencia {
    int codigo = 0;
    int codTipo = 0;
    std::optional<int> codObs;          // empty: never set
    int numeroNf = 0;
    QString serieNf;
    QDate data;
    QTime hora;
    QString observacao;
};

// The records, in order, without line ends. Throw RecusaArquivo naming what cannot be written.
QStringList LinhasConemb(const EmissorEmbarcador& e, const QList<EntradaConemb>& entradas, const QDateTime& momento);
QStringList LinhasOcoren(const EmissorEmbarcador& e, const QList<Ocorrencia>& ocorrencias, const QDateTime& momento);

// The pending entries (or those of an earlier file, given its date and time) in the list's order.
QList<EntradaConemb> EntradasConemb(const QDate& dataArquivo = {}, const QTime& horaArquivo = {});
QList<Ocorrencia> OcorrenciasPendentes();

// Writes the file of the batch in `e.pasta` and stamps its entries with the server's date and
// time, all or nothing. Returns the path written.
QString GeraConemb(const EmissorEmbarcador& e, const QList<EntradaConemb>& entradas);
QString GeraOcoren(const EmissorEmbarcador& e, const QList<Ocorrencia>& ocorrencias);

} // namespace Frete
