/*
 * Builds and totals the sale, quote and coupon searches, groups several open notes into one, and
 * sums the goods of chosen notes for loading. `MontaBuscaVenda` turns the filter into a list query
 * and a sum query that share the same conditions and bound values, and `SomaBuscaVenda` runs the
 * second. For grouping, `VerificaAgrupamento` explains what prevents it, while `AgrupaNotas` does
 * the writing in one transaction: it takes the sources, creates the new note, copies equipment,
 * lines and services into it, and only then totals it and reprocesses the stock balances.
 */
#include "sales/BuscaVenda.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/DataSet.h"
#include "platform/data/Transacao.h"
#include "sales/RegrasVenda.h"
#include "sales/ServicosNota.h"
#include "stock/RotinasEstoque.h"
#include "stock/dmENS.h"

#include <QMap>
#include <QPair>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <stdexcept>

using RegrasPedido::Criterio;

namespace {

// In the same order as the captions of `CamposBuscaVenda`: the position chosen in the list is the
// index here. `MontaBuscaVenda` also counts on positions 0 and 1 being the two names.
const char* const colunas[] = {"NOMEFANTASIA", "NOME", "NUMERO", "VALORNOTA", "COMPRADOR", "VENDEDOR", "PLACA", "MODELO"};

} // namespace

// The workshop's two fields come last, so that positions 0 to 5 mean the same with or without
// them.
QStringList CamposBuscaVenda(bool oficina)
{
    QStringList c{QStringLiteral("NOME FANTASIA"), QStringLiteral("NOME/RAZÃO"), QStringLiteral("NÚMERO"), QStringLiteral("VALOR DA NOTA"),
                  QStringLiteral("COMPRADOR"), QStringLiteral("VENDEDOR")};
    if (oficina) c << QStringLiteral("PLACA") << QStringLiteral("VEÍCULO");
    return c;
}

// The result goes straight into the SQL text, so it must come from the table: a position out of
// range is brought to the nearest end (-1 gives NOMEFANTASIA, 12 gives MODELO).
QString ColunaBuscaVenda(int campo) { return QLatin1String(colunas[qBound(0, campo, int(std::size(colunas)) - 1)]); }

