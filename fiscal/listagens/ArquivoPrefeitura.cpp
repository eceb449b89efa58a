/*
 * Writes the ISS notes of a period to EMPRESA.TXT as fixed-width records, one per line. Gera
 * drives the work: Notas reads the notes, the parameters supply the company's fields, and Registro
 * turns each note into a record. All records are built in memory before anything is stored, so a
 * refused note leaves both the folder and the database untouched. GER_TESTE is then refilled with
 * the notes written, in a transaction committed only after the file is confirmed.
 */
#include "fiscal/listagens/ArquivoPrefeitura.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Codificacao.h"
#include "platform/data/Transacao.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace ArquivoPrefeitura {

namespace {

// Despite its name it keeps the text at the left and fills the right with blanks, cutting what
// exceeds the width: "SP" in 4 gives "SP" and two blanks.
QString direita(const QString& t, int n) { return t.leftJustified(n, QLatin1Char(' '), true); }
// Fills with zeros on the left: 123 in 10 gives 0000000123.
QString zeros(qint64 v, int n) { return QString::number(v).rightJustified(n, QLatin1Char('0'), true); }

// Such numbers are words, not digits, and Registro would refuse the whole file over them. Only the
// first eight characters count, in capitals.
bool ignorada(const QString& numero)
{
    const QString inicio = numero.left(8);
    return inicio == QLatin1String("PENDENTE") || inicio == QLatin1String("EXCLUIDO");
}

} // namespace

// Fields are known by position alone, so each piece must have its exact width and order. The
// emission date must be valid: an invalid QDate gives empty text and would pull all later fields
// to the left.
QString Registro(const Nota& n, const Empresa& e)
{
    bool ok = false;
    // Leading zeros disappear here and are put back by the padding, so 000123 and 123 give the
    // same field.
    const qint64 numero = n.numero.trimmed().toLongLong(&ok);
    if (!ok) throw Recusa(QStringLiteral("O número da nota '") + n.numero.trimmed() + QStringLiteral("' não é um número inteiro!"));
    const QString rua = n.numeroRua.trimmed();
    QString r;
    r.reserve(kTamanhoRegistro);
    r += QStringLiteral("C1");
    r += n.emissao.toString(QStringLiteral("yyyyMMdd"));
    r += n.cancelada ? QLatin1Char('1') : QLatin1Char('0');
    r += zeros(numero, 10);
    r += zeros(numero, 10);
    r += direita(e.serie, 8);
    // The amount goes in cents without a separator: 1234.56 becomes 000000123456.
    r += zeros(n.baseIss.centavos(), 12);
    r += direita(e.codAtividade, 5);
    // Without a kind of person the position is left blank, so that the fields after it stay in place.
    r += direita(n.pessoa, 1);
    r += direita(n.documento, 14);
    r += direita(n.razao, 100);
    r += direita(n.cidade, 60);
    r += direita(n.estado, 2);
    r += direita(n.endereco, 60);
    // A missing house number, or a plain 0, is written as S/N.
    r += direita(rua.isEmpty() || rua == QLatin1String("0") ? QStringLiteral("S/N") : rua, 20);
    r += direita(n.cep, 8);
    // 0 marks a customer in the company's own city, 1 one elsewhere. Code 0 means no city is
    // known, and counts as elsewhere even if the company's city parameter is 0 as well.
    r += n.codCidade == e.cidadePadrao && n.codCidade != 0 ? QLatin1Char('0') : QLatin1Char('1');
    r += QStringLiteral("010");
    // Blanks hold the place, so that the last field lands in the record's final four positions.
    r += QString(644, QLatin1Char(' '));
    r += direita(e.simples, 4);
    return r;
}

