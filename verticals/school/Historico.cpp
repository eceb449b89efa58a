#include "verticals/school/Historico.h"

#include "framework/geFuncoes.h"

#include <cmath>

namespace Historico {

namespace {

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
    const bool quatro = texto.size() >= 5 && texto.at(4) == QLatin1Char(':');
    Tempo t;
    t.horas = digitosHistorico(texto.mid(0, quatro ? 4 : 3));
    t.minutos = digitosHistorico(texto.mid(quatro ? 5 : 4, 2));
    return t;
}

QString Horas(const QString& texto)
{
    const Tempo t = LeTempo(texto);
    return QString::number(t.horas) + QLatin1Char(':') + QStringLiteral("%1").arg(t.minutos, 2, 10, QLatin1Char('0'));
}

QString Total(const Tempo& t)
{
    const int minutos = t.emMinutos();
    if (minutos == 0) return QStringLiteral("------");
    return QString::number(minutos / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(minutos % 60, 2, 10, QLatin1Char('0'));
}

double Frequencia(const Tempo& carga, const Tempo& faltas)
{
    if (carga.emMinutos() == 0) return 0;
    if (faltas.emMinutos() == 0) return 100;
    return std::fabs(double(faltas.emMinutos()) / carga.emMinutos() * 100 - 100);
}

QString Resultado(const QString& codigo)
{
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
    return QStringLiteral(", situação ") + (codigo.trimmed() == QLatin1String("A") ? QStringLiteral("CONCLUIU") : Resultado(codigo));
}

QString Certificado(const Aluno& a, const QString& resultado, const QString& nomeSerie)
{
    const QString g = a.sexo.trimmed().toUpper().startsWith(QLatin1Char('F')) ? QStringLiteral("a") : QStringLiteral("o");
    QString s = QStringLiteral("Certificamos que ") + a.nome + QStringLiteral(", natural de ") + a.naturalidade + QStringLiteral(", estado ") + a.uf +
                QStringLiteral(", nacionalidade ") + a.nacionalidade + QStringLiteral(", do sexo ") + a.sexo + QStringLiteral(", nascid") + g +
                QStringLiteral(" em ") + DataExtenso(a.nascimento) + QStringLiteral(", filh") + g + QStringLiteral(" de ") + a.mae;
    if (!a.pai.trimmed().isEmpty()) s += QStringLiteral(" e de ") + a.pai;
    return s + Situacao(resultado) + QStringLiteral(",  a(o) ") + nomeSerie + QStringLiteral(" do ENSINO FUNDAMENTAL.");
}

QStringList Quebra(const QString& texto, int largura)
{
    QStringList linhas;
    QString linha;
    for (const QString& p : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (linha.isEmpty())
            linha = p;
        else if (linha.size() + 1 + p.size() <= largura)
            linha += QLatin1Char(' ') + p;
        else {
            linhas << linha;
            linha = p;
        }
    }
    if (!linha.isEmpty()) linhas << linha;
    return linhas;
}

} // namespace Historico

#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>
#include <QVariant>

namespace Historico {

namespace {

QVariant inteiroOuNulo(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }

// The part of the curriculum of a subject: 1 common base, 2 diversified, 0 neither.
int parteHistorico(const QString& base, int modelo)
{
    const QString b = base.trimmed();
    if (modelo == 1) return b == QLatin1String("S") ? 1 : 2;
    return b == QLatin1String("1") ? 1 : b == QLatin1String("2") ? 2 : 0;
}

} // namespace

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
    QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT D.ID_HISTORICO_DETALHE, D.CODMATERIA, M.NOME, D.APROVACAO, D.CARGAHORARIA, D.FALTAS "
                                                "FROM ESC_HISTORICO_DETALHE D LEFT JOIN ESC_MATERIA M ON M.CODMATERIA = D.CODMATERIA "
                                                "WHERE D.ID_HISTORICO = ? ORDER BY M.ORDEM, M.NOME"),
                                 {s.idHistorico});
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

