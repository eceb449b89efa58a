/*
 * Turns billing text files into receivable instalments, by two routes. On the first, Le matches a
 * company list with a billing file and Converte bills the result. On the second, LeSoc reads a
 * file, GravaStaging stores its services under the current connection, and GeraContasSoc bills the
 * customers it is given from those rows. Both routes end in gravaParcelas, inside a transaction
 * that first takes the conversion lock and checks that the customers' month is not billed yet. A
 * file is recognised by a hash of its bytes, whatever its name.
 */
#include "verticals/occupational/ConversaoFaturamento.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Codificacao.h"
#include "platform/data/Transacao.h"
#include "verticals/support/ValoresSql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace ConversaoFaturamento {

namespace {

using namespace ValoresSql;

const QString ContadorConversao = QStringLiteral("ID_CONVERSAO");

// The text of a file together with the hash of its raw bytes. The hash is what later tells whether
// the file was converted before.
struct ArquivoLido {
    QStringList linhas;
    QByteArray assinatura;
};

ArquivoLido leArquivoConversao(const QString& caminho, const QString& mensagemFalta)
{
    QFile f(caminho);
    if (caminho.trimmed().isEmpty() || !f.exists()) throw Recusa(mensagemFalta);
    if (!f.open(QIODevice::ReadOnly))
        throw Recusa(QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, f.errorString()));
    const QByteArray bytes = f.readAll();
    ArquivoLido a;
    // Hashed before decoding and line-end changes, so the signature depends on the bytes alone. A
    // renamed copy gives the same one, and a single changed byte gives another.
    a.assinatura = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    QString texto = Codificacao::deWindows1252(bytes);
    // The pair must be replaced before the lone "\r"; in the other order each Windows line end
    // would become two breaks and add an empty line.
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    a.linhas = texto.split(QLatin1Char('\n'));
    // The break that ends the last line would leave an empty line behind it: "a\r\nb\r\n" must
    // give two lines, not three. An empty file ends up with none.
    if (!a.linhas.isEmpty() && a.linhas.last().isEmpty()) a.linhas.removeLast();
    return a;
}

// An amount of the file (decimal comma); `semMilhar` removes the first "." (a thousands mark).
std::optional<Currency> numeroConversao(QString texto, bool semMilhar)
{
    // "1.234,56" becomes "1234,56" before it is parsed.
    if (semMilhar) {
        const qsizetype p = texto.indexOf(QLatin1Char('.'));
        if (p >= 0) texto.remove(p, 1);
    }
    // A blank amount gives no value instead of zero, and the readers treat that as an invalid
    // line.
    if (texto.trimmed().isEmpty()) return std::nullopt;
    return Currency::deTexto(texto.trimmed());
}

// One share of an instalment, booked on a cost centre and an account. Its percentage is not kept
// here but worked out when the row is written.
struct Rateio {
    int centro = 0, plano = 0;
    Currency valor;
};

struct Exame {
    QString funcionario, exame;
    double quantidade = 0;
    Currency valor;
};

// An instalment gathered in memory before anything reaches the database. valor is the sum of the
// lines billed, and rateio tells where that sum is booked.
struct NovaParcela {
    int idCliFor = 0, codBanco = 0;
    QDate vencimento;
    Currency valor;
    QList<Rateio> rateio;   // in the order the rows were made
    QList<Exame> exames;
};

// Adds to the row of the same centre and account, or opens a new one at the end. Two lines of
// 30.00 and 20.00 on one pair give a single row of 50.00. The order is kept because the last row
// takes the rounding remainder of the percentages.
void somaRateio(QList<Rateio>& rateio, int centro, int plano, Currency valor)
{
    for (Rateio& r : rateio)
        if (r.centro == centro && r.plano == plano) {
            r.valor += valor;
            return;
        }
    rateio << Rateio{centro, plano, valor};
}

// A conversion is written by one workstation at a time: the others are told to try again.
void travaConversao()
{
    if (!dmSYS->TravaContador(ContadorConversao))
        throw Recusa(QStringLiteral("Outra estação está convertendo um faturamento neste momento. Tente novamente em instantes."));
}

// The origin letter is part of the key, so the two routes keep separate records. The hexadecimal
// signature must be compared in the same form in which registraConversao stores it.
void recusaArquivoConvertido(QChar origem, const QByteArray& assinatura)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTCONVERSAO FROM TRB_CONVERSAO WHERE ORIGEM = ? AND ASSINATURA = ?"),
                                 {QString(origem), QString::fromLatin1(assinatura)});
    if (q.next())
        throw Recusa(QStringLiteral("Este arquivo de faturamento já foi convertido em %1!\rNada foi gravado.")
                         .arg(q.value(0).toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))));
}