// Two condition texts grow side by side: `w`, with parameters, is what runs, and `legivel`, with
// the values written in, is only for reading. A condition added to one must be added to the other,
// and each parameter in `w` needs its value in `c.valores`.
ConsultaBuscaVenda MontaBuscaVenda(const FiltroBuscaVenda& f)
{
    ConsultaBuscaVenda c;
    const bool cupons = f.modo == ModoBuscaVenda::Cupons;
    QString visao = QStringLiteral("VW_NOTAFISCAL");
    // The cancelled ones are read from views of their own. For coupons only `soCuponsCancelados`
    // decides this; `situacao` is not looked at.
    if (cupons && f.soCuponsCancelados) visao = QStringLiteral("VW_CUPOM_CANCELADO");
    else if (!cupons && f.situacao == SituacaoBuscaVenda::Cancelada) visao = QStringLiteral("VW_NOTAFISCAL_CANCELADA");
    // The movement kind itself ("3" sale side, "5" coupons) rather than the view's name for it,
    // so that the kind's index serves the list.
    QString w = cupons ? QStringLiteral("WHERE TIPOMOVIMENTO = '5'") : QStringLiteral("WHERE TIPOMOVIMENTO = '3'");
    QString legivel = cupons ? QStringLiteral("WHERE TIPO = 'ECF'") : QStringLiteral("WHERE TIPO = 'ORCAMENTO'");
    // For conditions without a value, which read the same in both texts.
    const auto fixo = [&](const QString& t) {
        w += t;
        legivel += t;
    };
    if (f.modo == ModoBuscaVenda::Vendas) fixo(QStringLiteral(" AND TIPO_O <> 'S'"));
    if (f.modo == ModoBuscaVenda::Orcamentos) fixo(QStringLiteral(" AND TIPO_O = 'S'"));
    if (f.codTipoNota > 0) {
        w += QStringLiteral(" AND CODTIPONOTA = :TIPONOTA");
        legivel += QStringLiteral(" AND CODTIPONOTA = %1").arg(f.codTipoNota);
        c.valores.insert(QStringLiteral("TIPONOTA"), f.codTipoNota);
    }
    // Coupons take the closed condition whatever the situation asked. A cancelled sale or quote
    // gets neither condition, so it is listed whether it was closed or not.
    if (!cupons && f.situacao == SituacaoBuscaVenda::Ativa) fixo(QStringLiteral(" AND DTFECHAMENTO IS NULL"));
    else if (cupons || f.situacao == SituacaoBuscaVenda::Encerrada) fixo(QStringLiteral(" AND DTFECHAMENTO IS NOT NULL"));

    const QString coluna = ColunaBuscaVenda(f.campo);
    QString texto = f.texto.trimmed().toUpper();
    if (texto.isEmpty()) {
        // With nothing typed no column is compared; the list then keeps only the rows that have a
        // note kind and, further down, is always limited by the period.
        fixo(QStringLiteral(" AND CODTIPONOTA > 0"));
    } else if (coluna == QLatin1String("VALORNOTA")) {
        // The amount is typed with a point for thousands and a comma for decimals: "1.234,56"
        // becomes "1234.56". The points must go first, or the decimal one just put in would be
        // removed as well.
        texto = texto.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
        fixo(QStringLiteral(" AND "));
        if (f.criterio == Criterio::IgualA) {
            bool ok = false;
            const double v = texto.toDouble(&ok);
            w += QStringLiteral("VALORNOTA = :TEXTO");
            legivel += QStringLiteral("VALORNOTA = ") + texto;
            c.valores.insert(QStringLiteral("TEXTO"), ok ? QVariant(v) : QVariant(-1.0));
        } else {
            // The other criteria compare text, so the value is cast to its decimal text, which has
            // the same point as the converted `texto`.
            RegrasPedido::AcrescentaCriterio(QStringLiteral("CAST(VALORNOTA AS VARCHAR(20))"), f.criterio, texto, w, legivel, c.valores);
        }
    } else {
        fixo(QStringLiteral(" AND "));
        RegrasPedido::AcrescentaCriterio(coluna, f.criterio, texto, w, legivel, c.valores);
    }

    const bool nome = f.campo == 0 || f.campo == 1;
    // An empty search always takes the period. A typed one takes it only in the two name fields
    // and when `periodoComNome` asks for it: "SILVA" in NOME without that option searches all
    // dates, and a typed number is found whatever its date.
    c.comPeriodo = (texto.isEmpty() || (f.periodoComNome && nome)) && !(f.campo == CampoBuscaNumero && !texto.isEmpty());
    if (c.comPeriodo) {
        const char* datas[] = {"DTEMISSAO", "DTFECHAMENTO", "DTEXCLUSAO"};
        // The column's name becomes part of the SQL text, so `tipoData` is held between 0 and 2.
        // The dates themselves are bound, and BETWEEN includes both of them.
        const QString data = QLatin1String(datas[qBound(0, f.tipoData, 2)]);
        w += QStringLiteral(" AND ") + data + QStringLiteral(" BETWEEN :DE AND :ATE");
        legivel += QStringLiteral(" AND %1 BETWEEN '%2' AND '%3'")
                       .arg(data, f.de.toString(QStringLiteral("MM/dd/yyyy")), f.ate.toString(QStringLiteral("MM/dd/yyyy")));
        c.valores.insert(QStringLiteral("DE"), f.de);
        c.valores.insert(QStringLiteral("ATE"), f.ate);
    }
    const QString ordem = QStringLiteral(" ORDER BY ") + coluna;
    c.sql = QStringLiteral("SELECT * FROM ") + visao + QLatin1Char('\n') + w + ordem;
    // The same `w` as the list, so the count and the sum cover exactly the rows listed. Any
    // condition must therefore be in `w` before this point.
    c.soma = QStringLiteral("SELECT COUNT(*) AS NOTAS, SUM(VALORNOTA) AS VALOR FROM ") + visao + QLatin1Char('\n') + w;
    // A name without a period would read every movement through the view: the movements of the
    // customers (and walk-in customers) whose name matches are found first, by the customer index,
    // and the view's own condition above still decides each row.
    if (!texto.isEmpty() && nome && !c.comPeriodo) {
        // `ignorado` receives the readable form of the key conditions, which is not wanted:
        // `legivel` already has the condition on the view's own column.
        QString chaves, ignorado;
        const auto criterio = [&](const QString& expressao) {
            RegrasPedido::AcrescentaCriterio(expressao, f.criterio, texto, chaves, ignorado, c.valores);
        };
        // A sale's name may be the registered customer's or the one typed for a walk-in customer,
        // so both tables are searched. UNION, unlike UNION ALL, gives a note found in both only
        // once; a repeated key would list it twice and count its value twice in the sum.
        if (f.campo == 1) {
            chaves = QStringLiteral("SELECT M.ID_MOVIMENTO FROM CLF_CLIFOR C JOIN ENS_MOVIMENTO M ON M.ID_CLIFOR = C.ID_CLIFOR WHERE ");
            criterio(QStringLiteral("C.NOME"));
            chaves += QStringLiteral("\n  UNION SELECT CA.ID_MOVIMENTO FROM ENS_CLIENTEAVULSO CA WHERE ");
            criterio(QStringLiteral("CA.NOME COLLATE UNICODE_CI_AI"));
        } else {
            // Fantasy names are looked up in the legal persons' table alone, so this branch has no
            // walk-in half.
            chaves = QStringLiteral("SELECT M.ID_MOVIMENTO FROM CLF_PESSOAJURIDICA J JOIN ENS_MOVIMENTO M ON M.ID_CLIFOR = J.ID_CLIFOR WHERE ");
            criterio(QStringLiteral("J.NOMEFANTASIA"));
        }
        // The keys drive the view (an outer join fixes that order; the view's conditions below
        // leave out a key without its row). The view comes first in the text: the list takes its
        // columns' kinds from it.
        const QString origem = QStringLiteral(" FROM ") + visao + QStringLiteral(" V\n  RIGHT JOIN (") + chaves +
                               QStringLiteral(") K ON K.ID_MOVIMENTO = V.ID_MOVIMENTO\n") + w;
        // `V.*` keeps the key column of K out of the list, so the columns are the same as in the
        // plain query. Both texts are replaced together, as the sum must follow the same join.
        c.sql = QStringLiteral("SELECT V.*") + origem + ordem;
        c.soma = QStringLiteral("SELECT COUNT(*) AS NOTAS, SUM(V.VALORNOTA) AS VALOR") + origem;
    }
    // Keeps the plain form over the view even when the query that runs goes through the keys.
    c.legivel = QStringLiteral("SELECT * FROM ") + visao + QLatin1Char('\n') + legivel + ordem;
    return c;
}

