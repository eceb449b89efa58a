/*
 * Raises the instalments of a slip lot by the members' shares of an apportioned claim, or by one
 * fixed value, and keeps the cost-centre split in CNT_CONTAPCCC in step with the new amounts.
 * AdicionaSinistroAoLote locks the claim row, loads the lot into memory, creates receivables for
 * members who have none there, then walks the shares updating instalment, split, instruction line
 * and vehicle rows. AdicionaOutrosValores applies the simpler case through the same split helpers.
 * Both write inside a transaction that ends with an explicit commit. In both, split amounts are
 * written before percentages, because the percentages are computed from the stored amounts.
 */
#include "verticals/cooperative/AdicaoLote.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "verticals/cooperative/Rateio.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>

namespace Cooperativa {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be visible in this source alone.
const QString MsgValoresAdicionados = QStringLiteral("Valores Adicionados com sucesso!!!");

namespace {

Currency moeda(const QVariant& v) { return Currency::deTextoOuZero(v.toString()); }
// Turns a key of zero or less into a typed null, so that an optional reference is stored as NULL
// and not as the number 0.
QVariant chaveOuNulo(int v) { return v > 0 ? QVariant(v) : QVariant(QMetaType(QMetaType::Int)); }

// 2 decimals, ties to even (the share of a vehicle).
Currency arredondaPar(Currency v)
{
    const int64_t r = v.raw();   // 4 places
    // Division truncates toward zero, so `q` holds whole cents and `resto` the two dropped places,
    // with the sign of the value.
    int64_t q = r / 100;
    const int64_t resto = r % 100;
    const int64_t a = resto < 0 ? -resto : resto;
    // Above half moves away from zero, and an exact half moves only when the cent is odd. 12.3450
    // has q 1234 and stays 12.34; 12.3550 has q 1235 and becomes 12.36; -0.0150 has q -1 and
    // becomes -0.02.
    if (a > 50 || (a == 50 && (q % 2) != 0)) q += r < 0 ? -1 : 1;
    return Currency::deCentavos(q);
}

// An instalment joined with its lot row, held in memory while shares are added. `valor` carries no
// sign of its own for a credit note: `tipo` "P" tells that the amount is owed to the member.
struct LinhaLote {
    int idConta = 0, idCliFor = 0, codBanco = 0, tipoDocumento = 0;
    QString duplicata, tipo;
    QDate vencimento;
    Currency valor;
    // Zero-based, so index 1 is the column INSTRUCAO2.
    QString instrucao[4];
};

// The statements of a split, prepared once for a run over many instalments.
struct ComandosRateio {
    // The COALESCE is needed because adding to a NULL amount would leave it NULL.
    ComandoPreparado soma{dmSYS->SQLConn, QStringLiteral("UPDATE CNT_CONTAPCCC SET VALOR = COALESCE(VALOR, 0) + ? WHERE ID_CONTA = ? "
                                                         "AND CODCENTROCUSTO = ? AND CODPLANOCONTA = ?")};
    // The percentage starts at 0 and is filled by the `percentuais` statement once the amounts are
    // in place.
    ComandoPreparado novo{dmSYS->SQLConn, QStringLiteral("INSERT INTO CNT_CONTAPCCC (ID_CONTA, CODCENTROCUSTO, CODPLANOCONTA, PERCENTUAL, VALOR, "
                                                         "JUROMULTADESCONTO) VALUES (?, ?, ?, 0, ?, 0)")};
    // Per cent of the instalment's value with four places, rounded half away from zero.
    ComandoPreparado percentuais{dmSYS->SQLConn, QStringLiteral("UPDATE CNT_CONTAPCCC SET PERCENTUAL = IIF(CAST(? AS NUMERIC(15,2)) = 0, 0, "
                                                                "ROUND(VALOR * 1000000 / CAST(? AS NUMERIC(15,2)), 0) / 10000) WHERE ID_CONTA = ?")};
};

// Adds `valor` to the split row of the cost centre and plan (a new row when there is none).
void somaNoRateio(ComandosRateio& c, int idConta, int centro, int plano, Currency valor)
{
    // The update is tried first, and a row count of zero is what tells that the centre and plan
    // have no row yet for this instalment.
    if (c.soma.executa({valor.paraTextoSql(2), idConta, centro, plano}).numRowsAffected() <= 0)
        c.novo.executa({idConta, centro, plano, valor.paraTextoSql(2)});
}

// Rewrites the percentage of the instalment's split rows from their stored amounts. The value is
// passed twice, once for the zero test that prevents a division by zero and once as the divisor. A
// row of 10.00 in an instalment of 30.00 gives 333333 after rounding, stored as 33.3333.
void percentuais(ComandosRateio& c, int idConta, Currency valorConta)
{
    c.percentuais.executa({valorConta.paraTextoSql(2), valorConta.paraTextoSql(2), idConta});
}

// A credit taken from an instalment that stays a receivable: the split's rows give it up in
// proportion to their values (the last row takes what rounding leaves), so they still add up to
// the instalment.
void tiraDoRateio(int idConta, Currency credito)
{
    // The fixed order decides which row is the last one and so receives the rounding remainder.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCENTROCUSTO, CODPLANOCONTA, VALOR FROM CNT_CONTAPCCC WHERE ID_CONTA = ? "
                                                "ORDER BY CODCENTROCUSTO, CODPLANOCONTA"),
                                 {idConta});
    struct Linha {
        int centro, plano;
        Currency valor;
    };
    QList<Linha> linhas;
    Currency total;
    while (q.next()) {
        linhas << Linha{q.value(0).toInt(), q.value(1).toInt(), moeda(q.value(2))};
        total += linhas.back().valor;
    }
    // With no rows, or a total that is not positive, there is no proportion to share by and the
    // split is left as it is. This also keeps the division below from having a zero divisor.
    if (linhas.isEmpty() || total <= Currency()) return;
    // `restante` is what has not yet been handed out. A credit of 10.00 over three rows of 20.00
    // takes 3.33 from the first, 3.33 from the second and the remaining 3.34 from the last.
    Currency restante = credito;
    for (int i = 0; i < linhas.size(); ++i) {
        const Currency parte =
            i + 1 == linhas.size() ? restante : Currency::deCentavos(std::llround(double(credito.raw()) * double(linhas[i].valor.raw()) / double(total.raw()) / 100.0));
        restante -= parte;
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTAPCCC SET VALOR = ? WHERE ID_CONTA = ? AND CODCENTROCUSTO = ? AND CODPLANOCONTA = ?"),
                       {(linhas[i].valor - parte).paraTextoSql(2), idConta, linhas[i].centro, linhas[i].plano});
    }
}

