/*
 * Edits one support request and, when needed, schedules it in the agenda. m_s is the request being
 * worked on: mostra() copies it to the widgets, leTela() copies most of them back, and edita()
 * switches between browsing and editing. Concluir, Instalar and Rejeitar change m_s in memory and
 * open editing, so the change is stored when Salvar runs, whereas undoing one of them is stored at
 * once. After storing, Salvar may go on to agenda() to create an entry. Saved requests shown so
 * far are kept in m_mostradas, which the navigator walks through.
 */
#include "verticals/support/formSoftwareSolCad.h"

#include "finance/dmCNT.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Abort.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/support/ContratosSoftware.h"
#include "verticals/support/JanelasSuporte.h"

#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace Solicitacoes;

namespace {

const QString FormatoData = QStringLiteral("dd/MM/yyyy");
QString textoData(const QDate& d) { return d.isValid() ? d.toString(FormatoData) : QString(); }
// Blank and malformed texts both give an invalid date, so a caller who must tell them apart has to
// look at the text as well.
QDate leData(const QLineEdit* e) { return QDate::fromString(e->text().trimmed(), FormatoData); }


// The left join keeps customers that have no CLF_PESSOAJURIDICA row. An unknown id gives an empty
// text, and a blank trade name falls back on the name even when the trade name was asked for.
QString nomeCliente(int id, bool fantasia)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.NOME, J.NOMEFANTASIA FROM CLF_CLIFOR C LEFT JOIN CLF_PESSOAJURIDICA J "
                                                "ON J.ID_CLIFOR = C.ID_CLIFOR WHERE C.ID_CLIFOR = ?"),
                                 {id});
    if (!q.next()) return QString();
    const QString nome = q.value(0).toString().trimmed(), trade = q.value(1).toString().trimmed();
    return fantasia && !trade.isEmpty() ? trade : nome;
}

} // namespace

