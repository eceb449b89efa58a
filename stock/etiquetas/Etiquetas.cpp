/*
 * Keeps the batch of labels waiting to be printed, held in EST_ETIQUETAMERCADORIA as quantities
 * per product and grade, and turns it into rows for the label layouts. Adiciona and LancaNota fill
 * the batch, LeLote reads it with names and references, and MontaLinhas joins those items with
 * prices, codes and settings. ImpressasDe then tells how many labels the rows stand for, and
 * Elimina takes that number off the batch. MontaLinhas reads its product data through the batch
 * table as it stands at that moment, so it has to run before Elimina removes the rows. Every write
 * to the batch goes through ComRepeticao.
 */
#include "stock/etiquetas/Etiquetas.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/data/Conflito.h"
#include "platform/data/Transacao.h"
#include "stock/dmEST.h"

#include <QHash>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <cmath>
#include <map>

namespace Etiquetas {
namespace {

// Another workstation wrote the same row at the same moment: the whole step is tried again.
template <class F>
void ComRepeticao(F&& passo)
{
    // The step may run up to 50 times, so it must open its own transaction and change nothing
    // outside the database that a second run would count twice. Any other exception, or the 50th
    // failure, goes on to the caller.
    for (int tentativa = 1;; ++tentativa) {
        try {
            passo();
            return;
        } catch (const std::exception& e) {
            const QString m = QString::fromUtf8(e.what()).toLower();
            // A duplicate key is worth another try: two workstations can both find no row and both
            // insert it. The loser's next run finds the row the winner committed and updates it
            // instead.
            const bool duplicada = m.contains(QLatin1String("primary or unique key"));
            if ((!ConflitoDeGravacao(e) && !duplicada) || tentativa >= 50) throw;
            // The wait grows from 15 ms after the first failure to 105 ms from the tenth on.
            QThread::msleep(unsigned(5 + 10 * std::min(tentativa, 10)));   // let the other commit
        }
    }
}

// Used inside IN (...) by the statements below, which keeps them to the products in the batch
// without binding a list of ids.
const QString SqlLote = QStringLiteral("SELECT ID_MERCADORIA FROM EST_ETIQUETAMERCADORIA");

} // namespace

// --- batch -------------------------------------------------------------------------------------------

void Adiciona(int idMercadoria, int grade, int quantidade)
{
    // A product id is required, while a grade of zero or less falls back to grade 1, the same one
    // LancaNota uses when it does not work by grade.
    if (idMercadoria <= 0) throw RecusaEtiqueta(QStringLiteral("Informe a mercadoria."));
    if (grade <= 0) grade = 1;
    ComRepeticao([&] {
        Transacao t(dmSYS->SQLConn);
        // The sum is done by the database, so an amount another workstation has just added is not
        // overwritten. A null quantity counts as 0: null plus 3 gives 3.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("UPDATE EST_ETIQUETAMERCADORIA SET QUANTIDADE = COALESCE(QUANTIDADE, 0) + ? "
                                                    "WHERE ID_MERCADORIA = ? AND CODGRADE = ?"),
                                     {quantidade, idMercadoria, grade});
        // No row was touched, so the product and grade are not in the batch yet. The insert has to
        // come after the update for this test to mean anything.
        if (q.numRowsAffected() <= 0)
            dmSYS->Executa(QStringLiteral("INSERT INTO EST_ETIQUETAMERCADORIA (ID_MERCADORIA, CODGRADE, QUANTIDADE) VALUES (?, ?, ?)"),
                           {idMercadoria, grade, quantidade});
        // The commit belongs to the repeated step, so a conflict that only shows here is tried
        // again as well.
        t.commit();
    });
}

