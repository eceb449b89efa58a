/*
 * Carries a note through its life: created or opened, edited, totalled, saved, closed, re-opened,
 * cancelled or deleted, with incoming and outgoing notes sharing the same methods. The rows live
 * in data sets held by dmENS; small accessors pick the incoming or outgoing set, and the party
 * loaded by CarregaParte supplies the state, rates and category that the tax steps read. Changes
 * to goods rows flow through TotalizaItens into the header and then through somaimpostos into the
 * conference total, which saving and closing compare with the note's total. Header and note record
 * must be in edit before rows are captured or totalled, and a row must be posted before the totals
 * are written.
 */
#include "fiscal/invoices/NotaFiscal.h"
#include "fiscal/invoices/FilaFaturamento.h"
#include "platform/data/Conflito.h"

#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DataSet.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Dialogos.h"
#include "stock/dmEST.h"
#include "stock/RotinasEstoque.h"
#include "stock/etiquetas/Etiquetas.h"
#include "stock/dmENS.h"

#include <QSqlQuery>

#include <cmath>

using namespace NotaFiscalRegras;

namespace {

Campo& f(DataSet& ds, const char* nome) { return ds.FieldByName(QLatin1String(nome)); }
// Parameter text without the surrounding blanks, so callers can compare it directly with a value
// such as "1" or test it for being empty.
QString P(const char* chave) { return PegaParametro(QLatin1String(chave)).Texto().trimmed(); }
bool ligado(const char* chave) { return PegaParametro(QLatin1String(chave)).Ligado(); }
// A parameter without a usable number reads as 0. The callers take 0 or less as "not configured"
// and then skip the step or fall back to a default.
int inteiro(const char* chave) { return PegaParametro(QLatin1String(chave)).Inteiro(0); }
// Money and quantities are bound as decimal text.
QString dec(double v, int casas) { return QString::number(v, 'f', casas); }
// A row just appended counts as a record although the set may still report itself empty; without
// the second test a new note would look like no note until it is posted.
bool temRegistro(const DataSet& ds) { return ds.Active() && (!ds.IsEmpty() || ds.emEdicao()); }

// The numbers of a note number ("000123" → 123; "PENDENTE" → 0).
int numeroInteiro(const QString& numero)
{
    // Digits are gathered wherever they stand, so "12-A3" becomes 123. Ten digits or more give 0,
    // because nine is the longest run that surely fits an int; callers read 0 as "no number to
    // give back".
    QString d;
    for (QChar c : numero)
        if (c.isDigit()) d += c;
    return d.isEmpty() || d.size() > 9 ? 0 : d.toInt();
}

} // namespace

// Anything other than "F", an empty text included, becomes "C", so m_tipo holds one of two values
// from the start and the later choices need no third case.
NotaFiscal::NotaFiscal(const QString& tipoCliFor) : m_tipo(tipoCliFor == QStringLiteral("F") ? tipoCliFor : QStringLiteral("C")) {}

// The sets belong to dmENS, not to this object. Two NotaFiscal objects of the same kind therefore
// work on the same rows: opening a note through one changes what the other sees. Take the
// reference again through these accessors rather than keeping it beyond the call.
DataSet& NotaFiscal::mov() const { return entrada() ? *dmENS->cdsMovimentoEntrada : *dmENS->cdsMovimentoSaida; }
DataSet& NotaFiscal::nota() const { return entrada() ? *dmENS->cdsNotaFiscalEntrada : *dmENS->cdsNotaFiscalSaida; }
DataSet& NotaFiscal::itens() const { return entrada() ? *dmENS->cdsItensMovimentoEntrada : *dmENS->cdsItensMovimentoSaida; }
DataSet& NotaFiscal::grade() const { return entrada() ? *dmENS->cdsMovimentoGradeEntrada : *dmENS->cdsMovimentoGradeSaida; }
DataSet& NotaFiscal::transporte() const { return entrada() ? *dmENS->cdsNotaEntrada : *dmENS->cdsNotaSaida; }
// Incoming notes have no service rows, so this one is a pointer and may be null; CapturaServicos,
// GravaServico and SomaISS test it before use.
DataSet* NotaFiscal::servicos() const { return entrada() ? nullptr : dmENS->cdsServicoMovimento; }

bool NotaFiscal::temNota() const { return temRegistro(mov()); }
bool NotaFiscal::editando() const { return mov().Active() && mov().emEdicao(); }

// Answers 0 when there is no note. The methods that query or write by id treat 0 or less as
// nothing to do, so they can be called on an empty window.
int NotaFiscal::idMovimento() const { return temNota() ? int(f(mov(), "ID_MOVIMENTO").AsInteger()) : 0; }

// The closed state is nothing but a filled DTFECHAMENTO: GravaEncerramento sets it and
// GravaAtivacao clears it. There is no separate flag to keep in step.
bool NotaFiscal::fechada() const { return temNota() && !f(mov(), "DTFECHAMENTO").IsNull(); }

void NotaFiscal::Carrega(int id)
{
    // An id of zero or less is opened as -1, the same value Novo uses to get an empty set to
    // append to, so Carrega(0) clears the window instead of failing.
    if (entrada()) dmENS->AbreMovimentoEntrada(QStringLiteral("WHERE ID_MOVIMENTO = :ID"), {{QStringLiteral("ID"), id > 0 ? id : -1}});
    else dmENS->AbreMovimentoSaidaPorId(id > 0 ? id : -1);
    m_nova = false;
    // The party comes before the conference total, because somaimpostos compares the party's
    // category with ES_CAT_FOR_DIF; in the other order the total would be worked out with the
    // previous note's party.
    CarregaParte();
    m_conferencia = temNota() ? somaimpostos() : 0;
}

QString NotaFiscal::UfCasa()
{
    // The home state is that of the configured city. It falls back to "MG" when no city is
    // configured, the city is unknown or its state is blank. It is queried on each call, not
    // remembered.
    const int cidade = PegaParametro(QStringLiteral("CF_CIDADE_PADRAO")).Inteiro(0);
    if (cidade > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SIGLAESTADO FROM CLF_CIDADE WHERE CODCIDADE = ?"), {cidade});
        if (q.next() && !q.value(0).toString().trimmed().isEmpty()) return q.value(0).toString().trimmed().toUpper();
    }
    return QStringLiteral("MG");
}

// A party without a known state counts as in-state, which also covers a note that has no party
// yet. With home "MG", "SP" answers false and an empty state answers true.
bool NotaFiscal::dentroEstado() const { return m_parte.uf.isEmpty() || m_parte.uf == UfCasa(); }

void NotaFiscal::CarregaParte()
{
    // Cleared before the early returns, so a note without a party, or with one that no longer
    // exists, is left with a blank party and not with the previous note's rates and state.
    m_parte = Parte{};
    const int id = temNota() ? int(f(mov(), "ID_CLIFOR").AsInteger()) : 0;
    AbreEnderecoCliFor(id > 0 ? id : -999);
    if (id <= 0) return;
    // One row per party: the subquery picks a single address, the principal one first, those
    // without the mark last, ties by the lowest code. The left joins keep a party that has no
    // client record, address or city; its state then stays empty and dentroEstado answers true.
    QSqlQuery q = dmSYS->Executa(
        QStringLiteral("SELECT C.NOME, C.PESSOA, C.CREDITO_ICMS, C.CODCATEGORIA, CI.SIGLAESTADO, CL.USAR_ST, CL.ALIQ_INTERNA, "
                       "CL.ALIQ_EXTERNA, UF.ALIQ_INTERNA, UF.ALIQ_EXTERNA "
                       "FROM CLF_CLIFOR C LEFT JOIN CLF_CLIENTE CL ON CL.ID_CLIFOR = C.ID_CLIFOR "
                       "LEFT JOIN CLF_CLIFORENDERECO E ON E.CODCLIFORENDERECO = (SELECT FIRST 1 X.CODCLIFORENDERECO FROM "
                       "CLF_CLIFORENDERECO X WHERE X.ID_CLIFOR = C.ID_CLIFOR ORDER BY X.PRINCIPAL DESC NULLS LAST, "
                       "X.CODCLIFORENDERECO) "
                       "LEFT JOIN CLF_CIDADE CI ON CI.CODCIDADE = E.CODCIDADE LEFT JOIN CLF_ESTADO UF ON UF.SIGLA = CI.SIGLAESTADO "
                       "WHERE C.ID_CLIFOR = ?"),
        {id});
    if (!q.next()) return;
    m_parte.id = id;
    m_parte.nome = q.value(0).toString().trimmed();
    m_parte.pessoa = q.value(1).toString().trimmed();
    m_parte.creditoIcms = q.value(2).toString().trimmed();
    m_parte.codCategoria = q.value(3).toInt();
    m_parte.uf = q.value(4).toString().trimmed().toUpper();
    const bool usarSt = !q.value(5).isNull() && q.value(5).toInt() != 0;
    const double internaCli = q.value(6).toDouble(), externaCli = q.value(7).toDouble();
    // The client's own pair of rates is complete when ST is switched on for the client and both
    // rates are filled with a whole part other than zero. A rate of 0.50 is cut to 0 and so does
    // not count.
    m_parte.stCompleto = usarSt && !q.value(6).isNull() && !q.value(7).isNull() && std::trunc(internaCli) != 0 &&
                         std::trunc(externaCli) != 0;
    // The two rates have opposite precedence: the internal one prefers the client's value and
    // falls back on the state's, the external one prefers the state's and falls back on the
    // client's. With client 12 and 7 and state 18 and 12, the result is 12 internal and 12
    // external.
    m_parte.aliqInterna = !q.value(6).isNull() ? internaCli : q.value(8).toDouble();
    m_parte.aliqExterna = !q.value(9).isNull() ? q.value(9).toDouble() : externaCli;
}

// A party without a state is given the home state here, in line with dentroEstado, so both agree
// that it is in-state.
FaixaCfop NotaFiscal::FaixaCFOP() const { return NotaFiscalRegras::FaixaCFOP(m_parte.uf.isEmpty() ? UfCasa() : m_parte.uf, UfCasa(), entrada()); }

QString NotaFiscal::CfopTexto(int codCfop) const
{
    // CODCFOP is the key of a row, not the fiscal code. This turns the key into the code text
    // whose first digit the other methods test; a missing or unknown key gives an empty text.
    if (codCfop <= 0) return {};
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CFOP FROM ENS_CFOP WHERE CODCFOP = ?"), {codCfop});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

QString NotaFiscal::CfopNota() const { return temRegistro(nota()) ? CfopTexto(int(f(nota(), "CODCFOP").AsInteger())) : QString(); }

void NotaFiscal::PresetCFOP()
{
    // Only an empty CFOP of a note record in edit is filled, so a choice already made is never
    // replaced. Call it after CarregaParte, since the party's state decides between the in-state
    // and out-of-state parameter.
    DataSet& n = nota();
    if (!n.emEdicao() || !f(n, "CODCFOP").IsNull()) return;
    // "EX" is excluded explicitly, so such a party takes the out-of-state parameter whatever the
    // home state is.
    const bool dentro = m_parte.uf != QStringLiteral("EX") && dentroEstado();
    const char* chave = entrada() ? (dentro ? "ES_CFOP_ENT_DENTRO" : "ES_CFOP_ENT_FORA") : (dentro ? "ES_CFOP_SAI_DENTRO" : "ES_CFOP_SAI_FORA");
    const int cfop = inteiro(chave);
    if (cfop > 0) f(n, "CODCFOP").SetValue(cfop);
}

// --- new, change, save, cancel, delete ----------------------------------------------------------

bool NotaFiscal::Novo()
{
    // The state of the previous note is reset first. With m_numeroSorteado at 0, a Cancelar that
    // comes before a number is drawn gives nothing back to the counter.
    m_nova = true;
    m_numeroSorteado = 0;
    m_contador = QStringLiteral("CODNOTAFISCAL");
    // Opened on id -1 to get an empty set, then one header row and one note record are appended.
    // Both stay in edit for the window; nothing is posted here.
    if (entrada()) dmENS->AbreMovimentoEntrada(QStringLiteral("WHERE ID_MOVIMENTO = :ID"), {{QStringLiteral("ID"), -1}});
    else dmENS->AbreMovimentoSaidaPorId(-1);
    DataSet& m = mov();
    m.Append();
    DataSet& n = nota();
    n.Append();
    // A date already chosen for the window is kept and shared by later notes; the server's date is
    // asked for just when there is none.
    if (!dataJanela.isValid()) dataJanela = DataServidor();
    for (const char* d : {"DTCADASTRO", "DTEMISSAO", "DTENTRADA"}) f(m, d).SetAsDate(dataJanela);
    f(m, "TIPO").SetValue(entrada() ? QStringLiteral("2") : QStringLiteral("1"));
    f(m, "CLIENTECADASTRADO").SetValue(QStringLiteral("S"));
    const int tipoSaida = inteiro("ES_TIPO_NF_SAIDA");
    f(m, "CODTIPONOTA").SetValue(!entrada() && tipoSaida > 0 ? tipoSaida : 1);
    // 0 means that the note may update costs and 1 that it may not; AtualizaCustosMercadorias acts
    // on 0 alone. A third value, -1, is set by GravaAtivacao for old notes.
    f(n, "ALTERARPRECOS").SetValue(ligado("ES_ATU_CUSTO") ? 0 : 1);
    if (!entrada()) {
        const int modelo = inteiro("ES_MODELONF_SAIDA");
        if (modelo > 0) f(n, "CODMODELONF").SetValue(modelo);
    }
    // Runs after the general default so that the loan's own note type replaces it. A parameter
    // that isn't configured leaves the earlier value standing.
    if (emprestimo) {
        const int tipo = inteiro("ES_NOTA_EMPRESTIMO");
        if (tipo > 0) f(m, "CODTIPONOTA").SetValue(tipo);
        const int cc = inteiro("CO_CC_PARAO");
        if (cc > 0) f(n, "CODCENTROCUSTO").SetValue(cc);
    }
    CarregaParte();
    m_conferencia = 0;
    // Incoming notes stop here with NUMERO unset: no counter is drawn for them, so Cancelar has
    // nothing to return.
    if (entrada()) return true;
    // The number of an outgoing note.
    if (emprestimo) {
        // Loans have their own counter and a number of at least four digits, for example 57 as
        // "0057", where the other notes use six, "000057". The counter's name is remembered
        // because Cancelar must return the number to the same one.
        m_contador = QStringLiteral("CODEMPRESTIMO");
        m_numeroSorteado = dmSYS->NovoCodigo(m_contador);
        f(m, "NUMERO").SetValue(QStringLiteral("%1").arg(m_numeroSorteado, 4, 10, QLatin1Char('0')));
        return true;
    }
    if (!ligado("ES_NF_SAIDA_SEQ")) return true;
    if (ligado("ES_PERGUNTAR_SEQ")) {
        const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Nota:"), QStringLiteral("NF.Peça"),
                                         QStringLiteral("NF.Serviço"), QStringLiteral("NFC-e"));
        // Leaving the question unanswered ends the method before a number is drawn. The header and
        // note rows are already appended at this point, so the caller still has them in edit after
        // the false.
        if (r <= 0) return false;
        // The answer decides the counter: the first choice keeps CODNOTAFISCAL, the second uses
        // the counter named "0", and the third takes CODNFCE and also sets the document model when
        // one is configured.
        if (r == 2) m_contador = QStringLiteral("0");
        if (r == 3) {
            m_contador = QStringLiteral("CODNFCE");
            const int modelo = inteiro("VE_MODELO_NFCE");
            if (modelo > 0) f(n, "CODMODELONF").SetValue(modelo);
        }
    }
    // The number is taken from the counter at once, before the note is saved, and remembered;
    // Salvar forgets it when the note is stored and Cancelar returns it when it went unused.
    m_numeroSorteado = dmSYS->NovoCodigo(m_contador);
    f(m, "NUMERO").SetValue(QStringLiteral("%1").arg(m_numeroSorteado, 6, 10, QLatin1Char('0')));
    return true;
}

