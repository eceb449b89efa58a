/*
 * Lists agenda entries that match a set of filters and lets the user tick them, justify a
 * notification or write a new one. Pesquisa turns the filter widgets into a FiltroConferencia,
 * keeps the answer in m_linhas and fills the grid in the same order, so a grid row number is also
 * an index into m_linhas. Conferido and Justificar take their entry from that pairing through
 * atual() and run Pesquisa again after storing. Notificacao also works with no row selected and
 * leaves the grid as it is. The action buttons and the grid's double click run these methods
 * through ExecutaPassoSuporte.
 */
#include "verticals/support/formSoftwareConfRat.h"

#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/support/JanelasSuporte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString FormatoData = QStringLiteral("dd/MM/yyyy");
// An invalid date gives an empty text, so a missing date shows as a blank cell or field.
QString textoData(const QDate& d) { return d.isValid() ? d.toString(FormatoData) : QString(); }
QString textoHora(const QTime& h) { return h.isValid() ? h.toString(QStringLiteral("hh:mm")) : QString(); }
} // namespace

TformSoftwareConfRat::TformSoftwareConfRat(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formSoftwareConfRat"));
    setWindowTitle(QStringLiteral("Conferência Rat"));
    auto* l = new QVBoxLayout(this);
    auto* filtros = new QHBoxLayout;
    auto* f1 = new QFormLayout;
    cbTecnico = Nomeado(new QComboBox(this), "cbTecnico");
    PreencheFuncionarios(cbTecnico, 0);
    f1->addRow(QStringLiteral("Técnico:"), cbTecnico);
    auto* situacao = new QHBoxLayout;
    rbPendente = Nomeado(new QRadioButton(QStringLiteral("&Pendente"), this), "rbPendente");
    rbConcluida = Nomeado(new QRadioButton(QStringLiteral("&Concluída"), this), "rbConcluida");
    rbCancelado = Nomeado(new QRadioButton(QStringLiteral("Cancelado"), this), "rbCancelado");
    rbTodos = Nomeado(new QRadioButton(QStringLiteral("&Todos"), this), "rbTodos");
    // The four buttons have the dialog as parent, and QRadioButton is exclusive among siblings, so
    // checking one clears the others. This one makes the first search use the letter A.
    rbConcluida->setChecked(true);
    for (QRadioButton* r : {rbPendente, rbConcluida, rbCancelado, rbTodos}) situacao->addWidget(r);
    f1->addRow(QStringLiteral("Situação:"), situacao);
    cbTipoData = Nomeado(new QComboBox(this), "cbTipoData");
    cbTipoData->addItems({QStringLiteral("Emissão"), QStringLiteral("Conclusão")});
    // Pesquisa reads index 1 as "filter by conclusion date", so the order of the two items carries
    // meaning.
    cbTipoData->setCurrentIndex(1);
    f1->addRow(QStringLiteral("Data:"), cbTipoData);
    auto* f2 = new QFormLayout;
    // Both ends of the period start on the same day, so an untouched form searches a single day.
    const QString hoje = textoData(DataServidor());
    edtDtInicial = Nomeado(new QLineEdit(hoje, this), "edtDtInicial");
    edtDtFinal = Nomeado(new QLineEdit(hoje, this), "edtDtFinal");
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edtDtInicial);
    periodo->addWidget(edtDtFinal);
    f2->addRow(QStringLiteral("Período:"), periodo);
    cbConferencia = Nomeado(new QComboBox(this), "cbConferencia");
    cbConferencia->addItems({QStringLiteral("Conferido"), QStringLiteral("Não Conferido"), QStringLiteral("Todos")});
    cbConferencia->setCurrentIndex(2);
    f2->addRow(QStringLiteral("Conferência:"), cbConferencia);
    chkVisita = Nomeado(new QCheckBox(QStringLiteral("Somente Visita Técnica (Status Concluído)"), this), "chkVisita");
    chkExtras = Nomeado(new QCheckBox(QStringLiteral("Apenas Extras/Notificações"), this), "chkExtras");
    f2->addRow(chkVisita);
    f2->addRow(chkExtras);
    filtros->addLayout(f1);
    filtros->addLayout(f2);
    l->addLayout(filtros);
    dbgConferencia = Nomeado(new QTableWidget(this), "dbgConferencia");
    // Pesquisa builds its cell texts in this same order, 14 titles and 14 values. A column added
    // or moved here has to be added or moved there too.
    const QStringList titulos = {QStringLiteral("NOT"),      QStringLiteral("CONF"),    QStringLiteral("TECNICO"), QStringLiteral("ID AG."),
                                 QStringLiteral("ID.SOL"),   QStringLiteral("DT.STATUS"), QStringLiteral("HR.ST."), QStringLiteral("ATENDIM."),
                                 QStringLiteral("DATA"),     QStringLiteral("HORA"),    QStringLiteral("DETALHE"), QStringLiteral("ANOTADO"),
                                 QStringLiteral("STATUS"),   QStringLiteral("MOTIVOCANCELAMENTO")};
    dbgConferencia->setColumnCount(int(titulos.size()));
    dbgConferencia->setHorizontalHeaderLabels(titulos);
    // Cells can't be edited in place, which leaves the double click free to act as the "Conferido"
    // button.
    dbgConferencia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgConferencia->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgConferencia->verticalHeader()->hide();
    l->addWidget(dbgConferencia, 1);
    mmObs = Nomeado(new QPlainTextEdit(this), "mmObs");
    mmObs->setReadOnly(true);
    mmObs->setMaximumHeight(70);
    l->addWidget(mmObs);
    auto* b = new QHBoxLayout;
    // The action is copied into the click handler, because the handler outlives both this lambda's
    // arguments and the constructor.
    auto botao = [&](const char* nome, const QString& texto, std::function<void()> acao) {
        auto* p = Nomeado(new QPushButton(texto, this), nome);
        // A push button inside a QDialog is auto-default unless told otherwise, and Enter in a
        // filter field could then press one of these actions.
        p->setAutoDefault(false);
        b->addWidget(p);
        connect(p, &QPushButton::clicked, this, [acao] { ExecutaPassoSuporte(acao); });
        return p;
    };
    btnPesquisar = botao("btnPesquisar", QStringLiteral("Pesquisar"), [this] { Pesquisa(); });
    btnConferido = botao("btnConferido", QStringLiteral("Conferido"), [this] { Conferido(); });
    btnJustificar = botao("btnJustificar", QStringLiteral("Justificar"), [this] { Justificar(); });
    btnNotificacao = botao("btnNotificacao", QStringLiteral("Notificação"), [this] { Notificacao(); });
    // Puts just the technician box back on its first item. The other filters and the listed rows
    // stay until the next search.
    btnCancelaFiltro = botao("btnCancelaFiltro", QStringLiteral("Cancela Filtro"), [this] { cbTecnico->setCurrentIndex(0); });
    b->addStretch();
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    b->addWidget(btnFechar);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    l->addLayout(b);
    connect(dbgConferencia, &QTableWidget::cellDoubleClicked, this, [this] { ExecutaPassoSuporte([this] { Conferido(); }); });
    // With no usable row atual() gives null and the note is emptied.
    connect(dbgConferencia, &QTableWidget::currentCellChanged, this, [this] {
        const Agenda::LinhaConferencia* a = atual();
        mmObs->setPlainText(a ? a->obs : QString());
    });
    resize(1100, 560);
}

