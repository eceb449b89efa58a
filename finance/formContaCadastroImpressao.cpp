// The accounts browser's printouts: the statement ("Extrat&o"), the receipts ("&Recibo", and the
// one offered after a settlement) and the promissory notes, each sent to the output the
// parameters choose.
#include "finance/formContaCadastro.h"

#include "finance/Doccob.h"
#include "finance/ImpressaoContas.h"
#include "finance/ImpressaoHistorico.h"
#include "finance/ManutencaoContas.h"
#include "finance/dmCNT.h"
#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formImpressaoCupom.h"
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DataSet.h"
#include "platform/core/Texto.h"
#include "platform/devices/PortaRecibo.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>

#include <optional>
#include <utility>

using namespace ImpressaoContas;

namespace {

// The access check in imprime looks the print button up under this form name.
const QString kForm = QStringLiteral("formContaCadastro");

// What one print of the browser is about.
struct Trabalho {
    QString tipo;                 // "R" receivables, "P" payables
    int modo = 0;                 // 0 statement, 1 receipt after a settlement, 2 receipt
    QList<ContaImpressa> contas;
    Cabecalho cab;
    // The settlement hook leaves this at 3 and is not affected by it, because a receipt returns
    // before the page statement, the one output that reads it.
    int situacao = 3;             // the list's situation (0 open, 1 overdue, 2 settled, 3 all)
    int idCliFor = 0;
    // Empty means the question has not been put yet; the page receipt reads an empty value as no.
    std::optional<bool> historico;   // "Deseja imprimir histórico?", asked once
};

// The sale's plate and the instalment's freight link, for the page statement.
void completaConta(ContaImpressa& c)
{
    // FIRST 1 keeps the subquery to a single value when a sale has several vehicle rows; without
    // it the statement would fail on such a sale.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.ID_LIVRE, (SELECT FIRST 1 V.PLACA FROM ENS_VEICULOAVULSO V WHERE V.ID_MOVIMENTO = C.ID_MOVIMENTO) "
                                                "FROM CNT_CONTA C WHERE C.ID_CONTA = ?"),
                                 {c.idConta});
    // With no such instalment the printed row stays as DaLinha built it.
    if (!q.next()) return;
    c.idLivre = q.value(0).toString().trimmed();
    const QString placa = q.value(1).toString().trimmed();
    // The dash goes after the third character and anything past the seventh is dropped: ABC1234
    // becomes ABC-1234. An empty plate is skipped, or it would print as a lone dash.
    if (!placa.isEmpty()) c.placa = placa.left(3) + QLatin1Char('-') + placa.mid(3, 4);
}

// The answer is stored in the job, so a second call returns it without another dialog. The
// parameter is tested first and the && stops there, so the user is not asked at all unless
// CO_IMP_HISTORICO is SIM. The browser calls this from imprime; a receipt after a settlement gets
// its question in imprimeComprovante.
bool perguntaHistorico(Trabalho& t)
{
    if (!t.historico)
        t.historico = PegaParametroOuVazio(QStringLiteral("CO_IMP_HISTORICO")).Texto().trimmed().toUpper() == QLatin1String("SIM") &&
                      Dialogos::Confirma(QStringLiteral("Deseja imprimir histórico?"));
    return *t.historico;
}

// The signature block of a page receipt: payables name the supplier and its document, receivables
// the customer and the company's address.
std::pair<QString, QString> assinaturaRecibo(const Trabalho& t, int idCliFor)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, NOMEFANTASIA, CPFCNPJ FROM VW_CLIFORENDERECO WHERE ID_CLIFOR = ?"), {idCliFor});
    const bool achou = q.next();
    if (t.tipo == QLatin1String("P")) {
        // The length after SoNumeros picks the mask: 14 characters take the CNPJ one, any other
        // length the CPF one. That includes the empty text used when the query finds no row.
        const QString doc = achou ? SoNumeros(q.value(2).toString()) : QString();
        return {t.cab.cliente, doc.size() == 14 ? QStringLiteral("CNPJ: ") + FormataMascara(QStringLiteral("99.999.999/9999-99;0;_"), doc)
                                                : QStringLiteral("CPF: ") + FormataMascara(QStringLiteral("999.999.999-99;0;_"), doc)};
    }
    const QString fantasia = achou ? q.value(1).toString().trimmed() : QString();
    // The trade name wins, then the registered name. The customer of the heading is used just when
    // the query found no row, so a row with both names blank prints a blank name.
    const QString nome = fantasia.isEmpty() ? (achou ? q.value(0).toString().trimmed() : t.cab.cliente) : fantasia;
    return {t.cab.empresa, QStringLiteral("Cliente: ") + nome + QStringLiteral("  -  ") + QStringLiteral("Endereço: ") + t.cab.endereco};
}

