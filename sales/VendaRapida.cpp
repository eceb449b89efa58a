/*
 * Takes a counter sale from the typed text to the closed note, reading and writing the database
 * directly. The free functions turn what was typed into a product, a grade and a price, and the
 * VendaRapida methods then check, write and change the lines of one movement, whose key m_id stays
 * 0 until its header is first saved. Line changes run in a transaction that also renews the
 * totals, and the stock balance is reprocessed only after the commit. Questions and rights go
 * through PerguntasVenda; the employee who granted a right is read from sessao().TagFuncionario,
 * so it is zeroed before asking and read straight afterwards.
 */
#include "sales/VendaRapida.h"

#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/core/Arredondamento.h"
#include "platform/data/Transacao.h"
#include "sales/Faturamento.h"
#include "sales/NotaVenda.h"
#include "sales/RegrasVenda.h"
#include "stock/RotinasBalanco.h"
#include "stock/RotinasEstoque.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmEST.h"

#include <QSqlQuery>

#include <cmath>

namespace {

// Money is bound as text rather than as a double, so the binding adds no binary rounding of its
// own.
QVariant sql(Currency c) { return c.paraTextoSql(); }
int pi(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Inteiro(0); }
bool pl(const char* chave) { return PegaParametro(QString::fromLatin1(chave)).Ligado(); }

// Whether the note kind moves stock or makes accounts (all three flags "N": it does neither).
bool movimentaEstoque(int codTipoNota)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT BAIXASALDO, BAIXAGRADE, GERAPARCELA FROM GER_TIPONOTA WHERE CODTIPONOTA = ?"),
                                 {codTipoNota});
    // A note kind that is not found counts as moving stock, so the balance check runs instead of
    // being skipped.
    if (!q.next()) return true;
    // One flag other than "N" is enough, and a null or blank flag is also other than "N": the
    // flags N, N and null give true.
    for (int i = 0; i < 3; ++i)
        if (q.value(i).toString().trimmed() != QStringLiteral("N")) return true;
    return false;
}

// Gives 0 both for no table and for a table not found. CarregaProduto takes 0 as "no rate applies"
// and may then use the price of the chosen price type.
double taxaDaTabelaDePreco(int codTaxa)
{
    if (codTaxa <= 0) return 0;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TAXA FROM EST_TAXA WHERE CODTAXA = ?"), {codTaxa});
    return q.next() ? q.value(0).toDouble() : 0;
}

// Two decimals and a decimal comma, without thousands separators: 12.5 becomes "12,50".
QString formata(double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }
QString formata(Currency v) { return v.formatado(2, false); }

// The maximum discount of the profile of the employee a rights check named; 0 none (or no one).
double descontoMaximoDoPerfil(int quem)
{
    // Both discount checks read 0 as "the profile sets no limit of its own", so the master user,
    // an employee without a profile and an unknown id are not held to a profile maximum.
    if (quem <= 0 || quem == UsuarioMestre) return 0;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT P.DESCONTOMAXIMO FROM USR_FUNCIONARIO F JOIN USR_PERFIL P "
                                                "ON P.CODPERFIL = F.CODPERFIL WHERE F.ID_FUNCIONARIO = ?"),
                                 {quem});
    return q.next() ? q.value(0).toDouble() : 0;
}

// The item discount check (VE_DESCONTO_ITENS_VE 1 or 2): a reduction within the maximum passes; one
// beyond it asks to keep it (with the right "Dar desconto além do permitido", within the
// authorising profile's own maximum), to take the minimum price, or the original price. In mode 1
// the question comes only when the note already has discounts of its lines; otherwise the
// reduction is kept or refused by the right alone.
VendaRapida::Recusa verificaDescontoItem(const VendaRapida& venda, const VendaRapida::Linha& l, Currency& preco,
                                         const PerguntasVenda& perguntas)
{
    const int modo = pi("VE_DESCONTO_ITENS_VE");
    // Any other value of the parameter turns the line check off, and the price passes as it came.
    if (modo != 1 && modo != 2) return {};
    double maximo = PegaParametro(QStringLiteral("VE_DESC_MAX_MERC")).Numero(0);
    // The product's own maximum replaces the shop's, even when it is the larger of the two.
    if (l.produto.descontoMaximo > 0) maximo = l.produto.descontoMaximo;
    const Currency original = l.produto.precoOriginal;
    // Without a maximum or an original price there is nothing to measure the reduction against, so
    // the price passes.
    if (maximo <= 0 || original <= Currency()) return {};
    const Currency reducao = original - preco;
    if (reducao <= Currency()) return {};
    // Original 100.00 and price 88.00 give a reduction of 12.00 and 12 percent; with a maximum of
    // 10 that goes on to the question below.
    const double perc = PercentualDe(reducao, original, 4, Desempate::LongeDoZero);
    if (perc <= maximo) return {};
    // With original 100.00 and maximum 10 the factor is 0.9 and the minimum price 90.00.
    const Currency minimo = MoedaVezes(original, (100 - maximo) / 100);
    // CalculaDescontoItens reads only stored lines, so a line still being entered does not count
    // as an earlier discount. With none stored, mode 1 acts as if "Manter Desconto" had been
    // chosen and goes straight to the right.
    const int b = modo == 1 && venda.CalculaDescontoItens(0).descontoItem <= Currency()
                      ? 1
                      : perguntas.escolha(QStringLiteral("Desconto máximo (%1%) ultrapassado!").arg(formata(maximo)),
                                          {QStringLiteral("Manter Desconto"), QStringLiteral("Pr.Mín.:R$ ") + formata(minimo),
                                           QStringLiteral("Preço Original")});
    // preco is a reference: the caller goes on with the price put here, and the empty result lets
    // the line pass.
    if (b == 2) {
        preco = minimo;
        return {};
    }
    if (b == 3) {
        preco = original;
        return {};
    }
    if (b == 1) {
        // Zeroed so that an employee left by an earlier check is not taken for the one who
        // authorises this discount.
        sessao().TagFuncionario = 0;
        if (perguntas.temDireito(QStringLiteral("Dar desconto além do permitido"))) {
            const double maxPerfil = descontoMaximoDoPerfil(sessao().TagFuncionario);
            sessao().TagFuncionario = 0;
            // A discount of 12 percent passes with a profile maximum of 15 or with none, and is
            // refused with a maximum of 10.
            if (maxPerfil > 0 && perc > maxPerfil) return {QStringLiteral("Desconto não autorizado!"), QStringLiteral("PRECO")};
            return {};
        }
        sessao().TagFuncionario = 0;
        // Without the right the original price comes back, and the refusal carries no text, only
        // the field concerned.
        preco = original;
        return {QString(), QStringLiteral("PRECO")};
    }
    // Any other answer, such as 0, is treated like a missing right: original price and a refusal
    // without text.
    preco = original;
    return {QString(), QStringLiteral("PRECO")};
}

} // namespace

