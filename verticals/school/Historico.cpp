/*
 * Stores a pupil's school history and turns it into the figures and sentences of the printed
 * sheet. GravaSerie saves a whole series and GravaLinha a single subject line, both inside a
 * Transacao; GravaLinha needs the history key that GravaSerie creates. Workloads and absences are
 * kept as padded text: TempoGravado produces that layout and LeTempo reads it by position, so the
 * two must change together. Impressao reads the tables again, adds the times as Tempo values and
 * formats them with Horas, Total, Frequencia and Resultado, while LeAluno, Certificado and Quebra
 * supply its closing sentence.
 */
#include "verticals/school/Historico.h"

#include "framework/geFuncoes.h"

#include <cmath>

namespace Historico {

namespace {

// Joins the digits found anywhere in the text into one number, so "0a45" gives 45. Text without
// digits gives 0, and so does a number too large for int, because toInt returns 0 when it fails.
int digitosHistorico(const QString& t)
{
    QString d;
    for (QChar c : t)
        if (c.isDigit()) d += c;
    return d.isEmpty() ? 0 : d.toInt();
}

} // namespace

Tempo LeTempo(const QString& texto)
{
    // The colon's place tells the two stored layouts apart. In "0120:30" it is at index 4, so the
    // hours are the first four characters and the minutes start at 5; in "005:00" index 4 is
    // already a minute digit, so the hours are the first three and the minutes start at 4. The
    // size test comes first because at() needs an index inside the string.
    const bool quatro = texto.size() >= 5 && texto.at(4) == QLatin1Char(':');
    Tempo t;
    // Past the end of the string mid() gives an empty text, which reads as 0, so an empty time
    // becomes zero hours and zero minutes.
    t.horas = digitosHistorico(texto.mid(0, quatro ? 4 : 3));
    t.minutos = digitosHistorico(texto.mid(quatro ? 5 : 4, 2));
    return t;
}

QString Horas(const QString& texto)
{
    // The minutes are printed as stored, without a carry: "005:75" gives "5:75", where Total would
    // give "6:15".
    const Tempo t = LeTempo(texto);
    return QString::number(t.horas) + QLatin1Char(':') + QStringLiteral("%1").arg(t.minutos, 2, 10, QLatin1Char('0'));
}

QString Total(const Tempo& t)
{
    // Going through minutes makes the carry that Tempo's += leaves undone: 80 hours and 75 minutes
    // are 4875 minutes, printed as "81:15".
    const int minutos = t.emMinutos();
    if (minutos == 0) return QStringLiteral("------");
    return QString::number(minutos / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

double Frequencia(const Tempo& carga, const Tempo& faltas)
{
    // This test must stay ahead of the next one: it keeps the division below away from zero and
    // gives 0, not 100, to a series with neither workload nor absences. In the general case 40:00
    // of absence in 800:00 is 2400 / 48000 × 100 = 5, and |5 − 100| gives 95.
    if (carga.emMinutos() == 0) return 0;
    if (faltas.emMinutos() == 0) return 100;
    return std::fabs(double(faltas.emMinutos()) / carga.emMinutos() * 100 - 100);
}

QString Resultado(const QString& codigo)
{
    // The comparison is case-sensitive after the trim, which suits the upper case GravaSerie
    // stores. Anything but the five codes comes back trimmed, and an empty code stays empty, so
    // Impressao can put dashes in its place.
    const QString c = codigo.trimmed();
    if (c == QLatin1String("A")) return QStringLiteral("APROVADO");
    if (c == QLatin1String("E")) return QStringLiteral("EM CURSO");
    if (c == QLatin1String("C")) return QStringLiteral("EM CONTINUIDADE");
    if (c == QLatin1String("P")) return QStringLiteral("APTO");
    if (c == QLatin1String("R")) return QStringLiteral("REPROVADO");
    return c;
}

QString Situacao(const QString& codigo)
{
    // The phrase brings its own comma because Certificado joins it straight to the parents' names.
    // Code "A" reads CONCLUIU here although the history table prints APROVADO for it.
    return QStringLiteral(", situação ") + (codigo.trimmed() == QLatin1String("A") ? QStringLiteral("CONCLUIU") : Resultado(codigo));
}

QString Certificado(const Aluno& a, const QString& resultado, const QString& nomeSerie)
{
    // Supplies the gender ending of "nascid_" and "filh_". FEMININO from LeAluno gives "a"; any
    // other text, an empty one included, gives "o".
    const QString g = a.sexo.trimmed().toUpper().startsWith(QLatin1Char('F')) ? QStringLiteral("a") : QStringLiteral("o");
    QString s = QStringLiteral("Certificamos que ") + a.nome + QStringLiteral(", natural de ") + a.naturalidade + QStringLiteral(", estado ") + a.uf +
                QStringLiteral(", nacionalidade ") + a.nacionalidade + QStringLiteral(", do sexo ") + a.sexo + QStringLiteral(", nascid") + g +
                QStringLiteral(" em ") + DataExtenso(a.nascimento) + QStringLiteral(", filh") + g + QStringLiteral(" de ") + a.mae;
    // The father's part is left out as a whole when blank, so the sentence does not end in a
    // dangling " e de ".
    if (!a.pai.trimmed().isEmpty()) s += QStringLiteral(" e de ") + a.pai;
    return s + Situacao(resultado) + QStringLiteral(",  a(o) ") + nomeSerie + QStringLiteral(" do ENSINO FUNDAMENTAL.");
}

QStringList Quebra(const QString& texto, int largura)
{
    QStringList linhas;
    QString linha;
    // Skipping empty parts folds runs of spaces into one, which also removes the double space
    // Certificado puts before "a(o)".
    for (const QString& p : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The first word is taken without a width test, and words are not split, so one longer
        // than `largura` stands whole on its own line. For the others the + 1 counts the joining
        // space: at width 10, "abcde" takes "fghi" (5 + 1 + 4) but not "fghij".
        if (linha.isEmpty())
            linha = p;
        else if (linha.size() + 1 + p.size() <= largura)
            linha += QLatin1Char(' ') + p;
        else {
            linhas << linha;
            linha = p;
        }
    }
    // The loop stores a line when the next word overflows it, so the last one is still pending
    // here.
    if (!linha.isEmpty()) linhas << linha;
    return linhas;
}

} // namespace Historico

#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Transacao.h"
#include "verticals/school/RecusaEscola.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <stdexcept>

namespace Historico {

namespace {

// The structs use 0 for "not given"; the table gets a typed NULL instead, which LeSerie's toInt
// turns back into 0.
QVariant inteiroOuNulo(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }

// The part of the curriculum of a subject: 1 common base, 2 diversified, 0 neither.
int parteHistorico(const QString& base, int modelo)
{
    const QString b = base.trimmed();
    // In model 1 whatever is not "S", blank included, counts as diversified, so the result 0
    // arises just in other models.
    if (modelo == 1) return b == QLatin1String("S") ? 1 : 2;
    return b == QLatin1String("1") ? 1 : b == QLatin1String("2") ? 2 : 0;
}

} // namespace

// Without a header row the default Serie is returned, and its idHistorico of 0 is how a caller
// recognises a series not yet saved.
Serie LeSerie(int idCliFor, int codSerie, int modelo)
{
    Serie s;
    QSqlQuery h = dmSYS->Executa(QStringLiteral("SELECT ID_HISTORICO, CODESCOLA, NOMESERIE, RESULTADOFINAL, ANO, DIASLETIVOS, MINIMOAPROVACAO "
                                                "FROM ESC_HISTORICO WHERE ID_CLIFOR = ? AND CODSERIE = ? AND MODELO = ?"),
                                 {idCliFor, codSerie, modelo});
    if (!h.next()) return s;
    s.idHistorico = h.value(0).toInt();
    s.codEscola = h.value(1).toInt();
    s.nomeSerie = h.value(2).toString().trimmed();
    s.resultado = h.value(3).toString().trimmed();
    s.ano = h.value(4).toInt();
    s.diasLetivos = h.value(5).toInt();
    s.minimo = h.value(6).toInt();
    // The LEFT JOIN keeps a line whose subject is missing from the register; it then arrives with
    // an empty name instead of disappearing from the grid.
    QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT D.ID_HISTORICO_DETALHE, D.CODMATERIA, M.NOME, D.APROVACAO, D.CARGAHORARIA, D.FALTAS "
                                                "FROM ESC_HISTORICO_DETALHE D LEFT JOIN ESC_MATERIA M ON M.CODMATERIA = D.CODMATERIA "
                                                "WHERE D.ID_HISTORICO = ? ORDER BY M.ORDEM, M.NOME"),
                                 {s.idHistorico});
    // Linha is filled by position, so the column order of the SELECT must follow the order of the
    // struct's fields.
    while (d.next())
        s.linhas << Linha{d.value(0).toInt(), d.value(1).toInt(), d.value(2).toString().trimmed(), d.value(3).toString().trimmed(),
                          d.value(4).toString(), d.value(5).toString()};
    return s;
}

QString LeObservacao(int idCliFor)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT OBSERVACAO FROM ESC_HISTORICO_OBSERVACAO WHERE ID_CLIFOR = ?"), {idCliFor});
    return q.next() ? q.value(0).toString() : QString();
}