std::vector<ItemLote> LeLote()
{
    const TdmEST::ConfiguracaoEtiqueta config = TdmEST::ConfiguracaoEtiqueta::le();
    QHash<int, QString> padrao;
    {
        // The codes of the standard type come in the order of CODMERCADORIA and only the first one
        // of each product is kept, so the sort order decides which code is printed.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA, CODIGO FROM EST_CODIGOMERCADORIA "
                                                    "WHERE CODTIPOCODIGOMERCADORIA = ? AND ID_MERCADORIA IN (") +
                                         SqlLote + QStringLiteral(") ORDER BY ID_MERCADORIA, CODMERCADORIA"),
                                     {config.tipoPadrao});
        while (q.next())
            if (!padrao.contains(q.value(0).toInt())) padrao.insert(q.value(0).toInt(), q.value(1).toString());
    }
    std::vector<ItemLote> lote;
    // Left joins keep a batch row whose product or grade is not found; its description or grade
    // name is then empty, and the row can still be seen and removed.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT E.ID_MERCADORIA, E.CODGRADE, E.QUANTIDADE, M.DESCRICAO, G.NOME "
                                                "FROM EST_ETIQUETAMERCADORIA E "
                                                "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = E.ID_MERCADORIA "
                                                "LEFT JOIN EST_GRADE G ON G.CODGRADE = E.CODGRADE "
                                                "ORDER BY E.ID_MERCADORIA, E.CODGRADE"));
    while (q.next()) {
        ItemLote i;
        i.id = q.value(0).toInt();
        i.grade = q.value(1).toInt();
        i.quantidade = q.value(2).toInt();
        i.descricao = q.value(3).toString();
        i.nomeGrade = q.value(4).toString().trimmed();
        const QStringList refs = ReferenciasEtiqueta(config, i.id, i.grade, i.nomeGrade);
        // value() returns an empty text when the list is shorter, where an index would run past
        // its end.
        i.referencia1 = refs.value(0);
        i.referencia2 = refs.value(1);
        // Holds the product's first code of the standard type (ES_COD_PADRAO), empty when it has
        // none. MontaLinhas may use it as the first reference too.
        i.fabricante = padrao.value(i.id);
        lote.push_back(std::move(i));
    }
    return lote;
}

void Exclui(int idMercadoria, int grade)
{
    ComRepeticao([&] {
        // Deleting a row that is no longer there changes nothing, so repeating this statement does
        // no harm.
        dmSYS->Executa(QStringLiteral("DELETE FROM EST_ETIQUETAMERCADORIA WHERE ID_MERCADORIA = ? AND CODGRADE = ?"),
                       {idMercadoria, grade});
    });
}

void Esvazia()
{
    ComRepeticao([] { dmSYS->Executa(QStringLiteral("DELETE FROM EST_ETIQUETAMERCADORIA")); });
}

void Elimina(const std::vector<Impressas>& impressas)
{
    // Adds up the printed labels by product and grade, so each batch row is written once: three
    // entries of 1 for the same pair become a single 3. It is filled outside the repeated step and
    // only read inside it. Entries of zero or less are left out.
    std::map<std::pair<int, int>, int> porLinha;
    for (const Impressas& i : impressas)
        if (i.quantidade > 0) porLinha[{i.id, i.grade}] += i.quantidade;
    if (porLinha.empty()) return;
    ComRepeticao([&] {
        Transacao t(dmSYS->SQLConn);
        for (const auto& [chave, quantidade] : porLinha) {
            // Subtracts in the database instead of storing a computed number, so labels added to
            // the row since it was printed stay in the batch. With 5 in the row and 3 printed, 2
            // remain.
            dmSYS->Executa(QStringLiteral("UPDATE EST_ETIQUETAMERCADORIA SET QUANTIDADE = COALESCE(QUANTIDADE, 0) - ? "
                                          "WHERE ID_MERCADORIA = ? AND CODGRADE = ?"),
                           {quantidade, chave.first, chave.second});
            // Looks at the quantity just lowered in the same transaction, so a row that reached
            // zero or below disappears together with the subtraction.
            dmSYS->Executa(QStringLiteral("DELETE FROM EST_ETIQUETAMERCADORIA WHERE ID_MERCADORIA = ? AND CODGRADE = ? "
                                          "AND COALESCE(QUANTIDADE, 0) <= 0"),
                           {chave.first, chave.second});
        }
        t.commit();
    });
}