Serie GravaSerie(int idCliFor, int codSerie, int modelo, const Serie& s, const QString& observacao)
{
    Transacao t(dmSYS->SQLConn);
    int id = s.idHistorico;
    const QVariantList cabecalho{inteiroOuNulo(s.codEscola), s.nomeSerie.left(15), inteiroOuNulo(s.ano), inteiroOuNulo(s.diasLetivos),
                                 inteiroOuNulo(s.minimo), s.resultado.trimmed().toUpper().left(15)};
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
    for (const Linha& l : s.linhas)
        if (l.idDetalhe > 0)
            dmSYS->Executa(QStringLiteral("UPDATE ESC_HISTORICO_DETALHE SET APROVACAO = ?, CARGAHORARIA = ?, FALTAS = ? WHERE ID_HISTORICO_DETALHE = ? "
                                          "AND ID_HISTORICO = ?"),
                           {l.aprovacao.trimmed().toUpper().left(6), l.cargaHoraria.left(7), l.faltas.left(6), l.idDetalhe, id});
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM ESC_HISTORICO_DETALHE WHERE ID_HISTORICO = ?"), {id});
    if (n.next() && n.value(0).toInt() == 0) {
        // The pupil's subjects of any series, else every registered subject.
        QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT DISTINCT D.CODMATERIA FROM ESC_HISTORICO_DETALHE D JOIN ESC_HISTORICO H "
                                                    "ON H.ID_HISTORICO = D.ID_HISTORICO WHERE H.ID_CLIFOR = ? AND D.CODMATERIA IS NOT NULL"),
                                     {idCliFor});
        QList<int> materias;
        while (m.next()) materias << m.value(0).toInt();
        if (materias.isEmpty()) {
            QSqlQuery todas = dmSYS->Executa(QStringLiteral("SELECT CODMATERIA FROM ESC_MATERIA ORDER BY ORDEM, NOME"));
            while (todas.next()) materias << todas.value(0).toInt();
        }
        for (int mat : materias)
            dmSYS->Executa(QStringLiteral("INSERT INTO ESC_HISTORICO_DETALHE (ID_HISTORICO_DETALHE, ID_HISTORICO, CODMATERIA) VALUES (?, ?, ?)"),
                           {dmSYS->NovoCodigo(QStringLiteral("ID_HISTORICO_DETALHE")), id, mat});
    }
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ESC_HISTORICO_OBSERVACAO (ID_CLIFOR, OBSERVACAO) VALUES (?, ?) MATCHING (ID_CLIFOR)"),
                   {idCliFor, observacao});
    t.commit();
    return LeSerie(idCliFor, codSerie, modelo);
}

