/*
 * Builds the occupational-medicine report windows and turns their filters into previews or printer
 * text. A constructor creates the controls and connects the print button to Imprimir, which reads
 * the controls, gets rows from RelatoriosMedicina and passes them to ImpressaoMedicina for a
 * definition that previaMedicina shows. The e-mail window has no filters and only asks for
 * confirmation, while the delivery protocol works on text lines and can also preview labels.
 * Choices travel as combo positions that are compared, cast to enums or used as array indexes, so
 * the order of the items in a constructor must match the code in Imprimir.
 */
#include "verticals/occupational/formMedTrabRelatorios.h"

#include "framework/dmSYS.h"
#include "framework/Parametros.h"
#include "framework/formRelVideo.h"
#include "platform/core/Codificacao.h"
#include "platform/devices/Portas.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "registers/clientes/BuscaCliFor.h"
#include "registers/clientes/RelacaoCliFor.h"
#include "verticals/occupational/ImpressaoMedicina.h"
#include "verticals/occupational/RelatoriosMedicina.h"
#include "verticals/support/JanelasSuporte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QTimer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Both ends of a period are built by this helper and start from DataServidor(), so a window left
// as it opens normally covers a single day.
QDateEdit* dataRelMedicina(QWidget* dono, const char* nome)
{
    auto* d = Nomeado(new QDateEdit(DataServidor(), dono), nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

// The definition's own title also becomes the title of the preview, so a caller has nothing else
// to supply.
void previaMedicina(const Relatorio::Definicao& d) { Relatorio::Saida::previa(Relatorio::diagrama(d), d.titulo); }

// The date boxes are created earlier with the dialog as parent. Adding them to this row's layout
// reparents them to the row, which then owns them, and the caller keeps using its pointers.
QWidget* periodoRelMedicina(QWidget* dono, QDateEdit* a, QDateEdit* b)
{
    auto* w = new QWidget(dono);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(a);
    l->addWidget(new QLabel(QStringLiteral("à"), w));
    l->addWidget(b);
    l->addStretch();
    return w;
}

// An employee box of the reports: while it has the focus it lists the active employees (and the
// one chosen), so a dismissed one is not picked by mistake, unless "Exibir demitidos" was pressed
// for it; without the focus it lists every one. Delete or Backspace empties it.
class FiltroFuncionarioMedicina : public QObject {
public:
    // The filter is a child of the box it watches, so it is deleted with it and needs no other
    // owner. The first fill lists everyone because the box does not have the focus yet.
    FiltroFuncionarioMedicina(QComboBox* caixa) : QObject(caixa), m_caixa(caixa)
    {
        caixa->installEventFilter(this);
        preenche(true);
    }
    // The flag has to be set before the focus moves, because setFocus leads to FocusIn and that
    // handler fills the list from m_demitidos. A box that already has the focus gets no such
    // event, so it is refilled directly.
    void mostraDemitidos()
    {
        m_demitidos = true;
        if (m_caixa->hasFocus())
            preenche(true);
        else
            m_caixa->setFocus(Qt::OtherFocusReason);
    }

protected:
    // Focus events are only observed and still reach the box, as the function returns false for
    // them. Delete and Backspace are the exception and are consumed here.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != m_caixa) return false;
        switch (e->type()) {
        case QEvent::FocusIn:
            // Opening the drop-down moves the focus to the popup and back. Those moves are
            // ignored, otherwise the list would be rebuilt while the user is choosing from it.
            if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) preenche(m_demitidos);
            break;
        case QEvent::FocusOut:
            if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
                // The permission to see dismissed employees lasts for one stay in the box. After
                // leaving, the next entry lists the active ones again until the button is pressed
                // once more.
                m_demitidos = false;
                preenche(true);
            }
            break;
        case QEvent::KeyPress: {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Delete || k == Qt::Key_Backspace) {
                // Position 0 is taken as the empty choice. Signals are not blocked here, unlike in
                // preenche, so anything connected to the box learns that the choice was cleared.
                m_caixa->setCurrentIndex(0);
                return true;
            }
            break;
        }
        default: break;
        }
        return false;
    }

