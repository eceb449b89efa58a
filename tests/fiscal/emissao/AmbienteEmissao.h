#pragma once
// A database with the emitter (the test company of the local test service), customers, products
// and two fixture movements: the NFC-e of a counter sale (Simples Nacional) and an outgoing invoice
// (normal regime, discount, freight, instalments, a customer city without IBGE code). The monitor
// folder lives under a temporary data root; waits are instant.

#include "fiscal/ecf/dmECF.h"
#include "fiscal/issuing/dmNFE.h"
#include "purchasing/dmENT.h"
#include "stock/dmENS.h"
#include "tests/support/AmbienteFramework.h"

#include <QSqlQuery>
#include <QTemporaryDir>

struct AmbienteEmissao : AmbienteFramework {
    AmbienteEmissao();
    ~AmbienteEmissao();
    QTemporaryDir raiz;
    TdmECF* ecf = nullptr;
    TDMNFE* nfe = nullptr;
    TdmENS* ens = nullptr;
    TdmENT* ent = nullptr;

    int nfce = 0;      // the NFC-e movement (model 65)
    int venda = 0;     // the sale it came from
    int nota = 0;      // the outgoing invoice (model 55)
    int consumidor = 0, empresa = 0;

    QVariant valor(const QString& sql, const QVariantList& v = {}) { return valorSql(banco.db(), sql, v); }
    void executa(const QString& sql, const QVariantList& v = {}) { executaSql(banco.db(), sql, v); }
    void parametro(const QString& chave, const QString& v) { sys.MudaValorParametro(chave, v); }
    QString campoNota(int id, const QString& coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?").arg(coluna), {id}).toString();
    }
    // A file of the monitor folder (Windows name) on this machine, and its text.
    QString local(const QString& nome) const;
    QString le(const QString& nome) const;
    void grava(const QString& nome, const QString& texto) const;
};
