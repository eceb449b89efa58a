#pragma once
// The descriptions of every product kept in memory, in the database's order of descriptions, so
// that a search for descriptions that merely contain some texts finds every match, in order,
// without the database reading the whole register for each search (a contained text can use no
// index). It is read again whenever a product was added or removed or a description changed in
// the database (the sequence SEQ_EST_DESCRICOES that a trigger moves).

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class IndiceDescricoesMercadoria {
public:
    static IndiceDescricoesMercadoria& instancia();

    // Ids of the products whose description `casa` accepts (it is given the description in
    // capitals without accents, as ChaveBusca writes it), in the database's order of
    // descriptions (ties by id).
    QList<qint64> Procura(const std::function<bool(const QString&)>& casa);
    // Forgets what it holds (a new connection, a restored database).
    void Invalida();

private:
    struct Descricao {
        qint64 id;
        bool nula;
        QString texto;
    };
    void atualiza();
    std::vector<Descricao> m_descricoes;
    qint64 m_versao = -1;
    QString m_banco;
};
