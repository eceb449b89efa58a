/*
 * Keeps the lot of receivables awaiting a collection statement (CNT_EXTRATOCOB), works out what
 * each account costs on a given day and prints one statement per customer. Preenche fills the lot,
 * small editing functions change its marks and interest dates, and Imprime goes through Lote and
 * LeitorExtrato to gather each customer into an Extrato. LinhasTexto renders that as plain lines
 * and ComandoMonitor as one tagged command, both with amounts from totais and CalculaDevido.
 * Printing on paper clears the print mark, so a later run over marked rows passes those accounts
 * by.
 */
#include "finance/acompanhamento/ExtratoCobranca.h"

#include "finance/MonitorBoleto.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/ExecutaSql.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Formatacao.h"
#include "platform/data/Transacao.h"
#include "platform/devices/Portas.h"
#include "platform/windows/Caminhos.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QTime>

#include <stdexcept>

namespace ExtratoCobranca {

namespace {

const QString pastaMonitorExtrato = QStringLiteral("C:\\MonitorFiscalNF\\");

QDate dataDe(const QVariant& v) { return v.isNull() ? QDate() : v.toDate(); }
QString textoDe(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// An invalid QDate becomes a null that still carries the date type, which is how the callers clear
// a date column.
QVariant dataOuNulo(const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

// The list goes straight into the SQL text, which works because it can hold only integers and
// commas. Callers return early on an empty list, since "IN ()" is not valid SQL.
QString listaIdsExtrato(const QList<int>& ids)
{
    QStringList s;
    for (int id : ids) s << QString::number(id);
    return s.join(QLatin1Char(','));
}

// Values typed by users that go into the monitor's command: a double quote or a parenthesis could
// end the command, a bracket start a tag, a control character split it.
QString limpaComandoExtrato(const QString& texto)
{
    // Each refused character is replaced by one blank rather than dropped, so the text keeps its
    // length and the columns of linhaConta stay aligned.
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        if (c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('(') || c == QLatin1Char(')')
            || c.unicode() < 32 || c.unicode() == 127)
            r += QLatin1Char(' ');
        else
            r += c;
    }
    return r;
}

QString primeiros40(const QString& t) { return t.left(40); }

// Pads with zeros on the left: 42 gives "00042", and a number of more than five digits is kept
// whole.
QString cinco(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

// The collection message cut at word boundaries into lines of at most `largura` characters.
QStringList quebraMensagemExtrato(const QString& texto, int largura)
{
    // Words are gathered into `linha` until the next one no longer fits; a word longer than the
    // width is cut into full pieces first. With a width of 10, "abcdefghijklm no" gives
    // "abcdefghij" and "klm no". Line breaks in the text are kept, but empty paragraphs produce no
    // line.
    QStringList r;
    for (const QString& paragrafo : texto.split(QLatin1Char('\n'))) {
        QString linha;
        for (QString palavra : paragrafo.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            while (palavra.size() > largura) {
                if (!linha.isEmpty()) { r << linha; linha.clear(); }
                r << palavra.left(largura);
                palavra = palavra.mid(largura);
            }
            if (linha.isEmpty()) linha = palavra;
            else if (linha.size() + 1 + palavra.size() <= largura) linha += QLatin1Char(' ') + palavra;
            else { r << linha; linha = palavra; }
        }
        if (!linha.isEmpty()) r << linha;
    }
    return r;
}

// `juros` is a percentage per day, shown as thirty days of simple interest: 0.2 a day prints as 6
// a month.
QString taxaMensal(const TaxasEncargo& t) { return FormataFloat(QStringLiteral("#0.00"), t.juros * 30) + QLatin1Char('%'); }

struct TotaisExtrato {
    Currency vencido, aVencer;
    QDate dataJurosUltima;
};

// Goes through the accounts once, for the sums and for the detail lines alike. `devidos`, when
// given, receives one entry per account in the same order, which the callers rely on when they
// pair the two lists by index.
TotaisExtrato totais(const Extrato& e, QList<Devido>* devidos)
{
    TotaisExtrato t;
    for (const ContaLote& c : e.contas) {
        const QDate d = DataJuros(c.dataJuros, e.hoje, e.inicio);
        t.dataJurosUltima = d;
        const Devido dv = CalculaDevido(c, d, e.taxas, e.tipoNotaCredito);
        if (devidos) devidos->append(dv);
        // Credit notes stay out of both sums. The skip comes after the append above, so they still
        // have their entry in `devidos` and are printed.
        if (e.tipoNotaCredito > 0 && c.codTipoDocumento == e.tipoNotaCredito) continue;
        // An account due today already counts as overdue. Those not yet due, and those without a
        // due date, add their face value.
        if (c.vencimento.isValid() && c.vencimento <= e.hoje) t.vencido += dv.aPagar;
        else t.aVencer += c.valor;
    }
    return t;
}

// The widths 11, 14, 9, 8, 4 and 10 with their single blanks make 59 characters and match the
// heading in LinhasTexto, so a width changed here must be changed there too. The marks "*"
// (idContaParcial set) and "CR" (credit note) come after the last column and shift nothing.
QString linhaConta(const ContaLote& c, const Devido& d, int tipoNotaCredito)
{
    QString l = PreencheEspacosDireita(c.duplicata, 11) + PreencheEspacosDireita(c.comprador, 14)
        + PreencheEspacosEsquerda(FormataFloat(QStringLiteral("##,##0.00"), c.valor), 9) + QLatin1Char(' ')
        + c.vencimento.toString(QStringLiteral("dd/MM/yy")) + QLatin1Char(' ')
        + (d.atraso > 0 ? PreencheEspacosEsquerda(QString::number(d.atraso), 4) : QStringLiteral("    ")) + QLatin1Char(' ')
        + PreencheEspacosEsquerda(FormataFloat(QStringLiteral("###,##0.00"), d.aPagar), 10);
    if (c.idContaParcial > 0) l += QLatin1Char('*');
    if (tipoNotaCredito > 0 && c.codTipoDocumento == tipoNotaCredito) l += QStringLiteral("CR");
    return l;
}

// Gives nothing without a registration date, so the total line can append the result
// unconditionally.
QString marcaSPC(const Extrato& e)
{
    return e.registroSPC.isValid() ? QStringLiteral("  (DNA:") + e.registroSPC.toString(QStringLiteral("dd/MM/yy")) + QLatin1Char(')') : QString();
}

Empresa empresaExtrato()
{
    // Each company text comes from a function that may not be set. Calling an empty std::function
    // throws, so an unset one is turned into blank text.
    auto texto = [](const std::function<QString()>& f) { return f ? f().trimmed() : QString(); };
    return {texto(TformgeImpressao::NomeEmpresa), texto(TformgeImpressao::EnderecoEmpresa), texto(TformgeImpressao::CidadeEmpresa),
            texto(TformgeImpressao::TelefoneEmpresa)};
}

// contasDaConsulta reads these columns by number, so a new one must not move the others. The lot
// version below is made by replacing pieces of this very text: if "E.IMPRIMIR FROM" or the WHERE
// piece were worded otherwise, the replacement would silently do nothing. It must also stay above
// that version, since constants of a file are initialised in order.
const QString sqlContasExtrato = QStringLiteral(
    "SELECT E.ID_CONTA, C.DUPLICATA, C.DOCORIGINAL, C.DTVENCIMENTO, C.VALOR, C.DTPAGAMENTO, C.VALORPAGO, M.COMPRADOR, "
    "TD.NOME, B.NOME, C.ID_CONTAPARCIAL, E.DTCALCULOJUROS, C.TIPO, C.CODTIPODOCUMENTO, C.TOTALLIQUIDO, E.IMPRIMIR "
    "FROM CNT_EXTRATOCOB E JOIN CNT_CONTA C ON C.ID_CONTA = E.ID_CONTA "
    "LEFT JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = C.ID_MOVIMENTO "
    "LEFT JOIN GER_TIPODOCUMENTO TD ON TD.CODTIPODOCUMENTO = C.CODTIPODOCUMENTO "
    "LEFT JOIN CLF_BANCO B ON B.CODBANCO = C.CODBANCO "
    "WHERE C.ID_CLIFOR = ? ORDER BY C.DTVENCIMENTO, C.ID_CONTA");
// The same for the whole lot, with each account's customer last.
const QString sqlContasLoteExtrato = QString(sqlContasExtrato)
                                         .replace(QStringLiteral("E.IMPRIMIR FROM"), QStringLiteral("E.IMPRIMIR, C.ID_CLIFOR FROM"))
                                         .replace(QStringLiteral("WHERE C.ID_CLIFOR = ? "), QString());

// The accounts read (`donos`, when given, gets each account's customer, the query's 17th column).
QList<ContaLote> contasDaConsulta(QSqlQuery& q, QList<int>* donos = nullptr)
{
    QList<ContaLote> r;
    while (q.next()) {
        // Added once for each account read, so index i means the same row in both lists.
        if (donos) *donos << q.value(16).toInt();
        ContaLote c;
        c.idConta = q.value(0).toInt();
        c.duplicata = textoDe(q.value(1));
        c.docOriginal = textoDe(q.value(2));
        c.vencimento = dataDe(q.value(3));
        c.valor = MoedaDe(q.value(4));
        c.pagamento = dataDe(q.value(5));
        c.valorPago = MoedaDe(q.value(6));
        c.comprador = textoDe(q.value(7));
        c.tipoDocumento = textoDe(q.value(8));
        c.localCobranca = textoDe(q.value(9));
        c.idContaParcial = q.value(10).toInt();
        c.dataJuros = dataDe(q.value(11));
        c.tipo = textoDe(q.value(12));
        c.codTipoDocumento = q.value(13).toInt();
        c.totalLiquido = MoedaDe(q.value(14));
        c.imprimir = textoDe(q.value(15));
        r << c;
    }
    return r;
}

// One prepared statement serves all the accounts, and one transaction makes the marks all or
// nothing.
void marcaImpressos(const QList<int>& idsConta, const QDate& hoje)
{
    if (idsConta.isEmpty()) return;
    Transacao t(dmSYS->SQLConn);
    ComandoPreparado marca(dmSYS->SQLConn, QStringLiteral("UPDATE CNT_EXTRATOCOB SET IMPRIMIR = 'N', DTIMPRESSAO = ? WHERE ID_CONTA = ?"));
    for (int id : idsConta) marca.executa({hoje, id});
    t.commit();
}

// Holds only the column list, ending before FROM, so it can be completed for one customer or for
// the whole lot. The subquery takes the newest SPC inclusion that has no exclusion date. The last
// column, the customer's key, is needed only by the lot reading.
const QString sqlClienteExtrato = QStringLiteral(
    "SELECT CF.CODCF, CF.LEMBRETE, E.ENDERECO, E.NUMERORUA, E.COMPLEMENTO, E.BAIRRO, E.CIDADE, E.ESTADO, PF.LOCALTRABALHO, "
    "(SELECT MAX(S.DTREGISTRO) FROM CLF_SPC S WHERE S.ID_CLIFOR = CF.ID_CLIFOR AND S.INCEXC = 'I' AND S.DTEXCLUSAO IS NULL), CF.ID_CLIFOR ");
// Outer joins, so a customer without an address or without a personal record still gets a
// statement, with those lines blank.
const QString juncaoClienteExtrato = QStringLiteral(
    "LEFT JOIN VW_CLIFORENDERECO E ON E.ID_CLIFOR = CF.ID_CLIFOR LEFT JOIN CLF_PESSOAFISICA PF ON PF.ID_CLIFOR = CF.ID_CLIFOR ");
// The customers of the lot, each once.
const QString clientesDoLoteExtrato =
    QStringLiteral("(SELECT DISTINCT C.ID_CLIFOR FROM CNT_EXTRATOCOB X JOIN CNT_CONTA C ON C.ID_CONTA = X.ID_CONTA) L ");

// What a statement shows of its customer.
struct ClienteExtrato {
    int codCF = 0;
    QString lembrete, endereco, numero, complemento, bairro, cidade, uf, localTrabalho;
    QDate registroSPC;
    QList<Telefone> telefones;
    QList<ContaLote> contas;
};

// Positions 0 to 9 follow sqlClienteExtrato; phones and accounts are added afterwards by the
// caller.
ClienteExtrato clienteDaConsulta(const QSqlQuery& c)
{
    ClienteExtrato r;
    r.codCF = c.value(0).toInt();
    r.lembrete = textoDe(c.value(1));
    r.endereco = textoDe(c.value(2));
    r.numero = textoDe(c.value(3));
    r.complemento = textoDe(c.value(4));
    r.bairro = textoDe(c.value(5));
    r.cidade = textoDe(c.value(6));
    r.uf = textoDe(c.value(7));
    r.localTrabalho = textoDe(c.value(8));
    r.registroSPC = dataDe(c.value(9));
    return r;
}

Telefone telefoneDaConsulta(const QSqlQuery& f)
{
    return Telefone{textoDe(f.value(0)), textoDe(f.value(1)), textoDe(f.value(2)), textoDe(f.value(3)) == QLatin1String("S")};
}

// Reads the statements of a run: the rates, the company and the clock once; a customer's data
// through statements prepared once, or, for a run over many customers, the whole lot's customers,
// phones and accounts in three reads.
class LeitorExtrato {
public:
    LeitorExtrato()
        : m_cliente(dmSYS->SQLConn, sqlClienteExtrato + QStringLiteral("FROM CLF_CLIFOR CF ") + juncaoClienteExtrato + QStringLiteral("WHERE CF.ID_CLIFOR = ?")),
          m_telefones(dmSYS->SQLConn, QStringLiteral("SELECT DDD, NUMERO, NOME, PRINCIPAL FROM VW_TELEFONE WHERE ID_CLIFOR = ? ORDER BY CODTELEFONE")),
          m_contas(dmSYS->SQLConn, sqlContasExtrato)
    {
        // Every statement of the run starts as a copy of m_base, so all of them carry the same
        // date, hour and rates even when a long run passes midnight.
        m_base.empresa = empresaExtrato();
        m_base.hoje = DataServidor();
        m_base.hora = HoraServidor();
        m_base.inicio = m_base.hoje;
        m_base.taxas = TaxasDosParametros(m_base.hoje);
        // With the parameter absent or 0 no document type counts as a credit note, because every
        // comparison with it first asks for a value above 0.
        m_base.tipoNotaCredito = PegaParametroOuVazio(QStringLiteral("VE_NOTACREDITO")).Inteiro(0);
    }
    void carregaLote()
    {
        // Customers must be read first: insert replaces a whole entry, and would wipe phones or
        // accounts already appended to it.
        QSqlQuery c = dmSYS->Executa(sqlClienteExtrato + QStringLiteral("FROM ") + clientesDoLoteExtrato
                                     + QStringLiteral("JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = L.ID_CLIFOR ") + juncaoClienteExtrato);
        while (c.next()) m_lote.insert(c.value(10).toInt(), clienteDaConsulta(c));
        // Phones are gathered from two tables into the same list, those of CLF_TELEFONE ahead of
        // those of CLF_TELEFONEJURIDICA.
        QSqlQuery f = dmSYS->Executa(QStringLiteral("SELECT T.DDD, T.NUMERO, T.NOME, T.PRINCIPAL, L.ID_CLIFOR FROM ") + clientesDoLoteExtrato
                                     + QStringLiteral("JOIN CLF_TELEFONE T ON T.ID_CLIFOR = L.ID_CLIFOR ORDER BY T.CODTELEFONE"));
        while (f.next()) m_lote[f.value(4).toInt()].telefones << telefoneDaConsulta(f);
        QSqlQuery j = dmSYS->Executa(QStringLiteral("SELECT T.DDD, T.NUMERO, T.NOME, T.PRINCIPAL, L.ID_CLIFOR FROM ") + clientesDoLoteExtrato
                                     + QStringLiteral("JOIN CLF_TELEFONEJURIDICA T ON T.ID_CLIFOR = L.ID_CLIFOR ORDER BY T.CODTELEFONEJURIDICA"));
        while (j.next()) m_lote[j.value(4).toInt()].telefones << telefoneDaConsulta(j);
        QSqlQuery k = dmSYS->Executa(sqlContasLoteExtrato);
        QList<ContaLote> contas = contasDaConsulta(k, &m_donos);
        // Pairs each account with its customer by index. This needs m_donos to have been empty
        // before the read, so carregaLote may run only once per reader.
        for (int i = 0; i < contas.size(); ++i) m_lote[m_donos[i]].contas << contas[i];
        m_carregado = true;
    }
    // Gives the same kind of Extrato whether the lot was loaded or not, so Imprime can choose by
    // the number of customers alone. A customer that is not found gives a statement with blank
    // data and no accounts.
    Extrato le(int idCliFor, const QString& nome, bool recibo)
    {
        Extrato e = m_base;
        e.nome = nome;
        e.recibo = recibo;
        ClienteExtrato c;
        if (m_carregado) {
            c = m_lote.value(idCliFor);
        } else {
            QSqlQuery& q = m_cliente.executa({idCliFor});
            if (q.next()) c = clienteDaConsulta(q);
            QSqlQuery& f = m_telefones.executa({idCliFor});
            while (f.next()) c.telefones << telefoneDaConsulta(f);
            c.contas = contasDaConsulta(m_contas.executa({idCliFor}));
        }
        e.codCF = c.codCF;
        e.lembrete = c.lembrete;
        e.endereco = c.endereco;
        e.numero = c.numero;
        e.complemento = c.complemento;
        e.bairro = c.bairro;
        e.cidade = c.cidade;
        e.uf = c.uf;
        e.localTrabalho = c.localTrabalho;
        e.registroSPC = c.registroSPC;
        e.telefones = c.telefones;
        e.contas = c.contas;
        return e;
    }

private:
    Extrato m_base;
    ComandoPreparado m_cliente, m_telefones, m_contas;
    bool m_carregado = false;
    QHash<int, ClienteExtrato> m_lote;
    QList<int> m_donos;
};

} // namespace

// --- the lot ---------------------------------------------------------------------------------

QList<LinhaLote> Lote()
{
    // A customer can take several rows: accounts that differ in print mark, last payment, issue
    // date or interest date fall into separate groups, each with its own sum. Two accounts of 100
    // and 50, one marked 'S' and one 'N', give two rows; Imprime therefore removes repeated
    // customers itself.
    QSqlQuery q = dmSYS->Executa(QStringLiteral(
        "SELECT CF.CODCF, CF.ID_CLIFOR, CF.NOME, SUM(C.VALOR), K.NOME, E.DTULTPAGAMENTO, CL.DTIGNORACOB, E.IMPRIMIR, E.DTIMPRESSAO, "
        "E.DTCALCULOJUROS, (SELECT COUNT(*) FROM CLF_SPC S WHERE S.ID_CLIFOR = CF.ID_CLIFOR AND S.INCEXC = 'I' AND S.DTEXCLUSAO IS NULL) "
        "FROM CNT_EXTRATOCOB E JOIN CNT_CONTA C ON C.ID_CONTA = E.ID_CONTA JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR "
        "LEFT JOIN CLF_CLIENTE CL ON CL.ID_CLIFOR = CF.ID_CLIFOR "
        "LEFT JOIN CLF_CLASSIFICACAO K ON K.CODCLASSIFICACAOCF = CF.CODCLASSIFICACAOCF "
        "GROUP BY CF.CODCF, CF.ID_CLIFOR, CF.NOME, K.NOME, E.DTULTPAGAMENTO, CL.DTIGNORACOB, E.IMPRIMIR, E.DTIMPRESSAO, E.DTCALCULOJUROS "
        "ORDER BY CF.NOME, CF.ID_CLIFOR"));
    QList<LinhaLote> r;
    while (q.next()) {
        LinhaLote l;
        l.codCF = q.value(0).toInt();
        l.idCliFor = q.value(1).toInt();
        l.nome = textoDe(q.value(2));
        l.saldoDevedor = MoedaDe(q.value(3));
        l.classificacao = textoDe(q.value(4));
        l.ultimoPagamento = dataDe(q.value(5));
        l.ignorarCobranca = dataDe(q.value(6));
        l.imprimir = textoDe(q.value(7));
        l.impressao = dataDe(q.value(8));
        l.dataJuros = dataDe(q.value(9));
        l.spc = q.value(10).toInt() > 0;
        r << l;
    }
    return r;
}

// Only the customer's accounts that are in the lot, not all they owe.
QList<ContaLote> ContasDoCliente(int idCliFor)
{
    QSqlQuery q = dmSYS->Executa(sqlContasExtrato, {idCliFor});
    return contasDaConsulta(q);
}

int Preenche(const QDate& de, const QDate& ate, int idCliFor, const Progresso& progresso)
{
    const QDate hoje = DataServidor();
    // The candidates: unpaid receivables of a customer, due in the range, not in the lot yet.
    QString onde = QStringLiteral(
        "FROM CNT_CONTA C JOIN CLF_CLIFOR CF ON CF.ID_CLIFOR = C.ID_CLIFOR LEFT JOIN CLF_CLIENTE CL ON CL.ID_CLIFOR = C.ID_CLIFOR "
        "WHERE C.TIPO = 'R' AND C.DTPAGAMENTO IS NULL AND C.DTVENCIMENTO BETWEEN ? AND ? AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
        "AND CF.NOME IS NOT NULL AND NOT EXISTS (SELECT 1 FROM CNT_EXTRATOCOB X WHERE X.ID_CONTA = C.ID_CONTA) ");
    // The order of the values follows the question marks in `onde`: the two dates, then the
    // customer or today. The count, the names and the insert all share this pair, so they speak of
    // the same accounts.
    QVariantList valores{de, ate};
    // A customer asked for by key is taken even when collection is set to be ignored. In a general
    // filling, customers are left out up to and including their DTIGNORACOB day and return the day
    // after.
    if (idCliFor > 0) {
        onde += QStringLiteral("AND C.ID_CLIFOR = ? ");
        valores << idCliFor;
    } else {
        onde += QStringLiteral("AND (CL.DTIGNORACOB IS NULL OR CL.DTIGNORACOB < ?) ");
        valores << hoje;
    }
    if (progresso) progresso(QStringLiteral("Aguarde..."));
    Transacao t(dmSYS->SQLConn);
    // The count comes first because the keys are reserved as one block of that size; with nothing
    // to insert, no key is spent.
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) ") + onde, valores);
    const int quantos = n.next() ? n.value(0).toInt() : 0;
    if (quantos == 0) {
        t.commit();
        return 0;
    }
    if (progresso) {
        // At most 200 names are reported, which bounds the time spent on progress messages; the
        // insert still takes every candidate.
        QSqlQuery nomes = dmSYS->Executa(QStringLiteral("SELECT DISTINCT CF.NOME ") + onde + QStringLiteral("ORDER BY 1"), valores);
        int mostrados = 0;
        while (nomes.next() && mostrados++ < 200) progresso(textoDe(nomes.value(0)));
    }
    const int base = dmSYS->NovosCodigos(QStringLiteral("ID_EXTRATOCOB"), quantos);
    // The first key goes in front because its placeholder stands in the SELECT list, before those
    // of `onde`. ROW_NUMBER starts at 1, hence the minus 1: a base of 500 and three accounts give
    // 500, 501 and 502.
    QVariantList todos{base};
    todos += valores;
    // The last payment is looked up over all the customer's accounts, outside the lot too, and
    // stored as it stands now; later payments do not change it. New rows start with print mark
    // 'S'.
    QSqlQuery ins = dmSYS->Executa(
        QStringLiteral("INSERT INTO CNT_EXTRATOCOB (ID_EXTRATOCOB, ID_CONTA, DTULTPAGAMENTO, DTIGNORARCOB, IMPRIMIR) "
                       "SELECT CAST(? AS INTEGER) + ROW_NUMBER() OVER (ORDER BY C.ID_CONTA) - 1, C.ID_CONTA, "
                       "(SELECT MAX(P.DTPAGAMENTO) FROM CNT_CONTA P WHERE P.ID_CLIFOR = C.ID_CLIFOR AND P.DTPAGAMENTO IS NOT NULL "
                       "AND (P.STATUS IS NULL OR P.STATUS <> 'E')), CL.DTIGNORACOB, 'S' ")
            + onde,
        todos);
    const int feitos = ins.numRowsAffected();
    t.commit();
    return feitos;
}

void Esvazia(const Progresso& progresso)
{
    if (progresso) progresso(QStringLiteral("Aguarde..."));
    Transacao t(dmSYS->SQLConn);
    // Has no condition: there is one lot for the whole database, so print marks and interest dates
    // set on any row are lost with it.
    dmSYS->Executa(QStringLiteral("DELETE FROM CNT_EXTRATOCOB"));
    t.commit();
    if (progresso) progresso(QStringLiteral("Esvaziando Lote... "));
}

int RemovePagas()
{
    Transacao t(dmSYS->SQLConn);
    // An account can be paid after it entered the lot, as Preenche checks payment only on entry.
    // The receivable itself is not touched.
    QSqlQuery q = dmSYS->Executa(QStringLiteral(
        "DELETE FROM CNT_EXTRATOCOB E WHERE EXISTS (SELECT 1 FROM CNT_CONTA C WHERE C.ID_CONTA = E.ID_CONTA AND C.DTPAGAMENTO IS NOT NULL)"));
    const int n = q.numRowsAffected();
    t.commit();
    return n;
}

void RemoveContas(const QList<int>& idsConta)
{
    if (idsConta.isEmpty()) return;
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("DELETE FROM CNT_EXTRATOCOB WHERE ID_CONTA IN (%1)").arg(listaIdsExtrato(idsConta)));
    t.commit();
}

void AlternaImpressao(const QList<int>& idsConta)
{
    if (idsConta.isEmpty()) return;
    Transacao t(dmSYS->SQLConn);
    // Each row flips on its own, so a mixed selection stays mixed: 'S' and 'N' become 'N' and 'S'.
    // A null or any other value becomes 'S'.
    dmSYS->Executa(QStringLiteral("UPDATE CNT_EXTRATOCOB SET IMPRIMIR = CASE WHEN IMPRIMIR = 'S' THEN 'N' ELSE 'S' END WHERE ID_CONTA IN (%1)")
                       .arg(listaIdsExtrato(idsConta)));
    t.commit();
}

void DefineDataJuros(const QList<int>& idsConta, const QDate& data)
{
    if (idsConta.isEmpty()) return;
    // A past or invalid date clears the column instead of being refused, and the account goes back
    // to the statement's own date. Today is accepted here, but DataJuros replaces it by `inicio`,
    // since it looks for a later day.
    const QDate d = data.isValid() && data >= DataServidor() ? data : QDate();
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("UPDATE CNT_EXTRATOCOB SET DTCALCULOJUROS = ? WHERE ID_CONTA IN (%1)").arg(listaIdsExtrato(idsConta)), {dataOuNulo(d)});
    t.commit();
}

