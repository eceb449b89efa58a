#pragma once
// Follows a table in which a trigger writes down each change of a register (a version number from
// a sequence and the key of the record changed, rows only ever added), so that what a workstation
// keeps in memory of that register reads again only the records changed since it last looked.
// Changes are read again from a margin below the last number taken: a workstation's change whose
// transaction drew its number earlier but committed later is still seen; the numbers already
// taken within that margin are passed over.

#include <QDataStream>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <optional>

class AlteracoesRegistradas {
public:
    // `tabela` holds the columns VERSAO and `chave`.
    AlteracoesRegistradas(const QString& tabela, const QString& chave);

    // Before reading the whole register: what is written down up to now counts as read (a change
    // written while the register is read is taken again by the next call to `novas`).
    void recomeca();
    // The same through `banco` (a connection of another thread). `versao`: the value of the
    // sequence the changes are numbered from, read just before (the last change is then looked
    // for just below it, through the table's index, instead of through the whole table).
    void recomeca(const QSqlDatabase& banco, qint64 versao = -1);

    // Changes as the table holds them: version and key, each row once.
    using Registradas = QList<QPair<qint64, qint64>>;
    // The last change taken.
    qint64 ultima() const { return m_ultima; }
    // Whether changes not yet taken are written down, in one statement: nothing when none is,
    // else where they begin (versions above it). That is above the last change taken, or, when a
    // change was written down late within the margin below it (drawn before the last look,
    // committed after), above the margin. A late change is seen though no change came after it.
    std::optional<qint64> inicioDaLeitura(const QSqlDatabase& banco) const;
    // The keys of the records changed since the last call (or since `recomeca`), among `lidas`
    // (read from `inicioDaLeitura` on); nothing when more than `limite` records changed (reading
    // the whole register again costs no more then; call `recomeca` before it).
    std::optional<QSet<qint64>> novas(const Registradas& lidas, qsizetype limite);
    // The lowest version among the changes the last `novas` gave: every record it gave has a
    // change written down there or after.
    qint64 primeiraDasNovas() const { return m_primeiraNova; }

    // Where it stands, to be kept beside a copy of the register and taken up again by another run
    // of the program: the last change taken, those taken within the margin, and the last changes
    // the table holds up to there (a mark that it is still the same table and the same history).
    struct Posicao {
        qint64 ultima = 0;
        QList<qint64> tomadas;
        Registradas marcas;
        bool operator==(const Posicao&) const = default;
    };
    Posicao posicao(const QSqlDatabase& banco) const;
    // Takes up `p` again, and gives `inicioDaLeitura` then. Nothing, and nothing changed, when
    // the table no longer holds the changes that `p` ends with exactly as they were (another
    // database, changes removed, a database put back from an older copy).
    std::optional<qint64> retoma(const QSqlDatabase& banco, const Posicao& p);

private:
    // The last changes written down up to `ultima` within the margin (the latest first, as many
    // as mark a position), and where the changes not taken begin (`inicioDaLeitura`).
    struct Situacao {
        Registradas marcas;
        qint64 inicio = 0;
    };
    Situacao situacao(const QSqlDatabase& banco, qint64 ultima, const QSet<qint64>& tomadas) const;
    // Whether the changes the table holds within the margin below `ultima` (`quantas` of them,
    // their versions adding up to `soma`) are more than `tomadas` there: one was written down late.
    static bool escritaTarde(qint64 quantas, qint64 soma, qint64 ultima, const QSet<qint64>& tomadas);


    QString m_tabela, m_chave;
    qint64 m_ultima = 0;      // the last change taken
    QSet<qint64> m_tomadas;   // changes taken within the margin
    qint64 m_primeiraNova = 0;
};

QDataStream& operator<<(QDataStream& s, const AlteracoesRegistradas::Posicao& p);
QDataStream& operator>>(QDataStream& s, AlteracoesRegistradas::Posicao& p);