// Splits "3*789" into quantity 3 and code "789". Only the first asterisk separates, so "2*3*5"
// gives quantity 2 and code "3*5".
CodigoDigitado SeparaQuantidade(const QString& texto)
{
    CodigoDigitado r;
    const QString t = texto.trimmed();
    const int asterisco = t.indexOf(QLatin1Char('*'));
    if (asterisco < 0) {
        r.codigo = t;
        return r;
    }
    double q = 0;
    // When the part before the asterisk is empty or not a number, the quantity keeps its default
    // and the code is still taken, as in "*789".
    if (LeNumeroDigitado(t.left(asterisco).trimmed(), q) && !t.left(asterisco).trimmed().isEmpty()) r.quantidade = q;
    r.codigo = t.mid(asterisco + 1).trimmed().left(20);
    return r;
}

// VE_CODIGO_PREFERIDO and the grade settings choose one way of searching, and a failed search does
// not fall through to the next. An id above 0 is a product found; an id of 0 with a message is a
// refusal; an empty result means that no search was made.
ProdutoEncontrado LocalizaProduto(const QString& codigo)
{
    const QString c = codigo.trimmed();
    if (c.isEmpty()) return {};
    const int preferido = pi("VE_CODIGO_PREFERIDO");
    if (preferido == 4) {
        if (const int id = TdmEST::MercadoriaPorCodigoDoTipo(pi("VE_CODIGO_BARRA"), c)) return {id, {}};
        return {0, QStringLiteral("Código de Barra Inválido!")};
    }
    // Grade codes force the search by id, even when the preferred code is another one, except for
    // 4, which has already returned above.
    if (preferido == 1 || preferido == 6 || UsaCodigoGrade()) {
        // The product's part of the code: as long as GE_MASCARA_CODIGO; five characters with grade
        // codes, or what comes before the "-" of GE_MASCARA_GRADE with letter grades.
        int parte = int(PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed().size());
        // A "-" at index 6 of the mask means that the first six characters are the product.
        // Without a "-" indexOf gives -1, and the whole code is then read as the id.
        if (UsaCodigoGradeAlfa()) parte = int(PegaParametro(QStringLiteral("GE_MASCARA_GRADE")).Texto().indexOf(QLatin1Char('-')));
        else if (UsaCodigoGrade()) parte = 5;
        bool ok = false;
        // With a part of five, "00123007" is cut to "00123" and read as product 123. A part that
        // is not wholly numeric leaves ok false and ends as not found.
        const int id = (parte > 0 ? c.left(parte) : c).trimmed().toInt(&ok);
        if (ok && id > 0) {
            // Inactive products and those with status E are answered as not found; a null in
            // either column does not exclude the product.
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ? "
                                                        "AND (ATIVO IS NULL OR ATIVO = 1) AND (STATUS IS NULL OR STATUS <> 'E')"),
                                         {id});
            if (q.next()) return {id, {}};
        }
        return {0, QStringLiteral("Código não encontrado!")};
    }
    if (preferido == 2) {
        const int id = MercadoriaPorCodigoPadrao(c, pl("GE_TRABALHA_GRUPOSEQ"));
        if (id > 0) return {id, {}};
        // A negative answer is neither a product nor a refusal: it sets only the third field of
        // the result and carries no message.
        if (id < 0) return {0, {}, true};
        return {0, QStringLiteral("Código não encontrado!")};
    }
    // No search belongs to the remaining values of the parameter, so the result is empty and has
    // no message to show.
    return {};
}

QList<GradeVenda> GradesParaVenda(int idMercadoria)
{
    QList<GradeVenda> r;
    // With VE_QUALQUER_GRADE on, the whole grade register is offered, inactive grades included;
    // otherwise only the grades linked to the product, where a null or blank ATIVO counts as
    // active.
    QSqlQuery q = pl("VE_QUALQUER_GRADE")
                      ? dmSYS->Executa(QStringLiteral("SELECT CODGRADE, NOME FROM EST_GRADE ORDER BY NOME"))
                      : dmSYS->Executa(QStringLiteral("SELECT G.CODGRADE, G.NOME FROM EST_MERCADORIAGRADE MG JOIN EST_GRADE G ON G.CODGRADE = "
                                                      "MG.CODGRADE WHERE MG.ID_MERCADORIA = ? AND (G.ATIVO = 'S' OR G.ATIVO IS NULL OR "
                                                      "G.ATIVO = '') ORDER BY G.NOME"),
                                       {idMercadoria});
    while (q.next()) r << GradeVenda {q.value(0).toInt(), q.value(1).toString().trimmed()};
    return r;
}