void GravaMensagem(int idCliFor, const QString& lembrete, const QDate& ignorarAte)
{
    // The reminder and the date live in two tables and are saved together or not at all. The text
    // is cut to 100 characters, and an invalid date clears the column, so general fillings take
    // the customer again.
    Transacao t(dmSYS->SQLConn);
    dmSYS->Executa(QStringLiteral("UPDATE CLF_CLIFOR SET LEMBRETE = ? WHERE ID_CLIFOR = ?"), {lembrete.left(100), idCliFor});
    dmSYS->Executa(QStringLiteral("UPDATE CLF_CLIENTE SET DTIGNORACOB = ? WHERE ID_CLIFOR = ?"), {dataOuNulo(ignorarAte), idCliFor});
    t.commit();
}

void GravaClassificacao(int idCliFor, int codClassificacao)
{
    dmSYS->Executa(QStringLiteral("UPDATE CLF_CLIFOR SET CODCLASSIFICACAOCF = ? WHERE ID_CLIFOR = ?"),
                   {codClassificacao > 0 ? QVariant(codClassificacao) : QVariant(QMetaType(QMetaType::Int)), idCliFor});
}

void IncluiSPC(int idCliFor, int idFuncionario)
{
    // Needs a real employee, because the id is stored as the author of the inclusion; the master
    // user is refused along with missing ids.
    if (idFuncionario < 1 || idFuncionario == UsuarioMestre) throw std::runtime_error("Senha inválida!");
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT COUNT(*) FROM CLF_SPC WHERE ID_CLIFOR = ? AND INCEXC = 'I' AND DTEXCLUSAO IS NULL"), {idCliFor});
    // An inclusion without an exclusion date is still open, and only one may be open at a time; a
    // customer excluded earlier can be included again. The check shares the transaction with the
    // insert, and the exception leaves before the commit.
    if (q.next() && q.value(0).toInt() > 0) throw std::runtime_error("Cliente já está no SPC!");
    dmSYS->Executa(QStringLiteral("INSERT INTO CLF_SPC (CODSPC, ID_CLIFOR, DTREGISTRO, INCEXC, COMFIA, IMPRIMIR, USR_INCLUSAO) "
                                  "VALUES (?, ?, ?, 'I', 'C', 'S', ?)"),
                   {dmSYS->NovoCodigo(QStringLiteral("CODSPC")), idCliFor, DataServidor(), idFuncionario});
    t.commit();
}