// Fills the company's half of the heading and the server's date. Both callers must still set the
// customer, its code, the declaration and the signer before printing.
Cabecalho cabecalhoEmpresa()
{
    Cabecalho c;
    // The company data come through replaceable functions that may not be set. Calling an empty
    // std::function throws, so an unset one gives an empty text instead.
    auto texto = [](const std::function<QString()>& f) { return f ? f().trimmed() : QString(); };
    c.empresa = texto(TformgeImpressao::NomeEmpresa);
    c.endereco = texto(TformgeImpressao::EnderecoEmpresa);
    c.cidade = texto(TformgeImpressao::CidadeEmpresa);
    c.fone = texto(TformgeImpressao::TelefoneEmpresa);
    c.hoje = DataServidor();
    return c;
}

// What a partial payment left open: the remainder instalment the settlement created.
Currency saldoParcial(int idConta)
{
    // The IS NULL test is needed because in SQL a null STATUS compared with 'E' is neither true
    // nor false, and the row would drop out of the sum.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(VALOR) FROM CNT_CONTA WHERE ID_CONTAPARCIAL = ? AND (STATUS IS NULL OR STATUS <> 'E')"),
                                 {idConta});
    // SUM without GROUP BY returns a row even when nothing matches, with a null value, so it is
    // MoedaDe that turns "no remainder" into an amount.
    return q.next() ? MoedaDe(q.value(0)) : Currency();
}

// Gives 0 for an unknown customer, which the 48-column receipt prints as 000000.
int codigoCliente(int idCliFor)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODCF FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {idCliFor});
    return q.next() ? q.value(0).toInt() : 0;
}

// Blocks until the window is closed. The receipts and statements use the default mode, while the
// promissory notes pass "PRO" and no lines.
void mostraLinhas(QWidget* dono, const QStringList& linhas, const QString& modo = QStringLiteral("P"))
{
    TformRelVideo video(dono);
    video.Modo = modo;
    video.Linhas = linhas;
    Dialogos::Modal(video);
}

// Shows the lines in the coupon window, joined into a single text, instead of sending them to a
// port from here.
void mostraNoCupom(QWidget* dono, const QStringList& linhas)
{
    TformImpressaoCupom cupom(dono);
    cupom.Memo1->setPlainText(linhas.join(QLatin1Char('\n')));
    Dialogos::Modal(cupom);
}

// Sends to a port; a port or file that cannot be written is told, nothing is half-printed.
bool envia(const QString& destino, const QStringList& linhas)
{
    // Only std::runtime_error and its subclasses end in the message below; any other exception
    // passes on to the caller.
    try {
        Envia(destino, linhas);
        return true;
    } catch (const std::runtime_error& e) {
        // Both places are filled by one arg() call, so a percent sign followed by a digit in the
        // port name is not taken for a placeholder.
        Dialogos::MostraErro(QStringLiteral("Não foi possível imprimir em %1:\n%2").arg(destino, QString::fromUtf8(e.what())));
        return false;
    }
}