// Finds the grade in the typed code, or takes the product's only one, and rebuilds the full code
// from it. The result has three forms: a grade with its code, a refusal text, or neither when the
// grade is still open.
GradeResolvida ResolveGrade(int idMercadoria, const QString& codigoDigitado)
{
    GradeResolvida r;
    const QString t = codigoDigitado.trimmed();
    const QList<GradeVenda> grades = GradesParaVenda(idMercadoria);
    // The pointers returned here and kept in achada point into the local list grades, so they must
    // not outlive this call.
    auto porCodigo = [&](int codigo) -> const GradeVenda* {
        for (const GradeVenda& g : grades)
            if (g.codGrade == codigo) return &g;
        return nullptr;
    };
    // Reads the three characters after the first five: "00123007" gives 7. Text that is not a
    // number, or a code too short to have them, gives 0.
    auto numeroDaGrade = [&]() {
        bool ok = false;
        const int n = t.mid(5, 3).toInt(&ok);
        return ok ? n : 0;
    };
    const bool alfa = UsaCodigoGradeAlfa();
    const GradeVenda* achada = nullptr;
    if (alfa) {
        if (t.size() >= 7) {
            // With letter grades the name starts after six characters, so "000123AZUL" looks for
            // "AZUL" without regard to case. This matches the six-digit product part written at
            // the end of this method.
            const QString nome = t.mid(6, 10).trimmed();
            for (const GradeVenda& g : grades)
                if (g.nome.compare(nome, Qt::CaseInsensitive) == 0) achada = &g;
        }
    } else if (t.size() == 8 && numeroDaGrade() >= 1) {
        achada = porCodigo(numeroDaGrade());
    }
    if (!achada) {
        const int parteProduto = alfa ? int(PegaParametro(QStringLiteral("GE_MASCARA_GRADE")).Texto().indexOf(QLatin1Char('-'))) : 5;
        // A product with a single grade takes it even when the code names no grade or one that was
        // not found.
        if (grades.size() == 1) {
            achada = &grades.first();
        } else if (t.size() > parteProduto) {
            achada = porCodigo(numeroDaGrade());
            // The code is longer than its product part, so something was typed as a grade; it is
            // refused rather than ignored.
            if (!achada) {
                r.recusa = QStringLiteral("Grade não encontrada para esta mercadoria!");
                return r;
            }
        }
    }
    // Reached when the code has no grade part and the product has no grades or several. Nothing is
    // refused; the grade is simply left unset.
    if (!achada) return r;
    r.codGrade = achada->codGrade;
    if (alfa) {
        r.codigo = QStringLiteral("%1").arg(idMercadoria, 6, 10, QLatin1Char('0')) + achada->nome;
    } else {
        const int digitos = int(PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed().size());
        // Product 123 with a mask of five characters and grade 7 gives "00123007". An empty mask
        // counts as five digits, and an id longer than the mask is not cut.
        r.codigo = QString::number(idMercadoria).rightJustified(digitos > 0 ? digitos : 5, u'0') +
                   QStringLiteral("%1").arg(achada->codGrade, 3, 10, QLatin1Char('0'));
    }
    return r;
}

int MercadoriaPorDescricao(const QString& descricao)
{
    QString prefixo = PegaParametro(QStringLiteral("VE_BUSCA_MERC_VR")).Texto();
    // A parameter holding only "*" means no prefix; any other text is put in front of the typed
    // description as it stands, spaces included.
    if (prefixo.trimmed() == QStringLiteral("*")) prefixo.clear();
    return PrimeiraMercadoriaPorDescricao(prefixo + descricao);
}

std::optional<Currency> PrecoFolheto(int idMercadoria, const QDate& hoje)
{
    // Only a leaflet still active sells at its price: one set inactive is over, whatever its items' dates.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 I.PRECO_PRODUTO FROM EST_FOLHETO_ITENS I JOIN EST_FOLHETO F ON "
                                                "F.ID_FOLHETO = I.ID_FOLHETO WHERE I.ID_MERCADORIA = ? AND ? BETWEEN I.DATA_INICIO AND "
                                                "I.DATA_FIM AND F.STATUS = 'S' ORDER BY I.ID_FOLHETO_ITENS DESC"),
                                 {idMercadoria, hoje});
    // A null price counts as no leaflet price. Both end dates are included in the period, and when
    // several items apply the one with the highest key wins.
    if (!q.next() || q.value(0).isNull()) return std::nullopt;
    return MoedaDe(q.value(0));
}

// Builds the entry line's product with its price. The condition's own list price comes first, then
// the price of the chosen price type, then the base price worked out with condition and rate; a
// leaflet price, when asked for, replaces whichever was found.
ProdutoLinha CarregaProduto(int idMercadoria, int codCondicao, int codTaxa, const QDate& hoje, bool comFolheto, int tipoPreco)
{
    ProdutoLinha r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.DESCRICAO, M.PRECOVENDA, M.PRECOCUSTO, M.PRECOMEDIO, M.DESCONTO, U.FRACIONADO "
                                                "FROM EST_MERCADORIA M LEFT JOIN EST_UNIDADE U ON U.CODUNIDADE = M.CODUNIDADE "
                                                "WHERE M.ID_MERCADORIA = ?"),
                                 {idMercadoria});
    // The id is filled in only after this test, so a product that does not exist comes back with
    // the default id.
    if (!q.next()) return r;
    r.idMercadoria = idMercadoria;
    r.descricao = q.value(0).toString().trimmed();
    const Currency base = MoedaDe(q.value(1));
    const double custo = q.value(2).toDouble(), medio = q.value(3).toDouble();
    // The average price serves as cost only when the parameter is 2 and the average is above zero:
    // cost 8 and average 0 give 8.
    r.custo = pi("VE_TIPOPRECO_LUCRO") == 2 && medio > 0 ? medio : custo;
    r.descontoMaximo = q.value(4).toDouble();
    // Only "N" forbids fractions; a product without a unit, or a unit with the column null, may be
    // sold in fractions.
    r.fracionado = q.value(5).toString().trimmed() != QStringLiteral("N");
    // The lowest price of the product's list for the condition, else the base with the rate.
    QSqlQuery lista = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 PRECO FROM EST_PRECOMERCADORIA WHERE ID_MERCADORIA = ? "
                                                    "AND CODCONDICAOPAGAMENTO = ? ORDER BY PRECO"),
                                     {idMercadoria, codCondicao});
    const Currency daLista = lista.next() ? MoedaDe(lista.value(0)) : Currency();
    // A list price of zero or less is treated as no list price, and the next rule decides.
    if (daLista > Currency()) {
        r.preco = ArredondaMoeda(daLista);
    } else if (pl("VE_PRECO_AVULSO") && tipoPreco != 0 && !(pl("VE_TAXA_AVULSA") && taxaDaTabelaDePreco(codTaxa) != 0)) {
        // Reached with a price type chosen, unless VE_TAXA_AVULSA is on and the rate table has a
        // rate: a rate of 5 then sends the product to the calculation below.
        r.preco = ArredondaMoeda(PegaPrecoMercadoria(idMercadoria, tipoPreco));
    } else {
        r.preco = ArredondaMoeda(CalculaPrecoCondicao(idMercadoria, base, codCondicao, 0, codTaxa));
    }
    r.precoOriginal = r.preco;
    if (comFolheto) {
        if (const std::optional<Currency> f = PrecoFolheto(idMercadoria, hoje)) {
            // Both prices change together, so the leaflet reduction is not a discount: 100.00 sold
            // at a leaflet price of 80.00 has original 80.00 and reduction 0.
            r.preco = r.precoOriginal = *f;
            r.folheto = true;
        }
    }
    return r;
}

