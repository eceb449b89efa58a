/*
 * Selects fiscal notes by a filter and prints them in several text models, with totals and a CFOP
 * summary. The filter becomes one SQL condition with its values, used both by the batch reader of
 * the notes and by the summary, so the two follow the same choices. A writer receives the notes
 * one at a time, in reading order, and must be closed after the last one to print the totals. Its
 * page object sends each line to the printer document and to a list returned to the caller. The
 * product listing has a query of its own and takes little more than the period from the filter.
 */
#include "fiscal/listagens/RelatorioNotas.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/devices/DocumentoTexto.h"

#include <QSqlQuery>

namespace RelatorioNotas {

namespace {

// The filter shared by the note list and its CFOP summary, with its values in order.
struct Condicao {
    QString sql;
    QVariantList valores;
    // The text and its values are added together because the placeholders are bound by position:
    // the values must stand in the order in which their question marks appear.
    void e(const QString& texto, const QVariantList& v = {})
    {
        sql += QStringLiteral(" AND ") + texto;
        valores += v;
    }
};

// The note kinds of the classification, as a list of codes: the kinds are a handful of rows, read
// once, instead of the kind looked up for each note of the month. Accounting kinds move stock, and
// so does the kind of parameter EC_NOTA_FORA_ESTAB; the others do not (with "Sair NF tipo 1", nor
// the kinds that move stock and grades).
QVariantList tiposDaClassificacao(const Filtro& f)
{
    const int foraEstab = PegaParametroInteiro(QStringLiteral("EC_NOTA_FORA_ESTAB"));
    QVariantList codigos;
    // This kind is added whatever its flags say, and the loop skips its code so that it is not
    // listed twice.
    if (f.classificacao == 0) codigos << foraEstab;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODTIPONOTA, BAIXASALDO, BAIXAGRADE FROM GER_TIPONOTA"));
    while (q.next()) {
        const int codigo = q.value(0).toInt();
        const QString saldo = q.value(1).toString().trimmed(), grade = q.value(2).toString().trimmed();
        if (f.classificacao == 0 && saldo == QLatin1String("S") && codigo != foraEstab) codigos << codigo;
        // A kind whose stock flag is neither S nor N matches neither classification, so its notes
        // appear only when no classification is chosen.
        if (f.classificacao == 1 && codigo != foraEstab &&
            (saldo == QLatin1String("N") || (f.naoContabilTipo1 && saldo == QLatin1String("S") && grade == QLatin1String("S"))))
            codigos << codigo;
    }
    return codigos;
}

// The tables a condition of the filter reads, besides the movement.
enum TabelasFiltroNotas : unsigned { FiltroCliente = 1, FiltroNota = 2 };

// The text uses the aliases MOV, CLF and NFI, which the calling query has to join. `tabelas`
// reports which of the last two are needed; a caller that joins both can leave it out.
Condicao condicao(const Filtro& f, unsigned* tabelas = nullptr)
{
    Condicao c;
    unsigned t = 0;
    // The kind of movement without its index (it holds most of the table): the period's index
    // alone chooses the rows.
    if (f.notas == 2) c.e(QStringLiteral("MOV.TIPO || '' = '5'"));
    else c.e(f.direcao == QLatin1Char('E') ? QStringLiteral("MOV.TIPO || '' = '2'") : QStringLiteral("MOV.TIPO || '' = '1'"));
    // Values other than 0 and 1 add no condition, and the other numbered choices below follow the
    // same pattern. The codes must therefore stay in step with whoever fills the filter.
    if (f.pessoa == 0) c.e(QStringLiteral("CLF.PESSOA = 'F'"));
    if (f.pessoa == 1) c.e(QStringLiteral("CLF.PESSOA = 'J'"));
    if (f.pessoa == 0 || f.pessoa == 1) t |= FiltroCliente;
    if (f.tipo == 1) c.e(QStringLiteral("MOV.VALORMERCADORIAS > 0"));
    if (f.tipo == 0) c.e(QStringLiteral("NFI.BASECALCULOISS > 0"));
    if (f.classificacao == 0 || f.classificacao == 1) {
        const QVariantList codigos = tiposDaClassificacao(f);
        // An empty IN list is not valid SQL, so a classification without kinds becomes a condition
        // that no row meets.
        if (codigos.isEmpty()) c.e(QStringLiteral("1 = 0"));
        // "+ 0": the kind's index would read most of the table.
        else c.e(QStringLiteral("MOV.CODTIPONOTA + 0 IN (") + QStringList(codigos.size(), QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')'), codigos);
    }
    // Both ends of the period are included. The choice between emission and entry date decides
    // which month a note belongs to when the two differ.
    c.e((f.porEmissao ? QStringLiteral("MOV.DTEMISSAO") : QStringLiteral("MOV.DTENTRADA")) + QStringLiteral(" BETWEEN ? AND ?"), {f.inicio, f.fim});
    if (f.situacao == 0) c.e(QStringLiteral("MOV.DTFECHAMENTO IS NULL"));
    if (f.situacao == 1) c.e(QStringLiteral("MOV.DTFECHAMENTO IS NOT NULL"));
    // For the codes, zero means no filter.
    if (f.centroCusto > 0) c.e(QStringLiteral("NFI.CODCENTROCUSTO = ?"), {f.centroCusto});
    if (f.cfop > 0) c.e(QStringLiteral("NFI.CODCFOP = ?"), {f.cfop});
    if (f.modeloNota > 0) c.e(QStringLiteral("NFI.CODMODELONF = ?"), {f.modeloNota});
    // This test repeats the conditions above that mention NFI. A new condition on that table must
    // be added here too, or the key query of LeituraNotas would name a table it has not joined.
    if (f.tipo == 0 || f.centroCusto > 0 || f.cfop > 0 || f.modeloNota > 0) t |= FiltroNota;
    const int emprestimo = PegaParametroInteiro(QStringLiteral("ES_NOTA_EMPRESTIMO"));
    // Loan notes are left out of the normal listing and are the only ones in the loan listing.
    // Fiscal coupons (notas 2) get neither condition.
    if (f.notas == 0) c.e(QStringLiteral("MOV.CODTIPONOTA <> ?"), {emprestimo});
    if (f.notas == 1) c.e(QStringLiteral("MOV.CODTIPONOTA = ?"), {emprestimo});
    if (f.idCliFor > 0) c.e(QStringLiteral("MOV.ID_CLIFOR = ?"), {f.idCliFor});
    // The buyer text is matched as typed, anywhere in the note's buyer.
    if (!f.comprador.trimmed().isEmpty()) c.e(QStringLiteral("POSITION(? IN MOV.COMPRADOR) > 0"), {f.comprador.trimmed()});
    if (tabelas) *tabelas = t;
    return c;
}

// Ends inside the WHERE clause on purpose: the conditions built above start with " AND " and can
// be appended directly.
const QString kJuncoes = QStringLiteral(
    " FROM ENS_MOVIMENTO MOV LEFT JOIN CLF_CLIFOR CLF ON CLF.ID_CLIFOR = MOV.ID_CLIFOR "
    "LEFT JOIN CLF_PESSOAJURIDICA JUR ON JUR.ID_CLIFOR = MOV.ID_CLIFOR LEFT JOIN CLF_PESSOAFISICA FIS ON FIS.ID_CLIFOR = MOV.ID_CLIFOR "
    "LEFT JOIN ENS_NOTAFISCAL NFI ON NFI.ID_MOVIMENTO = MOV.ID_MOVIMENTO "
    "LEFT JOIN GER_CONDICAOPAGAMENTO CON ON CON.CODCONDICAOPAGAMENTO = MOV.CODCONDICAOPAGAMENTO "
    "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = NFI.CODCFOP "
    "WHERE MOV.CODTIPONOTA IS NOT NULL AND (MOV.STATUS <> 'E' OR MOV.STATUS IS NULL)");
// Gives exactly n characters, cut or filled with blanks on the right, so the text stands at the
// left of its column.
QString direita(const QString& t, int n) { return t.leftJustified(n, QLatin1Char(' '), true); }
// A negative count gives an empty string.
QString brancos(int n) { return QString(qMax(0, n), QLatin1Char(' ')); }
QString data(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yy")); }
QString moeda(Currency v) { return FormataFloat(QStringLiteral("#,##0.00"), v); }

struct Item {
    int idMercadoria = 0;
    QString codigoPadrao, descricao, ncm, cfop, aliquota, cst, pis, cofins;
    Currency quantidade, valor, precoBruto, ipi;
};

// A note's items, through one statement prepared for the run (a month of "Completo/ìtens" reads the
// items of every note).
const QString kSqlItensNota = QStringLiteral("SELECT COALESCE(I.ID_MERCADORIA, 0), P.CODIGO_PADRAO, COALESCE(P.DESCRICAO, AV.DESCRICAO), "
    "(SELECT FIRST 1 CM.CODIGO FROM EST_CODIGOMERCADORIA CM WHERE CM.ID_MERCADORIA = I.ID_MERCADORIA "
    "AND CM.CODTIPOCODIGOMERCADORIA = ? ORDER BY CM.CODMERCADORIA), "
    "I.QUANTIDADE, I.VALORMERCADORIA, I.PRECOBRUTO, I.VALORIPI, CF.CFOP, P.ABREVIACAOALIQ, I.CODCST, P.CODPIS, P.CODCOFINS "
    "FROM ENS_ITENSMOVIMENTO I LEFT JOIN VW_MERCADORIA_CODIGO_PADRAO P ON P.CODIGO = I.ID_MERCADORIA "
    "LEFT JOIN ENS_MERCADORIAAVULSA AV ON AV.ID_MOVIMENTO = I.ID_MOVIMENTO AND AV.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO "
    "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = I.CODCFOP WHERE I.ID_MOVIMENTO = ? ORDER BY I.ID_ITENSMOVIMENTO");

// The NCM code type is bound first because its placeholder sits in the select list, ahead of the
// one for the movement. An item without a product has id 0 and takes its description from the
// one-off merchandise table.
std::vector<Item> itens(ComandoPreparado& comando, int tipoNcm, int idMovimento)
{
    // The query belongs to the prepared command and is used again for the next note, so the rows
    // are copied out before returning.
    QSqlQuery& q = comando.executa({tipoNcm, idMovimento});
    std::vector<Item> r;
    while (q.next()) {
        Item i;
        i.idMercadoria = q.value(0).toInt();
        i.codigoPadrao = q.value(1).toString().trimmed();
        i.descricao = q.value(2).toString();
        i.ncm = q.value(3).toString().trimmed();
        i.quantidade = MoedaDe(q.value(4));
        i.valor = MoedaDe(q.value(5));
        i.precoBruto = MoedaDe(q.value(6));
        i.ipi = MoedaDe(q.value(7));
        i.cfop = q.value(8).toString().trimmed();
        i.aliquota = q.value(9).toString().trimmed();
        i.cst = q.value(10).toString().trimmed();
        i.pis = q.value(11).toString().trimmed();
        i.cofins = q.value(12).toString().trimmed();
        r.push_back(i);
    }
    return r;
}

// Runs one query per note and joins the order numbers with slashes, as in 1201/1202. A note
// without orders gives an empty text.
QString ordensDeServico(int idMovimento)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO FROM ENS_NOTAFISCAL_OS N JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = N.ID_MOVIMENTO_OS "
                                                "WHERE N.ID_MOVIMENTO = ? ORDER BY N.ID_MOVIMENTO_OS"),
                                 {idMovimento});
    QStringList os;
    while (q.next()) os << q.value(0).toString().trimmed();
    return os.join(QLatin1Char('/'));
}