// An idSolicitacao above 0 opens that request for editing, otherwise a new one is started.
// idTecnico is proposed for new requests, and idChamada is kept for the first agenda entry made
// here.
TformSoftwareSolCad::TformSoftwareSolCad(QWidget* owner, int idSolicitacao, int idTecnico, int idChamada)
    : QDialog(owner), m_tecnicoRepassado(idTecnico), m_chamada(idChamada)
{
    setObjectName(QStringLiteral("formSoftwareSolCad"));
    setWindowTitle(QStringLiteral("Solicitação"));
    auto* l = new QVBoxLayout(this);
    gbDados = new QGroupBox(this);
    gbDados->setObjectName(QStringLiteral("gbDados"));
    auto* f = new QFormLayout(gbDados);
    edtCliente = Nomeado(new QLineEdit(gbDados), "edtCliente");
    edtSolicitante = Nomeado(new QLineEdit(gbDados), "edtSolicitante");
    edtSolicitante->setMaxLength(20);
    edtDtSolicitacao = Nomeado(new QLineEdit(gbDados), "edtDtSolicitacao");
    cbAnotado = Nomeado(new QComboBox(gbDados), "cbAnotado");
    cbTecnico = Nomeado(new QComboBox(gbDados), "cbTecnico");
    edtDtPrevisao = Nomeado(new QLineEdit(gbDados), "edtDtPrevisao");
    edtDtConclusao = Nomeado(new QLineEdit(gbDados), "edtDtConclusao");
    edtDtInstalacao = Nomeado(new QLineEdit(gbDados), "edtDtInstalacao");
    // Conclusion and installation dates are set by the buttons, and leTela() doesn't read them
    // back, so typing here would be lost.
    edtDtConclusao->setReadOnly(true);
    edtDtInstalacao->setReadOnly(true);
    mmObs = Nomeado(new QPlainTextEdit(gbDados), "mmObs");
    mmConclusao = Nomeado(new QPlainTextEdit(gbDados), "mmConclusao");
    // Concluir and Rejeitar open this field for typing. leTela() uses the same flag to decide
    // whether its text counts.
    mmConclusao->setReadOnly(true);
    f->addRow(QStringLiteral("Cliente:"), edtCliente);
    f->addRow(QStringLiteral("Solicitante:"), edtSolicitante);
    f->addRow(QStringLiteral("Dt.Solicitação:"), edtDtSolicitacao);
    f->addRow(QStringLiteral("Anotado por:"), cbAnotado);
    f->addRow(QStringLiteral("Para o Técnico:"), cbTecnico);
    f->addRow(QStringLiteral("Dt.Previsão:"), edtDtPrevisao);
    lblConclusao = new QLabel(QStringLiteral("Dt.Conclusão:"), gbDados);
    f->addRow(lblConclusao, edtDtConclusao);
    f->addRow(QStringLiteral("Dt.Instalação:"), edtDtInstalacao);
    f->addRow(QStringLiteral("Detalhamento da Solicitação:"), mmObs);
    lblObsConclusao = new QLabel(QStringLiteral("Detalhamento da Conclusão:"), gbDados);
    f->addRow(lblObsConclusao, mmConclusao);
    auto* setor = new QGroupBox(QStringLiteral("Solicitação para Setor"), gbDados);
    auto* ls = new QHBoxLayout(setor);
    grpSetor = new QButtonGroup(this);
    rbDesenvolvimento = Nomeado(new QRadioButton(QStringLiteral("Desenvolvimento"), setor), "rbDesenvolvimento");
    rbSoftware = Nomeado(new QRadioButton(QStringLiteral("Suporte Software"), setor), "rbSoftware");
    rbHardware = Nomeado(new QRadioButton(QStringLiteral("Suporte Hardware"), setor), "rbHardware");
    for (QRadioButton* r : {rbDesenvolvimento, rbSoftware, rbHardware}) {
        grpSetor->addButton(r);
        ls->addWidget(r);
        // clicked comes from the user and not from setChecked, so showing a request doesn't pull
        // the focus to the customer.
        connect(r, &QRadioButton::clicked, edtCliente, [this] { edtCliente->setFocus(); });
    }
    f->addRow(setor);
    auto* contratos = new QGroupBox(QStringLiteral("Contratos Ativos"), gbDados);
    auto* lc = new QFormLayout(contratos);
    lblSituacao = Nomeado(new QLabel(contratos), "lblSituacao");
    lblDebito = Nomeado(new QLabel(contratos), "lblDebito");
    lblDebito->setStyleSheet(QStringLiteral("color: red"));
    lc->addRow(QStringLiteral("Situação:"), lblSituacao);
    lc->addRow(QStringLiteral("Débito:"), lblDebito);
    f->addRow(contratos);
    l->addWidget(gbDados);

    auto* b = new QHBoxLayout;
    auto botao = [&](const char* nome, const QString& texto, std::function<void()> acao) {
        auto* p = Nomeado(new QPushButton(texto, this), nome);
        p->setAutoDefault(false);
        b->addWidget(p);
        // The action is copied into the handler, which outlives this lambda's arguments, and runs
        // through passo().
        connect(p, &QPushButton::clicked, this, [this, acao] { passo(acao); });
        return p;
    };
    btnAlterar = botao("btnAlterar", QStringLiteral("&Alterar"), [this] {
        edita(true);
        edtCliente->setFocus();
    });
    btnSalvar = botao("btnSalvar", QStringLiteral("Salvar"), [this] { Salvar(); });
    btnCancelar = botao("btnCancelar", QStringLiteral("&Cancelar"), [this] { Cancelar(); });
    btnConcluir = botao("btnConcluir", QStringLiteral("&Concluir"), [this] { Concluir(); });
    btnInstalar = botao("btnInstalar", QStringLiteral("&Instalar"), [this] { Instalar(); });
    btnRejeitar = botao("btnRejeitar", QStringLiteral("&Rejeitar"), [this] { Rejeitar(); });
    btnNovo = botao("btnNovo", QStringLiteral("&Novo"), [this] { Novo(); });
    btnExcluir = botao("btnExcluir", QStringLiteral("&Excluir"), [this] { Excluir(); });
    // The navigator moves only while the request is not being edited.
    auto navegador = [&](const char* nome, const char* seta, const QString& dica, std::function<int()> destino) {
        auto* p = Nomeado(new QPushButton(QString::fromUtf8(seta), this), nome);
        p->setAutoDefault(false);
        p->setToolTip(dica);
        p->setFixedWidth(32);
        b->addWidget(p);
        // The target is worked out at the click and not here, since m_s and m_mostradas change
        // while the dialog is open. With three requests shown and the second one current, at index
        // 1, "Próxima" gives 2.
        connect(p, &QPushButton::clicked, this, [this, destino] { passo([&] { navega(destino()); }); });
        return p;
    };
    navPrimeiro = navegador("navPrimeiro", "|<", QStringLiteral("Primeira"), [] { return 0; });
    navAnterior = navegador("navAnterior", "<", QStringLiteral("Anterior"), [this] { return int(m_mostradas.indexOf(m_s.id)) - 1; });
    navProximo = navegador("navProximo", ">", QStringLiteral("Próxima"), [this] { return int(m_mostradas.indexOf(m_s.id)) + 1; });
    navUltimo = navegador("navUltimo", ">|", QStringLiteral("Última"), [this] { return int(m_mostradas.size()) - 1; });
    b->addStretch();
    btnFechar = botao("btnFechar", QStringLiteral("&Fechar"), [this] { accept(); });
    l->addLayout(b);
    connect(edtCliente, &QLineEdit::editingFinished, this, [this] {
        passo([this] {
            // A customer that can't be found sends the user back to the field.
            if (!ClienteExit()) edtCliente->setFocus();
        });
    });

    passo([&] {
        // An existing request opens ready for editing, with the focus on the details if it has a
        // customer and on the customer field if not.
        if (idSolicitacao > 0) {
            m_s = Le(idSolicitacao);
            mostra();
            edita(true);
            (m_s.idCliFor > 0 ? static_cast<QWidget*>(mmObs) : edtCliente)->setFocus();
            if (m_s.idCliFor > 0) mmObs->selectAll();
        } else if (!Novo()) {
            // The sector question was left unanswered: the dialog stays open with editing switched
            // off.
            edita(false);
        }
    });
    resize(720, 640);
}

