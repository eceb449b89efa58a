/*
 * Turns occupational-medicine notes into text pages for a pre-printed form and into a fixed-width
 * batch file. For printing, Imprime has each id loaded by CarregaNota and laid out by Paginas. For
 * the file, ExportaLote reads each note and its customer, lets RetidosArquivo work out the
 * withheld taxes and RegistroDetalhe build the record, and lowers the note's open instalment to
 * the net value. The account changes share one transaction, committed only after the file is in
 * place, so a note refused midway stops the run before either result is final.
 */
#include "verticals/occupational/NfseMedicina.h"

#include "framework/ExecutaSql.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Formatacao.h"
#include "platform/core/Texto.h"
#include "platform/data/Transacao.h"
#include "platform/windows/Caminhos.h"
#include "verticals/occupational/NotasMedicina.h"
#include "verticals/support/ParcelaServico.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlQuery>

#include <cmath>

namespace NfseMedicina {

namespace {

// Trimming matters for the comparisons further down: a fixed-width column comes padded with blanks
// and would otherwise not equal "S", "J" or "PENDENTE".
QString txNfse(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
QString esqNfse(const QString& t, int w) { return PreencheEspacosDireita(t, w); }
QString dirNfse(const QString& t, int w) { return PreencheEspacosEsquerda(t, w); }
// Pads but does not cut: the value must be non-negative and fit into w digits, or the fields after
// it move. 123450 with w = 15 gives 000000000123450.
QString zerosNfse(qint64 v, int w) { return QString::number(v).rightJustified(w, QLatin1Char('0')); }

// A field the layout takes as a number: its digits, zero-filled; anything else refused by name.
QString numeroNfse(const QString& valor, int w, const QString& campo)
{
    const QString v = valor.trimmed();
    bool ok = true;
    // An empty text has no character to object to and comes out as zeros only, so a missing CEP
    // becomes 00000000. Where empty must not pass, the caller has to check first.
    for (QChar c : v) ok = ok && c.isDigit();
    if (!ok || v.size() > w) throw ParcelaServico::Recusa(QStringLiteral("%1 inválido: \"%2\".").arg(campo, v));
    return v.rightJustified(w, QLatin1Char('0'));
}

// The pair \r\n stands first in the pattern so that a Windows line break counts once; with \r
// first it would give an extra empty line.
QStringList linhasObservacao(const QString& texto) { return texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))); }

// Money "#,##0.00" or "#,#00.00" as the form prints it.
QString moedaNfse(Currency v, const char* mascara) { return FormataFloat(QString::fromLatin1(mascara), v); }

Currency impostoArquivo(Currency v, double aliquota) { return Multiplica(v, aliquota / 100.0, 2, Desempate::Par); }

// Compared with "greater than" in RetidosArquivo: a tax of exactly 10.00 is not withheld.
const Currency LimiteRetencao(10);

} // namespace

// --- the printed form -----------------------------------------------------------------------------