// Gives the text to which the claim's number is appended. A line that already starts with the
// prefix of its kind is returned whole, so numbers accumulate: "SINISTRO(S): 00012-1" becomes
// "SINISTRO(S): 00012-1 00015-2" on a later addition. A line with another start gives way to the
// prefix alone. Labels or settings not covered here keep the line as it stands.
QString prefixoInstrucao(const QString& rotulo, int tipoOutros, const QString& atual)
{
    if (rotulo == QLatin1String("Sinistro") && !atual.startsWith(QLatin1String("SIN"))) return QStringLiteral("SINISTRO(S):");
    if (rotulo == QLatin1String("F.Reserva") && tipoOutros == 1 && !atual.startsWith(QLatin1String("F.R"))) return QStringLiteral("F.RESERVA(S):");
    if (rotulo == QLatin1String("F.Reserva") && tipoOutros == 2 && !atual.startsWith(QLatin1String("RATEIO(S):")))
        return QStringLiteral("RATEIO(S):");
    return atual;
}

} // namespace

// The view names the waiting state 'ATIVO', whereas AdicionaSinistroAoLote tests the letter 'A' in
// the table itself. The list takes no lock, so a row shown here may be billed by the time it is
// chosen; the addition checks again.
QList<SinistroPendente> SinistrosPendentes(const QString& tipo)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_SINISTRO, NUMSINISTRO, NUMPARCELA, NOME, DTEMISSAO, DTVENCIMENTO, VALORTOTAL, "
                                                "VALORPARCELA, SITUACAO, TIPORATEIO, TIPOVALOR FROM VW_SINISTRO WHERE TIPO = ? AND "
                                                "SITUACAO = 'ATIVO' ORDER BY NOME, NUMSINISTRO, NUMPARCELA"),
                                 {tipo});
    QList<SinistroPendente> r;
    while (q.next()) {
        // The indexes follow the order of the SELECT list, so a column inserted there shifts the
        // ones after it.
        SinistroPendente s;
        s.idSinistro = q.value(0).toInt();
        s.numero = q.value(1).toInt();
        s.parcela = q.value(2).toInt();
        s.nome = q.value(3).toString().trimmed();
        s.emissao = q.value(4).toDate();
        s.vencimento = q.value(5).toDate();
        s.valorTotal = moeda(q.value(6));
        s.valorParcela = moeda(q.value(7));
        s.situacao = q.value(8).toString().trimmed();
        s.tipoRateio = q.value(9).toString().trimmed();
        s.tipoValor = q.value(10).toString().trimmed();
        r << s;
    }
    return r;
}

