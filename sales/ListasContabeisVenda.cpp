/*
 * Fills a combo box from a code and name query and puts it on a stored code, for cost centres and
 * accounts alike. The exported functions supply the SQL and two shared helpers do the work. Items
 * carry their code as data, and both helpers count on the blank item with code 0 at index 0.
 */
#include "sales/ListasContabeisVenda.h"

#include "framework/dmSYS.h"

#include <QComboBox>
#include <QSqlQuery>
#include <QVariant>

namespace ListasContabeisVenda {

namespace {

void preencheContabil(QComboBox* cb, const QString& sql)
{
    const int atual = cb->currentData().toInt();
    cb->clear();
    cb->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) cb->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    // Clearing lost the choice, so the code read beforehand is looked up again. One the new query
    // leaves out gives -1, which max turns into the blank item.
    if (atual > 0) cb->setCurrentIndex(std::max(0, cb->findData(atual)));
}

void mostraContabil(QComboBox* cb, int codigo, const QString& sqlNome)
{
    int i = cb->findData(codigo);
    if (i < 0 && codigo > 0) {
        // A missing code gets its own item, labelled with the number when the lookup finds no row.
        QSqlQuery q = dmSYS->Executa(sqlNome, {codigo});
        cb->addItem(q.next() ? q.value(0).toString().trimmed() : QString::number(codigo), codigo);
        i = cb->count() - 1;
    }
    cb->setCurrentIndex(std::max(0, i));
}

} // namespace

void PreencheCentros(QComboBox* cb)
{
    preencheContabil(cb, QStringLiteral("SELECT CODCENTROCUSTO, NOME FROM GER_CENTROCUSTO WHERE ATIVO = 'S' AND NIVEL = 'A' ORDER BY NOME"));
}

void PreencheContas(QComboBox* cb, bool todas)
{
    preencheContabil(cb, todas ? QStringLiteral("SELECT CODPLANOCONTA, COALESCE(NULLIF(TRIM(PLANO), ''), NOME) AS PLANO FROM GER_PLANOCONTA "
                                                "WHERE ATIVO = 'S' AND NIVEL = 'A' ORDER BY 2")
                               : QStringLiteral("SELECT CODPLANOCONTA, NOME FROM GER_PLANOCONTA "
                                                "WHERE ATIVO = 'S' AND NIVEL = 'A' AND TIPO = 'R' ORDER BY NOME"));
}

void MostraCentro(QComboBox* cb, int codigo)
{
    mostraContabil(cb, codigo, QStringLiteral("SELECT NOME FROM GER_CENTROCUSTO WHERE CODCENTROCUSTO = ?"));
}

void MostraConta(QComboBox* cb, int codigo)
{
    mostraContabil(cb, codigo, QStringLiteral("SELECT NOME FROM GER_PLANOCONTA WHERE CODPLANOCONTA = ?"));
}

} // namespace ListasContabeisVenda