private:
    // Refills the box around its current choice. The chosen id is read before the call and passed
    // along so the selection can be kept, and an empty box yields 0. The blocker silences the
    // box's signals until the function returns, so a refill does not look like a choice by the
    // user.
    void preenche(bool todos)
    {
        const QSignalBlocker quieto(m_caixa);
        PreencheFuncionarios(m_caixa, m_caixa->currentData().toInt(), todos);
    }
    QComboBox* m_caixa;
    // True from a press of "Exibir demitidos" until the focus leaves the box for anything but its
    // own popup.
    bool m_demitidos = false;
};

// The employee box `nome` with its "Exibir demitidos" button (named "sbDemitidos" + the box's name
// without its "cb"), as one row of the form.
QWidget* caixaFuncionarioMedicina(QWidget* dono, const char* nome, QComboBox*& caixa)
{
    // The box is handed back through the reference parameter, because the form needs it to read
    // the chosen id while the returned widget is only the row to place in the layout.
    auto* w = new QWidget(dono);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    caixa = Nomeado(new QComboBox(w), nome);
    caixa->setMinimumWidth(220);
    auto* filtro = new FiltroFuncionarioMedicina(caixa);
    auto* b = new QPushButton(QStringLiteral("Exibir demitidos"), w);
    // mid(2) drops the two letters of the prefix: "cbVendedor" gives "sbDemitidosVendedor". A box
    // name must therefore begin with a two-letter prefix.
    b->setObjectName(QStringLiteral("sbDemitidos") + QString::fromLatin1(nome).mid(2));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press this
    // one instead of moving through the form.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, filtro, [filtro] { filtro->mostraDemitidos(); });
    l->addWidget(caixa, 1);
    l->addWidget(b);
    return w;
}

} // namespace

// --- "Comissão" ---------------------------------------------------------------------------------

TformMedTrabRelComissao::TformMedTrabRelComissao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formMedTrabRelComissao"));
    setWindowTitle(QStringLiteral("Comissão"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbTipo = Nomeado(new QComboBox(this), "cbTipo");
    // Imprimir recognises these by position: 1 is Supervisor, 2 is Técnico and anything else is
    // Vendedor.
    cbTipo->addItems({QStringLiteral("Vendedor"), QStringLiteral("Supervisor"), QStringLiteral("Técnico")});
    f->addRow(QStringLiteral("Tipo de Comissão"), cbTipo);
    f->addRow(QStringLiteral("Funcionário"), caixaFuncionarioMedicina(this, "cbFuncionario", cbFuncionario));
    dtInicial = dataRelMedicina(this, "dtInicial");
    dtFinal = dataRelMedicina(this, "dtFinal");
    f->addRow(QStringLiteral("Data de Pagamento entre"), periodoRelMedicina(this, dtInicial, dtFinal));
    cbOrdem = Nomeado(new QComboBox(this), "cbOrdem");
    cbOrdem->addItems({QStringLiteral("Data de Pagamento"), QStringLiteral("Número do Contrato"), QStringLiteral("Nome do Cliente")});
    f->addRow(QStringLiteral("Ordem"), cbOrdem);
    chkMudaPagina = Nomeado(new QCheckBox(QStringLiteral("Mudar de página quando mudar Funcionário"), this), "chkMudaPagina");
    f->addRow(chkMudaPagina);
    l->addLayout(f);
    BotoesImpressao(this, l, btnImprimir, btnFechar, [this] { Imprimir(); });

    EnterComoTab(this);
    resize(460, 260);
}

// Turns the two combos into enum values by position, with Vendedor and Pagamento as the fallback
// for position 0 and for no selection. An employee box without a choice sends 0 as the id.
void TformMedTrabRelComissao::Imprimir()
{
    using namespace RelatoriosMedicina;
    const Papel papel = cbTipo->currentIndex() == 1 ? Papel::Supervisor : cbTipo->currentIndex() == 2 ? Papel::Tecnico : Papel::Vendedor;
    const OrdemComissao ordem = cbOrdem->currentIndex() == 1   ? OrdemComissao::Contrato
                                : cbOrdem->currentIndex() == 2 ? OrdemComissao::Cliente
                                                               : OrdemComissao::Pagamento;
    const QList<LinhaComissao> linhas = Comissao(papel, cbFuncionario->currentData().toInt(), dtInicial->date(), dtFinal->date(), ordem);
    // An empty result ends here with a message, so the preview opens only when there is at least
    // one line.
    if (linhas.isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Não existem dados para as opções!"));
        return;
    }
    // Parallel to the items of cbOrdem. The texts are read as Latin-1, so they stay without
    // accents. The index is clamped when used, which turns -1, no selection, into the first text.
    static const char* const ordens[] = {"DATA DE PAGAMENTO", "NUMERO DO CONTRATO", "NOME DO CLIENTE"};
    const QString periodo = QStringLiteral("Periodo: ") + dtInicial->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" a ") +
                            dtFinal->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("  -  Ordem: ") +
                            QString::fromLatin1(ordens[qBound(0, cbOrdem->currentIndex(), 2)]);
    previaMedicina(ImpressaoMedicina::Comissao(linhas, periodo, chkMudaPagina->isChecked()));
}