QString TempoGravado(const QString& digitado, int digitosHora)
{
    const QString t = digitado.trimmed();
    // A lone colon counts as nothing typed, so the column stays empty instead of receiving a zero
    // time.
    if (t.isEmpty() || t == QLatin1String(":")) return QString();
    const int p = t.indexOf(QLatin1Char(':'));
    // Without a colon the whole text is hours. With four hour digits "45" becomes "0045:00"; with
    // three, "5:3" becomes "005:03". The digit count is a minimum width, so longer hours are not
    // cut here.
    const QString h = p < 0 ? t : t.left(p), m = p < 0 ? QString() : t.mid(p + 1);
    return QStringLiteral("%1:%2").arg(digitosHistorico(h), digitosHora, 10, QLatin1Char('0')).arg(digitosHistorico(m), 2, 10, QLatin1Char('0'));
}

void GravaLinha(int idHistorico, Linha& l)
{
    // Both checks run before the transaction opens and before a key is drawn, so a refused line
    // leaves the database and `l` untouched. The series must already have been saved, since its
    // key is required here.
    if (idHistorico <= 0) throw std::invalid_argument("história sem série");
    if (l.codMateria <= 0) throw Escola::Recusa(QStringLiteral("Escolha a disciplina!"));
    // These four values follow the column order shared by the INSERT and the UPDATE. Both
    // statements also end with the line's key and the history's key, so the same tail can be
    // appended; reordering one statement means reordering the other.
    const QVariantList v{l.codMateria, l.aprovacao.trimmed().toUpper().left(6), TempoGravado(l.cargaHoraria, 4), TempoGravado(l.faltas, 3)};
    Transacao t(dmSYS->SQLConn);
    if (l.idDetalhe <= 0) {
        l.idDetalhe = dmSYS->NovoCodigo(QStringLiteral("ID_HISTORICO_DETALHE"));
        dmSYS->Executa(QStringLiteral("INSERT INTO ESC_HISTORICO_DETALHE (CODMATERIA, APROVACAO, CARGAHORARIA, FALTAS, ID_HISTORICO_DETALHE, "
                                      "ID_HISTORICO) VALUES (?, ?, ?, ?, ?, ?)"),
                       v + QVariantList{l.idDetalhe, idHistorico});
    } else {
        // Asking for the history's key as well means a line key belonging to another series
        // changes no row.
        dmSYS->Executa(QStringLiteral("UPDATE ESC_HISTORICO_DETALHE SET CODMATERIA = ?, APROVACAO = ?, CARGAHORARIA = ?, FALTAS = ? "
                                      "WHERE ID_HISTORICO_DETALHE = ? AND ID_HISTORICO = ?"),
                       v + QVariantList{l.idDetalhe, idHistorico});
    }
    t.commit();
}