void LancaNota(const std::vector<ItemNota>& itens, int sinal, bool porGrade)
{
    // sinal gives the direction: 1 puts the items of the note into the batch, -1 takes them out.
    // Any other value, or a note without items, does nothing.
    if (itens.empty() || (sinal != 1 && sinal != -1)) return;
    ComRepeticao([&] {
        Transacao t(dmSYS->SQLConn);
        for (const ItemNota& i : itens) {
            // Labels are whole, so the fraction is dropped before the sign is applied: 2.7 with
            // sinal -1 gives -2.
            const int quantidade = int(std::trunc(i.quantidade)) * sinal;
            // By grade, the exact row of the item is read. Otherwise the product's row with the
            // lowest grade is taken, whatever that grade is. An item repeated in the note reads
            // what the earlier one wrote, as both share the transaction.
            QSqlQuery e = porGrade ? dmSYS->Executa(QStringLiteral("SELECT CODGRADE, QUANTIDADE FROM EST_ETIQUETAMERCADORIA "
                                                                   "WHERE ID_MERCADORIA = ? AND CODGRADE = ?"),
                                                    {i.id, i.grade})
                                   : dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODGRADE, QUANTIDADE FROM EST_ETIQUETAMERCADORIA "
                                                                   "WHERE ID_MERCADORIA = ? ORDER BY CODGRADE"),
                                                    {i.id});
            if (e.next()) {
                const int codGrade = e.value(0).toInt();
                // The new quantity is computed here from the value just read, so the read must
                // stay inside the repeated step. A row of 5 with -2 is set to 3; with -5 it would
                // reach 0 and be deleted.
                const int nova = e.value(1).toInt() + quantidade;
                if (nova <= 0)
                    dmSYS->Executa(QStringLiteral("DELETE FROM EST_ETIQUETAMERCADORIA WHERE ID_MERCADORIA = ? AND CODGRADE = ?"),
                                   {i.id, codGrade});
                else
                    dmSYS->Executa(QStringLiteral("UPDATE EST_ETIQUETAMERCADORIA SET QUANTIDADE = ? WHERE ID_MERCADORIA = ? AND CODGRADE = ?"),
                                   {nova, i.id, codGrade});
            } else if (sinal > 0) {
                // Only an entry creates a row. Taking out an item that is not in the batch leaves
                // the batch as it is.
                dmSYS->Executa(QStringLiteral("INSERT INTO EST_ETIQUETAMERCADORIA (ID_MERCADORIA, QUANTIDADE, CODGRADE) VALUES (?, ?, ?)"),
                               {i.id, quantidade, porGrade ? i.grade : 1});
            }
        }
        t.commit();
    });
}

// --- settings ------------------------------------------------------------------------------------------

