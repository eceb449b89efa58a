/*
 * Produces the service register in separate stages that the caller runs in order. The numbers a
 * period starts from are looked up first, then the period's service lines are read into plain
 * records, and these are laid out as fixed-width text; the layout stage does no database work. Its
 * result carries the page and register counters as they stand after the last line, and the range
 * is stored in ENS_SERVICO_PAGINA by a separate call. That table is the one link between periods:
 * the next month starts from the final numbers stored there.
 */
#include "fiscal/listagens/LivroServicos.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Texto.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>

namespace LivroServicos {

namespace {

constexpr int kLinhasPagina = 36;
// The eleven widths below add up to 198, and the twelve bars around and between them bring a line
// to 210. A change to one width has to be balanced in another, or the rules and the closed lines
// no longer match the rows.
constexpr int kLarguraLivro = 210;
// The register line's columns between the bars.
constexpr int kColunasLivro[] = {6, 8, 7, 34, 45, 27, 10, 30, 8, 7, 16};

// Gives exactly n characters with the text at the left: longer text loses its end, shorter text is
// filled with blanks on the right.
QString DireitaLivro(const QString& s, int n) { return s.left(n).leftJustified(n, QLatin1Char(' ')); }
// Amounts are never cut: one too wide for its column widens the line.
QString ValorLivro(const Currency& v, int n) { return v.formatado(2, true).rightJustified(n, QLatin1Char(' ')); }
// An invalid date becomes eight blanks, the same width as dd/MM/yy, so the bars after it stay in
// place.
QString DataCurta(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yy")) : QString(8, QLatin1Char(' ')); }

QString Fechada(const QString& corpo) { return QLatin1Char('|') + DireitaLivro(corpo, kLarguraLivro - 2) + QLatin1Char('|'); }
QString Regua() { return QString(kLarguraLivro, QLatin1Char('-')); }
QString ReguaInterna() { return QLatin1Char('|') + QString(kLarguraLivro - 2, QLatin1Char('-')) + QLatin1Char('|'); }

// A register line from its eleven columns (each cut or padded to its width).
QString Colunas(const QStringList& c)
{
    QString s = QStringLiteral("|");
    for (int i = 0; i < 11; ++i) {
        // value() returns an empty string past the end of the list, so a short list prints blank
        // columns instead of reading out of range.
        const QString v = c.value(i);
        // The value column (7th) keeps a wide amount whole.
        s += (i == 6 && v.size() > kColunasLivro[i]) ? v : DireitaLivro(v, kColunasLivro[i]);
        s += QLatin1Char('|');
    }
    return s;
}

// A continuation line under a register line: only the address column (index 4) is filled and the
// number column stays blank, so it does not look like a register of its own.
QString Enderecos(const QString& texto)
{
    QStringList c(11);
    c[4] = texto;
    return Colunas(c);
}

const QString kTituloLivro = QStringLiteral("R E G I S T R O   D E   E N T R A D A   D E   S E R V I C O S");
// The headings are spaced by hand to the widths in kColunasLivro, so a width changed there must be
// changed in both strings too. The customer heading spans the name and address columns.
const QString kCabecalho1 = QStringLiteral(
    "|Numero| Data   | Num.  |          TOMADOR DOS SERVICOS                                                  |                           |          |                              | Data   | Num.  | Observacao     |");
const QString kCabecalho2 = QStringLiteral(
    "|do Reg|Entrada | Docto |        Nome                      | Endereco e Telefone                         |Descr.do Bem               |  Valor   |Finalidade Entrada            | Saida  | Docto |                |");

QString Telefone(const QString& numero)
{
    // The hyphen goes before the last four digits: 33334444 becomes 3333-4444. Numbers of four
    // digits or fewer are returned without one.
    const QString d = SoNumeros(numero);
    return d.size() > 4 ? d.left(d.size() - 4) + QLatin1Char('-') + d.right(4) : d;
}

} // namespace

QString TextoDoMes(const QDate& inicio, const QDate& fim)
{
    // Cutting five characters removes the day and its "de": "31 de março de 2026" leaves " março
    // de 2026", with the leading space. This counts on a day written with two digits.
    const QString mes = DataExtenso(fim).mid(5);
    if (inicio.month() == fim.month() && inicio.year() == fim.year()) return mes;
    // The leading space is dropped here because " a " already brings one.
    return MesExtenso(inicio) + QStringLiteral(" a ") + mes.mid(1);
}

// With neither a row for this date nor one for the month before, both numbers stay 0, apart from
// the January page.
Inicio InicioDoPeriodo(const QDate& dataInicial)
{
    Inicio r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT PAGINAINICIAL, REGISTROINICIAL FROM ENS_SERVICO_PAGINA WHERE DTINICIAL = ?"), {dataInicial});
    if (q.next()) {
        r.pagina = q.value(0).toInt();
        r.registro = q.value(1).toInt();
    } else {
        q = dmSYS->Executa(QStringLiteral("SELECT PAGINAFINAL, REGISTROFINAL FROM ENS_SERVICO_PAGINA WHERE DTINICIAL = ?"), {dataInicial.addMonths(-1)});
        if (q.next()) {
            r.pagina = q.value(0).toInt() + 1;
            r.registro = q.value(1).toInt() + 1;
        }
    }
    // Applied after both lookups, so it replaces even a stored page number. The register number is
    // not touched and runs on from December.
    if (dataInicial.month() == 1) r.pagina = 2;
    // One month forward and one day back finds the month's end whatever its length: 01/02/2026
    // goes to 01/03/2026 and then to 28/02/2026.
    r.fim = dataInicial.addMonths(1).addDays(-1);
    return r;
}

std::vector<LinhaServico> Linhas(const Opcoes& o)
{
    // The approval model prints no service lines, so its query is held to a single fixed day
    // instead of reading the whole period.
    const QDate di = o.aprovacao ? QDate(2001, 1, 1) : o.inicio, df = o.aprovacao ? QDate(2001, 1, 1) : o.fim;
    const int cancelada = PegaParametro(QStringLiteral("ES_NF_CANCELADA")).Inteiro();
    // Both sources fill %1 with five columns, which keeps the positions read below the same for
    // either query. DISTINCT folds identical rows repeated by the joins, while ID_SERVICOSOS keeps
    // two equal services of one movement apart.
    const QString colunas = QStringLiteral(
        "SELECT DISTINCT MOV.ID_MOVIMENTO, MOV.NUMERO, MOV.DTENTRADA, MOV.DTEMISSAO, C.NOME, C.ENDERECO, C.NUMERORUA, MOV.CODTIPONOTA, "
        "C.TELEFONE, C.BAIRRO, C.CIDADE, C.ESTADO, S.ID_SERVICOSOS, S.VALOR, S.QUANTIDADE, OS.DESCPERCENTUALSERV, TIP.NOME, %1 ");
    QString sql;
    QVariantList v;
    if (o.fonte == Fonte::NotaFiscal) {
        sql = colunas.arg(QStringLiteral("0, MOV.DTENTRADA, '', SE.NOME, ''")) +
              QStringLiteral("FROM ENS_MOVIMENTO MOV LEFT JOIN ENS_SERVICOSOS S ON S.ID_MOVIMENTO = MOV.ID_MOVIMENTO "
                             "LEFT JOIN VW_CLIFORENDERECO C ON C.ID_CLIFOR = MOV.ID_CLIFOR "
                             "LEFT JOIN ENS_SERVICO SE ON SE.CODENSSERVICO = S.CODENSSERVICO "
                             "LEFT JOIN GER_TIPONOTA TIP ON TIP.CODTIPONOTA = MOV.CODTIPONOTA "
                             "LEFT JOIN ENS_ORDEMSERVICO OS ON OS.ID_MOVIMENTO = MOV.ID_MOVIMENTO "
                             "WHERE TIP.CODTIPONOTA IS NOT NULL AND (TIP.BAIXASALDO = 'S' OR MOV.CODTIPONOTA = ?) AND MOV.TIPO = '1' "
                             "AND (MOV.STATUS IS NULL OR MOV.STATUS <> 'E') AND MOV.DTENTRADA BETWEEN ? AND ? "
                             "AND MOV.NUMERO <> 'PENDENTE' AND MOV.NUMERO <> 'EXCLUIDO'");
        // The first value lets in the cancelled kind even when that kind does not lower stock.
        v << cancelada << di << df;
    } else {
        // A blank service name counts as missing, so the name typed for a one-off service takes
        // its place.
        sql = colunas.arg(QStringLiteral("S.NUMERONF, S.DTEMISSAONF, S.OBSERVACAONF, COALESCE(NULLIF(TRIM(SE.NOME), ''), SA.NOME), EQP.NOME")) +
              QStringLiteral("FROM ENS_MOVIMENTO MOV LEFT JOIN ENS_SERVICOSOS S ON S.ID_MOVIMENTO = MOV.ID_MOVIMENTO "
                             "LEFT JOIN VW_CLIFORENDERECO C ON C.ID_CLIFOR = MOV.ID_CLIFOR "
                             "LEFT JOIN ENS_SERVICO SE ON SE.CODENSSERVICO = S.CODENSSERVICO "
                             "LEFT JOIN ENS_SERVICOAVULSO SA ON SA.ID_SERVICOSOS = S.ID_SERVICOSOS "
                             "LEFT JOIN GER_TIPONOTA TIP ON TIP.CODTIPONOTA = MOV.CODTIPONOTA "
                             "LEFT JOIN ENS_ORDEMSERVICO OS ON OS.ID_MOVIMENTO = MOV.ID_MOVIMENTO "
                             "LEFT JOIN ENS_ORCAMENTOEQUIPAMENTO EQ ON EQ.ID_MOVIMENTO = MOV.ID_MOVIMENTO "
                             "LEFT JOIN ASS_EQUIPAMENTO EQP ON EQP.CODEQUIPAMENTO = EQ.CODEQUIPAMENTO "
                             "LEFT JOIN ENS_NOTAFISCAL_OS NF ON NF.ID_MOVIMENTO = MOV.ID_MOVIMENTO "
                             "WHERE TIP.CODTIPONOTA IS NOT NULL AND TIP.TIPOPS = 'S' AND TIP.BAIXAGRADE = 'S' AND MOV.TIPO = '3' "
                             "AND (MOV.STATUS IS NULL OR MOV.STATUS <> 'E') "
                             "AND (MOV.DTENTRADA BETWEEN ? AND ? OR NF.DTEMISSAO BETWEEN ? AND ? OR S.DTEMISSAONF BETWEEN ? AND ?)");
        // The period is bound three times, for the entry date and the two invoice dates. An order
        // entered in March and invoiced in April is therefore read in both months.
        v << di << df << di << df << di << df;
    }
    // Movements without a service order row drop out here as well, since their VALORSERVICO is
    // null.
    if (o.soComValor) sql += QStringLiteral(" AND OS.VALORSERVICO > 0.00");
    // The positions stand for emission date, number and service line id. The first and last are
    // selected only for this ordering and are not copied to the records.
    sql += QStringLiteral(" ORDER BY 4, 2, 13");
    QSqlQuery q = dmSYS->Executa(sql, v);
    std::vector<LinhaServico> r;
    const auto texto = [&](int i) { return q.value(i).toString().trimmed(); };
    while (q.next()) {
        LinhaServico l;
        l.idMovimento = q.value(0).toInt();
        l.numero = texto(1);
        l.entrada = q.value(2).toDate();
        l.nome = texto(4);
        l.endereco = texto(5);
        l.numeroRua = texto(6);
        l.codTipoNota = q.value(7).toInt();
        l.temTelefone = !q.value(8).isNull();
        l.telefone = texto(8);
        l.bairro = texto(9);
        l.temCidade = !q.value(10).isNull();
        l.cidade = texto(10);
        l.estado = texto(11);
        l.valor = MoedaDe(q.value(13));
        l.quantidade = MoedaDe(q.value(14));
        l.descontoPercentual = MoedaDe(q.value(15));
        l.tipoNota = texto(16);
        l.numeroNF = q.value(17).toInt();
        l.emissaoNF = q.value(18).toDate();
        l.observacaoNF = texto(19);
        l.servico = texto(20);
        l.equipamento = texto(21);
        r.push_back(l);
    }
    // The description of the good: the movement's most valuable item.
    QSqlQuery bem(dmSYS->SQLConn);
    bem.prepare(QStringLiteral("SELECT FIRST 1 MERCADORIA FROM VW_ITENS_VENDA WHERE ID_MOVIMENTO = ? ORDER BY VALORMERCADORIA DESC"));
    int anterior = -1;
    QString mercadoria;
    for (LinhaServico& l : r) {
        // Neighbouring lines of one movement share a lookup: three services of one order cost one
        // query. A movement that comes back later is simply read again, so the order affects the
        // cost and not the result.
        if (l.idMovimento != anterior) {
            anterior = l.idMovimento;
            bem.addBindValue(l.idMovimento);
            // A failed query or a movement without items gives an empty text, and the book falls
            // back to the equipment or to blanks.
            mercadoria = bem.exec() && bem.next() ? bem.value(0).toString().trimmed() : QString();
        }
        l.mercadoria = mercadoria;
    }
    return r;
}

Livro Escreve(const Opcoes& o, const Empresa& e, const std::vector<LinhaServico>& fonte)
{
    Livro livro;
    QStringList& out = livro.linhas;
    livro.paginaAtual = o.paginaInicial;
    // Kept one below the first number because it is raised just before use: a start of 101 is held
    // as 100 and the first line gets 101.
    livro.registroAtual = o.registroInicial - 1;
    const QString mes = TextoDoMes(o.inicio, o.fim);
    const QString preenche = Colunas(QStringList(11));
    int c = kLinhasPagina;   // above the threshold: the first row opens page 1
    Currency total;
    // The total is never reset between pages, so each subtotal is the sum since the start of the
    // book. The blanks and the label add up to 112 characters in both uses (103 + 9 and 106 + 6),
    // so the amounts line up.
    const auto rodape = [&](const QString& rotulo, int brancos) {
        if (c <= kLinhasPagina - 3)
            for (int i = 0; i < kLinhasPagina - 2 - c; ++i) out << preenche;
        out << ReguaInterna();
        QString s = QString(brancos, QLatin1Char(' ')) + rotulo + ValorLivro(total, 14);
        out << (s.size() > kLarguraLivro - 2 ? QLatin1Char('|') + s + QLatin1Char('|') : Fechada(s));
        out << Regua();
    };
    const auto pagina = [&] {
        if (c <= kLinhasPagina - 4) return;
        // Until the first header is written the page number still equals the initial one, so no
        // foot is printed ahead of page 1 of this run.
        if (livro.paginaAtual > o.paginaInicial) rodape(QStringLiteral("Subtotal:"), 103);
        out << Regua();
        out << Fechada(QString(76, QLatin1Char(' ')) + kTituloLivro);
        out << Fechada(QStringLiteral(" Firma: ") + e.nome + QStringLiteral("   Insc.Estadual: ") + DireitaLivro(e.inscEstadual, 20) +
                       QStringLiteral("CNPJ: ") + DireitaLivro(e.cnpj, 20) + QStringLiteral("Insc.Municipal: ") + e.inscMunicipal +
                       QStringLiteral("         Pagina: ") + QStringLiteral("%1").arg(livro.paginaAtual, 4, 10, QLatin1Char('0')) +
                       QStringLiteral("    Mes: ") + mes);
        out << ReguaInterna() << kCabecalho1 << kCabecalho2 << ReguaInterna();
        // Seven header lines are out, so the next free line is the eighth.
        c = 8;
        ++livro.paginaAtual;
    };
    const auto escreveLinha = [&](const LinhaServico& l) {
        QString descricao = QString(12, QLatin1Char(' '));
        if (!l.mercadoria.isEmpty()) descricao = l.mercadoria;
        if (!l.equipamento.trimmed().isEmpty()) descricao = l.equipamento;
        Currency valor = Arredonda(l.valor * l.quantidade, 2, Desempate::Par);
        // The discount is rounded by itself, ties to the even cent, and then taken off: 10% of
        // 33.35 is 3.335, rounded to 3.34, which leaves 30.01.
        if (l.descontoPercentual > Currency()) valor = valor - Arredonda(valor * l.descontoPercentual / Currency(100), 2, Desempate::Par);
        QString observacao = l.observacaoNF.trimmed();
        const bool cancelada = e.tipoCancelada != 0 && l.codTipoNota == e.tipoCancelada;
        // Only a cancelled note without an observation is zeroed and labelled. One with its own
        // text keeps that text and its amount, which enters the total.
        if (cancelada && observacao.isEmpty()) {
            valor = Currency();
            observacao = QStringLiteral("NF CANCELADA");
        }
        // Leaving before the counter is raised keeps the register numbers without gaps when an
        // invoice line of no value is skipped.
        if (!(valor > Currency() || cancelada || o.fonte == Fonte::OrdemServico)) return false;
        ++livro.registroAtual;
        const QString endereco = l.endereco + QLatin1Char(' ') + l.numeroRua;
        const QString fone = l.temTelefone ? QStringLiteral("Fone:") + Telefone(l.telefone) : QString();
        const QString bairro = l.temCidade ? l.bairro + QStringLiteral(" - ") + l.cidade + QLatin1Char(',') + l.estado : l.bairro;
        QString dataSaida, docSaida;
        if (o.fonte == Fonte::NotaFiscal) {
            dataSaida = DataCurta(l.entrada);
            docSaida = l.numero;
        } else if (l.numeroNF > 0) {
            dataSaida = DataCurta(l.emissaoNF);
            docSaida = QString::number(l.numeroNF);
        }
        QString finalidade = l.servico;
        if (l.tipoNota.contains(QLatin1String("CANCEL")) && finalidade.trimmed().isEmpty()) finalidade = l.tipoNota;
        out << Colunas({QStringLiteral("%1").arg(livro.registroAtual, 6, 10, QLatin1Char('0')), DataCurta(l.entrada), l.numero, l.nome, endereco,
                        descricao, ValorLivro(valor, 10), finalidade, dataSaida, docSaida, observacao});
        ++c;
        // Each extra line must also advance c, because the page check relies on it.
        if (o.endereco3Linhas) {
            if (!fone.isEmpty()) {
                out << Enderecos(fone);
                ++c;
            }
            out << Enderecos(bairro);
            ++c;
        }
        total += valor;
        return true;
    };
    if (o.aprovacao) {
        // One page of the book: its header, the empty grid and the total line.
        pagina();
    } else {
        for (const LinhaServico& l : fonte) {
            pagina();
            escreveLinha(l);
        }
    }
    rodape(QStringLiteral("Total:"), 106);
    return livro;
}

void GravaPaginas(const QDate& inicio, int paginaInicial, int paginaFinal, int registroInicial, int registroFinal)
{
    // The transaction is opened inside the callable so that each attempt has its own. MATCHING on
    // the first day makes a repeated save overwrite the period's row instead of adding a second
    // one.
    ComNovaTentativa([&] {
        Transacao t(dmSYS->SQLConn);
        dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ENS_SERVICO_PAGINA (DTINICIAL, PAGINAINICIAL, PAGINAFINAL, REGISTROINICIAL, REGISTROFINAL) "
                                      "VALUES (?, ?, ?, ?, ?) MATCHING (DTINICIAL)"),
                       {inicio, paginaInicial, paginaFinal, registroInicial, registroFinal});
        t.commit();
        return true;
    });
}

} // namespace LivroServicos
