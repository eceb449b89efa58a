/*
 * Shows the history behind one instalment in one of two grids: the chain of partial settlements,
 * or the accounts linked to a group or credit note. The constructor picks the mode from Abertura,
 * loads m_linhas once and then chooses which of two button bars fits. The buttons work on that
 * list: cost-centre split of the selected row, printed previews, or the DOCCOB file. Grid items
 * hold their index in m_linhas, which ties a selected row to its record.
 */
#include "finance/formContaParcialHistorico.h"

#include "finance/CadastrosFinanceiros.h"
#include "finance/Doccob.h"
#include "finance/GradeOrdenavel.h"
#include "finance/ImpressaoHistorico.h"
#include "finance/dmCNT.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "platform/core/RegistroFixo.h"
#include "platform/report/Saida.h"
#include "platform/ui/Dialogos.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// Auto-default is switched off so that Enter elsewhere in the dialog doesn't click one of these
// buttons.
QPushButton* botao(QWidget* dono, const char* nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, dono);
    b->setObjectName(QString::fromLatin1(nome));
    b->setAutoDefault(false);
    return b;
}

// The company's CNPJ as the main window holds it (the emitter row of the fiscal set-up).
QString cnpjEmpresa()
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CNPJ FROM ECF_CONFIGURACAO"));
    // With no set-up row the result is an empty string.
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

} // namespace