// --- "Relação de Exames" ------------------------------------------------------------------------

TformMedTrabRelExames::TformMedTrabRelExames(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formMedTrabRelExames"));
    setWindowTitle(QStringLiteral("Relação de Exames"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edtCliente = Nomeado(new QLineEdit(this), "edtCliente");
    f->addRow(QStringLiteral("Cliente"), edtCliente);
    cbData = Nomeado(new QComboBox(this), "cbData");
    cbData->addItems({QStringLiteral("Data de Emissão"), QStringLiteral("Data de Vencimento"), QStringLiteral("Data de Pagamento")});
    f->addRow(QStringLiteral("Data"), cbData);
    dtInicial = dataRelMedicina(this, "dtInicial");
    dtFinal = dataRelMedicina(this, "dtFinal");
    f->addRow(QStringLiteral("Dt.Inicial"), periodoRelMedicina(this, dtInicial, dtFinal));
    cbTipo = Nomeado(new QComboBox(this), "cbTipo");
    cbTipo->addItems({QStringLiteral("Resumo"), QStringLiteral("Detalhado")});
    // Position 1 is the detailed report, the one Imprimir tests for, and it is the starting
    // choice.
    cbTipo->setCurrentIndex(1);
    f->addRow(QStringLiteral("Tipo de Relatório"), cbTipo);
    chkPorGrupo = Nomeado(new QCheckBox(QStringLiteral("Totalizar por Grupo"), this), "chkPorGrupo");
    chkPorGrupo->setChecked(true);
    chkSaltaPagina = Nomeado(new QCheckBox(QStringLiteral("Saltar página após cada cliente"), this), "chkSaltaPagina");
    chkLogomarca = Nomeado(new QCheckBox(QStringLiteral("Sair Logomarca"), this), "chkLogomarca");
    f->addRow(chkPorGrupo);
    f->addRow(chkSaltaPagina);
    f->addRow(chkLogomarca);
    l->addLayout(f);
    BotoesImpressao(this, l, btnImprimir, btnFechar, [this] { Imprimir(); });
    // Resolves the typed text to a customer id in m_cliente, which is what Imprimir uses; the text
    // itself is never passed to the report. The signal comes on Enter and on loss of focus, so the
    // handler has to cope with being called again for the same text.
    connect(edtCliente, &QLineEdit::editingFinished, this, [this] {
        ExecutaAcao([this] {
            // This test comes before the isModified check so that an emptied box always drops the
            // previous customer and returns the filter to 0.
            if (edtCliente->text().trimmed().isEmpty()) {
                m_cliente = 0;
                return;
            }
            // Only text edited by the user is searched. setText clears the modified mark, so the
            // registered name written below does not start a new search when the focus leaves.
            if (!edtCliente->isModified()) return;
            // Cleared before the search: if the search takes the focus away, the editingFinished
            // that follows finds nothing modified and returns.
            edtCliente->setModified(false);
            m_cliente = AchaCliFor(edtCliente->text().trimmed(), QStringLiteral("C"));
            if (m_cliente <= 0) {
                // Zero or a negative id is stored as plain 0, so the id of an earlier customer
                // does not stay behind, and the focus goes back to the box for another try.
                m_cliente = 0;
                edtCliente->setFocus();
                return;
            }
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {m_cliente});
            if (q.next()) edtCliente->setText(q.value(0).toString().trimmed());
        });
    });

    EnterComoTab(this);
    resize(460, 300);
}

// Each report takes its data from RelatoriosMedicina and its layout from the function of the same
// name in ImpressaoMedicina. The unqualified inner calls resolve to the data side through the
// using directive.
void TformMedTrabRelExames::Imprimir()
{
    using namespace RelatoriosMedicina;
    const DataExame data = cbData->currentIndex() == 1 ? DataExame::Vencimento : cbData->currentIndex() == 2 ? DataExame::Pagamento : DataExame::Emissao;
    // Must follow the order of cbData, since the combo position picks the text for the heading
    // just as it picks the enum value above.
    static const char* const nomes[] = {"EMISSAO", "VENCIMENTO", "PAGAMENTO"};
    const QString periodo = QString::fromLatin1(nomes[qBound(0, cbData->currentIndex(), 2)]) + QStringLiteral(": ") +
                            dtInicial->date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" à ") +
                            dtFinal->date().toString(QStringLiteral("dd/MM/yyyy"));
    // The detailed report uses the page-break option and ignores the grouping one; the summary
    // below does the opposite.
    if (cbTipo->currentIndex() == 1) {
        previaMedicina(ImpressaoMedicina::ExamesDetalhados(ExamesDetalhados(m_cliente, data, dtInicial->date(), dtFinal->date()),
                                                           QStringLiteral(" Relatório de Exames - DT.") + periodo, chkSaltaPagina->isChecked(),
                                                           chkLogomarca->isChecked()));
        return;
    }
    // The grouping option goes to both calls, because the query and the layout have to agree on
    // whether the rows are summed per group.
    previaMedicina(ImpressaoMedicina::ResumoExames(ResumoExames(m_cliente, data, dtInicial->date(), dtFinal->date(), chkPorGrupo->isChecked()),
                                                   QStringLiteral(" Resumo de Exames - DT.") + periodo, chkPorGrupo->isChecked(),
                                                   chkLogomarca->isChecked()));
}