bool TformSoftwareSolCad::passo(const std::function<void()>& f) { return ExecutaPassoSuporte(f); }

// Starts a new request after asking for the sector. With `outra` the customer, technician, note
// taker and requester carry over from the request just handled; otherwise the defaults apply.
// Without an answer it returns false and m_s is unchanged.
bool TformSoftwareSolCad::Novo(bool outra)
{
    const int setor = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Solicitação para o Setor:"),
                                         QStringLiteral("Desenvolvimento"), QStringLiteral("Suporte Software"), QStringLiteral("Suporte Hardware"));
    // The answers count from 1, so 2 takes the letter at index 1, "S". Anything outside 1 to 3 is
    // no choice and would index past the list.
    if (setor < 1 || setor > 3) return false;
    // Copied before m_s is overwritten, because the fields to carry over come from it.
    const Solicitacao anterior = m_s;
    m_s = Nova(QStringList{QStringLiteral("D"), QStringLiteral("S"), QStringLiteral("H")}[setor - 1], DataServidor(), HoraServidor());
    if (outra) {
        m_s.idCliFor = anterior.idCliFor;
        m_s.idTecnico = anterior.idTecnico;
        m_s.idFuncionario = anterior.idFuncionario;
        m_s.solicitante = anterior.solicitante;
    } else {
        // A negative parameter becomes 0, the value for nobody selected.
        m_s.idFuncionario = std::max(0, PegaParametroInteiro(QStringLiteral("SF_FUN_ANOTA")));
        if (m_tecnicoRepassado > 0) m_s.idTecnico = m_tecnicoRepassado;
    }
    // A conclusion that was under way belonged to the previous request and must not affect the
    // saving of this one.
    m_concluindo = false;
    mostra();
    edita(true);
    edtCliente->setFocus();
    return true;
}