NotaImpressa CarregaNota(int idMovimento)
{
    NotaImpressa n;
    QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO, M.DTEMISSAO, M.VALORNOTA, M.OBSERVACAO, M.ID_CLIFOR, "
                                                "(SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO I WHERE I.ID_MOVIMENTO = M.ID_MOVIMENTO) "
                                                "FROM ENS_MOVIMENTO M WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    // A note that doesn't exist is refused, whereas a missing customer below merely leaves the
    // address fields empty.
    if (!m.next()) throw ParcelaServico::Recusa(QStringLiteral("Nota %1 não encontrada!").arg(idMovimento));
    n.numero = txNfse(m.value(0));
    n.emissao = m.value(1).toDate();
    n.valorNota = MoedaDe(m.value(2));
    n.observacao = m.value(3).toString();
    const int idCliFor = m.value(4).toInt();
    n.itensMercadoria = m.value(5).toInt();
    m.finish();
    // The left join keeps customers without a contract; their RETERISS is null, which reads as
    // "not withheld".
    QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT V.NOME, V.ENDERECO, V.NUMERORUA, V.COMPLEMENTO, V.BAIRRO, V.CIDADE, V.ESTADO, V.CEP, "
                                                "V.PESSOA, V.CPFCNPJ, V.RG, V.INSCESTADUAL, T.RETERISS FROM VW_CLIFORENDERECO V "
                                                "LEFT JOIN TRB_CONTRATO T ON T.ID_CLIFOR = V.ID_CLIFOR WHERE V.ID_CLIFOR = ?"),
                                 {idCliFor});
    if (c.next()) {
        n.nome = txNfse(c.value(0));
        n.endereco = txNfse(c.value(1));
        n.numeroRua = txNfse(c.value(2));
        n.complemento = txNfse(c.value(3));
        n.bairro = txNfse(c.value(4));
        n.cidade = txNfse(c.value(5));
        n.estado = txNfse(c.value(6));
        n.cep = txNfse(c.value(7));
        n.pessoa = txNfse(c.value(8));
        n.cpfCnpj = txNfse(c.value(9));
        n.rg = txNfse(c.value(10));
        n.inscricaoEstadual = txNfse(c.value(11));
        n.reterIss = txNfse(c.value(12)) == QLatin1String("S");
    }
    c.finish();
    // A service's own note text wins; if it is null or blank, the service's registered name is
    // printed instead.
    QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT S.QUANTIDADE, COALESCE(NULLIF(TRIM(S.OBSERVACAONF), ''), E.NOME), S.VALOR "
                                                "FROM ENS_SERVICOSOS S LEFT JOIN ENS_SERVICO E ON E.CODENSSERVICO = S.CODENSSERVICO "
                                                "WHERE S.ID_MOVIMENTO = ? ORDER BY S.ID_SERVICOSOS"),
                                 {idMovimento});
    while (s.next()) {
        ServicoNota sv;
        // A missing quantity counts as one, so the line total equals the unit price; a stored zero
        // stays zero.
        sv.quantidade = s.value(0).isNull() ? 1 : s.value(0).toDouble();
        sv.descricao = txNfse(s.value(1));
        sv.unitario = MoedaDe(s.value(2));
        sv.total = Multiplica(sv.unitario, sv.quantidade, 2, Desempate::Par);
        n.servicos << sv;
    }
    return n;
}