Configuracao Configuracao::le()
{
    // Every EM_, GE_, VE_ and ES_ name read below is in this list, so a new setting needs its name
    // here as well as its own line further down.
    const ParametrosLidos p(
        {QStringLiteral("EM_PORTA_ETIQMERC"), QStringLiteral("EM_IMP_TERMICA"), QStringLiteral("EM_MOD_MATRIC_ETIQ"),
         QStringLiteral("EM_TAMANHO_ETIQMERC"), QStringLiteral("EM_LINHAS_ETIQMERC"), QStringLiteral("EM_COLUNAS_ETIQMERC"),
         QStringLiteral("EM_COLUNA_ETIQMERC"), QStringLiteral("EM_BARRA_ETIQMERC"), QStringLiteral("EM_ESPACO_ETIQMERC"),
         QStringLiteral("EM_REMOVER_BARRA"), QStringLiteral("EM_MARGEM_ESQUERDA"), QStringLiteral("EM_MARGEM_DIREITA"),
         QStringLiteral("EM_MARGEM_SUPERIOR"), QStringLiteral("EM_MARGEM_INFERIOR"), QStringLiteral("EM_PRECO1_ETIQMERC"),
         QStringLiteral("EM_PRECO2_ETIQMERC"), QStringLiteral("EM_DESCPRECO1_ETIQ"), QStringLiteral("EM_DESCPRECO2_ETIQ"),
         QStringLiteral("EM_VALOR_ETIQMERC"), QStringLiteral("EM_PROMOCIONAL"), QStringLiteral("EM_TIPO_PRECO_ETIQUE"),
         QStringLiteral("EM_MINIMO_PRZ"), QStringLiteral("EM_CODCUSTO_ETIQMERC"), QStringLiteral("EM_CHAVECUSTO_ETIQ"),
         QStringLiteral("EM_CODFAB_ETIQMERC"), QStringLiteral("EM_TIPOCOD_38X20"), QStringLiteral("EM_CODIGO_REF2"),
         QStringLiteral("EM_TIPO_COD_ORIGINAL"), QStringLiteral("GE_TRABALHA_GRADE"), QStringLiteral("GE_MASCARA_GRADE"),
         QStringLiteral("VE_GRADE_ALFA"), QStringLiteral("GE_MASCARA_CODIGO"), QStringLiteral("ES_COD_PADRAO"),
         QStringLiteral("EM_DIMENSAO_TERM"), QStringLiteral("EM_ESPACO_TERM"), QStringLiteral("EM_ESQUERDA_TERM"),
         QStringLiteral("EM_TOPO_TERM"), QStringLiteral("EM_TEMP_ARGOX"), QStringLiteral("EM_CONDICAO_TERM"),
         QStringLiteral("EM_ESPECIE_TERM"), QStringLiteral("EM_DESCRICAO_TERM"), QStringLiteral("EM_PERGUNTAR"),
         QStringLiteral("EM_PRECO_DESC"), QStringLiteral("EM_LINHA1"), QStringLiteral("EM_CODBARRA_1"),
         QStringLiteral("VE_CODIGO_PREFERIDO"), QStringLiteral("EM_ALTURA_BIXOLON")});
    Configuracao c;
    c.porta = p[QStringLiteral("EM_PORTA_ETIQMERC")].Texto().trimmed();
    c.termica = p.Inteiro(QStringLiteral("EM_IMP_TERMICA"));
    c.matricial = p.Inteiro(QStringLiteral("EM_MOD_MATRIC_ETIQ"));
    c.tamanho = p.Inteiro(QStringLiteral("EM_TAMANHO_ETIQMERC"));
    c.linhas = p.Inteiro(QStringLiteral("EM_LINHAS_ETIQMERC"));
    c.colunasFolha = p.Inteiro(QStringLiteral("EM_COLUNAS_ETIQMERC"));
    // This key differs from the one above by a single letter. PosicoesEmBranco uses this number
    // for the layouts that are not sheets.
    c.colunasPorta = p.Inteiro(QStringLiteral("EM_COLUNA_ETIQMERC"));
    c.barra = p.Inteiro(QStringLiteral("EM_BARRA_ETIQMERC"));
    c.espaco = p.Inteiro(QStringLiteral("EM_ESPACO_ETIQMERC"));
    c.removerBarra = p[QStringLiteral("EM_REMOVER_BARRA")].Ligado();
    auto numero = [&](const char* chave) {
        return Currency::deTextoOuZero(p[QLatin1String(chave)].Texto().trimmed()).toDouble();
    };
    c.margemEsquerda = numero("EM_MARGEM_ESQUERDA");
    c.margemDireita = numero("EM_MARGEM_DIREITA");
    c.margemSuperior = numero("EM_MARGEM_SUPERIOR");
    c.margemInferior = numero("EM_MARGEM_INFERIOR");
    c.condicao1 = p.Inteiro(QStringLiteral("EM_PRECO1_ETIQMERC"));
    c.condicao2 = p.Inteiro(QStringLiteral("EM_PRECO2_ETIQMERC"));
    // Not trimmed here, unlike the port: MontaLinhas puts this text directly before the price, so
    // a space at its end separates the two.
    c.descPreco1 = p[QStringLiteral("EM_DESCPRECO1_ETIQ")].Texto();
    c.descPreco2 = p[QStringLiteral("EM_DESCPRECO2_ETIQ")].Texto();
    c.valorEtiqueta = p.Inteiro(QStringLiteral("EM_VALOR_ETIQMERC"));
    c.promocional = p[QStringLiteral("EM_PROMOCIONAL")].Ligado();
    c.tipoPrecoPromocional = p.Inteiro(QStringLiteral("EM_TIPO_PRECO_ETIQUE"));
    c.minimoPrazo = Currency::deTextoOuZero(p[QStringLiteral("EM_MINIMO_PRZ")].Texto().trimmed());
    c.codificaCusto = p[QStringLiteral("EM_CODCUSTO_ETIQMERC")].Ligado();
    // Also left untrimmed. MontaLinhas accepts the key only with exactly 10 characters, and a
    // space counts as one of them.
    c.chaveCusto = p[QStringLiteral("EM_CHAVECUSTO_ETIQ")].Texto();
    c.codFabricante = p[QStringLiteral("EM_CODFAB_ETIQMERC")].Ligado();
    c.tipoCod38x20 = p.Inteiro(QStringLiteral("EM_TIPOCOD_38X20"));
    c.codigoRef2 = p.Inteiro(QStringLiteral("EM_CODIGO_REF2"));
    c.tipoCodOriginal = p.Inteiro(QStringLiteral("EM_TIPO_COD_ORIGINAL"));
    c.trabalhaGrade = p[QStringLiteral("GE_TRABALHA_GRADE")].Ligado();
    c.mascaraGrade = p[QStringLiteral("GE_MASCARA_GRADE")].Texto();
    c.gradeAlfa = p[QStringLiteral("VE_GRADE_ALFA")].Ligado();
    c.mascaraCodigo = p[QStringLiteral("GE_MASCARA_CODIGO")].Texto();
    c.tipoPadrao = p.Inteiro(QStringLiteral("ES_COD_PADRAO"));
    c.dimensao = p[QStringLiteral("EM_DIMENSAO_TERM")].Texto().trimmed();
    c.espacoTermica = p[QStringLiteral("EM_ESPACO_TERM")].Texto().trimmed();
    c.esquerda = p.Inteiro(QStringLiteral("EM_ESQUERDA_TERM"));
    c.topo = p.Inteiro(QStringLiteral("EM_TOPO_TERM"));
    c.temperaturaArgox = p.Inteiro(QStringLiteral("EM_TEMP_ARGOX"));
    c.condicaoTerm = p[QStringLiteral("EM_CONDICAO_TERM")].Texto();
    c.especieTerm = p[QStringLiteral("EM_ESPECIE_TERM")].Texto();
    c.descricaoTerm = p[QStringLiteral("EM_DESCRICAO_TERM")].Texto();
    c.perguntar = p[QStringLiteral("EM_PERGUNTAR")].Ligado();
    c.precoDesc = p.Inteiro(QStringLiteral("EM_PRECO_DESC"));
    c.linha1 = p[QStringLiteral("EM_LINHA1")].Texto();
    c.codBarra1 = p.Inteiro(QStringLiteral("EM_CODBARRA_1"));
    c.codigoPreferido = p.Inteiro(QStringLiteral("VE_CODIGO_PREFERIDO"));
    c.alturaBixolon = p[QStringLiteral("EM_ALTURA_BIXOLON")].Texto().trimmed();
    // The line of business is compared in capitals and by part of the text, so the word may stand
    // anywhere in it.
    c.consignada = PegaRamoAtividade().toUpper().contains(QStringLiteral("CONSIGNADA"));
    return c;
}