// Refuses when a conversion already billed the month of any of these customers.
void recusaMesConvertido(const QSet<int>& clientes, const QDate& mes)
{
    // Accounts with status 'E' don't count, so their month can be billed again. The test for NULL
    // is needed because in SQL a comparison with NULL is not true, and accounts without a status
    // would slip through. The month is always stored as its first day, which is why plain equality
    // finds it.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.ID_CLIFOR, CL.NOME FROM TRB_CONVERSAO_CONTA T "
                                                "JOIN CNT_CONTA C ON C.ID_CONTA = T.ID_CONTA "
                                                "LEFT JOIN CLF_CLIFOR CL ON CL.ID_CLIFOR = T.ID_CLIFOR "
                                                "WHERE T.MESVENCIMENTO = ? AND (C.STATUS IS NULL OR C.STATUS <> 'E')"),
                                 {mes});
    // The query brings the whole month and the customers are picked out here, so the number of
    // customers never shapes the SQL.
    while (q.next())
        if (clientes.contains(q.value(0).toInt()))
            throw Recusa(QStringLiteral("O faturamento de %1 do cliente %2 - %3 já foi convertido!\rNada foi gravado.")
                             .arg(mes.toString(QStringLiteral("MM/yyyy")))
                             .arg(q.value(0).toInt())
                             .arg(q.value(1).toString().trimmed()));
}

// Returns the code that the instalments are tied to. A path longer than 250 characters loses its
// beginning, so that the file name at its end is kept.
int registraConversao(QChar origem, const QByteArray& assinatura, const QString& arquivo, const QDate& mes)
{
    const int id = dmSYS->NovoCodigo(ContadorConversao);
    dmSYS->Executa(QStringLiteral("INSERT INTO TRB_CONVERSAO (ID_CONVERSAO, ORIGEM, ASSINATURA, ARQUIVO, MESVENCIMENTO, DTCONVERSAO, "
                                  "ID_FUNCIONARIO) VALUES (?, ?, ?, ?, ?, CURRENT_TIMESTAMP, ?)"),
                   {id, QString(origem), QString::fromLatin1(assinatura), texto(arquivo.right(250)), mes, chave(sessao().IdUsuario)});
    return id;
}