// The two-copy receipt and the text statement also go to the receipt printer, 48 wide, when it is
// installed (temp\PortaCV.ini).
QStringList reciboCarneCupom(const Cabecalho& c, const QList<ContaImpressa>& contas)
{
    // Pads the code with zeros to six digits: 57 prints as 000057. A longer code is not cut.
    const QString codigo = QStringLiteral("%1").arg(c.codigoCliente, 6, 10, QLatin1Char('0'));
    // Both copies start with this same heading, so a change here shows up twice on the paper.
    const QStringList cabeca = {c.empresa,
                                QStringLiteral("Fone: ") + c.fone,
                                PreencheEspacosDireita(QStringLiteral("R E C I B O"), 16) + QStringLiteral("Emissao: ") +
                                    c.hoje.toString(QStringLiteral("dd/MM/yyyy")),
                                QString(48, u'-'),
                                QStringLiteral("Cliente: ") + codigo,
                                c.cliente,
                                QStringLiteral("Declaramos haver recebido do clien-"),
                                QStringLiteral("te referido as contas abaixo:"),
                                QStringLiteral("CONTA        VALOR  VENCTO   VLR.PG"),
                                QString(48, u'-')};
    // The copies' instalment lines, taken from the two-copy receipt without its page breaks.
    QStringList esquerda, direita;
    Currency pago;
    QDate ultimo;
    for (const ContaImpressa& k : contas) {
        // Each instalment is formatted alone, so every result has the same frame around its own
        // lines. The loop below skips the first 13 lines and the last 2: of a 16-line result only
        // index 13 is kept. These numbers and the split at column 46 depend on the layout of
        // ReciboCarne and must change together with it.
        const QStringList l = ReciboCarne(c, {k}, 0);
        for (int i = 13; i + 2 < l.size(); ++i) {
            // The two copies stand side by side in the text; the first 46 characters belong to the
            // left one and the rest to the right one. On the narrow paper they are printed one
            // below the other.
            esquerda << l[i].left(46).trimmed();
            direita << l[i].mid(46).trimmed();
        }
        pago += k.valorPago;
        // Keeps the last valid date in list order, which need not be the latest one. If no
        // instalment has a payment date, the date after "Pgto:" stays empty.
        if (k.dtPagamento.isValid()) ultimo = k.dtPagamento;
    }
    const QString total = FormataFloat(QStringLiteral("###0.00"), pago);
    QStringList saida = cabeca;
    // The first copy carries the payment date beside the total and ends in a dotted line where the
    // second begins; the second copy shows the total alone.
    saida << esquerda << QStringLiteral("TOTAL PAGO: ") + total + QStringLiteral(" Pgto:") + ultimo.toString(QStringLiteral("dd/MM/yy"))
          << QString(38, u'.');
    saida << cabeca << direita << QStringLiteral("TOTAL PAGO: ") + total << QString(48, u'-');
    return saida;
}

QStringList fichaTextoCupom(const Cabecalho& c, const QList<ContaImpressa>& contas)
{
    // Built only for its last line, which is reused as the closing line when something was paid.
    const QStringList ficha = FichaTexto(c, contas);
    auto d10 = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    QStringList l;
    l << PreencheEspacosDireita(c.empresa, 48) << PreencheEspacosDireita(QStringLiteral("Fone: ") + c.fone, 48);
    // The heading in 48 columns: the calculation date and the day of issue, without the long titles.
    l << QStringLiteral("FICHA FINANCEIRA - DIA: ") + d10(c.dataCalculo.isValid() ? c.dataCalculo : c.hoje) + QStringLiteral(" Em: ") +
             c.hoje.toString(QStringLiteral("dd/MM/yy"));
    l << QString(48, u'-') << QStringLiteral("Cliente: ") + c.cliente << QStringLiteral("CONTA       VL   VENC. D.ATR. C/JUROS  PG  VL.PG")
      << QString(48, u'-');
    Currency aberto, abertoJuros, pago;
    for (const ContaImpressa& k : contas) {
        l << k.duplicata + QStringLiteral("  ") + FormataFloat(QStringLiteral("#,##0.00"), k.valor) + QStringLiteral("  ") + d10(k.dtVencimento) +
                 QStringLiteral("  ") + FormataFloat(QStringLiteral("#,##0"), double(k.diasAtraso)) + QStringLiteral("  ") +
                 FormataFloat(QStringLiteral("#,##0.00"), k.valorAtraso) + QLatin1Char(' ') + d10(k.dtPagamento) + QLatin1Char(' ') +
                 FormataFloat(QStringLiteral("#,##0.00"), k.valorPago);
        // An instalment counts on one side only. With one of 100.00 unpaid, worth 105.00 with
        // interest, and one with 50.00 paid, the open sums are 100.00 and 105.00 and the paid sum
        // is 50.00. If only part was paid, the rest of its value is not added to the open sum
        // here.
        if (k.valorPago > Currency())
            pago += k.valorPago;
        else
            aberto += k.valor, abertoJuros += k.valorAtraso;
    }
    if (aberto > Currency())
        l << QString(48, u'-') << QStringLiteral("Em aberto s/juros: ") + FormataFloat(QStringLiteral("###0.00"), aberto)
          << QStringLiteral("Em aberto c/juros: ") + FormataFloat(QStringLiteral("###0.00"), abertoJuros);
    // Takes over the closing line of FichaTexto as it stands, so that line has to remain the last
    // one there.
    if (pago > Currency()) l << QString(48, u'-') << ficha.last().trimmed();
    return l;
}

