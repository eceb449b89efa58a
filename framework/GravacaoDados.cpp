#include "framework/GravacaoDados.h"

#include "framework/TrataErro.h"
#include "framework/dmSYS.h"

void PostError(DataSet&, const ErroBanco& erro) { TrataErroGravacao(erro.mensagem()); }

void ReconcileError(DataSet&, const ErroBanco& erro) { TrataErroReconciliacao(erro.mensagem()); }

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
