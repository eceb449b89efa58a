// The cash book's printouts: the print panel and its counted amounts, the cash report of the
// account (page report or receipt-printer text), and the receipts of a transfer and of an
// employee's advance.
#include "finance/formCaixaMovimento.h"

#include "finance/ImpressaoContas.h"
#include "finance/RelatorioLivroCaixa.h"
#include "finance/RelatoriosCaixa.h"
#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formImpressaoCupom.h"
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/devices/PortaRecibo.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/Saida.h"
#include "platform/ui/Botoes.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Gathers the company heading anew for each printout, so a change in the source texts shows on the
// next print. Every text is trimmed, and a getter that is not set leaves its field empty.
RelatorioLivroCaixa::Empresa empresa()
{
    // The test on f comes first because calling an empty std::function throws
    // std::bad_function_call.
    auto texto = [](const std::function<QString()>& f) { return f ? f().trimmed() : QString(); };
    RelatorioLivroCaixa::Empresa e;
    e.nome = texto(TformgeImpressao::NomeEmpresa);
    e.endereco = texto(TformgeImpressao::EnderecoEmpresa);
    e.cidade = texto(TformgeImpressao::CidadeEmpresa);
    e.fone = texto(TformgeImpressao::TelefoneEmpresa);
    return e;
}

QDateEdit* campoDataRel(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QDateEdit(dono), nome);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    return e;
}

} // namespace