// Maps the grid's current row to its element in m_linhas. The result is null when there is no
// current row (-1) or the row lies past the end of the list. The pointer goes stale as soon as
// Pesquisa replaces m_linhas, so callers must finish with it before they refresh.
const Agenda::LinhaConferencia* TformSoftwareConfRat::atual() const
{
    const int l = dbgConferencia->currentRow();
    return l >= 0 && l < m_linhas.size() ? &m_linhas[l] : nullptr;
}

// Reads the filters, loads the entries and rebuilds the grid. A missing period throws before
// m_linhas and the grid are touched, so the previous result stays on screen.
void TformSoftwareConfRat::Pesquisa()
{
    // Extras are searched by issue date and in any situation. The widgets themselves are changed,
    // before they are read below, so the screen shows the filter really used.
    if (chkExtras->isChecked()) {
        cbTipoData->setCurrentIndex(0);
        rbTodos->setChecked(true);
    }
    Agenda::FiltroConferencia f;
    f.tecnico = cbTecnico->currentData().toInt();
    f.situacao = rbPendente->isChecked() ? QStringLiteral("P") : rbConcluida->isChecked() ? QStringLiteral("A")
                 : rbCancelado->isChecked() ? QStringLiteral("C")
                                            : QString();
    f.porConclusao = cbTipoData->currentIndex() == 1;
    // Blank or malformed text gives an invalid date, so the check below catches both cases.
    f.de = QDate::fromString(edtDtInicial->text().trimmed(), FormatoData);
    f.ate = QDate::fromString(edtDtFinal->text().trimmed(), FormatoData);
    // A pending search may go without a period, the others need both ends. With a blank final date
    // "P" passes and "A" is refused.
    if (f.situacao != QLatin1String("P") && (!f.de.isValid() || !f.ate.isValid())) throw Agenda::Recusa(QStringLiteral("Informe o período!"));
    f.conferencia = cbConferencia->currentIndex();
    f.somenteVisita = chkVisita->isChecked();
    f.extras = chkExtras->isChecked();
    // Taken before the reload, since changing the number of rows can move the current row.
    const int linha = dbgConferencia->currentRow();
    // Replaced before the grid is resized: setRowCount and setCurrentCell can fire
    // currentCellChanged, whose handler reads m_linhas through atual().
    m_linhas = Agenda::Conferencia(f);
    dbgConferencia->setRowCount(int(m_linhas.size()));
    for (int i = 0; i < m_linhas.size(); ++i) {
        const Agenda::Entrada& e = m_linhas[i].e;
        const QStringList v = {e.notificacao, m_linhas[i].conferido, e.tecnico, QString::number(e.idAgendamento),
                               e.idSolicitacao > 0 ? QString::number(e.idSolicitacao) : QString(), textoData(e.dtStatus), textoHora(e.hrStatus),
                               e.atendimento, textoData(e.data), textoHora(e.hora), e.clifor, e.anotado, e.descricaoStatus, e.motivo};
        // The table takes ownership of the item and deletes the one it replaces, so repeated
        // searches don't pile up items.
        for (int c = 0; c < v.size(); ++c) dbgConferencia->setItem(i, c, new QTableWidgetItem(v[c]));
    }
    dbgConferencia->resizeColumnsToContents();
    // Returns to the former position as far as it still exists: row 7 with 5 rows left becomes 4,
    // and -1 becomes 0. The empty case must be left out, because the upper limit would be -1 and
    // std::clamp needs its lower limit not to exceed the upper one.
    if (!m_linhas.isEmpty()) dbgConferencia->setCurrentCell(std::clamp(linha, 0, int(m_linhas.size()) - 1), 0);
}

