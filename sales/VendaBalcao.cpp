/*
 * Decides whether a customer may pay on credit, turns scanned codes into priced units and stores
 * the finished sale as an open note. The credit check is split in three: the store's rules and the
 * customer's figures are read from the database, then a function that reads nothing itself
 * compares them and builds flags, warning and reason. A scanned code is normalized before its
 * product and grade are looked up, and the net value depends on the product's outlet class, the
 * payment condition and the species. Writing takes the items with their net values already worked
 * out and does not repeat the credit or payment form checks, so a caller runs those first.
 */
#include "sales/VendaBalcao.h"

#include "finance/dmCNT.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Transacao.h"
#include "sales/RegrasVenda.h"

#include <QSqlQuery>
#include <QVariant>

RegrasCreditoBalcao RegrasCreditoBalcao::DosParametros()
{
    ParametrosDaOperacao operacao;
    const auto p = [](const char* chave) { return PegaParametro(QLatin1String(chave)).Inteiro(); };
    RegrasCreditoBalcao r;
    r.testarLimite = PegaParametro(QStringLiteral("VE_TESTAR_LIMITE")).Ligado();
    r.categoriaInativo = p("VE_CAT_INATIVO");
    r.categoriaBloqueada = p("VE_BLOQUEAR_CAT");
    r.diasAtraso = p("VE_BLOQUEAR_ATRASO");
    r.diasInativo = p("VE_BLOQUEAR_INATIVO");
    r.variasNotasAtivas = p("VE_VARIAS_NT_ATIVAS");
    return r;
}

// An unknown customer gives figures that are all zero. The outer join keeps a customer with no
// CLF_CLIENTE row, whose limit then reads as zero, which the evaluation treats as having no limit.
FigurasCreditoCliente FigurasCreditoCliente::DoCliente(int idCliFor)
{
    FigurasCreditoCliente f;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.CODCATEGORIA, CL.LIMITECREDITO, C.DTCADASTRO FROM CLF_CLIFOR C "
                                                "LEFT JOIN CLF_CLIENTE CL ON CL.ID_CLIFOR = C.ID_CLIFOR WHERE C.ID_CLIFOR = ?"),
                                 {idCliFor});
    if (!q.next()) return f;
    f.categoria = q.value(0).toInt();
    f.limite = MoedaDe(q.value(1));
    f.maiorAtraso = PegaMaiorAtraso(idCliFor);
    // The dearer lookups run only when their result can matter: the overdue value needs overdue
    // days, and the open receivables below need a limit to be compared with.
    if (f.maiorAtraso > 0) f.valorAtraso = PegaValorAtraso(idCliFor);
    f.diasInativo = q.value(2).toDate() == DataServidor() ? 0 : PegaDiasUltimaCompra(idCliFor);
    f.notasAbertas = ValorNotasAbertas(idCliFor, 0);
    if (f.limite > Currency()) f.valorAberto = PegaValorAberto(idCliFor);
    return f;
}