// The result has one amount per vehicle, in the order of `cotasVeiculos`; the caller pairs amounts
// and vehicles by index.
QList<Currency> PartesDosVeiculos(Currency parte, Currency cotasMembro, const QList<Currency>& cotasVeiculos)
{
    QList<Currency> r;
    for (const Currency& c : cotasVeiculos) {
        // The second test also covers a member without positive quotas: each vehicle then gets the
        // whole share, and the division below is not reached.
        if (c == cotasMembro || cotasMembro <= Currency())
            r << parte;
        else
            r << arredondaPar(Currency::deRaw(int64_t(std::llround(double(c.raw()) * double(parte.raw()) / double(cotasMembro.raw())))));
    }
    // Deals out the cents lost to rounding. A share of 10.00 over three vehicles with 1 quota each
    // of 3 gives 3.33 three times, 9.99 in all, and the missing cent makes the first 3.34.
    if (r.size() > 1) {
        Currency soma;
        for (const Currency& v : r) soma += v;
        const Currency diferenca = parte - soma;
        // A gap of 1.00 or more is not treated as rounding: it arises when the vehicles' quotas
        // fall short of the member's, and the amounts then stay as computed.
        if (diferenca > Currency() && diferenca < Currency(1)) {
            const int64_t centavos = diferenca.centavos();
            // The modulo goes round the list again when there are more cents than vehicles.
            for (int64_t k = 0; k < centavos; ++k) r[int(k % r.size())] += Currency::deCentavos(1);
        }
    }
    return r;
}

// Returns an empty string when the claim is not in the view.
QString RotuloSinistro(int idSinistro)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT TIPORATEIO FROM VW_SINISTRO WHERE ID_SINISTRO = ?"), {idSinistro});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

// Reads the instalment's current value and applies it to the stored split rows. An instalment not
// found counts as zero, which sets the percentages of its rows to 0.
void RecalculaPercentuais(int idConta)
{
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT VALOR FROM CNT_CONTA WHERE ID_CONTA = ?"), {idConta});
    ComandosRateio comandos;
    percentuais(comandos, idConta, c.next() ? moeda(c.value(0)) : Currency());
}