// --- "Relação de Contratos" ---------------------------------------------------------------------


TformMedTrabRelContratos::TformMedTrabRelContratos(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formMedTrabRelContratos"));
    setWindowTitle(QStringLiteral("Relação de Contratos"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbPlano = Nomeado(new QComboBox(this), "cbPlano");
    // The blank entry carries id 0 and is the initial choice, so an untouched box sends 0 as the
    // plan.
    cbPlano->addItem(QString(), 0);
    {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPLANO, NOME FROM TRB_PLANO ORDER BY NOME"));
        while (q.next()) cbPlano->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    }
    f->addRow(QStringLiteral("Tipo de Plano"), cbPlano);
    // Each tuple holds the address of a member pointer, because the helper creates the box and the
    // member has to receive it. The labels are decoded as UTF-8 for the accent in "Implantação".
    for (auto [caixa, nome, rotulo] : {std::tuple{&cbVendedor, "cbVendedor", "Vendedor"}, std::tuple{&cbEngenheiro, "cbEngenheiro", "Engenheiro"},
                                      std::tuple{&cbLevantamento, "cbLevantamento", "Func.Levantamento"},
                                      std::tuple{&cbImplantacao, "cbImplantacao", "Func.Implantação"}}) {
        f->addRow(QString::fromUtf8(rotulo), caixaFuncionarioMedicina(this, nome, *caixa));
    }
    chkFiltrar = Nomeado(new QCheckBox(QStringLiteral("Filtrar"), this), "chkFiltrar");
    f->addRow(QStringLiteral("Tipo de Contrato"), chkFiltrar);
    cbTipoData = Nomeado(new QComboBox(this), "cbTipoData");
    cbTipoData->addItems({QStringLiteral("Início Contrato"), QStringLiteral("Final Contrato"), QStringLiteral("Reajuste")});
    // The starting date type is Reajuste, although the three date controls stay disabled until
    // chkFiltrar is checked.
    cbTipoData->setCurrentIndex(2);
    f->addRow(QStringLiteral("Tipo de Data"), cbTipoData);
    dtInicial = dataRelMedicina(this, "dtInicial");
    dtFinal = dataRelMedicina(this, "dtFinal");
    f->addRow(QStringLiteral("Dt.Inicial"), periodoRelMedicina(this, dtInicial, dtFinal));
    // The toggled signal is sent only when the check changes, so the state that matches the
    // unchecked box has to be set by hand here.
    for (QWidget* w : {static_cast<QWidget*>(cbTipoData), static_cast<QWidget*>(dtInicial), static_cast<QWidget*>(dtFinal)}) w->setEnabled(false);
    connect(chkFiltrar, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : {static_cast<QWidget*>(cbTipoData), static_cast<QWidget*>(dtInicial), static_cast<QWidget*>(dtFinal)}) w->setEnabled(on);
    });
    cbAgrupamento = Nomeado(new QComboBox(this), "cbAgrupamento");
    // The position is cast to Agrupamento in Imprimir and clamped to 0..5. A new entry needs the
    // matching enum value and a higher upper bound there.
    cbAgrupamento->addItems({QStringLiteral("Não Agrupar"), QStringLiteral("Por Plano"), QStringLiteral("Por Vendedor"), QStringLiteral("Por Engenheiro"),
                             QStringLiteral("Func.Implantação"), QStringLiteral("Func.Levantamento")});
    f->addRow(QStringLiteral("Agrupamento"), cbAgrupamento);
    cbOrdem = Nomeado(new QComboBox(this), "cbOrdem");
    // These five positions are cast to OrdemContrato in the same way, with 0..4 as the range.
    cbOrdem->addItems({QStringLiteral("Nº Contrato"), QStringLiteral("Nome Cliente"), QStringLiteral("Dt.Reajuste"), QStringLiteral("Dt.Início Contrato"),
                       QStringLiteral("Dt.Final Contrato")});
    f->addRow(QStringLiteral("Ordem"), cbOrdem);
    cbColuna1 = Nomeado(new QComboBox(this), "cbColuna1");
    cbColuna2 = Nomeado(new QComboBox(this), "cbColuna2");
    for (QComboBox* c : {cbColuna1, cbColuna2})
        c->addItems({QStringLiteral("Vendedor"), QStringLiteral("Engenheiro"), QStringLiteral("Func.Levant."), QStringLiteral("Implantador")});
    // The second column starts at Engenheiro, so the two columns differ by default. Both share one
    // list and nothing stops the user from choosing the same entry twice.
    cbColuna2->setCurrentIndex(1);
    f->addRow(QStringLiteral("1ª Coluna Relatório"), cbColuna1);
    f->addRow(QStringLiteral("2ª Coluna Relatório"), cbColuna2);
    chkLogomarca = Nomeado(new QCheckBox(QStringLiteral("Sair Logomarca"), this), "chkLogomarca");
    f->addRow(chkLogomarca);
    l->addLayout(f);
    BotoesImpressao(this, l, btnImprimir, btnFechar, [this] { Imprimir(); });
    EnterComoTab(this);
    resize(460, 460);
}