QList<Mercadoria> mercadoriasDaVenda(int idMovimento)
{
    // Adds up the lines of the same merchandise, and HAVING drops those whose quantities cancel
    // out, such as 2 and -2. The unit price is the highest among the lines, so with differing
    // prices the quantity times the price need not equal the total.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT I.ID_MERCADORIA, M.NOME, SUM(I.QUANTIDADE), MAX(I.VALORMERCADORIA), SUM(I.VALORTOTAL) "
                                                "FROM ENS_ITENSMOVIMENTO I LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                                                "WHERE I.ID_MOVIMENTO = ? GROUP BY I.ID_MERCADORIA, M.NOME HAVING SUM(I.QUANTIDADE) <> 0"),
                                 {idMovimento});
    const QString mascara = PegaParametroOuVazio(QStringLiteral("GE_MASCARA_CODIGO")).Texto();
    QList<Mercadoria> r;
    while (q.next())
        r.append({mascara.isEmpty() ? q.value(0).toString() : FormataFloat(mascara, q.value(0).toDouble()), q.value(1).toString().trimmed(),
                  q.value(2).toDouble(), MoedaDe(q.value(3)), MoedaDe(q.value(4))});
    return r;
}

// The freight statement: the instalments as the bills of lading they bill, each with its freight's
// password and invoices, the payment forecast with the protocol number.
void imprimeConhecimentos(const Trabalho& t, const QString& protocolo)
{
    QList<LinhaHistorico> linhas;
    QHash<int, Conhecimento> fretes;
    // The freight data come from a source set elsewhere, and it may be unset. The rows are then
    // printed without them.
    const FonteFreteDoccob::Fonte& fonte = FonteFreteDoccob::Atual();
    for (const ContaImpressa& c : t.contas) {
        LinhaHistorico l;
        l.idConta = c.idConta;
        l.duplicata = c.duplicata;
        l.documento = c.docOriginal;
        l.historico = c.historico;
        l.idLivre = c.idLivre;
        l.emissao = c.dtEmissao;
        l.vencimento = c.dtVencimento;
        l.valor = c.valor;
        linhas << l;
        // Several instalments can bill the same freight, so each one found is kept by its number
        // and read once. A freight the source does not know is not stored and is asked for again
        // at the next instalment that bills it.
        const int frete = CodigoFreteConta(c.idLivre);
        if (frete > 0 && fonte && !fretes.contains(frete))
            if (const std::optional<Conhecimento> k = fonte(frete)) fretes.insert(frete, *k);
    }
    // The heading takes the name from the first instalment and falls back to the customer of the
    // job when the list is empty.
    const QString cliFor = t.contas.isEmpty() ? t.cab.cliente : t.contas.first().cliFor;
    Relatorio::Saida::previa(ImpressaoHistorico::Conhecimentos(cliFor, linhas, fretes, QStringLiteral("  -  Nº PROTOCOLO: ") + protocolo),
                             QStringLiteral("Conhecimentos"));
}