// Writes m_s to the screen in full, so anything typed and not yet taken over by leTela() or
// ClienteExit() is lost.
void TformSoftwareSolCad::mostra()
{
    // Added before the navigator is updated, which looks up the position of m_s in this list. A
    // request enters once, in the order first shown, and an unsaved one stays out.
    if (m_s.id > 0 && !m_mostradas.contains(m_s.id)) m_mostradas << m_s.id;
    atualizaNavegador();
    gbDados->setTitle(m_s.id > 0 ? QStringLiteral("Solicitação nº %1").arg(m_s.id) : QStringLiteral("Solicitação nº "));
    edtCliente->setText(m_s.idCliFor > 0 ? nomeCliente(m_s.idCliFor, false) : QString());
    // Taken from the field after it was filled, so that leaving it untouched doesn't start a
    // search in ClienteExit().
    m_clienteLembrado = edtCliente->text();
    edtSolicitante->setText(m_s.solicitante);
    edtDtSolicitacao->setText(textoData(m_s.dtSolicitacao));
    PreencheFuncionarios(cbAnotado, m_s.idFuncionario);
    PreencheFuncionarios(cbTecnico, m_s.idTecnico);
    edtDtPrevisao->setText(textoData(m_s.dtPrevisao));
    edtDtConclusao->setText(textoData(m_s.dtConclusao));
    edtDtInstalacao->setText(textoData(m_s.dtInstalacao));
    mmObs->setPlainText(m_s.obs);
    mmConclusao->setPlainText(m_s.obsConclusao);
    // A rejection uses the same date and text fields as a conclusion, so only the labels tell them
    // apart.
    const bool rejeitada = m_s.situacao == QLatin1String("R");
    lblConclusao->setText(rejeitada ? QStringLiteral("Dt.Rejeição:") : QStringLiteral("Dt.Conclusão:"));
    lblObsConclusao->setText(rejeitada ? QStringLiteral("Motivo da Rejeição:") : QStringLiteral("Detalhamento da Conclusão:"));
    rbDesenvolvimento->setChecked(m_s.tipo == QLatin1String("D"));
    rbSoftware->setChecked(m_s.tipo == QLatin1String("S"));
    rbHardware->setChecked(m_s.tipo == QLatin1String("H"));
    mostraCliente();
}

// Shows the contract situation and the overdue amount of the customer in m_s. Both labels are
// cleared first, so that a request without a customer doesn't keep those of the one shown before.
void TformSoftwareSolCad::mostraCliente()
{
    lblSituacao->clear();
    lblDebito->clear();
    if (m_s.idCliFor <= 0) return;
    const QString softwares = ContratosSoftware::ListaSoftwaresContrato(m_s.idCliFor);
    lblSituacao->setText(softwares.isEmpty() ? QStringLiteral("CLIENTE NAO POSSUI CONTRATO ATIVO") : softwares);
    lblSituacao->setStyleSheet(softwares.isEmpty() ? QStringLiteral("color: red") : QStringLiteral("color: green"));
    const Currency atraso = PegaValorAtraso(m_s.idCliFor, DataServidor());
    if (atraso > Currency(0)) lblDebito->setText(QStringLiteral("Em atraso: ") + FormataFloat(QStringLiteral("#,###0.00"), atraso.toDouble()));
}

// What is on screen goes into the request.
void TformSoftwareSolCad::leTela()
{
    // The customer isn't read here: ClienteExit() has already put the id into m_s. The conclusion
    // and installation dates aren't read either.
    m_s.solicitante = edtSolicitante->text().trimmed();
    m_s.dtSolicitacao = leData(edtDtSolicitacao);
    m_s.dtPrevisao = leData(edtDtPrevisao);
    m_s.idFuncionario = cbAnotado->currentData().toInt();
    m_s.idTecnico = cbTecnico->currentData().toInt();
    m_s.obs = mmObs->toPlainText();
    // While the field is read-only its text is just a display, and m_s keeps its own.
    if (!mmConclusao->isReadOnly()) m_s.obsConclusao = mmConclusao->toPlainText();
    // Type "N" has no button, so it is kept when none is checked. Any other type becomes empty in
    // that case, which Salvar answers by pointing at the sector buttons.
    m_s.tipo = rbDesenvolvimento->isChecked() ? QStringLiteral("D") : rbSoftware->isChecked() ? QStringLiteral("S")
               : rbHardware->isChecked()      ? QStringLiteral("H")
                                              : (m_s.tipo == QLatin1String("N") ? m_s.tipo : QString());
}