// --- the movement ----------------------------------------------------------------------------

VendaRapida::VendaRapida(ModoVendaRapida modo, int idOperador) : m_modo(modo), m_operador(idOperador)
{
    // The note kind is fixed here for the whole movement: it is written when the header is
    // inserted, and the later header updates leave it alone.
    m_tipoNota = modo == ModoVendaRapida::Venda         ? pi("VE_TIPONOTA_RAPIDA")
                 : modo == ModoVendaRapida::Condicional ? pi("VE_CONDICIONAL")
                                                        : pi("VE_TIPOORC_RAPIDA");
    codCondicao = pi("VE_PLANO_NV");
    if (pl("VE_TAXA_AVULSA")) codTaxa = pi("VE_TAXA_PADRAO");
}

// Inserts the movement on the first call and updates it on later ones. It opens no transaction of
// its own, so callers hold one around it and the lines written with it.
void VendaRapida::gravaCabecalho()
{
    const QDate hoje = DataServidor();
    const QTime agora = HoraServidor();
    if (m_id == 0) {
        const int id = dmSYS->NovoCodigo(QStringLiteral("ID_MOVIMENTO"));
        // Ids of 0 and an empty buyer are stored as null, not as 0 or blank; a customer id of 0
        // also gives CLIENTECADASTRADO "N". The values start at 0 and are filled by totaliza and
        // FechaVenda.
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO (ID_MOVIMENTO, TIPO, CODTIPONOTA, DTCADASTRO, DTEMISSAO, DTENTRADA, "
                                      "HORA_ABRIU, ID_USRABRIU, CODCONDICAOPAGAMENTO, CODTAXA, ID_CLIFOR, CLIENTECADASTRADO, COMPRADOR, "
                                      "ID_USRVENDEDOR, VALORMERCADORIAS, VALORDESCONTO, DESCONTOPERCENTUAL, VALORACRESCIMO, VALORNOTA, "
                                      "VALORENTRADA, DT_INC_ALT, HR_INC_ALT) VALUES (?, '3', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, "
                                      "?, ?)"),
                       {id, m_tipoNota > 0 ? QVariant(m_tipoNota) : QVariant(), hoje, hoje, hoje, agora, m_operador,
                        codCondicao > 0 ? QVariant(codCondicao) : QVariant(), codTaxa > 0 ? QVariant(codTaxa) : QVariant(),
                        idCliFor > 0 ? QVariant(idCliFor) : QVariant(), idCliFor > 0 ? QStringLiteral("S") : QStringLiteral("N"),
                        comprador.isEmpty() ? QVariant() : QVariant(comprador), idVendedor > 0 ? QVariant(idVendedor) : QVariant(), hoje,
                        agora});
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_CLIENTEAVULSO (ID_MOVIMENTO, NOME) VALUES (?, 'A VISTA')"), {id});
        // Must be set before gravaEvento, which writes its row under m_id.
        m_id = id;
        gravaEvento();
        return;
    }
    // The opening date, hour and user are not touched here; only what may change during the sale
    // is written again.
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODCONDICAOPAGAMENTO = ?, CODTAXA = ?, ID_CLIFOR = ?, CLIENTECADASTRADO = ?, "
                                  "COMPRADOR = ?, ID_USRVENDEDOR = ?, DT_INC_ALT = ?, HR_INC_ALT = ? WHERE ID_MOVIMENTO = ?"),
                   {codCondicao > 0 ? QVariant(codCondicao) : QVariant(), codTaxa > 0 ? QVariant(codTaxa) : QVariant(),
                    idCliFor > 0 ? QVariant(idCliFor) : QVariant(), idCliFor > 0 ? QStringLiteral("S") : QStringLiteral("N"),
                    comprador.isEmpty() ? QVariant() : QVariant(comprador), idVendedor > 0 ? QVariant(idVendedor) : QVariant(), hoje, agora,
                    m_id});
    gravaEvento();
}

// Makes the stored event equal to the one in memory: no event deletes the row, and an event
// inserts or replaces the single row of the movement.
void VendaRapida::gravaEvento()
{
    if (!evento) {
        dmSYS->Executa(QStringLiteral("DELETE FROM ENS_MOVIMENTO_EVENTO WHERE ID_MOVIMENTO = ?"), {m_id});
        return;
    }
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ENS_MOVIMENTO_EVENTO (ID_MOVIMENTO, DTEVENTO, HREVENTO, CODTIPOEVENTO, EVENTO) "
                                  "VALUES (?, ?, ?, ?, ?) MATCHING (ID_MOVIMENTO)"),
                   {m_id, evento->data.isValid() ? QVariant(evento->data) : QVariant(),
                    evento->hora.isValid() ? QVariant(evento->hora) : QVariant(), evento->codTipo > 0 ? QVariant(evento->codTipo) : QVariant(),
                    evento->texto.isEmpty() ? QVariant() : QVariant(evento->texto)});
}

// Lists the customer's dependents marked "S" as authorised, by name; without a customer the list
// is empty and no query runs.
QList<VendaRapida::Dependente> VendaRapida::DependentesAutorizados(int idCliFor)
{
    QList<Dependente> r;
    if (idCliFor <= 0) return r;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODDEPENDENTE, NOME, COMPLEMENTO FROM CNF_DEPENDENTE WHERE ID_CLIFOR = ? "
                                                "AND AUTORIZADO = 'S' ORDER BY NOME"),
                                 {idCliFor});
    while (q.next()) r << Dependente {q.value(0).toInt(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed()};
    return r;
}

// Sets both the goods value and the note value to the sum of the stored lines, and to 0 when the
// last line is gone. It must run after the line change in the same transaction; discount and
// surcharge enter the note value only in FechaVenda.
void VendaRapida::totaliza()
{
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET VALORMERCADORIAS = (SELECT COALESCE(SUM(VALORTOTAL), 0) FROM ENS_ITENSMOVIMENTO "
                                  "WHERE ID_MOVIMENTO = ?), VALORNOTA = (SELECT COALESCE(SUM(VALORTOTAL), 0) FROM ENS_ITENSMOVIMENTO "
                                  "WHERE ID_MOVIMENTO = ?) WHERE ID_MOVIMENTO = ?"),
                   {m_id, m_id, m_id});
}