TformContaParcialHistorico::TformContaParcialHistorico(QWidget* owner, const Abertura& abertura) : QDialog(owner), m_abertura(abertura)
{
    setObjectName(QStringLiteral("formContaParcialHistorico"));
    // The title also steers behaviour: the test for the transport bar further down looks for
    // "Parciais" in it. The fallback title contains that word, so an opening without a title gets
    // the standard bar.
    setWindowTitle(abertura.titulo.isEmpty() ? QStringLiteral("Histórico de Contas Parciais ") : abertura.titulo);
    auto* raiz = new QVBoxLayout(this);
    dbgHistorico = new QTableWidget(this);
    dbgHistorico->setObjectName(QStringLiteral("dbgHistorico"));
    PreparaGradeOrdenavel(dbgHistorico, {QStringLiteral("Nº"), QStringLiteral("Caixa"), QStringLiteral("Vencimento"), QStringLiteral("Pagamento"),
                                         QStringLiteral("Valor"), QStringLiteral("Total"), QStringLiteral("Pago")});
    dbgAcordo = new QTableWidget(this);
    dbgAcordo->setObjectName(QStringLiteral("dbgAcordo"));
    PreparaGradeOrdenavel(dbgAcordo, {QStringLiteral("Nº"), QStringLiteral("Tipo"), QStringLiteral("Documento"), QStringLiteral("Duplicata"),
                                      QStringLiteral("Vencimento"), QStringLiteral("Lançamento"), QStringLiteral("Valor")});
    // Both grids are built alike and placed in the same layout; the mode chosen below hides one of
    // them.
    for (QTableWidget* g : {dbgHistorico, dbgAcordo}) {
        g->horizontalHeaderItem(0)->setForeground(Qt::red);
        g->verticalHeader()->hide();
        raiz->addWidget(g, 1);
    }
    pnTransporte = new QWidget(this);
    pnTransporte->setObjectName(QStringLiteral("pnTransporte"));
    auto* lt = new QHBoxLayout(pnTransporte);
    btnGerarArquivo = botao(pnTransporte, "btnGerarArquivo", QStringLiteral("Gerar arquivo"));
    btnImprimirConhecimentos = botao(pnTransporte, "btnImprimirConhecimentos", QStringLiteral("&Imprimir"));
    btnRetirar = botao(pnTransporte, "btnRetirar", QStringLiteral("Retirar do agrupamento"));
    lt->addWidget(btnGerarArquivo);
    lt->addWidget(btnImprimirConhecimentos);
    lt->addStretch();
    lt->addWidget(btnRetirar);
    raiz->addWidget(pnTransporte);
    pnPadrao = new QWidget(this);
    pnPadrao->setObjectName(QStringLiteral("pnPadrao"));
    auto* lp = new QHBoxLayout(pnPadrao);
    btnCCusto = botao(pnPadrao, "btnCCusto", QStringLiteral("C.Custo"));
    btnImprimir = botao(pnPadrao, "btnImprimir", QStringLiteral("&Imprimir"));
    lp->addWidget(btnCCusto);
    lp->addWidget(btnImprimir);
    lp->addStretch();
    raiz->addWidget(pnPadrao);
    connect(btnGerarArquivo, &QPushButton::clicked, this, [this] { btnGerarArquivoClick(); });
    connect(btnCCusto, &QPushButton::clicked, this, [this] { btnCCustoClick(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnImprimirConhecimentos, &QPushButton::clicked, this, [this] { btnImprimirConhecimentosClick(); });

    // A group id wins, and a missing original id also means linked accounts. With group 0 and
    // original 57 the chain of 57 is loaded; with both at 0 the linked query runs with group 0 and
    // the credit note code.
    const bool vinculadas = abertura.idAcordoDuplicata > 0 || abertura.idContaOriginal <= 0;
    m_linhas = vinculadas ? ContasVinculadas(abertura.idAcordoDuplicata, abertura.codNotaCredito) : CadeiaParcial(abertura.idContaOriginal);
    // Must come before preenche, which finds the grid to fill by asking which one is visible.
    dbgHistorico->setVisible(!vinculadas);
    dbgAcordo->setVisible(vinculadas);
    preenche();
    // A freight carrier's grouping of receivables gets the shipper's file.
    const bool transporte = PegaRamoAtividade().toUpper().contains(QStringLiteral("TRANSPORTE")) && vinculadas
                            && !windowTitle().contains(QStringLiteral("Parciais")) && (m_linhas.isEmpty() || m_linhas.first().tipo != QLatin1String("P"));
    // Exactly one bar is shown. An empty list can still get the transport bar, since only a first
    // row of type P rules it out.
    pnTransporte->setVisible(transporte);
    pnPadrao->setVisible(!transporte);
    resize(678, transporte ? 400 : 360);
}

// Fills the grid of the current mode from m_linhas, with the columns in the order of the headers
// set in the constructor.
void TformContaParcialHistorico::preenche()
{
    // The constructor calls this before the dialog is on screen, when isVisible is false for both
    // grids; isVisibleTo tells which one will appear.
    QTableWidget* g = dbgAcordo->isVisibleTo(this) ? dbgAcordo : dbgHistorico;
    g->setRowCount(int(m_linhas.size()));
    for (int r = 0; r < m_linhas.size(); ++r) {
        const LinhaHistorico& l = m_linhas[r];
        // Rows are numbered from 1 with at least two digits: index 0 gives "01º", index 99 gives
        // "100º".
        const QString numero = QString::number(r + 1).rightJustified(2, QLatin1Char('0')) + QStringLiteral("º");
        // Each pair is the text shown and the raw value for ItemOrdenavel. The number column
        // passes the index, because as text "100º" would come before "99º".
        QList<std::pair<QString, QVariant>> celulas;
        // Total and paid stay blank until the row has a payment date, though their raw values are
        // still handed over.
        if (g == dbgHistorico)
            celulas = {{numero, r},
                       {l.caixa, l.caixa},
                       {textoData(l.vencimento), l.vencimento},
                       {textoData(l.pagamento), l.pagamento},
                       {l.valor.formatado(2, true), l.valor.toDouble()},
                       {l.pagamento.isValid() ? l.total.formatado(2, true) : QString(), l.total.toDouble()},
                       {l.pagamento.isValid() ? l.pago.formatado(2, true) : QString(), l.pago.toDouble()}};
        else
            celulas = {{numero, r},
                       {l.tipo, l.tipo},
                       {l.documento, l.documento},
                       {l.duplicata, l.duplicata},
                       {textoData(l.vencimento), l.vencimento},
                       {textoData(l.lancamento), l.lancamento},
                       {l.valor.formatado(2, true), l.valor.toDouble()}};
        for (int k = 0; k < celulas.size(); ++k) {
            auto* item = new ItemOrdenavel(celulas[k].first, celulas[k].second);
            // Keeps the index in m_linhas, so btnCCustoClick finds the right record after the rows
            // change order.
            item->setData(Qt::UserRole, r);
            if (k == 0) item->setForeground(Qt::red);
            g->setItem(r, k, item);
        }
    }
    if (!m_linhas.isEmpty()) g->setCurrentCell(0, 1);
}

// Opens the cost-centre split of the selected row. Without a current row it does nothing.
void TformContaParcialHistorico::btnCCustoClick()
{
    // The dialog is on screen by the time a button is clicked, so plain isVisible is enough here.
    QTableWidget* g = dbgAcordo->isVisible() ? dbgAcordo : dbgHistorico;
    const int linha = g->currentRow();
    if (linha < 0 || !g->item(linha, 0)) return;
    const int idConta = m_linhas[g->item(linha, 0)->data(Qt::UserRole).toInt()].idConta;
    DataSet* ds = dmCNT->cdsEditaPCCC;
    // The dataset belongs to dmCNT and may still be open for another account; it is closed first
    // so that Open reads with the new ID, and closed again once the grid window returns.
    ds->Close();
    ds->setParametro(QStringLiteral("ID"), idConta);
    ds->Open();
    CadastrosFinanceiros::AbreGrade(QStringLiteral("Centro de Custo por Conta"), ds);
    ds->Close();
    g->setFocus();
}

// Writes the collection file in three stages: confirm, gather the bill of lading of every row,
// then build and save. Stopping in the first two leaves the disk untouched.
void TformContaParcialHistorico::btnGerarArquivoClick()
{
    const ParametrosLidos p({QStringLiteral("LO_PASTA"), QStringLiteral("LO_CP_REMETENTE"), QStringLiteral("LO_CP_DESTINATARIO"),
                             QStringLiteral("LO_RAZAOSOCIAL"), QStringLiteral("LO_FILIAL_EMISSORA"), QStringLiteral("LO_NOME_BANCO"),
                             QStringLiteral("LO_AGENCIA"), QStringLiteral("LO_DIG_AGENCIA"), QStringLiteral("LO_CC"), QStringLiteral("LO_DIG_CC"),
                             QStringLiteral("LO_SERIE_CTE"), QStringLiteral("TR_PED_DESC_CTE")});
    const QString pasta = p[QStringLiteral("LO_PASTA")].Texto().trimmed();
    if (!Dialogos::Confirma(QStringLiteral("Gerar Lote de Envio?"))) return;
    // Every bill of lading is read before anything is written: one that is missing writes no file.
    QList<Conhecimento> conhecimentos;
    const FonteFreteDoccob::Fonte& fonte = FonteFreteDoccob::Atual();
    for (const LinhaHistorico& l : m_linhas) {
        const int frete = CodigoFreteConta(l.idLivre);
        // No freight code, no registered source and no answer from the source all end as an empty
        // optional, so one test below covers the three cases.
        std::optional<Conhecimento> k = frete > 0 && fonte ? fonte(frete) : std::nullopt;
        if (!k) {
            Dialogos::MostraAviso(QStringLiteral("A conta %1 não tem conhecimento de frete vinculado!\n\nO arquivo não foi gerado.").arg(l.duplicata));
            return;
        }
        conhecimentos << *k;
    }
    EmissorDoccob e;
    e.remetente = p[QStringLiteral("LO_CP_REMETENTE")].Texto().trimmed();
    e.destinatario = p[QStringLiteral("LO_CP_DESTINATARIO")].Texto().trimmed();
    e.razaoSocial = p[QStringLiteral("LO_RAZAOSOCIAL")].Texto().trimmed();
    e.filial = p[QStringLiteral("LO_FILIAL_EMISSORA")].Texto().trimmed();
    e.nomeBanco = p[QStringLiteral("LO_NOME_BANCO")].Texto().trimmed();
    e.agencia = p[QStringLiteral("LO_AGENCIA")].Texto().trimmed();
    e.digitoAgencia = p[QStringLiteral("LO_DIG_AGENCIA")].Texto().trimmed();
    e.contaCorrente = p[QStringLiteral("LO_CC")].Texto().trimmed();
    e.digitoConta = p[QStringLiteral("LO_DIG_CC")].Texto().trimmed();
    e.serieCte = p[QStringLiteral("LO_SERIE_CTE")].Texto().trimmed();
    // Unlike the text parameters around it, this one is read as an on/off switch.
    e.pedagioEDescarga = p[QStringLiteral("TR_PED_DESC_CTE")].Ligado();
    e.cnpj = cnpjEmpresa();
    CobrancaDoccob c;
    // Number, dates and amount come from the grouping instalment the window was opened for, not
    // from a sum over the rows.
    c.duplicata = m_abertura.conta.duplicata;
    c.emissao = m_abertura.conta.dtEmissao;
    c.vencimento = m_abertura.conta.dtVencimento;
    c.valor = m_abertura.conta.valor;
    // Building the lines and saving them share one handler, so a failure in either is reported as
    // a file not generated and the success message is skipped.
    try {
        GravaDoccob(pasta, LinhasDoccob(e, c, conhecimentos, MomentoServidor()));
    } catch (const std::exception& ex) {
        Dialogos::MostraErro(QStringLiteral("O arquivo não foi gerado:\n") + QString::fromUtf8(ex.what()));
        return;
    }
    Dialogos::Mensagem(QStringLiteral("Arquivos gerado com Sucesso!\n\nCaminho: ") + pasta);
}

// The last argument tells the report which kind of rows m_linhas holds, taken from the grid on
// screen.
void TformContaParcialHistorico::btnImprimirClick()
{
    Relatorio::Saida::previa(ImpressaoHistorico::Detalhamento(m_abertura.conta.cliFor, m_linhas, dbgAcordo->isVisible()),
                             QStringLiteral("Detalhamento"));
}

// Previews the bills of lading. Unlike the file, a row without one doesn't stop the job: it is
// just left out of the map passed to the report.
void TformContaParcialHistorico::btnImprimirConhecimentosClick()
{
    // Keyed by freight code, so instalments that share a freight share one entry.
    QHash<int, Conhecimento> fretes;
    const FonteFreteDoccob::Fonte& fonte = FonteFreteDoccob::Atual();
    for (const LinhaHistorico& l : m_linhas) {
        const int frete = CodigoFreteConta(l.idLivre);
        if (frete <= 0 || !fonte) continue;
        if (std::optional<Conhecimento> k = fonte(frete)) fretes.insert(frete, *k);
    }
    Relatorio::Saida::previa(ImpressaoHistorico::Conhecimentos(m_abertura.conta.cliFor, m_linhas, fretes), QStringLiteral("Conhecimentos"));
}

// F9 opens the calculator through the main menu's own action; other keys keep the normal dialog
// behaviour.
void TformContaParcialHistorico::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F9) {
        MenuPrincipal::Executa(QStringLiteral("Calculadora1"));
        return;
    }
    QDialog::keyPressEvent(e);
}