// Works only on the figures and rules passed in. Rules with a threshold or category of 0 are off,
// and a day count equal to its threshold already blocks: with diasAtraso 30, 30 days overdue sets
// the flag and 29 does not.
AnaliseCreditoBalcao AvaliaCreditoBalcao(const FigurasCreditoCliente& f, const RegrasCreditoBalcao& r, Currency liquido)
{
    AnaliseCreditoBalcao a;
    if (!r.testarLimite) return a;
    // The inactive category ends the check here, with credit refused but no flag, warning or
    // reason. A caller must therefore look at clienteInativo and not rely on the flags alone.
    if (r.categoriaInativo > 0 && f.categoria == r.categoriaInativo) {
        a.clienteInativo = true;
        a.podeUsarCredito = false;
        return a;
    }
    if (f.maiorAtraso > 0) {
        a.valorAtraso = f.valorAtraso;
        a.diasAtraso = f.maiorAtraso;
    }
    if (f.diasInativo > 0) a.diasInativo = f.diasInativo;

    const bool atraso = r.diasAtraso > 0 && f.maiorAtraso >= r.diasAtraso;
    const bool inativo = r.diasInativo > 0 && f.diasInativo >= r.diasInativo;
    const bool bloqueado = r.categoriaBloqueada > 0 && f.categoria == r.categoriaBloqueada;
    const bool outrasNotas = f.notasAbertas > Currency() && r.variasNotasAtivas == 3;
    bool estourado = false;
    QString textoLimite;
    a.limite = f.limite;
    if (f.limite > Currency()) {
        if (f.valorAberto > Currency()) a.valorAberto = f.valorAberto;
        a.valorAtivo = f.notasAbertas;
        // Reaching the limit exactly is still accepted. With a limit of 1000, 300 in other notes,
        // 600 receivable and this sale at 150, the sum is 1050, so the limit is exceeded and the
        // text gives 50 above it.
        if (f.notasAbertas + f.valorAberto + liquido > f.limite) {
            estourado = true;
            const auto v = [](Currency c) { return c.formatado(2, false); };
            textoLimite = QStringList{QStringLiteral("LIMITE DE CRÉDITO ESTOURADO!"), QString(70, QLatin1Char('.')), QString(),
                                      QStringLiteral("VALOR DO LIMITE: ") + v(f.limite), QString(),
                                      QStringLiteral("VALOR EM ABERTO: ") + v(f.valorAberto),
                                      QStringLiteral("OUTRAS NOTAS ATIVAS: ") + v(f.notasAbertas),
                                      QStringLiteral("VALOR DESTA NOTA: ") + v(liquido), QString(),
                                      QStringLiteral("VALOR ACIMA DO LIMITE: ") + v(liquido + f.notasAbertas + f.valorAberto - f.limite)}
                              .join(QLatin1Char('\r'));
        }
    }
    // Flags are appended in a fixed order, one letter per rule, so a single cause can be
    // recognised below by comparing the whole string.
    if (atraso) a.bandeiras += QLatin1Char('A');
    if (inativo) a.bandeiras += QLatin1Char('I');
    if (bloqueado) a.bandeiras += QLatin1Char('B');
    if (outrasNotas) a.bandeiras += QLatin1Char('V');
    if (estourado) a.bandeiras += QLatin1Char('L');

    // A customer with a limit gets a text even when no rule is broken, to display that limit. When
    // the limit is exceeded, the simple limit line gives way to the detailed text, which goes
    // last.
    if (!a.bandeiras.isEmpty() || f.limite > Currency()) {
        const QString pontos = QString(70, QLatin1Char('.'));
        QStringList blocos;
        if (bloqueado) blocos << QStringLiteral("CLIENTE BLOQUEADO ");
        if (outrasNotas) blocos << QStringLiteral("CLIENTE COM NOTA ATIVA OU CONDICIONAL ");
        if (atraso) blocos << QStringLiteral("CLIENTE EM ATRASO HÁ %1 DIA(S)").arg(f.maiorAtraso);
        if (inativo) blocos << QStringLiteral("ULTIMA COMPRA COMPRA HÁ %1 DIA(S)\r").arg(f.diasInativo);
        if (f.limite > Currency() && !estourado) blocos << QStringLiteral("LIMITE DE CRÉDITO: %1\r").arg(f.limite.formatado(2, false));
        for (const QString& b : blocos) a.aviso += b + QLatin1Char('\r') + pontos + QLatin1Char('\r');
        a.aviso += textoLimite;
    }
    QString motivo;
    if (outrasNotas) motivo += QStringLiteral("CLIENTE COM NOTA ATIVA OU CONDICIONAL - ");
    if (bloqueado) motivo += QStringLiteral("CLIENTE BLOQUEADO - ");
    if (atraso) motivo += QStringLiteral("CLIENTE EM ATRASO - ");
    if (inativo) motivo += QStringLiteral("ULTIMA COMPRA HÁ MAIS DE %1 DIAS - ").arg(r.diasInativo);
    if (estourado) motivo += QStringLiteral("LIMITE DE CREDITO ESTOURADO - ");
    // Each reason ends in " - ", so the last three characters are cut: "CLIENTE BLOQUEADO - "
    // becomes "CLIENTE BLOQUEADO".
    a.motivo = motivo.left(qMax(0, int(motivo.size()) - 3));
    // A long time without buying only warns; "I" together with another letter, such as "AI", does
    // block credit.
    a.podeUsarCredito = a.bandeiras.isEmpty() || a.bandeiras == QLatin1String("I");
    return a;
}

