/*
 * Keeps the partial measurements of a sale note's services and closes the note. Static
 * initialization registers two hooks: the closing routine and a builder that puts the page into
 * the sale window. The page remembers the id of the note it shows, reloads grid, service list and
 * totals through mostraNota, and lets atualizaBotoes decide which buttons work. Insert and change
 * share one panel, which abre fills, btnSalvaMedClick sends to GravaMedicao and fechaPainel hides.
 * While that panel is visible, atualizaBotoes does not switch notes and the window's own save and
 * cancel buttons stay off.
 */
#include "sales/formVendaMedicao.h"

#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/EncerramentoServico.h"
#include "sales/ComponentesVenda.h"
#include "sales/GanchosVenda.h"
#include "sales/formVendaCadastro.h"
#include "stock/dmENS.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// "Encerrar": pending measurements refused, the right asked with a password, the closing written;
// the window shows the note again afterwards.
void encerra(int idMovimento)
{
    const PerguntasVenda perguntas = PerguntasDaJanela();
    // Checked before the employee is asked for, so nobody types a password for a note that still
    // has something pending.
    const RecusaVenda pendente = PendenciaMedicao(idMovimento);
    if (!pendente.mensagem.isEmpty()) {
        MostraRecusa(pendente);
        return;
    }
    const int quem = FuncionarioDoEncerramento(perguntas);
    // Zero or less stands for no employee, and the closing ends here with nothing written.
    if (quem <= 0) return;
    const ResultadoEncerramento r = GravaEncerramento({idMovimento, quem, DataServidor()});
    MostraRecusa(r.recusa);
    if (r.enviadaFaturamento) Dialogos::Mensagem(QStringLiteral("Esta nota foi enviada automaticamente para faturamento!"));
}

// The variable exists for its initializer, which registers both hooks before any sale window is
// built. Without it the window would have neither this closing routine nor this page.
const bool ligado = [] {
    DefineEncerramentoNota(encerra);
    DefinePaginaMedicao([](QWidget* pagina) {
        // A page that belongs to no sale window yields null and gets no panel. The page must
        // already have a layout, because the new widget is added to it; as Qt parent the page also
        // deletes the widget.
        if (TformVendaCadastro* j = JanelaVendaDe(pagina)) pagina->layout()->addWidget(new TpnMedicao(pagina, j));
    });
    return true;
}();

} // namespace

