/*
 * Judges whole print jobs as bytes, with no printer involved. Three independent checkers split a
 * job at LF, demand a CR before each LF and walk the lines once, matching them against static
 * patterns. Flags remember which opening and closing commands have passed, so the order of lines
 * is checked as well as their form. The EPL2 and PPLA checkers also look into some barcode data
 * and share one check-digit routine for EAN codes that carry their last digit. Nothing is kept
 * between calls except the compiled patterns.
 */
#pragma once
// Small syntax checkers of the label-printer languages, written from the makers' public
// programming manuals (EPL2: N, Q, q, A, B, P and the set-up commands; PPLA: STX commands, the
// 7-character record head with row and column of four digits, Q and E; EZPL: ^/~ commands, text
// records, E). Each returns "" for a good job, else the first fault with its line.
#include <QByteArray>
#include <QRegularExpression>
#include <QString>

// Weights run from the right, 3 for the digit beside the check digit and then 1, 3, 1, so one loop
// serves both EAN-13 and EAN-8. For 1234567890128 the sum is 92 and the check digit 10 - 2 = 8.
// The text must not be empty and must hold digits only; callers match a digit pattern first.
inline bool DigitoEanCerto(const QString& d)
{
    int soma = 0;
    const int n = int(d.size());
    for (int i = 0; i < n - 1; ++i) soma += d[i].digitValue() * (((n - 1 - i) % 2) ? 3 : 1);
    // The outer remainder turns 10 into 0: 12345670 sums to 60, which gives 10 - 0 = 10 and so
    // check digit 0.
    return (10 - soma % 10) % 10 == d[n - 1].digitValue();
}