void ExcluiLinha(int idHistorico, int idDetalhe)
{
    // As in GravaLinha, both keys must match; a pair that does not belong together deletes
    // nothing.
    dmSYS->Executa(QStringLiteral("DELETE FROM ESC_HISTORICO_DETALHE WHERE ID_HISTORICO_DETALHE = ? AND ID_HISTORICO = ?"), {idDetalhe, idHistorico});
}

Serie GravaSerie(int idCliFor, int codSerie, int modelo, const Serie& s, const QString& observacao)
{
    Transacao t(dmSYS->SQLConn);
    int id = s.idHistorico;
    // The order matches the six header columns in both statements below: the INSERT puts the keys
    // before this list, the UPDATE puts the id after it.
    const QVariantList cabecalho{inteiroOuNulo(s.codEscola), s.nomeSerie.left(15), inteiroOuNulo(s.ano), inteiroOuNulo(s.diasLetivos),
                                 inteiroOuNulo(s.minimo), s.resultado.trimmed().toUpper().left(15)};
    // The caller may hold no key although the row exists, for instance when it was saved after the
    // form was loaded. Looking it up by pupil, series and model turns the save into an update
    // instead of a second header, and WITH LOCK holds the row found until the transaction ends.
    if (id <= 0) {
        QSqlQuery h = dmSYS->Executa(QStringLiteral("SELECT ID_HISTORICO FROM ESC_HISTORICO WHERE ID_CLIFOR = ? AND CODSERIE = ? AND MODELO = ? WITH LOCK"),
                                     {idCliFor, codSerie, modelo});
        if (h.next()) id = h.value(0).toInt();
    }
    if (id <= 0) {
        id = dmSYS->NovoCodigo(QStringLiteral("ID_HISTORICO"));
        dmSYS->Executa(QStringLiteral("INSERT INTO ESC_HISTORICO (ID_HISTORICO, ID_CLIFOR, CODSERIE, MODELO, CODESCOLA, NOMESERIE, ANO, DIASLETIVOS, "
                                      "MINIMOAPROVACAO, RESULTADOFINAL) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                       QVariantList{id, idCliFor, codSerie, modelo} + cabecalho);
    } else {
        dmSYS->Executa(QStringLiteral("UPDATE ESC_HISTORICO SET CODESCOLA = ?, NOMESERIE = ?, ANO = ?, DIASLETIVOS = ?, MINIMOAPROVACAO = ?, "
                                      "RESULTADOFINAL = ? WHERE ID_HISTORICO = ?"),
                       cabecalho + QVariantList{id});
    }
    // Lines without a key are passed over, as GravaLinha is the one that inserts them, and the
    // subject of an existing line is not changed here. The times are cut to 7 and 6 characters,
    // the lengths of "hhhh:mm" and "hhh:mm", but not reformatted.
    for (const Linha& l : s.linhas)
        if (l.idDetalhe > 0)
            dmSYS->Executa(QStringLiteral("UPDATE ESC_HISTORICO_DETALHE SET APROVACAO = ?, CARGAHORARIA = ?, FALTAS = ? WHERE ID_HISTORICO_DETALHE = ? "
                                          "AND ID_HISTORICO = ?"),
                           {l.aprovacao.trimmed().toUpper().left(6), l.cargaHoraria.left(7), l.faltas.left(6), l.idDetalhe, id});
    // The count is taken from the table rather than from s.linhas, so lines stored earlier through
    // GravaLinha also prevent the filling below.
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM ESC_HISTORICO_DETALHE WHERE ID_HISTORICO = ?"), {id});
    if (n.next() && n.value(0).toInt() == 0) {
        // The pupil's subjects of any series, else every registered subject.
        QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT DISTINCT D.CODMATERIA FROM ESC_HISTORICO_DETALHE D JOIN ESC_HISTORICO H "
                                                    "ON H.ID_HISTORICO = D.ID_HISTORICO WHERE H.ID_CLIFOR = ? AND D.CODMATERIA IS NOT NULL"),
                                     {idCliFor});
        QList<int> materias;
        while (m.next()) materias << m.value(0).toInt();
        // A pupil with no subject in any series starts from the whole register, in its printing
        // order.
        if (materias.isEmpty()) {
            QSqlQuery todas = dmSYS->Executa(QStringLiteral("SELECT CODMATERIA FROM ESC_MATERIA ORDER BY ORDEM, NOME"));
            while (todas.next()) materias << todas.value(0).toInt();
        }
        // The new lines carry just their keys and subject; result, workload and absences are left
        // for the user to fill in.
        for (int mat : materias)
            dmSYS->Executa(QStringLiteral("INSERT INTO ESC_HISTORICO_DETALHE (ID_HISTORICO_DETALHE, ID_HISTORICO, CODMATERIA) VALUES (?, ?, ?)"),
                           {dmSYS->NovoCodigo(QStringLiteral("ID_HISTORICO_DETALHE")), id, mat});
    }
    // The observation belongs to the pupil, not to the series: MATCHING finds the row by
    // ID_CLIFOR, so saving any series replaces the same text.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ESC_HISTORICO_OBSERVACAO (ID_CLIFOR, OBSERVACAO) VALUES (?, ?) MATCHING (ID_CLIFOR)"),
                   {idCliFor, observacao});
    t.commit();
    // Reading again after the commit hands the caller the generated keys, the filled-in lines and
    // the texts as they were cut.
    return LeSerie(idCliFor, codSerie, modelo);
}