QString NormalizaCodigoBalcao(const QString& codigo)
{
    const QString c = codigo.trimmed().toUpper();
    if (c.isEmpty() || c.mid(6, 2) == QLatin1String("UN")) return c;
    const int u = c.indexOf(QLatin1Char('U'));
    if (u < 0) return c;   // no "U": looked up as typed
    // Everything before the "U" is padded to six characters and at most ten from the "U" on are
    // kept as the grade name, the same length the product lookup reads.
    return c.left(u).rightJustified(6, QLatin1Char('0')) + c.mid(u, 10);
}

// A code without "U" still works when typed in full: "000123M" looks up product 123 in grade "M",
// while "123" is refused as too short. The inner joins mean a product that lacks the named grade
// is not found. The id is filled in only after the price check, so a refused result has
// idMercadoria 0.
ProdutoBalcao ProdutoDoCodigoBalcao(const QString& codigo)
{
    ProdutoBalcao p;
    const QString c = NormalizaCodigoBalcao(codigo);
    bool ok = false;
    const int id = c.left(6).toInt(&ok);
    if (!ok || c.size() < 6) {
        p.recusa = QStringLiteral("Código Inválido!");
        return p;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.ID_MERCADORIA, M.DESCRICAO, G.NOME, M.PRECOVENDA, M.PRECOCUSTO, M.PRECOMEDIO, "
                                                "G.CODGRADE, M.CODOUTLET FROM EST_MERCADORIA M "
                                                "JOIN EST_MERCADORIAGRADE MG ON MG.ID_MERCADORIA = M.ID_MERCADORIA "
                                                "JOIN EST_GRADE G ON G.CODGRADE = MG.CODGRADE "
                                                "WHERE M.ID_MERCADORIA = ? AND G.NOME = ?"),
                                 {id, c.mid(6, 10)});
    if (!q.next()) {
        p.recusa = QStringLiteral("Código não encontrado!");
        return p;
    }
    p.preco = MoedaDe(q.value(3));
    if (p.preco <= Currency()) {
        p.recusa = QStringLiteral("Preço inválido!");
        return p;
    }
    p.idMercadoria = q.value(0).toInt();
    p.descricao = q.value(1).toString().trimmed();
    p.grade = q.value(2).toString().trimmed();
    p.codGrade = q.value(6).toInt();
    p.codOutlet = q.value(7).toInt();
    const double medio = q.value(5).toDouble();
    p.custo = PegaParametro(QStringLiteral("VE_TIPOPRECO_LUCRO")).Inteiro() == 2 && medio > 0 ? medio : q.value(4).toDouble();
    return p;
}

bool FormaValidaNaCondicao(int condicao, int especie)
{
    return dmSYS->Executa(QStringLiteral("SELECT 1 FROM GER_CONDICAOPAGAMENTO_FORMA WHERE CODCONDICAOPAGAMENTO = ? AND CODESPECIE = ?"),
                          {condicao, especie})
        .next();
}

Currency ValorLiquidoBalcao(Currency total, int codOutlet, int condicao, int especie)
{
    // An outlet row with both rate and value at zero decides nothing and falls through to the
    // condition's rate. On a total of 200, an outlet rate of 10 gives 180, whereas a condition
    // rate of 10 gives 220. The fixed value replaces the total whatever its amount.
    if (codOutlet >= 1) {
        QSqlQuery o = dmSYS->Executa(QStringLiteral("SELECT TAXA, VALOR FROM EST_OUTLET_ESPECIE WHERE CODOUTLET = ? AND CODESPECIE = ?"),
                                     {codOutlet, especie});
        if (o.next()) {
            const Currency taxa = MoedaDe(o.value(0)), valor = MoedaDe(o.value(1));
            if (!taxa.isZero()) return total - total * taxa / Currency(100);
            if (!valor.isZero()) return valor;
        }
    }
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT TAXA FROM GER_CONDICAOPAGAMENTO_FORMA WHERE CODCONDICAOPAGAMENTO = ? AND CODESPECIE = ?"),
                                 {condicao, especie});
    // A condition that does not take the species has no rate for it: the item keeps its list
    // value (the form check refuses the sale meanwhile), never a net value of zero.
    if (!c.next()) return total;
    const Currency taxa = MoedaDe(c.value(0));
    return taxa.isZero() ? total : total + total * taxa / Currency(100);
}