TotalBuscaVenda SomaBuscaVenda(const ConsultaBuscaVenda& c)
{
    // Takes the values as `MontaBuscaVenda` left them: list and sum have the same parameters. An
    // aggregate without GROUP BY returns one row even when nothing matches, so the fields are read
    // without testing for the end.
    DataSet ds(dmSYS->SQLConn, c.soma);
    for (auto it = c.valores.begin(); it != c.valores.end(); ++it) ds.setParametro(it.key(), it.value());
    ds.Open();
    TotalBuscaVenda t;
    t.notas = int(ds.FieldByName(QStringLiteral("NOTAS")).AsInteger());
    t.valor = ds.FieldByName(QStringLiteral("VALOR")).AsCurrency();
    return t;
}

// --- grouping -------------------------------------------------------------------------------------

RecusaVenda VerificaAgrupamento(const QList<NotaAgrupada>& notas, bool& naoCondicional)
{
    // `naoCondicional` is a separate answer, not a refusal: it becomes true when at least one note
    // is of a kind other than VE_CONDICIONAL, and what to do about it is left to the caller. It
    // stays false when fewer than two notes are given.
    naoCondicional = false;
    if (notas.isEmpty()) return {QStringLiteral("Não há notas selecionadas!")};
    if (notas.size() == 1) return {QStringLiteral("Selecione mais de 1 nota!")};
    const int condicional = PegaParametro(QStringLiteral("VE_CONDICIONAL")).Inteiro();
    const int presente = PegaParametro(QStringLiteral("VE_TIPONOTA_PRESENTE")).Inteiro();
    bool encerrada = false, cartaoPresente = false;
    // Sets, so that more than one element means the notes differ: conditions 2, 2 and 5 leave {2,
    // 5}, and the grouping is refused.
    QSet<int> clientes, condicoes, especies;
    for (const NotaAgrupada& n : notas) {
        encerrada |= n.encerrada;
        clientes << n.idCliFor;
        condicoes << n.codCondicao;
        if (n.codTipoNota != condicional) naoCondicional = true;
        // A parameter of zero means that no gift card kind is set up; without the first test,
        // notes of kind 0 would be taken for gift cards.
        if (presente > 0 && n.codTipoNota == presente) cartaoPresente = true;
        // The payment kind is read from the table note by note. A note that is not found counts as
        // kind 0 and so differs from notes that have one.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODESPECIE FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {n.idMovimento});
        especies << (q.next() ? q.value(0).toInt() : 0);
    }
    // The restrictions are added up rather than returned at the first, so that the user sees all
    // of them in one message.
    QString restricoes;
    if (encerrada) restricoes += QStringLiteral("\r\r- Há notas encerradas na seleção!");
    if (clientes.size() > 1) restricoes += QStringLiteral("\r\r- As notas selecionadas tem que ser do mesmo cliente!");
    if (condicoes.size() > 1) restricoes += QStringLiteral("\r\r- As notas selecionadas tem que ser da mesma condição de pagamento!");
    if (especies.size() > 1) restricoes += QStringLiteral("\r\r- As notas selecionadas tem que ser da mesma espécie de pagamento!");
    if (cartaoPresente) restricoes += QStringLiteral("\r\r- As notas \"cartão presente\" não podem ser agrupadas!");
    if (!restricoes.isEmpty()) return {QStringLiteral("Verifique as restrições abaixo:") + restricoes};
    return {};
}