QStringList Paginas(const NotaImpressa& n)
{
    // An entry of the list is a line on the paper, so its position is its meaning. Each path below
    // adds the same number of lines, 36 in all, and a line without content is a single blank
    // rather than left out.
    const QString b = QStringLiteral(" ");
    const QString m9(9, QLatin1Char(' '));
    QStringList p;
    p << b << b << b << QString(64, QLatin1Char(' ')) + n.numero << b << b << b
      << QString(65, QLatin1Char(' ')) + n.emissao.toString(QStringLiteral("dd/MM/yyyy")) << b << b;
    p << m9 + TiraAcentos(n.nome);
    QStringList partes;
    // Only the parts that are filled in are joined, so a missing number or complement leaves no
    // double blank.
    for (const QString& x : {n.endereco, n.numeroRua, n.complemento, n.bairro})
        if (!x.isEmpty()) partes << x;
    p << m9 + TiraAcentos(partes.join(QLatin1Char(' ')));
    p << m9 + esqNfse(TiraAcentos(n.cidade), 48) + esqNfse(n.estado, 7) + FormataMascara(QStringLiteral("99999-999;0;_"), n.cep);
    // Only "F" gets the eleven-digit mask and the RG; any other value, an empty one included, is
    // printed with the fourteen-digit mask and the state registration.
    if (n.pessoa == QLatin1String("F"))
        p << m9 + esqNfse(FormataMascara(QStringLiteral("999.999.999-99;0;_"), n.cpfCnpj), 40) + esqNfse(QStringLiteral("RG: ") + n.rg, 20);
    else
        p << m9 + esqNfse(FormataMascara(QStringLiteral("99.999.999/9999-99;0;_"), n.cpfCnpj), 40) + esqNfse(n.inscricaoEstadual, 20);
    p << b << b;
    Currency totalServicos;
    // Ten lines are written however few services there are, so that the totals and the observation
    // below keep their place on the form.
    for (int i = 0; i < 10; ++i) {
        if (i < n.servicos.size()) {
            const ServicoNota& s = n.servicos.at(i);
            p << QStringLiteral("  ") + esqNfse(FormataFloat(QString(), s.quantidade), 7) + esqNfse(TiraAcentos(s.descricao), 47) +
                     dirNfse(moedaNfse(s.unitario, "#,#00.00"), 10) + QStringLiteral("  ") + dirNfse(moedaNfse(s.total, "#,#00.00"), 10);
        } else {
            p << b;
        }
    }
    for (const ServicoNota& s : n.servicos) totalServicos += s.total;
    // The sum of the services appears here only when the ISS is withheld; otherwise the box shows
    // zero.
    p << QStringLiteral("  ") + QString(64, QLatin1Char(' ')) + dirNfse(moedaNfse(n.reterIss ? totalServicos : Currency(), "#,##0.00"), 10);
    const QStringList obs = linhasObservacao(n.observacao);
    auto o = [&](int i) {
        const QString t = i < obs.size() ? TiraAcentos(obs.at(i)) : QString();
        return t.isEmpty() ? b : t;
    };
    p << QStringLiteral("  ") + esqNfse(o(0), 65);
    // The two zeros take 8 + 10 columns after the 56 of the text, so they end at column 76, just
    // as the note's value two lines below does (2 + 64 + 10). With the ISS withheld they are left
    // out.
    p << QStringLiteral("  ") + esqNfse(o(1), 56) + (n.reterIss ? QString() : esqNfse(QStringLiteral("0,00"), 8) + dirNfse(QStringLiteral("0,00"), 10));
    p << QStringLiteral("  ") + esqNfse(o(2), 65);
    p << QStringLiteral("  ") + esqNfse(o(3), 64) + dirNfse(moedaNfse(n.valorNota, "#,##0.00"), 10);
    for (int i = 0; i < 5; ++i) p << b;
    QStringList r;
    // Rounds up to ten items a sheet, with at least one sheet: 0 and 10 items give 1, 11 items
    // give 2. The sheets are identical copies, since the items themselves are not printed.
    const int folhas = qMax(1, (n.itensMercadoria + 9) / 10);
    for (int f = 0; f < folhas; ++f) r << p;
    return r;
}

EmissaoLoteNota::Resultado Imprime(const EmissaoLoteNota::Pedido& pedido, const QString& destino)
{
    return EmissaoLoteNota::ImprimeLoteComFormulario(pedido, destino, [](int id) { return Paginas(CarregaNota(id)); });
}

// --- the RPS batch file ---------------------------------------------------------------------------

Retidos RetidosArquivo(Currency valor, int crt, bool pessoaJuridica, bool creditoIcms, bool reterSempre)
{
    Retidos r;
    // Withholding needs both a regime of 2 or more and a company as customer; not even
    // `reterSempre` overrides this, it only lifts the limit.
    if (crt < 2 || !pessoaJuridica) return r;
    const Currency ir = impostoArquivo(valor, 1.5);
    if (ir > LimiteRetencao || reterSempre) r.ir = ir;
    if (creditoIcms) {
        const Currency csll = impostoArquivo(valor, 1), pis = impostoArquivo(valor, 0.65), cofins = impostoArquivo(valor, 3);
        // The limit is tested on the sum, so the three taxes are withheld together or not at all.
        // 215.00 gives 2.15 + 1.40 + 6.45 = 10.00 and nothing is withheld; 216.00 gives 2.16 +
        // 1.40 + 6.48 = 10.04 and all three are.
        if (csll + pis + cofins > LimiteRetencao || reterSempre) {
            r.csll = csll;
            r.pis = pis;
            r.cofins = cofins;
        }
    }
    return r;
}