QString titulo(const Filtro& f)
{
    // Coupons are tested first because their title does not depend on the direction.
    if (f.notas == 2) return QStringLiteral("RELATORIO DOS CUPONS FISCAIS");
    const bool entrada = f.direcao == QLatin1Char('E');
    if (f.notas == 1) return entrada ? QStringLiteral("NOTAS DE ENTRADA POR EMPRESTIMO") : QStringLiteral("NOTAS DE SAIDA POR EMPRESTIMO");
    return entrada ? QStringLiteral("RELATORIO DAS NOTAS FISCAIS DE ENTRADA") : QStringLiteral("RELATORIO DAS NOTAS FISCAIS DE SAIDA");
}

} // namespace

// One run: the page frame shared by the models (header, footer with the page number, line count).
class PaginaRelacao {
public:
    PaginaRelacao(DocumentoTexto& doc, QStringList& linhas, Saida saida, int comprimento, QString empresa, QDate hoje)
        : m_doc(doc), m_linhas(linhas), m_saida(saida), m_comprimento(comprimento), m_empresa(std::move(empresa)), m_hoje(hoje)
    {
    }
    int c = 1000;   // above every threshold: the first note opens page 1
    int p = 0;

    // Does not advance c: whoever writes lines adds them to c afterwards, and a forgotten count
    // would put the page break in the wrong place.
    void linha(const QString& t)
    {
        m_doc.linha(t);
        m_linhas << t;
    }
    void branca() { linha(QStringLiteral(" ")); }