TpnMedicao::TpnMedicao(QWidget* pagina, TformVendaCadastro* janela) : QWidget(pagina), m_janela(janela)
{
    setObjectName(QStringLiteral("pnMedicoes"));
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 0);
    // The left joins keep a measurement whose service is found in only one of the two service
    // tables; the name from ENS_SERVICOAVULSO wins when both have one. A null TIPO counts as 'S'.
    // ID_MOVIMENTONF is not a grid column but must stay in the query, since atualizaBotoes reads
    // it to recognise a billed row. The :ID parameter is filled in by mostraNota.
    m_medicoes = new DataSet(dmSYS->SQLConn,
                             QStringLiteral("SELECT M.ID_MEDICAO, M.ID_SERVICOSOS, M.DTMEDICAO, COALESCE(A.NOME, S.NOME) AS DESCRICAO, M.VALOR, "
                                            "M.OBSERVACAO, M.ID_MOVIMENTONF, NF.NUMERO AS NUMERONF FROM ENS_MOVIMENTO_MEDICAO M "
                                            "LEFT JOIN ENS_SERVICOSOS L ON L.ID_SERVICOSOS = M.ID_SERVICOSOS "
                                            "LEFT JOIN ENS_SERVICO S ON S.CODENSSERVICO = L.CODENSSERVICO "
                                            "LEFT JOIN ENS_SERVICOAVULSO A ON A.ID_SERVICOSOS = M.ID_SERVICOSOS "
                                            "LEFT JOIN ENS_MOVIMENTO NF ON NF.ID_MOVIMENTO = M.ID_MOVIMENTONF "
                                            "WHERE M.ID_MOVIMENTO = :ID AND COALESCE(M.TIPO, 'S') = 'S' ORDER BY M.DTMEDICAO, M.ID_MEDICAO"),
                             this);
    dbgMedicao = Nomeado(new DBGrid(this), "dbgMedicao");
    dbgMedicao->setDataSet(m_medicoes);
    dbgMedicao->modelo()->setSomenteLeitura(true);
    raiz->addWidget(dbgMedicao, 1);

    auto* botoes = new QHBoxLayout;
    sbGridInsereMed = BotaoVenda(this, "sbGridInsereMed", QStringLiteral("Inserir"), QStringLiteral("Inserir um ítem de Serviço - Atalho: \"I\""));
    sbGridAlteraMed = BotaoVenda(this, "sbGridAlteraMed", QStringLiteral("Alterar"), QStringLiteral("Alterar um ítem de Serviço - Atalho: \"A\""));
    sbGridExcluiMed = BotaoVenda(this, "sbGridExcluiMed", QStringLiteral("Excluir"), QStringLiteral("Excluir um ítem de Serviço - Atalho: \"E\""));
    for (QPushButton* b : {sbGridInsereMed, sbGridAlteraMed, sbGridExcluiMed}) botoes->addWidget(b);
    botoes->addStretch();
    lTotalMedicao = Nomeado(new QLabel(this), "lTotalMedicao");
    lSaldoMedicao = Nomeado(new QLabel(this), "lSaldoMedicao");
    botoes->addWidget(lTotalMedicao);
    botoes->addSpacing(20);
    botoes->addWidget(lSaldoMedicao);
    raiz->addLayout(botoes);

    pnMedicao = Nomeado(new QWidget(this), "pnMedicao");
    auto* f = new QFormLayout(pnMedicao);
    dblSerMed = Nomeado(new QComboBox(pnMedicao), "dblSerMed");
    dtMedicao = Nomeado(new QLineEdit(pnMedicao), "dtMedicao");
    dtMedicao->setInputMask(QStringLiteral("99/99/9999"));
    DBEdit6 = Nomeado(new QLineEdit(pnMedicao), "DBEdit6");
    eObsMedicao = Nomeado(new QLineEdit(pnMedicao), "eObsMedicao");
    eObsMedicao->setMaxLength(100);
    f->addRow(QStringLiteral("Serviço"), dblSerMed);
    f->addRow(QStringLiteral("Data"), dtMedicao);
    f->addRow(QStringLiteral("Valor"), DBEdit6);
    f->addRow(QStringLiteral("Observação"), eObsMedicao);
    auto* pb = new QHBoxLayout;
    btnSalvaMed = BotaoVenda(pnMedicao, "btnSalvaMed", QStringLiteral("Salvar"), QStringLiteral("Salvar a inclusão ou alteração"));
    btnCanMed = BotaoVenda(pnMedicao, "btnCanMed", QStringLiteral("Cancelar"), QStringLiteral("Cancelar a inclusão ou alteração"));
    pb->addStretch();
    pb->addWidget(btnSalvaMed);
    pb->addWidget(btnCanMed);
    f->addRow(pb);
    pnMedicao->setVisible(false);
    raiz->addWidget(pnMedicao);
    EnterComoTab(pnMedicao);
    // Both filters feed eventFilter: the value box for its focus, the grid for its shortcut
    // letters.
    DBEdit6->installEventFilter(this);
    dbgMedicao->installEventFilter(this);

    connect(sbGridInsereMed, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { abre(true); }); });
    connect(sbGridAlteraMed, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { abre(false); }); });
    connect(sbGridExcluiMed, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbGridExcluiMedClick(); }); });
    connect(btnSalvaMed, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnSalvaMedClick(); }); });
    connect(btnCanMed, &QPushButton::clicked, this, [this] { fechaPainel(); });
    connect(m_janela, &TformVendaCadastro::notaMostrada, this, [this](int id) { mostraNota(id); });
    connect(dmENS->cdsMovimentoSaida, &DataSet::estadoMudou, this, [this] { atualizaBotoes(); });
    // Whether a measurement is billed differs from row to row, so the buttons are worked out again
    // on each move in the grid.
    connect(m_medicoes, &DataSet::rolou, this, [this] { atualizaBotoes(); });
    // Also loads the lists when the window already holds a note: m_idMovimento is still 0, so a
    // different id leads to mostraNota.
    atualizaBotoes();
}

// The focus event is passed on after the proposal, so the value box still receives it. A shortcut
// letter is consumed only when its button is enabled; otherwise the grid handles the key as usual.
bool TpnMedicao::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == DBEdit6 && e->type() == QEvent::FocusIn) propoeSaldo();
    if (alvo == dbgMedicao && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        QPushButton* b = k == Qt::Key_I ? sbGridInsereMed : k == Qt::Key_A ? sbGridAlteraMed : k == Qt::Key_E ? sbGridExcluiMed : nullptr;
        if (b && b->isEnabled()) {
            b->click();
            return true;
        }
    }
    return QWidget::eventFilter(alvo, e);
}