// Writes the instalments in the caller's transaction: each with its split (the percentages its
// rows' shares, the last row taking what makes 100), its exams and its bank-slip batch row.
Resultado gravaParcelas(const QList<NovaParcela>& parcelas, const QDate& emissao, const QString& historico, int idConversao,
                        const QDate& mes)
{
    Resultado r;
    // Leaves before any code is reserved when there is nothing to write.
    if (parcelas.isEmpty()) return r;
    const ParametrosLidos p({QStringLiteral("CO_MOEDA_PADRAO"), QStringLiteral("MT_TIPODOC_PADRAO"), QStringLiteral("CO_INSTRUCAO1")});
    const QDate hoje = DataServidor();
    const int n = int(parcelas.size());
    // The codes are taken in blocks, one per instalment, and handed out below by counting up from
    // the first. Each loop pass must therefore use exactly one account code and one duplicate
    // number.
    int idConta = dmSYS->NovosCodigos(QStringLiteral("ID_CONTA"), n);
    int duplicata = dmSYS->NovosCodigos(QStringLiteral("CODDUPLICATARECEBER"), n);
    int exames = 0;
    for (const NovaParcela& np : parcelas) exames += int(np.exames.size());
    // Exams have a block of their own, sized over all the instalments, and none is reserved when
    // there are no exams.
    int idExame = exames > 0 ? dmSYS->NovosCodigos(QStringLiteral("ID_CONTAEXAME"), exames) : 0;

    ComandoPreparado conta(dmSYS->SQLConn,
                           QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, ID_CLIFOR, CODBANCO, DUPLICATA, DOCORIGINAL, "
                                          "DTEMISSAO, DTLANCAMENTO, DTVENCIMENTO, HISTORICO, TIPO, CATEGORIA, ABERTA, CODCLASSIFICACAO, "
                                          "TIPOCONTABIL, CODMOEDA, CODTIPODOCUMENTO, VALOR) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'R', 'C', 1, 1, 0, ?, ?, ?)"));
    ComandoPreparado rateio(dmSYS->SQLConn, QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, VALOR, "
                                                           "PERCENTUAL, JUROMULTADESCONTO) VALUES (?, ?, ?, ?, ?, 0)"));
    ComandoPreparado exame(dmSYS->SQLConn, QStringLiteral("INSERT INTO CNT_CONTAEXAME (ID_CONTAEXAME, ID_CONTA, FUNCIONARIO, EXAME, "
                                                          "QUANTIDADE, VALOR, TIPO) VALUES (?, ?, ?, ?, ?, ?, 'E')"));
    ComandoPreparado lote(dmSYS->SQLConn, QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1) VALUES (?, ?)"));
    ComandoPreparado origem(dmSYS->SQLConn, QStringLiteral("INSERT INTO TRB_CONVERSAO_CONTA (ID_CONTA, ID_CONVERSAO, ID_CLIFOR, "
                                                           "MESVENCIMENTO) VALUES (?, ?, ?, ?)"));
    const QVariant moeda = chave(p.Inteiro(QStringLiteral("CO_MOEDA_PADRAO")));
    const QVariant documento = chave(p.Inteiro(QStringLiteral("MT_TIPODOC_PADRAO")));
    const QVariant instrucao = texto(p[QStringLiteral("CO_INSTRUCAO1")].Texto().left(40));
    const Currency cem(100);
    for (const NovaParcela& np : parcelas) {
        // Number 42 becomes 000042, and the original document of the same account reads DM:000042.
        const QString numero = QString::number(duplicata++).rightJustified(6, QLatin1Char('0'));
        // The account code is given twice because the instalment is its own original account.
        conta.executa({idConta, idConta, np.idCliFor, chave(np.codBanco), numero, QStringLiteral("DM:") + numero, emissao, hoje,
                       np.vencimento, texto(historico), moeda, documento, np.valor.paraTextoSql(2)});
        Currency soma;
        // Shares that are not positive are dropped before the percentages are worked out.
        // Otherwise the last row, which takes the remainder, might be one that is not written.
        const QList<Rateio> linhas = [&] {
            QList<Rateio> l;
            for (const Rateio& x : np.rateio)
                if (x.valor > Currency()) l << x;
            return l;
        }();
        for (qsizetype i = 0; i < linhas.size(); ++i) {
            const Rateio& x = linhas.at(i);
            // An instalment of 300.00 split in three rows of 100.00 gets 33.3333, 33.3333 and, for
            // the last, 100 - 66.6666 = 33.3334. A single row takes 100 without any division.
            const Currency percentual = i + 1 == linhas.size() ? cem - soma : Proporcional(cem, x.valor, np.valor, 4, Desempate::Par);
            soma += percentual;
            rateio.executa({idConta, x.centro, x.plano, x.valor.paraTextoSql(2), percentual.paraTextoSql(4)});
        }
        // idExame runs on from one instalment to the next, while idConta stays the same for all
        // rows of this one.
        for (const Exame& e : np.exames) {
            exame.executa({idExame++, idConta, texto(e.funcionario.left(50)), texto(e.exame.left(50)), e.quantidade, e.valor.paraTextoSql(2)});
            ++r.exames;
        }
        lote.executa({idConta, instrucao});
        // This link is what recusaMesConvertido reads later, so without it the same customer and
        // month could be billed again.
        origem.executa({idConta, idConversao, np.idCliFor, mes});
        r.contas << idConta;
        r.total += np.valor;
        ++r.parcelas;
        // Advanced last, because the split, exam, batch and link rows above all refer to the same
        // account.
        ++idConta;
    }
    return r;
}

QDate primeiroDoMes(int mes, int ano) { return QDate(ano, mes, 1); }

} // namespace

// Columns are counted from 1, as the readers below use them. A line that is too short gives an
// empty text instead of an index out of range.
QString Coluna(const QStringList& colunas, int n) { return n >= 1 && n <= colunas.size() ? colunas.at(n - 1) : QString(); }

// Splits on ";" and trims each piece: "7; X ;" gives "7", "X" and an empty third column. An empty
// line still gives one empty column.
QStringList Colunas(const QString& linha)
{
    QStringList r = (linha + QLatin1Char(';')).split(QLatin1Char(';'));
    r.removeLast();
    for (QString& c : r) c = c.trimmed();
    return r;
}

// Only the first row found is used. The outer join keeps a contract that has no plan, whose
// account then comes back as 0; no contract at all gives an empty result.
std::optional<Contrato> ContratoPorNumero(const QString& numero)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, CODBANCO, P.CODPLANOCONTA, DIAVENCIMENTO FROM TRB_CONTRATO T "
                                                "LEFT OUTER JOIN TRB_PLANO P ON P.CODPLANO = T.CODPLANO WHERE NUMEROCONTRATO = ?"),
                                 {numero});
    if (!q.next()) return std::nullopt;
    return Contrato{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
}

bool Empresa::completa() const
{
    // The day stops at 28 because each month has that day, so the due date can be formed for any
    // month chosen later.
    return idCliFor > 0 && codPlanoConta > 0 && codBanco > 0 && diaVencimento >= 1 && diaVencimento <= 28;
}

// The billing file may carry a shortened name: "ALFA TRANSP" finds "ALFA TRANSPORTES". The match
// is case-sensitive and the first company in the file's order wins. An empty name is turned away
// first, since every text starts with the empty text and it would match the first company.
int EmpresaDaLinha(const QList<Empresa>& empresas, const QString& nome)
{
    if (nome.isEmpty()) return -1;
    for (qsizetype i = 0; i < empresas.size(); ++i)
        if (empresas.at(i).empresa.startsWith(nome, Qt::CaseSensitive)) return int(i);
    return -1;
}