    // Starts a page when the current one is full: the footer of the page that ends, then the
    // header (`cabecalho` writes the title block and returns the line count after it).
    bool testa(const std::function<int()>& cabecalho)
    {
        // With a length of 64, a page takes new blocks while c is at most 60. The result tells the
        // caller whether a header was just printed, so that it can repeat its own column headings.
        if (c <= m_comprimento - 4) return false;
        if (p >= 1) {
            if (c <= m_comprimento - 1)
                for (int i = 0; i < m_comprimento - c; ++i) branca();
            m_doc.controle(EscP::FimCondensado);
            linha(QStringLiteral("Pagina: ") + direita(QString::number(p), 3) + brancos(50) + QStringLiteral("Emissao: ") +
                  m_hoje.toString(QStringLiteral("dd/MM/yyyy")));
            if (m_saida != Saida::JatoTinta) {
                branca();
                branca();
            }
        }
        // Page length of 66 lines (ESC C n, n in binary), first page only.
        if (p == 0) m_doc.controle(EscP::Esc + QByteArray("C\x42", 2));
        linha(m_empresa);
        // Switched on after the company line, so that line comes out in normal width and the rest
        // of the page condensed. The foot switches it off again.
        m_doc.controle(EscP::Condensado);
        // The callback must return the next free line, counting the company line printed here.
        c = cabecalho();
        // Raised only now, so that p is the number of the open page when its foot is written.
        ++p;
        return true;
    }

private:
    DocumentoTexto& m_doc;
    QStringList& m_linhas;
    Saida m_saida;
    int m_comprimento;
    QString m_empresa;
    QDate m_hoje;
};


// Fills on the left and never cuts: an amount wider than its column pushes the rest of the line to
// the right instead of losing digits.
QString Valor(Currency v, int largura) { return moeda(v).rightJustified(largura, QLatin1Char(' ')); }

// Holds the open query between calls, so that notes can be read in batches without keeping the
// whole period in memory.
struct LeituraNotas::Estado {
    QSqlQuery q;
    bool terminada = false;
};