QStringList Impressao(int idCliFor, int modelo)
{
    QStringList r;
    QSqlQuery series = dmSYS->Executa(QStringLiteral("SELECT S.CODSERIE, H.ID_HISTORICO, H.NOMESERIE, H.ANO, H.RESULTADOFINAL, H.MINIMOAPROVACAO, "
                                                     "H.DIASLETIVOS, E.NOME, C.NOME, UF.NOME FROM ESC_SERIE S "
                                                     "JOIN ESC_HISTORICO H ON H.CODSERIE = S.CODSERIE AND H.ID_CLIFOR = ? AND H.MODELO = ? "
                                                     "LEFT JOIN ESC_ESCOLA E ON E.CODESCOLA = H.CODESCOLA "
                                                     "LEFT JOIN CLF_CIDADE C ON C.CODCIDADE = E.CODCIDADE "
                                                     "LEFT JOIN CLF_ESTADO UF ON UF.SIGLA = C.SIGLAESTADO ORDER BY S.CODSERIE"),
                                      {idCliFor, modelo});
    QString ultimaSerie, ultimoResultado;
    while (series.next()) {
        const QString nome = series.value(2).toString().trimmed();
        r << nome + QLatin1Char(' ') + series.value(3).toString() << QString();
        r << QStringLiteral("Disciplina").leftJustified(40) + QStringLiteral("Aprov.").leftJustified(8) + QStringLiteral("CH").leftJustified(10) +
                 QStringLiteral("Faltas(H)");
        Tempo comum, div, faltas;
        QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT M.NOME, M.BASENACIONAL, D.APROVACAO, D.CARGAHORARIA, D.FALTAS FROM ESC_HISTORICO_DETALHE D "
                                                    "LEFT JOIN ESC_MATERIA M ON M.CODMATERIA = D.CODMATERIA WHERE D.ID_HISTORICO = ? "
                                                    "ORDER BY M.ORDEM, M.NOME"),
                                     {series.value(1)});
        while (d.next()) {
            const QString carga = d.value(3).toString(), falta = d.value(4).toString();
            const int parte = parteHistorico(d.value(1).toString(), modelo);
            if (parte == 1) comum += LeTempo(carga);
            if (parte == 2) div += LeTempo(carga);
            faltas += LeTempo(falta);
            const QString aprov = d.value(2).toString().trimmed();
            r << d.value(0).toString().trimmed().leftJustified(40, QLatin1Char(' '), true) +
                     (aprov.isEmpty() ? QStringLiteral("-----") : aprov).leftJustified(8) +
                     (carga.trimmed().size() > 1 ? Horas(carga) : QStringLiteral("------")).leftJustified(10) +
                     (falta.trimmed().size() > 1 ? Horas(falta) : QStringLiteral("------"));
        }
        Tempo total = comum;
        total += div;
        const QString frequencia = FormataFloat(QStringLiteral("#0.00"), Frequencia(total, faltas)) + QLatin1Char('%');
        const QString cidade = series.value(8).toString().trimmed();
        r << QStringLiteral("Subtotal Base Nac.Comum: ") + Total(comum) << QStringLiteral("Subtotal Diversificada: ") + Total(div)
          << QStringLiteral("Tot.Geral de H.Atividades: ") + Total(total)
          << QStringLiteral("Resultado Final: ") + (series.value(4).toString().trimmed().isEmpty() ? QStringLiteral("------") : Resultado(series.value(4).toString()))
          << QStringLiteral("Mínimo p/promoção/Dias let.anuais/Perc.Freq.: ") + FormataFloat(QStringLiteral("#0.00"), series.value(5).toDouble()) +
                 QStringLiteral("%/") + QString::number(series.value(6).toInt()) + QLatin1Char('/') + frequencia
          << QStringLiteral("Estabelecimento: ") + (series.value(7).toString().trimmed().isEmpty() ? QStringLiteral("------") : series.value(7).toString().trimmed())
          << QStringLiteral("Cidade/Estado: ") + (cidade.isEmpty() ? QStringLiteral("------") : cidade + QStringLiteral(",  ") + series.value(9).toString().trimmed())
          << QString();
        ultimaSerie = nome;
        ultimoResultado = series.value(4).toString();
    }
    if (ultimaSerie.isEmpty()) return r;
    QSqlQuery a = dmSYS->Executa(QStringLiteral("SELECT C.NOME, NAT.NOME, F.SEXO, F.DTNASCIMENTO, F.MAE, F.PAI, NAT.SIGLAESTADO FROM CLF_CLIFOR C "
                                                "LEFT JOIN CLF_PESSOAFISICA F ON F.ID_CLIFOR = C.ID_CLIFOR "
                                                "LEFT JOIN CLF_CIDADE NAT ON NAT.CODCIDADE = F.CODNATURAL WHERE C.ID_CLIFOR = ?"),
                                 {idCliFor});
    if (a.next()) {
        Aluno al;
        al.nome = a.value(0).toString().trimmed();
        al.naturalidade = a.value(1).toString().trimmed();
        al.sexo = a.value(2).toString().trimmed() == QLatin1String("F") ? QStringLiteral("FEMININO") : QStringLiteral("MASCULINO");
        al.nascimento = a.value(3).toDate();
        al.mae = a.value(4).toString().trimmed();
        al.pai = a.value(5).toString().trimmed();
        al.uf = a.value(6).toString().trimmed();
        r << Quebra(Certificado(al, ultimoResultado, ultimaSerie), 104) << QString();
    }
    const QString obs = LeObservacao(idCliFor);
    if (!obs.trimmed().isEmpty()) r << QStringLiteral("Observação:") << obs.split(QLatin1Char('\n')).mid(0, 4);
    return r;
}

} // namespace Historico