// Gathers every filter into one FiltroContratos. Boxes without a choice contribute 0, and the two
// column choices skip the filter because they matter only to the layout.
void TformMedTrabRelContratos::Imprimir()
{
    using namespace RelatoriosMedicina;
    FiltroContratos f;
    f.plano = cbPlano->currentData().toInt();
    f.vendedor = cbVendedor->currentData().toInt();
    f.engenheiro = cbEngenheiro->currentData().toInt();
    f.levantamento = cbLevantamento->currentData().toInt();
    f.implantacao = cbImplantacao->currentData().toInt();
    // The dates below are copied whether or not the box is checked, so this flag is what tells if
    // they were meant to count.
    f.filtraData = chkFiltrar->isChecked();
    // The clamp keeps the cast inside the three items of the combo: -1 becomes 0, Início Contrato.
    f.data = DataContrato(qBound(0, cbTipoData->currentIndex(), 2));
    f.inicial = dtInicial->date();
    f.final = dtFinal->date();
    f.agrupamento = Agrupamento(qBound(0, cbAgrupamento->currentIndex(), 5));
    f.ordem = OrdemContrato(qBound(0, cbOrdem->currentIndex(), 4));
    previaMedicina(ImpressaoMedicina::Contratos(Contratos(f), f.agrupamento, cbColuna1->currentIndex(), cbColuna2->currentIndex(),
                                                chkLogomarca->isChecked()));
}