// --- print rows --------------------------------------------------------------------------------------

int PosicoesEmBranco(const Configuracao& c, int linha, int coluna)
{
    // Turns the starting row and column, both counted from 1, into the number of positions to
    // leave blank. Values below 1 mean the first position.
    linha = std::max(linha, 1);
    coluna = std::max(coluna, 1);
    // Sheets are filled down each column: with 11 rows, row 3 of column 2 skips 1 * 11 + 2 = 13
    // positions.
    if (c.folha()) return (coluna - 1) * std::max(c.linhas, 0) + (linha - 1);
    // The other layouts are filled along each row: with 3 columns, row 3 and column 2 skip 2 * 3 +
    // 1 = 7 positions.
    return (linha - 1) * std::max(c.colunasPorta, 0) + (coluna - 1);
}

namespace {

// taxa is a percentage put on top of the price; PrecoNaCondicao divides only from 2 instalments
// up.
struct Condicao {
    int parcelas = 1;
    Currency taxa;
};

struct Produto {
    bool ativo = false;
    Currency venda, custo;
    QString aplicacao, local, remarcacao;
    QHash<int, QStringList> codigos;          // by code type, in their order
    QHash<int, Currency> menorPorCondicao;    // lowest price per payment condition
    QHash<int, Currency> menorPorTipo;        // lowest price per price type
    Currency primeiroPreco;                   // price of the price type first by name
};

// Everything the rows read of the products in the batch, in four statements whatever its size.
QHash<int, Produto> LeProdutos()
{
    QHash<int, Produto> produtos;
    // A null ATIVO counts as active. A product left out here still gets an entry from the
    // statements below, with its codes and price rows but a sale price and cost of zero.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.ID_MERCADORIA, M.PRECOVENDA, M.PRECOCUSTO, M.APLICACAO, M.LOCALIZACAO, "
                                                "M.DTREMARCACAOCUSTO FROM EST_MERCADORIA M "
                                                "WHERE (M.ATIVO IS NULL OR M.ATIVO = 1) AND M.ID_MERCADORIA IN (") +
                                 SqlLote + QStringLiteral(")"));
    while (q.next()) {
        Produto& p = produtos[q.value(0).toInt()];
        p.ativo = true;
        p.venda = Currency::deTextoOuZero(q.value(1).toString());
        p.custo = Currency::deTextoOuZero(q.value(2).toString());
        p.aplicacao = q.value(3).toString();
        p.local = q.value(4).toString();
        const QDate d = q.value(5).toDate();
        if (d.isValid()) p.remarcacao = d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO FROM EST_CODIGOMERCADORIA "
                                      "WHERE ID_MERCADORIA IN (") +
                       SqlLote + QStringLiteral(") ORDER BY ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODMERCADORIA"));
    while (q.next()) produtos[q.value(0).toInt()].codigos[q.value(1).toInt()] << q.value(2).toString();
    // Sorting by product, then price type name, then price makes the first row of each product the
    // cheapest of its first type by name. The loop below depends on this order.
    q = dmSYS->Executa(QStringLiteral("SELECT PM.ID_MERCADORIA, PM.CODCONDICAOPAGAMENTO, PM.CODTIPOPRECO, PM.PRECO, TP.NOME "
                                      "FROM EST_PRECOMERCADORIA PM LEFT JOIN EST_TIPOPRECO TP ON TP.CODTIPOPRECO = PM.CODTIPOPRECO "
                                      "WHERE PM.ID_MERCADORIA IN (") +
                       SqlLote + QStringLiteral(") ORDER BY PM.ID_MERCADORIA, TP.NOME, PM.PRECO"));
    int anterior = 0;
    while (q.next()) {
        const int id = q.value(0).toInt();
        Produto& p = produtos[id];
        const Currency preco = Currency::deTextoOuZero(q.value(3).toString());
        // A change of id marks a product's first row. Starting from 0 works because Adiciona
        // refuses ids of zero or less.
        if (id != anterior) p.primeiroPreco = preco;
        anterior = id;
        const int cond = q.value(1).toInt(), tipo = q.value(2).toInt();
        // The contains test comes first because a missing key would read as a price of zero, and
        // no real price would be lower. Prices 12 and 10 for one condition leave 10.
        if (!p.menorPorCondicao.contains(cond) || preco < p.menorPorCondicao[cond]) p.menorPorCondicao[cond] = preco;
        if (!p.menorPorTipo.contains(tipo) || preco < p.menorPorTipo[tipo]) p.menorPorTipo[tipo] = preco;
    }
    return produtos;
}

