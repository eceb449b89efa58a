/*
 * Lists the candidates for a month's fees and then generates them, as two separate steps of one
 * dialog. A filter fills the grid and enables btnGerar if it found rows; editing the month, the
 * member or the adhesion date disables it again, so generation starts only from conditions that
 * were filtered. The grid is for viewing: generation gets the conditions from the fields, not the
 * rows. Both steps run in the GUI thread inside ExecutaAcao.
 */
#include "verticals/cooperative/formCopGerParcela.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/cooperative/Mensalidades.h"
#include "verticals/cooperative/ListasCooperativa.h"
#include "verticals/cooperative/Rateio.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Cooperativa;

TformCopGerParcela::TformCopGerParcela(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCopGerParcela"));
    setWindowTitle(QStringLiteral("Gerar Mensalidades"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    edtMesAno = Nomeado(new QLineEdit(this), "edtMesAno");
    // The mask shows "_" at the places still to be typed, but text() drops them: an untouched
    // field gives "/", not an empty string. Checking for empty text would therefore miss it, and
    // btnFiltrarClick tests the resulting date instead.
    edtMesAno->setInputMask(QStringLiteral("99/99;_"));
    cbCliente = Nomeado(new QComboBox(this), "cbCliente");
    edtInstrucao1 = Nomeado(new QLineEdit(this), "edtInstrucao1");
    edtInstrucao2 = Nomeado(new QLineEdit(this), "edtInstrucao2");
    // The limit also cuts text set by code: a CO_INSTRUCAO1 of 52 characters loaded below shows,
    // and is passed on, as its first 40.
    for (QLineEdit* e : {edtInstrucao1, edtInstrucao2}) e->setMaxLength(40);
    dtAdesao = Nomeado(new QDateEdit(QDate::currentDate(), this), "dtAdesao");
    dtAdesao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtAdesao->setCalendarPopup(true);
    f->addRow(QStringLiteral("Mês/Ano:"), edtMesAno);
    f->addRow(QStringLiteral("Cliente:"), cbCliente);
    f->addRow(QStringLiteral("Instrução:"), edtInstrucao1);
    f->addRow(QString(), edtInstrucao2);
    f->addRow(QStringLiteral("Gerar apenas p/veículos com Dt.Adesão até:"), dtAdesao);
    v->addLayout(f);
    auto* notas = new QLabel(QStringLiteral("Esta rotina gera automaticamente as parcelas referente aos contratos da empresa.\n"
                                            "As parcelas em que o local de cobrança não for do tipo CARTEIRA serão lançadas num lote para posterior "
                                            "emissão.\nIMPORTANTE!\nEsvazie o lote anterior, caso não necessite mais emití-los."),
                             this);
    notas->setWordWrap(true);
    v->addWidget(notas);
    grdCandidatos = Nomeado(new QTableWidget(0, 7, this), "grdCandidatos");
    grdCandidatos->setHorizontalHeaderLabels({QStringLiteral("Proprietário"), QStringLiteral("Vencto"), QStringLiteral("Banco"),
                                              QStringLiteral("Modelo"), QStringLiteral("Dt.Adesao"), QStringLiteral("Qt.Mensal."),
                                              QStringLiteral("Placa")});
    grdCandidatos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCandidatos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    v->addWidget(grdCandidatos, 1);
    lblStatus = Nomeado(new QLabel(this), "lblStatus");
    v->addWidget(lblStatus);
    pbProgresso = Nomeado(new QProgressBar(this), "pbProgresso");
    pbProgresso->setValue(0);
    v->addWidget(pbProgresso);
    auto* b = new QHBoxLayout;
    btnFiltrar = Nomeado(new QPushButton(QStringLiteral("Filtrar Dados"), this), "btnFiltrar");
    btnGerar = Nomeado(new QPushButton(QStringLiteral("Gerar Mensalidade"), this), "btnGerar");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    btnGerar->setEnabled(false);
    b->addStretch();
    for (QPushButton* p : {btnFiltrar, btnGerar, btnFechar}) {
        // Push buttons in a QDialog are auto-default, so Enter in a field could press one of them;
        // here Enter has to stay free for EnterComoTab.
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    v->addLayout(b);
    EnterComoTab(this);
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnFiltrarClick(); }); });
    connect(btnGerar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnGerarClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    // A new filter is needed whenever its conditions change.
    for (QLineEdit* e : {edtMesAno}) connect(e, &QLineEdit::textEdited, btnGerar, [this] { btnGerar->setEnabled(false); });
    // Filling the list below fires this as well, which does no harm because btnGerar is still
    // disabled then. The two instruction fields have no such connection: they do not take part in
    // the filter.
    connect(cbCliente, &QComboBox::currentIndexChanged, btnGerar, [this] { btnGerar->setEnabled(false); });
    connect(dtAdesao, &QDateEdit::dateChanged, btnGerar, [this] { btnGerar->setEnabled(false); });
    resize(800, 560);
    ExecutaAcao([this] {
        const ParametrosLidos p({QStringLiteral("CO_INSTRUCAO1"), QStringLiteral("CO_INSTRUCAO2")});
        edtInstrucao1->setText(p[QStringLiteral("CO_INSTRUCAO1")].Texto().trimmed().toUpper());
        edtInstrucao2->setText(p[QStringLiteral("CO_INSTRUCAO2")].Texto().trimmed().toUpper());
        PreencheAssociados(cbCliente, 0);
    });
}

