#pragma once
// The names of every customer and supplier kept in memory, in name order, so that a search for a
// name that merely contains some text finds its first page without reading the whole register
// from the database. It is read again whenever a name, kind or category changed in the database
// (the sequence SEQ_CLF_NOMES that a trigger moves).

#include <QList>
#include <QString>

#include <functional>
#include <vector>

class IndiceNomesCliFor {
public:
    static IndiceNomesCliFor& instancia();

    // Ids of the first `limite` records (0 = all) of kind "A" or `tipo` whose name `casa` accepts
    // (it is given the name in capitals without accents, as ChaveBusca writes it),
    // in name order; `categoriaInativa` above 0 leaves out (or, with `somenteDesativados`, keeps
    // only) the records of that category.
    QList<int> Procura(const std::function<bool(const QString&)>& casa, const QString& tipo, int categoriaInativa,
                       bool somenteDesativados, int limite);
    // Forgets what it holds (a new connection, a restored database).
    void Invalida();

private:
    struct Nome {
        int id;
        QChar tipo;
        int categoria;
        QString nome;
    };
    void atualiza();
    std::vector<Nome> m_nomes;
    qint64 m_versao = -1;
    QString m_banco;
};