// Works in stages that depend on each other: lock and check the claim, choose centre and plan,
// load the lot, open receivables for members without one, then charge the shares. The refusals
// thrown here all come before the first write.
int AdicionaSinistroAoLote(const OpcoesAdicao& o)
{
    if (o.contasDoLote.isEmpty())
        throw RecusaCooperativa(QStringLiteral("O lote está vazio: inclua as contas do lote antes de adicionar valores."));
    const ParametrosLidos p({QStringLiteral("CP_CC_SINISTRO"), QStringLiteral("CP_PC_SINISTRO"), QStringLiteral("CP_CC_FRESERVA"),
                             QStringLiteral("CP_PC_FRESERVA"), QStringLiteral("CP_TIPO_OUTROS_VLRS"), QStringLiteral("CP_TIPODOC_PADRAO"),
                             QStringLiteral("CO_MOEDA_PADRAO"), QStringLiteral("VE_NOTACREDITO"), QStringLiteral("CP_DESC_OUTROS_VLRS")});
    // Opened before the locking read, since the lock has to last until the commit at the end.
    Transacao t(dmSYS->SQLConn);
    // Held until the commit: a second workstation adding the same row waits, then finds it billed.
    QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT SITUACAO, NUMSINISTRO, NUMPARCELA FROM COP_SINISTRO WHERE ID_SINISTRO = ? WITH LOCK"),
                                 {o.idSinistro});
    if (!s.next()) throw RecusaCooperativa(QStringLiteral("Sinistro não encontrado!"));
    if (s.value(0).toString().trimmed() != QLatin1String("A"))
        throw RecusaCooperativa(QStringLiteral("Este lançamento já foi adicionado às boletas!"));
    const int numero = s.value(1).toInt();
    const int numParcela = s.value(2).toInt();
    QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT TIPORATEIO, TIPOVALOR, CODPLANOCONTA FROM VW_SINISTRO WHERE ID_SINISTRO = ?"), {o.idSinistro});
    v.next();
    const QString rotulo = v.value(0).toString().trimmed();
    // The first letter alone decides the direction: a type starting with C lowers the member's
    // instalment, anything else raises it.
    const bool credito = v.value(1).toString().trimmed().startsWith(QLatin1Char('C'));
    const int planoTipo = v.value(2).toInt();
    // Starts from the reserve-fund pair and switches to the claims centre for a claim, or whenever
    // the row brings its own plan. An "F.Reserva" row with plan 12 is thus booked on
    // CP_CC_SINISTRO and plan 12, while a claim with no plan takes CP_PC_SINISTRO.
    int centro = p.Inteiro(QStringLiteral("CP_CC_FRESERVA"));
    int plano = p.Inteiro(QStringLiteral("CP_PC_FRESERVA"));
    if (rotulo == QLatin1String("Sinistro") || planoTipo > 0) {
        centro = p.Inteiro(QStringLiteral("CP_CC_SINISTRO"));
        plano = planoTipo > 0 ? planoTipo : p.Inteiro(QStringLiteral("CP_PC_SINISTRO"));
    }
    if (centro <= 0 || plano <= 0)
        throw RecusaCooperativa(rotulo == QLatin1String("Sinistro")
                                    ? QStringLiteral("Configure o centro de custo e o plano de contas dos sinistros (CP_CC_SINISTRO e CP_PC_SINISTRO).")
                                    : QStringLiteral("Configure o centro de custo e o plano de contas do fundo de reserva (CP_CC_FRESERVA e CP_PC_FRESERVA)."));
    // The vehicle rows use the claims plan whichever plan the split got. It may be unset for a
    // reserve-fund amount, and is then written as NULL.
    const int planoVeiculo = p.Inteiro(QStringLiteral("CP_PC_SINISTRO"));
    const int notaCredito = p.Inteiro(QStringLiteral("VE_NOTACREDITO"));
    const int tipoOutros = p.Inteiro(QStringLiteral("CP_TIPO_OUTROS_VLRS"));

    // The lot's rows, and each member's first one in the list's order.
    QHash<int, LinhaLote> lote;
    // Reads the complete lot table; `contasDoLote` then picks the rows that count and sets their
    // order.
    QSqlQuery l = dmSYS->Executa(QStringLiteral("SELECT C.ID_CONTA, C.ID_CLIFOR, C.CODBANCO, C.DUPLICATA, C.DTVENCIMENTO, C.VALOR, C.TIPO, "
                                                "C.CODTIPODOCUMENTO, L.INSTRUCAO1, L.INSTRUCAO2, L.INSTRUCAO3, L.INSTRUCAO4 FROM CNT_LOTEBOLETA L "
                                                "JOIN CNT_CONTA C ON C.ID_CONTA = L.ID_CONTA"));
    while (l.next()) {
        LinhaLote r;
        r.idConta = l.value(0).toInt();
        r.idCliFor = l.value(1).toInt();
        r.codBanco = l.value(2).toInt();
        r.duplicata = l.value(3).toString().trimmed();
        r.vencimento = l.value(4).toDate();
        r.valor = moeda(l.value(5));
        r.tipo = l.value(6).toString().trimmed();
        r.tipoDocumento = l.value(7).toInt();
        for (int k = 0; k < 4; ++k) r.instrucao[k] = l.value(8 + k).toString();
        lote.insert(r.idConta, r);
    }
    // Maps a member to the first of his instalments in the caller's order. Ids that are no longer
    // in the lot are passed over.
    QHash<int, int> contaDoMembro;
    const LinhaLote* primeira = nullptr;
    for (int id : o.contasDoLote) {
        auto it = lote.constFind(id);
        if (it == lote.constEnd()) continue;
        if (!primeira) primeira = &*it;
        if (!contaDoMembro.contains(it->idCliFor)) contaDoMembro.insert(it->idCliFor, id);
    }
    if (!primeira) throw RecusaCooperativa(QStringLiteral("O lote está vazio: inclua as contas do lote antes de adicionar valores."));
    // A copy, not the pointer: the inserts into `lote` further down can move the hash's contents
    // and leave `primeira` dangling.
    const LinhaLote modelo = *primeira;
    // The lot's document type, which a credit note paid off takes back: the first row's that is
    // not a credit note.
    int documentoLote = p.Inteiro(QStringLiteral("CP_TIPODOC_PADRAO"));
    // Credit notes are passed over here because this type is given to a credit note that turns
    // back into a receivable. If the list offers no other type, the configured default remains.
    for (int id : o.contasDoLote) {
        auto it = lote.constFind(id);
        if (it != lote.constEnd() && it->tipoDocumento > 0 && it->tipoDocumento != notaCredito) {
            documentoLote = it->tipoDocumento;
            break;
        }
    }

    struct Parte {
        int idCliFor;
        int codigo;
        Currency valor, cotas;
    };
    // The query keeps positive shares only, so the signs in the loop below depend on `credito`
    // alone.
    QList<Parte> partes;
    QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT SC.ID_CLIFOR, C.CODCF, SC.VALOR, SC.COTAS FROM COP_SINISTRO_CLIENTE SC "
                                                "JOIN CLF_CLIFOR C ON C.ID_CLIFOR = SC.ID_CLIFOR WHERE SC.ID_SINISTRO = ? AND SC.VALOR > 0 "
                                                "ORDER BY C.NOME, SC.ID_CLIFOR"),
                                 {o.idSinistro});
    while (m.next()) partes << Parte{m.value(0).toInt(), m.value(1).toInt(), moeda(m.value(2)), moeda(m.value(3))};
    // Grouped by member, in vehicle order, which is also the order in which the vehicle rows are
    // numbered and written.
    QHash<int, QList<QPair<int, Currency>>> veiculos;
    QSqlQuery vq = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, CODVEICULO, COTAS FROM COP_SINISTRO_VEICULO WHERE ID_SINISTRO = ? "
                                                 "ORDER BY ID_CLIFOR, CODVEICULO"),
                                  {o.idSinistro});
    while (vq.next()) veiculos[vq.value(0).toInt()] << qMakePair(vq.value(1).toInt(), moeda(vq.value(2)));

    // Members without an instalment in the lot: a new receivable like the list's first row, with
    // its lot row; the share is added below.
    const QDate hoje = QDate::currentDate();
    const QDate lancamento = DataServidor();
    for (const Parte& pt : partes) {
        if (contaDoMembro.contains(pt.idCliFor)) continue;
        // The new id is also written as ID_CONTAORIGINAL, so the receivable is its own original.
        const int id = dmSYS->NovoCodigo(QStringLiteral("ID_CONTA"));
        // Combines the member's code, padded to five digits, with the four characters after the
        // dash in the model's number. With model "00012-0345" and code 87 the result is
        // "00087-0345".
        const QString duplicata = QString::number(pt.codigo).rightJustified(5, QLatin1Char('0')) + QLatin1Char('-') + modelo.duplicata.mid(6, 4);
        // The amount starts at 0 because the charging loop adds the share, treating new and
        // existing instalments alike. An invalid due date in the model is written as NULL.
        dmSYS->Executa(QStringLiteral("INSERT INTO CNT_CONTA (ID_CONTA, ID_CONTAORIGINAL, DTLANCAMENTO, ID_CLIFOR, CODBANCO, VALOR, DUPLICATA, "
                                      "DOCORIGINAL, DTEMISSAO, DTVENCIMENTO, HISTORICO, TIPO, CATEGORIA, ABERTA, CODCLASSIFICACAO, TIPOCONTABIL, "
                                      "CODMOEDA, CODTIPODOCUMENTO) VALUES (?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, 'R', 'C', 1, 1, 0, ?, ?)"),
                       {id, id, lancamento, pt.idCliFor, chaveOuNulo(modelo.codBanco), duplicata, duplicata, hoje,
                        modelo.vencimento.isValid() ? QVariant(modelo.vencimento) : QVariant(QMetaType(QMetaType::QDate)),
                        modelo.instrucao[0].left(50), chaveOuNulo(p.Inteiro(QStringLiteral("CO_MOEDA_PADRAO"))),
                        chaveOuNulo(p.Inteiro(QStringLiteral("CP_TIPODOC_PADRAO")))});
        dmSYS->Executa(QStringLiteral("INSERT INTO CNT_LOTEBOLETA (ID_CONTA, INSTRUCAO1, INSTRUCAO2, INSTRUCAO3, INSTRUCAO4) VALUES (?, ?, ?, ?, ?)"),
                       {id, modelo.instrucao[0], modelo.instrucao[1], modelo.instrucao[2], modelo.instrucao[3]});
        // Value, type and document are reset because the model row may itself be a credit note.
        // Adding it to both hashes lets the charging loop find it like the others.
        LinhaLote nova = modelo;
        nova.idConta = id;
        nova.idCliFor = pt.idCliFor;
        nova.valor = Currency();
        nova.tipo = QStringLiteral("R");
        nova.tipoDocumento = p.Inteiro(QStringLiteral("CP_TIPODOC_PADRAO"));
        lote.insert(id, nova);
        contaDoMembro.insert(pt.idCliFor, id);
    }

    ComandoPreparado conta(dmSYS->SQLConn, QStringLiteral("UPDATE CNT_CONTA SET VALOR = ?, TIPO = ?, CODTIPODOCUMENTO = ? WHERE ID_CONTA = ?"));
    ComandosRateio comandosRateio;
    int chaveVeiculo = 0;
    {
        // Reserves one block of keys for the vehicle rows of this run. The count must equal the
        // rows inserted below, where the key rises by one per vehicle; with no vehicles nothing is
        // reserved.
        int total = 0;
        for (const Parte& pt : partes) total += int(veiculos.value(pt.idCliFor).size());
        if (total > 0) chaveVeiculo = dmSYS->NovosCodigos(QStringLiteral("ID_VEICULO_BOLETA"), total);
    }
    ComandoPreparado instrucao(dmSYS->SQLConn, QStringLiteral("UPDATE CNT_LOTEBOLETA SET INSTRUCAO2 = ? WHERE ID_CONTA = ?"));
    ComandoPreparado membro(dmSYS->SQLConn,
                            QStringLiteral("UPDATE COP_SINISTRO_CLIENTE SET ID_CONTA = ? WHERE ID_SINISTRO = ? AND ID_CLIFOR = ?"));
    ComandoPreparado veiculo(dmSYS->SQLConn, QStringLiteral("INSERT INTO COP_VEICULO_BOLETA (ID_VEICULO_BOLETA, ID_CONTA, CODVEICULO, "
                                                            "CODPLANOCONTA, VALOR) VALUES (?, ?, ?, ?, ?)"));
    int cobrados = 0;
    for (const Parte& pt : partes) {
        // The entry exists for every share, found in the lot or created above. Nothing is inserted
        // into `lote` inside this loop, so the reference stays valid.
        LinhaLote& r = lote[contaDoMembro.value(pt.idCliFor)];
        // A credit note already in the lot (a payable) counts as what the cooperative owes.
        const Currency antes = r.tipo == QLatin1String("P") ? -r.valor : r.valor;
        // Works on a signed balance, negative when the cooperative owes. A receivable of 100.00
        // with a credit of 130.00 gives -30.00, stored as type "P" with 30.00. A later charge of
        // 50.00 starts from -30.00 and gives a receivable of 20.00.
        const Currency resultado = credito ? antes - pt.valor : antes + pt.valor;
        QString tipo = QStringLiteral("R");
        int documento = r.tipoDocumento;
        if (resultado < Currency()) {
            // The credit passes the instalment: it becomes a credit note payable to the member.
            tipo = QStringLiteral("P");
            documento = notaCredito;
        } else if (notaCredito > 0 && r.tipoDocumento == notaCredito) {
            // The credit note has been paid off, a balance of exactly zero included, so the
            // instalment takes the lot's ordinary document type again.
            documento = documentoLote;
        }
        const Currency novo = resultado < Currency() ? -resultado : resultado;
        conta.executa({novo.paraTextoSql(2), tipo, chaveOuNulo(documento), r.idConta});
        // The split follows the instalment's size: it grows or shrinks by the share; an
        // instalment that turned from receivable to credit note (or back) is all of this share's
        // kind.
        const Currency tamanhoAntes = antes < Currency() ? -antes : antes;
        // When the balance changes sign the old rows describe the opposite kind of debt, so they
        // are dropped and one row holds the new amount. In the example of 100.00 less 130.00, that
        // row is 30.00. A balance of zero leaves no rows.
        if ((antes < Currency()) != (resultado < Currency())) {
            dmSYS->Executa(QStringLiteral("DELETE FROM CNT_CONTAPCCC WHERE ID_CONTA = ?"), {r.idConta});
            if (!novo.isZero()) somaNoRateio(comandosRateio, r.idConta, centro, plano, novo);
        } else if (novo >= tamanhoAntes) {
            // With the sign unchanged, sizes are compared, so a credit note that grows by another
            // credit also adds to its split.
            somaNoRateio(comandosRateio, r.idConta, centro, plano, novo - tamanhoAntes);
        } else {
            tiraDoRateio(r.idConta, tamanhoAntes - novo);
        }
        // Needed on every path, since a new total changes the percentage even of rows whose amount
        // did not move.
        percentuais(comandosRateio, r.idConta, novo);
        // Keeps the in-memory row equal to what was just written.
        r.valor = novo;
        r.tipo = tipo;
        r.tipoDocumento = documento;
        if (o.mencionarNumero) {
            const QString atual = r.instrucao[1].trimmed();
            const QString texto = prefixoInstrucao(rotulo, tipoOutros, atual) + QLatin1Char(' ') +
                                  QString::number(numero).rightJustified(5, QLatin1Char('0')) + QLatin1Char('-') + QString::number(numParcela);
            // The instruction text is limited to 40 characters, and the shortened text is what
            // both memory and table keep.
            r.instrucao[1] = texto.left(40);
            instrucao.executa({r.instrucao[1], r.idConta});
        }
        // Records on the member's share which instalment charged it.
        membro.executa({r.idConta, o.idSinistro, pt.idCliFor});
        const QList<QPair<int, Currency>>& vs = veiculos.value(pt.idCliFor);
        QList<Currency> cotas;
        for (const auto& x : vs) cotas << x.second;
        // The amounts come back in the order of `vs`, so index k is the same vehicle in both lists
        // below.
        const QList<Currency> valores = PartesDosVeiculos(pt.valor, pt.cotas, cotas);
        for (int k = 0; k < vs.size(); ++k)
            veiculo.executa({chaveVeiculo++, r.idConta, vs[k].first, chaveOuNulo(planoVeiculo), valores[k].paraTextoSql(2)});
        ++cobrados;
    }
    // Closing the claim in the same transaction as the charges is what makes a second addition
    // fail the check for 'A' above.
    dmSYS->Executa(QStringLiteral("UPDATE COP_SINISTRO SET SITUACAO = 'F' WHERE ID_SINISTRO = ?"), {o.idSinistro});
    t.commit();
    return cobrados;
}