Folha Impressao(int idCliFor, int modelo)
{
    Folha f;
    // The pupil's subject list (any series, any model): by ORDEM, the common-base code "S" first, name.
    struct MateriaLista {
        int cod = 0;
        QString nome;
        int parte = 0;
    };
    QList<MateriaLista> lista;
    // ORDER BY 2, 3, 4 refers to positions in the SELECT list, so moving a column changes the row
    // order of the page. The list also drives the totals further down.
    QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT DISTINCT M.CODMATERIA, M.ORDEM, CASE WHEN TRIM(M.BASENACIONAL) = 'S' THEN 0 ELSE 1 END, "
                                                "M.NOME, M.BASENACIONAL FROM ESC_HISTORICO_DETALHE D "
                                                "JOIN ESC_HISTORICO H ON H.ID_HISTORICO = D.ID_HISTORICO "
                                                "JOIN ESC_MATERIA M ON M.CODMATERIA = D.CODMATERIA WHERE H.ID_CLIFOR = ? ORDER BY 2, 3, 4"),
                                 {idCliFor});
    while (m.next()) lista << MateriaLista{m.value(0).toInt(), m.value(3).toString().trimmed(), parteHistorico(m.value(4).toString(), modelo)};

    // The model's lines of series 1 to 9, by series and subject (the first line of a subject counts).
    QHash<QPair<int, int>, Linha> linhas;
    QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT H.CODSERIE, D.CODMATERIA, D.APROVACAO, D.CARGAHORARIA, D.FALTAS FROM ESC_HISTORICO_DETALHE D "
                                                "JOIN ESC_HISTORICO H ON H.ID_HISTORICO = D.ID_HISTORICO WHERE H.ID_CLIFOR = ? AND H.MODELO = ? "
                                                "AND H.CODSERIE BETWEEN 1 AND 9 AND D.CODMATERIA IS NOT NULL ORDER BY D.ID_HISTORICO_DETALHE"),
                                 {idCliFor, modelo});
    QSet<int> comLinha;
    while (d.next()) {
        const QPair<int, int> chave(d.value(0).toInt(), d.value(1).toInt());
        // Rows come by ascending line key, so when a series holds a subject twice the lower key is
        // kept and the later line adds nothing to cells or totals.
        if (linhas.contains(chave)) continue;
        Linha l;
        l.codMateria = chave.second;
        l.aprovacao = d.value(2).toString().trimmed();
        l.cargaHoraria = d.value(3).toString();
        l.faltas = d.value(4).toString();
        linhas.insert(chave, l);
        comLinha.insert(chave.second);
    }
    // The rows: subjects with a line in the model, ten of the common base and three diversified.
    QList<int> comuns, diversificadas;
    for (const MateriaLista& x : lista) {
        // A subject the pupil has just in the other model is in `lista` but gets no row here.
        // Subjects beyond ten and three get no row either, yet they stay in `lista` and so still
        // count in the totals.
        if (!comLinha.contains(x.cod)) continue;
        if (x.parte == 1 && comuns.size() < 10) {
            comuns << x.cod;
            f.comuns << x.nome;
        } else if (x.parte == 2 && diversificadas.size() < 3) {
            diversificadas << x.cod;
            f.diversificadas << x.nome;
        }
    }

    QHash<int, QSqlRecord> cabecalhos;
    QSqlQuery h = dmSYS->Executa(QStringLiteral("SELECT H.CODSERIE, H.NOMESERIE, H.ANO, H.RESULTADOFINAL, H.MINIMOAPROVACAO, H.DIASLETIVOS, E.NOME, "
                                                "C.NOME, UF.NOME FROM ESC_HISTORICO H LEFT JOIN ESC_ESCOLA E ON E.CODESCOLA = H.CODESCOLA "
                                                "LEFT JOIN CLF_CIDADE C ON C.CODCIDADE = E.CODCIDADE "
                                                "LEFT JOIN CLF_ESTADO UF ON UF.SIGLA = C.SIGLAESTADO "
                                                "WHERE H.ID_CLIFOR = ? AND H.MODELO = ? AND H.CODSERIE BETWEEN 1 AND 9"),
                                 {idCliFor, modelo});
    while (h.next()) cabecalhos.insert(h.value(0).toInt(), h.record());
    // Nine empty names are laid down first so that code − 1 is a valid index for each row the
    // query can return, and unregistered codes keep an empty name.
    for (int r = 1; r <= 9; ++r) f.nomesSeries << QString();
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT CODSERIE, NOME FROM ESC_SERIE WHERE CODSERIE BETWEEN 1 AND 9"));
    while (n.next()) f.nomesSeries[n.value(0).toInt() - 1] = n.value(1).toString().trimmed();

    // Two kinds of blank are kept apart: a missing line gives an empty cell, while a line with
    // nothing filled in gives dashes. The size test sends both "" and a lone ":" to dashes,
    // whereas "000:00" prints as "0:00".
    auto celula = [](const Linha* l) {
        if (!l) return Celula{};
        auto horas = [](const QString& t) { return t.trimmed().size() > 1 ? Horas(t) : QStringLiteral("------"); };
        return Celula{l->aprovacao.isEmpty() ? QStringLiteral("-----") : l->aprovacao, horas(l->cargaHoraria), horas(l->faltas)};
    };
    auto ouTracos = [](const QString& t) { return t.isEmpty() ? QStringLiteral("------") : t; };
    for (int r = 1; r <= 9; ++r) {
        ColunaSerie c;
        // Cells are added for all rows even when the series is absent, so each column has as many
        // cells as the page has rows and the indexes line up.
        for (int cod : comuns) {
            const auto it = linhas.constFind({r, cod});
            c.comuns << celula(it == linhas.cend() ? nullptr : &*it);
        }
        for (int cod : diversificadas) {
            const auto it = linhas.constFind({r, cod});
            c.diversificadas << celula(it == linhas.cend() ? nullptr : &*it);
        }
        if (cabecalhos.contains(r)) {
            const QSqlRecord& x = cabecalhos[r];
            c.existe = true;
            Tempo comum, div, faltas;
            bool algumaLinha = false;
            // The sums run over the full subject list, not the printed rows. A subject of part 0
            // adds its absences but no workload.
            for (const MateriaLista& mat : lista) {
                const auto it = linhas.constFind({r, mat.cod});
                if (it == linhas.cend()) continue;
                algumaLinha = true;
                if (mat.parte == 1) comum += LeTempo(it->cargaHoraria);
                if (mat.parte == 2) div += LeTempo(it->cargaHoraria);
                faltas += LeTempo(it->faltas);
            }
            Tempo total = comum;
            total += div;
            // A null year is left out instead of printing as 0, and the outer trim removes the
            // space that then remains.
            c.serie = (x.value(1).toString().trimmed() + QLatin1Char(' ') + (x.value(2).isNull() ? QString() : x.value(2).toString())).trimmed();
            c.rfinal = ouTracos(Resultado(x.value(3).toString()));
            // The minimum and the school days are printed just when the series has a subject line;
            // the attendance is appended in either case, giving "minimum%/days/attendance%".
            const QString minimo = algumaLinha ? FormataFloat(QStringLiteral("#0.00"), x.value(4).toDouble()) + QStringLiteral("%/") +
                                                     QString::number(x.value(5).toInt()) + QLatin1Char('/')
                                               : QString();
            c.minimo = minimo + FormataFloat(QStringLiteral("#0.00"), Frequencia(total, faltas)) + QLatin1Char('%');
            // A text with no digit other than 0 carries no information and becomes dashes. A
            // series without lines ends here: its workload is 0, so Frequencia gives 0.
            if (!std::any_of(c.minimo.cbegin(), c.minimo.cend(), [](QChar ch) { return ch.isDigit() && ch != QLatin1Char('0'); }))
                c.minimo = QStringLiteral("------");
            c.estab = ouTracos(x.value(6).toString().trimmed());
            const QString cidade = x.value(7).toString().trimmed();
            c.cidade = cidade.isEmpty() ? QStringLiteral("------") : cidade + QStringLiteral(",  ") + x.value(8).toString().trimmed();
            c.tcomum = Total(comum);
            c.tdiv = Total(div);
            c.tothr = Total(total);
        }
        f.series << c;
    }

    // The certificate of the highest series.
    QSqlQuery maior = dmSYS->Executa(QStringLiteral("SELECT MAX(CODSERIE) FROM ESC_HISTORICO WHERE ID_CLIFOR = ?"), {idCliFor});
    // MAX yields one row even when the pupil has no history; its null reads as 0, and the
    // certificate is then skipped.
    const int serieMaior = maior.next() ? maior.value(0).toInt() : 0;
    if (serieMaior > 0) {
        const Serie alta = LeSerie(idCliFor, serieMaior, modelo);
        const Aluno al = LeAluno(idCliFor);
        // Text wrapped beyond the third line is dropped.
        for (const QString& l : Quebra(Certificado(al, alta.resultado, alta.nomeSerie), 104).mid(0, 3)) f.certificado << JustificaTexto(l, 102);
    }
    // The cut to four comes before the blank lines are removed, so a leading blank line uses up
    // one of the four places. Blank lines between texts are kept, and trailing ones are taken off
    // by the loop below.
    for (const QString& l : LeObservacao(idCliFor).split(QLatin1Char('\n')).mid(0, 4))
        if (!l.trimmed().isEmpty() || !f.observacao.isEmpty()) f.observacao << JustificaTexto(l, 105);
    while (!f.observacao.isEmpty() && f.observacao.last().trimmed().isEmpty()) f.observacao.removeLast();
    return f;
}