LeituraNotas::LeituraNotas(const Filtro& f) : m(std::make_unique<Estado>())
{
    unsigned tabelas = 0;
    const Condicao c = condicao(f, &tabelas);
    // Indexed by the filter's order: 0 emission, 1 entry, 2 number. The index is clamped below, so
    // a value out of range takes the nearest of these.
    static const QString ordens[] = {QStringLiteral("MOV.DTEMISSAO"), QStringLiteral("MOV.DTENTRADA"), QStringLiteral("MOV.NUMERO")};
    // The notes of the filter and their order first, from the movements and only the tables a
    // condition reads (narrow rows, sorted before anything else is joined).
    const QString chaves =
        QStringLiteral("SELECT MOV.ID_MOVIMENTO, ") + ordens[qBound(0, f.ordem, 2)] + QStringLiteral(" AS ORDEM FROM ENS_MOVIMENTO MOV ") +
        ((tabelas & FiltroCliente) ? QStringLiteral("LEFT JOIN CLF_CLIFOR CLF ON CLF.ID_CLIFOR = MOV.ID_CLIFOR ") : QString()) +
        ((tabelas & FiltroNota) ? QStringLiteral("LEFT JOIN ENS_NOTAFISCAL NFI ON NFI.ID_MOVIMENTO = MOV.ID_MOVIMENTO ") : QString()) +
        QStringLiteral("WHERE MOV.CODTIPONOTA IS NOT NULL AND (MOV.STATUS <> 'E' OR MOV.STATUS IS NULL) "
                       "AND MOV.NUMERO <> 'PENDENTE' AND MOV.NUMERO <> 'EXCLUIDO'") +
        c.sql;
    // Then the printed columns of each note as it is read; the documents, condition and CFOP only
    // for the models that print them. Amounts read as binary numbers (some twenty a note).
    m->q = ExecutaSql(dmSYS->SQLConn,
        QStringLiteral("SELECT MOV.ID_MOVIMENTO, MOV.NUMERO, MOV.ID_CLIFOR, NFI.SERIE, MOV.VALORNOTA, MOV.DTEMISSAO, MOV.DTENTRADA, "
                       "MOV.DTFECHAMENTO, ") +
            // A walk-in customer's note is listed under the name typed on the sale.
            (f.imprimeComprador ? QStringLiteral("MOV.COMPRADOR")
                                : QStringLiteral("COALESCE(CLF.NOME, (SELECT CA.NOME FROM ENS_CLIENTEAVULSO CA WHERE CA.ID_MOVIMENTO = MOV.ID_MOVIMENTO))")) +
            QStringLiteral(", MOV.VALORMERCADORIAS, MOV.VALORDESCONTO, NFI.VALORICM, NFI.BASECALCICM, NFI.BASECALCST, NFI.VALORIPI, "
                           "NFI.VALORSEGURO, NFI.VALORFRETE, NFI.VALORFRETEFORANOTA, NFI.VALOROUTRASDESP, NFI.BASECALCULOISS, NFI.VALORST, "
                           "NFI.VALORSTFORANOTA, ") +
            (f.dadosDetalhados ? QStringLiteral("CF.NATUREZA, CF.CFOP, CON.NOME, CLF.PESSOA, JUR.CNPJ, JUR.INSCESTADUAL, FIS.CPF, FIS.RG, ")
                               : QStringLiteral("NULL, NULL, NULL, CLF.PESSOA, NULL, NULL, NULL, NULL, ")) +
            // The lines of every note are read only for a model that prints their quantities.
            (f.quantidadeItens ? QStringLiteral("(SELECT SUM(I.QUANTIDADE) FROM ENS_ITENSMOVIMENTO I WHERE I.ID_MOVIMENTO = MOV.ID_MOVIMENTO)")
                               : QStringLiteral("CAST(NULL AS NUMERIC(15, 4))")) +
            QStringLiteral(" FROM (") + chaves +
            QStringLiteral(") K LEFT JOIN ENS_MOVIMENTO MOV ON MOV.ID_MOVIMENTO = K.ID_MOVIMENTO "
                           "LEFT JOIN CLF_CLIFOR CLF ON CLF.ID_CLIFOR = MOV.ID_CLIFOR "
                           "LEFT JOIN ENS_NOTAFISCAL NFI ON NFI.ID_MOVIMENTO = MOV.ID_MOVIMENTO ") +
            (f.dadosDetalhados ? QStringLiteral("LEFT JOIN CLF_PESSOAJURIDICA JUR ON JUR.ID_CLIFOR = MOV.ID_CLIFOR "
                                                "LEFT JOIN CLF_PESSOAFISICA FIS ON FIS.ID_CLIFOR = MOV.ID_CLIFOR "
                                                "LEFT JOIN GER_CONDICAOPAGAMENTO CON ON CON.CODCONDICAOPAGAMENTO = MOV.CODCONDICAOPAGAMENTO "
                                                "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = NFI.CODCFOP ")
                               : QString()) +
            QStringLiteral("ORDER BY K.ORDEM, K.ID_MOVIMENTO"),
        c.valores, QSql::LowPrecisionDouble);
}

// Defined here because destroying the unique_ptr needs the complete Estado, which the header does
// not have to know.
LeituraNotas::~LeituraNotas() = default;

bool LeituraNotas::terminada() const { return m->terminada; }