namespace {

// For a query with one `?`, the id. Only the first column is read, and the list keeps the query's
// order.
QList<int> idsDe(const QString& sql, int id)
{
    QList<int> r;
    QSqlQuery q = dmSYS->Executa(sql, {id});
    while (q.next()) r << q.value(0).toInt();
    return r;
}

// The equipment texts of the sources, one after the other with a blank line between them.
void juntaTexto(QString& destino, const QVariant& fonte)
{
    const QString t = fonte.toString();
    // An empty source adds neither text nor separator, so no blank lines pile up: "A", "" and "B"
    // give "A", a blank line and "B".
    if (fonte.isNull() || t.isEmpty()) return;
    if (!destino.isEmpty()) destino += QStringLiteral("\r\r");
    destino += t;
}

// Merges the equipment rows of the sources into one row for the new note, in the order of `notas`.
// One row is inserted even when no source has any, with its fields null.
void copiaEquipamento(const QList<int>& notas, int destino)
{
    QVariant equipamento, modelo, serie, complemento;
    QString reclamado, constatado, detalhes;
    for (int origem : notas) {
        QSqlQuery e = dmSYS->Executa(QStringLiteral("SELECT CODEQUIPAMENTO, CODMODELO, NUMEROSERIE, COMPLEMENTOMODELO, DEFEITORECLAMADO, "
                                                    "DEFEITOCONSTATADO, DETALHES FROM ENS_ORCAMENTOEQUIPAMENTO WHERE ID_MOVIMENTO = ?"),
                                     {origem});
        if (!e.next()) continue;
        // Each of these four keeps the first value found, on its own: if the first note has no
        // equipment code and the second has 7, the new row gets 7, while the serial number may
        // still come from the first. The three texts below are joined instead.
        for (auto [alvo, i] : {std::pair{&equipamento, 0}, {&modelo, 1}, {&serie, 2}, {&complemento, 3}})
            if (alvo->isNull() && !e.value(i).isNull()) *alvo = e.value(i);
        juntaTexto(reclamado, e.value(4));
        juntaTexto(constatado, e.value(5));
        juntaTexto(detalhes, e.value(6));
    }
    // Absent values are bound as nulls that still carry their type, integer or text, and a joined
    // text that stayed empty is written as null.
    const auto textoOuNulo = [](const QString& t) { return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); };
    const auto inteiro = [](const QVariant& v) { return v.isNull() ? QVariant(QMetaType(QMetaType::Int)) : v; };
    const auto texto = [](const QVariant& v) { return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : v; };
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ORCAMENTOEQUIPAMENTO (ID_MOVIMENTO, CODEQUIPAMENTO, CODMODELO, NUMEROSERIE, "
                                  "COMPLEMENTOMODELO, DEFEITORECLAMADO, DEFEITOCONSTATADO, DETALHES) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                   {destino, inteiro(equipamento), inteiro(modelo), texto(serie), texto(complemento), textoOuNulo(reclamado),
                    textoOuNulo(constatado), textoOuNulo(detalhes)});
}