bool NotaFiscal::Alterar()
{
    // A closed note opens for change only in a partial edit; any other change needs Ativa first.
    if (fechada() && !parcial) {
        Dialogos::MostraAviso(QStringLiteral("Nota Encerrada!!!\rPara modificá-la é necessário desfazer o encerramento,\r"
                                             "tornando a Nota Ativa novamente."));
        return false;
    }
    if (!temNota()) return false;
    if (!dataJanela.isValid()) dataJanela = DataServidor();
    mov().Edit();
    // A header may exist without its note record. One is appended then, because the totals and tax
    // fields are written there and need a row in edit.
    if (nota().IsEmpty()) nota().Append();
    else nota().Edit();
    somaimpostos();
    // What the instalments were made from: a change of either discards them on Save.
    m_totalLembrado = f(mov(), "VALORNOTA").IsNull() ? std::optional<double>() : f(mov(), "VALORNOTA").AsFloat();
    // No payment condition is remembered as 0, the value DescartaParcelas uses for "none". A
    // missing total is remembered as no value at all, so it can't be mistaken for a total of zero.
    m_condicaoLembrada = f(mov(), "CODCONDICAOPAGAMENTO").IsNull() ? 0 : int(f(mov(), "CODCONDICAOPAGAMENTO").AsInteger());
    // Kept before the partial edit can change the type, as afterwards the header would show the
    // new one.
    if (parcial) tipoAntesParcial = int(f(mov(), "CODTIPONOTA").AsInteger());
    return true;
}

bool NotaFiscal::DescartaParcelas() const
{
    // Only decides and tells the user; ExcluiParcelas does the deleting later, inside Salvar's
    // transaction. Partial edits and notes not stored before keep whatever instalments they have.
    if (parcial || m_nova || idMovimento() <= 0) return false;
    DataSet& m = mov();
    const int condicao = f(m, "CODCONDICAOPAGAMENTO").IsNull() ? 0 : int(f(m, "CODCONDICAOPAGAMENTO").AsInteger());
    const double total = ArredondaPar(f(m, "VALORNOTA").AsFloat(), 2);
    const bool mesmoTotal = m_totalLembrado && *m_totalLembrado == total;
    // Putting in or taking out a condition does not discard anything while the total is unchanged.
    // Going from condition 0 to 5 at 500.00 keeps the instalments; going from 3 to 5 at 500.00, or
    // changing the total to 520.00, goes on to the checks below.
    if ((condicao == 0 || m_condicaoLembrada == 0) && mesmoTotal) return false;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*), COUNT(DTPAGAMENTO) FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND "
                                                "(STATUS IS NULL OR STATUS <> 'E')"),
                                 {idMovimento()});
    // The second count covers instalments with a payment date. One paid instalment is enough to
    // keep them all, and with none stored there is nothing to discard. Those with status 'E' were
    // left out by the query.
    if (!q.next() || q.value(0).toInt() == 0 || q.value(1).toInt() > 0) return false;
    QStringList linhas;
    if (m_condicaoLembrada != condicao) linhas << QStringLiteral("A condição de Pagamento foi modificada!");
    if (!mesmoTotal) linhas << QStringLiteral("O Valor Anterior da Nota foi modificado!");
    // Reached when a real condition and the total are both the same as before: nothing changed, so
    // the instalments stay and no message appears.
    if (linhas.isEmpty()) return false;
    Dialogos::Mensagem(linhas.join(QLatin1Char('\r')) + QStringLiteral("\rO sistema excluirá as parcelas atuais para que no Encerramento\r"
                                                                         "sejam geradas novas parcelas."));
    return true;
}

NotaFiscal::RecusaSalvar NotaFiscal::Salvar()
{
    DataSet& m = mov();
    DataSet& n = nota();
    // A header that isn't in edit has nothing to save, which counts as success and not as a
    // refusal.
    if (!m.emEdicao()) return RecusaSalvar::Nenhuma;
    if (!n.emEdicao()) {
        // The note record must be in edit before its fields are written below; it is created here
        // when the movement has none.
        if (n.IsEmpty()) n.Append();
        else n.Edit();
    }
    if (f(n, "VALORST").AsFloat() < 0) f(n, "VALORST").SetValue(-f(n, "VALORST").AsFloat());
    // The total of an outgoing note is not taken from the window: it is cleared here and filled
    // from the conference total further down. A partial save keeps the stored one.
    if (!entrada() && !parcial) f(m, "VALORNOTA").Clear();
    // Equal dates pass; the refusal needs an issue date later than the movement date. When either
    // is empty there is nothing to compare.
    if (!f(m, "DTEMISSAO").IsNull() && !f(m, "DTENTRADA").IsNull() && f(m, "DTEMISSAO").AsDate() > f(m, "DTENTRADA").AsDate()) {
        Dialogos::Mensagem(QStringLiteral("Dt.Movimento é menor que Dt.Emissão!"));
        return RecusaSalvar::Datas;
    }
    if (!CfopValido(CfopNota(), m_tipo)) {
        Dialogos::Mensagem(QStringLiteral("CFOP inválido!"));
        return RecusaSalvar::Cfop;
    }
    f(m, "TIPO").SetValue(entrada() ? QStringLiteral("2") : QStringLiteral("1"));
    // A partial save compares the total with its own rounded value, so the difference question
    // can't stop it. Otherwise the total is worked out again from the present fields instead of
    // trusting the last m_conferencia.
    const double conf = parcial ? ArredondaPar(f(m, "VALORNOTA").AsFloat(), 2) : somaimpostos();
    // The empty branch is deliberate: a partial save leaves the total and the ICMS sums alone.
    if (parcial) {
    } else if (entrada() && !emprestimo) {
        // Both parameters are needed. The header's ICMS value and base are then taken again from
        // the rows, so an amount typed over them does not survive the save.
        if (ligado("ES_SOMA_ICMS") && ligado("ES_VERIFICAR_NOTA_FI")) {
            const SomaLinhas s = SomaICMSItens();
            f(n, "VALORICM").SetValue(ArredondaPar(s.valorIcms, 2));
            f(n, "BASECALCICM").SetValue(ArredondaPar(s.baseIcms, 2));
        }
    } else {
        // Outgoing notes and loans of either direction take the conference total as their own.
        f(m, "VALORNOTA").SetValue(conf);
    }
    const double digitado = f(m, "VALORNOTA").AsFloat();
    // A typed total of 150.00 against parts that add up to 148.50 brings the question. Answering
    // no returns with the records still in edit; answering yes stores the difference, which
    // PodeEncerrar refuses when ES_VERIFICAR_NOTA_FI is on.
    if (ArredondaPar(digitado, 2) != conf) {
        const QString texto =
            QStringLiteral("A soma dos valores que formam o Total desta Nota Fiscal não\rconferem com o valor informado no campo "
                           "\"Total da Nota\"!\r\rVocê poderá salvá-la, porém o programa não permitirá que esta\rnota seja "
                           "encerrada com diferença.\r\rValor Informado no Total da Nota: ") +
            FormataFloat(QStringLiteral("#0.00"), digitado) + QStringLiteral("\rValor da Conferência: ") +
            FormataFloat(QStringLiteral("#0.00"), conf) + QStringLiteral("\r\rDeseja salvá-la mesmo assim?");
        if (!Dialogos::Confirma(texto)) return RecusaSalvar::Total;
    }
    // Settled before the transaction is opened, because it may show a message and wait for the
    // user; the flag is used inside the transaction and published after the commit.
    const bool descarta = DescartaParcelas();
    // Every goods row takes the movement date.
    DataSet& it = itens();
    const QDate dt = f(m, "DTENTRADA").AsDate();
    if (dt.isValid() && it.Active() && !it.IsEmpty()) {
        // The current row is remembered and restored around the walk, and the controls are
        // disabled so that the grid does not follow it. Rows that already carry the date are
        // skipped, which spares them a needless write.
        const int marca = it.RecNo();
        it.DisableControls();
        for (it.First(); !it.Eof(); it.Next()) {
            if (f(it, "DTMOVIMENTO").AsDate() == dt) continue;
            it.Edit();
            f(it, "DTMOVIMENTO").SetAsDate(dt);
            it.Post();
        }
        if (marca > 0) it.setRecNo(marca);
        it.EnableControls();
    }
    for (const char* z : {"VALORSTFORANOTA", "VALORST", "BASECALCST", "BASECALCICM", "VALORICM", "BASECALCULOISS", "VALORFRETE",
                          "VALORFRETEFORANOTA", "VALORSEGURO", "VALOROUTRASDESP", "VALORIPI"})
        if (f(n, z).IsNull()) f(n, z).SetValue(0);
    if (f(m, "VALORDESCONTO").IsNull()) f(m, "VALORDESCONTO").SetValue(0);
    // The ICMS relief of outgoing notes: the stored total is the conference total less the relief
    // (an incoming note's typed total already is the supplier's, relief excluded).
    if (!entrada() && idMovimento() > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(VALORICMS_DESONERADO) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"),
                                     {idMovimento()});
        // With a conference total of 1000.00 and 120.00 of relief, 880.00 is stored. The sum is
        // read from the stored rows, and a note without any gives null, read as 0, which leaves
        // the total alone.
        const double desonerado = q.next() ? q.value(0).toDouble() : 0;
        if (desonerado > 0) f(m, "VALORNOTA").SetValue(f(m, "VALORNOTA").AsFloat() - desonerado);
    }
    {
        // The instalments discarded and the note stored together (the header writes itself and
        // its rows when posted, so it is posted only here, after the checks of the captures).
        Transacao t(dmSYS->SQLConn);
        // A captured document another workstation invoiced meanwhile, or is storing in an invoice
        // right now (its lock): nothing is stored.
        for (int doc : std::as_const(m_capturados)) {
            try {
                // Taken by a write that changes nothing: a second workstation waits for it.
                dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET ID_MOVIMENTO = ID_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {doc});
            } catch (const std::exception& e) {
                // A write conflict means that another workstation holds the document and becomes a
                // message; any other database error is passed on to the caller.
                if (!ConflitoDeGravacao(e)) throw;
                Dialogos::MostraAviso(QString::fromUtf8(FilaFaturamento::JaFaturada().what()));
                return RecusaSalvar::Banco;
            }
            // Documents that may be invoiced again skip the "already invoiced" test, but they were
            // still locked above, so two workstations can't take them at the same moment.
            if (m_refaturar.contains(doc)) continue;
            // Asked after the lock has been taken, so another note can't slip in between this
            // answer and the commit. Asking first and locking afterwards would leave that gap.
            if (const QString outra = FaturadaEm(doc); !outra.isEmpty()) {
                Dialogos::MostraAviso(QStringLiteral("Nota já faturada! Nota Fiscal nº ") + outra + QStringLiteral(" !!!"));
                return RecusaSalvar::Banco;
            }
        }
        if (descarta) ExcluiParcelas();
        m.Post();
        // Post can leave the record in edit when it did not go through. Returning here skips the
        // commit, so instalments deleted just above are not committed without the note.
        if (m.emEdicao()) return RecusaSalvar::Banco;
        // ApplyUpdates answers the number of rows that failed. The header goes back into edit so
        // the user can correct it and save again.
        if (m.ApplyUpdates(0) > 0) {
            m.Edit();
            return RecusaSalvar::Banco;
        }
        t.commit();
    }
    // The object's own state changes only after the commit. A refused save keeps the captured
    // documents, so the next attempt locks and checks them again, and keeps the drawn number, so
    // Cancelar can still return it.
    parcelasDescartadas = descarta;
    m_capturados.clear();
    m_refaturar.clear();
    m_nova = false;
    m_numeroSorteado = 0;
    return RecusaSalvar::Nenhuma;
}

void NotaFiscal::Cancelar()
{
    // Nothing has been stored from a capture that is being cancelled, so its documents need no
    // further check and are forgotten.
    m_capturados.clear();
    m_refaturar.clear();
    DataSet& m = mov();
    // Both values are read before Cancel, which can remove the appended row and with it the id;
    // Carrega also resets m_nova.
    const bool eraNova = m_nova;
    const int id = idMovimento();
    if (m.emEdicao()) m.Cancel();
    if (eraNova && id > 0) Carrega(id);   // goods rows already stored keep their note
    m_nova = false;
    // The drawn number goes back unless the note that remains on screen carries it. Having drawn
    // 123, a cancelled window without a note compares 123 with 0 and returns it; one reloaded as
    // "000123" keeps it. Loans return the number in both cases.
    if (m_numeroSorteado > 0) {
        const int mostrado = temNota() ? numeroInteiro(f(m, "NUMERO").AsString()) : 0;
        if (emprestimo || m_numeroSorteado != mostrado) dmSYS->VoltaCodigo(m_contador, m_numeroSorteado);
    }
    m_numeroSorteado = 0;
    // The party may have been changed during the edit, so it is read again from the record that is
    // now shown.
    CarregaParte();
}

QStringList NotaFiscal::OrdensServico() const
{
    // Numbers of the documents this note invoices, read from the stored links and in the order of
    // the documents' ids. A note without an id gives an empty list.
    QStringList numeros;
    const int id = idMovimento();
    if (id <= 0) return numeros;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO FROM ENS_NOTAFISCAL_OS O JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = "
                                                "O.ID_MOVIMENTO_OS WHERE O.ID_MOVIMENTO = ? ORDER BY O.ID_MOVIMENTO_OS"),
                                 {id});
    while (q.next()) numeros << q.value(0).toString().trimmed();
    return numeros;
}

NotaFiscal::Exclusao NotaFiscal::Excluir()
{
    const int id = idMovimento();
    if (id <= 0) return Exclusao::Recusada;
    {
        // The status is read from the table and not from the open set, so an authorisation stored
        // since the note was opened also stops the deletion.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT STATUS_NFE_NFCE FROM ENS_NOTAFISCAL WHERE ID_MOVIMENTO = ?"), {id});
        if (q.next() && q.value(0).toString().trimmed() == QStringLiteral("A")) {
            Dialogos::Mensagem(QStringLiteral("Documento NFe/NFCe com status de Autorizado, não é possível efetuar a exclusão!"));
            return Exclusao::Recusada;
        }
    }
    // Paid instalments stop the deletion whatever the user answers; the answer only tells the
    // caller whether to show them.
    if (const QString recusa = TdmENS::RecusaParcelaQuitada(id, false); !recusa.isEmpty()) {
        return Dialogos::Confirma(recusa) ? Exclusao::VerParcelas : Exclusao::Recusada;
    }
    if (!Dialogos::Confirma(QStringLiteral("Deseja excluir a Nota?"))) return Exclusao::Recusada;
    // Products and number are collected before anything is deleted, because the rows they come
    // from are gone when ReprocessaSaldos and the counter need them.
    QList<int> produtos;
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DISTINCT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? "
                                                    "AND ID_MERCADORIA IS NOT NULL"),
                                     {id});
        while (q.next()) produtos << q.value(0).toInt();
    }
    const QString numero = f(mov(), "NUMERO").AsString().trimmed();
    {
        Transacao t(dmSYS->SQLConn);
        // Measurements are released and document links removed in the same transaction as the
        // note, so a failure can't leave the note deleted with its documents still marked as
        // invoiced by it.
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_MEDICAO SET ID_MOVIMENTONF = NULL WHERE ID_MOVIMENTONF = ?"), {id});
        dmSYS->Executa(QStringLiteral("DELETE FROM ENS_NOTAFISCAL_OS WHERE ID_MOVIMENTO = ?"), {id});
        dmSYS->ExcluirTupla(id, funcionarioItens, QStringLiteral("MOV"));
        t.commit();
    }
    if (!entrada()) {
        const int n = numeroInteiro(numero);
        // The number is returned just when it is the last one drawn. Deleting note 123 while the
        // counter stands at 124 gives it back; with the counter at 125 the gap stays, as returning
        // 123 would disturb number 124.
        if (n > 0 && n + 1 == dmSYS->PegaCodigo(QStringLiteral("CODNOTAFISCAL"))) dmSYS->VoltaCodigo(QStringLiteral("CODNOTAFISCAL"), n);
    }
    // The same id is loaded again so the window shows what is stored after the deletion; the
    // balances are worked out after the commit, without the deleted rows.
    Carrega(id);
    ReprocessaSaldos(produtos);
    return Exclusao::Feita;
}