// Returns up to `quantas` notes and fewer only at the end. When the count divides evenly, the end
// shows one call later: 2000 notes in batches of 1000 need a third call, which returns nothing and
// sets the flag. A caller that loops until the end must ask for at least one note.
std::vector<Nota> LeituraNotas::proximas(int quantas)
{
    std::vector<Nota> r;
    QSqlQuery& q = m->q;
    while (!m->terminada && int(r.size()) < quantas) {
        if (!q.next()) {
            m->terminada = true;
            // Frees the cursor as soon as the rows run out; the flag keeps later calls from
            // touching the query again.
            q.finish();
            break;
        }
        Nota n;
        n.id = q.value(0).toInt();
        n.numero = q.value(1).toString().trimmed();
        n.idCliFor = q.value(2).toInt();
        n.serie = q.value(3).toString().trimmed();
        n.valorNota = MoedaDe(q.value(4));
        n.emissao = q.value(5).toDate();
        n.entrada = q.value(6).toDate();
        n.fechamento = q.value(7).toDate();
        n.nome = q.value(8).toString();
        n.mercadorias = MoedaDe(q.value(9));
        n.desconto = MoedaDe(q.value(10));
        n.icms = MoedaDe(q.value(11));
        n.baseIcms = MoedaDe(q.value(12));
        n.baseSt = MoedaDe(q.value(13));
        n.ipi = MoedaDe(q.value(14));
        n.seguro = MoedaDe(q.value(15));
        n.frete = MoedaDe(q.value(16));
        n.freteFora = MoedaDe(q.value(17));
        n.outras = MoedaDe(q.value(18));
        n.baseIss = MoedaDe(q.value(19));
        n.st = MoedaDe(q.value(20));
        n.stFora = MoedaDe(q.value(21));
        n.natureza = q.value(22).toString();
        n.cfop = q.value(23).toString().trimmed();
        n.condicao = q.value(24).toString();
        n.pessoa = q.value(25).toString().trimmed();
        // Only J selects the company's CNPJ and state registration. A blank or other value is
        // treated as a person, with CPF and RG.
        const bool juridica = n.pessoa == QLatin1String("J");
        n.documento = (juridica ? q.value(26) : q.value(28)).toString().trimmed();
        n.inscricao = (juridica ? q.value(27) : q.value(29)).toString().trimmed();
        n.quantidadeItens = MoedaDe(q.value(30));
        r.push_back(std::move(n));
    }
    return r;
}

std::vector<Nota> Notas(const Filtro& f)
{
    LeituraNotas leitura(f);
    std::vector<Nota> r;
    while (!leitura.terminada()) {
        std::vector<Nota> pacote = leitura.proximas(1000);
        // The notes are moved, not copied, out of each batch, since the batch is dropped right
        // after.
        r.insert(r.end(), std::make_move_iterator(pacote.begin()), std::make_move_iterator(pacote.end()));
    }
    return r;
}

// Adds up the note totals per CFOP over the whole filter. Notes without a CFOP are kept by the
// left join and gather under an empty code.
std::vector<LinhaCFOP> ResumoCFOP(const Filtro& f)
{
    const Condicao c = condicao(f);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CF.CFOP, CF.NATUREZA, SUM(MOV.VALORNOTA)") + kJuncoes + c.sql +
                                     QStringLiteral(" GROUP BY CF.CFOP, CF.NATUREZA ORDER BY CF.CFOP, CF.NATUREZA"),
                                 c.valores);
    std::vector<LinhaCFOP> r;
    while (q.next()) r.push_back({q.value(0).toString().trimmed(), q.value(1).toString(), MoedaDe(q.value(2))});
    return r;
}

struct Escrita::Estado {
    Modelo modelo;
    Filtro f;
    Contexto ctx;
    // The page object keeps a reference to this list, so both live in the same Estado, which stays
    // at one address behind the unique_ptr of Escrita.
    QStringList linhas;
    PaginaRelacao pg;
    bool completo;
    QString tit, periodo;
    Currency tNota, tProd, tBaseSt, tSt, tBaseIcms, tIcms, tIpi, tServ, tQtdItens;
    std::unique_ptr<ComandoPreparado> comandoItens;   // prepared at the first note that lists its items
    int tipoNcm = 0;

    Estado(Modelo m, Saida saida, const Filtro& filtro, const Contexto& contexto, DocumentoTexto& doc)
        : modelo(m), f(filtro), ctx(contexto), pg(doc, linhas, saida, comprimento(m, saida), contexto.empresa, contexto.hoje),
          completo(m == Modelo::Completo || m == Modelo::CompletoItens)
    {
        tit = titulo(f);
        // The supplier's name goes into the title of the complete models and, further down, into
        // the period line of the three summarised ones. The CFOP model shows it in neither.
        if (completo && !ctx.fornecedor.isEmpty()) tit += QStringLiteral(" - ") + ctx.fornecedor;
        periodo = f.inicio.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") + f.fim.toString(QStringLiteral("dd/MM/yyyy"));
        if ((modelo == Modelo::Resumido || modelo == Modelo::ResumidoOS || modelo == Modelo::ResumidoServico) && !ctx.fornecedor.isEmpty())
            periodo = QStringLiteral("Nome/Razao: ") + ctx.fornecedor + QStringLiteral(" - ") + periodo;
    }

    // Static because the constructor calls it while the members are still being built. The result
    // is the line on which the foot falls, not the full length of the sheet.
    static int comprimento(Modelo m, Saida saida)
    {
        if (saida == Saida::JatoTinta) return 88;
        return m == Modelo::ResumidoCFOP ? 62 : 64;
    }