// Builds the print button, the two print panels (both start hidden) and the grid's context menu.
// The first item of raiz must already be in place, since it is dereferenced, and dbgMovimento must
// exist, since the menu is connected to it at the end.
void TformCaixaMovimento::criaImpressao(QVBoxLayout* raiz)
{
    btnImprimir = CriaBotao(this, "btnImprimir", QStringLiteral("Im&primir"), [this] { abreImpressao(); });
    btnImprimir->setToolTip(QStringLiteral("Imprimir Movimento da Conta\\Caixa"));
    MarcaBotoesDeDireito({btnImprimir});
    // Goes in ahead of the bar's last two items: in a bar of 10 items the index is 8, so the old
    // items 8 and 9 stay to its right. If the first item of raiz is not a QHBoxLayout, the button
    // is created but joins no layout.
    if (auto* barra = qobject_cast<QHBoxLayout*>(raiz->itemAt(0)->layout())) barra->insertWidget(barra->count() - 2, btnImprimir);

    pnImprimir = Nomeado(new QGroupBox(QStringLiteral("Imprimir"), this), "pnImprimir");
    pnImprimir->setMaximumWidth(720);
    auto* g = new QGridLayout(pnImprimir);
    eDtIniRel = campoDataRel(pnImprimir, "eDtIniRel");
    eDtFimRel = campoDataRel(pnImprimir, "eDtFimRel");
    g->addWidget(new QLabel(QStringLiteral("Período"), pnImprimir), 0, 0);
    g->addWidget(eDtIniRel, 0, 1);
    g->addWidget(eDtFimRel, 0, 2);
    cbCampo1 = Nomeado(new QComboBox(pnImprimir), "cbCampo1");
    cbCampo2 = Nomeado(new QComboBox(pnImprimir), "cbCampo2");
    // The first sort field offers only the first seven entries of CamposOrdem, the second offers
    // the whole list. The order of that list therefore decides what may lead the sort.
    cbCampo1->addItems(RelatorioLivroCaixa::CamposOrdem.mid(0, 7));
    cbCampo2->addItems(RelatorioLivroCaixa::CamposOrdem);
    auto* l1 = new QLabel(QStringLiteral("1º Campo"), pnImprimir);
    l1->setBuddy(cbCampo1);
    auto* l2 = new QLabel(QStringLiteral("2º Campo"), pnImprimir);
    l2->setBuddy(cbCampo2);
    g->addWidget(new QLabel(QStringLiteral("Ordenação"), pnImprimir), 1, 0);
    g->addWidget(l1, 1, 1);
    g->addWidget(cbCampo1, 1, 2);
    g->addWidget(l2, 2, 1);
    g->addWidget(cbCampo2, 2, 2);
    chkAssinatura = Nomeado(new QCheckBox(QStringLiteral("Sair Linha para Assinatura"), pnImprimir), "chkAssinatura");
    chkBobina = Nomeado(new QCheckBox(QStringLiteral("Imp.Bobina"), pnImprimir), "chkBobina");
    chkTotalizador = Nomeado(new QCheckBox(QStringLiteral("Exibir Totalizador"), pnImprimir), "chkTotalizador");
    g->addWidget(chkAssinatura, 3, 0);
    g->addWidget(chkBobina, 3, 1);
    g->addWidget(chkTotalizador, 3, 2);
    auto* b = new QHBoxLayout;
    b->addStretch();
    // With the totals ticked, this button prints nothing yet: it swaps the panel for the counted
    // amounts, whose own button does the printing. The period and options stay in the hidden
    // widgets and are read from there by imprimeCaixa.
    b->addWidget(CriaBotao(pnImprimir, "btnImprimirPainel", QStringLiteral("Im&primir"), [this] {
        if (chkTotalizador->isChecked()) {
            pnImprimir->hide();
            pnTotalizador->show();
            eContado[0]->setFocus();
            return;
        }
        imprimeCaixa();
    }));
    b->addWidget(CriaBotao(pnImprimir, "btnCancelarImprimir", QStringLiteral("&Cancelar"), [this] { fechaPaineis(); }));
    g->addLayout(b, 4, 0, 1, 3);
    pnImprimir->hide();
    raiz->addWidget(pnImprimir);

    pnTotalizador = Nomeado(new QGroupBox(QStringLiteral("Totalizador"), this), "pnTotalizador");
    pnTotalizador->setMaximumWidth(720);
    auto* t = new QGridLayout(pnTotalizador);
    // The position in this list is the index into eContado, and imprimeCaixa pairs the same index
    // with a field of the report's counted amounts. Reordering one without the other would print
    // amounts under the wrong heading.
    const char* const rotulos[] = {"Dinheiro", "Cheque à Vista", "Cheque Pré", "Ch.Devolvido", "Cartão", "Troco", "Boleto", "Vale", "Dólar"};
    for (int i = 0; i < 9; ++i) {
        eContado[i] = new QLineEdit(pnTotalizador);
        eContado[i]->setObjectName(QStringLiteral("eContado%1").arg(i));
        auto* r = new QLabel(QString::fromUtf8(rotulos[i]), pnTotalizador);
        r->setBuddy(eContado[i]);
        // Five rows to a column pair, label then field: index 6 (Cheque à Vista is 1, Boleto is 6)
        // lands in row 1, label in column 2 and field in column 3.
        t->addWidget(r, i % 5, (i / 5) * 2);
        t->addWidget(eContado[i], i % 5, (i / 5) * 2 + 1);
    }
    auto* bt = new QHBoxLayout;
    bt->addStretch();
    bt->addWidget(CriaBotao(pnTotalizador, "btnImprimirTotalizador", QStringLiteral("Im&primir"), [this] {
        pnTotalizador->hide();
        imprimeCaixa();
    }));
    bt->addWidget(CriaBotao(pnTotalizador, "btnCancelarTotalizador", QStringLiteral("&Cancelar"), [this] { fechaPaineis(); }));
    t->addLayout(bt, 5, 0, 1, 4);
    pnTotalizador->hide();
    raiz->addWidget(pnTotalizador);

    pmImprimir = new QMenu(this);
    pmImprimir->setObjectName(QStringLiteral("pmImprimir"));
    // The explicit this-> is needed: the local QAction of the same name hides the method inside
    // the lambda.
    QAction* comprovante = pmImprimir->addAction(QStringLiteral("Imprimir Comprovante"), this, [this] { ExecutaAcao([this] { this->comprovante(); }); });
    comprovante->setObjectName(QStringLiteral("ImprimirComprovante"));
    QAction* adiantamento = pmImprimir->addAction(QStringLiteral("Imprimir Adiantamento"), this, [this] { ExecutaAcao([this] { this->adiantamento(); }); });
    adiantamento->setObjectName(QStringLiteral("ImprimirAdiantamento"));
    dbgMovimento->setContextMenuPolicy(Qt::CustomContextMenu);
    // The advance entry is enabled anew at each opening, because the chosen account can change
    // between two clicks. The point arrives in viewport coordinates, as Qt does for scroll areas,
    // so it is the viewport that maps it to the screen.
    connect(dbgMovimento, &QWidget::customContextMenuRequested, this, [this, adiantamento](const QPoint& p) {
        adiantamento->setEnabled(contaAtual().tipo == 5);
        pmImprimir->popup(dbgMovimento->viewport()->mapToGlobal(p));
    });
}

// Opens the print panel with the book's own period as a starting point; changing it there leaves
// the book's filter alone. Without the button's right, or with no account chosen (codigo 0),
// nothing opens.
void TformCaixaMovimento::abreImpressao()
{
    if (!direito(btnImprimir) || !contaAtual().codigo) return;
    eDtIniRel->setDate(eDtIni->date());
    eDtFimRel->setDate(eDtFim->date());
    // The first sort field follows the kind of date the book is showing. On a combo that is not
    // editable, setCurrentText selects only an exact match, so these texts must equal entries of
    // CamposOrdem.
    cbCampo1->setCurrentText(lTipoData->text() == QLatin1String("Dt.Vencto") ? QStringLiteral("Dt.Vencto") : QStringLiteral("Dt.Movto"));
    cbCampo2->setCurrentText(QStringLiteral("Histórico"));
    // imprimeCaixa reads the counted amounts even when the totals are not ticked, so they are
    // emptied here lest an earlier count enter the next report.
    for (QLineEdit* e : eContado) e->clear();
    abrePainel(pnImprimir);
}