// Charges the same value to each id in `contas`; an id listed twice is charged twice. The plan,
// the value and the cost centre are checked before the transaction opens.
void AdicionaOutrosValores(const QList<int>& contas, Currency valor, int codPlanoConta)
{
    if (codPlanoConta <= 0) throw RecusaCooperativa(QStringLiteral("Escolha um C.Custo!"));
    if (valor <= Currency()) throw RecusaCooperativa(QStringLiteral("Valor Inválido!"));
    const ParametrosLidos p({QStringLiteral("CO_CC_PARAO"), QStringLiteral("CO_OUTVAL_INST")});
    const int centro = p.Inteiro(QStringLiteral("CO_CC_PARAO"));
    if (centro <= 0) throw RecusaCooperativa(QStringLiteral("Configure o centro de custo padrão das contas (CO_CC_PARAO)."));
    // Outside 1 to 4 no instruction line is written, and the value is still added.
    const int linha = p.Inteiro(QStringLiteral("CO_OUTVAL_INST"));
    QSqlQuery n = dmSYS->Executa(QStringLiteral("SELECT NOME FROM GER_PLANOCONTA WHERE CODPLANOCONTA = ?"), {codPlanoConta});
    const QString nomePlano = n.next() ? n.value(0).toString().trimmed() : QString();
    const QString texto = (nomePlano + QStringLiteral(": R$ ") + valor.formatado(2, false)).left(40);
    Transacao t(dmSYS->SQLConn);
    ComandosRateio comandos;
    for (int id : contas) {
        // The sum is made in the database because only ids are passed in; the new total is read
        // back below for the percentages.
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET VALOR = COALESCE(VALOR, 0) + ? WHERE ID_CONTA = ?"), {valor.paraTextoSql(2), id});
        // A column name cannot be a bound parameter, so the number is put into the text. The range
        // test limits it to the four existing columns.
        if (linha >= 1 && linha <= 4)
            dmSYS->Executa(QStringLiteral("UPDATE CNT_LOTEBOLETA SET INSTRUCAO%1 = ? WHERE ID_CONTA = ?").arg(linha), {texto, id});
        somaNoRateio(comandos, id, centro, codPlanoConta, valor);
        QSqlQuery v = dmSYS->Executa(QStringLiteral("SELECT VALOR FROM CNT_CONTA WHERE ID_CONTA = ?"), {id});
        percentuais(comandos, id, v.next() ? moeda(v.value(0)) : Currency());
    }
    t.commit();
}

} // namespace Cooperativa