// QDate returns an invalid date for a day the month lacks, so callers must have limited the day to
// 28 before.
QDate Vencimento(int dia, int mes, int ano) { return QDate(ano, mes, dia); }

Leitura Le(const QString& arquivoEmpresas, const QString& arquivoFaturamento)
{
    Leitura l;
    const ArquivoLido empresas = leArquivoConversao(arquivoEmpresas, QStringLiteral("Arquivo das empresas não existe!"));
    // Every contract at once (texts compare without their trailing blanks, as in the database).
    QHash<QString, Contrato> contratos;
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.NUMEROCONTRATO, T.ID_CLIFOR, T.CODBANCO, P.CODPLANOCONTA, T.DIAVENCIMENTO FROM TRB_CONTRATO T "
                                                    "LEFT OUTER JOIN TRB_PLANO P ON P.CODPLANO = T.CODPLANO WHERE T.NUMEROCONTRATO IS NOT NULL"));
        while (q.next()) {
            // Trailing blanks are removed on both sides of the lookup, here and for the company
            // file, or "1234  " would not find "1234".
            QString numero = q.value(0).toString();
            while (numero.endsWith(QLatin1Char(' '))) numero.chop(1);
            // The first contract with a given number is kept and later ones are ignored.
            if (!contratos.contains(numero))
                contratos.insert(numero, Contrato{q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()});
        }
    }
    for (const QString& linha : empresas.linhas) {
        const QStringList c = Colunas(linha);
        // Passes over the heading line, known by the word EMPRESA in the second column, and lines
        // without a contract.
        if (Coluna(c, 2) == QLatin1String("EMPRESA") || Coluna(c, 1).isEmpty()) continue;
        Empresa e;
        e.empresa = Coluna(c, 2).left(100);
        e.contrato = Coluna(c, 1).left(10);
        // Only the first six characters identify the contract, so "001234-01" is looked up as
        // "001234".
        QString numero = e.contrato.left(6);
        while (numero.endsWith(QLatin1Char(' '))) numero.chop(1);
        // A company without a usable contract still enters the list. Its billing lines are then
        // rejected by name instead of going unnoticed.
        if (const auto k = contratos.constFind(numero); k != contratos.cend() && k->idCliFor > 0) {
            e.idCliFor = k->idCliFor;
            e.codBanco = k->codBanco;
            e.codPlanoConta = k->codPlanoConta;
            e.diaVencimento = k->diaVencimento;
        }
        l.empresas << e;
    }

    const ArquivoLido faturamento = leArquivoConversao(arquivoFaturamento, QStringLiteral("Arquivo do faturamento não existe!"));
    l.assinatura = faturamento.assinatura;
    l.arquivo = arquivoFaturamento;
    QString ultimoRejeitado;
    bool algumRejeitado = false;
    // Reports a run of lines with the same contract once. The flag is needed because the first
    // rejected contract may be empty, which would equal the initial text and go unreported. Each
    // rejection adds three texts, so the list must be read in threes.
    auto rejeita = [&](const QString& contrato, const QStringList& texto) {
        if (algumRejeitado && contrato == ultimoRejeitado) return;
        l.rejeicoes << texto;
        ultimoRejeitado = contrato;
        algumRejeitado = true;
    };
    int numeroLinha = 0;
    for (const QString& linha : faturamento.linhas) {
        ++numeroLinha;
        const QStringList c = Colunas(linha);
        LinhaFaturamento lf;
        lf.numero = numeroLinha;
        lf.empresa = Coluna(c, 2);
        lf.contrato = Coluna(c, 3);
        // Noted before the line can be skipped or rejected, so the progress has one text for each
        // line of the file.
        l.progresso << lf.empresa + QLatin1Char(' ') + lf.contrato;
        // A contract column starting with a capital C is skipped without a rejection, as a heading
        // "CONTRATO" would be.
        if (lf.contrato.startsWith(QLatin1Char('C'))) continue;
        lf.indiceEmpresa = EmpresaDaLinha(l.empresas, lf.empresa);
        if (lf.indiceEmpresa < 0 || l.empresas.at(lf.indiceEmpresa).idCliFor == 0) {
            rejeita(lf.contrato, {QStringLiteral("Contrato:") + lf.contrato + QStringLiteral(" não encontrado! "), lf.empresa.left(32), QString()});
            continue;
        }
        const Empresa& e = l.empresas.at(lf.indiceEmpresa);
        if (!e.completa()) {
            rejeita(lf.contrato, {QStringLiteral("Contrato:") + lf.contrato + QStringLiteral(" sem banco, plano de contas ou dia de vencimento! "),
                                  lf.empresa.left(32), QString()});
            continue;
        }
        lf.funcionario = Coluna(c, 7);
        lf.exame = Coluna(c, 10);
        const auto valor = numeroConversao(Coluna(c, 14), true);
        // At least two characters in the employee column make the line an exam. On other lines the
        // unit value and quantity are set to zero without reading their columns, so whatever
        // stands there can't reject the line.
        const bool exame = lf.funcionario.size() >= 2;
        const auto unitario = exame ? numeroConversao(Coluna(c, 11), false) : std::optional<Currency>(Currency());
        const auto quantidade = exame ? numeroConversao(Coluna(c, 13), false) : std::optional<Currency>(Currency());
        if (!valor || !unitario || !quantidade) {
            // Added directly and not through rejeita, so that each bad line is named even when
            // several share a contract.
            l.rejeicoes << QStringLiteral("Linha %1: valor, valor do exame ou quantidade inválido! ").arg(numeroLinha) << lf.empresa.left(32)
                        << QString();
            continue;
        }
        lf.valor = *valor;
        lf.valorExame = *unitario;
        lf.quantidade = quantidade->toDouble();
        l.linhas << lf;
    }
    return l;
}