// --- closing and re-opening -----------------------------------------------------------------------

bool NotaFiscal::Encerra(int funcionario, const std::function<bool()>& direito)
{
    // Question and write are separate steps so a caller can place work between them; here the
    // write is reached only if the checks pass.
    return PodeEncerrar(direito) && GravaEncerramento(funcionario);
}

bool NotaFiscal::PodeEncerrar(const std::function<bool()>& direito)
{
    // The note must be stored and out of edit, because the checks below must see the values that
    // will be closed.
    if (!temNota() || editando() || idMovimento() <= 0) return false;
    if (!Dialogos::Confirma(QStringLiteral("Deseja encerrar a Nota?"))) return false;
    DataSet& m = mov();
    if (f(m, "NUMERO").AsString().trimmed() == QStringLiteral("PENDENTE")) {
        Dialogos::Mensagem(QStringLiteral("Coloque o número da Nota Fiscal!"));
        return false;
    }
    // The right is asked for after the user has confirmed. An empty function means that no right
    // is required, unlike in VerificaSintegra, where it refuses.
    if (direito && !direito()) return false;
    if (fechada()) {
        Dialogos::Mensagem(QStringLiteral("Nota já encerrada!"));
        return false;
    }
    // Written as "not greater than zero" so that zero, negative and missing totals are all
    // refused.
    if (f(m, "VALORNOTA").IsNull() || !(f(m, "VALORNOTA").AsFloat() > 0)) {
        Dialogos::Mensagem(QStringLiteral("Nota não possui valor!"));
        return false;
    }
    const double conf = somaimpostos();
    const double total = f(m, "VALORNOTA").AsFloat();
    // A difference stops the closing only with ES_VERIFICAR_NOTA_FI on: 150.00 against a
    // conference of 148.50 is refused then and accepted otherwise. This is where a difference the
    // user agreed to in Salvar is caught.
    if (ligado("ES_VERIFICAR_NOTA_FI") && ArredondaPar(total, 2) != conf) {
        Dialogos::MostraErro(QStringLiteral("A soma dos valores que formam o Total desta Nota Fiscal não\rconferem com o valor informado "
                                            "no campo \"Total da Nota\"!\r\rValor Informado no Total da Nota: ") +
                             FormataFloat(QStringLiteral("#0.00"), total) + QStringLiteral("\rValor da Conferência: ") +
                             FormataFloat(QStringLiteral("#0.00"), conf) + QStringLiteral("\r\rEsta nota não pode ser encerrada!"));
        return false;
    }
    return true;
}

bool NotaFiscal::GravaEncerramento(int funcionario)
{
    // Writes the closing without asking or checking anything; PodeEncerrar must have answered true
    // just before.
    if (!dataJanela.isValid()) dataJanela = DataServidor();
    DataSet& m = mov();
    m.Edit();
    // Without an employee the field is set to null, so no one is recorded, instead of an id of 0.
    f(m, "ID_USRFECHOU").SetValue(funcionario > 0 ? QVariant(funcionario) : QVariant());
    f(m, "DTFECHAMENTO").SetAsDate(dataJanela);
    m.Post();
    if (m.ApplyUpdates(0) > 0) {
        // The failed change is dropped by loading the note again, so the window does not show as
        // closed a note that is stored as open.
        Carrega(idMovimento());
        return false;
    }
    if (ligado("GE_TRABALHA_GRADE")) AuditaEncerramento(QStringLiteral("ENCERRADA"), funcionario);
    return true;
}

void NotaFiscal::LoteEtiquetas(int sinal) const
{
    // The sign tells whether the note's labels are added or taken away; any value other than 1 and
    // -1 does nothing, so a quantity passed here by mistake can't multiply the labels.
    const int id = idMovimento();
    if (id <= 0 || (sinal != 1 && sinal != -1)) return;
    const bool grade = ligado("GE_TRABALHA_GRADE");
    std::vector<Etiquetas::ItemNota> itens;
    // With grades in use there is one entry per grade of each goods row; without them, one entry
    // per row with the constant 1 in the grade's place. Both queries give the same three columns,
    // so the reading loop serves either.
    QSqlQuery q = dmSYS->Executa(
        grade ? QStringLiteral("SELECT I.ID_MERCADORIA, G.CODGRADE, G.QUANTIDADE FROM ENS_MOVIMENTOGRADE G JOIN ENS_ITENSMOVIMENTO I ON "
                               "I.ID_ITENSMOVIMENTO = G.ID_ITENSMOVIMENTO WHERE I.ID_MOVIMENTO = ? AND I.TIPO = 'M' AND I.ID_MERCADORIA IS NOT NULL "
                               "ORDER BY I.ID_ITENSMOVIMENTO, G.CODMOVIMENTOGRADE")
              : QStringLiteral("SELECT ID_MERCADORIA, 1, QUANTIDADE FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND TIPO = 'M' AND "
                               "ID_MERCADORIA IS NOT NULL ORDER BY ID_ITENSMOVIMENTO"),
        {id});
    while (q.next()) itens.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble()});
    Etiquetas::LancaNota(itens, sinal, grade);
}

std::optional<NotaFiscal::DocumentoCaptura> NotaFiscal::BuscaDocumentoCaptura(const QString& numero, const QString& tipoO)
{
    // When several documents share a number, the one with the highest id wins. An empty tipoO
    // accepts every kind, which is why the value is bound twice: once for the emptiness test and
    // once for the comparison.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 ID_MOVIMENTO, NUMERO, NOME, DTFECHAMENTO, DTEMISSAO, VALORNOTA FROM VW_NOTAFISCAL "
                                                "WHERE TIPO = 'ORCAMENTO' AND NUMERO = ? AND (? = '' OR TIPO_O = ?) ORDER BY ID_MOVIMENTO DESC"),
                                 {numero.trimmed(), tipoO, tipoO});
    if (!q.next()) return std::nullopt;
    DocumentoCaptura d;
    d.id = q.value(0).toInt();
    d.numero = q.value(1).toString().trimmed();
    d.nome = q.value(2).toString().trimmed();
    d.fechado = !q.value(3).isNull();
    // A closed document is shown with its closing date and an open one with its issue date.
    d.data = d.fechado ? q.value(3).toDate() : q.value(4).toDate();
    d.valor = q.value(5).toDouble();
    return d;
}

QString NotaFiscal::FaturadaEm(int idDocumento) const
{
    // Looks for another live note linked to the document. This note's own link and notes with
    // status 'E' don't count, so saving the same invoice again does not refuse its own documents.
    // An empty answer means the document is free.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.NUMERO FROM ENS_NOTAFISCAL_OS O JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = O.ID_MOVIMENTO "
                                                "WHERE O.ID_MOVIMENTO_OS = ? AND O.ID_MOVIMENTO <> ? AND (M.STATUS IS NULL OR M.STATUS <> 'E')"),
                                 {idDocumento, idMovimento()});
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

QString NotaFiscal::LinhaCaptura(const DocumentoCaptura& d, int larguraNome)
{
    // A fixed-column line: 10 places for the number, the given width for the name, 10 for the
    // date, a blank and 12 for the value aligned to the right. It lines up only in a fixed-width
    // font.
    return PreencheEspacosDireita(d.numero, 10) + PreencheEspacosDireita(d.nome, larguraNome) + d.data.toString(QStringLiteral("dd/MM/yyyy")) +
           QLatin1Char(' ') + PreencheEspacosEsquerda(FormataFloat(QStringLiteral("#0.00"), d.valor), 12);
}

std::pair<QString, QString> NotaFiscal::TextosSelecao(const QList<DocumentoCaptura>& selecao, int larguraNome)
{
    // The two texts run in parallel: line n of the first describes the document whose id is on
    // line n of the second. Adding to one without the other would pair lines with wrong documents.
    QStringList linhas, ids;
    for (const DocumentoCaptura& d : selecao) {
        linhas << LinhaCaptura(d, larguraNome);
        ids << QString::number(d.id);
    }
    return {linhas.join(QLatin1Char('\n')), ids.join(QLatin1Char('\n'))};
}

int NotaFiscal::PosicaoNaSelecao(const QList<DocumentoCaptura>& selecao, const QString& numero)
{
    // Blanks are removed on both sides, so "12 34" finds "1234". Leading zeros still count: "123"
    // does not find "000123". The answer is -1 when the number isn't selected.
    const QString procurado = QString(numero).remove(QLatin1Char(' '));
    for (int i = 0; i < selecao.size(); ++i)
        if (QString(selecao[i].numero).remove(QLatin1Char(' ')) == procurado) return i;
    return -1;
}

void NotaFiscal::CapturaMercadorias(const QList<int>& documentos, const QList<int>& refaturar, bool comServicos)
{
    // Works on outgoing notes in edit, since it appends rows and ends by writing header totals.
    if (documentos.isEmpty() || entrada() || !editando()) return;
    // One placeholder for each document, so three ids give "?, ?, ?"; the ids themselves are bound
    // and never written into the SQL text.
    QStringList marcas;
    QVariantList ids;
    for (int id : documentos) {
        marcas << QStringLiteral("?");
        ids << id;
    }
    const QString em = marcas.join(QStringLiteral(", "));
    DataSet& m = mov();
    DataSet& it = itens();
    // Any CRT other than 2 and 3, a missing one included, is handled as the simplified regime.
    const bool simples = inteiro("ES_NFE_CRT") != 2 && inteiro("ES_NFE_CRT") != 3;
    const QString cfopNota = CfopNota();
    const int codCfopNota = int(f(nota(), "CODCFOP").AsInteger());
    // The first digit of the note's CFOP, and not the party's state, tells whether the sale goes
    // out of state. The CFOP must therefore be chosen before the capture.
    const bool fora = cfopNota.startsWith(QLatin1Char('6'));
    const bool comRg = dmENS->cdsEndClifor->Active() && !dmENS->cdsEndClifor->IsEmpty() &&
                       !f(*dmENS->cdsEndClifor, "RG").AsString().trimmed().isEmpty();
    const double aliqExterna = m_parte.aliqExterna;
    const bool credito = m_parte.creditoIcms == QStringLiteral("S");
    const double percentual = QString(PegaParametro(QStringLiteral("EC_PERC_PRECO_NFE")).Texto()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    const bool checaSaldo = ligado("ES_CHECA_SLD_CAPT");
    // The fixed CFOP rows of the installation, by key (a key the installation lacks leaves the note's CFOP).
    auto cfopChave = [&](int chave) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCFOP FROM ENS_CFOP WHERE CODCFOP = ?"), {chave});
        return q.next() ? chave : 0;
    };
    // Products are added up over all documents, so a product found in two of them becomes one row.
    // Quantity and quantity times price are summed apart, which allows the average price to be
    // worked out below.
    QSqlQuery soma = dmSYS->Executa(
        QStringLiteral("SELECT IT.ID_MERCADORIA, MER.CODALIQUOTA, MER.CODCST, SUM(IT.QUANTIDADE), SUM(IT.QUANTIDADE * IT.VALORMERCADORIA), "
                       "MER.SALDO, MER.MVA_ST FROM ENS_ITENSMOVIMENTO IT LEFT JOIN EST_MERCADORIA MER ON MER.ID_MERCADORIA = IT.ID_MERCADORIA "
                       "WHERE IT.ID_MERCADORIA IS NOT NULL AND IT.TIPO = 'M' AND IT.ID_MOVIMENTO IN (%1) "
                       "GROUP BY IT.ID_MERCADORIA, MER.CODALIQUOTA, MER.CODCST, MER.SALDO, MER.MVA_ST ORDER BY IT.ID_MERCADORIA")
            .arg(em),
        ids);
    const QDate dataMov = f(m, "DTENTRADA").AsDate();
    while (soma.next()) {
        const double somada = soma.value(3).toDouble();
        // A sum of zero or less gives no row, and this also protects the division by the summed
        // quantity further down.
        if (!(somada > 0)) continue;
        double quantidade = somada;
        if (checaSaldo) {
            const double saldo = soma.value(5).toDouble();
            // With the stock check on, a product without balance is left out and a larger quantity
            // is cut to the balance: 10 asked with 4 in stock gives a row of 4.
            if (!(saldo > 0)) continue;
            quantidade = std::min(quantidade, saldo);
        }
        // The documents' unit value, also when the quantity is limited by the stock.
        double v = ArredondaPar(soma.value(4).toDouble() / somada, 2);
        // Two pieces at 10.00 and three at 12.00 give 56.00 / 5 = 11.20 each; a configured
        // reduction of 10 percent makes it 10.08. The division uses the documents' full quantity,
        // so a stock limit changes the row's quantity and not its price.
        if (percentual > 0 && v > 0) v = ArredondaPar(v - v * percentual / 100, 2);
        const QString cstProduto = soma.value(2).toString().trimmed();
        it.Append();
        f(it, "ID_MERCADORIA").SetValue(soma.value(0).toInt());
        f(it, "QUANTIDADE").SetValue(quantidade);
        f(it, "VALORMERCADORIA").SetValue(v);
        f(it, "VALORTOTAL").SetValue(quantidade * v);
        f(it, "TIPO").SetValue(QStringLiteral("M"));
        if (dataMov.isValid()) f(it, "DTMOVIMENTO").SetAsDate(dataMov);
        // The note's CFOP is the starting value; the rules below replace it where they have a more
        // specific one.
        if (codCfopNota > 0) f(it, "CODCFOP").SetValue(codCfopNota);
        if (soma.value(1).toInt() > 0) f(it, "CODALIQUOTA").SetValue(soma.value(1).toInt());
        if (!cstProduto.isEmpty()) f(it, "CODCST").SetValue(cstProduto);
        // The numbers passed here are keys of ENS_CFOP rows, not fiscal codes. A key that isn't
        // installed changes nothing.
        auto poeCfop = [&](int chave) {
            if (const int c = cfopChave(chave); c > 0) f(it, "CODCFOP").SetValue(c);
        };
        // The three ST amounts are set to an explicit 0 instead of being left null, and the row is
        // still marked with ST_NFE 1.
        auto zeraSt = [&] {
            for (const char* c : {"BASEST", "ALIQUOTAST", "VALORST"}) f(it, c).SetValue(0);
            f(it, "ST_NFE").SetValue(1);
        };
        // The base is IPI plus goods value, raised by the product's MVA; the tax is the party's
        // external rate on the goods value alone. For goods of 100.00 without IPI, an MVA of 40
        // and a rate of 12, the base is 140.00 and the value 12.00. Without comBase the base is 0.
        auto st = [&](bool comBase) {
            const double valor = quantidade * v;
            f(it, "BASEST").SetValue(comBase ? ArredondaPar((f(it, "VALORIPI").AsFloat() + valor) * (1 + soma.value(6).toDouble() / 100), 2) : 0.0);
            f(it, "ST_NFE").SetValue(1);
            f(it, "ALIQUOTAST").SetValue(aliqExterna);
            f(it, "VALORST").SetValue(valor * aliqExterna / 100);
        };
        const bool tributada = cstProduto == QStringLiteral("000") || cstProduto == QStringLiteral("020");
        if (simples) {
            // In this regime the product's CST is first translated into a CSOSN, which also
            // depends on whether the party takes ICMS credit.
            QString cst = CsosnDoCst(cstProduto, credito);
            if (tributada) poeCfop(fora ? (comRg ? 70 : 4) : 3);
            // Out of state and without an RG, the code is reduced to three outcomes: 500 for "500"
            // or "060", 201 kept with its ST amounts, and 102 for everything else with the ST
            // amounts at zero.
            if (fora && !comRg) {
                if (cst == QStringLiteral("500") || cst == QStringLiteral("060")) cst = QStringLiteral("500");
                else if (cst != QStringLiteral("201")) cst = QStringLiteral("102");
                f(it, "CODCST").SetValue(cst);
                if (cst == QStringLiteral("201")) st(true);
                if (cst == QStringLiteral("102")) zeraSt();
            } else if (fora) {
                // Out of state with an RG, the row takes 102 and zero ST whatever the product's
                // code is, with CFOP key 70 when that row exists.
                poeCfop(70);
                f(it, "CODCST").SetValue(QStringLiteral("102"));
                zeraSt();
            } else {
                f(it, "CODCST").SetValue(cst);
            }
        } else {
            if (tributada) poeCfop(fora ? (comRg ? 70 : 4) : 3);
            if (fora && !comRg) {
                // This local code only decides how the ST amounts are filled. The CST that the row
                // keeps is the product's own, written a few lines below.
                QString cst = cstProduto;
                if (cst == QStringLiteral("500") || cst == QStringLiteral("060")) cst = QStringLiteral("201");
                if (cst == QStringLiteral("201")) st(false);
                if (cst == QStringLiteral("102")) zeraSt();
            } else if (fora) {
                poeCfop(70);
                zeraSt();
            }
            // The product's own CST and rate decide the CFOP of substitution and taxed goods.
            if (!cstProduto.isEmpty()) f(it, "CODCST").SetValue(cstProduto);
            // The last two digits decide, whatever the origin digit in front: "060" and "160" both
            // give "60".
            const QString meio = cstProduto.mid(1, 2);
            const QString atual = CfopTexto(int(f(it, "CODCFOP").AsInteger()));
            if (meio == QStringLiteral("60") || meio == QStringLiteral("00")) {
                // The CFOP is read back as it stands after the rules above, and its first digit
                // keeps the sale on the same side of the state border. In-state goods get key 49
                // for "60" or 3 for "00"; out-of-state goods get 54 or 46.
                if (atual.startsWith(QLatin1Char('5'))) poeCfop(meio == QStringLiteral("60") ? 49 : 3);
                else if (atual.startsWith(QLatin1Char('6'))) poeCfop(meio == QStringLiteral("60") ? 54 : 46);
                f(it, "BASEICMS").SetValue(quantidade * v);
            }
        }
        // Posted before the next round and before the totals, because TotalizaItens writes nothing
        // while a row is still in edit.
        it.Post();
    }
    LigaDocumentos(documentos);
    if (comServicos) CapturaServicos(documentos, false);
    QSqlQuery d = dmSYS->Executa(QStringLiteral("SELECT SUM(VALORDESCONTO) FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO IN (%1)").arg(em), ids);
    // The documents' discounts replace the note's discount. This comes before TotalizaItens, which
    // reads the field and replaces it only when the rows carry discounts of their own.
    f(m, "VALORDESCONTO").SetValue(d.next() ? d.value(0).toDouble() : 0.0);
    // Hands the documents to Salvar, which locks them and checks again that nobody has invoiced
    // them.
    RegistraCaptura(documentos, refaturar);
    TotalizaItens();
}

