/*
 * Sets up datasets so that a refused change is reported with the title of the column at fault, and
 * creates datasets on the program's connection. An error's text is searched for a column name,
 * which is looked up in the dataset and its details, and message and title go together to the
 * error translator. NovoRegistro builds on NovoDataSet and ConfiguraGravacao and adds the
 * numbering of new records.
 */
#include "framework/GravacaoDados.h"

#include "framework/TrataErro.h"
#include "framework/dmSYS.h"

#include <QRegularExpression>

namespace {

// The title of the column a refusal names ("TABELA"."COLUNA"), from the dataset applied or one of
// its details; the column's own name when no field shows it.
QString campoRecusado(DataSet& ds, const QString& erro)
{
    // The database names "TABELA"."COLUNA"; the dataset's own check names Field 'COLUNA'.
    static const QRegularExpression doBanco(QStringLiteral("\"([A-Z0-9_$]+)\"\\.\"([A-Z0-9_$]+)\""));
    static const QRegularExpression doConjunto(QStringLiteral("Field '([A-Za-z0-9_$]+)'"));
    QString tabela, coluna;
    if (const QRegularExpressionMatch m = doBanco.match(erro); m.hasMatch()) {
        tabela = m.captured(1);
        coluna = m.captured(2);
    } else if (const QRegularExpressionMatch c = doConjunto.match(erro); c.hasMatch()) {
        // This form names no table, so the dataset's own update table stands in: Field 'nome' is
        // looked up as NOME there.
        tabela = ds.tabelaAtualizacao();
        coluna = c.captured(1).toUpper();
    } else {
        return QString();
    }
    // The dataset itself comes first, so its title wins over that of a detail on the same table.
    QList<DataSet*> conjuntos{&ds};
    conjuntos << ds.detalhes();
    for (DataSet* d : conjuntos) {
        if (d->tabelaAtualizacao().compare(tabela, Qt::CaseInsensitive) != 0) continue;
        // A label equal to the column name says nothing more to the user, so the search goes on to
        // the details.
        if (Campo* c = d->FindField(coluna); c && c->DisplayLabel() != coluna) return c->DisplayLabel();
    }
    return coluna;
}

} // namespace

void PostError(DataSet& ds, const ErroBanco& erro) { TrataErroGravacao(erro.mensagem(), campoRecusado(ds, erro.mensagem())); }

void ReconcileError(DataSet& ds, const ErroBanco& erro)
{
    TrataErroReconciliacao(erro.mensagem(), campoRecusado(ds, erro.mensagem()));
}

void ConfiguraGravacao(DataSet& ds, RecusaGravacao recusa)
{
    ds.setGravacao(recusa == RecusaGravacao::Cancela ? DataSet::Gravacao::AplicaECancela : DataSet::Gravacao::AplicaEMantem);
    ds.OnPostError = PostError;
    ds.OnReconcileError = ReconcileError;
}

void InstalaTratamentoErrosDados() { DataSet::defineTratamentoErroPadrao(ReconcileError); }

DataSet* NovoDataSet(QObject* dono, const QString& sql, const QString& nome)
{
    auto* ds = new DataSet(dmSYS ? dmSYS->SQLConn : QSqlDatabase(), sql, dono);
    ds->setObjectName(nome);
    return ds;
}

DataSet* NovoRegistro(QObject* dono, const QString& nome, const QString& sql, const QString& tabela, const QString& chave,
                      const QString& contador)
{
    DataSet* ds = NovoDataSet(dono, sql, nome);
    ds->setTabelaAtualizacao(tabela);
    ds->setCamposChave({chave});
    ConfiguraGravacao(*ds);
    const QString nomeContador = contador.isEmpty() ? chave : contador;
    // The names are captured by value because this runs at later posts, when the arguments are
    // gone. Only an insert with a null key draws a number; a key already filled in is kept.
    ds->BeforePost = [chave, nomeContador](DataSet& d) {
        if (d.State() == DataSet::Estado::Insercao && d.FieldByName(chave).IsNull())
            d.FieldByName(chave).SetAsInteger(dmSYS->NovoCodigo(nomeContador));
    };
    return ds;
}