// Chooses and produces the output of a receipt or a statement.
void imprimeComprovante(QWidget* dono, Trabalho& t)
{
    const bool recibo = t.modo != 0;
    // Only the settlement hook uses mode 1, and it has not asked about the history yet; for modes
    // 0 and 2 imprime has done so.
    if (t.modo == 1) perguntaHistorico(t);
    const ParametrosLidos p({QStringLiteral("CO_IMPRESSAO_RECIBO"), QStringLiteral("CO_IMPRESSAO_EXTRATO"), QStringLiteral("CO_MOD_RECIBO_JT"),
                             QStringLiteral("VE_ESPACO_CARNE"), QStringLiteral("VE_PORTA_CUPOM"), QStringLiteral("VE_TAM_CUPOM")});
    // The parameter holds the output: 1 matrix printer, 2 ink or laser, 3 coupon, 4 ask now. The
    // buttons of the question stand in that same order, so its answer can replace the parameter
    // directly.
    int tipo = p.Inteiro(recibo ? QStringLiteral("CO_IMPRESSAO_RECIBO") : QStringLiteral("CO_IMPRESSAO_EXTRATO"));
    if (tipo == 4) {
        tipo = recibo ? Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Emissão do Comprovante de Pagamento:"),
                                           QStringLiteral("Impres.Matricial"), QStringLiteral("Jato Tinta/Laser"), QStringLiteral("Recibo/Cupom"))
                      : Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Como deseja emitir a ficha financeira?"),
                                           QStringLiteral("Impres.Matricial"), QStringLiteral("Jato Tinta/Laser"), QStringLiteral("Extrato/Cupom"));
    } else if (!Dialogos::Confirma(recibo ? QStringLiteral("Emitir Recibo agora?") : QStringLiteral("Emitir Extrato agora?"))) {
        return;
    }
    // Ends here when the question was cancelled or the parameter lies outside 1 to 3.
    if (tipo <= 0 || tipo >= 4) return;
    const bool estreito = p.Inteiro(QStringLiteral("VE_TAM_CUPOM")) == 1;
    const QString portaCupom = p[QStringLiteral("VE_PORTA_CUPOM")].Texto().trimmed();
    if (tipo == 3) {
        // For a statement the goods question is put while the arguments are built, before anything
        // is sent. Passing the function lets FichaCupom fetch the goods by sale; an empty function
        // stands for a no. Receipts skip the question.
        envia(portaCupom, recibo ? ReciboCupom(t.cab, t.contas, estreito)
                                 : FichaCupom(t.cab, t.contas, estreito,
                                              Dialogos::Confirma(QStringLiteral("Imprimir mercadoria?")) ? mercadoriasDaVenda
                                                                                                        : std::function<QList<Mercadoria>(int)>()));
        return;
    }
    // Only receipts go straight to the matrix port. A statement with output 1 continues below and
    // follows the same path as output 2.
    if (recibo && tipo == 1) {
        envia(QStringLiteral("LPT1"), ReciboMatricial(t.cab, t.contas));
        return;
    }
    // A value of 1 selects the page layouts; any other value keeps the text ones.
    const bool texto = p.Inteiro(QStringLiteral("CO_MOD_RECIBO_JT")) != 1;
    // Payables have no text receipt here, so theirs goes on to the page layout whatever the
    // parameter says.
    if (recibo && texto && t.tipo == QLatin1String("R")) {
        if (PortaRecibo::existe())
            mostraNoCupom(dono, reciboCarneCupom(t.cab, t.contas));
        else
            mostraLinhas(dono, ReciboCarne(t.cab, t.contas, p.Inteiro(QStringLiteral("VE_ESPACO_CARNE")) + 3));
        return;
    }
    if (!recibo && texto) {
        if (PortaRecibo::existe())
            mostraNoCupom(dono, fichaTextoCupom(t.cab, t.contas));
        else
            mostraLinhas(dono, FichaTexto(t.cab, t.contas));
        return;
    }
    // This costs a query per instalment, so it waits until a page layout is certain; the text and
    // coupon outputs have returned by now.
    for (ContaImpressa& c : t.contas) completaConta(c);
    if (recibo) {
        const auto [acima, abaixo] = assinaturaRecibo(t, t.idCliFor);
        // If the history question was never put, the receipt prints without the history.
        Relatorio::Saida::previa(ReciboPagina(t.cab, t.contas, t.historico.value_or(false), acima, abaixo), QStringLiteral("Recibo"));
        return;
    }
    // Only a company whose line of business contains TRANSPORTE is offered the freight model.
    // Answer 2 leaves this block and prints the normal statement.
    if (PegaRamoAtividade().toUpper().contains(QLatin1String("TRANSPORTE"))) {
        const int modelo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Modelo:"), QStringLiteral("Conhecimento Frete"),
                                              QStringLiteral("Extrato Normal"));
        if (modelo == 0) return;
        if (modelo == 1) {
            const std::optional<QString> protocolo = Dialogos::InputBox(QStringLiteral("Número do Protocolo:"), QStringLiteral("Protocolo nº:"));
            // Cancelling the input gives no value and prints nothing, whereas an empty text that
            // was confirmed still prints.
            if (!protocolo) return;
            imprimeConhecimentos(t, *protocolo);
            return;
        }
    }
    Relatorio::Saida::previa(ExtratoPagina(t.cab, t.contas, t.situacao), QStringLiteral("Extrato"));
}

} // namespace