// Groups the lines into instalments in memory, checks the settings, and only then opens the
// transaction. A single rejection stops the whole file, so a file is never billed in part.
Resultado Converte(const Leitura& leitura, const QDate& emissao, int mes, int ano)
{
    if (!leitura.rejeicoes.isEmpty()) throw Recusa(QStringLiteral("Houve algumas rejeições! Confira-as!\r\rRotina não completada!"));
    if (!emissao.isValid()) throw Recusa(QStringLiteral("Informe a data de emissão!"));
    if (mes < 1 || mes > 12 || ano < 2000 || ano > 2100) throw Recusa(QStringLiteral("Mês/Ano do vencimento inválido!"));
    const ParametrosLidos p({QStringLiteral("MT_VLR_MIN_PREPAGO"), QStringLiteral("MT_CC_PADRAO_MENSAL"), QStringLiteral("MT_CC_PADRAO_EXAME"),
                             QStringLiteral("MT_PC_PADRAO_EXAME")});
    const Currency minimo = Currency::deTextoOuZero(p[QStringLiteral("MT_VLR_MIN_PREPAGO")].Texto());
    const int ccMensal = p.Inteiro(QStringLiteral("MT_CC_PADRAO_MENSAL")), ccExame = p.Inteiro(QStringLiteral("MT_CC_PADRAO_EXAME")),
              pcExame = p.Inteiro(QStringLiteral("MT_PC_PADRAO_EXAME"));

    // The prepaid contracts (a monthly fee below the minimum is raised to it).
    QSet<int> prePagos;
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR FROM TRB_CONTRATO WHERE TIPOVALOR = 2"));
        while (q.next()) prePagos << q.value(0).toInt();
    }
    QList<NovaParcela> parcelas;
    QSet<int> clientes;
    int anterior = 0;
    for (const LinhaFaturamento& lf : leitura.linhas) {
        const Empresa& e = leitura.empresas.at(lf.indiceEmpresa);
        // A new instalment starts whenever the customer differs from the line before. Lines for
        // customers A, A, B give two instalments; A, B, A give three, so the order of the file
        // matters.
        if (parcelas.isEmpty() || e.idCliFor != anterior) {
            NovaParcela np;
            np.idCliFor = e.idCliFor;
            np.codBanco = e.codBanco;
            np.vencimento = Vencimento(e.diaVencimento, mes, ano);
            parcelas << np;
            clientes << e.idCliFor;
        }
        NovaParcela& np = parcelas.last();
        Currency valor = lf.valor;
        // With a minimum of 150.00, a prepaid fee of 120.00 is billed as 150.00. Only lines
        // without an employee are raised; exam lines keep their amount.
        if (lf.funcionario.isEmpty() && prePagos.contains(e.idCliFor) && valor < minimo) valor = minimo;
        np.valor += valor;
        if (valor > Currency()) {
            // Uses the same two-character test as Le. Fees go to the monthly centre and the
            // contract's own account, exams to the centre and account set for exams.
            if (lf.funcionario.size() < 2)
                somaRateio(np.rateio, ccMensal, e.codPlanoConta, valor);
            else
                somaRateio(np.rateio, ccExame, pcExame, valor);
        }
        // The exam row keeps the unit value for detail, while the instalment was increased by the
        // line's own amount above.
        if (lf.funcionario.size() >= 2) np.exames << Exame{lf.funcionario, lf.exame, lf.quantidade, lf.valorExame};
        anterior = e.idCliFor;
    }
    // Checked before the transaction, so a missing setting is reported with nothing written.
    for (const NovaParcela& np : parcelas)
        for (const Rateio& r : np.rateio)
            if (r.centro <= 0 || r.plano <= 0)
                throw Recusa(QStringLiteral("Configure os centros de custo e o plano de contas dos exames da medicina do trabalho "
                                            "(MT_CC_PADRAO_MENSAL, MT_CC_PADRAO_EXAME, MT_PC_PADRAO_EXAME) antes de converter."));

    const QDate mesVencimento = primeiroDoMes(mes, ano);
    dmSYS->PegaCodigo(ContadorConversao);
    Transacao t(dmSYS->SQLConn);
    // The lock comes before both checks. Otherwise two stations could each find the file
    // unconverted and then both write it.
    travaConversao();
    recusaArquivoConvertido(QLatin1Char('F'), leitura.assinatura);
    recusaMesConvertido(clientes, mesVencimento);
    const int id = registraConversao(QLatin1Char('F'), leitura.assinatura, leitura.arquivo, mesVencimento);
    Resultado r = gravaParcelas(parcelas, emissao, QString(), id, mesVencimento);
    t.commit();
    return r;
}

