#pragma once
// The descriptions of every product kept in memory, in the order of descriptions, so that a search
// for descriptions that merely contain some texts finds every match, in order, without the
// database reading the whole register for each search (a contained text can use no index). When a
// product was added or removed or a description changed in the database (the sequence
// SEQ_EST_DESCRICOES that a trigger moves) it reads only the products changed since (written down
// in EST_DESCRICOES_ALTERADAS by the same trigger); it is read whole the first time, and after many
// changes at once. The descriptions are kept in TextosOrdenados: a search runs through the whole
// register in one pass, and a change costs the products changed, not the whole register.

#include "framework/AlteracoesRegistradas.h"
#include "platform/core/TextosOrdenados.h"

#include <QList>
#include <QString>
#include <QStringList>


class IndiceDescricoesMercadoria {
public:
    static IndiceDescricoesMercadoria& instancia();

    // Ids of the products whose description holds every one of `termos` (`todos`) or at least one
    // of them, in the order of descriptions (case and accents ignored; ties by id). Terms and
    // descriptions are compared in capitals without accents, as ChaveBusca writes them; a product
    // without a description is never found.
    QList<qint64> Procura(const QStringList& termos, bool todos);
    // Forgets what it holds (a new connection, a restored database).
    void Invalida();

private:
    void atualiza();
    bool atualizaAlterados();   // false: too many changes, read whole

    struct Produto {
        qint64 id;
    };
    TextosOrdenados<Produto> m_descricoes;
    qint64 m_versao = -1;
    AlteracoesRegistradas m_alteracoes{QStringLiteral("EST_DESCRICOES_ALTERADAS"), QStringLiteral("ID_MERCADORIA")};
    QString m_banco;
};