void NotaFiscal::LigaDocumentos(const QList<int>& documentos)
{
    DataSet* links = dmENS->cdsNotaFiscal_OS;
    for (int id : documentos) {
        // A document already linked is passed over, so capturing goods and then services from the
        // same one leaves a single link.
        if (links->Locate(QStringLiteral("ID_MOVIMENTO_OS"), id)) continue;
        links->Append();
        f(*links, "ID_MOVIMENTO").SetValue(idMovimento());
        f(*links, "ID_MOVIMENTO_OS").SetValue(id);
        links->Post();
    }
}

void NotaFiscal::CapturaServicos(const QList<int>& documentos, bool separada)
{
    DataSet* sv = servicos();
    // Does nothing on an incoming note, where servicos() is null, or when the note isn't in edit,
    // since SomaISS writes into the note record.
    if (!sv || documentos.isEmpty() || !editando()) return;
    QStringList marcas;
    QVariantList ids;
    for (int id : documentos) {
        marcas << QStringLiteral("?");
        ids << id;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODENSSERVICO, QUANTIDADE, VALOR, PRECOCUSTO, ALIQUOTAISS FROM ENS_SERVICOSOS "
                                                "WHERE CADASTRADO = 'S' AND ID_MOVIMENTO IN (%1) ORDER BY ID_SERVICOSOS")
                                     .arg(marcas.join(QStringLiteral(", "))),
                                 ids);
    const int issPadrao = inteiro("ES_ISS_PADRAO");
    const QDate dataMov = f(mov(), "DTENTRADA").AsDate();
    while (q.next()) {
        sv->Append();
        f(*sv, "CODENSSERVICO").SetValue(q.value(0));
        f(*sv, "QUANTIDADE").SetValue(q.value(1));
        f(*sv, "VALOR").SetValue(q.value(2));
        f(*sv, "PRECOCUSTO").SetValue(q.value(3));
        f(*sv, "CADASTRADO").SetValue(QStringLiteral("S"));
        if (dataMov.isValid()) f(*sv, "DTLANCAMENTO").SetAsDate(dataMov);
        // The rate is rounded to a whole number and anything below 1 takes ES_ISS_PADRAO: 2.6
        // becomes 3, while 0.3 or a missing rate becomes the default.
        const double aliq = ArredondaPar(q.value(4).toDouble(), 0);
        f(*sv, "ALIQUOTAISS").SetValue(aliq >= 1 ? aliq : double(issPadrao));
        sv->Post();
    }
    if (separada) {
        // The documents are invoiced by the goods note already: this one goes with it.
        LigaDocumentos(documentos);
        // Passing the same list twice marks the documents as allowed to be invoiced again. Without
        // it Salvar would refuse this note because the goods note already holds them.
        RegistraCaptura(documentos, documentos);
    }
    // Runs before the goods totals, because the service base it writes is part of the conference
    // total. When called from CapturaMercadorias the totalling is left to that method, which still
    // has the discount to set.
    SomaISS();
    if (separada) TotalizaItens();
}

void NotaFiscal::RegistraCaptura(const QList<int>& documentos, const QList<int>& refaturar)
{
    // Both lists work as sets, so repeated captures don't make Salvar lock and check a document
    // twice. They last until a save succeeds or the edit is cancelled.
    for (int id : documentos)
        if (!m_capturados.contains(id)) m_capturados << id;
    for (int id : refaturar)
        if (!m_refaturar.contains(id)) m_refaturar << id;
}

QString NotaFiscal::Complemento(int idItem) const
{
    // An empty text covers all cases alike: incoming note, row without an id, set not open, or no
    // complement written.
    DataSet& av = *dmENS->cdsMercadoriaAvulsa;
    if (entrada() || idItem <= 0 || !av.Active() || !av.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), idItem)) return QString();
    return f(av, "DESCRICAO").AsString().trimmed();
}

void NotaFiscal::GravaComplemento(int idItem, const QString& texto)
{
    DataSet& av = *dmENS->cdsMercadoriaAvulsa;
    if (entrada() || idItem <= 0 || !av.Active()) return;
    // Keeps one complement per goods row: an existing one is changed and a new one is created with
    // the ids of note and row. The text is trimmed and cut to 50 characters.
    if (av.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), idItem)) {
        av.Edit();
    } else {
        av.Append();
        f(av, "ID_MOVIMENTO").SetValue(idMovimento());
        f(av, "ID_ITENSMOVIMENTO").SetValue(idItem);
    }
    f(av, "DESCRICAO").SetValue(texto.trimmed().left(50));
    av.Post();
}

double NotaFiscal::DescontoDoPercentual(double quantidade, double valorUnitario, double percentual)
{
    // Three pieces at 10.50 with 10 percent give 3.15. The discount is for the whole row, not for
    // one piece; a percentage of zero or less gives none.
    if (!(percentual > 0)) return 0;
    return ArredondaPar(quantidade * valorUnitario * percentual / 100, 2);
}

bool NotaFiscal::GravaDescontoItem(int idItem, double desconto, double precoBruto)
{
    DataSet& it = itens();
    if (!it.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), idItem)) return false;
    // Compared before the field is overwritten, with a small tolerance so that noise in the
    // floating-point value isn't taken for a change. A change of PRECOBRUTO alone does not bring
    // new totals.
    const bool mudou = qAbs(f(it, "DESCONTO").AsFloat() - desconto) > 0.000001;
    it.Edit();
    f(it, "DESCONTO").SetValue(desconto);
    f(it, "PRECOBRUTO").SetValue(precoBruto);
    it.Post();
    if (mudou) TotalizaItens();
    return true;
}

void NotaFiscal::RemarcaPreco(int idMercadoria, double precoVenda, double markup)
{
    if (idMercadoria <= 0) return;
    // Uses dmEST's shared product set, which is opened on this product and closed at the end, so
    // whatever it held before is lost to the caller.
    dmEST->AbreMercadoriaPorId(idMercadoria);
    DataSet& m = *dmEST->cdsMercadoria;
    if (m.IsEmpty()) return;
    m.Edit();
    // A markup of zero or less leaves the product's own markup in place; the sale price is written
    // in either case.
    if (markup > 0) f(m, "MARKUP").SetValue(markup);
    f(m, "PRECOVENDA").SetValue(precoVenda);
    m.Post();
    // If the product can't be stored, the pending change is thrown away so that it can't be sent
    // along with a later use of the same set.
    if (m.ApplyUpdates(0) > 0) m.CancelUpdates();
    m.Close();
}

int& NotaFiscal::MovimentoCopiado()
{
    // One value for the whole program, so a note copied in one window can be pasted in another. It
    // holds an id and no rows: counting and pasting read the rows that the note has at that
    // moment.
    static int id = 0;
    return id;
}

int NotaFiscal::ItensCopiados()
{
    if (MovimentoCopiado() <= 0) return 0;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ?"), {MovimentoCopiado()});
    return q.next() ? q.value(0).toInt() : 0;
}

void NotaFiscal::ColaItens()
{
    if (!editando() || MovimentoCopiado() <= 0) return;
    // This list drives both the SELECT and the assignments by position, so a column is added in
    // one place. CFOP, dates and time are absent on purpose: they are set from the receiving note
    // and the server clock.
    static const char* copiados[] = {"ID_MERCADORIA", "CODALIQUOTA", "CODCST",   "PERCENTUALIPI", "VALORIPI", "DESCONTO",  "VALORCUSTO",
                                     "VALORTOTAL",    "TIPO",        "PRECOBRUTO", "BASEICMS",    "SIMULAPV", "SIMULAPC",  "PVORIGINAL",
                                     "DESCONTOUNITARIO", "BASEST",   "ALIQUOTAST", "VALORST",     "QUANTIDADE", "VALORMERCADORIA"};
    QStringList colunas;
    for (const char* c : copiados) colunas << QLatin1String(c);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT %1 FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? ORDER BY ID_ITENSMOVIMENTO")
                                     .arg(colunas.join(QStringLiteral(", "))),
                                 {MovimentoCopiado()});
    DataSet& it = itens();
    const QDate emissao = f(mov(), "DTEMISSAO").AsDate();
    const QDate hoje = DataServidor();
    const QTime agora = HoraServidor();
    const int cfop = int(f(nota(), "CODCFOP").AsInteger());
    while (q.next()) {
        it.Append();
        for (int i = 0; i < colunas.size(); ++i) {
            // Text is trimmed before it is written, since fixed-length columns come back padded
            // with blanks and later comparisons of CST or type would miss.
            const QVariant v = q.value(i);
            f(it, copiados[i]).SetValue(v.typeId() == QMetaType::QString ? QVariant(v.toString().trimmed()) : v);
        }
        if (emissao.isValid()) f(it, "DTMOVIMENTO").SetAsDate(emissao);
        f(it, "DTLANCAMENTO").SetAsDate(hoje);
        f(it, "HRLANCAMENTO").SetValue(agora);
        // The rows take the CFOP of the note they are pasted into, which may be on the other side
        // of the state border from the copied one.
        if (cfop > 0) f(it, "CODCFOP").SetValue(cfop);
        it.Post();
    }
    TotalizaItens();
}

bool NotaFiscal::TemItemSemSaldo() const
{
    if (entrada() || idMovimento() <= 0) return false;
    // One row above the available balance is enough. With ES_BASE_SLD_GRADE on, the grade balance
    // is taken off first: a balance of 10 with 4 in grades leaves 6, so a quantity of 7 counts as
    // short. Each row is compared by itself, not the sum of a product's rows.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM ENS_ITENSMOVIMENTO I LEFT JOIN EST_MERCADORIA E ON E.ID_MERCADORIA = "
                                                "I.ID_MERCADORIA LEFT JOIN VW_SALDOGRADE G ON G.ID_MERCADORIA = I.ID_MERCADORIA "
                                                "WHERE I.ID_MOVIMENTO = ? AND I.TIPO = 'M' AND I.ID_MERCADORIA IS NOT NULL AND I.QUANTIDADE > "
                                                "COALESCE(E.SALDO, 0) - CASE WHEN ? = 1 THEN COALESCE(G.SALDOGRADE, 0) ELSE 0 END"),
                                 {idMovimento(), ligado("ES_BASE_SLD_GRADE") ? 1 : 0});
    return q.next();
}

int NotaFiscal::CapturaAreaTransferencia(const QList<AreaTransferenciaMercadorias::Linha>& linhas)
{
    // For incoming notes in edit; the answer is the number of rows written, 0 when it doesn't
    // apply.
    if (!entrada() || !editando() || linhas.isEmpty()) return 0;
    DataSet& it = itens();
    const QDate entradaNota = f(mov(), "DTENTRADA").AsDate();
    const int cfop = int(f(nota(), "CODCFOP").AsInteger());
    QSqlQuery a = dmSYS->Executa(QStringLiteral("SELECT 1 FROM EST_ALIQUOTA WHERE CODALIQUOTA = 2"));
    // Rate 2 is looked up once before the loop and is given to the rows only if the installation
    // has it; otherwise the rate stays empty.
    const bool temAliquota2 = a.next();
    const int crt = inteiro("ES_NFE_CRT");
    // All pasted goods enter as "060", translated to the CSOSN when the CRT is neither 2 nor 3.
    const QString cst = crt != 2 && crt != 3 ? CsosnDoCst(QStringLiteral("060"), m_parte.creditoIcms == QStringLiteral("S")) : QStringLiteral("060");
    int escritas = 0;
    for (const AreaTransferenciaMercadorias::Linha& l : linhas) {
        it.Append();
        f(it, "ID_MERCADORIA").SetValue(l.idMercadoria);
        f(it, "QUANTIDADE").SetValue(l.quantidade);
        f(it, "VALORMERCADORIA").SetValue(l.valor);
        f(it, "VALORTOTAL").SetValue(ArredondaPar(l.quantidade * l.valor, 2));
        f(it, "TIPO").SetValue(QStringLiteral("M"));
        if (entradaNota.isValid()) f(it, "DTMOVIMENTO").SetAsDate(entradaNota);
        if (cfop > 0) f(it, "CODCFOP").SetValue(cfop);
        if (temAliquota2) f(it, "CODALIQUOTA").SetValue(2);
        f(it, "CODCST").SetValue(cst);
        it.Post();
        ++escritas;
    }
    somaimpostos();
    TotalizaItens();
    // The note's total becomes the goods total that TotalizaItens has just written, so this line
    // must follow it. The conference is then worked out again with the new figures.
    f(mov(), "VALORNOTA").SetValue(f(mov(), "VALORMERCADORIAS").AsFloat());
    somaimpostos();
    return escritas;
}