QHash<int, Condicao> LeCondicoes()
{
    QHash<int, Condicao> condicoes;
    // Only conditions of type V or A are loaded. MontaLinhas prints no price for a condition that
    // is missing from this map.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCONDICAOPAGAMENTO, PARCELAS, TAXA FROM GER_CONDICAOPAGAMENTO "
                                                "WHERE TIPO = 'V' OR TIPO = 'A'"));
    while (q.next())
        condicoes.insert(q.value(0).toInt(), {q.value(1).toInt(), Currency::deTextoOuZero(q.value(2).toString())});
    return condicoes;
}

// total is the full price in the condition, valor the amount the label shows; they differ only
// when the price is split into instalments.
struct Preco {
    Currency valor, total;
};

// The price of a product in a payment condition: the sale price (or the promotional one) with the
// condition's rate, unless the product has a price of its own for the condition; divided into the
// condition's instalments when the labels show the instalment value.
Preco PrecoNaCondicao(const Configuracao& c, const Produto& p, const Condicao& cond, int codigo, bool promocional)
{
    Currency base = p.venda;
    if (promocional) base = p.menorPorTipo.value(c.tipoPrecoPromocional);
    // A sale price of 100.00 with a rate of 5 becomes 105.00. This must come before the next step,
    // since a price of the product's own is taken without the rate.
    if (cond.taxa != Currency() && base > Currency()) base = base + base * cond.taxa / Currency(100);
    const Currency proprio = p.menorPorCondicao.value(codigo);
    // The product's own price replaces the promotional one too. Zero, which is also what a missing
    // entry gives, means it has none.
    if (proprio > Currency()) base = proprio;
    Preco r;
    r.total = base;
    // total was stored before this division: 105.00 in 3 instalments keeps total 105.00 and shows
    // 35.00.
    if (c.valorEtiqueta == 2 && cond.parcelas >= 2) base = base / cond.parcelas;
    r.valor = base;
    return r;
}

} // namespace