// Builds the record by position: 549 characters of fixed fields, as long as each value fits its
// width, then the service text and the observation with free length. A changed width or order
// moves all fields behind it. Amounts are in cents, the rate in hundredths of a percent with three
// digits, so 3% is 300.
QString RegistroDetalhe(const DetalheRps& d)
{
    const QString valor = zerosNfse(d.valor.centavos(), 15);
    const QString cidade = numeroNfse(d.codigoIbge, 7, QStringLiteral("Código IBGE da cidade do cliente"));
    const QString zero15(15, QLatin1Char('0'));
    // Chooses the service code here and the matching text at the end of the record; the two must
    // stay in step. Anything but 4 is treated as the other service, which relies on ExportaLote
    // letting only 4 and 5 through.
    const bool quatro = d.servico == 4;
    QString r = QStringLiteral("2") + zerosNfse(d.idMovimento, 12) + QStringLiteral("1") + (quatro ? QStringLiteral("0000408") : QStringLiteral("0001701")) +
                QStringLiteral("T") + valor + valor + zerosNfse(d.aliquotaCentesimos, 3) + zero15 + zero15 + zerosNfse(d.retidos.cofins.centavos(), 15) +
                zerosNfse(d.retidos.pis.centavos(), 15) + zerosNfse(d.retidos.ir.centavos(), 15) + zerosNfse(d.retidos.csll.centavos(), 15) + zero15 +
                esqNfse(d.cpfCnpj, 15) + QString(30, QLatin1Char(' ')) + esqNfse(d.nome, 100) + esqNfse(d.endereco, 50) + esqNfse(d.numero, 10) +
                esqNfse(d.complemento, 30) + esqNfse(d.bairro, 30) + cidade + esqNfse(d.uf, 2) + numeroNfse(d.cep, 8, QStringLiteral("CEP do cliente")) +
                QString(100, QLatin1Char(' ')) + cidade;
    // The observation goes on the record's own line: its line breaks become blanks.
    QString obs = d.observacao;
    obs.replace(QRegularExpression(QStringLiteral("\r\n|\r|\n")), QStringLiteral(" "));
    r += (quatro ? QStringLiteral("408 - SERV. PREST. EM MEDICINA E ENGENHARIA DO TRABALHO") : QStringLiteral("1701 - SERV. PREST. EM MEDICINA DO TRABALHO")) +
         obs;
    return r;
}