// --- the outside billing system's export -------------------------------------------------------

QString ContratoDoCodigoSoc(const QString& codigo)
{
    // The seventh and eighth characters decide the length: "12345600" gives contract "123456",
    // while "12345601" is kept whole. A code of six characters has nothing there and is returned
    // as it stands.
    return codigo.mid(6, 2) != QLatin1String("00") ? codigo.left(8) : codigo.left(6);
}

// Chooses the account of a service by its type and by whether the customer has several service
// lines. Type 7 gives 363 among several lines but 123 alone. An unlisted type takes the previous
// line's account when there are several, and the exam account otherwise.
int ContaServicoSoc(int tipo, bool varias, int contaExame, int anterior)
{
    switch (tipo) {
    case 1: return 269;
    case 2:
    case 4:
    case 5: return 122;
    case 3: return 121;
    case 6: return 123;
    case 7: return varias ? 363 : 123;
    case 8: return 359;
    case 9: return 360;
    case 10: return 362;
    case 11: return 361;
    case 12: return 124;
    case 13: return varias ? 123 : contaExame;
    case 14: return varias ? 363 : contaExame;
    case 15:
    case 16: return varias ? 364 : contaExame;
    case 17: return varias ? 365 : contaExame;
    default: return varias ? anterior : contaExame;
    }
}

LeituraSoc LeSoc(const QString& arquivo)
{
    const ArquivoLido a = leArquivoConversao(arquivo, QStringLiteral("Arquivo não encontrado!"));
    const int banco = PegaParametro(QStringLiteral("CO_BANCO_PADRAO_SOC")).Inteiro(0);
    LeituraSoc l;
    l.assinatura = a.assinatura;
    l.arquivo = arquivo;
    QString codigo;
    QHash<QString, std::optional<Contrato>> contratos;
    int numeroLinha = 0;
    for (const QString& linha : a.linhas) {
        ++numeroLinha;
        const QStringList c = Colunas(linha);
        const QChar tipo = linha.isEmpty() ? QChar() : linha.at(0);
        // A "P" line sets the customer for the "I" lines after it. Other lines are ignored, as is
        // an "I" line before the first customer code.
        if (tipo == QLatin1Char('P')) {
            codigo = Coluna(c, 3);
            continue;
        }
        if (tipo != QLatin1Char('I') || codigo.isEmpty()) continue;
        bool okCodigo = false, okTipo = false, okQtd = false;
        ServicoSoc s;
        s.codigoCliente = codigo.toLongLong(&okCodigo);
        s.tipoServico = Coluna(c, 2).toInt(&okTipo);
        s.quantidade = Coluna(c, 4).toInt(&okQtd);
        const auto valor = numeroConversao(Coluna(c, 5), false);
        // One invalid line abandons the whole reading, unlike in Le, where bad lines are collected
        // as rejections.
        if (!okCodigo || !okTipo || !okQtd || !valor)
            throw Recusa(QStringLiteral("Linha %1 do arquivo: código do cliente, serviço, quantidade ou valor inválido!\rNada foi lido.")
                             .arg(numeroLinha));
        s.valorServico = *valor;
        // Only type 3 is multiplied: 4 at 12.50 make 50.00. For the other types the value is
        // already the total, so a quantity of 4 leaves 12.50.
        s.valorTotal = s.tipoServico == 3 ? Multiplica(s.valorServico, s.quantidade, 2, Desempate::Par) : s.valorServico;
        const QString numero = ContratoDoCodigoSoc(codigo);
        // Failed lookups are stored too, so each contract number is queried once however many
        // lines it has.
        if (!contratos.contains(numero)) contratos.insert(numero, ContratoPorNumero(numero));
        const auto& k = contratos.value(numero);
        // The contract must also use the bank set for this route. A customer under another bank is
        // listed as not found, once for each service line.
        if (k && k->idCliFor > 0 && k->codBanco == banco) {
            s.idCliFor = k->idCliFor;
            l.servicos << s;
        } else {
            l.naoEncontrados << QStringLiteral("Cliente não encontrado:") + codigo;
        }
    }
    return l;
}