QString NotaFiscal::ConverteUsadas()
{
    const int id = idMovimento();
    // The note must be out of edit, because the rows are changed directly in the database and then
    // loaded again, which would discard pending changes. The text returned is the reason for a
    // refusal; empty means converted or nothing to convert.
    if (entrada() || id <= 0 || editando()) return {};
    const int tipoPadrao = inteiro("ES_COD_PADRAO"), tipoNcm = inteiro("ES_CODIGO_NCM"), tipoCest = inteiro("ES_CODIGO_CEST");
    const int grupo = inteiro("ES_GRUPO_USADO"), gradeUnica = inteiro("GE_GRADE_UNICA");
    if (tipoPadrao <= 0) return QStringLiteral("Configure o tipo de código do código padrão dos produtos (ES_COD_PADRAO)!");
    struct LinhaUsada {
        int idItem = 0, produto = 0, codAliquota = 0;
        double quantidade = 0, unitario = 0, precoVenda = 0, precoCusto = 0;
        QString descricao, cst, codigo, ncm, cest;
    };
    QList<LinhaUsada> linhas;
    Transacao t(dmSYS->SQLConn);
    {
        // The product's first code of a type (standard code, NCM, CEST).
        const QString codigoDoTipo = QStringLiteral("(SELECT FIRST 1 C.CODIGO FROM EST_CODIGOMERCADORIA C WHERE C.ID_MERCADORIA = "
                                                    "I.ID_MERCADORIA AND C.CODTIPOCODIGOMERCADORIA = CAST(? AS INTEGER) ORDER BY C.CODMERCADORIA)");
        // The subquery appears three times through the same %1, which a single arg() call fills
        // everywhere; its parameters are bound in the order standard code, NCM, CEST. A code type
        // that isn't configured is bound as -1 and finds nothing.
        QSqlQuery q = dmSYS->Executa(
            QStringLiteral("SELECT I.ID_ITENSMOVIMENTO, I.ID_MERCADORIA, I.CODALIQUOTA, I.QUANTIDADE, I.VALORMERCADORIA, E.PRECOVENDA, E.PRECOCUSTO, "
                           "E.DESCRICAO, I.CODCST, %1, %1, %1 FROM ENS_ITENSMOVIMENTO I JOIN EST_MERCADORIA E ON E.ID_MERCADORIA = I.ID_MERCADORIA "
                           "LEFT JOIN VW_SALDOGRADE G ON G.ID_MERCADORIA = I.ID_MERCADORIA WHERE I.ID_MOVIMENTO = ? AND I.TIPO = 'M' AND "
                           "I.QUANTIDADE > COALESCE(E.SALDO, 0) - CASE WHEN CAST(? AS INTEGER) = 1 THEN COALESCE(G.SALDOGRADE, 0) ELSE 0 END "
                           "ORDER BY I.ID_ITENSMOVIMENTO")
                .arg(codigoDoTipo),
            {tipoPadrao, tipoNcm > 0 ? tipoNcm : -1, tipoCest > 0 ? tipoCest : -1, id, ligado("ES_BASE_SLD_GRADE") ? 1 : 0});
        // All rows are read and checked before the first write, so a product without a standard
        // code stops the conversion while nothing has been changed.
        while (q.next()) {
            LinhaUsada l;
            l.idItem = q.value(0).toInt();
            l.produto = q.value(1).toInt();
            l.codAliquota = q.value(2).toInt();
            l.quantidade = q.value(3).toDouble();
            l.unitario = q.value(4).toDouble();
            l.precoVenda = q.value(5).toDouble();
            l.precoCusto = q.value(6).toDouble();
            l.descricao = q.value(7).toString().trimmed();
            l.cst = q.value(8).toString().trimmed();
            l.codigo = q.value(9).toString().trimmed();
            l.ncm = q.value(10).toString().trimmed();
            l.cest = q.value(11).toString().trimmed();
            // Without a standard code every such product would become one and the same used product.
            if (l.codigo.isEmpty()) return QStringLiteral("A mercadoria \"%1\" não tem código padrão: cadastre-o antes de convertê-la em usada!").arg(l.descricao);
            linhas << l;
        }
    }
    if (linhas.isEmpty()) return {};
    const QDate hoje = DataServidor();
    QList<AreaTransferenciaMercadorias::Linha> area;
    for (const LinhaUsada& l : std::as_const(linhas)) {
        // The used product is found by the original's standard code with a "U" behind it: "1234"
        // becomes "1234U". A code that already contains a "U" is kept, so a used product is not
        // converted into a second one.
        const QString codigo = l.codigo.contains(QLatin1Char('U')) ? l.codigo : l.codigo + QLatin1Char('U');
        QSqlQuery u = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 M.ID_MERCADORIA FROM EST_CODIGOMERCADORIA C JOIN EST_MERCADORIA M ON "
                                                    "M.ID_MERCADORIA = C.ID_MERCADORIA WHERE C.CODTIPOCODIGOMERCADORIA = ? AND C.CODIGO = ? AND "
                                                    "(M.ATIVO IS NULL OR M.ATIVO = 1) AND (M.STATUS IS NULL OR M.STATUS <> 'E') ORDER BY M.ID_MERCADORIA"),
                                     {tipoPadrao, codigo});
        // A product created for an earlier row is found here for a later row with the same code,
        // as both run in the same transaction. Inactive and deleted products are not reused.
        int usada = u.next() ? u.value(0).toInt() : 0;
        if (usada <= 0) {
            usada = dmSYS->NovoCodigo(QStringLiteral("ID_MERCADORIA"));
            // The used product sells at 60 percent and costs 50 percent of the original: 50.00 and
            // 20.00 become 30.00 and 10.00. Group, CST and rate that are missing are stored as
            // typed nulls.
            dmSYS->Executa(QStringLiteral("INSERT INTO EST_MERCADORIA (ID_MERCADORIA, CODGRUPO, DESCRICAO, PRECOVENDA, PRECOCUSTO, CODCLASSIFICACAO, "
                                          "CODCST, CODALIQUOTA, CODUNIDADE, ATIVO, DTCADASTRO) VALUES (?, ?, ?, ?, ?, 8, ?, ?, 1, 1, ?)"),
                           {usada, grupo > 0 ? QVariant(grupo) : QVariant(QMetaType(QMetaType::Int)), l.descricao.left(50), dec(std::round(l.precoVenda * 60) / 100, 2), dec(l.precoCusto * 0.5, 8),
                            l.cst.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(l.cst),
                            l.codAliquota > 0 ? QVariant(l.codAliquota) : QVariant(QMetaType(QMetaType::Int)), hoje});
            // The text is cut to 30 characters, and TAMANHO records the length after the cut, so
            // the two agree.
            const auto codigoNovo = [&](int tipo, const QString& texto) {
                dmSYS->Executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO, "
                                              "TAMANHO) VALUES (?, ?, ?, ?, ?)"),
                               {dmSYS->NovoCodigo(QStringLiteral("CODMERCADORIA")), usada, tipo, texto.left(30), int(texto.left(30).size())});
            };
            codigoNovo(tipoPadrao, codigo);
            if (gradeUnica > 0)
                dmSYS->Executa(QStringLiteral("INSERT INTO EST_MERCADORIAGRADE (ID_MERCADORIA, CODGRADE, SALDO) VALUES (?, ?, 0)"), {usada, gradeUnica});
            if (tipoNcm > 0 && !l.ncm.isEmpty()) codigoNovo(tipoNcm, l.ncm);
            if (tipoCest > 0 && !l.cest.isEmpty()) codigoNovo(tipoCest, l.cest);
        }
        // The row keeps its former product in ID_ORIGINAL; the right-hand sides see the values
        // from before the update, so the order of the two assignments does not matter.
        dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET ID_ORIGINAL = ID_MERCADORIA, ID_MERCADORIA = ? WHERE ID_ITENSMOVIMENTO = ?"),
                       {usada, l.idItem});
        // Collects the converted goods at half of the row's unit price. The list uses the same
        // line type that CapturaAreaTransferencia reads into an incoming note.
        area << AreaTransferenciaMercadorias::Linha{usada, l.quantidade, l.unitario / 2};
    }
    // The shared list is written only after the commit, so it never offers goods whose conversion
    // was not stored. Loading the note again shows the replaced products.
    t.commit();
    AreaTransferenciaMercadorias::Grava(area);
    Carrega(id);
    return {};
}

void NotaFiscal::AtualizaSaldoECF() const
{
    // The hook to the shop front may be unset, and then there is nothing to tell. Each product is
    // collected first and passed once, however many rows it has.
    if (!AtualizaMercadoriaNotaFrenteLoja || !ligado("EC_ATUALIZA_CHART") || idMovimento() <= 0) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DISTINCT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND "
                                                "TIPO = 'M' AND ID_MERCADORIA IS NOT NULL"),
                                 {idMovimento()});
    QList<int> produtos;
    while (q.next()) produtos << q.value(0).toInt();
    for (int p : produtos) AtualizaMercadoriaNotaFrenteLoja(p);
}

int NotaFiscal::PerguntaCancelamentoNF() const
{
    const int id = idMovimento();
    // Answers the note type to be stored, or 0 for no change, which GravaTipoNF refuses. A closed
    // note must be re-opened first.
    if (id <= 0 || editando() || fechada()) return 0;
    const int cancelada = inteiro("ES_NF_CANCELADA");
    if (cancelada <= 0) {
        Dialogos::Mensagem(QStringLiteral("Configure o parâmetro 197 (tipo de nota cancelada)!"));
        return 0;
    }
    DataSet& m = mov();
    DataSet& n = nota();
    if (int(f(m, "CODTIPONOTA").AsInteger()) != cancelada) {
        const QDate hoje = dataJanela.isValid() ? dataJanela : DataServidor();
        // Only a warning: the month and year of the issue date are compared with the window's
        // date, and the question follows in both cases.
        if (hoje.toString(QStringLiteral("MM/yy")) != f(m, "DTEMISSAO").AsDate().toString(QStringLiteral("MM/yy")))
            Dialogos::Mensagem(QStringLiteral("Esta nota não pertence ao mês atual!\rSe as notas já estiverem na contabilidade, verifique com\r"
                                              "o contador se é possível cancelá-la!"));
        return Dialogos::Confirma(QStringLiteral("Deseja cancelar esta NF?")) ? cancelada : 0;
    }
    if (!Dialogos::Confirma(QStringLiteral("Nota está cancelada! Desfazer Cancelamento?"))) return 0;
    // The kind the note had before it was cancelled.
    const int anterior = temRegistro(n) ? int(f(n, "CODTIPONOTA_ANTERIOR").AsInteger()) : 0;
    // Undoing a cancellation brings back the remembered type. When none was recorded, or it is the
    // cancelled type itself, type 3 is used, so the note can't be restored to being cancelled.
    return anterior > 0 && anterior != cancelada ? anterior : 3;
}

bool NotaFiscal::GravaTipoNF(int novo)
{
    const int id = idMovimento();
    if (id <= 0 || novo <= 0) return false;
    DataSet& m = mov();
    DataSet& n = nota();
    // The present type is read before it is overwritten, as it is what must be remembered when the
    // note is being cancelled.
    const int tipo = int(f(m, "CODTIPONOTA").AsInteger());
    const bool cancelando = novo == inteiro("ES_NF_CANCELADA");
    m.Edit();
    f(m, "CODTIPONOTA").SetValue(novo);
    if (temRegistro(n)) {
        n.Edit();
        // Cancelling records the former type and any other change clears it, so a leftover from an
        // earlier cancellation is not brought back later. PerguntaCancelamentoNF reads this field.
        if (cancelando) f(n, "CODTIPONOTA_ANTERIOR").SetValue(tipo);
        else f(n, "CODTIPONOTA_ANTERIOR").Clear();
        n.Post();
    }
    m.Post();
    if (m.ApplyUpdates(0) > 0) {
        Carrega(id);
        return false;
    }
    return true;
}

bool NotaFiscal::VerificaSintegra(const std::function<bool()>& direito) const
{
    // True means that the change may go on. Notes not yet sent pass without a question, and so do
    // all notes when the parameter is off.
    if (!ligado("EC_GRAVA_DTSINTEGRA") || !temRegistro(nota()) || f(nota(), "DTSINTEGRA").IsNull()) return true;
    if (!Dialogos::Confirma(QStringLiteral("Nota Fiscal já foi enviada para o Sintegra.\r\rSe houver alterações nesta nota, enviar o "
                                           "arquivo novamente.\r\rTem certeza que deseja modificá-la?")))
        return false;
    // After the user's consent the right is compulsory: an empty function refuses here.
    return direito && direito();
}

bool NotaFiscal::Ativa(int funcionario, bool* abrirContas)
{
    if (!PodeAtivar(abrirContas)) return false;
    bool custoDesligado = false;
    if (!GravaAtivacao(funcionario, &custoDesligado)) return false;
    // The message waits until the change is stored, so it is never shown for a re-opening that
    // failed.
    if (custoDesligado) AvisaCustoDesligado();
    return true;
}

bool NotaFiscal::PodeAtivar(bool* abrirContas)
{
    // Set at once, so the caller gets a defined answer on each way out; it becomes true only when
    // the user asks to see the paid instalments.
    if (abrirContas) *abrirContas = false;
    const int id = idMovimento();
    if (id <= 0 || editando()) return false;
    // Paid instalments are tested before the closed state, and they stop the re-opening whatever
    // the user answers.
    if (const QString recusa = TdmENS::RecusaParcelaQuitada(id, true); !recusa.isEmpty()) {
        const bool contas = Dialogos::Confirma(recusa);
        if (abrirContas) *abrirContas = contas;
        return false;
    }
    if (!fechada()) return false;
    return Dialogos::Confirma(QStringLiteral("Nota Encerrada!!!\r\rPara modificá-la é necessário desfazer o encerramento.\rLembre-se de "
                                             "que os saldos serão estornados do estoque,\rsendo novamente baixados mediante novo "
                                             "encerramento.\r\rCancelar Encerramento?"));
}

void NotaFiscal::AvisaCustoDesligado() const
{
    Dialogos::Mensagem(QStringLiteral("A data de lançamento desta nota ultrapassa %1 dias.\rA atualização de custo/venda ficará inativa.")
                           .arg(inteiro("ES_DIAS_CALC_CUSTO")));
}

bool NotaFiscal::GravaAtivacao(int funcionario, bool* custoDesligado)
{
    if (custoDesligado) *custoDesligado = false;
    const int id = idMovimento();
    // The audit entry is written before the closing date is cleared, and regardless of
    // GE_TRABALHA_GRADE, which does govern the entry made on closing.
    AuditaEncerramento(QStringLiteral("ATIVADA"), funcionario);
    if (!dataJanela.isValid()) dataJanela = DataServidor();
    DataSet& m = mov();
    m.Edit();
    f(m, "DTFECHAMENTO").Clear();
    // An old incoming note: closing it again must not move its products' costs.
    const int dias = inteiro("ES_DIAS_CALC_CUSTO");
    // All conditions must hold: incoming, registered more than the given number of days before the
    // window's date, and still set to update costs. With 30 days, a note registered 31 days ago is
    // switched off and one of 30 days is not. The value -1 is no longer 0, so
    // AtualizaCustosMercadorias stores nothing for it.
    if (entrada() && temRegistro(nota()) && !f(m, "DTCADASTRO").IsNull() && f(m, "DTCADASTRO").AsDate().daysTo(dataJanela) > dias &&
        !f(nota(), "ALTERARPRECOS").IsNull() && f(nota(), "ALTERARPRECOS").AsInteger() == 0) {
        if (custoDesligado) *custoDesligado = true;
        nota().Edit();
        f(nota(), "ALTERARPRECOS").SetValue(-1);
        nota().Post();
    }
    m.Post();
    if (m.ApplyUpdates(0) > 0) {
        Carrega(id);
        return false;
    }
    return true;
}