std::vector<LinhaEtiqueta> MontaLinhas(const Configuracao& c, const std::vector<ItemLote>& lote, int brancas)
{
    std::vector<LinhaEtiqueta> linhas;
    // The blank positions come first, as default rows, so the first product label lands on the
    // chosen position. branca tells them from product rows, where it is set to false.
    linhas.resize(size_t(std::max(brancas, 0)));
    const QHash<int, Produto> produtos = LeProdutos();
    const QHash<int, Condicao> condicoes = LeCondicoes();
    // These three layouts get a single row per batch item, which carries the quantity; the others
    // get one row per label. A quantity of 5 gives one row here and five elsewhere.
    const bool umaPorLinha = c.termica == 2 || c.termica == 10 || c.termica == 17;
    // CodificaCusto needs one key character for each of the ten digits; with a key of another
    // length the cost is left off the labels.
    const bool custoValido = c.codificaCusto && c.chaveCusto.size() == 10;
    for (const ItemLote& item : lote) {
        const int vezes = item.quantidade <= 0 ? 0 : (umaPorLinha ? 1 : item.quantidade);
        if (vezes == 0) continue;
        const Produto p = produtos.value(item.id);
        LinhaEtiqueta l;
        l.branca = false;
        l.id = item.id;
        l.grade = item.grade;
        l.nomeGrade = item.nomeGrade;
        l.referencia1 = c.tipoCod38x20 == 2 ? item.fabricante : item.referencia1;
        l.referencia2 = item.referencia2.toUpper();
        // A chosen code type replaces the grade reference even when the product has no such code,
        // and the second reference is then empty.
        if (c.codigoRef2 > 0) {
            l.codigoRef2 = p.codigos.value(c.codigoRef2).value(0);
            l.referencia2 = l.codigoRef2.toUpper();
        }
        l.descricao = item.descricao.left(24);
        // On sheets the code is printed only when the setting asks for it, with its prefix. The
        // other layouts always receive the bare code.
        l.fabricante = c.folha() ? (c.codFabricante ? QStringLiteral("Fab:") + item.fabricante : QString()) : item.fabricante;
        l.aplicacao = p.aplicacao;
        const QStringList originais = p.codigos.value(c.tipoCodOriginal);
        l.co1 = originais.value(0);
        l.co2 = originais.value(1);
        l.precoVenda = p.venda;
        l.precoCusto = p.custo;
        l.quantidade = item.quantidade;
        l.local = p.local;
        l.barra = p.codigos.value(1).value(0);
        for (int t = 1; t <= 8; ++t) l.codigosPorTipo[t] = p.codigos.value(t);
        l.primeiroPreco = p.primeiroPreco;
        l.dataRemarcacao = p.remarcacao;
        // Without a configured or loaded condition the price fields keep their defaults. The
        // promotional price applies to this first price only; the second one passes false.
        if (c.condicao1 > 0 && condicoes.contains(c.condicao1)) {
            const Preco pr = PrecoNaCondicao(c, p, condicoes[c.condicao1], c.condicao1, c.promocional);
            l.pv1Total = pr.total;
            l.pv1 = pr.valor;
            l.preco1 = c.descPreco1 + FormataFloat(QStringLiteral("#,##0.00"), pr.valor);
        }
        if (c.condicao2 > 0 && condicoes.contains(c.condicao2)) {
            const Preco pr = PrecoNaCondicao(c, p, condicoes[c.condicao2], c.condicao2, false);
            l.pv2Total = pr.total;
            l.pv2 = pr.valor;
            // The minimum is compared with the full price, not the instalment: with a minimum of
            // 50, a total of 90 in 3 instalments still shows 30.00, while a total of 45 hides the
            // text. pv2 and pv2Total are filled either way.
            l.preco2 = pr.total < c.minimoPrazo ? QString() : c.descPreco2 + FormataFloat(QStringLiteral("#,##0.00"), pr.valor);
        }
        if (custoValido && p.custo > Currency()) l.custo = CodificaCusto(p.custo, c.chaveCusto);
        for (int i = 0; i < vezes; ++i) linhas.push_back(l);
    }
    return linhas;
}

std::vector<Impressas> ImpressasDe(const Configuracao& c, const std::vector<LinhaEtiqueta>& linhas)
{
    // Layouts 2 and 17 print the row's quantity as copies; every other layout one label per row.
    const bool copias = c.termica == 2 || c.termica == 17;
    std::vector<Impressas> r;
    // Blank positions are not labels and are left out. With layout 2 a row of quantity 5 gives one
    // entry of 5, ready for Elimina to subtract.
    for (const LinhaEtiqueta& l : linhas)
        if (!l.branca) r.push_back({l.id, l.grade, copias ? l.quantidade : 1});
    return r;
}