Lote ExportaLote(const QList<int>& movimentos, const QString& pasta, const QDate& hoje)
{
    const int crt = PegaParametro(QStringLiteral("ES_NFE_CRT")).Inteiro(0);
    QSqlQuery cfg = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 INSCMUNICIPAL FROM ECF_CONFIGURACAO"));
    const QString cabecalho = EmissaoLoteNota::RegistroCabecalho(cfg.next() ? txNfse(cfg.value(0)) : QString(), hoje);
    cfg.finish();
    QHash<int, int> aliquotas;   // service -> rate × 100
    for (int s : {4, 5}) {
        // The rate is kept in hundredths and rounded, not cut: 2.3 * 100 is 229.99999999999997 as
        // a double and would become 229. A service that isn't registered gets 0.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ALIQUOTAISS FROM ENS_SERVICO WHERE CODENSSERVICO = ?"), {s});
        aliquotas.insert(s, q.next() ? int(std::llround(q.value(0).toDouble() * 100)) : 0);
    }

    Lote lote;
    // Opened before the first account is touched and held to the end, so the rows locked by the
    // `conta` query stay locked until the commit.
    Transacao t(dmSYS->SQLConn);
    ComandoPreparado nota(dmSYS->SQLConn, QStringLiteral("SELECT M.NUMERO, M.VALORNOTA, M.OBSERVACAO, M.ID_CLIFOR, "
                                                         "(SELECT FIRST 1 S.CODENSSERVICO FROM ENS_SERVICOSOS S WHERE S.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                                         "ORDER BY S.ID_SERVICOSOS) FROM ENS_MOVIMENTO M WHERE M.ID_MOVIMENTO = ?"));
    ComandoPreparado cliente(dmSYS->SQLConn, QStringLiteral("SELECT V.CPFCNPJ, V.NOME, V.ENDERECO, V.NUMERORUA, V.COMPLEMENTO, V.BAIRRO, "
                                                            "V.CODIGO_IBGE, V.ESTADO, V.CEP, V.PESSOA, V.CREDITO_ICMS, V.CIDADE, "
                                                            "T.RETER_IR_PIS_CONFINS_CSLL FROM VW_CLIFORENDERECO V "
                                                            "LEFT JOIN TRB_CONTRATO T ON T.ID_CLIFOR = V.ID_CLIFOR WHERE V.ID_CLIFOR = ?"));
    // The note's own instalment, still unpaid and not reduced before (by the issue or an earlier file).
    ComandoPreparado conta(dmSYS->SQLConn, QStringLiteral("SELECT C.ID_CONTA FROM CNT_CONTA C WHERE C.ID_CONTA = (SELECT FIRST 1 N.ID_CONTA FROM TRB_CONTA_NOTA N "
                                                          "WHERE N.ID_MOVIMENTO = ?) AND C.DTPAGAMENTO IS NULL AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                                                          "AND NOT EXISTS (SELECT 1 FROM CNT_CONTAEXAME E WHERE E.ID_CONTA = C.ID_CONTA "
                                                          "AND E.TIPO = 'T' AND E.EXAME = 'VALOR BRUTO') WITH LOCK"));
    ComandoPreparado reduz(dmSYS->SQLConn, QStringLiteral("UPDATE CNT_CONTA SET VALOR = ?, HISTORICO = ? WHERE ID_CONTA = ?"));
    // This row keeps the gross value and is also the mark the `conta` query looks for. It must be
    // written together with the reduction, or a second export of the note would reduce the
    // instalment again.
    ComandoPreparado bruto(dmSYS->SQLConn, QStringLiteral("INSERT INTO CNT_CONTAEXAME (ID_CONTAEXAME, ID_CONTA, EXAME, QUANTIDADE, VALOR, TIPO) "
                                                          "VALUES (?, ?, 'VALOR BRUTO', 1, ?, 'T')"));
    NotasMedicina::AjusteRateio rateio;
    QStringList registros{cabecalho};
    for (int id : movimentos) {
        // The values are copied out and the query finished on each path, because the same prepared
        // statement runs again for the next id. Ids without a note are passed over.
        QSqlQuery& qn = nota.executa({id});
        if (!qn.next()) {
            qn.finish();
            continue;
        }
        const QString numero = txNfse(qn.value(0));
        // A note that still carries this word instead of a number is skipped without an error and
        // not counted.
        if (numero == QLatin1String("PENDENTE")) {
            qn.finish();
            continue;
        }
        DetalheRps d;
        d.idMovimento = id;
        d.valor = MoedaDe(qn.value(1));
        d.observacao = qn.value(2).toString();
        const int idCliFor = qn.value(3).toInt();
        d.servico = qn.value(4).toInt();
        qn.finish();
        QSqlQuery& qc = cliente.executa({idCliFor});
        QString cidade, pessoa, credito, reter;
        if (qc.next()) {
            d.cpfCnpj = txNfse(qc.value(0));
            d.nome = txNfse(qc.value(1));
            d.numero = txNfse(qc.value(3));
            d.complemento = txNfse(qc.value(4));
            d.endereco = (txNfse(qc.value(2)) + QLatin1Char(' ') + d.numero + QLatin1Char(' ') + d.complemento).trimmed();
            d.bairro = txNfse(qc.value(5));
            d.codigoIbge = txNfse(qc.value(6));
            d.uf = txNfse(qc.value(7));
            // numeroNfse accepts digits only, so the usual separators go first: 12.345-678 becomes
            // 12345678.
            d.cep = txNfse(qc.value(8)).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
            pessoa = txNfse(qc.value(9));
            credito = txNfse(qc.value(10));
            cidade = txNfse(qc.value(11));
            reter = txNfse(qc.value(12));
        }
        qc.finish();
        // A note without services reads as 0 and is refused here too. The whole export stops, so
        // no file appears with some of the notes left out.
        if (d.servico != 4 && d.servico != 5)
            throw ParcelaServico::Recusa(QStringLiteral("A nota %1 de %2 não é do serviço 4 nem do 5: o arquivo não foi gerado.").arg(numero, d.nome));
        // Has to be tested here, since numeroNfse would turn an empty code into seven zeros and
        // let it through.
        if (d.codigoIbge.isEmpty())
            throw ParcelaServico::Recusa(QStringLiteral("Cidade do cliente: %1 sem o código do IBGE. - %2").arg(d.nome, cidade));
        // From regime 2 on the rate is fixed at 3.00%; below that the rate registered for the
        // service applies.
        d.aliquotaCentesimos = crt >= 2 ? 300 : aliquotas.value(d.servico);
        d.retidos = RetidosArquivo(d.valor, crt, pessoa == QLatin1String("J"), credito == QLatin1String("S"), reter == QLatin1String("S"));
        if (crt < 1) continue;   // no record for this regime, so the note is not counted either
        try {
            registros << RegistroDetalhe(d);
        } catch (const ParcelaServico::Recusa& e) {
            // Only the field is known where the value is refused; the note and the customer are
            // added so that the user can find the record to correct.
            throw ParcelaServico::Recusa(QStringLiteral("Nota %1 de %2: %3").arg(numero, d.nome, e.mensagem()));
        }
        // Counted only once the record exists, so the footer's count and gross total agree with
        // the records above it.
        ++lote.notas;
        lote.totalCentavos += d.valor.centavos();
        if (crt >= 2 && d.retidos.total() > Currency()) {
            QSqlQuery& qa = conta.executa({id});
            // 0 means that there is no instalment left to reduce: none linked, already paid, or
            // reduced before. The note still goes into the file with its withheld taxes.
            const int idConta = qa.next() ? qa.value(0).toInt() : 0;
            qa.finish();
            if (idConta > 0) {
                const Retidos& r = d.retidos;
                // With all four taxes, 1000.00 less 15.00, 10.00, 6.50 and 30.00 leaves 938.50 on
                // the instalment.
                const Currency liquido = d.valor - r.total();
                auto curto = [](Currency v) { return FormataFloat(QString(), v); };
                const QString historico = (QStringLiteral("IR:") + curto(r.ir) + QStringLiteral(" CSLL:") + curto(r.csll) + QStringLiteral(" PIS:") +
                                           curto(r.pis) + QStringLiteral(" CONFINS:") + curto(r.cofins))
                                              .left(50);
                reduz.executa({liquido.paraTextoSql(2), historico, idConta});
                bruto.executa({dmSYS->NovoCodigo(QStringLiteral("ID_CONTAEXAME")), idConta, d.valor.paraTextoSql(2)});
                // The apportionment follows the instalment, so it is given the same net value that
                // was just stored.
                rateio.ajusta(idConta, liquido);
                ++lote.contasAjustadas;
            }
        }
    }
    registros << EmissaoLoteNota::RegistroRodape(lote.notas, lote.totalCentavos);
    lote.arquivo = QDir(Caminhos::mapeia(pasta)).filePath(QStringLiteral("NFE_LOTE") + hoje.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt"));
    ArquivoAtomico arquivo(lote.arquivo);
    arquivo.abre();
    QByteArray bytes;
    // Windows-1252 uses one byte per character, so accented names don't shift the fields; in UTF-8
    // they would.
    for (const QString& reg : registros) bytes += Codificacao::paraWindows1252(reg + QStringLiteral("\r\n")) + "\r\n";
    arquivo.escreve(bytes);
    arquivo.confirma();
    // Comes after the file is confirmed: if writing fails, the exception leaves the function
    // before this line and the reductions are not committed for a file that was never finished.
    t.commit();
    return lote;
}

} // namespace NfseMedicina