void NotaFiscal::AuditaEncerramento(const QString& acao, int funcionario) const
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {funcionario});
    const QString apelido = q.next() ? q.value(0).toString().trimmed() : QString();
    dmSYS->AlterarTupla(idMovimento(), funcionario, QStringLiteral("ENS"),
                        QStringLiteral("NOTA FISCAL %1 Nº:%2 Pelo usuário:%3 %4")
                            .arg(acao, f(mov(), "NUMERO").AsString().trimmed(), QString::number(funcionario), apelido));
}

QList<NotaFiscal::Parcela> NotaFiscal::Parcelas() const
{
    // Live instalments in order of due date, then id. AjustaValorParcelas relies on this order to
    // match new values with their instalments by position.
    QList<Parcela> lista;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CONTA, VALOR FROM CNT_CONTA WHERE ID_MOVIMENTO = ? AND (STATUS IS NULL OR "
                                                "STATUS <> 'E') ORDER BY DTVENCIMENTO, ID_CONTA"),
                                 {idMovimento()});
    while (q.next()) lista << Parcela{q.value(0).toInt(), q.value(1).toDouble()};
    return lista;
}

void NotaFiscal::ExcluiParcelas()
{
    const QList<Parcela> parcelas = Parcelas();
    Transacao t(dmSYS->SQLConn);
    // Each instalment goes through ExcluirTupla instead of one plain DELETE, and all of them
    // inside one transaction, so the set is not left half removed.
    for (const Parcela& p : parcelas) dmSYS->ExcluirTupla(p.idConta, 0, QStringLiteral("CNA"));
    t.commit();
}

bool NotaFiscal::AjustaValorParcelas()
{
    const QList<Parcela> parcelas = Parcelas();
    QList<double> valores;
    for (const Parcela& p : parcelas) valores << p.valor;
    const QList<double> novos = AjustaParcelas(valores, f(mov(), "VALORNOTA").AsFloat());
    // When the adjustment changes nothing there is neither a message nor a write. Otherwise
    // novos[i] belongs to parcelas[i], so the list must not be reordered in between.
    if (novos == valores) return false;
    Dialogos::Mensagem(QStringLiteral("Os valores das parcelas serão ajustados devido\rà mudança nos valores da Nota!"));
    Transacao t(dmSYS->SQLConn);
    for (int i = 0; i < parcelas.size(); ++i)
        dmSYS->Executa(QStringLiteral("UPDATE CNT_CONTA SET VALOR = ? WHERE ID_CONTA = ?"), {dec(novos[i], 2), parcelas[i].idConta});
    t.commit();
    return true;
}

// --- totals ---------------------------------------------------------------------------------------

double NotaFiscal::aliquotaDe(int codAliquota) const
{
    if (codAliquota <= 0) return 0;
    // Rates are remembered for the life of this object, unknown keys as 0, because each totalling
    // asks for them once per row. A rate changed in the database meanwhile is not seen by a key
    // already looked up.
    auto it = m_aliquotas.constFind(codAliquota);
    if (it != m_aliquotas.constEnd()) return *it;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ALIQUOTA FROM EST_ALIQUOTA WHERE CODALIQUOTA = ?"), {codAliquota});
    const double a = q.next() ? q.value(0).toDouble() : 0;
    m_aliquotas.insert(codAliquota, a);
    return a;
}

double NotaFiscal::somaimpostos()
{
    // Writes nothing into the data sets: the result is returned and kept in m_conferencia, so it
    // can be called at any time, also on a note that isn't in edit.
    if (!temNota()) return m_conferencia = 0;
    ValoresNota v;
    DataSet& m = mov();
    v.mercadorias = f(m, "VALORMERCADORIAS").AsFloat();
    v.desconto = f(m, "VALORDESCONTO").AsFloat();
    if (temRegistro(nota())) {
        DataSet& n = nota();
        v.st = f(n, "VALORST").AsFloat();
        v.frete = f(n, "VALORFRETE").AsFloat();
        v.seguro = f(n, "VALORSEGURO").AsFloat();
        v.outrasDesp = f(n, "VALOROUTRASDESP").AsFloat();
        v.ipi = f(n, "VALORIPI").AsFloat();
        v.servicos = f(n, "BASECALCULOISS").AsFloat();
    }
    const int dif = inteiro("ES_CAT_FOR_DIF");
    // For a party of the category in ES_CAT_FOR_DIF the sum follows a different rule.
    // TotalizaItens has then already put discount and other expenses into the goods total, so the
    // two must be changed together.
    return m_conferencia = ConferenciaTotal(v, dif > 0 && m_parte.codCategoria == dif);
}

namespace {

// Turns the goods rows into plain records so that the summing itself needs no data set. A missing
// total or rate keeps the record's default, and the rate is looked up through the function passed
// in.
QList<LinhaSoma> linhasSoma(DataSet& it, const std::function<double(int)>& aliquota)
{
    QList<LinhaSoma> linhas;
    if (!it.Active() || it.IsEmpty()) return linhas;
    // The position is restored and the controls enabled again after the walk, so the user's
    // current row does not move when totals are refreshed.
    const int marca = it.RecNo();
    it.DisableControls();
    for (it.First(); !it.Eof(); it.Next()) {
        LinhaSoma l;
        if (!f(it, "VALORTOTAL").IsNull()) l.valorTotal = f(it, "VALORTOTAL").AsFloat();
        if (!f(it, "CODALIQUOTA").IsNull()) l.icm = aliquota(int(f(it, "CODALIQUOTA").AsInteger()));
        l.valorIpi = f(it, "VALORIPI").AsFloat();
        l.desconto = f(it, "DESCONTO").AsFloat();
        l.baseIcms = f(it, "BASEICMS").AsFloat();
        l.baseSt = f(it, "BASEST").AsFloat();
        l.aliquotaSt = f(it, "ALIQUOTAST").AsFloat();
        l.valorSt = f(it, "VALORST").AsFloat();
        l.stNfe = f(it, "ST_NFE").AsInteger() == 1;
        linhas << l;
    }
    if (marca > 0) it.setRecNo(marca);
    it.EnableControls();
    return linhas;
}

} // namespace

SomaLinhas NotaFiscal::SomaICMSItens() const
{
    return SomaItens(linhasSoma(itens(), [this](int c) { return aliquotaDe(c); }), m_parte.aliqInterna);
}

SomaLinhas NotaFiscal::TotalizaItens()
{
    DataSet& m = mov();
    DataSet& it = itens();
    SomaLinhas s;
    // Writes totals only with the header in edit and no row half typed. In any other state it
    // refreshes the conference total and returns the sums without touching a field, so it can be
    // called from anywhere.
    if (!m.emEdicao() || it.emEdicao()) {
        somaimpostos();
        return SomaICMSItens();
    }
    s = SomaICMSItens();
    DataSet& n = nota();
    if (!n.emEdicao()) {
        if (n.IsEmpty()) n.Append();
        else n.Edit();
    }
    f(m, "VALORMERCADORIAS").SetValue(s.mercadorias);
    f(n, "VALORIPI").SetValue(s.ipi);
    // With the parameter off, the ICMS value and base on the note stay as they were typed.
    if (ligado("ES_SOMA_ICMS")) {
        f(n, "VALORICM").SetValue(s.valorIcms);
        f(n, "BASECALCICM").SetValue(s.baseIcms);
    }
    // On an incoming note the ST comes from the supplier's document and is left alone; on an
    // outgoing one it is the sum of the rows.
    if (!entrada()) {
        f(n, "VALORST").SetValue(s.valorSt);
        f(n, "BASECALCST").SetValue(s.baseSt);
    }
    // Discounts on rows replace the header's discount. When no row has one, the discount typed for
    // the whole note survives.
    if (s.desconto > 0) f(m, "VALORDESCONTO").SetValue(s.desconto);
    const int dif = inteiro("ES_CAT_FOR_DIF");
    if (dif > 0 && m_parte.codCategoria == dif) {
        const double desconto = f(m, "VALORDESCONTO").AsFloat(), outras = f(n, "VALOROUTRASDESP").AsFloat();
        // For the special category, discount and other expenses go into the goods total and the
        // ICMS base: goods of 1000.00 less 50.00 plus 20.00 are stored as 970.00. Both start from
        // the sums of the rows, so repeated calls do not add up.
        f(n, "BASECALCICM").SetValue(s.baseIcms - desconto + outras);
        f(m, "VALORMERCADORIAS").SetValue(s.mercadorias - desconto + outras);
    }
    // Last, because the conference reads the fields just written above.
    somaimpostos();
    return s;
}

QString NotaFiscal::MostraValorBruto() const
{
    double quantidade = 0, valor = 0;
    const int id = idMovimento();
    if (id > 0) {
        // Rows with a gross price count as that price times the quantity, the others with their
        // stored total: a row of 100.00 without a gross price and 5 pieces at 12.00 gross give
        // 160.00. It reads the stored rows, so one not yet saved is not included.
        QSqlQuery q = dmSYS->Executa(
            QStringLiteral("SELECT CAST(SUM(CASE WHEN COALESCE(PRECOBRUTO, 0) = 0 THEN VALORTOTAL ELSE 0 END) AS NUMERIC(15,2)), "
                           "CAST(SUM(CASE WHEN COALESCE(PRECOBRUTO, 0) = 0 THEN 0 ELSE PRECOBRUTO * QUANTIDADE END) AS NUMERIC(15,2)), "
                           "SUM(QUANTIDADE) FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND TIPO = 'M'"),
            {id});
        if (q.next()) {
            valor = q.value(0).toDouble() + q.value(1).toDouble();
            quantidade = q.value(2).toDouble();
        }
    }
    return QStringLiteral("Qt.total: ") + FormataFloat(QStringLiteral("#,##0.00"), quantidade) + QStringLiteral("   VB: ") +
           FormataFloat(QStringLiteral("#,##0.00"), valor);
}

// --- goods rows -----------------------------------------------------------------------------------

void NotaFiscal::ProdutoEscolhido(int idMercadoria, bool produtoMudou)
{
    DataSet& it = itens();
    if (!it.emEdicao() || idMercadoria <= 0) return;
    f(it, "ID_MERCADORIA").SetValue(idMercadoria);
    // Prices are taken over when the product really changed, so choosing the same one again keeps
    // what was typed. Incoming notes keep the supplier's prices.
    if (!produtoMudou || entrada()) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT PRECOVENDA, IPI, PRECOCUSTO, CODALIQUOTA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                                 {idMercadoria});
    if (!q.next()) return;
    f(it, "VALORMERCADORIA").SetValue(q.value(0).toDouble());
    f(it, "PERCENTUALIPI").SetValue(q.value(1).toDouble());
    f(it, "VALORCUSTO").SetValue(q.value(2).toDouble());
    // A rate already on the row wins over the product's.
    if (f(it, "CODALIQUOTA").IsNull() && !q.value(3).isNull()) f(it, "CODALIQUOTA").SetValue(q.value(3));
}

void NotaFiscal::DefaultsCfopAliquota(int& stPadrao)
{
    const QString cfopNota = CfopNota();
    // Changes the caller's variable, and does so before the early return, so the default for the
    // following rows changes even if this row isn't in edit.
    if (cfopNota == QStringLiteral("5102") || cfopNota == QStringLiteral("6102")) stPadrao = 0;
    DataSet& it = itens();
    if (entrada() || !it.emEdicao()) return;
    if (f(it, "ST_NFE").IsNull()) f(it, "ST_NFE").SetValue(stPadrao);
    const int produto = int(f(it, "ID_MERCADORIA").AsInteger());
    int cfopDentro = 0;
    QVariant aliquota;
    if (produto > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.CFOP_SAIDA_DENTRO, M.CODALIQUOTA FROM EST_MERCADORIA M "
                                                    "LEFT JOIN EST_CST C ON C.CODCST = M.CODCST WHERE M.ID_MERCADORIA = ?"),
                                     {produto});
        if (q.next()) {
            cfopDentro = q.value(0).toInt();
            aliquota = q.value(1);
        }
    }
    const QVariant cfopDaNota = temRegistro(nota()) ? f(nota(), "CODCFOP").Value() : QVariant();
    // In-state, the CFOP tied to the product's CST is used, or the note's when there is none. Out
    // of state, that in-state code would not fit, so the row keeps what it has, except that the
    // note's CFOP is used when the CST has no code either.
    if (dentroEstado()) f(it, "CODCFOP").SetValue(cfopDentro > 0 ? QVariant(cfopDentro) : cfopDaNota);
    else if (cfopDentro == 0) f(it, "CODCFOP").SetValue(cfopDaNota);
    if (f(it, "CODALIQUOTA").IsNull() && !aliquota.isNull()) f(it, "CODALIQUOTA").SetValue(aliquota);
}

void NotaFiscal::DefaultCST()
{
    DataSet& it = itens();
    if (!it.emEdicao()) return;
    // A "900" already on the row is kept and not replaced by the product's code.
    if (f(it, "CODCST").AsString().trimmed() == QStringLiteral("900")) return;
    const int produto = int(f(it, "ID_MERCADORIA").AsInteger());
    if (produto <= 0) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCST FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {produto});
    QString cst = q.next() ? q.value(0).toString().trimmed() : QString();
    const int crt = inteiro("ES_NFE_CRT");
    if (crt != 2 && crt != 3 && !entrada()) {
        cst = CsosnDoCst(cst, m_parte.creditoIcms == QStringLiteral("S"));
        // A note with CFOP 6403 forces "201", after the translation, so it wins over whatever the
        // product's CST gave.
        if (CfopNota() == QStringLiteral("6403")) cst = QStringLiteral("201");
    }
    // A product without a CST leaves the row's present one in place.
    if (!cst.isEmpty()) f(it, "CODCST").SetValue(cst);
}

void NotaFiscal::CfopAliquotaDoCst(const QString& cstAoEntrar)
{
    DataSet& it = itens();
    if (!it.emEdicao()) return;
    const QString cst = f(it, "CODCST").AsString().trimmed();
    // The CFOP is read before the lookup below can replace it, because the last step may have to
    // put it back.
    const int memo = int(f(it, "CODCFOP").AsInteger());
    // The lookup runs when the CST was really changed; just passing through the field leaves rate
    // and CFOP as they are.
    if (!cst.isEmpty() && cst != cstAoEntrar.trimmed()) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODALIQUOTA_COMPRA, CFOP_ENTRADA_FORA, CFOP_SAIDA_FORA, CFOP_ENTRADA_DENTRO, "
                                                    "CFOP_SAIDA_DENTRO FROM EST_CST WHERE CODCST = ?"),
                                     {cst});
        if (q.next()) {
            QVariant aliquota = q.value(0);
            // On outgoing notes the rate is the product's, not the CST's purchase rate. A product
            // without a rate leaves the row's rate unchanged.
            if (!entrada()) {
                QSqlQuery p = dmSYS->Executa(QStringLiteral("SELECT CODALIQUOTA FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"),
                                             {f(it, "ID_MERCADORIA").AsInteger()});
                aliquota = p.next() ? p.value(0) : QVariant();
            }
            const bool dentro = dentroEstado();
            const QVariant cfop = entrada() ? (dentro ? q.value(3) : q.value(1)) : (dentro ? q.value(4) : q.value(2));
            if (!aliquota.isNull()) f(it, "CODALIQUOTA").SetValue(aliquota);
            if (!cfop.isNull() && cfop.toInt() > 0) f(it, "CODCFOP").SetValue(cfop);
        }
    }
    const int crt = inteiro("ES_NFE_CRT");
    const QString meio = cst.mid(1, 2);
    const QString cfopNota = CfopNota();
    // With CRT 2 or 3, a CST ending in 60 or 00 and a note CFOP starting with 5 or 6, the row's
    // earlier CFOP is put back over the one just looked up. If it had none, the CST's code for the
    // side given by the note's first digit is used. The new rate stays.
    if ((crt == 2 || crt == 3) && (meio == QStringLiteral("60") || meio == QStringLiteral("00")) &&
        (cfopNota.startsWith(QLatin1Char('5')) || cfopNota.startsWith(QLatin1Char('6')))) {
        if (memo > 0) {
            f(it, "CODCFOP").SetValue(memo);
        } else {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CFOP_SAIDA_DENTRO, CFOP_SAIDA_FORA FROM EST_CST WHERE CODCST = ?"), {cst});
            if (q.next()) {
                const QVariant c = cfopNota.startsWith(QLatin1Char('5')) ? q.value(0) : q.value(1);
                if (!c.isNull()) f(it, "CODCFOP").SetValue(c);
            }
        }
    }
}