void TformSoftwareSolCad::edita(bool sim)
{
    // Set first, because atualizaNavegador() at the end reads it.
    m_editando = sim;
    for (QWidget* w : {static_cast<QWidget*>(edtCliente), static_cast<QWidget*>(edtSolicitante), static_cast<QWidget*>(edtDtSolicitacao),
                       static_cast<QWidget*>(edtDtPrevisao), static_cast<QWidget*>(mmObs), static_cast<QWidget*>(cbAnotado),
                       static_cast<QWidget*>(cbTecnico), static_cast<QWidget*>(rbDesenvolvimento), static_cast<QWidget*>(rbSoftware),
                       static_cast<QWidget*>(rbHardware)})
        w->setEnabled(sim);
    // Browsing: the request's actions and the navigator; editing: only "Salvar" and "&Cancelar".
    btnSalvar->setEnabled(sim);
    btnCancelar->setEnabled(sim);
    btnNovo->setEnabled(!sim);
    btnFechar->setEnabled(!sim);
    // These actions work on a stored request, so besides browsing they need an id above 0.
    for (QPushButton* p : {btnAlterar, btnConcluir, btnInstalar, btnRejeitar, btnExcluir}) p->setEnabled(!sim && m_s.id > 0);
    // Leaving edit mode closes the conclusion text. Entering it doesn't open the text: Concluir
    // and Rejeitar do that themselves after calling edita(true).
    if (!sim) mmConclusao->setReadOnly(true);
    atualizaNavegador();
}

// Allows moves that have a target. An unsaved request isn't in the list, gets index -1 and
// disables all four buttons. At index 0 of three, "Próxima" and "Última" are enabled and the other
// two aren't.
void TformSoftwareSolCad::atualizaNavegador()
{
    const int i = int(m_mostradas.indexOf(m_s.id));
    const bool livre = !m_editando && i >= 0;
    navPrimeiro->setEnabled(livre && i > 0);
    navAnterior->setEnabled(livre && i > 0);
    navProximo->setEnabled(livre && i < m_mostradas.size() - 1);
    navUltimo->setEnabled(livre && i < m_mostradas.size() - 1);
}

// Shows the request at position i of m_mostradas, doing nothing while editing or when i is out of
// range. The request is read again with Le, because the list holds ids and not contents.
void TformSoftwareSolCad::navega(int i)
{
    if (m_editando || i < 0 || i >= m_mostradas.size()) return;
    m_s = Le(m_mostradas.at(i));
    m_concluindo = false;
    mostra();
    edita(false);
}

// Turns the typed customer into an id and returns whether the field may be left. Without a change,
// or outside editing, it passes with no search; an empty text removes the customer. After a failed
// search it returns false and m_s keeps its former customer, and it is up to the caller to move
// the focus back.
bool TformSoftwareSolCad::ClienteExit()
{
    const QString texto = edtCliente->text().trimmed();
    if (!m_editando || texto == m_clienteLembrado) return true;
    if (texto.isEmpty()) {
        m_s.idCliFor = 0;
        m_clienteLembrado = texto;
        mostraCliente();
        return true;
    }
    const int id = ServicosCliFor::Acha(texto, QStringLiteral("C"));
    if (id <= 0) {
        m_clienteLembrado = QStringLiteral("#");   // the next exit searches again
        return false;
    }
    m_s.idCliFor = id;
    // The stored name replaces the typed text and is then remembered, so the next exit finds no
    // difference and doesn't search again.
    edtCliente->setText(nomeCliente(id, false));
    m_clienteLembrado = edtCliente->text();
    mostraCliente();
    return true;
}