// --- amounts ---------------------------------------------------------------------------------

QDate DataJuros(const QDate& dataJurosConta, const QDate& hoje, const QDate& inicio)
{
    // An account's own date counts only when it lies after today. With today on the 10th, a date
    // on the 15th is used, while the 10th, the 3rd or none at all gives `inicio`.
    return dataJurosConta.isValid() && dataJurosConta > hoje ? dataJurosConta : inicio;
}

// Gives the amount to pay and the delay of one account on one day, without touching the database.
// Days are counted from the due date to `dataJuros`, positive when late and negative before the
// due date; if either date is invalid the count is 0 and the face value is due.
Devido CalculaDevido(const ContaLote& c, const QDate& dataJuros, const TaxasEncargo& t, int tipoNotaCredito)
{
    Devido d;
    // A paid account ignores rates and interest date: it shows its net total and how late it was
    // paid, which is negative for an early payment.
    if (c.pagamento.isValid()) {
        d.aPagar = c.totalLiquido;
        d.atraso = c.vencimento.isValid() ? int(c.vencimento.daysTo(c.pagamento)) : 0;
        return d;
    }
    const int n = c.vencimento.isValid() && dataJuros.isValid() ? int(c.vencimento.daysTo(dataJuros)) : 0;
    // A credit note keeps its face value in every unpaid case below; only its day count follows
    // the normal rules.
    const bool credito = tipoNotaCredito > 0 && c.codTipoDocumento == tipoNotaCredito;
    if (n > t.carencia) {
        // Past the grace period, simple interest runs over all n days, not just those beyond it,
        // and the fine is added once. With 100.00, 0.2 a day, a fine of 2, a grace of 3 and n =
        // 10, that is 100 + 2 + 2 = 104.00. Rounding to cents is done once, on the sum.
        d.aPagar = credito ? c.valor : (c.valor + c.valor * (t.juros * n / 100.0) + c.valor * (t.multa / 100.0)).arredondado(2);
        d.atraso = n;
    } else if (n < 0) {
        d.aPagar = credito ? c.valor : (c.valor + c.valor * (t.antecipacao / 100.0 * n / 100.0)).arredondado(2);
        d.atraso = t.antecipacao > 0 ? n : 0;
    } else {
        // From the due day to the end of the grace period nothing is added, yet the days are still
        // reported: with a grace of 3, two days late shows 2 and the face value.
        d.aPagar = c.valor;
        d.atraso = n > 0 ? n : 0;
    }
    return d;
}