// A source note's lines copied in two statements: the lines, their keys a block of the counter in
// the source's order, and the loose-goods rows of its "A" lines, matched to the new lines by that
// same order.
void copiaItens(int origem, int destino)
{
    // Both counts are needed before anything is inserted, because the keys are reserved in blocks
    // of exactly that size. The second counts the "A" lines that do have a loose-goods row.
    QSqlQuery contagem = dmSYS->Executa(QStringLiteral("SELECT COUNT(*), SUM(IIF(I.TIPO = 'A' AND EXISTS (SELECT 1 FROM ENS_MERCADORIAAVULSA A "
                                                       "WHERE A.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO), 1, 0)) "
                                                       "FROM ENS_ITENSMOVIMENTO I WHERE I.ID_MOVIMENTO = ?"),
                                        {origem});
    const int linhas = contagem.next() ? contagem.value(0).toInt() : 0;
    // SUM over no lines is null, so it is read only when there are lines.
    const int avulsas = linhas > 0 ? contagem.value(1).toInt() : 0;
    if (linhas == 0) return;
    const int chave = dmSYS->NovosCodigos(QStringLiteral("ID_ITENSMOVIMENTO"), linhas);
    // The source's ID_MOVIMENTO goes into ID_MOVIMENTOORIGEMAGRUPADO, so each copied line tells
    // which note it came from. The two column lists match by position: a column added to one must
    // be added at the same place in the other.
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MOVIMENTOORIGEMAGRUPADO, "
                                  "ID_MERCADORIA, CODCFOP, CODALIQUOTA, ID_VENDEDOR, ID_SOLICITANTE, ID_ITEMCOMPOSTO, "
                                  "CODMERCADORACOMPOSTA, CODGRADE, PERCENTUALIPI, VALORIPI, DESCONTO, QUANTIDADE, VALORCUSTO, "
                                  "VALORMERCADORIA, VALORTOTAL, TIPO, DTMOVIMENTO, DTLANCAMENTO, HRLANCAMENTO, CODREQUISICAO, QT_VENDIDA, "
                                  "ID_KIT, KIT, ID_REQUISITANTE, ID_MOVIMENTOORIGEM, PRECOBRUTO) "
                                  "SELECT ? + ROW_NUMBER() OVER (ORDER BY ID_ITENSMOVIMENTO) - 1, ?, ID_MOVIMENTO, ID_MERCADORIA, CODCFOP, "
                                  "CODALIQUOTA, ID_VENDEDOR, ID_SOLICITANTE, ID_ITEMCOMPOSTO, CODMERCADORACOMPOSTA, CODGRADE, PERCENTUALIPI, "
                                  "VALORIPI, DESCONTO, QUANTIDADE, VALORCUSTO, VALORMERCADORIA, VALORTOTAL, TIPO, DTMOVIMENTO, "
                                  "DTLANCAMENTO, HRLANCAMENTO, CODREQUISICAO, QT_VENDIDA, ID_KIT, KIT, ID_REQUISITANTE, ID_MOVIMENTOORIGEM, "
                                  "PRECOBRUTO FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"),
                   {chave, destino, origem});
    if (avulsas == 0) return;
    const int chaveAvulsa = dmSYS->NovosCodigos(QStringLiteral("ID_MERCADORIAAVULSA"), avulsas);
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MERCADORIAAVULSA (ID_MERCADORIAAVULSA, ID_ITENSMOVIMENTO, ID_MOVIMENTO, CODPLANOCONTA, "
                                  "CODCENTROCUSTO, DESCRICAO) "
                                  "SELECT ? + ROW_NUMBER() OVER (ORDER BY L.ID_ITENSMOVIMENTO) - 1, ? + L.ORDEM - 1, ?, A.CODPLANOCONTA, "
                                  "A.CODCENTROCUSTO, A.DESCRICAO FROM (SELECT ID_ITENSMOVIMENTO, TIPO, "
                                  "ROW_NUMBER() OVER (ORDER BY ID_ITENSMOVIMENTO) AS ORDEM FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?) L "
                                  "JOIN ENS_MERCADORIAAVULSA A ON A.ID_ITENSMOVIMENTO = L.ID_ITENSMOVIMENTO WHERE L.TIPO = 'A'"),
                   {chaveAvulsa, chave, destino, origem});
}

