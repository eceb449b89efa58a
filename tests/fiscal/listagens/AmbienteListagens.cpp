/*
 * Fills the movement tables with plain INSERTs: each function draws a new code, uses it as the key
 * of what it writes, and returns it, so a kind made by tipoNota can be handed on to nota.
 */
#include "tests/fiscal/listagens/AmbienteListagens.h"

int AmbienteListagens::tipoNota(const QString& nome, const QString& baixaSaldo)
{
    const int cod = amb.sys.NovoCodigo(QStringLiteral("CODTIPONOTA"));
    executa(QStringLiteral("INSERT INTO GER_TIPONOTA (CODTIPONOTA, NOME, BAIXASALDO, BAIXAGRADE, GERAPARCELA) VALUES (?, ?, ?, 'S', 'N')"),
            {cod, nome, baixaSaldo});
    return cod;
}

int AmbienteListagens::nota(const QString& tipo, int tipoNota, const QString& numero, const QDate& emissao, int idCliFor, double baseIss,
                            double valorNota, const QDate& entrada)
{
    const int id = amb.sys.NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    // A customer id of zero or less is stored as a typed null, and an invalid entry date is
    // replaced by the issue date.
    executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, ID_CLIFOR, NUMERO, DTEMISSAO, DTENTRADA, VALORNOTA) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, tipo, tipoNota, idCliFor > 0 ? QVariant(idCliFor) : QVariant(QMetaType(QMetaType::Int)), numero, emissao,
             entrada.isValid() ? entrada : emissao, QString::number(valorNota, 'f', 2)});
    executa(QStringLiteral("INSERT INTO ENS_NOTAFISCAL (ID_MOVIMENTO, SERIE, BASECALCULOISS) VALUES (?, '1', ?)"),
            {id, QString::number(baseIss, 'f', 2)});
    return id;
}