// Reloads everything that depends on the note and hides the panel. Saving and deleting end here
// too, which is how the totals and the billed marks stay current.
void TpnMedicao::mostraNota(int idMovimento)
{
    // Must come before the reload: atualizaBotoes, run by m_medicoes when it scrolls and at the
    // end of this method, calls mostraNota again for as long as the window's id differs from this
    // field.
    m_idMovimento = idMovimento;
    pnMedicao->setVisible(false);
    m_medicoes->Close();
    m_medicoes->setParametro(QStringLiteral("ID"), idMovimento);
    m_medicoes->Open();
    DefineColunasGrade(dbgMedicao, m_medicoes,
                       {{"DTMEDICAO", "Data", "dd/MM/yyyy"}, {"DESCRICAO", "Serviço"}, {"VALOR", "Valor", "#,##0.00"}, {"OBSERVACAO", "Observação"},
                        {"NUMERONF", "Nº Nota"}});
    dblSerMed->clear();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT L.ID_SERVICOSOS, COALESCE(A.NOME, S.NOME) FROM ENS_SERVICOSOS L "
                                                "LEFT JOIN ENS_SERVICO S ON S.CODENSSERVICO = L.CODENSSERVICO "
                                                "LEFT JOIN ENS_SERVICOAVULSO A ON A.ID_SERVICOSOS = L.ID_SERVICOSOS "
                                                "WHERE L.ID_MOVIMENTO = ? ORDER BY L.ID_SERVICOSOS"),
                                 {idMovimento});
    while (q.next()) dblSerMed->addItem(q.value(1).toString().trimmed(), q.value(0));
    const TotaisMedicao t = TotaisMedicaoNota(idMovimento);
    lTotalMedicao->setText(QStringLiteral("Total Medido: ") + FormataFloat(QStringLiteral("#,##0.00"), t.total));
    lSaldoMedicao->setText(QStringLiteral("Saldo a Medir: ") + FormataFloat(QStringLiteral("#,##0.00"), t.saldo));
    atualizaBotoes();
}

// Needs a stored note that is open and in edit mode, and no measurement being typed. The last
// condition is what turns the grid buttons off while the panel is visible.
bool TpnMedicao::podeEditar() const
{
    return m_idMovimento > 0 && dmENS->cdsMovimentoSaida->emEdicao() && m_janela->nota().aberta() && !pnMedicao->isVisible();
}

void TpnMedicao::atualizaBotoes()
{
    // The note stored since it was shown (a new one saved): its lists follow.
    const int id = m_janela->nota().idMovimento();
    // With m_idMovimento at 0 and the note just stored as 812, mostraNota(812) sets the field and
    // calls back here; the ids now match and the second pass goes on to the buttons. A visible
    // panel holds this back, because mostraNota would hide it along with what was typed.
    if (id != m_idMovimento && !pnMedicao->isVisible()) return mostraNota(id);
    const bool pode = podeEditar();
    // The field is read only after the checks for an open, non-empty list, since otherwise there
    // is no current row.
    const bool faturada = m_medicoes->Active() && !m_medicoes->IsEmpty() && !m_medicoes->FieldByName(QStringLiteral("ID_MOVIMENTONF")).IsNull();
    const bool tem = m_medicoes->Active() && !m_medicoes->IsEmpty();
    // Inserting also needs a service line to measure against, so a note without any cannot start
    // one.
    sbGridInsereMed->setEnabled(pode && dblSerMed->count() > 0);
    sbGridAlteraMed->setEnabled(pode && tem && !faturada);
    sbGridExcluiMed->setEnabled(pode && tem && !faturada);
}