// --- helpers ------------------------------------------------------------------------------------------

QString Fmt(Currency v) { return FormataFloat(QStringLiteral("#0.00"), v); }

// Writes a cost in letters by swapping each digit for a key character: 1 to 9 take the first nine
// and 0 takes the tenth. With the key ABCDEFGHIJ, 12.50 becomes AB.EJ. Either decimal separator
// comes out as a point, and other characters, such as a minus sign, are dropped.
QString CodificaCusto(Currency valor, const QString& chave)
{
    QString r;
    for (QChar ch : Fmt(valor)) {
        if (ch == QLatin1Char('.') || ch == QLatin1Char(',')) r += QLatin1Char('.');
        else if (ch == QLatin1Char('0')) r += chave.mid(9, 1);
        else if (ch.isDigit()) r += chave.mid(ch.digitValue() - 1, 1);
    }
    return r;
}

// Splits a description into two lines at the last space that leaves the first within largura
// characters. With a width of 12, ARROZ BRANCO TIPO gives ARROZ BRANCO and TIPO. The space added
// at the end lets a last word that just fits count as whole. When the first word alone is too
// long, the first line keeps the whole text, so the width is no upper limit for it.
Descricao DivideDescricao(const QString& texto, int largura)
{
    Descricao d;
    QString segunda = TiraAcentos(texto) + QLatin1Char(' ');
    d.primeira = TiraAcentos(texto);
    for (int p = 1; p <= segunda.size(); ++p)
        if (segunda[p - 1] == QLatin1Char(' ') && p <= largura + 1) d.primeira = segunda.left(p);
    d.segunda = segunda.mid(d.primeira.size(), largura);
    return d;
}

// Unlike DivideDescricao, this one writes capitals and cuts at largura when there is no space to
// break at. No space is added at the end, so a short text is also split at its last space: ARROZ
// BRANCO with a width of 20 gives ARROZ and BRANCO.
Descricao QuebraDescricao(const QString& texto, int largura)
{
    const QString t = TiraAcentos(texto).toUpper();
    Descricao d;
    int corte = -1;
    // Looks one character beyond the width, because a space there means that the words before it
    // fit exactly.
    for (int i = 0; i < std::min<int>(t.size(), largura + 1); ++i)
        if (t[i] == QLatin1Char(' ')) corte = i;
    d.primeira = corte >= 0 ? t.left(corte + 1) : t.left(largura);
    d.segunda = t.mid(d.primeira.size(), largura);
    return d;
}

// Takes out the character standing where the mask has its dash and keeps at most three characters
// after it. With the mask 99999-999, 00012-003 becomes 00012003. A mask without a dash leaves the
// reference unchanged.
QString CodigoGrade(const QString& referencia2, const QString& mascaraGrade)
{
    const int pos = int(mascaraGrade.indexOf(QLatin1Char('-')));
    if (pos < 0) return referencia2;
    return referencia2.left(pos) + referencia2.mid(pos + 1, 3);
}

namespace {
// GS1 check digit: from the right, the digits weigh 3 and 1 by turns.
bool DigitoGs1(const QString& codigo, int tamanho)
{
    // The length is checked first, so the loop can index every position and an empty code is
    // refused at once.
    if (codigo.size() != tamanho) return false;
    int soma = 0;
    for (int i = 0; i < tamanho; ++i) {
        if (!codigo[i].isDigit()) return false;
        // The last digit is the check digit and stays out of the sum. For 96385074 the sum is 27 +
        // 6 + 9 + 8 + 15 + 0 + 21 = 86.
        if (i < tamanho - 1) soma += codigo[i].digitValue() * ((tamanho - 1 - i) % 2 ? 3 : 1);
    }
    // A sum of 86 asks for 10 - 6 = 4, the last digit of that example. The outer remainder turns
    // 10 into 0 when the sum is a multiple of ten.
    return (10 - soma % 10) % 10 == codigo[tamanho - 1].digitValue();
}
} // namespace

// Exactly 13 digits are needed: a code that lost its leading zero is refused, not filled up.
bool Ean13Valido(const QString& codigo) { return DigitoGs1(codigo, 13); }
bool Ean8Valido(const QString& codigo) { return DigitoGs1(codigo, 8); }

} // namespace Etiquetas