// Services are copied one at a time, so that each new key is at hand for the walk-in row that goes
// with it. The keys still come from the counter as one block, and no block is asked for when there
// are no services.
void copiaServicos(int origem, int destino)
{
    const QList<int> servicos = idsDe(QStringLiteral("SELECT ID_SERVICOSOS FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ? ORDER BY ID_SERVICOSOS"), origem);
    int chave = servicos.isEmpty() ? 0 : dmSYS->NovosCodigos(QStringLiteral("ID_SERVICOSOS"), int(servicos.size()));
    for (int servico : servicos) {
        const int novo = chave++;
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SERVICOSOS (ID_SERVICOSOS, ID_MOVIMENTO, ID_FUNCIONARIO, CODENSSERVICO, TIPO, VALOR, "
                                      "ALIQUOTAISS, QUANTIDADE, PRECOCUSTO, CADASTRADO, CODTERCEIRO, DTLANCAMENTO, HRLANCAMENTO, DESCONTO, "
                                      "TEMPOSERVICO, ID_LANCOU) SELECT ?, ?, ID_FUNCIONARIO, CODENSSERVICO, TIPO, VALOR, ALIQUOTAISS, "
                                      "QUANTIDADE, PRECOCUSTO, CADASTRADO, CODTERCEIRO, DTLANCAMENTO, HRLANCAMENTO, DESCONTO, TEMPOSERVICO, "
                                      "ID_LANCOU FROM ENS_SERVICOSOS WHERE ID_SERVICOSOS = ?"),
                       {novo, destino, servico});
        // Only a service marked as not registered (CADASTRADO = 'N') takes its walk-in row along;
        // for the others the select returns nothing and nothing is inserted.
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_SERVICOAVULSO (ID_SERVICOSOS, ID_MOVIMENTO, CODSETOR, CODPLANOCONTA, CODCENTROCUSTO, NOME) "
                                      "SELECT ?, ?, A.CODSETOR, A.CODPLANOCONTA, A.CODCENTROCUSTO, A.NOME FROM ENS_SERVICOAVULSO A "
                                      "JOIN ENS_SERVICOSOS S ON S.ID_SERVICOSOS = A.ID_SERVICOSOS "
                                      "WHERE A.ID_SERVICOSOS = ? AND S.CADASTRADO = 'N'"),
                       {novo, destino, servico});
    }
}

// Works from the rows already copied to the note, so it must run after the last source. It
// replaces the zeros with which the note was created.
void totalizaAgrupada(int id)
{
    const Currency produtos = dmENS->qrySomaItens(id).totalProduto;
    Currency interno, externo;
    QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT TIPO, VALOR, QUANTIDADE FROM ENS_SERVICOSOS WHERE ID_MOVIMENTO = ?"), {id});
    while (s.next()) (s.value(0).toString().trimmed() == TipoServico::Externo ? externo : interno) += MoedaVezes(MoedaDe(s.value(1)), s.value(2).toDouble());
    Currency nota = produtos;
    // Only a note with services of some value gets service-order figures. Goods of 200.00, two
    // internal services at 50.00 and an external one of 30.00 give VALORSERVICO 100.00,
    // VALOREXTERNO 30.00 and a note of 330.00. Without services the note's value is that of the
    // goods.
    if (interno + externo > Currency()) {
        // MATCHING on the note's id updates the row if there is one already, instead of inserting
        // a second.
        dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ENS_ORDEMSERVICO (ID_MOVIMENTO, VALORSERVICO, VALOREXTERNO, DESCPERCENTUALSERV, "
                                      "VALORDESCONTOSERVICO) VALUES (?, ?, ?, 0, 0) MATCHING (ID_MOVIMENTO)"),
                       {id, interno.paraTextoSql(2), externo.paraTextoSql(2)});
        nota = externo + produtos + interno;
    }
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = ?, VALORNOTA = ? WHERE ID_MOVIMENTO = ?"),
                   {produtos.paraTextoSql(2), nota.paraTextoSql(2), id});
}

} // namespace