// Works in both directions. An open request gets the conclusion date and situation "C" in memory
// and waits for Salvar; one with a conclusion date is reopened as "P" after a confirmation and
// stored at once.
void TformSoftwareSolCad::Concluir()
{
    if (m_s.id <= 0) return;
    leTela();
    if (m_s.dtConclusao.isValid()) {
        if (!Dialogos::Confirma(QStringLiteral("Solicitação já concluída!\r\rAtivá-la novamente?"))) return;
        // Reopening also drops the installation and the agenda link. Without the link, a later
        // save can schedule the request again.
        m_s.dtConclusao = {};
        m_s.hrConclusao = {};
        m_s.dtInstalacao = {};
        m_s.hrInstalacao = {};
        m_s.idAgendamento = 0;
        m_s.situacao = QStringLiteral("P");
        Grava(m_s);
        mostra();
        return;
    }
    m_s.dtConclusao = DataServidor();
    m_s.hrConclusao = HoraServidor();
    m_s.situacao = QStringLiteral("C");
    // Tells Salvar that this save finishes the request. Cancelar resets it and reads the stored
    // request again, which undoes the date and situation set above.
    m_concluindo = true;
    mostra();
    edita(true);
    mmConclusao->setReadOnly(false);
    mmConclusao->setFocus();
}

// Marks a concluded request as installed, or undoes that. Installation needs a conclusion date, so
// undoing it goes back to "C" and not to "P". The undo is stored at once, the installation itself
// by Salvar.
void TformSoftwareSolCad::Instalar()
{
    if (m_s.id <= 0) return;
    leTela();
    if (!m_s.dtConclusao.isValid()) {
        Dialogos::Mensagem(QStringLiteral("Solicitação não concluída!"));
        return;
    }
    if (m_s.dtInstalacao.isValid()) {
        if (!Dialogos::Confirma(QStringLiteral("Solicitação já instalada!\r\rDesfazer Instalação?"))) return;
        m_s.dtInstalacao = {};
        m_s.hrInstalacao = {};
        m_s.situacao = QStringLiteral("C");
        Grava(m_s);
        mostra();
        return;
    }
    m_s.dtInstalacao = DataServidor();
    m_s.hrInstalacao = HoraServidor();
    m_s.situacao = QStringLiteral("I");
    mostra();
    edita(true);
}

// Rejects a request, or reopens one already rejected. A concluded request can be rejected
// directly, since reopening asks for situation "R" as well as a date.
void TformSoftwareSolCad::Rejeitar()
{
    if (m_s.id <= 0) return;
    leTela();
    if (m_s.situacao == QLatin1String("R") && m_s.dtConclusao.isValid()) {
        if (!Dialogos::Confirma(QStringLiteral("Solicitação Rejeitada!\r\rAtivá-la novamente?"))) return;
        m_s.dtConclusao = {};
        m_s.dtInstalacao = {};
        m_s.situacao = QStringLiteral("P");
        Grava(m_s);
        mostra();
        return;
    }
    m_s.situacao = QStringLiteral("R");
    // The conclusion date holds the day of rejection. m_concluindo isn't set, so Salvar doesn't
    // follow up with an update entry as it does for a conclusion.
    m_s.dtConclusao = DataServidor();
    m_s.dtInstalacao = {};
    mostra();
    edita(true);
    mmConclusao->setReadOnly(false);
    mmConclusao->setFocus();
}

// Deleting here means storing situation "E": the request is still there to be shown afterwards.
void TformSoftwareSolCad::Excluir()
{
    if (m_s.id <= 0) return;
    if (!Dialogos::Confirma(QStringLiteral("Confirma Exclusão?"))) return;
    // Starts from the stored request, so nothing else that differs in memory is written along with
    // the new situation.
    const Solicitacao gravada = Le(m_s.id);
    m_s = gravada;
    m_s.situacao = QStringLiteral("E");
    Grava(m_s);
    mostra();
    edita(false);
}

// Discards the changes by reading the stored request again. A request without an id has nothing to
// read, so editing just ends and the typed text stays on screen.
void TformSoftwareSolCad::Cancelar()
{
    m_concluindo = false;
    if (m_s.id > 0) {
        m_s = Le(m_s.id);
        mostra();
    }
    edita(false);
}