// Checks the line and writes it, creating the movement with the first one. All refusals come
// before the transaction, so a refused line leaves the movement's rows as they were; an empty
// result means that the line was written.
VendaRapida::Recusa VendaRapida::LancaItem(const Linha& entrada, const PerguntasVenda& perguntas)
{
    // The discount check may change the price, and it does so on this copy; the caller's line
    // keeps the price it came with.
    Linha l = entrada;
    // Tested on the price as entered. The discount check below can only keep or raise that price,
    // so the cost need not be compared again.
    if (!pl("VE_VEN_ABAIXO_PC") && l.produto.custo > l.preco.toDouble())
        return {QStringLiteral("Preço de venda incompatível com o custo!"), QStringLiteral("PRECO")};
    if (l.preco <= Currency()) return {QStringLiteral("Preço Inválido!"), QStringLiteral("PRECO")};
    if (Recusa r = verificaDescontoItem(*this, l, l.preco, perguntas); r.recusada()) return r;
    // Letter grades are exempt, so such a line may go without a grade and is stored with CODGRADE
    // null.
    if (PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado() && !UsaCodigoGradeAlfa() && l.codGrade <= 0)
        return {QStringLiteral("Grade obrigatória!!!"), QStringLiteral("GRADE")};
    if (l.quantidade <= 0) return {QStringLiteral("Qte Inválida!"), QStringLiteral("QUANTIDADE")};
    // The same rounded total is used for the credit limit and stored in the line, so the two
    // cannot differ.
    const Currency totalLinha = ArredondaMoeda(MoedaVezes(l.preco, l.quantidade));
    // Credit limit, once per movement: a release recorded covers the following lines.
    if (pl("VE_TESTAR_LIMITE") && limite > Currency() && motivoLimite.isEmpty()) {
        const Currency total = totalLinha + ValorMercadorias() + limiteUsado;
        if (limite < total) {
            perguntas.avisa(QStringLiteral("Limite Estourado!!!  Limite:") + formata(limite) + QStringLiteral(" - Valor Atual:") +
                            formata(total) + QStringLiteral("\r\rValor Estourado:") + formata(total - limite));
            sessao().TagFuncionario = 0;
            if (!perguntas.temDireito(QStringLiteral("Liberar compras acima do Limite"))) return {QString(), QStringLiteral("PRECO")};
            // When the rights check names no one, the operator counts as the one who released.
            idLiberou = sessao().TagFuncionario > 0 ? sessao().TagFuncionario : m_operador;
            // Being non-empty, this text stops the limit test for the following lines, and
            // FechaVenda stores it as the reason. A later refusal of this same line does not take
            // the release back.
            motivoLimite = QStringLiteral("LIMITE ESTOURADO - ");
        }
    }
    // A product sold in whole units refuses 2.5 and accepts 3.
    if (!l.produto.fracionado && std::floor(l.quantidade) != l.quantidade)
        return {QStringLiteral("Quantidade inválida!!!"), QStringLiteral("QUANTIDADE")};
    if (movimentaEstoque(m_tipoNota)) {
        VerificaSaldoGrade(l.produto.idMercadoria, l.codGrade, QStringLiteral("VR"), l.quantidade, 0);
        // The balance check answers through this shared tag, where -1 refuses. It is set back to 0
        // so that the answer does not carry over to the next check.
        if (dmEST->qrySaldoGradeTag == -1) {
            dmEST->qrySaldoGradeTag = 0;
            return {QString(), QStringLiteral("QUANTIDADE")};
        }
    }
    {
        Transacao t(dmSYS->SQLConn);
        // Comes before the line because the first call creates the movement and gives the m_id
        // that the line is stored under.
        gravaCabecalho();
        const int idItem = dmSYS->NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO"));
        const bool usaGrade = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado() && l.codGrade > 0;
        dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_VENDEDOR, ID_MERCADORIA, QUANTIDADE, "
                                      "CODGRADE, TIPO, VALORCUSTO, PVORIGINAL, VALORMERCADORIA, VALORTOTAL, DTLANCAMENTO, HRLANCAMENTO) "
                                      "VALUES (?, ?, ?, ?, ?, ?, 'M', ?, ?, ?, ?, ?, ?)"),
                       {idItem, m_id, l.idVendedor > 0 ? l.idVendedor : m_operador, l.produto.idMercadoria, l.quantidade,
                        usaGrade ? QVariant(l.codGrade) : QVariant(), l.produto.custo, sql(l.produto.precoOriginal), sql(l.preco),
                        sql(totalLinha), DataServidor(), HoraServidor()});
        totaliza();
        t.commit();
    }
    // Runs after the commit, once the new line is in the table, and is not reached by a refused
    // line.
    ReprocessaSaldoMercadoria(l.produto.idMercadoria);
    return {};
}

// Removes a line of this movement only: the item is looked up together with m_id, so an id from
// another movement ends the call with nothing deleted or totalled.
void VendaRapida::ExcluiItem(int idItem)
{
    // Kept outside the block because the balance is reprocessed after the transaction, when the
    // line that named the product is already gone.
    int produto = 0;
    {
        Transacao t(dmSYS->SQLConn);
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ? AND ID_MOVIMENTO = ?"),
                                     {idItem, m_id});
        if (!q.next()) return;
        produto = q.value(0).toInt();
        dmSYS->Executa(QStringLiteral("DELETE FROM ENS_ITENSMOVIMENTO WHERE ID_ITENSMOVIMENTO = ?"), {idItem});
        totaliza();
        t.commit();
    }
    if (produto > 0) ReprocessaSaldoMercadoria(produto);
}