// `idAgrupada` stays 0 until the commit has gone through, so a caller never gets the id of a note
// that was not written. `VerificaAgrupamento` is not called here: customer, payment condition and
// payment kind are not compared again.
RecusaVenda AgrupaNotas(const QList<int>& notas, int idUsuario, int& idAgrupada)
{
    idAgrupada = 0;
    if (notas.size() < 2) return {QStringLiteral("Selecione mais de 1 nota!")};
    Transacao t(dmSYS->SQLConn);
    // The sources first: each must still be open and in force, and is marked deleted at once, so
    // that a second workstation grouping one of them meanwhile finds it taken (or waits on it).
    for (int origem : notas) {
        // The number of rows updated is the test itself: 1 means the note was open and is now
        // taken, 0 that it is closed, already deleted or not there. An id repeated in `notas` is
        // refused too, since its second update finds the mark of the first.
        int marcadas = 0;
        try {
            marcadas = dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ? AND DTFECHAMENTO IS NULL "
                                                     "AND (STATUS IS NULL OR STATUS <> 'E')"),
                                      {origem})
                           .numRowsAffected();
        } catch (const std::exception&) {
            marcadas = 0;   // updated by another workstation's transaction in course
        }
        // Returns before the commit, so the marks put on the earlier notes are not committed.
        if (marcadas != 1) return {QStringLiteral("Uma das notas selecionadas já foi agrupada ou alterada em outra estação!\r\rAtualize a lista.")};
    }
    // The second note in the list gives the new one its customer, seller, kind, buyer and payment
    // data, which is why fewer than two notes are refused above. Where the notes differ, in the
    // seller for instance, the second one's value stands.
    const int cabecalho = notas.value(1);
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    // The number stays null unless VE_NUM_NOTA is 2. Then it is the next sale code in six digits
    // followed by "A": 123 gives "000123A".
    QVariant numero(QMetaType(QMetaType::QString));
    if (PegaParametro(QStringLiteral("VE_NUM_NOTA")).Inteiro() == 2)
        numero = QStringLiteral("%1A").arg(dmSYS->NovoCodigo(QStringLiteral("CODNOTAVENDA")), 6, 10, QLatin1Char('0'));
    // The amounts start at zero and the sources' discounts, surcharges and down payments are not
    // carried over; `totalizaAgrupada` fills in the goods and the note's value later. Who opened
    // the note comes from the second source, or is `idUsuario` when that is null.
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, NUMERO, DTCADASTRO, DTEMISSAO, DTENTRADA, HORA_ABRIU, "
                                  "ID_USRABRIU, ID_USRVENDEDOR, CODTIPONOTA, ID_CLIFOR, COMPRADOR, CODCONDICAOPAGAMENTO, CODESPECIE, CODTAXA, "
                                  "CLIENTECADASTRADO, VALORMERCADORIAS, VALORDESCONTO, DESCONTOPERCENTUAL, VALORACRESCIMO, VALORNOTA, "
                                  "VALORENTRADA, DT_INC_ALT, HR_INC_ALT) "
                                  "SELECT ?, '3', ?, CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, CAST(CURRENT_TIME AS TIME), "
                                  "COALESCE(ID_USRABRIU, ?), ID_USRVENDEDOR, CODTIPONOTA, ID_CLIFOR, COMPRADOR, CODCONDICAOPAGAMENTO, "
                                  "CODESPECIE, CODTAXA, 'S', 0, 0, 0, 0, 0, 0, CURRENT_DATE, CAST(CURRENT_TIME AS TIME) "
                                  "FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                   {id, numero, idUsuario, cabecalho});
    copiaEquipamento(notas, id);
    // The new lines and services take their keys in the order of `notas`, so the grouped note
    // lists them source by source.
    for (int origem : notas) {
        copiaItens(origem, id);
        copiaServicos(origem, id);
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTOAGRUPADO (ID_MOVIMENTO_ORIGEM, ID_MOVIMENTO_DESTINO) VALUES (?, ?)"), {origem, id});
    }
    // Needs every line and service already copied, as it sums the new note's own rows.
    totalizaAgrupada(id);
    // The sources no longer count in stock; the grouped note does: every product of both sides.
    QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT DISTINCT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                                "AND ID_MERCADORIA IS NOT NULL"),
                                 {id});
    // The new note has the lines of all the sources, so its distinct products are also theirs.
    // Loose goods without a product have no balance and are left out.
    QList<int> produtos;
    while (p.next()) produtos << p.value(0).toInt();
    // After the sources are marked and the lines copied, so that the balances are worked out from
    // both changes, and before the commit that closes the whole grouping.
    ReprocessaSaldos(produtos);
    t.commit();
    idAgrupada = id;
    return {};
}