void NotaFiscal::BaseIcms()
{
    DataSet& it = itens();
    // Skipped when the parameter is exactly "1". A missing parameter does not skip it, although
    // other methods here treat that case like 1.
    if (!it.emEdicao() || P("ES_NFE_CRT") == QStringLiteral("1")) return;
    const QString cst = f(it, "CODCST").AsString().trimmed();
    if (aliquotaDe(int(f(it, "CODALIQUOTA").AsInteger())) > 0) {
        // Under CST "020" a base already filled is taken as the reduced one and kept; with 0 it
        // starts from the full value. Three pieces at 9.99 give 29.97.
        const bool reduzida = cst == QStringLiteral("020") && f(it, "BASEICMS").AsFloat() != 0;
        if (!reduzida)
            f(it, "BASEICMS").SetValue(ArredondaPar(f(it, "QUANTIDADE").AsFloat() * f(it, "VALORMERCADORIA").AsFloat(), 2));
    }
    if (!cst.isEmpty()) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT BASEICMS FROM EST_CST WHERE CODCST = ?"), {cst});
        // Checked last, so a CST marked "N" ends with a base of 0 whatever was worked out above.
        if (q.next() && q.value(0).toString().trimmed() == QStringLiteral("N")) f(it, "BASEICMS").SetValue(0);
    }
}

void NotaFiscal::IpiDoPercentual()
{
    DataSet& it = itens();
    if (!it.emEdicao()) return;
    const double p = f(it, "PERCENTUALIPI").AsFloat();
    // A percentage of zero leaves VALORIPI alone, so an amount typed directly is not wiped when
    // this runs.
    if (p > 0) f(it, "VALORIPI").SetValue(ValorIpi(f(it, "QUANTIDADE").AsFloat(), f(it, "VALORMERCADORIA").AsFloat(), p));
}

void NotaFiscal::PercentualDoIpi()
{
    DataSet& it = itens();
    if (!it.emEdicao()) return;
    // The way back: the percentage is worked out from a typed amount, so both fields agree
    // whichever was entered.
    f(it, "PERCENTUALIPI")
        .SetValue(PercentualIpi(f(it, "QUANTIDADE").AsFloat(), f(it, "VALORMERCADORIA").AsFloat(), f(it, "VALORIPI").AsFloat()));
}

void NotaFiscal::CalculaBaseSt()
{
    DataSet& it = itens();
    if (!it.emEdicao()) return;
    // CST "102" carries no ST, so all three amounts are zeroed and the product is not even looked
    // up.
    if (f(it, "CODCST").AsString().trimmed() == QStringLiteral("102")) {
        for (const char* c : {"BASEST", "ALIQUOTAST", "VALORST"}) f(it, c).SetValue(0);
        return;
    }
    const int crt = inteiro("ES_NFE_CRT");
    double mva = 0;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT MVA_ST FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {f(it, "ID_MERCADORIA").AsInteger()});
    if (q.next()) mva = q.value(0).toDouble();
    f(it, "BASEST").SetValue(BaseSt(crt != 2 && crt != 3, f(it, "VALORIPI").AsFloat(), f(it, "QUANTIDADE").AsFloat(),
                                    f(it, "VALORMERCADORIA").AsFloat(), mva));
    // The party's external rate is filled in for rows marked with ST_NFE 1; on the others a typed
    // rate stays. Run this before CalculaValorSt, which needs both base and rate.
    if (f(it, "ST_NFE").AsInteger() == 1) f(it, "ALIQUOTAST").SetValue(m_parte.aliqExterna);
}

void NotaFiscal::CalculaValorSt()
{
    DataSet& it = itens();
    if (!it.emEdicao()) return;
    const QString cst = f(it, "CODCST").AsString().trimmed();
    // The ICMS of the operation itself is worked out first, because ValorSt takes it into account
    // together with base and rate.
    const double proprio = IcmsProprio(f(it, "BASEICMS").AsFloat(), aliquotaDe(int(f(it, "CODALIQUOTA").AsInteger())), cst);
    const double base = f(it, "BASEST").AsFloat(), aliquota = f(it, "ALIQUOTAST").AsFloat();
    // Without a base or a rate nothing is calculated and a typed ST value remains, except under
    // CST "102", which is zeroed right after.
    if (base > 0 && aliquota > 0) f(it, "VALORST").SetValue(ValorSt(base, aliquota, proprio));
    if (cst == QStringLiteral("102"))
        for (const char* c : {"BASEST", "ALIQUOTAST", "VALORST"}) f(it, c).SetValue(0);
}

bool NotaFiscal::tipoMovimentaSaldo(const char* coluna) const
{
    const int tipo = int(f(mov(), "CODTIPONOTA").AsInteger());
    // The column name is put into the SQL text, since a name can't be bound; pass only fixed names
    // from the code, never text from outside. An unknown type or any value but "S" answers false.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT %1 FROM GER_TIPONOTA WHERE CODTIPONOTA = ?").arg(QLatin1String(coluna)), {tipo});
    return q.next() && q.value(0).toString().trimmed() == QStringLiteral("S");
}

NotaFiscal::RecusaItem NotaFiscal::GravaItem(const EditorItem& e)
{
    DataSet& it = itens();
    // The checks come first and leave the row in edit, so the user can correct it. Nothing is
    // stored until the Post below.
    if (!CfopValido(e.cfopTexto, m_tipo)) {
        Dialogos::Mensagem(QStringLiteral("CFOP inválido!"));
        return RecusaItem::Cfop;
    }
    const int produto = int(f(it, "ID_MERCADORIA").AsInteger());
    const double quantidade = f(it, "QUANTIDADE").AsFloat();
    if (!entrada() && produto > 0) {
        const QString classes = P("ES_CLASSIFICACAO_F6");
        // An empty parameter or "*" allows all classes. Otherwise the product's class must occur
        // somewhere in the text; a product without a class passes, and a user with the named right
        // may go on after the message.
        if (!classes.isEmpty() && classes != QStringLiteral("*")) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.TIPO FROM EST_MERCADORIA M JOIN EST_CLASSIFICACAO C ON "
                                                        "C.CODCLASSIFICACAOMER = M.CODCLASSIFICACAO WHERE M.ID_MERCADORIA = ?"),
                                         {produto});
            const QString tipo = q.next() ? q.value(0).toString().trimmed() : QString();
            if (!tipo.isEmpty() && !classes.contains(tipo)) {
                Dialogos::Mensagem(QStringLiteral("Classificação da mercadoria inválida para venda!!!"));
                if (!TemAcesso(nullptr, FormularioNotaFiscal, QStringLiteral("BOTAO"), QStringLiteral("Liberar venda de qualquer classif.Merc.")))
                    return RecusaItem::Classificacao;
            }
        }
    }
    if (!entrada() && produto > 0 && !ligado("VE_INIBE_MSG_EST_NEG") && tipoMovimentaSaldo("BAIXASALDO")) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SALDO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {produto});
        // The row's former quantity is added back, because the stored balance already has it taken
        // off. With a balance of 2 and a former quantity of 5, 7 are available: changing the row
        // to 6 leaves 1, while 8 gives -1 and needs the right.
        const double disponivel = (q.next() ? q.value(0).toDouble() : 0) + e.quantidadeAnterior;
        if (disponivel - quantidade < 0) {
            auto g = [](double v) { return FormataFloat(QStringLiteral("#0.#####"), v); };
            Dialogos::Mensagem(QStringLiteral("Estoque ficará negativo!\r\rEstoque Anterior: (") + g(disponivel) + QStringLiteral(") - Qte.Saída: (") +
                               g(quantidade) + QStringLiteral(") = Saldo Atual: (") + g(disponivel - quantidade) + QStringLiteral(")"));
            if (!TemAcesso(nullptr, FormularioNotaFiscal, QStringLiteral("BOTAO"), QStringLiteral("Venda de Mercadoria sem Estoque"))) {
                Dialogos::Mensagem(QStringLiteral("Este perfil não tem permissão para lançar mercadorias cujo\restoque ficará negativo!"));
                return RecusaItem::Estoque;
            }
        }
    }
    // Applies to incoming goods while ES_TESTA_LOC is off: a product without any storage location
    // is refused.
    if (entrada() && produto > 0 && !ligado("ES_TESTA_LOC")) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(CODLOCALIZACAO) FROM EST_MERC_LOCALIZACAO WHERE ID_MERCADORIA = ?"), {produto});
        if (!q.next() || q.value(0).toInt() == 0) {
            Dialogos::MostraAviso(QStringLiteral("Mercadoria sem Localização!"));
            return RecusaItem::Localizacao;
        }
    }
    if (!it.emEdicao()) return RecusaItem::Incompleto;
    // A loan may go without an ICMS rate; every other note needs one.
    const bool semAliquota = f(it, "CODALIQUOTA").AsInteger() <= 0 && !emprestimo;
    if (e.codigo.trimmed().isEmpty() || produto <= 0 || f(it, "VALORMERCADORIA").AsFloat() <= 0 || quantidade <= 0 || semAliquota) {
        Dialogos::MostraAviso(QStringLiteral("Dados incompletos!!!\rProduto, Valor, Quantidade e ICMS são obrigatórios!"));
        return RecusaItem::Incompleto;
    }
    const double valor = f(it, "VALORMERCADORIA").AsFloat();
    f(it, "VALORTOTAL").SetValue(quantidade * valor);
    f(it, "TIPO").SetValue(QStringLiteral("M"));
    f(it, "DTMOVIMENTO").SetAsDate(f(mov(), "DTENTRADA").AsDate());
    // The order matters: the row is posted, then gravaCabecalho stores it with the header, and
    // only then are the product's records written, so they follow a row that has been sent to the
    // database.
    it.Post();
    gravaCabecalho();
    precoSnapshot(produto, valor, quantidade);
    if (e.markup && ligado("ES_PEDIR_MARKUP_NF"))
        dmSYS->Executa(QStringLiteral("UPDATE EST_MERCADORIA SET MARKUP = ? WHERE ID_MERCADORIA = ?"), {dec(*e.markup, 2), produto});
    // Keeps one code of each type per product: an existing one is changed and a missing one added.
    // An empty text never erases a stored code.
    auto codigo = [&](const char* tipoParametro, const QString& texto) {
        const int tipo = inteiro(tipoParametro);
        if (tipo <= 0 || texto.trimmed().isEmpty()) return;
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODMERCADORIA FROM EST_CODIGOMERCADORIA WHERE ID_MERCADORIA = ? AND "
                                                    "CODTIPOCODIGOMERCADORIA = ?"),
                                     {produto, tipo});
        if (q.next())
            dmSYS->Executa(QStringLiteral("UPDATE EST_CODIGOMERCADORIA SET CODIGO = ? WHERE CODMERCADORIA = ?"), {texto.trimmed(), q.value(0)});
        else
            dmSYS->Executa(QStringLiteral("INSERT INTO EST_CODIGOMERCADORIA (CODMERCADORIA, ID_MERCADORIA, CODTIPOCODIGOMERCADORIA, CODIGO, "
                                          "SUFIXO, PREFIXO) VALUES (?, ?, ?, ?, '', '')"),
                           {dmSYS->NovoCodigo(QStringLiteral("CODMERCADORIA")), produto, tipo, texto.trimmed()});
    };
    codigo("ES_CODIGO_NCM", e.ncm);
    codigo("ES_CODIGO_CEST", e.cest);
    // Comes after gravaCabecalho, which has put the header back into edit; TotalizaItens would not
    // write the sums otherwise. They reach the database with the next save.
    TotalizaItens();
    if (temRegistro(nota()) && f(nota(), "VALORST").AsFloat() < 0) f(nota(), "VALORST").SetValue(-f(nota(), "VALORST").AsFloat());
    return RecusaItem::Nenhuma;
}

// The header is stored with the rows posted under it, and put back in edit.
bool NotaFiscal::GravaCfopIcmsItem()
{
    DataSet& it = itens();
    if (!it.emEdicao() || !editando()) return false;
    it.Post();
    // Here the totals are written before the header is posted, so row and totals are stored
    // together.
    TotalizaItens();
    DataSet& m = mov();
    m.Post();
    const bool gravou = m.ApplyUpdates(0) == 0;
    // Header and note return to edit whether or not the write succeeded, as the user is still in
    // the middle of changing the note; the answer tells the caller if it was stored.
    m.Edit();
    if (nota().IsEmpty()) nota().Append();
    else nota().Edit();
    return gravou;
}

void NotaFiscal::gravaCabecalho()
{
    // Stores the header with its pending rows in the middle of an edit and opens it again. Does
    // nothing when the header isn't in edit.
    DataSet& m = mov();
    if (!m.emEdicao()) return;
    f(m, "TIPO").SetValue(entrada() ? QStringLiteral("2") : QStringLiteral("1"));
    m.Post();
    if (m.ApplyUpdates(0) > 0) {
        m.Edit();
        return;
    }
    // Back into edit, the note record too, so that the totals and the user's next changes have a
    // row to go into.
    m.Edit();
    if (nota().IsEmpty()) nota().Append();
    else nota().Edit();
}

void NotaFiscal::precoSnapshot(int idMercadoria, double valor, double quantidade)
{
    const int id = idMovimento();
    // Without an employee a null is bound; in the update, COALESCE then keeps the name recorded
    // earlier.
    const QVariant funcionario = funcionarioItens > 0 ? QVariant(funcionarioItens) : QVariant();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALORMERCADORIANF, QUANTIDADENF FROM ENS_MOVIMENTO_PRECOMERC WHERE ID_MOVIMENTO = ? "
                                                "AND ID_MERCADORIA = ?"),
                                 {id, idMercadoria});
    if (q.next()) {
        // One record per note and product. Saving the product again moves the present price and
        // quantity into the "ANTERIOR" columns: 10.00 followed by 12.00 leaves 10.00 as the former
        // and 12.00 as the present price. Earlier ones are not kept.
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO_PRECOMERC SET VALORMERCADORIAANTERIOR = VALORMERCADORIANF, QUANTIDADEANTERIOR = "
                                      "QUANTIDADENF, VALORMERCADORIANF = ?, QUANTIDADENF = ?, DTMODIFICACAO = ?, FUNC_MODIFICACAO = "
                                      "COALESCE(?, FUNC_MODIFICACAO) WHERE ID_MOVIMENTO = ? AND ID_MERCADORIA = ?"),
                       {dec(valor, 5), dec(quantidade, 5), DataServidor(), funcionario, id, idMercadoria});
        return;
    }
    // The first time, the product's prices of that moment are copied from its register. Later
    // updates leave them alone, so they show the state before the note changed anything.
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_MOVIMENTO_PRECOMERC (ID_MOVIMENTO, ID_MERCADORIA, PRECOCOMPRA, PRECOMEDIO, PRECOVENDA, "
                                  "PRECOCUSTO, PRECOINVENTARIO, PRECOCOMPRAANTERIOR, PRECOMEDIOANTERIOR, PRECOVENDAANTERIOR, "
                                  "PRECOCUSTOANTERIOR, DTREMARCACAOVENDA, DTREMARCACAOCUSTO, VALORMERCADORIANF, QUANTIDADENF, "
                                  "DTLANCAMENTO, FUNC_LANCAMENTO) "
                                  "SELECT ?, M.ID_MERCADORIA, M.PRECOCOMPRA, M.PRECOMEDIO, M.PRECOVENDA, M.PRECOCUSTO, M.PRECOINVENTARIO, "
                                  "M.PRECOCOMPRAANTERIOR, M.PRECOMEDIOANTERIOR, M.PRECOVENDAANTERIOR, M.PRECOCUSTOANTERIOR, "
                                  "M.DTREMARCACAOVENDA, M.DTREMARCACAOCUSTO, ?, ?, ?, ? FROM EST_MERCADORIA M WHERE M.ID_MERCADORIA = ?"),
                   {id, dec(valor, 5), dec(quantidade, 5), DataServidor(), funcionario, idMercadoria});
}