// Changes quantity and price of a stored line. Cost and original price come from the line as it
// was sold, while the maximum discount is the product's present one; without one, the shop's
// maximum applies.
VendaRapida::Recusa VendaRapida::AlteraItem(int idItem, double quantidade, Currency preco, const PerguntasVenda& perguntas)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.ID_MERCADORIA, I.VALORCUSTO, I.PVORIGINAL, M.DESCONTO FROM ENS_ITENSMOVIMENTO I "
                                                "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                                                "WHERE I.ID_ITENSMOVIMENTO = ? AND I.ID_MOVIMENTO = ?"),
                                 {idItem, m_id});
    if (!q.next()) return {QStringLiteral("Não há lançamento selecionado!"), QStringLiteral("QUANTIDADE")};
    Linha l;
    l.produto.idMercadoria = q.value(0).toInt();
    l.produto.custo = q.value(1).toDouble();
    l.produto.precoOriginal = MoedaDe(q.value(2));
    l.produto.descontoMaximo = q.value(3).toDouble();
    l.quantidade = quantidade;
    if (!pl("VE_VEN_ABAIXO_PC") && l.produto.custo > preco.toDouble())
        return {QStringLiteral("Preço de venda incompatível com o custo!"), QStringLiteral("PRECO")};
    if (preco <= Currency()) return {QStringLiteral("Preço Inválido!"), QStringLiteral("PRECO")};
    // preco is this method's own copy, and the check may replace it with the minimum or original
    // price; the update below stores the price left here.
    if (Recusa r = verificaDescontoItem(*this, l, preco, perguntas); r.recusada()) return r;
    // A line of no quantity would be a line of nothing at a price.
    if (quantidade <= 0) return {QStringLiteral("Qte Inválida!"), QStringLiteral("QUANTIDADE")};
    {
        Transacao t(dmSYS->SQLConn);
        // The total is worked out again from the new price and quantity, because totaliza adds up
        // stored totals and does not multiply.
        dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET QUANTIDADE = ?, VALORMERCADORIA = ?, VALORTOTAL = ? WHERE ID_ITENSMOVIMENTO = ?"),
                       {quantidade, sql(preco), sql(ArredondaMoeda(MoedaVezes(preco, quantidade))), idItem});
        totaliza();
        gravaCabecalho();
        t.commit();
    }
    ReprocessaSaldoMercadoria(l.produto.idMercadoria);
    return {};
}

// The new condition is kept in every case; the result says only whether the lines were repriced.
// No earlier condition, VE_TAXA_AVULSA on, or VE_MUDANCA_CPAGTO at 1 or less leaves the prices as
// they are, and the stored header follows at its next save.
bool VendaRapida::TrocaCondicao(int novaCondicao, const PerguntasVenda& perguntas)
{
    const int anterior = codCondicao;
    codCondicao = novaCondicao;
    if (novaCondicao == anterior || anterior <= 0 || pl("VE_TAXA_AVULSA") || pi("VE_MUDANCA_CPAGTO") <= 1) return false;
    return atualizaPrecos(perguntas);
}

// Works like TrocaCondicao but does not test VE_MUDANCA_CPAGTO itself: 2 still asks and 3 still
// announces in atualizaPrecos, and other values reprice without a message.
bool VendaRapida::TrocaTaxa(int novaTaxa, const PerguntasVenda& perguntas)
{
    const int anterior = codTaxa;
    codTaxa = novaTaxa;
    if (novaTaxa == anterior || anterior <= 0) return false;
    return atualizaPrecos(perguntas);
}

// The product lines take the price the entry line would give them now; their original price stays.
bool VendaRapida::atualizaPrecos(const PerguntasVenda& perguntas)
{
    // Without a movement or lines there is nothing to reprice, so no question is shown.
    if (m_id == 0 || Itens().isEmpty()) return false;
    const int mudanca = pi("VE_MUDANCA_CPAGTO");
    if (mudanca == 2 && !perguntas.sim(QStringLiteral("A condição de pagamento foi alterada!\rAlterar os preços das mercadorias "
                                                      "conforme a nova condição?")))
        return false;
    if (mudanca == 3)
        perguntas.avisa(QStringLiteral("A condição de pagamento foi alterada!\rOs preços serão alterados automaticamente!"), false);
    const QDate hoje = DataServidor();
    Transacao t(dmSYS->SQLConn);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_ITENSMOVIMENTO, ID_MERCADORIA, QUANTIDADE FROM ENS_ITENSMOVIMENTO "
                                                "WHERE ID_MOVIMENTO = ? AND TIPO = 'M'"),
                                 {m_id});
    // The lines are read into memory first, so that the updates do not run while the query over
    // the same table is still open.
    QList<QVariantList> linhas;
    while (q.next()) linhas << QVariantList {q.value(0), q.value(1), q.value(2)};
    for (const QVariantList& l : linhas) {
        // The leaflet is switched off here, so a line sold at a leaflet price takes the price of
        // the new condition or rate. As PVORIGINAL stays, a new price of 95.00 on an original of
        // 100.00 then counts as 5.00 of line discount per unit.
        const Currency preco = CarregaProduto(l[1].toInt(), codCondicao, codTaxa, hoje, false, tipoPreco).preco;
        dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET VALORMERCADORIA = ?, VALORTOTAL = ? WHERE ID_ITENSMOVIMENTO = ?"),
                       {sql(preco), sql(ArredondaMoeda(MoedaVezes(preco, l[2].toDouble()))), l[0].toInt()});
    }
    totaliza();
    gravaCabecalho();
    t.commit();
    return true;
}

// Reads the lines from the database on every call, in the order of their keys, so the result
// reflects what is stored and callers in a loop should keep the list.
QList<VendaRapida::Item> VendaRapida::Itens() const
{
    QList<Item> r;
    if (m_id == 0) return r;
    // The first placeholder is the code type inside the inner SELECT and the second the movement,
    // so the bound values must keep that order. The product's own location text comes before the
    // registered location's name.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.ID_ITENSMOVIMENTO, I.ID_MERCADORIA, M.DESCRICAO, I.QUANTIDADE, I.VALORMERCADORIA, "
                                                "I.VALORTOTAL, G.NOME, (SELECT FIRST 1 CP.CODIGO FROM EST_CODIGOMERCADORIA CP WHERE "
                                                "CP.ID_MERCADORIA = I.ID_MERCADORIA AND CP.CODTIPOCODIGOMERCADORIA = ?), "
                                                "COALESCE(M.LOCALIZACAO, (SELECT L.NOME FROM EST_LOCALIZACAO L WHERE L.CODLOCALIZACAO = "
                                                "M.CODLOCALIZACAO)) FROM ENS_ITENSMOVIMENTO I LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = "
                                                "I.ID_MERCADORIA LEFT JOIN EST_GRADE G ON G.CODGRADE = I.CODGRADE WHERE I.ID_MOVIMENTO = ? "
                                                "ORDER BY I.ID_ITENSMOVIMENTO"),
                                 {pi("ES_COD_PADRAO"), m_id});
    while (q.next())
        r << Item {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().trimmed(), q.value(3).toDouble(), MoedaDe(q.value(4)),
                   MoedaDe(q.value(5)), q.value(6).toString().trimmed(), q.value(7).toString().trimmed(), q.value(8).toString().trimmed()};
    return r;
}