void TformContaCadastro::criaImpressao(QHBoxLayout* linha)
{
    auto cria = [&](const char* nome, const QString& legenda, const QString& dica) {
        auto* b = new QPushButton(legenda, pnBotoes);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        if (!dica.isEmpty()) b->setToolTip(dica);
        // Inserts before the last item of the row, which therefore stays last: with 4 items the
        // button goes to index 3. The buttons end up in the order of the calls below.
        linha->insertWidget(linha->count() - 1, b);
        return b;
    };
    btnExtrato = cria("btnExtrato", QStringLiteral("Extrat&o"), QStringLiteral("Imprimir Ficha Financeira ou Acordo"));
    btnRecibo = cria("btnRecibo", QStringLiteral("&Recibo"), QString());
    btnPromissoria = cria("btnPromissoria", QStringLiteral("Promissória"), QString());
    connect(btnExtrato, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnExtratoClick(); }); });
    connect(btnRecibo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnReciboClick(); }); });
    connect(btnPromissoria, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnPromissoriaClick(); }); });
}

void TformContaCadastro::btnReciboClick()
{
    // Tested here because imprime does not check for an empty selection itself.
    if (Selecao().isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Não há conta selecionada!"));
        return;
    }
    const QString empresa = TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa().trimmed() : QString();
    // The text names who paid: the company itself for payables, the customer on screen for
    // receivables. It is kept in a member because imprime copies it into the heading, so it must
    // be set before that call.
    m_declaracaoRecibo = QStringLiteral("Declaramos haver recebido de %1 as contas abaixo referidas:")
                             .arg(m_tipo == QLatin1String("P") ? empresa : eCli->text());
    imprime(2);
}

void TformContaCadastro::btnExtratoClick() { imprime(0); }

void TformContaCadastro::imprime(int modo)
{
    // The receipt passes through here as well, so the access right of the statement button governs
    // both.
    if (!TemAcesso(btnExtrato, kForm, QStringLiteral("BOTAO"), QStringLiteral("Imprimir Ficha Financeira ou Acordo"))) return;
    bool tudo = false;
    if (modo == 0) {
        const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Impressão do Conta Corrente:"), QStringLiteral("Imprimir Tudo"),
                                         QStringLiteral("Imprimir Seleção"));
        // Only the statement asks for its range; closing the question gives neither answer and
        // stops the print. A receipt takes the selection.
        if (r != 1 && r != 2) return;
        tudo = r == 1;
    }
    Trabalho t;
    t.tipo = m_tipo;
    t.modo = modo;
    t.situacao = m_situacao;
    t.idCliFor = m_idCliFor;
    perguntaHistorico(t);
    QList<const LinhaConta*> linhas;
    if (tudo)
        for (const LinhaConta& l : m_linhas) linhas << &l;
    else
        linhas = Selecao();
    for (const LinhaConta* l : linhas) {
        ContaImpressa c = DaLinha(*l, m_codNotaCredito);
        // Only an instalment marked as partly paid costs the extra query for its remainder.
        if (l->tipoPagamento.trimmed() == QLatin1String("P")) c.valorSaldo = saldoParcial(l->idConta);
        t.contas << c;
    }
    t.cab = cabecalhoEmpresa();
    t.cab.cliente = eCli->text().trimmed();
    t.cab.codigoCliente = codigoCliente(m_idCliFor);
    // Without negotiated charges the date stays invalid, and the 48-column statement falls back to
    // today.
    if (m_negociado) t.cab.dataCalculo = m_taxas.data;
    t.cab.declaracao = m_declaracaoRecibo;
    // The signer is the one who received the money: the supplier for payables, the company for
    // receivables.
    t.cab.assinante = m_tipo == QLatin1String("P") ? t.cab.cliente : t.cab.empresa;
    imprimeComprovante(this, t);
}