// Removes only the rows of this connection, so other stations' readings are untouched.
void LimpaStaging()
{
    dmSYS->Executa(QStringLiteral("DELETE FROM TRB_COBRANCA_SOC WHERE CONEXAO = CURRENT_CONNECTION"));
}

// Refuses a file already converted, or already read on this connection. Different files may be
// read one after another, and their services add up until LimpaStaging is run.
void GravaStaging(const LeituraSoc& leitura)
{
    const QString assinatura = QString::fromLatin1(leitura.assinatura);
    recusaArquivoConvertido(QLatin1Char('S'), leitura.assinatura);
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT FIRST 1 1 FROM TRB_COBRANCA_SOC WHERE CONEXAO = CURRENT_CONNECTION AND ASSINATURA = ?"), {assinatura});
    if (q.next()) throw Recusa(QStringLiteral("Este arquivo já foi lido!"));
    q.finish();
    if (leitura.servicos.isEmpty()) return;
    Transacao t(dmSYS->SQLConn);
    // Codes are given in file order. ServicosSoc sorts by them, so the sequence of the services
    // survives the table.
    int id = dmSYS->NovosCodigos(QStringLiteral("ID_COBRANCA_SOC"), int(leitura.servicos.size()));
    ComandoPreparado ins(dmSYS->SQLConn, QStringLiteral("INSERT INTO TRB_COBRANCA_SOC (ID_COBRANCA_SOC, CONEXAO, ASSINATURA, CODCLIENTESOC, "
                                                        "CODTIPOSERVICO, QUANTIDADESERVICO, VALORSERVICO, VALORTOTAL, ID_CLIFOR) "
                                                        "VALUES (?, CURRENT_CONNECTION, ?, ?, ?, ?, ?, ?, ?)"));
    for (const ServicoSoc& s : leitura.servicos)
        ins.executa({id++, assinatura, s.codigoCliente, s.tipoServico, s.quantidade, s.valorServico.paraTextoSql(2),
                     s.valorTotal.paraTextoSql(2), s.idCliFor});
    t.commit();
}

// Adds up each customer's services over all the files read on this connection, so one customer
// found in two files gets one total.
QList<TotalSoc> TotaisSoc()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT S.ID_CLIFOR, C.NOME, SUM(S.VALORTOTAL) FROM TRB_COBRANCA_SOC S "
                                                "JOIN CLF_CLIFOR C ON C.ID_CLIFOR = S.ID_CLIFOR WHERE S.CONEXAO = CURRENT_CONNECTION "
                                                "GROUP BY S.ID_CLIFOR, C.NOME ORDER BY C.NOME"));
    QList<TotalSoc> r;
    while (q.next()) r << TotalSoc{q.value(0).toInt(), q.value(1).toString().trimmed(), MoedaDe(q.value(2))};
    return r;
}

// The order is part of the result: GeraContasSoc may book a service on the account of the one
// before it.
QList<ServicoSoc> ServicosSoc(int idCliFor)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCLIENTESOC, CODTIPOSERVICO, QUANTIDADESERVICO, VALORSERVICO, VALORTOTAL FROM "
                                                "TRB_COBRANCA_SOC WHERE CONEXAO = CURRENT_CONNECTION AND ID_CLIFOR = ? "
                                                "ORDER BY ID_COBRANCA_SOC"),
                                 {idCliFor});
    QList<ServicoSoc> r;
    while (q.next()) {
        ServicoSoc s;
        s.codigoCliente = q.value(0).toLongLong();
        s.tipoServico = q.value(1).toInt();
        s.quantidade = q.value(2).toInt();
        s.valorServico = MoedaDe(q.value(3));
        s.valorTotal = MoedaDe(q.value(4));
        s.idCliFor = idCliFor;
        r << s;
    }
    return r;
}