// --- the statement ---------------------------------------------------------------------------

Extrato Carrega(int idCliFor, const QString& nome, bool recibo) { return LeitorExtrato().le(idCliFor, nome, recibo); }

// Lays the statement out for a 40-column printer, with the account table and the reminder set
// wider. Nothing is sent from here; Imprime encodes the lines and ends each with CR LF.
QStringList LinhasTexto(const Extrato& e)
{
    const QString traco(40, QLatin1Char('-'));
    const QString esc = QString(QChar(27));
    QStringList l;
    // The control codes are put in front after centring, so they do not count among the 40
    // columns.
    l << esc + QStringLiteral("M") + QChar(15) + CentralizaTexto(e.empresa.nome, 40);
    l << CentralizaTexto(e.empresa.endereco, 40) << CentralizaTexto(e.empresa.cidade, 40)
      << CentralizaTexto(QStringLiteral("Fone: ") + e.empresa.telefone, 40) << traco;
    l << CentralizaTexto(QStringLiteral("Ficha financeira - Impresso em: ") + e.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" às ")
                             + e.hora.toString(QStringLiteral("hh:mm")) + QStringLiteral("h"),
                         40);
    l << traco;
    // Cutting happens before the control code is added, for the same reason: the whole 40
    // characters belong to the text.
    l << esc + QStringLiteral("W") + primeiros40(QStringLiteral("Cliente.: ") + cinco(e.codCF) + QStringLiteral(" - ") + e.nome);
    l << esc + QStringLiteral("W") + primeiros40(QStringLiteral("Endereco: ") + e.endereco + QLatin1Char(' ') + e.numero);
    if (e.endereco.trimmed().size() > 45) l << primeiros40(QStringLiteral("Número:   ") + e.numero);
    if (!e.complemento.trimmed().isEmpty()) l << primeiros40(QString(10, QLatin1Char(' ')) + e.complemento);
    l << primeiros40(QStringLiteral("Bairro..: ") + e.bairro) << primeiros40(QStringLiteral("Cidade..: ") + e.cidade + QLatin1Char(' ') + e.uf)
      << primeiros40(QStringLiteral("Trabalho: ") + e.localTrabalho);
    for (int i = 0; i < e.telefones.size(); ++i) {
        const Telefone& f = e.telefones[i];
        // Only the first phone carries the label; the others are indented by its ten characters,
        // so the numbers line up. The asterisk marks the main phone.
        l << primeiros40((i == 0 ? QStringLiteral("Telefone: ") : QString(10, QLatin1Char(' '))) + f.ddd + QLatin1Char(' ') + f.numero + QLatin1Char(' ')
                         + (f.principal ? QStringLiteral("*") : QString()) + QLatin1Char(' ') + f.nome);
    }
    l << traco << QStringLiteral("CONTA      COMPRADOR         VALOR  VENCTO  ATR     A PAGAR") << traco;
    QList<Devido> devidos;
    // One pass fills both the totals and the amounts of the lines, so the sums below cannot
    // disagree with the rates and dates used for the rows above.
    const TotaisExtrato t = totais(e, &devidos);
    for (int i = 0; i < e.contas.size(); ++i) l << linhaConta(e.contas[i], devidos[i], e.tipoNotaCredito);
    l << traco;
    // The calculation day is printed only when it differs from today. It is the one used for the
    // last account of the statement, which has the latest due date.
    if (t.dataJurosUltima.isValid() && t.dataJurosUltima != e.hoje)
        l << QStringLiteral("TAXA DE JUROS.: ") + taxaMensal(e.taxas) + QStringLiteral(" ao mes  -  Calculo até: ")
                 + t.dataJurosUltima.toString(QStringLiteral("dd/MM/yy"));
    else
        l << QStringLiteral("TAXA DE JUROS.: ") + taxaMensal(e.taxas) + QStringLiteral(" ao mes");
    l << QStringLiteral("VALOR VENCIDO.: ") + FormataFloat(QStringLiteral("###0.00"), t.vencido);
    l << QStringLiteral("VALOR A VENCER: ") + FormataFloat(QStringLiteral("###0.00"), t.aVencer);
    l << QStringLiteral("TOTAL GERAL...: ") + FormataFloat(QStringLiteral("###0.00"), t.vencido + t.aVencer) + marcaSPC(e);
    if (e.recibo)
        l << QStringLiteral(" ") << QStringLiteral("DT.PAGAMENTO..: ____/____/____    VALOR PAGO: _____________") << QStringLiteral(" ")
          << QString(40, QLatin1Char('_')) << CentralizaTexto(e.empresa.nome, 40);
    if (!e.lembrete.trimmed().isEmpty()) {
        l << traco;
        // Wrapped at 58 characters, close to the 59 of an account line, rather than at the 40 of
        // the customer data.
        l += quebraMensagemExtrato(e.lembrete, 58);
        l << traco;
    }
    l << esc + QStringLiteral("P") + QChar(15) + QLatin1Char(' ');
    // Lines of one blank separate this statement from the next one, as Imprime joins all
    // statements and copies into a single text.
    for (int i = 0; i < 8; ++i) l << QStringLiteral(" ");
    return l;
}