    // Returns the next free line, with the company line already printed by the caller. The
    // complete models have company, title, blank, period and rule, five lines, so 6; the
    // summarised ones add a heading and one more line, so 8.
    int cabecalho()
    {
        const QString traco132(132, QLatin1Char('-'));
        pg.linha(tit);
        pg.branca();
        pg.linha(periodo);
        switch (modelo) {
        case Modelo::Completo:
        case Modelo::CompletoItens:
            pg.linha(traco132);
            return 6;
        case Modelo::ResumidoCFOP:
            pg.linha(traco132);
            pg.linha(QStringLiteral("Emissao  Dt.Movto Nota         Nome                                 Valor   Mercad.      Icms  Cfop"));
            pg.branca();
            return 8;
        case Modelo::Resumido:
            pg.linha(QString(109, QLatin1Char('-')));
            pg.linha(QStringLiteral("Emissao   Dt.Movto  Nota           Nome                                                  Qt.Total       Valor"));
            pg.linha(QString(109, QLatin1Char('-')));
            return 8;
        case Modelo::ResumidoOS:
            pg.linha(traco132);
            pg.linha(QStringLiteral("Emissao   Dt.Movto  Nota           Nome                                     Valor        NV/OS"));
            pg.linha(traco132);
            return 8;
        case Modelo::ResumidoServico:
            pg.linha(QString(121, QLatin1Char('-')));
            pg.linha(QStringLiteral("Emissao   Dt.Movto  Nota           Nome                                               Vlr.Serviço    Vl.Prod.    Vl.Total"));
            pg.linha(QString(121, QLatin1Char('-')));
            return 8;
        case Modelo::ApenasProdutos:
            break;
        }
        return 8;
    }
};

Escrita::Escrita(Modelo modelo, Saida saida, const Filtro& f, const Contexto& ctx, DocumentoTexto& doc)
    : m(std::make_unique<Estado>(modelo, saida, f, ctx, doc))
{
}

Escrita::~Escrita() = default;

const QStringList& Escrita::linhas() const { return m->linhas; }