Resultado GeraContasSoc(const QList<int>& clientes, const QDate& emissao, int mes, int ano)
{
    if (!emissao.isValid()) throw Recusa(QStringLiteral("Informe a data de emissão!"));
    if (mes < 1 || mes > 12 || ano < 2000 || ano > 2100) throw Recusa(QStringLiteral("Mês/Ano do vencimento inválido!"));
    if (clientes.isEmpty()) throw Recusa(QStringLiteral("Nenhum cliente a faturar: leia o arquivo do faturamento."));
    const ParametrosLidos p({QStringLiteral("MT_CC_PADRAO_EXAME"), QStringLiteral("MT_PC_PADRAO_EXAME")});
    const int ccExame = p.Inteiro(QStringLiteral("MT_CC_PADRAO_EXAME")), pcExame = p.Inteiro(QStringLiteral("MT_PC_PADRAO_EXAME"));
    QList<NovaParcela> parcelas;
    for (int idCliFor : clientes) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT T.CODBANCO, T.DIAVENCIMENTO, P.CODPLANOCONTA FROM TRB_CONTRATO T "
                                                    "LEFT JOIN TRB_PLANO P ON P.CODPLANO = T.CODPLANO WHERE T.ID_CLIFOR = ?"),
                                     {idCliFor});
        if (!q.next()) throw Recusa(QStringLiteral("O cliente %1 não tem contrato!").arg(idCliFor));
        const int dia = q.value(1).toInt();
        // Checked here because this route does not pass through Empresa::completa, and a later day
        // could give an invalid due date.
        if (dia < 1 || dia > 28) throw Recusa(QStringLiteral("O contrato do cliente %1 não tem dia de vencimento (1 a 28)!").arg(idCliFor));
        NovaParcela np;
        np.idCliFor = idCliFor;
        np.codBanco = q.value(0).toInt();
        np.vencimento = Vencimento(dia, mes, ano);
        // Starts as the account of the contract's plan, which serves a first service line of an
        // unlisted type.
        int conta = q.value(2).toInt();
        const QList<ServicoSoc> servicos = ServicosSoc(idCliFor);
        for (const ServicoSoc& s : servicos) np.valor += s.valorTotal;
        if (np.valor > Currency()) {
            // A single service is booked on the exam centre from the settings; with several lines
            // the centre is 1.
            if (servicos.size() == 1) {
                somaRateio(np.rateio, ccExame, ContaServicoSoc(servicos.first().tipoServico, false, pcExame, 0), np.valor);
            } else {
                // One split row per service line (lines of one account summed): its value is the
                // line's total, so the rows add up to the instalment.
                for (const ServicoSoc& s : servicos) {
                    // conta carries over from line to line. With types 1, 99 and 3 the accounts
                    // are 269, 269 again because 99 is not listed, and 121.
                    conta = ContaServicoSoc(s.tipoServico, true, pcExame, conta);
                    somaRateio(np.rateio, 1, conta, s.valorTotal);
                }
            }
        }
        // Runs for each customer before the transaction opens, so one missing setting stops the
        // billing of them all.
        for (const Rateio& r : np.rateio)
            if (r.centro <= 0 || r.plano <= 0)
                throw Recusa(QStringLiteral("Configure o centro de custo e o plano de contas dos exames da medicina do trabalho "
                                            "(MT_CC_PADRAO_EXAME, MT_PC_PADRAO_EXAME) e o plano de conta do contrato antes de gerar as contas."));
        parcelas << np;
    }
    QSet<int> conjunto(clientes.begin(), clientes.end());
    const QDate mesVencimento = primeiroDoMes(mes, ano);
    dmSYS->PegaCodigo(ContadorConversao);
    Transacao t(dmSYS->SQLConn);
    travaConversao();
    recusaMesConvertido(conjunto, mesVencimento);
    QSqlQuery a = dmSYS->Executa(QStringLiteral("SELECT DISTINCT ASSINATURA FROM TRB_COBRANCA_SOC WHERE CONEXAO = CURRENT_CONNECTION"));
    // The signatures are copied out and the query closed before the loop starts queries and
    // inserts of its own.
    QList<QByteArray> assinaturas;
    while (a.next()) assinaturas << a.value(0).toString().toLatin1();
    a.finish();
    int id = 0;
    for (const QByteArray& s : assinaturas) {
        // A file of which only some customers were billed stays recorded once.
        QSqlQuery j = dmSYS->Executa(QStringLiteral("SELECT ID_CONVERSAO FROM TRB_CONVERSAO WHERE ORIGEM = 'S' AND ASSINATURA = ?"),
                                     {QString::fromLatin1(s)});
        const int existente = j.next() ? j.value(0).toInt() : 0;
        j.finish();
        // The file name is recorded as empty, since the staging table keeps just the signature.
        const int novo = existente > 0 ? existente : registraConversao(QLatin1Char('S'), s, QString(), mesVencimento);
        // When several files were read, the new instalments are all tied to the first one's
        // conversion, though each file is recorded.
        if (id == 0) id = novo;
    }
    // No signature means this connection has no services stored. The refusal leaves before the
    // commit.
    if (id == 0) throw Recusa(QStringLiteral("Nenhum cliente a faturar: leia o arquivo do faturamento."));
    Resultado r = gravaParcelas(parcelas, emissao, QStringLiteral("SOC"), id, mesVencimento);
    t.commit();
    return r;
}

} // namespace ConversaoFaturamento