// --- "Relação de Clientes com email" ------------------------------------------------------------

TformMedTrabRelEmail::TformMedTrabRelEmail(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formMedTrabRelEmail"));
    setWindowTitle(QStringLiteral("Relação de Clientes com email"));
    resize(300, 80);
    // The short delay lets the constructor return and the window appear before the question is
    // asked. With this as the context object, the timer does nothing if the window is destroyed
    // first.
    QTimer::singleShot(50, this, [this] {
        ExecutaAcao([this] {
            if (Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Imprimir Relatório com emails:"), QStringLiteral("Imprimir"),
                                   QStringLiteral("Cancelar")) == 1)
                Imprimir();
        });
        // Placed after the action and not inside the condition, so the window closes for either
        // answer.
        close();
    });
}

void TformMedTrabRelEmail::Imprimir()
{
    previaMedicina(ImpressaoMedicina::Emails(RelatoriosMedicina::ClientesComEmail()));
}

// --- "Protocolo de Entrega" ---------------------------------------------------------------------

QString TformMedTrabProtocolo::DestinoImpressora = QStringLiteral("LPT1");

// Besides the controls, sets up the customer selection, which is kept twice: lstSelecao shows it
// and m_selecao holds the ids used for printing. Row n of the list is always element n of the ids,
// so each handler changes both.
TformMedTrabProtocolo::TformMedTrabProtocolo(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formMedTrabProtocolo"));
    setWindowTitle(QStringLiteral("Protocolo de Entrega"));
    auto* l = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    dtInicial = dataRelMedicina(this, "dtInicial");
    dtFinal = dataRelMedicina(this, "dtFinal");
    f->addRow(QStringLiteral("Vencto Inicial"), periodoRelMedicina(this, dtInicial, dtFinal));
    edtCliente = Nomeado(new QLineEdit(this), "edtCliente");
    f->addRow(QStringLiteral("Cliente:"), edtCliente);
    lstSelecao = Nomeado(new QListWidget(this), "lstSelecao");
    f->addRow(QStringLiteral("Seleção"), lstSelecao);
    auto* botoes = new QHBoxLayout;
    btnLimpa = Nomeado(new QPushButton(QStringLiteral("Limpa Seleção"), this), "btnLimpa");
    btnDeleta = Nomeado(new QPushButton(QStringLiteral("Deleta linha"), this), "btnDeleta");
    btnDeleta->setToolTip(QStringLiteral("Deleta linha em que está posicionado o cursor"));
    botoes->addWidget(btnLimpa);
    botoes->addWidget(btnDeleta);
    botoes->addStretch();
    f->addRow(botoes);
    chkTodos = Nomeado(new QCheckBox(QStringLiteral("Todos os clientes ativos mesmo sem parcelas "), this), "chkTodos");
    // The option is meant for one line of business. There it starts checked and visible; elsewhere
    // it is unchecked and hidden.
    const bool medicina = PegaRamoAtividade().toUpper().contains(QLatin1String("MEDICINA DO TRABALHO"));
    chkTodos->setChecked(medicina);
    chkTodos->setVisible(medicina);
    f->addRow(chkTodos);
    l->addLayout(f);
    BotoesImpressao(this, l, btnImprimir, btnFechar, [this] { Imprimir(); });
    btnEtiqueta = Nomeado(new QPushButton(QStringLiteral("&Etiqueta"), this), "btnEtiqueta");
    l->addWidget(btnEtiqueta, 0, Qt::AlignRight);
    connect(btnEtiqueta, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Etiquetas(); }); });
    // Enter moves to the next control; in the customer box it searches the name.
    edtCliente->setProperty("enterProprio", true);
    // Adds one customer per Enter. A search without a result leaves the selection as it was and
    // keeps the typed text for correction.
    connect(edtCliente, &QLineEdit::returnPressed, this, [this] {
        ExecutaAcao([this] {
            const int id = AchaCliFor(edtCliente->text().trimmed(), QStringLiteral("C"));
            if (id <= 0) {
                edtCliente->setFocus();
                return;
            }
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
            const QString nome = q.next() ? q.value(0).toString().trimmed() : QString();
            // The id is padded to six digits and the name cut at 40 characters, so id 123 is
            // listed as "000123 - " and the name. This text is only for display.
            lstSelecao->addItem(QString::number(id).rightJustified(6, QLatin1Char('0')) + QStringLiteral(" - ") + nome.left(40));
            // Repeated customers are not filtered out: entering one twice gives two rows and two
            // equal ids, which keeps the positions aligned.
            m_selecao << id;
            edtCliente->clear();
        });
    });
    connect(btnLimpa, &QPushButton::clicked, this, [this] {
        lstSelecao->clear();
        m_selecao.clear();
    });
    connect(btnDeleta, &QPushButton::clicked, this, [this] {
        const int linha = lstSelecao->currentRow();
        // currentRow is -1 when no row is current, as in an empty list.
        if (linha < 0 || linha >= m_selecao.size()) return;
        // takeItem removes the item and gives its ownership to the caller, hence the delete. The
        // id is then removed by position, not by value, so a repeated customer loses only the
        // chosen entry.
        delete lstSelecao->takeItem(linha);
        m_selecao.removeAt(linha);
    });
    EnterComoTab(this);
    resize(480, 420);
}