// Adds up the stored line totals with a fresh query instead of reading the header, so a line still
// being checked is not included.
Currency VendaRapida::ValorMercadorias() const
{
    Currency soma;
    for (const Item& i : Itens()) soma += i.total;
    return soma;
}

VendaRapida::Descontos VendaRapida::CalculaDescontoItens(double percMaximo) const
{
    Descontos d;
    if (m_id == 0) return d;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.PVORIGINAL, I.VALORMERCADORIA, I.QUANTIDADE, M.DESCONTO FROM ENS_ITENSMOVIMENTO I "
                                                "LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA WHERE I.ID_MOVIMENTO = ?"),
                                 {m_id});
    while (q.next()) {
        const Currency original = MoedaDe(q.value(0)), valor = MoedaDe(q.value(1));
        const double qtd = q.value(2).toDouble();
        // A line sold above its original price adds nothing, so it does not make up for a discount
        // on another line.
        if (original > valor) d.descontoItem += MoedaVezes(original - valor, qtd);
        // percMaximo serves only products without a maximum of their own. With 0, as
        // verificaDescontoItem passes it, only descontoItem is of use to the caller.
        const double perc = q.value(3).toDouble() > 0 ? q.value(3).toDouble() : percMaximo;
        if (perc > 0) d.descontoMaximo += Multiplica(original, qtd * perc / 100, 4, Desempate::LongeDoZero);
    }
    return d;
}

// Checks a discount on the whole note against what the line discounts leave over, and may lower
// desconto in the caller. An empty result accepts the value desconto then holds, which may be 0.
VendaRapida::Recusa VendaRapida::VerificaDescontoNota(Currency& desconto, const PerguntasVenda& perguntas) const
{
    const double maximo = PegaParametro(QStringLiteral("VE_DESC_MAX_MERC")).Numero(0);
    const Descontos d = CalculaDescontoItens(maximo);
    // The room left for the note: 20.00 allowed less 10.00 given in the lines leaves 10.00. It is
    // negative when the lines already exceed their maximum.
    const Currency folga = d.descontoMaximo - d.descontoItem;
    // A discount within the room passes without asking for a right, unless VE_EXIBIR_DESCONTO is
    // on.
    if (desconto <= Currency() || (desconto <= folga && !pl("VE_EXIBIR_DESCONTO"))) return {};
    const Recusa recusa {QString(), QStringLiteral("DESCONTO")};
    int b = 2;   // within the room: the right to discount the note is enough
    if (desconto >= folga) {
        const QString texto = d.descontoItem > Currency()
                                  ? QStringLiteral("Desconto máximo ultrapassado!\rLembrete: Esta nota possui desconto ítem a ítem.")
                                  : QStringLiteral("Desconto máximo ultrapassado!");
        b = perguntas.escolha(texto, {QStringLiteral("Manter Desconto"),
                                      folga > Currency() ? QStringLiteral("Desc.Máx.:R$ ") + formata(folga) : QStringLiteral("Desc.Máx.: 0,00"),
                                      QStringLiteral("Sem Desconto")});
        // With no room left the maximum is 0,00, so choosing it is the same as choosing no
        // discount and needs no right.
        if (b == 2 && folga <= Currency()) b = 3;
    }
    // No discount is an accepted outcome, not a refusal: the value becomes zero and the note goes
    // on. An answer of 0 counts the same.
    if (b == 0 || b == 3) {
        desconto = Currency();
        return {};
    }
    if (b == 2) {
        if (!perguntas.temDireito(QStringLiteral("Efetuar Desconto na Nota"))) return recusa;
        // A discount of 15.00 with room for 10.00 becomes 10.00, once the right has been given.
        if (desconto > folga) desconto = folga;
        return {};
    }
    // "Manter Desconto": the right, and then the authorising profile's own maximum in place of the
    // shop's.
    sessao().TagFuncionario = 0;
    const bool dado = perguntas.temDireito(QStringLiteral("Dar desconto além do permitido"));
    const double doPerfil = dado ? descontoMaximoDoPerfil(sessao().TagFuncionario) : 0;
    sessao().TagFuncionario = 0;
    if (!dado) return recusa;
    // Without a profile maximum, or with one equal to the shop's, the right alone is enough. A
    // smaller one refuses, and a larger one recalculates the room: 15 percent on the 200.00 of the
    // earlier example allows 30.00, less 10.00 given, so up to 20.00. Products with their own
    // maximum keep it.
    if (doPerfil > 0 && doPerfil != maximo) {
        const Descontos p = CalculaDescontoItens(doPerfil);
        if (doPerfil < maximo || desconto > p.descontoMaximo - p.descontoItem)
            return {QStringLiteral("Desconto não permitido!"), QStringLiteral("DESCONTO")};
    }
    return {};
}