// The period is tested on the entry date, while the record and the sorting use the emission date.
// A cancelled note is taken whatever its direction, but must still have a type that lowers stock
// and an ISS base above zero.
std::vector<Nota> Notas(const QDate& inicio, const QDate& fim)
{
    // Bound twice, around the two dates: first to flag the cancelled notes, then to let them
    // through the direction test.
    const int cancelada = PegaParametroInteiro(QStringLiteral("ES_NF_CANCELADA"));
    // The month's movements through the entry-date index (the direction and kind tested without
    // theirs, which would read most of the table), their notes with ISS before anything else is
    // joined; the customer's main address (as the customer address view gives it) read from the
    // three tables that hold it, not through the view's dozen look-ups a note.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral(
            "SELECT DISTINCT MOV.ID_MOVIMENTO, MOV.NUMERO, MOV.DTEMISSAO, NFI.BASECALCULOISS, CLF.NOME, "
            "CASE WHEN CLF.PESSOA = 'J' OR (JUR.CNPJ IS NOT NULL AND TRIM(JUR.CNPJ) <> '') THEN '1' "
            "WHEN CLF.PESSOA = 'F' OR (FIS.CPF IS NOT NULL AND TRIM(FIS.CPF) <> '') THEN '0' END, "
            "CASE WHEN CLF.PESSOA = 'J' OR (JUR.CNPJ IS NOT NULL AND TRIM(JUR.CNPJ) <> '') THEN JUR.CNPJ ELSE FIS.CPF END, "
            "CASE WHEN MOV.CODTIPONOTA = ? THEN 1 ELSE 0 END, CI.SIGLAESTADO, CI.NOME, EN.LOGRADOURO, EN.NUMERO, EN.CEP, "
            "EN.CODCIDADE "
            "FROM ENS_MOVIMENTO MOV "
            "JOIN ENS_NOTAFISCAL NFI ON NFI.ID_MOVIMENTO = MOV.ID_MOVIMENTO "
            "LEFT JOIN GER_TIPONOTA TIP ON TIP.CODTIPONOTA = MOV.CODTIPONOTA "
            "LEFT JOIN CLF_CLIFOR CLF ON CLF.ID_CLIFOR = MOV.ID_CLIFOR "
            "LEFT JOIN CLF_PESSOAJURIDICA JUR ON JUR.ID_CLIFOR = MOV.ID_CLIFOR "
            "LEFT JOIN CLF_PESSOAFISICA FIS ON FIS.ID_CLIFOR = MOV.ID_CLIFOR "
            "LEFT JOIN CLF_CLIFORPRINCIPAL PRI ON PRI.ID_CLIFOR = MOV.ID_CLIFOR "
            "LEFT JOIN CLF_CLIFORENDERECO EN ON EN.CODCLIFORENDERECO = PRI.CODCLIFORENDERECO "
            "LEFT JOIN CLF_CIDADE CI ON CI.CODCIDADE = EN.CODCIDADE "
            "WHERE TIP.BAIXASALDO = 'S' AND NFI.BASECALCULOISS > 0 AND (MOV.STATUS <> 'E' OR MOV.STATUS IS NULL) "
            "AND MOV.DTENTRADA BETWEEN ? AND ? AND (MOV.TIPO || '' = '1' OR MOV.CODTIPONOTA + 0 = ?) "
            "ORDER BY MOV.DTEMISSAO, MOV.NUMERO"),
        {cancelada, inicio, fim, cancelada});
    std::vector<Nota> notas;
    while (q.next()) {
        Nota n;
        // Indexes follow the order of the SELECT. Nulls become empty text or 0, which Registro
        // handles as a blank person kind and an unknown city.
        n.idMovimento = q.value(0).toInt();
        n.numero = q.value(1).toString().trimmed();
        n.emissao = q.value(2).toDate();
        n.baseIss = MoedaDe(q.value(3));
        n.razao = q.value(4).toString();
        n.pessoa = q.value(5).toString();
        n.documento = q.value(6).toString().trimmed();
        n.cancelada = q.value(7).toInt() == 1;
        n.estado = q.value(8).toString();
        n.cidade = q.value(9).toString();
        n.endereco = q.value(10).toString();
        n.numeroRua = q.value(11).toString();
        n.cep = q.value(12).toString();
        n.codCidade = q.value(13).toInt();
        notas.push_back(n);
    }
    return notas;
}

// Steps that can refuse the notes come first, then the folder, the table and the file.
Resultado Gera(const QDate& inicio, const QDate& fim, const QString& pasta, const QString& simples)
{
    const std::vector<Nota> notas = Notas(inicio, fim);
    if (notas.empty()) throw Recusa(QStringLiteral("Não existem dados para o período!"));
    Empresa e;
    {
        ParametrosLidos p({QStringLiteral("PM_SERIE"), QStringLiteral("PM_CODATV"), QStringLiteral("CF_CIDADE_PADRAO")});
        e.serie = p[QStringLiteral("PM_SERIE")].Texto();
        e.codAtividade = p[QStringLiteral("PM_CODATV")].Texto();
        e.cidadePadrao = p.Inteiro(QStringLiteral("CF_CIDADE_PADRAO"));
    }
    e.simples = simples;

    Resultado r;
    // The whole file in one buffer sized once (5,000 records are some 5 MB).
    QByteArray conteudo;
    // The 2 is for the line end added after each record.
    conteudo.reserve(qsizetype(notas.size()) * (kTamanhoRegistro + 2));
    QList<const Nota*> escritas;
    for (const Nota& n : notas) {
        if (ignorada(n.numero)) continue;
        // Windows-1252 uses one byte per character, so an accented letter does not shift the
        // columns as it would in UTF-8.
        conteudo.append(Codificacao::paraWindows1252(Registro(n, e)));
        conteudo.append("\r\n", 2);
        // Points into the vector above, which is constant and lives until the end of the function.
        escritas.append(&n);
        r.totalBruto += n.baseIss;
        // Nothing is deducted, so both totals come out equal.
        r.totalLiquido += n.baseIss;
        ++r.registros;
    }
    QDir dir(pasta);
    // Creates only the last level of the path; a missing parent folder ends in the refusal.
    if (!dir.exists() && !QDir().mkdir(pasta))
        throw Recusa(QStringLiteral("Não foi possível criar a pasta ") + pasta + QLatin1Char('!'));
    r.arquivo = dir.filePath(QStringLiteral("EMPRESA.TXT"));
    ArquivoAtomico arquivo(r.arquivo);
    Transacao t(dmSYS->SQLConn);
    // The table keeps only the notes of the latest run.
    dmSYS->Executa(QStringLiteral("DELETE FROM GER_TESTE"));
    ComandoPreparado ins(dmSYS->SQLConn, QStringLiteral("INSERT INTO GER_TESTE (ID_MOVIMENTO, NUMERO, VALOR1) VALUES (?, ?, ?)"));
    for (const Nota* n : escritas) ins.executa({n->idMovimento, n->numero.left(10), n->baseIss.toDouble()});
    // Any standard exception while writing becomes a refusal naming the file and the cause, and
    // skips the commit below.
    try {
        arquivo.abre();
        arquivo.escreve(conteudo);
        arquivo.confirma();
    } catch (const std::exception& ex) {
        throw Recusa(QStringLiteral("Não foi possível gravar o arquivo ") + r.arquivo + QStringLiteral(": ") +
                     QString::fromStdString(ex.what()));
    }
    t.commit();
    return r;
}

} // namespace ArquivoPrefeitura