// Flips the mark of the current entry and reloads, so the grid shows the stored state. The entry
// pointer must not be used after the reload.
void TformSoftwareConfRat::Conferido()
{
    const Agenda::LinhaConferencia* a = atual();
    if (!a) return;
    Agenda::AlternaConferido(a->e.idAgendamento);
    Pesquisa();
}

void TformSoftwareConfRat::Justificar()
{
    const Agenda::LinhaConferencia* a = atual();
    if (!a) return;
    // The entry is read again by its id and held as a copy, so the dialog doesn't rest on the
    // listed row or on m_linhas staying unchanged while it is open.
    const Agenda::Entrada e = Agenda::Le(a->e.idAgendamento);
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("pnlNotificacao"));
    dlg.setWindowTitle(QStringLiteral("Notificação"));
    auto* f = new QFormLayout(&dlg);
    f->addRow(new QLabel(QStringLiteral("Notificação: ") + e.detalhamento, &dlg));
    auto* comentario = Nomeado(new QLineEdit(e.motivo, &dlg), "edtComentario");
    f->addRow(QStringLiteral("Comentário:"), comentario);
    auto* justificada = Nomeado(new QCheckBox(QStringLiteral("Justificada"), &dlg), "chkJustificada");
    justificada->setChecked(e.notificacao == QLatin1String("J"));
    f->addRow(justificada);
    auto* ok = Nomeado(new QPushButton(QStringLiteral("Confirma"), &dlg), "btnConfirma");
    auto* cancela = Nomeado(new QPushButton(QStringLiteral("Cancela"), &dlg), "btnCancela");
    f->addRow(ok, cancela);
    connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    connect(cancela, &QPushButton::clicked, &dlg, &QDialog::reject);
    // The dialog is a local object that owns its fields, so they can still be read after it
    // closes. Leaving it other than by "Confirma" stores nothing.
    if (Dialogos::Modal(dlg) != QDialog::Accepted) return;
    Agenda::LeNotificacao(e.idAgendamento, comentario->text(), justificada->isChecked());
    Pesquisa();
}