RecusaVenda GravaVendaBalcao(const VendaBalcao& v, int& idMovimento)
{
    // Cleared first so that a refusal leaves the caller with 0 and not an earlier id.
    idMovimento = 0;
    const char* tipos[] = {"VE_TIPONOTA_RAPIDA", "VE_CONDICIONAL", "VE_TIPONOTA_DEVOL", "VE_TIPONOTA_PRESENTE"};
    // A kind outside 1 to 4 is pulled to the nearest end, which keeps the array index in range: 0
    // reads as 1, 9 as 4.
    const int tipoNota = PegaParametro(QLatin1String(tipos[qBound(1, v.tipoNota, 4) - 1])).Inteiro();
    const QVariant nulo(QMetaType(QMetaType::Int));

    Transacao t(dmSYS->SQLConn);
    const int requisicao = dmSYS->NovoCodigo(QStringLiteral("CODREQUISICAO"));
    const int id = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
    const QString numero = QStringLiteral("%1").arg(dmSYS->NovoCodigo(QStringLiteral("CODNOTAVENDA")), 6, 10, QLatin1Char('0'));
    Currency total;
    // Each net value is rounded before adding, as it is when its line is written, so the note
    // equals the sum of its lines. Two nets of 10.004 give 20.00, not the 20.01 of rounding their
    // sum.
    for (const ItemBalcao& i : v.itens) total += i.liquido.arredondado(2);
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, NUMERO, DTCADASTRO, DTEMISSAO, DTENTRADA, "
                                  "HORA_ABRIU, CLIENTECADASTRADO, ID_CLIFOR, COMPRADOR, OBSERVACAO, ID_USRVENDEDOR, ID_USRABRIU, "
                                  "VALORACRESCIMO, VALORDESCONTO, DESCONTOPERCENTUAL, VALORENTRADA, CODCONDICAOPAGAMENTO, CODESPECIE, "
                                  "VALORMERCADORIAS, VALORNOTA) VALUES (?, '3', ?, ?, CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, "
                                  "CAST(CURRENT_TIME AS TIME), 'S', ?, ?, ?, ?, ?, 0, 0, 0, 0, ?, ?, ?, ?)"),
                   {id, tipoNota > 0 ? QVariant(tipoNota) : nulo, numero, v.idCliFor, v.comprador.left(30), v.observacao.left(50),
                    v.idVendedor, v.idVendedor, v.condicao > 0 ? QVariant(v.condicao) : nulo, v.especie, total.paraTextoSql(2),
                    total.paraTextoSql(2)});
    // Keys for all lines are reserved at once and handed out in sequence by chave++; a sale
    // without items reserves none.
    int chave = v.itens.isEmpty() ? 0 : dmSYS->NovosCodigos(QStringLiteral("ID_ITENSMOVIMENTO"), int(v.itens.size()));
    for (const ItemBalcao& i : v.itens) {
        const QString liquido = i.liquido.arredondado(2).paraTextoSql(2);
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, TIPO, QUANTIDADE, "
                                      "PRECOBRUTO, VALORMERCADORIA, VALORTOTAL, VALORCUSTO, ID_VENDEDOR, DTMOVIMENTO, CODREQUISICAO, CODGRADE) "
                                      "VALUES (?, ?, ?, 'M', 1, ?, ?, ?, ?, ?, CURRENT_DATE, ?, ?)"),
                       {chave++, id, i.idMercadoria, i.precoLista.paraTextoSql(2), liquido, liquido, i.custo, v.idVendedor, requisicao,
                        i.codGrade > 0 ? QVariant(i.codGrade) : nulo});
    }
    // The IS NULL condition makes checking and claiming the release one statement, so two sales
    // cannot both take it. Any count but 1, including a release that does not exist, returns
    // before the commit, and the note and lines inserted above are not kept.
    if (v.idLiberacao > 0
        && dmSYS->Executa(QStringLiteral("UPDATE ENS_LIBERACAO SET ID_MOVIMENTO = ? WHERE ID_LIBERACAO = ? AND ID_MOVIMENTO IS NULL"),
                          {id, v.idLiberacao})
                   .numRowsAffected() != 1)
        return RecusaVenda{MensagemLiberacaoUsada};
    t.commit();
    // Set only after the commit, so the caller never receives the id of a note that was not
    // stored.
    idMovimento = id;
    return {};
}