void TformContaCadastro::btnPromissoriaClick()
{
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Imprimir nota promissória:"), QStringLiteral("Valor Total"),
                                     QStringLiteral("Totais Selecionados"), QStringLiteral("Todas Parcelas*Parc.selecionadas"));
    // Four answers are possible, as the last caption carries two choices joined by an asterisk: 1
    // and 2 print one note for a total, 3 one for every listed instalment, 4 one for each selected
    // instalment.
    if (r < 1 || r > 4) return;
    DataSet* notas = dmCNT->cdsPromissoria;
    if (!notas->Active()) notas->Open();
    // The notes of an earlier print would otherwise come out again with the new ones. The data set
    // has to be open before it can be emptied.
    notas->EmptyDataSet();
    const QString empresa = TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa().trimmed() : QString();
    const QString endereco = TformgeImpressao::EnderecoEmpresa ? TformgeImpressao::EnderecoEmpresa().trimmed() : QString();
    QString cnpj;
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CNPJ FROM ECF_CONFIGURACAO"));
        if (q.next()) cnpj = q.value(0).toString().trimmed();
    }
    const QDate emissao = DataServidor();
    auto extenso = [](Currency v) { return ValorExtenso(v, QStringLiteral("Real"), QStringLiteral("Reais"), QStringLiteral("Centavo"), QStringLiteral("Centavos")); };
    // Adds one note to the data set. The issuer is read by its id, and if it is not found the note
    // is still added with name, document and address blank.
    auto nota = [&](int idCliFor, const QString& vencimento, const QString& numero, Currency valor) {
        QString nome, documento, rua;
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, PESSOA, CPFCNPJ, ENDERECO, NUMERORUA, BAIRRO, CIDADE FROM VW_CLIFORENDERECO "
                                                    "WHERE ID_CLIFOR = ?"),
                                     {idCliFor});
        if (q.next()) {
            nome = q.value(0).toString().trimmed();
            const QString doc = q.value(2).toString().trimmed();
            // Here PESSOA picks the mask, F for the CPF and anything else for the CNPJ, not the
            // length as in the page receipt.
            documento = FormataMascara(q.value(1).toString().trimmed() == QLatin1String("F") ? QStringLiteral("999.999.999-99;0;_")
                                                                                            : QStringLiteral("99.999.999/9999-99;0;_"),
                                       doc);
            QString logradouro = q.value(3).toString().trimmed();
            if (!q.value(4).toString().trimmed().isEmpty()) logradouro += QStringLiteral(", ") + q.value(4).toString().trimmed();
            const QString bairro = q.value(5).toString().trimmed();
            // Number and district bring their own separators, so a blank one leaves no gap: "Rua
            // A, 10 - Centro - Recife", or "Rua A - Recife" without both.
            rua = (logradouro + (bairro.isEmpty() ? QString() : QStringLiteral(" - ") + bairro) + QStringLiteral(" - ") + q.value(6).toString().trimmed())
                      .left(250);
        }
        // The fields must be set between Append and Post, since Post is what stores the record.
        notas->Append();
        auto poe = [&](const char* campo, const QString& v) { notas->FieldByName(QLatin1String(campo)).SetValue(v); };
        poe("VENCIMENTO1", vencimento);
        poe("VENCIMENTO2", vencimento);
        poe("NUMERO", numero);
        notas->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(valor);
        poe("VALOR1", extenso(valor));
        poe("DTEMISSAO", emissao.toString(QStringLiteral("dd/MM/yy")));
        poe("EMPRESA", empresa);
        poe("CGC", cnpj);
        poe("LOCALPAGAMENTO", endereco);
        poe("EMITENTE", nome);
        poe("CPFCGCCLI", documento);
        poe("ENDERECOCLI", rua);
        notas->Post();
    };
    // Each note is issued by the customer of its own row, so a list with several customers works.
    // With emBranco the due date and the number stay empty, to be filled in by hand.
    auto porParcela = [&](const QList<const LinhaConta*>& linhas, bool emBranco) {
        for (const LinhaConta* l : linhas)
            nota(l->idCliFor, emBranco ? QString() : DataExtenso(l->dtVencimento), emBranco ? QString() : l->duplicata, l->valor);
    };
    if (r == 4) {
        const QList<const LinhaConta*> sel = Selecao();
        if (sel.isEmpty()) {
            Dialogos::Mensagem(QStringLiteral("Não há parcelas selecionadas!"));
            return;
        }
        porParcela(sel, Dialogos::Confirma(QStringLiteral("Dt.Vencimento e Número em branco?")));
    } else if (r == 3) {
        QList<const LinhaConta*> todas;
        for (const LinhaConta& l : m_linhas) todas << &l;
        porParcela(todas, false);
    } else {
        // A total makes a single note, so it needs a single issuer, taken from the customer chosen
        // in the browser.
        if (eCli->text().trimmed().isEmpty()) {
            Dialogos::Mensagem(QStringLiteral("Na impressão da promissória pelo valor total, o cliente é obrigatório."));
            return;
        }
        // The open total of the list, or of the selection when two or more rows are selected.
        QList<const LinhaConta*> linhas = Selecao();
        if (linhas.size() < 2) {
            linhas.clear();
            for (const LinhaConta& l : m_linhas) linhas << &l;
        }
        // The note has no due date and a blank as its number, because it stands for several
        // instalments. Only the open part of the sum is used.
        nota(m_idCliFor, QString(), QStringLiteral(" "), SomaContas(linhas, m_taxas, m_codNotaCredito).aberto);
    }
    // No text goes to the window here: the notes were posted to cdsPromissoria above.
    mostraLinhas(this, {}, QStringLiteral("PRO"));
}