void TformSoftwareConfRat::Notificacao()
{
    const Agenda::LinhaConferencia* a = atual();
    const int tipo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Tipo de notificação!"), QStringLiteral("Sem Rat"),
                                        QStringLiteral("Rat Manual"), QStringLiteral("Sem Backup"), QStringLiteral("Outros"));
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("pnlExtra"));
    dlg.setWindowTitle(QStringLiteral("Descrição da Notificação..."));
    auto* f = new QFormLayout(&dlg);
    auto* tecnico = Nomeado(new QComboBox(&dlg), "cbTecnico");
    // The technician of the current row is proposed. With no row the id is 0, as it is for the
    // linked entry in the starting text below.
    PreencheFuncionarios(tecnico, a ? a->e.idTecnico : 0);
    auto* anotado = Nomeado(new QComboBox(&dlg), "cbAnotado");
    PreencheFuncionarios(anotado, 0);
    auto* dia = Nomeado(new QLineEdit(textoData(DataServidor()), &dlg), "edtData");
    auto* hora = Nomeado(new QLineEdit(textoHora(HoraServidor()), &dlg), "edtHora");
    auto* texto = Nomeado(new QLineEdit(Agenda::InicioNotificacao(tipo, a ? a->e.idAgendamento : 0), &dlg), "edtDetalhamento");
    texto->setMaxLength(100);
    // Set after the length limit, which may shorten the text, so the cursor lands at the real end
    // and typing continues the proposed beginning.
    texto->setCursorPosition(int(texto->text().size()));
    f->addRow(QStringLiteral("Para o Técnico:"), tecnico);
    f->addRow(QStringLiteral("Anotado por:"), anotado);
    f->addRow(QStringLiteral("Data:"), dia);
    f->addRow(QStringLiteral("Hora:"), hora);
    f->addRow(QStringLiteral("Notificação: "), texto);
    auto* ok = Nomeado(new QPushButton(QStringLiteral("Confirma"), &dlg), "btnConfirma");
    auto* cancela = Nomeado(new QPushButton(QStringLiteral("Cancela"), &dlg), "btnCancela");
    f->addRow(ok, cancela);
    connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    connect(cancela, &QPushButton::clicked, &dlg, &QDialog::reject);
    texto->setFocus();
    if (Dialogos::Modal(dlg) != QDialog::Accepted) return;
    // Date and time typed in the dialog describe the notification. The last two arguments are read
    // again now, so they carry the moment of confirming and not that of opening the dialog.
    Agenda::GravaNotificacao(tipo, tecnico->currentData().toInt(), anotado->currentData().toInt(),
                             QDate::fromString(dia->text().trimmed(), FormatoData), QTime::fromString(hora->text().trimmed(), QStringLiteral("hh:mm")),
                             texto->text(), DataServidor(), HoraServidor());
}