void Escrita::nota(const Nota& n)
{
    Estado& e = *m;
    PaginaRelacao& pg = e.pg;
    const auto cabecalho = [&e] { return e.cabecalho(); };
    const QString traco132(132, QLatin1Char('-'));
    const QString ponto132(132, QLatin1Char('.'));
    static const QString cabecalhoItens = QStringLiteral("Codigo Referencia     Descricao                               NCM       Qte     Preco   Pr.Total    Vlr.IPI  "
                                                         "CFOP  Aliq. CST. PIS/CONFIS");
    pg.testa(cabecalho);
    const QString nome = n.nome.trimmed();
    switch (e.modelo) {
    case Modelo::Completo:
    case Modelo::CompletoItens: {
        pg.linha(QStringLiteral("Emissao: ") + data(n.emissao) + QStringLiteral("  Num.: ") + direita(n.numSerie(), 30) +
                 QStringLiteral("  Vlr.Nota: ") + Valor(n.valorNota, 11) + QStringLiteral("  Frete.: ") + Valor(n.frete + n.freteFora, 9) +
                 QStringLiteral("  IPI: ") + Valor(n.ipi, 9) + QStringLiteral("  Serv..: ") + Valor(n.baseIss, 9));
        pg.linha(QStringLiteral("Dt.Mov.: ") + data(n.entrada) + QStringLiteral("  Nome: ") + direita(n.nome, 30) + QStringLiteral("  Vlr.Prod: ") +
                 Valor(n.mercadorias, 11) + QStringLiteral("  Seguro: ") + Valor(n.seguro, 9) + QStringLiteral("  ST.: ") +
                 Valor(n.st + n.stFora, 9) + QStringLiteral("  Desp..: ") + Valor(n.outras, 9));
        // An open note has no closing date, and an invalid date would give an empty string, so
        // eight blanks hold the column. The payment condition is read only when the filter has
        // dadosDetalhados set; the document and CFOP lines below depend on it too.
        pg.linha(QStringLiteral("Fecham.: ") + (n.fechamento.isValid() ? data(n.fechamento) : brancos(8)) + QStringLiteral("  Prz.: ") +
                 direita(n.condicao, 30) + QStringLiteral("  B.Icms..: ") + Valor(n.baseIcms, 11) + QStringLiteral("  Icms..: ") +
                 Valor(n.icms, 9) + brancos(16) + QStringLiteral("  Desc..: ") + Valor(n.desconto, 9));
        const QString doc4 = n.pessoa == QLatin1String("J")
                                 ? QStringLiteral("  CNPJ: ") + direita(FormataMascara(QStringLiteral("99.999.999/9999-99;0;_"), n.documento), 30) +
                                       QStringLiteral("  IE: ") + direita(n.inscricao, 17)
                                 : QStringLiteral("  CPF.: ") + direita(FormataMascara(QStringLiteral("999.999.999-99;0; "), n.documento), 30) +
                                       QStringLiteral("  RG: ") + direita(n.inscricao, 17);
        pg.linha(brancos(17) + doc4 + QStringLiteral("  CFOP..: ") + n.cfop);
        pg.c += 4;
        if (e.modelo == Modelo::Completo) {
            pg.linha(ponto132);
            pg.c += 1;
            break;
        }
        pg.branca();
        pg.linha(cabecalhoItens);
        pg.linha(traco132);
        pg.c += 3;
        // Prepared at the first note that needs it and kept for the run, so the other models never
        // pay for it. The NCM code type is read at the same moment, since only the item query uses
        // it.
        if (!e.comandoItens) {
            e.comandoItens = std::make_unique<ComandoPreparado>(dmSYS->SQLConn, kSqlItensNota);
            e.tipoNcm = PegaParametroInteiro(QStringLiteral("ES_CODIGO_NCM"));
        }
        for (const Item& i : itens(*e.comandoItens, e.tipoNcm, n.id)) {
            // A long note may run over several pages, so the column headings are repeated after
            // each break.
            if (pg.testa(cabecalho)) {
                pg.linha(cabecalhoItens);
                pg.linha(traco132);
                pg.c = 8;
            }
            // The gross price is used only when the caller asks for it and the item has one above
            // zero. The item total follows the price shown: 3 units at 12.50 print 37.50.
            const Currency preco = e.ctx.precoBruto && i.precoBruto > Currency() ? i.precoBruto : i.valor;
            // The id is filled with zeros to five digits and set in six characters, followed by a
            // blank and the reference. The whole is cut to 20, which leaves 13 characters for the
            // reference: id 42 starts as 00042.
            const QString codigo =
                direita(direita(QString::number(i.idMercadoria).rightJustified(5, QLatin1Char('0')), 6) + QLatin1Char(' ') + direita(i.codigoPadrao, 20), 20);
            pg.linha(codigo + QStringLiteral("  ") + direita(i.descricao, 37) + QLatin1Char(' ') + direita(i.ncm, 8) + QStringLiteral("  ") +
                     FormataFloat(QStringLiteral("##0.00"), i.quantidade).rightJustified(7) + QLatin1Char(' ') +
                     FormataFloat(QStringLiteral("###0.00"), preco).rightJustified(9) + QLatin1Char(' ') + Valor(i.quantidade * preco, 10) +
                     QLatin1Char(' ') + Valor(i.ipi, 10) + QStringLiteral("  ") + direita(i.cfop, 4) + QStringLiteral("  ") + direita(i.aliquota, 4) +
                     QStringLiteral("  ") + direita(i.cst, 3) + QStringLiteral("  ") + direita(i.pis, 2) + QStringLiteral("  ") + direita(i.cofins, 2));
            pg.c += 1;
            // Counted only here, so the item quantity in the closing totals has a value only for
            // the model that lists items.
            e.tQtdItens += i.quantidade;
        }
        pg.linha(ponto132);
        pg.branca();
        pg.c += 2;
        break;
    }
    case Modelo::ResumidoCFOP:
        // The last column prints the nature of the operation, not the code, and depends on
        // dadosDetalhados in the filter; the codes come with the summary at the end.
        pg.linha(data(n.emissao) + QLatin1Char(' ') + data(n.entrada) + QLatin1Char(' ') + direita(n.numSerie(), 12) + QLatin1Char(' ') +
                 direita(n.nome, 30) + QLatin1Char(' ') + Valor(n.valorNota, 11) + QLatin1Char(' ') + Valor(n.mercadorias, 9) + QLatin1Char(' ') +
                 Valor(n.icms, 9) + QStringLiteral("  ") + direita(n.natureza, 35));
        pg.branca();
        pg.c += 2;
        break;
    case Modelo::Resumido:
        // The quantity is read only when the filter has quantidadeItens set, so a run of this
        // model needs that option on. Each note takes two lines, counting the blank one.
        pg.linha(data(n.emissao) + QStringLiteral("  ") + data(n.entrada) + QStringLiteral("  ") + direita(n.numSerie(), 14) + QLatin1Char(' ') +
                 direita(nome, 50) + QLatin1Char(' ') + Valor(n.quantidadeItens, 11) + QLatin1Char(' ') + Valor(n.valorNota, 11));
        pg.branca();
        pg.c += 2;
        break;
    case Modelo::ResumidoOS:
        // The order numbers cost one more query for each note printed, and the joined list is cut
        // at 41 characters.
        pg.linha(data(n.emissao) + QStringLiteral("  ") + data(n.entrada) + QStringLiteral("  ") + direita(n.numSerie(), 14) + QLatin1Char(' ') +
                 direita(nome, 40) + QLatin1Char(' ') + Valor(n.valorNota, 11) + QLatin1Char(' ') + direita(ordensDeServico(n.id), 41));
        pg.branca();
        pg.c += 2;
        break;
    case Modelo::ResumidoServico:
        pg.linha(data(n.emissao) + QStringLiteral("  ") + data(n.entrada) + QStringLiteral("  ") + direita(n.numSerie(), 14) + QLatin1Char(' ') +
                 direita(nome, 50) + QLatin1Char(' ') + Valor(n.baseIss, 11) + QLatin1Char(' ') + Valor(n.mercadorias, 11) + QLatin1Char(' ') +
                 Valor(n.valorNota, 11));
        pg.branca();
        pg.c += 2;
        break;
    // No note block is written for this model, but the page check above and the sums below still
    // run.
    case Modelo::ApenasProdutos:
        break;
    }
    // The sums are kept for every model, and `termina` picks those its model prints. Tax
    // substitution inside and outside the note is added together, as in the printed ST column.
    e.tNota += n.valorNota;
    e.tProd += n.mercadorias;
    e.tBaseSt += n.baseSt;
    e.tSt += n.st + n.stFora;
    e.tBaseIcms += n.baseIcms;
    e.tIcms += n.icms;
    e.tIpi += n.ipi;
    e.tServ += n.baseIss;
}