QList<ItemCarregamento> ItensParaCarregamento(const QList<int>& notas)
{
    // The notes are read in parts (the engine takes at most 1,500 values in a list) and each
    // product's quantities summed across them.
    constexpr int NotasPorLeitura = 500;
    // The description comes first in the key because it gives the final order; the code keeps
    // apart two products with the same description.
    QMap<QPair<QString, int>, ItemCarregamento> porProduto;
    // 1,200 notes are read as 500, 500 and 200. With no notes the loop does not run, which also
    // avoids an empty IN list.
    for (int inicio = 0; inicio < notas.size(); inicio += NotasPorLeitura) {
        const QList<int> parte = notas.mid(inicio, NotasPorLeitura);
        QStringList marcas;
        QVariantList valores;
        for (int id : parte) {
            marcas << QStringLiteral("?");
            valores << id;
        }
        // What came in is taken from what went out, so goods returned on these notes lower the
        // quantity to load. One `?` per note must match the values bound.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.CODIGOMERCADORIA, SUM(I.SAIDA - I.ENTRADA), I.MERCADORIA, M.UNIDADE, M.FABRICANTE, "
                                                    "MER.QUANTIDADE_VOLUME FROM VW_ITENS_VENDA I "
                                                    "LEFT JOIN EST_MERCADORIA MER ON MER.ID_MERCADORIA = I.CODIGOMERCADORIA "
                                                    "LEFT JOIN VW_MERCADORIA M ON M.ID_MERCADORIA = I.CODIGOMERCADORIA "
                                                    "WHERE I.ID_MOVIMENTO IN (") +
                                         marcas.join(QLatin1Char(',')) +
                                         QStringLiteral(") GROUP BY I.CODIGOMERCADORIA, I.MERCADORIA, M.UNIDADE, M.FABRICANTE, "
                                                        "MER.QUANTIDADE_VOLUME"),
                                     valores);
        while (q.next()) {
            const QString mercadoria = q.value(2).toString().trimmed();
            // Creates the item the first time the product appears and finds it again in later
            // parts. Only the quantity adds up, 3 in one part and 2 in the next giving 5; the
            // descriptive fields are simply written again.
            ItemCarregamento& it = porProduto[{mercadoria, q.value(0).toInt()}];
            it.codigo = q.value(0).toInt();
            it.quantidade += q.value(1).toDouble();
            it.mercadoria = mercadoria;
            it.unidade = q.value(3).toString().trimmed();
            it.fabricante = q.value(4).toString().trimmed();
            it.volume = q.value(5).toInt();
        }
    }
    // By description (the map's order); nothing left to deliver, nothing to load.
    QList<ItemCarregamento> itens;
    // Tested only after all parts are summed: a product with 4 in one part and -4 in another ends
    // at 0 and is left out, while testing each part would have kept the 4.
    for (const ItemCarregamento& it : std::as_const(porProduto))
        if (it.quantidade > 0) itens << it;
    return itens;
}