// Builds the statement as a single command whose quoted argument carries the layout in tags. Texts
// from the database pass through `v`, while the tags written here do not, so the only markup in
// the command is the function's own. New lines are tags as well, since the command must stay on
// one line.
QString ComandoMonitor(const Extrato& e)
{
    auto v = [](const QString& t) { return limpaComandoExtrato(t); };
    const QString n = QStringLiteral("</lf></N></c><n>");
    QString c = QStringLiteral("ESCPOS.Imprimir(\"</zera></linha_dupla></lf></ce></e><c>");
    c += v(e.empresa.nome) + QStringLiteral("</lf>") + v(e.empresa.endereco) + QStringLiteral("</lf>") + v(e.empresa.cidade) + QStringLiteral("</lf>")
        + v(e.empresa.telefone);
    c += QStringLiteral("</ae></lf></linha_simples></ce></c></lf><n>Ficha financeira - Impresso em: ") + e.inicio.toString(QStringLiteral("dd/MM/yyyy"))
        + QLatin1Char('-') + e.hora.toString(QStringLiteral("hh:mm")) + QStringLiteral("h</N></lf></linha_simples></lf>");
    c += QStringLiteral("</ae></c><n>Cliente.: ") + cinco(e.codCF) + QStringLiteral(" - ") + v(e.nome);
    c += n + QStringLiteral("Endereco:") + v(e.endereco) + QLatin1Char(' ') + v(e.numero);
    if (e.endereco.trimmed().size() > 45) c += QStringLiteral("Número:") + v(e.numero);
    if (!e.complemento.trimmed().isEmpty()) c += n + QStringLiteral("Complemento..: ") + v(e.complemento);
    c += n + QStringLiteral("Bairro..: ") + v(e.bairro);
    c += n + QStringLiteral("Cidade..: ") + v(e.cidade) + QLatin1Char(' ') + v(e.uf);
    c += n + QStringLiteral("Trabalho: ") + v(e.localTrabalho);
    for (const Telefone& f : e.telefones)
        c += n + QStringLiteral("Telefone:") + v(f.ddd) + QLatin1Char(' ') + v(f.numero) + QLatin1Char(' ') + (f.principal ? QStringLiteral("*") : QString())
            + QLatin1Char(' ') + v(f.nome) + QStringLiteral("</N></c><n>");
    c += QStringLiteral("</lf></N></linha_simples></lf></c><n>CONTA    COMPRADOR   VALOR VENCTO   ATR   A PAGAR</lf></N></linha_simples></lf><c>");
    QList<Devido> devidos;
    const TotaisExtrato t = totais(e, &devidos);
    for (int i = 0; i < e.contas.size(); ++i) {
        // Works on a copy so that the Extrato stays as read. The two texts are cleaned before
        // linhaConta joins them, and as cleaning keeps their length, the column widths hold.
        ContaLote conta = e.contas[i];
        conta.duplicata = v(conta.duplicata);
        conta.comprador = v(conta.comprador);
        c += linhaConta(conta, devidos[i], e.tipoNotaCredito) + QStringLiteral("<c></lf>");
    }
    const QString quebra = QStringLiteral("</lf></linha_simples></lf></linha_simples></c><n></lf>");
    if (t.dataJurosUltima.isValid() && t.dataJurosUltima != e.hoje)
        c += quebra + QStringLiteral("TAXA DE JUROS.:") + taxaMensal(e.taxas) + QStringLiteral(" ao mês") + quebra + QStringLiteral("Calculo até: ")
            + t.dataJurosUltima.toString(QStringLiteral("dd/MM/yy"));
    else
        c += quebra + QStringLiteral("TAXA DE JUROS.:") + taxaMensal(e.taxas) + QStringLiteral(" ao mes");
    const QString p = QStringLiteral("</N></c><n></lf>");
    c += p + QStringLiteral("VALOR VENCIDO.: ") + FormataFloat(QStringLiteral("###0.00"), t.vencido);
    c += p + QStringLiteral("VALOR A VENCER: ") + FormataFloat(QStringLiteral("###0.00"), t.aVencer);
    c += p + QStringLiteral("TOTAL GERAL...:") + FormataFloat(QStringLiteral("###0.00"), t.vencido + t.aVencer) + marcaSPC(e);
    if (e.recibo) c += p + QStringLiteral("DT.PAGAMENTO..: ____/____/____") + p + QStringLiteral("VALOR PAGO: ________________________");
    // Unlike in LinhasTexto the reminder is not wrapped, and its line breaks become blanks,
    // because a break would split the command.
    c += p + v(e.lembrete);
    // Closes the quote and the parenthesis opened at the start; a stray one inside a value would
    // end the command early, which is what `v` prevents.
    c += QStringLiteral("</N></lf></linha_simples></lf></linha_dupla></lf></corte_total>\")");
    return c;
}