// Collects the options from the panels, closes them, then takes one of three ways out: the
// point-of-sale page, the receipt-printer text or the page preview. The state marks are the book
// window's, while the period is the print panel's.
void TformCaixaMovimento::imprimeCaixa()
{
    const Conta c = contaAtual();
    RelatorioLivroCaixa::Opcoes o;
    o.filtro.codCaixa = c.codigo;
    m_marcas.aplica(o.filtro);
    o.nomeCaixa = c.nome;
    o.inicio = eDtIniRel->date();
    o.fim = eDtFimRel->date();
    o.campo1 = cbCampo1->currentText();
    o.campo2 = cbCampo2->currentText();
    o.assinatura = chkAssinatura->isChecked();
    o.totalizador = chkTotalizador->isChecked();
    // Pointers into o.contados, in the order of the labels: eContado[5], Troco, fills
    // o.contados.troco.
    Currency* contados[] = {&o.contados.dinheiro, &o.contados.chequeVista, &o.contados.chequePre, &o.contados.chDevolvido, &o.contados.cartao,
                            &o.contados.troco,    &o.contados.boleto,      &o.contados.vale,      &o.contados.dolar};
    for (int i = 0; i < 9; ++i) *contados[i] = Currency::deTextoOuZero(eContado[i]->text());
    const bool bobina = chkBobina->isChecked();
    fechaPaineis();
    // Tested before the receipt-printer option, so for tipo 6 that tick has no effect.
    if (c.tipo == 6) {
        // A point-of-sale account prints its day by kind of movement instead.
        const RelatorioLivroCaixa::DadosPDV pdv = RelatorioLivroCaixa::PreparaPDV(o, sessao().IdUsuario);
        Relatorio::Saida::previa(RelatorioLivroCaixa::PaginaPDV(pdv, empresa()), pdv.legenda);
        return;
    }
    RelatorioLivroCaixa::Empresa e = empresa();
    if (bobina) {
        const QStringList texto = RelatorioLivroCaixa::Bobina(RelatorioLivroCaixa::Prepara(o), e);
        const QString porta = PegaParametroOuVazio(QStringLiteral("VE_PORTA_CUPOM")).Texto().trimmed();
        // Only a std::runtime_error is turned into a message naming the port; other exceptions
        // pass on to the caller. The panels are already closed by then, so another try starts from
        // the print button.
        try {
            ImpressaoContas::Envia(porta, texto);
        } catch (const std::runtime_error& erro) {
            Dialogos::MostraErro(QStringLiteral("Não foi possível imprimir em %1:\n%2").arg(porta, QString::fromUtf8(erro.what())));
        }
        return;
    }
    // The preview opens on page one while the period's rows are still read.
    Relatorio::Saida::previa(RelatorioLivroCaixa::DefinicaoPagina(o, e, QDateTime(DataServidor(), HoraServidor())), QStringLiteral("Relatório de Caixa"));
}

// Prints the slip of the current row, only when its tipo begins with S and its operation is a
// transfer; anything else gets the notice. A receipt port leads to the slip dialog, otherwise the
// two-copy report is shown.
void TformCaixaMovimento::comprovante()
{
    const LinhaLivro l = linhaAtual();
    if (!l.tipo.startsWith(QLatin1Char('S')) || l.operacao != OperacaoCaixa::Transferencia) {
        Dialogos::MostraAviso(QStringLiteral("Comprovante válido para \"saída por Transferência\" em dinheiro!"));
        return;
    }
    // The history is read by the movement's id; if the view returns no row, the slip goes on with
    // an empty history.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT HISTORICO FROM VW_CAIXAMOVIMENTOCOMPLETO WHERE ID_CAIXAMOVIMENTO = ?"), {l.id});
    const QString historico = q.next() ? q.value(0).toString().trimmed() : QString();
    if (PortaRecibo::existe()) {
        const QStringList uma = RelatorioLivroCaixa::LinhasComprovante(l, historico, 48);
        TformImpressaoCupom cupom(this);
        // Both copies go out as one text, parted by a line holding a single dot: a slip of 10
        // lines gives 21.
        cupom.Memo1->setPlainText((uma + QStringList{QStringLiteral(".")} + uma).join(QLatin1Char('\n')));
        Dialogos::Modal(cupom);
        return;
    }
    TformRelVideo video(this);
    video.Modo = QStringLiteral("P");
    video.Linhas = RelatorioLivroCaixa::ComprovanteDuasVias(l, historico, QDateTime(DataServidor(), HoraServidor()));
    Dialogos::Modal(video);
}

// Checks the account type again although the menu greys the entry out, and also needs a current
// row with a non-zero id. It returns without a message in either case.
void TformCaixaMovimento::adiantamento()
{
    const Conta c = contaAtual();
    const LinhaLivro l = linhaAtual();
    if (c.tipo != 5 || !l.id) return;
    RelatoriosCaixa::MostraArquivo(this, RelatorioLivroCaixa::ReciboAdiantamento(empresa().nome, c.nome, l.dtMovimento, l.valor), QStringLiteral("I80+"));
}