void Escrita::termina()
{
    Estado& e = *m;
    PaginaRelacao& pg = e.pg;
    const Modelo modelo = e.modelo;
    // Totals are printed only when the notes add up to more than zero, so an empty period ends
    // without a totals line.
    const bool comTotais = e.tNota > Currency();
    if (e.completo && comTotais) {
        pg.linha(QStringLiteral("Total Notas....:") + Valor(e.tNota, 11) + QStringLiteral("  Total Produtos:") + Valor(e.tProd, 11) +
                 QStringLiteral("  Total Base ST:") + Valor(e.tBaseSt, 11) + QStringLiteral("  Total ST:") + Valor(e.tSt, 11));
        pg.linha(QStringLiteral("Total Base ICMS:") + Valor(e.tBaseIcms, 11) + QStringLiteral("  Total ICMS....:") + Valor(e.tIcms, 11) +
                 QStringLiteral("  Total IPI....:") + Valor(e.tIpi, 11) + QStringLiteral("  ") +
                 (modelo == Modelo::CompletoItens ? QStringLiteral("Qt.Itens: ") + moeda(e.tQtdItens) : QString()));
    }
    if (modelo == Modelo::ResumidoCFOP) {
        if (comTotais)
            pg.linha(QStringLiteral("Total das Notas: ") + moeda(e.tNota) + brancos(10) + QStringLiteral("Total das Mercadorias: ") + moeda(e.tProd) +
                     brancos(10) + QStringLiteral("Total ICMS: ") + moeda(e.tIcms));
        // The summary is read from the database again with the same filter instead of being added
        // up from the notes printed. It does not depend on the totals test, so it can appear
        // without a totals line.
        const std::vector<LinhaCFOP> cfops = ResumoCFOP(e.f);
        if (!cfops.empty()) {
            pg.branca();
            pg.branca();
            for (const LinhaCFOP& l : cfops) {
                pg.linha(direita(l.cfop, 4) + QStringLiteral("  ") + direita(l.natureza, 50) + QLatin1Char(' ') + Valor(l.valor, 11));
                pg.branca();
            }
        }
    }
    if ((modelo == Modelo::Resumido || modelo == Modelo::ResumidoOS) && comTotais) pg.linha(QStringLiteral("Total das Notas: ") + moeda(e.tNota));
    if (modelo == Modelo::ResumidoServico && comTotais)
        pg.linha(QStringLiteral("Total das Notas: ") + moeda(e.tNota) + brancos(4) + QStringLiteral("Total Serviços: ") + moeda(e.tServ) + brancos(4) +
                 QStringLiteral("Total Produtos: ") + moeda(e.tProd));
}

// Runs the whole sequence over notes already in memory. The lines are returned as a copy, because
// the list they come from is destroyed with `escrita` on return.
QStringList Escreve(Modelo modelo, Saida saida, const Filtro& f, const Contexto& ctx, const std::vector<Nota>& notas, DocumentoTexto& doc)
{
    Escrita escrita(modelo, saida, f, ctx, doc);
    for (const Nota& n : notas) escrita.nota(n);
    escrita.termina();
    return escrita.linhas();
}

std::vector<ItemProduto> Produtos(const Filtro& f, int codPis, int codCofins)
{
    std::vector<ItemProduto> r;
    if (f.notas == 1) return r;   // loans: no movement type of their own
    // Only the kind of listing and the period are taken from the filter, and the period always
    // goes by emission date. The inner joins leave out items without a product or without an NCM
    // code, and a product with two such codes gives two rows.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT P.CODIGO_PADRAO, N.CODIGO, P.DESCRICAO, P.CODPIS, P.CODCOFINS, M.NUMERO, M.DTEMISSAO, I.CODCST, "
                       "I.QUANTIDADE, I.VALORMERCADORIA, I.VALORTOTAL "
                       "FROM ENS_ITENSMOVIMENTO I JOIN VW_MERCADORIA_CODIGO_PADRAO P ON P.CODIGO = I.ID_MERCADORIA "
                       "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = I.ID_MOVIMENTO "
                       "JOIN EST_CODIGOMERCADORIA N ON N.ID_MERCADORIA = I.ID_MERCADORIA "
                       "WHERE M.TIPO = ? AND M.STATUS IS NULL AND N.CODTIPOCODIGOMERCADORIA = ? AND M.DTEMISSAO BETWEEN ? AND ? "
                       "AND P.CODPIS = ? AND P.CODCOFINS = ? ORDER BY M.DTEMISSAO"),
        {f.notas == 2 ? QStringLiteral("5") : QStringLiteral("1"), PegaParametro(QStringLiteral("ES_CODIGO_NCM")).Inteiro(), f.inicio, f.fim,
         codPis, codCofins});
    const auto texto = [&](int i) { return q.value(i).toString().trimmed(); };
    while (q.next()) {
        ItemProduto i;
        i.codigo = texto(0);
        i.ncm = texto(1);
        i.descricao = texto(2);
        i.codPis = texto(3);
        i.codCofins = texto(4);
        i.numero = texto(5);
        i.emissao = q.value(6).toDate();
        i.cst = texto(7);
        i.quantidade = MoedaDe(q.value(8));
        i.valorUnitario = MoedaDe(q.value(9));
        i.valorTotal = MoedaDe(q.value(10));
        r.push_back(i);
    }
    return r;
}

// Every field is followed by a semicolon, the last one too, so a line ends in the date and a
// semicolon, as in 05/03/2026; and has eight fields. Quantity and amounts are not part of it.
QString LinhaExportacao(const ItemProduto& i)
{
    QString s;
    for (const QString& c : {i.codigo, i.ncm, i.descricao, i.codPis, i.codCofins, i.cst, i.numero, i.emissao.toString(QStringLiteral("dd/MM/yyyy"))})
        s += c + QLatin1Char(';');
    return s;
}

} // namespace RelatorioNotas