// Settles the customer, reads the screen and then takes one of two ways. Without a technician the
// request goes to RegistraNoRemora and the method ends there. With one it is validated and stored,
// and after that it may lead to an agenda entry.
void TformSoftwareSolCad::Salvar()
{
    if (!m_editando) return;
    // Checked here too, because the text may differ from the customer in m_s. After a failed
    // search the remembered text is "#", so the name is looked up again instead of being accepted
    // as unchanged.
    if (!ClienteExit()) {
        edtCliente->setFocus();
        return;
    }
    leTela();
    const QDate hoje = DataServidor();
    const QTime agora = HoraServidor();
    // Without a technician the request waits in the agenda's call-logger column.
    if (m_s.idTecnico <= 0) {
        // This path doesn't pass through Valida below, so the customer is required here, before
        // anything is stored.
        if (m_s.idCliFor <= 0) throw Recusa(QStringLiteral("Informe o cliente da solicitação!"));
        Dialogos::Mensagem(QStringLiteral("Não foi selecionado nenhum técnico, atendimento consta na agenda do remora"));
        m_s = RegistraNoRemora(m_s, hoje, agora);
        m_concluindo = false;
        mostra();
        edita(false);
        return;
    }
    try {
        Valida(m_s);
    } catch (const Recusa& r) {
        // Nothing has been stored yet and editing stays on. The focus goes to the first gap in
        // this order: requester, sector, then details.
        Dialogos::Mensagem(r.mensagem());
        if (m_s.solicitante.isEmpty()) edtSolicitante->setFocus();
        else if (m_s.tipo.isEmpty()) rbDesenvolvimento->setFocus();
        else mmObs->setFocus();
        return;
    }
    // The linked entry goes to the technician handed over (never to nobody).
    if (m_s.idAgendamento > 0 && m_tecnicoRepassado > 0)
        dmSYS->Executa(QStringLiteral("UPDATE SFT_AGENDA SET ID_TECNICO = ? WHERE ID_AGENDAMENTO = ?"), {m_tecnicoRepassado, m_s.idAgendamento});
    Grava(m_s);
    // The flag is copied and cleared before the steps below, so a later save of this or another
    // request doesn't count as a conclusion.
    const bool concluindo = m_concluindo;
    m_concluindo = false;
    edita(false);
    mostra();
    // Concluding a type "D" or "N" request leads to an agenda entry for today that carries a fixed
    // text. The other types end without one when concluded.
    const bool atualizacao = concluindo && (m_s.tipo == QLatin1String("D") || m_s.tipo == QLatin1String("N"));
    if (atualizacao) {
        const QString texto = m_s.tipo == QLatin1String("D") ? QStringLiteral("Atualizar: ") + nomeCliente(m_s.idCliFor, true)
                                                              : QStringLiteral("NOTIFICAÇÃO");
        // The text identifies the entry: two "D" requests of one customer concluded on the same
        // day produce the same text, so the second is linked to the existing entry instead of
        // getting its own. The link is set after the first Grava, so the request is stored again.
        const int existente = EntradaDeHoje(texto, hoje);
        if (existente > 0) {
            m_s.idAgendamento = existente;
            Grava(m_s);
        } else {
            agenda({.idTecnico = m_s.idTecnico, .idAnotado = m_s.idTecnico, .data = hoje, .hora = {}, .detalhamento = texto});
        }
        return;
    }
    // An ordinary save of a type other than "D" that has no entry yet goes on to scheduling: type
    // "S" with idAgendamento 0 opens the dialog, type "D" stops here. If the dialog is given up,
    // the request stays saved and no further one is offered.
    if (m_s.tipo != QLatin1String("D") && !concluindo && m_s.idAgendamento <= 0) {
        if (!agenda({.idTecnico = m_s.idTecnico, .idAnotado = m_s.idFuncionario, .data = hoje, .hora = {}, .detalhamento = {}})) return;
        if (Dialogos::Confirma(QStringLiteral("Incluir outra Solicitação para ") + edtCliente->text() + QStringLiteral("?"))) Novo(true);
    }
}