// Builds the receipt as text lines and sends them where the user chooses: 1 is the dot-matrix
// port, 2 the screen and 3 the ink-jet or laser printer. Any other answer cancels before the data
// is read.
void TformMedTrabProtocolo::Imprimir()
{
    const int tipo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de impressão:"), QStringLiteral("Imp.Matricial"),
                                        QStringLiteral("Vídeo"), QStringLiteral("J.Tinta/Laser"));
    if (tipo < 1 || tipo > 3) return;
    const QString ramo = PegaRamoAtividade();
    // The line format depends on the destination, 62 for dot-matrix and 88 for the other two.
    // isVisible is also false while the window itself is not shown, so chkTodos counts only in an
    // open window.
    const QStringList linhas = RelatoriosMedicina::ProtocoloEntrega(
        RelatoriosMedicina::ClientesProtocolo(dtInicial->date(), dtFinal->date(), m_selecao, ramo), tipo == 1 ? 62 : 88,
        chkTodos->isVisible() && chkTodos->isChecked(), ramo.toUpper().contains(QLatin1String("MEDICINA DO TRABALHO")));
    if (tipo == 1) {
        // The port receives raw bytes, so each line is converted to Windows-1252 and ended with CR
        // LF here.
        QByteArray bytes;
        for (const QString& x : linhas) bytes += Codificacao::paraWindows1252(x) + "\r\n";
        Portas::envia(DestinoImpressora, bytes);
        return;
    }
    TformRelVideo v(this);
    // Screen and printer share the same window and the same lines; only the mode string differs.
    v.Modo = tipo == 2 ? QStringLiteral("V") : QStringLiteral("I80");
    v.Linhas = linhas;
    Dialogos::Modal(v);
}

// Uses the same period, selection and chkTodos rule as Imprimir, so labels and receipts start from
// the same customers.
void TformMedTrabProtocolo::Etiquetas()
{
    const QList<RelatoriosMedicina::EtiquetaProtocolo> etiquetas = RelatoriosMedicina::EtiquetasProtocolo(
        RelatoriosMedicina::ClientesProtocolo(dtInicial->date(), dtFinal->date(), m_selecao, PegaRamoAtividade()),
        chkTodos->isVisible() && chkTodos->isChecked());
    // The columns are filled by position, so under the order used below the city lands in BAIRRO
    // and the district in CIDADE.
    Relatorio::TabelaMemoria dados({QStringLiteral("NOME"), QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO"), QStringLiteral("CIDADE")});
    // The sheet prints name, address, then the third and fourth lines: the city comes before the district.
    for (const RelatoriosMedicina::EtiquetaProtocolo& e : etiquetas) dados.acrescenta({e.nome, e.endereco, e.cidade, e.bairro});
    // Receives a copy of the model numbered 7. If the list has none, it keeps its
    // default-constructed values.
    RelacaoCliFor::ModeloEtiqueta carta;
    for (const RelacaoCliFor::ModeloEtiqueta& m : RelacaoCliFor::ModelosEtiqueta())
        if (m.numero == 7) carta = m;
    Relatorio::Saida::previa(RelacaoCliFor::FolhaEtiquetas(carta, dados), QStringLiteral("Etiquetas"));
}
