/*
 * Runs one query per list and loads its rows into the given combo box. The public functions only
 * supply the SQL; encheOficina does the filling, with the key as item data.
 */
#include "verticals/fleet/ListasOficina.h"

#include "framework/dmSYS.h"

#include <QComboBox>
#include <QSqlQuery>

namespace ListasOficina {

namespace {
void encheOficina(QComboBox* c, const QString& sql)
{
    // Clearing first lets a list be refilled without duplicates. The query must give the key, then
    // the caption.
    c->clear();
    c->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
}
} // namespace

void Veiculos(QComboBox* c)
{
    encheOficina(c, QStringLiteral("SELECT CODVEICULOPRESTACAOSERVICO, MODELO FROM GUI_VEICULOSSERVICO ORDER BY MODELO, PLACA"));
}

void OrdensAbertas(QComboBox* c)
{
    encheOficina(c, QStringLiteral("SELECT ID_MOVIMENTO, NUMERO FROM VW_NOTAFISCAL WHERE DTFECHAMENTO IS NULL AND CODTIPONOTA IN (14) "
                                   "ORDER BY DTEMISSAO, ID_MOVIMENTO"));
}

void Funcionarios(QComboBox* c)
{
    encheOficina(c, QStringLiteral("SELECT ID_FUNCIONARIO, NOME FROM USR_FUNCIONARIO WHERE DTDEMISSAO IS NULL ORDER BY NOME"));
}

} // namespace ListasOficina