void NotaFiscal::ExcluiItem(int idItem)
{
    DataSet& it = itens();
    if (!it.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), idItem)) return;
    if (!entrada()) {
        // Complements and grades of the row are deleted before the row itself. The search is
        // repeated after each deletion because a row can have several, and it ends when none is
        // found.
        DataSet& av = *dmENS->cdsMercadoriaAvulsa;
        while (av.Active() && av.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), idItem)) av.Delete();
    }
    DataSet& g = grade();
    while (g.Active() && g.Locate(QStringLiteral("ID_ITENSMOVIMENTO"), idItem)) g.Delete();
    it.Delete();
    // The deletion is stored with the header first; the header is then in edit again, so the
    // totals without the row can be written.
    gravaCabecalho();
    TotalizaItens();
}

bool NotaFiscal::GravaFrete(const QString& cst, int codAliquota, int codCfop, Currency base, Currency valor)
{
    if (valor.isZero()) {
        Dialogos::Mensagem(QStringLiteral("Informe um Valor para a operação"));
        return false;
    }
    if (base.isZero()) {
        Dialogos::Mensagem(QStringLiteral("Informe um Valor para a operação"));
        return false;
    }
    if (codCfop <= 0) {
        Dialogos::Mensagem(QStringLiteral("Informe um CFOP para a operação"));
        return false;
    }
    const int id = idMovimento();
    if (id <= 0) return false;
    // Written straight into the table with quantity 1, not through the goods set, so an open set
    // does not show the row until it is loaded again. The unit value keeps its decimals, while
    // total and base are rounded to two.
    dmSYS->Executa(QStringLiteral("INSERT INTO ENS_ITENSMOVIMENTO (ID_ITENSMOVIMENTO, ID_MOVIMENTO, ID_MERCADORIA, QUANTIDADE, DTMOVIMENTO, "
                                  "DTLANCAMENTO, HRLANCAMENTO, CODCST, CODALIQUOTA, CODCFOP, VALORMERCADORIA, VALORTOTAL, TIPO, BASEICMS) "
                                  "VALUES (?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, 'M', ?)"),
                   {dmSYS->NovoCodigo(QStringLiteral("ID_ITENSMOVIMENTO")), id,
                    inteiro("EM_MERC_PADRAO_FRETE") > 0 ? QVariant(inteiro("EM_MERC_PADRAO_FRETE")) : QVariant(), DataServidor(),
                    DataServidor(), HoraServidor(), cst.isEmpty() ? QVariant() : QVariant(cst),
                    codAliquota > 0 ? QVariant(codAliquota) : QVariant(), codCfop, valor.paraTextoSql(),
                    valor.arredondado(2).paraTextoSql(2), base.arredondado(2).paraTextoSql(2)});
    Dialogos::Mensagem(QStringLiteral("Detalhe de frete vinculado ao lançamento com sucesso"));
    return true;
}

// --- services -------------------------------------------------------------------------------------

bool NotaFiscal::GravaServico()
{
    DataSet* s = servicos();
    if (!s || !s->emEdicao()) return false;
    // Service, value, quantity and rate must all be greater than zero; a refusal leaves the row in
    // edit.
    if (f(*s, "CODENSSERVICO").AsInteger() <= 0 || f(*s, "VALOR").AsFloat() <= 0 || f(*s, "QUANTIDADE").AsFloat() <= 0 ||
        f(*s, "ALIQUOTAISS").AsFloat() <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Dados incompletos!!!\rServiço, Qtde, Valor e ISS são obrigatórios!"));
        return false;
    }
    // Rows are marked as registered unless they already say otherwise. CapturaServicos later takes
    // only rows marked "S".
    if (f(*s, "CADASTRADO").IsNull()) f(*s, "CADASTRADO").SetValue(QStringLiteral("S"));
    s->Post();
    SomaISS();
    return true;
}

void NotaFiscal::SomaISS()
{
    DataSet* s = servicos();
    if (!s || !s->Active()) return;
    QList<LinhaServico> linhas;
    if (!s->IsEmpty()) {
        const int marca = s->RecNo();
        s->DisableControls();
        for (s->First(); !s->Eof(); s->Next())
            linhas << LinhaServico{f(*s, "VALOR").AsFloat(), f(*s, "QUANTIDADE").AsFloat(), f(*s, "ALIQUOTAISS").AsFloat()};
        if (marca > 0) s->setRecNo(marca);
        s->EnableControls();
    }
    DataSet& n = nota();
    // The sums belong to the note record, so nothing is written unless it is in edit. With no
    // service left the list is empty and the fields are still rewritten, so the last deleted
    // service does not linger in the total.
    if (!n.emEdicao()) return;
    const SomaIss soma = SomaServicos(linhas);
    f(n, "BASECALCULOISS").SetValue(soma.base);
    f(n, "VALORISS").SetValue(soma.iss);
    somaimpostos();
}

// --- cost and price update --------------------------------------------------------------------------

void NotaFiscal::AtualizaCustosMercadorias(bool simulacao, const std::function<void(const QString&)>& progresso)
{
    const int id = idMovimento();
    // Costs come from purchases, so outgoing notes and loans are left out. All figures are read
    // from the database, so the note must be saved first.
    if (id <= 0 || !entrada() || emprestimo) return;
    DataSet& m = mov();
    const QVariantMap cab = [&] {
        QVariantMap c;
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.VALORMERCADORIAS, M.VALORDESCONTO, N.VALORFRETE, N.VALORFRETEFORANOTA, "
                                                    "N.VALORSEGURO, N.VALOROUTRASDESP, N.VALORST, N.VALORSTFORANOTA, N.ALTERARPRECOS, "
                                                    "M.ID_CLIFOR, CF.NATUREZA, T.BAIXASALDO, T.BAIXAGRADE FROM ENS_MOVIMENTO M "
                                                    "LEFT JOIN ENS_NOTAFISCAL N ON N.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                                    "LEFT JOIN ENS_CFOP CF ON CF.CODCFOP = N.CODCFOP "
                                                    "LEFT JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA WHERE M.ID_MOVIMENTO = ?"),
                                     {id});
        if (q.next()) {
            // The names follow the columns of the SELECT one by one; a column added there needs a
            // name at the same place and a new limit in the loop.
            const char* nomes[] = {"MERC", "DESC", "FRETE", "FRETEFORA", "SEGURO", "OUTRAS", "ST", "STFORA", "ALTERAR", "CLIFOR",
                                   "NATUREZA", "BXSALDO", "BXGRADE"};
            for (int i = 0; i < 13; ++i) c.insert(QLatin1String(nomes[i]), q.value(i));
        }
        return c;
    }();
    auto d = [&](const char* n) { return cab.value(QLatin1String(n)).toDouble(); };
    const QString stAliquota = P("ES_ALIQUOTA_ST");
    double descontoItens = 0, baseSt = 0;
    struct Linha {
        int idItem, produto;
        double quantidade, valor, bruto, desconto, ipi;
        bool produtoSt;
        QString descricao;
        int numero;
    };
    QList<Linha> linhas;
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.ID_ITENSMOVIMENTO, I.ID_MERCADORIA, I.QUANTIDADE, I.VALORMERCADORIA, I.PRECOBRUTO, "
                                                    "I.DESCONTO, I.VALORIPI, M.CODALIQUOTA, M.DESCRICAO FROM ENS_ITENSMOVIMENTO I "
                                                    "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                                                    "WHERE I.ID_MOVIMENTO = ? AND I.TIPO = 'M' ORDER BY I.ID_ITENSMOVIMENTO"),
                                     {id});
        int n = 0;
        while (q.next()) {
            Linha l{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble(),
                    q.value(5).toDouble(), q.value(6).toDouble(),
                    !stAliquota.isEmpty() && q.value(7).toString().trimmed() == stAliquota, q.value(8).toString().trimmed(), ++n};
            descontoItens += l.desconto;
            // Discounts and the goods value subject to ST must be complete before the rates below
            // can be worked out, which is why the rows are read in one pass and priced in a
            // second.
            if (l.produtoSt) baseSt += l.quantidade * l.valor;
            linhas << l;
        }
    }
    // Freight, insurance, other expenses and discount are turned into one rate for the whole note,
    // applied to each row; the ST has its own rate, spread over the rows whose product has the ST
    // tax rate.
    const double taxa = TaxaDespesas(d("FRETE"), d("FRETEFORA"), d("SEGURO"), d("OUTRAS"), d("DESC"), descontoItens, d("MERC"));
    const double taxaSt = TaxaSt(d("ST") + d("STFORA"), baseSt);
    // A null reads as 0 in toInt, so it is tested apart: just a stored 0 allows the update. The 1
    // set by Novo and the -1 set by GravaAtivacao both prevent it.
    const bool alterar = cab.value(QStringLiteral("ALTERAR")).toInt() == 0 && !cab.value(QStringLiteral("ALTERAR")).isNull();
    const bool baixaGrade = cab.value(QStringLiteral("BXGRADE")).toString().trimmed() == QStringLiteral("S");
    const bool baixaSaldo = cab.value(QStringLiteral("BXSALDO")).toString().trimmed() == QStringLiteral("S");
    const bool devolucao = cab.value(QStringLiteral("NATUREZA")).toString().trimmed().toUpper().startsWith(QStringLiteral("DEV"));
    const int casas = PegaParametro(QStringLiteral("GE_CASAS_PC")).Inteiro(2);
    const double markupGeral = PegaParametro(QStringLiteral("ES_MARKUP_GERAL")).Numero(0);
    const int baseMarkup = inteiro("ES_PRBASE_MARKUP");
    const bool reajustaVenda = simulacao || ligado("ES_PRVENDA_REAJ");
    const bool manterMaior = ligado("ES_MANTER_PV_MAIOR");
    const bool precos = ligado("ES_ATU_PRC_PRO");
    // On a return, recognised by a nature starting with "DEV", the party isn't the supplier of the
    // goods and must not be recorded as such.
    const bool fornecedor = ligado("ES_ATUALIZA_FORNEC") && !devolucao;

    Transacao t(dmSYS->SQLConn);
    for (const Linha& l : linhas) {
        if (progresso)
            progresso(QStringLiteral("%1  %2  %3").arg(l.numero, 3, 10, QLatin1Char('0')).arg(l.produto, 5, 10, QLatin1Char('0')).arg(l.descricao));
        // Read again for each row and inside the transaction, so a product on two rows is priced
        // the second time from what the first one stored.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.PRECOCUSTO, M.PRECOVENDA, M.MARKUP, S.MARKUP, "
                                                    "(SELECT SUM(G.SALDO) FROM EST_MERCADORIAGRADE G WHERE G.ID_MERCADORIA = M.ID_MERCADORIA), "
                                                    "M.PRECOMEDIO FROM EST_MERCADORIA M LEFT JOIN EST_SUBGRUPO S ON S.CODSUBGRUPO = M.CODSUBGRUPO "
                                                    "WHERE M.ID_MERCADORIA = ?"),
                                     {l.produto});
        if (!q.next()) continue;
        EntradaCusto e;
        e.valorUnitario = l.valor;
        e.precoBruto = l.bruto;
        e.quantidade = l.quantidade;
        e.desconto = l.desconto;
        e.valorIpi = l.ipi;
        e.taxaDespesas = taxa;
        e.taxaSt = taxaSt;
        e.produtoSt = l.produtoSt;
        e.saldo = q.value(4).toDouble();
        e.precoCustoAtual = q.value(0).toDouble();
        const CustoLinha c = CalculaCusto(e);
        double custo = q.value(0).toDouble(), medio = q.value(5).toDouble(), venda = q.value(1).toDouble();
        if (!alterar) continue;   // "Atualizar todos os Custos?" = "Não": nothing of the product is stored
        QStringList sets;
        QVariantList valores;
        if (baixaGrade) {
            // The gross figures are used when the row has a gross price. Without BAIXAGRADE on the
            // note type, cost and average stay at the product's present values and are not
            // written.
            custo = ArredondaPar(c.temBruto ? c.custoBruto : c.custo, casas);
            medio = ArredondaPar(c.temBruto ? c.medioBruto : c.medio, casas);
            sets << QStringLiteral("PRECOCUSTO = ?") << QStringLiteral("PRECOMEDIO = ?");
            valores << dec(custo, 8) << dec(medio, 8);
        }
        sets << QStringLiteral("PRECOCOMPRA = ?");
        valores << dec(l.valor, 8);
        // -1 stands for "no base": it stays when no markup is found or ES_PRBASE_MARKUP isn't 1, 2
        // or 3. The sale price then remains unchanged and the price tables are not touched.
        double basePreco = -1;
        if (reajustaVenda) {
            // The first markup above zero wins: the product's, then its subgroup's, then the
            // general one.
            double markup = q.value(2).toDouble();
            if (!(markup > 0)) markup = q.value(3).toDouble();
            if (!(markup > 0)) markup = markupGeral;
            if (markup > 0) {
                if (baseMarkup == 1) basePreco = custo;
                else if (baseMarkup == 2) basePreco = medio;
                else if (baseMarkup == 3) basePreco = std::max(custo, medio);
                if (basePreco >= 0) {
                    const double novo = PrecoComMarkup(basePreco, markup);
                    // With ES_MANTER_PV_MAIOR on, the price only goes up: a new price of 14.00
                    // leaves a present one of 15.00 as it is.
                    if (!(manterMaior && novo <= venda)) venda = novo;
                }
            }
        }
        // A simulation records the prices on the note's rows and goes on to the next one; the
        // product's collected changes are dropped, so the register stays untouched.
        if (simulacao) {
            dmSYS->Executa(QStringLiteral("UPDATE ENS_ITENSMOVIMENTO SET SIMULAPV = ?, SIMULAPC = ? WHERE ID_ITENSMOVIMENTO = ?"),
                           {dec(ArredondaPar(venda, 2), 2), dec(ArredondaPar(custo, 2), 2), l.idItem});
            continue;
        }
        sets << QStringLiteral("PRECOVENDA = ?");
        valores << dec(venda, 2);
        if (baixaSaldo) {
            sets << QStringLiteral("PRECOINVENTARIO = ?");
            valores << dec(c.custo, 2);
        }
        if (fornecedor && cab.value(QStringLiteral("CLIFOR")).toInt() > 0) {
            sets << QStringLiteral("ID_CLIFOR = ?");
            valores << cab.value(QStringLiteral("CLIFOR"));
        }
        // The product's id is added last because its placeholder stands in the WHERE clause,
        // behind all the collected columns. Each column added above must bring its value along in
        // the same order.
        valores << l.produto;
        dmSYS->Executa(QStringLiteral("UPDATE EST_MERCADORIA SET ") + sets.join(QStringLiteral(", ")) +
                           QStringLiteral(" WHERE ID_MERCADORIA = ?"),
                       valores);
        // The product's other price tables follow the same base with their own markup: a base of
        // 10.00 and a markup of 30 give 13.00. Prices without a markup are left as they are.
        if (precos && basePreco >= 0)
            dmSYS->Executa(QStringLiteral("UPDATE EST_PRECOMERCADORIA SET PRECO = ? + MARKUP * ? / 100 WHERE ID_MERCADORIA = ? AND MARKUP > 0"),
                           {dec(basePreco, 8), dec(basePreco, 8), l.produto});
    }
    t.commit();
    if (simulacao && m.Active()) {
        const bool ed = m.emEdicao();
        // Loads the simulated prices into the window, but not while the note is in edit, as that
        // would throw away the user's changes.
        if (!ed) Carrega(id);
    }
}