// Opens the panel for a new measurement or for the row under the cursor. The buttons are refreshed
// first and their enabled state is then the test, so the editing rules live in atualizaBotoes
// alone.
void TpnMedicao::abre(bool nova)
{
    atualizaBotoes();
    if (!(nova ? sbGridInsereMed : sbGridAlteraMed)->isEnabled()) return;
    // Read after the refresh above, which may have reloaded the grid and moved the cursor. The id
    // decides later whether btnSalvaMedClick sends a new measurement or a changed one.
    m_idMedicao = nova ? 0 : int(m_medicoes->FieldByName(QStringLiteral("ID_MEDICAO")).AsInteger());
    if (nova) {
        dtMedicao->setText(DataServidor().toString(QStringLiteral("dd/MM/yyyy")));
        DBEdit6->clear();
        eObsMedicao->clear();
    } else {
        dblSerMed->setCurrentIndex(std::max(0, dblSerMed->findData(m_medicoes->FieldByName(QStringLiteral("ID_SERVICOSOS")).Value())));
        dtMedicao->setText(m_medicoes->FieldByName(QStringLiteral("DTMEDICAO")).AsDate().toString(QStringLiteral("dd/MM/yyyy")));
        DBEdit6->setText(FormataFloat(QStringLiteral("#0.00"), m_medicoes->FieldByName(QStringLiteral("VALOR")).AsCurrency()));
        eObsMedicao->setText(m_medicoes->FieldByName(QStringLiteral("OBSERVACAO")).AsString());
    }
    // A half-typed measurement keeps the note from being saved or cancelled.
    m_janela->btnSalvar->setEnabled(false);
    m_janela->btnCancelar->setEnabled(false);
    pnMedicao->setVisible(true);
    // Has to follow setVisible, because podeEditar looks at the panel to disable insert, change
    // and delete.
    atualizaBotoes();
    dblSerMed->setFocus();
}

// Puts the balance of the chosen service line in the value box each time the box gains the focus,
// replacing the text there. It is selected so that typing overwrites it. The id of the measurement
// being changed goes along with the line.
void TpnMedicao::propoeSaldo()
{
    if (!pnMedicao->isVisible() || dblSerMed->currentIndex() < 0) return;
    DBEdit6->setText(FormataFloat(QStringLiteral("#0.00"), SaldoMedicaoLinha(dblSerMed->currentData().toInt(), m_idMedicao)));
    DBEdit6->selectAll();
}

// Collects the panel into a Medicao and leaves the checking to GravaMedicao. A refusal keeps the
// panel open with the other fields as typed.
void TpnMedicao::btnSalvaMedClick()
{
    Medicao m;
    m.idMedicao = m_idMedicao;
    m.idMovimento = m_idMovimento;
    m.idServicoOS = dblSerMed->currentData().toInt();
    // Text that is no real date, such as 31/02/2024, gives an invalid QDate and is handed on as
    // such.
    m.data = QDate::fromString(dtMedicao->text(), QStringLiteral("dd/MM/yyyy"));
    m.valor = Currency::deTextoOuZero(DBEdit6->text());
    m.observacao = eObsMedicao->text().trimmed();
    const RecusaVenda r = GravaMedicao(m);
    if (!r.mensagem.isEmpty()) {
        MostraRecusa(r);
        // Gaining the focus runs propoeSaldo: after a refused 500 on a line with a balance of 300,
        // the box offers 300.
        DBEdit6->setFocus();
        return;
    }
    // The panel is closed before the reload because mostraNota hides it too, and fechaPainel does
    // nothing on a hidden panel; the other way round, the window's save and cancel buttons would
    // stay disabled.
    fechaPainel();
    mostraNota(m_idMovimento);
    m_medicoes->Locate(QStringLiteral("ID_MEDICAO"), m.idMedicao);
}

// Undoes what abre did to the window. On a hidden panel it returns at once, so the window's
// buttons are not enabled without a panel having been open.
void TpnMedicao::fechaPainel()
{
    if (!pnMedicao->isVisible()) return;
    pnMedicao->setVisible(false);
    m_janela->btnSalvar->setEnabled(true);
    m_janela->btnCancelar->setEnabled(true);
    dbgMedicao->setFocus();
    // With the panel hidden, this also catches up with a note change that was held back meanwhile.
    atualizaBotoes();
}

// The enabled state is tested again after a refresh, so a billed row is turned away before the
// question is asked.
void TpnMedicao::sbGridExcluiMedClick()
{
    atualizaBotoes();
    if (!sbGridExcluiMed->isEnabled()) return;
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    MostraRecusa(ExcluiMedicao(int(m_medicoes->FieldByName(QStringLiteral("ID_MEDICAO")).AsInteger())));
    // Runs after a refusal as well, so the grid shows what is stored.
    mostraNota(m_idMovimento);
}