Aluno LeAluno(int idCliFor)
{
    Aluno al;
    // The LEFT JOINs keep a pupil who lacks personal data, birthplace or nationality: the name is
    // still returned and the missing fields stay empty. City and state both come from the
    // birthplace row.
    QSqlQuery a = dmSYS->Executa(QStringLiteral("SELECT C.NOME, NAT.NOME, F.SEXO, F.DTNASCIMENTO, F.MAE, F.PAI, NAT.SIGLAESTADO, N.NOME FROM CLF_CLIFOR C "
                                                "LEFT JOIN CLF_PESSOAFISICA F ON F.ID_CLIFOR = C.ID_CLIFOR "
                                                "LEFT JOIN CLF_CIDADE NAT ON NAT.CODCIDADE = F.CODNATURAL "
                                                "LEFT JOIN ESC_CLIFORALUNO A ON A.ID_CLIFOR = C.ID_CLIFOR "
                                                "LEFT JOIN CLF_NACIONALIDADE N ON N.CODNACIONALIDADE = A.CODNACIONALIDADEALUNO WHERE C.ID_CLIFOR = ?"),
                                 {idCliFor});
    if (!a.next()) return al;
    al.nome = a.value(0).toString().trimmed();
    al.naturalidade = a.value(1).toString().trimmed();
    // Spelled out as registered: a pupil without it is not said to be male.
    const QString sexo = a.value(2).toString().trimmed();
    al.sexo = sexo == QLatin1String("F") ? QStringLiteral("FEMININO") : sexo == QLatin1String("M") ? QStringLiteral("MASCULINO") : QString();
    al.nascimento = a.value(3).toDate();
    al.mae = a.value(4).toString().trimmed();
    al.pai = a.value(5).toString().trimmed();
    al.uf = a.value(6).toString().trimmed();
    al.nacionalidade = a.value(7).toString().trimmed();
    return al;
}

} // namespace Historico