// Writes number, values, instalments and procedures in one transaction, so the note is stored with
// all of them or none. The movement must already have its lines, since the goods value is read
// from them; number and note value are taken from f as given.
QString VendaRapida::FechaVenda(const Fechamento& f)
{
    const QTime agora = HoraServidor();
    const QString numero = f.numero;
    {
        Transacao t(dmSYS->SQLConn);
        // Must come before gravaCabecalho, which stores comprador: the dependent's name replaces
        // whatever buyer was there.
        if (idDependente > 0) {
            QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CNF_DEPENDENTE WHERE CODDEPENDENTE = ?"), {idDependente});
            if (d.next()) comprador = d.value(0).toString().trimmed();
        }
        gravaCabecalho();
        const Currency mercadorias = ValorMercadorias();
        const double percDesconto = PercentualDaNota(f.desconto, mercadorias);
        // COALESCE keeps a seller already stored by the header and puts the operator only where
        // there is none.
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET NUMERO = ?, VALORMERCADORIAS = ?, VALORDESCONTO = ?, DESCONTOPERCENTUAL = ?, "
                                      "VALORACRESCIMO = ?, VALORNOTA = ?, ID_USRABRIU = ?, ID_USRVENDEDOR = COALESCE(ID_USRVENDEDOR, ?), "
                                      "CODESPECIE = ? WHERE ID_MOVIMENTO = ?"),
                       {numero, sql(mercadorias), sql(f.desconto), percDesconto, sql(f.acrescimo), sql(f.valorNota), m_operador,
                        m_operador, f.codEspecie, m_id});
        if (f.parcelas) {
            // f is const, so GravaParcelasNota works on a local copy and the caller's plan stays
            // as it was.
            PlanoParcelas plano = *f.parcelas;
            GravaParcelasNota(m_id, plano);
        }
        // Without f.fecha the note keeps its number and values but gets no closing date, and no
        // release is recorded.
        if (f.fecha) {
            dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET DTFECHAMENTO = ?, HORA_FECHOU = ?, ID_USRFECHOU = ? WHERE ID_MOVIMENTO = ?"),
                           {f.data, agora, m_operador, m_id});
            // The release is stored with the closing, not when it was given; its reason joins the
            // limit text and the late-payment text.
            if (idLiberou > 0)
                dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTOLIBERACAO (ID_MOVIMENTO, CODLIBEROU, DATA, HORA, MOTIVOBLOQUEIO, "
                                              "TIPOLIBERADO) VALUES (?, ?, ?, ?, ?, '4')"),
                               {m_id, idLiberou, DataServidor(), agora, motivoLimite + motivoAtraso});
        }
        // The products' procedures follow the sale.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.ID_MERCADORIA, P.CODPROCEDIMENTO, P.ID_ORDEM FROM ENS_ITENSMOVIMENTO I "
                                                    "JOIN EST_MERCADORIA_PROCEDIMENTO P ON P.ID_MERCADORIA = I.ID_MERCADORIA "
                                                    "WHERE I.ID_MOVIMENTO = ? ORDER BY I.ID_ITENSMOVIMENTO, P.ID_ORDEM"),
                                     {m_id});
        QList<QVariantList> procedimentos;
        while (q.next()) procedimentos << QVariantList {q.value(0), q.value(1), q.value(2)};
        // One row for each line and procedure, so a product on two lines gets its procedures
        // twice. They follow the order of the lines and then ID_ORDEM, and are written whether or
        // not the note is closed.
        for (const QVariantList& pr : procedimentos)
            dmSYS->Executa(QStringLiteral("INSERT INTO PRO_PROCEDIMENTO (ID_PROCEDIMENTO, ID_MOVIMENTO, ID_MERCADORIA, CODPROCEDIMENTO, ID_ORDEM) "
                                          "VALUES (?, ?, ?, ?, ?)"),
                           {dmSYS->NovoCodigo(QStringLiteral("ID_PROCEDIMENTO")), m_id, pr[0], pr[1], pr[2]});
        t.commit();
    }
    return numero;
}

// Saving the header first makes sure there is a row to update, so a term given before any line
// creates the movement.
void VendaRapida::GravaTermo(const QString& termo)
{
    Transacao t(dmSYS->SQLConn);
    gravaCabecalho();
    dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET TERMORESPONSA = ? WHERE ID_MOVIMENTO = ?"), {termo, m_id});
    t.commit();
}

// The movement's own row is left out, so saving the same plate again on this sale does not count
// as a repeat.
bool VendaRapida::PlacaJaLancada(const QString& placa) const
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_MOVIMENTO FROM ENS_VEICULOAVULSO WHERE PLACA = ? AND ID_MOVIMENTO <> ?"),
                                 {placa, m_id});
    return q.next();
}

void VendaRapida::GravaVeiculoAvulso(const QString& placa, const QString& renavam)
{
    // The vehicle row is stored under the movement's key, so nothing is written before the
    // movement exists.
    if (m_id == 0) return;
    const int cidade = pi("CF_CIDADE_PADRAO");
    Transacao t(dmSYS->SQLConn);
    // MATCHING on the movement keeps one vehicle per sale: a second call replaces the plate and
    // RENAVAM of the first.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ENS_VEICULOAVULSO (ID_MOVIMENTO, CODCIDADE, PLACA, RENAVAM) VALUES (?, ?, ?, ?) "
                                  "MATCHING (ID_MOVIMENTO)"),
                   {m_id, cidade > 0 ? QVariant(cidade) : QVariant(), placa, renavam.isEmpty() ? QVariant() : QVariant(renavam)});
    t.commit();
}

QString VendaRapida::TipoNotaImpressao() const
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT (SELECT NOME FROM GER_TIPONOTA WHERE CODTIPONOTA = M.CODTIPONOTA), "
                                                "(SELECT AGRUPAMENTO FROM GER_ESPECIE WHERE CODESPECIE = M.CODESPECIE), "
                                                "(SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?) "
                                                "FROM ENS_MOVIMENTO M WHERE M.ID_MOVIMENTO = ?"),
                                 {m_operador, m_id});
    if (!q.next()) return QString();
    const QString tipo = q.value(0).toString().trimmed() + QLatin1Char('/') + q.value(1).toString().trimmed() + QLatin1Char('/');
    // Fixed columns for printing: "VENDA/DINHEIRO/" has 15 characters and is filled with spaces to
    // 30, a longer text is cut at 30, and at most 9 characters of the operator's short name
    // follow.
    return tipo.leftJustified(30, QLatin1Char(' '), true) + q.value(2).toString().trimmed().left(9);
}

QString VendaRapida::NovoNumero()
{
    // Note numbers have a counter of their own, apart from the movement's key. The number 42
    // becomes "000042"; from 1000000 on the text simply grows longer. Each call takes a new
    // number.
    return QStringLiteral("%1").arg(dmSYS->NovoCodigo(QStringLiteral("CODNOTAVENDA")), 6, 10, QLatin1Char('0'));
}

// Marks the movement with status E and keeps its row. Without a movement there is nothing to
// cancel.
void VendaRapida::CancelaVenda(int funcionario)
{
    if (m_id == 0) return;
    QList<int> produtos;
    // The products are gathered before the cancellation and without repeats, so each balance is
    // reprocessed once even when a product is on several lines.
    for (const Item& i : Itens())
        if (!produtos.contains(i.idMercadoria)) produtos << i.idMercadoria;
    {
        Transacao t(dmSYS->SQLConn);
        dmSYS->ExcluirTupla(m_id, funcionario, QStringLiteral("MOV"));
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ?"), {m_id});
        t.commit();
    }
    // Waits for the commit, so that the balances are worked out with the movement already marked
    // as cancelled.
    for (int produto : produtos) ReprocessaSaldoMercadoria(produto);
}