inline QString VerificaEpl2(const QByteArray& job)
{
    if (!job.endsWith("\r\n")) return QStringLiteral("sem CR LF no fim");
    QList<QByteArray> linhas = job.split('\n');
    // The job is known to end in CR LF, so the last piece of the split is empty and is not a line
    // of its own.
    linhas.removeLast();
    // The last alternative is empty, so blank lines pass, as does a line holding one space.
    static const QRegularExpression simples(QStringLiteral(R"x(^( |N|Q\d+,\d+|q\d+|P\d+|rN|S\d|D\d{1,2}|Z[TB]|J[BF]|O[DN]?|R\d+,\d+|)$)x"));
    static const QRegularExpression texto(QStringLiteral(R"x(^A(\d+),(\d+),([0-3]),([1-5]),([1-6]),([1-9]),([NR]),"((?:[^"\\]|\\.)*)"$)x"));
    static const QRegularExpression barra(QStringLiteral(R"x(^B(\d+),(\d+),([0-3]),(1|1A|1B|1C|3|3C|E30|E80|UA0|2|2C|K),(\d+),(\d+),(\d+),([BN]),"((?:[^"\\]|\\.)*)"$)x"));
    bool n = false, p = false;
    for (int i = 0; i < linhas.size(); ++i) {
        QByteArray b = linhas[i];
        if (!b.endsWith('\r')) return QStringLiteral("linha %1 sem CR").arg(i + 1);
        const QString l = QString::fromLatin1(b.left(b.size() - 1));
        // Tested before the flag is set below, so the P line itself passes but whatever follows it
        // is refused, even a blank line.
        if (p) return QStringLiteral("linha %1 depois do P").arg(i + 1);
        if (l == QStringLiteral("N")) n = true;
        if (l.startsWith(QLatin1Char('P'))) p = true;
        if (simples.match(l).hasMatch()) continue;
        // Set-up commands have already been let through by this point, so they may come before N;
        // text and barcode lines may not.
        if (!n) return QStringLiteral("linha %1 antes do N: %2").arg(i + 1).arg(l);
        if (texto.match(l).hasMatch()) continue;
        const auto m = barra.match(l);
        if (!m.hasMatch()) return QStringLiteral("linha %1 inválida: %2").arg(i + 1).arg(l);
        const QString tipo = m.captured(4), dados = m.captured(9);
        if (dados.isEmpty()) return QStringLiteral("linha %1: código de barras vazio").arg(i + 1);
        if (tipo == QStringLiteral("E30")) {
            static const QRegularExpression d12(QStringLiteral(R"x(^\d{12,13}$)x"));
            // Twelve digits pass without a check digit; with thirteen the last must be right.
            // 123456789012 and 1234567890128 pass, 1234567890123 does not.
            if (!d12.match(dados).hasMatch() || (dados.size() == 13 && !DigitoEanCerto(dados)))
                return QStringLiteral("linha %1: EAN-13 inválido %2").arg(i + 1).arg(dados);
        }
        // An exact comparison, so 3C does not come here. Types other than E30 and 3 only need data
        // that is not empty.
        if (tipo == QStringLiteral("3")) {
            static const QRegularExpression c39(QStringLiteral(R"x(^[0-9A-Z \-.$/+%]+$)x"));
            if (!c39.match(dados).hasMatch()) return QStringLiteral("linha %1: Code 39 inválido %2").arg(i + 1).arg(dados);
        }
    }
    if (!n) return QStringLiteral("sem N");
    if (!p) return QStringLiteral("sem P");
    return {};
}

inline QString VerificaPpla(const QByteArray& job)
{
    const QList<QByteArray> linhas = job.split('\n');
    static const QRegularExpression stx(QStringLiteral("^\x02(m|M\\d{4}|L|Q|f\\d{3})$"));
    // Group 2 is the record type and group 8 the data, after 15 characters of head and position.
    // 1F0005000100020123456789012 splits into 1, F, 0, 0, 050, 0010, 0020 and the data
    // 123456789012.
    static const QRegularExpression registro(QStringLiteral(R"x(^([1-4])([0-9A-Za-z])([0-9A-O])([0-9A-O])(\d{3})(\d{4})(\d{4})(.*)$)x"));
    static const QRegularExpression formato(QStringLiteral(R"x(^(H\d{2}|D\d{2}|Q\d{4}|Q|E)$)x"));
    bool l = false, e = false;
    for (int i = 0; i + 1 < linhas.size(); ++i) {
        const QByteArray b = linhas[i];
        if (!b.endsWith('\r')) return QStringLiteral("linha %1 sem CR").arg(i + 1);
        const QString t = QString::fromLatin1(b.left(b.size() - 1));
        if (e) return QStringLiteral("linha %1 depois do E").arg(i + 1);
        if (stx.match(t).hasMatch()) {
            // STX commands are accepted before and after this one, but format lines and records
            // need it first.
            if (t == QStringLiteral("\x02L")) l = true;
            continue;
        }
        if (!l) return QStringLiteral("linha %1 fora do formato (sem STX L)x").arg(i + 1);
        if (formato.match(t).hasMatch()) {
            if (t == QStringLiteral("E")) e = true;
            continue;
        }
        const auto m = registro.match(t);
        if (!m.hasMatch()) return QStringLiteral("linha %1 inválida: %2").arg(i + 1).arg(t);
        const QChar tipo = m.captured(2)[0];
        const QString dados = m.captured(8);
        // Data is checked for the upper-case types F, G and A only; other types pass on the
        // record's form alone. F takes 12 digits, or 13 with a right check digit, and G below
        // takes 7 or 8 in the same way.
        if (tipo == QLatin1Char('F') && !(QRegularExpression(QStringLiteral(R"x(^\d{12,13}$)x")).match(dados).hasMatch() &&
                                          (dados.size() == 12 || DigitoEanCerto(dados))))
            return QStringLiteral("linha %1: EAN-13 inválido %2").arg(i + 1).arg(dados);
        if (tipo == QLatin1Char('G') && !(QRegularExpression(QStringLiteral(R"x(^\d{7,8}$)x")).match(dados).hasMatch() &&
                                          (dados.size() == 7 || DigitoEanCerto(dados))))
            return QStringLiteral("linha %1: EAN-8 inválido %2").arg(i + 1).arg(dados);
        if (tipo == QLatin1Char('A') && !QRegularExpression(QStringLiteral(R"x(^[0-9A-Z \-.$/+%]+$)x")).match(dados).hasMatch())
            return QStringLiteral("linha %1: Code 39 inválido %2").arg(i + 1).arg(dados);
    }
    if (!e) return QStringLiteral("sem E");
    return {};
}

inline QString VerificaEzpl(const QByteArray& job)
{
    const QList<QByteArray> linhas = job.split('\n');
    static const QRegularExpression comando(QStringLiteral(R"x(^([\^~][A-Z][A-Z0-9+,\-]*|Dy2-me-dd|Th:m:s)$)x"));
    static const QRegularExpression texto(QStringLiteral(R"x(^A[A-Z],\d+,\d+,\d,\d,\d,\d,.*$)x"));
    bool l = false, e = false;
    for (int i = 0; i + 1 < linhas.size(); ++i) {
        const QByteArray b = linhas[i];
        if (!b.endsWith('\r')) return QStringLiteral("linha %1 sem CR").arg(i + 1);
        const QString t = QString::fromLatin1(b.left(b.size() - 1));
        if (e) return QStringLiteral("linha %1 depois do E").arg(i + 1);
        // Has to be compared before the general command pattern, which would also match ^L and
        // leave the flag unset. Text records are accepted only once the flag is set, while other
        // commands may stand anywhere before E.
        if (t == QStringLiteral("^L")) l = true;
        else if (t == QStringLiteral("E")) e = true;
        else if (comando.match(t).hasMatch()) continue;
        else if (!l || !texto.match(t).hasMatch()) return QStringLiteral("linha %1 inválida: %2").arg(i + 1).arg(t);
    }
    if (!l || !e) return QStringLiteral("sem ^L ou E");
    return {};
}