void TformCopGerParcela::btnFiltrarClick()
{
    lblStatus->clear();
    // Turned off before any check, so an invalid month, an exception from the query or an empty
    // result all leave generation blocked.
    btnGerar->setEnabled(false);
    if (!MesDaMensalidade(edtMesAno->text()).isValid()) {
        Dialogos::MostraAviso(QStringLiteral("Mês/Ano Inválido!"));
        return;
    }
    const QList<CandidatoMensalidade> l = CandidatosMensalidade(edtMesAno->text(), dtAdesao->date(), cbCliente->currentData().toInt());
    // Setting the count drops the surplus of an earlier, longer list: after 12 rows, a result of 3
    // removes the last 9, and setItem replaces the cells of the rest.
    grdCandidatos->setRowCount(int(l.size()));
    for (int i = 0; i < l.size(); ++i) {
        const CandidatoMensalidade& c = l[i];
        // The order must match the seven header labels set in the constructor, as the position in
        // this list is the column number.
        const QStringList celulas = {c.nome, QString::number(c.diaVencimento), c.banco, c.modelo, c.adesao.toString(QStringLiteral("dd/MM/yyyy")),
                                     QString::number(c.qteMensalidade), c.placa};
        for (int k = 0; k < celulas.size(); ++k) grdCandidatos->setItem(i, k, new QTableWidgetItem(celulas[k]));
    }
    grdCandidatos->resizeColumnsToContents();
    if (l.isEmpty())
        lblStatus->setText(QStringLiteral("Dados não encontrados para as opções!"));
    else
        btnGerar->setEnabled(true);
}

void TformCopGerParcela::btnGerarClick()
{
    lblStatus->clear();
    // The batch is only counted, not emptied. With rows in it the user has to confirm; answering
    // no leaves the filter valid and btnGerar enabled.
    QSqlQuery lote = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM CNT_LOTEBOLETA"));
    if (lote.next() && lote.value(0).toInt() > 0 &&
        !Dialogos::Confirma(QStringLiteral("Lote de emissão de boleta não está vazio.\r\rDeseja Prosseguir mesmo assim?")))
        return;
    // The fields are read again here, which is why instructions changed after the filter still
    // reach the generation.
    OpcoesMensalidadeCooperativa o;
    o.mesAno = edtMesAno->text();
    o.adesaoAte = dtAdesao->date();
    o.idCliFor = cbCliente->currentData().toInt();
    o.instrucao1 = edtInstrucao1->text();
    o.instrucao2 = edtInstrucao2->text();
    o.hoje = QDate::currentDate();
    // The members done so far; the window is repainted, its buttons wait for the end.
    o.progresso = [this](int feitos, int total) {
        // A maximum of 0 would turn the bar into Qt's endless busy indicator, so a total of 0 is
        // shown as 0 of 1.
        pbProgresso->setMaximum(std::max(total, 1));
        pbProgresso->setValue(feitos);
        // Generation blocks the event loop, so without this call the bar would not repaint.
        // Leaving out user input keeps a second click on btnGerar from starting another run inside
        // this one.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    int n = 0;
    // Only RecusaCooperativa is handled here, with its text shown as a warning and the filter kept
    // for another try; other exceptions go on to the ExecutaAcao around the click.
    try {
        n = GeraMensalidadesCooperativa(o);
    } catch (const RecusaCooperativa& e) {
        Dialogos::MostraAviso(QString::fromStdString(e.what()));
        return;
    }
    if (n > 0) {
        lblStatus->setText(QStringLiteral("Arquivo Gerado com Sucesso!"));
        // After a successful run a new filter is needed, so a second click cannot repeat it. With
        // n = 0 the button stays enabled.
        btnGerar->setEnabled(false);
    } else {
        lblStatus->setText(QStringLiteral("Nenhuma parcela foi gerada!"));
    }
}