// --- printing --------------------------------------------------------------------------------

int Imprime(const Impressao& p, const Progresso& progresso)
{
    const bool termica = PegaParametroOuVazio(QStringLiteral("CO_BEMATECH_TERMICA")).Ligado();
    const bool papel = p.saida == Saida::Impressora;
    // The coupon port is used only for paper without the thermal printer. On the screen the text
    // file is the result itself; with the thermal printer it is written besides the commands sent
    // to the monitor.
    const QString destino = papel && !termica ? PegaParametroOuVazio(QStringLiteral("VE_PORTA_CUPOM")).Texto().trimmed() : QStringLiteral("C:\\REL.TXT");
    if (destino.isEmpty()) throw std::runtime_error("Informe a porta da impressora de cupom (parâmetro VE_PORTA_CUPOM).");

    // The customers to print, in the lot's order (one statement per customer).
    QList<QPair<int, QString>> clientes;
    QSet<int> vistos;
    // The tests come before a customer is noted as seen, so one row with mark 'S' is enough even
    // if another row of theirs has 'N'. Their statement then shows all their accounts in the lot,
    // and on paper all of them are marked as printed.
    for (const LinhaLote& l : Lote()) {
        if (p.selecao == Selecao::Atual && l.idCliFor != p.idCliForAtual) continue;
        if (p.selecao == Selecao::Marcados && l.imprimir != QLatin1String("S")) continue;
        if (vistos.contains(l.idCliFor)) continue;
        vistos.insert(l.idCliFor);
        clientes << qMakePair(l.idCliFor, l.nome);
    }
    // Leaves before anything is written, so an empty selection does not replace an earlier report
    // with an empty one.
    if (clientes.isEmpty()) return 0;
    const QDate hoje = DataServidor();
    const QString pastaMonitor = Caminhos::mapeia(pastaMonitorExtrato);
    QByteArray texto;
    QList<int> aMarcar;
    LeitorExtrato leitor;
    // Customer by customer takes three queries each, 63 for 21 customers, while loading the whole
    // lot takes four. For a few customers, reading the entire lot would be the waste.
    if (clientes.size() > 20) leitor.carregaLote();
    for (const auto& [id, nome] : clientes) {
        if (progresso) progresso(nome);
        const Extrato e = leitor.le(id, nome, p.recibo);
        QList<int> contas;
        for (const ContaLote& c : e.contas) contas << c.idConta;
        const QString comando = ComandoMonitor(e);
        // A copy count of 0 or less still prints one. The copies of a customer follow each other
        // before the next customer starts.
        for (int via = 0; via < qMax(1, p.vias); ++via)
            for (const QString& l : LinhasTexto(e)) texto += Codificacao::paraWindows1252(l) + "\r\n";
        if (papel && termica) {
            // Each copy is handed over and waited for: the next command would replace the entry file.
            QDir().mkpath(pastaMonitor);
            Portas::envia(QDir(pastaMonitor).filePath(QStringLiteral("Cobranca.txt")), Codificacao::paraWindows1252(comando) + "\r\n");
            for (int via = 0; via < qMax(1, p.vias); ++via) {
                const QString resposta = MonitorBoleto::Envia(pastaMonitor, comando);
                // Any other answer stops the run at this customer. Those before have been printed
                // and marked already, so a new run over the marked rows goes on from the one that
                // failed.
                if (!resposta.startsWith(QLatin1String("OK")))
                    throw std::runtime_error(("A impressora de cupom não imprimiu o extrato de " + nome + ": " + resposta).toStdString());
            }
            marcaImpressos(contas, hoje);
        } else if (papel) {
            // On the port nothing has been printed yet at this point, so the accounts are only
            // collected and marked once the whole text has been sent.
            aMarcar += contas;
        }
    }
    // Everything goes out in one piece; if sending throws, the marking below is not reached and
    // the rows keep their print mark. For the screen and the thermal printer the collected list is
    // empty and marcaImpressos returns at once.
    Portas::envia(destino, texto);
    marcaImpressos(aMarcar, hoje);
    return int(clientes.size());
}

void AtivaImpressoraMonitor()
{
    const QString pasta = Caminhos::mapeia(pastaMonitorExtrato);
    // The folder is created when absent, since the command is handed over as a file in it. No
    // answer is awaited here, unlike in Imprime.
    QDir().mkpath(pasta);
    Portas::envia(QDir(pasta).filePath(QStringLiteral("ENTATIVAR.txt")), QByteArrayLiteral("ESCPOS.Ativar()\r\n"));
}

} // namespace ExtratoCobranca