// Asks for technician, date and hour, starting from `proposto`, and creates the entry for m_s. It
// returns true when the entry was made and false when the dialog was closed in another way.
bool TformSoftwareSolCad::agenda(const Agendamento& proposto)
{
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("pnlAgendamento"));
    dlg.setWindowTitle(QStringLiteral("Agendamento"));
    auto* f = new QFormLayout(&dlg);
    auto* tecnico = Nomeado(new QComboBox(&dlg), "cbTecnicoAgenda");
    PreencheFuncionarios(tecnico, proposto.idTecnico);
    auto* dia = Nomeado(new QLineEdit(textoData(proposto.data), &dlg), "edtDataAgenda");
    auto* hora = Nomeado(new QLineEdit(&dlg), "edtHoraAgenda");
    f->addRow(QStringLiteral("Para o Técnico:"), tecnico);
    f->addRow(QStringLiteral("Data:"), dia);
    f->addRow(QStringLiteral("Hora:"), hora);
    // A day clicked on the calendar is the date; the hour is typed next.
    auto* calendario = Nomeado(new QCalendarWidget(&dlg), "calAgenda");
    // An invalid date isn't passed on, and the calendar keeps its own selection.
    if (proposto.data.isValid()) calendario->setSelectedDate(proposto.data);
    connect(calendario, &QCalendarWidget::clicked, &dlg, [dia, hora](const QDate& d) {
        dia->setText(textoData(d));
        hora->setFocus();
    });
    f->addRow(calendario);
    auto* limpa = Nomeado(new QPushButton(QStringLiteral("Limpa Tudo"), &dlg), "btnLimpaTudo");
    connect(limpa, &QPushButton::clicked, &dlg, [dia, hora] {
        dia->clear();
        hora->clear();
    });
    f->addRow(limpa);
    f->addRow(new QLabel(QStringLiteral("Se não for preenchido os campos abaixo a solicitação \rserá classificada como \"Agendamento Pendente\" "
                                        "e poderá ser\rmodificada da tela de agendamento."),
                         &dlg));
    auto* ok = Nomeado(new QPushButton(QStringLiteral("&OK"), &dlg), "btnOK");
    f->addRow(ok);
    // The handler can hold the locals by reference because the dialog is modal: it runs while this
    // method is still waiting in Dialogos::Modal.
    connect(ok, &QPushButton::clicked, &dlg, [&] {
        passo([&] {
            const QDate d = leData(dia);
            const QTime h = QTime::fromString(hora->text().trimmed(), QStringLiteral("hh:mm"));
            // Blank is allowed and passes on an invalid date or hour, which the note in the dialog
            // describes as a pending appointment. Text that was typed but can't be read is
            // refused, so a slip isn't taken for a blank.
            if (!dia->text().trimmed().isEmpty() && !d.isValid()) throw Recusa(QStringLiteral("Data inválida!"));
            if (!hora->text().trimmed().isEmpty() && !h.isValid()) throw Recusa(QStringLiteral("Hora inválida!"));
            // Copied so that the note taker and the text of the proposal are kept, while
            // technician, date and hour come from the dialog.
            Agendamento a = proposto;
            a.idTecnico = tecnico->currentData().toInt();
            if (a.idTecnico < 1) {
                tecnico->setFocus();
                throw Recusa(QStringLiteral("Informe um técnico para o agendamento"));
            }
            a.data = d;
            a.hora = h;
            Agenda(m_s, a, m_chamada, DataServidor(), HoraServidor());
            // The call goes with the first entry alone, and later entries made from this dialog
            // pass 0. It is cleared after Agenda returns, so a refusal keeps it for the next try.
            // Likewise accept() comes last, and a throw above leaves the dialog open with its
            // fields.
            m_chamada = 0;
            dlg.accept();
        });
    });
    const bool feito = Dialogos::Modal(dlg) == QDialog::Accepted;
    // Refreshed in both cases, since the screen has to match m_s whether or not an entry was made.
    mostra();
    return feito;
}