namespace {

// The receipt offered after a settlement: the settled instalments read again, with what each left open.
const bool reciboDaQuitacao = [] {
    // Runs once during program start, before main, and the constant exists just to trigger it. The
    // current hooks are read first and one member is replaced, so hooks registered by other units
    // survive. The database is not touched until the hook is called.
    GanchosContas::Ganchos g = GanchosContas::Atuais();
    g.recibo = [](const QList<int>& ids, const QString& declaracao) {
        const int notaCredito = PegaParametroInteiro(QStringLiteral("VE_NOTACREDITO"));
        FiltroContas f;
        f.contas = ids;
        // The instalments have just been settled, so the filter asks for all situations; one for
        // open accounts would miss them.
        f.situacao = 3;
        f.ordem = 4;
        // The first id decides the type for the whole receipt. value(0) gives 0 for an empty list,
        // and when no row is found the type falls back to receivables.
        QSqlQuery tipo = dmSYS->Executa(QStringLiteral("SELECT TIPO FROM CNT_CONTA WHERE ID_CONTA = ?"), {ids.value(0)});
        f.tipo = tipo.next() ? tipo.value(0).toString().trimmed() : QStringLiteral("R");
        const TaxasEncargo taxas = TaxasDosParametros(DataServidor());
        const QList<LinhaConta> linhas = CarregaContas(MontaComandoContas(f, notaCredito), taxas, taxas.data, notaCredito, 0);
        if (linhas.isEmpty()) return;
        Trabalho t;
        t.tipo = f.tipo;
        t.modo = 1;
        for (const LinhaConta& l : linhas) {
            ContaImpressa c = DaLinha(l, notaCredito);
            if (l.tipoPagamento.trimmed() == QLatin1String("P")) c.valorSaldo = saldoParcial(l.idConta);
            t.contas << c;
        }
        t.cab = cabecalhoEmpresa();
        // There is no browser to take the customer from, so the first row supplies it. The ids are
        // therefore expected to belong to one customer.
        t.cab.cliente = linhas.first().cliFor.trimmed();
        t.cab.codigoCliente = codigoCliente(linhas.first().idCliFor);
        t.cab.declaracao = declaracao;
        t.cab.assinante = t.tipo == QLatin1String("P") ? t.cab.cliente : t.cab.empresa;
        t.idCliFor = linhas.first().idCliFor;
        // Called without an owner window, since the hook can fire from any form.
        imprimeComprovante(nullptr, t);
    };
    GanchosContas::Define(std::move(g));
    return true;
}();

} // namespace
