/*
 * Runs one punch of the time clock, from identifying the person to recording the time. The state
 * that ties the steps together is `m_id`: a code lookup sets it, a reset zeroes it, and the slot
 * display and the recording do nothing without it. On the typed route the focus drives the work,
 * since `eventFilter` turns focus changes and Enter into calls that lead from the code through the
 * password to the confirm button. The fingerprint route starts from a timer, fills in the code and
 * joins the same path at `habilitaConfirma`.
 */
#include "registers/pessoal/formCadPonto.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formCalculadora.h"
#include "platform/devices/LeitorBiometrico.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/pessoal/Ponto.h"
#include "registers/pessoal/dmUSR.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

QLineEdit* somenteLeitura(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Locks or unlocks the text only. A locked edit can still take the focus, so `edtSenhaEnter` runs
// even while the password is grey and must test `m_id` itself.
void pinta(QLineEdit* e, bool editavel)
{
    e->setReadOnly(!editavel);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, editavel ? Qt::white : QColor(Qt::lightGray));
    e->setPalette(p);
}

} // namespace

TformCadPonto::TformCadPonto(QWidget* owner, bool somentePonto)
    : QDialog(owner), m_somentePonto(somentePonto), m_biometrico(TerminalBiometrico())
{
    setObjectName(QStringLiteral("formCadPonto"));
    setWindowTitle(QStringLiteral("Registro do Ponto"));
    auto* v = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* f = new QFormLayout;
    edtCodigo = Nomeado(new QLineEdit(this), "edtCodigo");
    edtCodigo->setMaxLength(12);
    edtSenha = Nomeado(new QLineEdit(this), "edtSenha");
    edtSenha->setMaxLength(10);
    edtSenha->setEchoMode(QLineEdit::Password);
    pinta(edtSenha, false);
    edtNome = somenteLeitura(this, "edtNome");
    edtData = somenteLeitura(this, "edtData");
    edtHora = somenteLeitura(this, "edtHora");
    f->addRow(QStringLiteral("Código"), edtCodigo);
    f->addRow(QStringLiteral("Senha"), edtSenha);
    f->addRow(QStringLiteral("Nome"), edtNome);
    f->addRow(QStringLiteral("Data"), edtData);
    f->addRow(QStringLiteral("Hora Atual"), edtHora);
    topo->addLayout(f, 1);
    imgFoto = Nomeado(new QLabel(this), "imgFoto");
    imgFoto->setFixedSize(133, 219);
    imgFoto->setFrameShape(QFrame::Box);
    topo->addWidget(imgFoto);
    v->addLayout(topo);
    auto* horarios = new QGroupBox(QStringLiteral("Horários"), this);
    auto* g = new QGridLayout(horarios);
    edtEntrada1 = somenteLeitura(horarios, "edtEntrada1");
    edtSaida1 = somenteLeitura(horarios, "edtSaida1");
    edtEntrada2 = somenteLeitura(horarios, "edtEntrada2");
    edtSaida2 = somenteLeitura(horarios, "edtSaida2");
    // The order is the slot order: index 1 is `edtSaida1` and gets the label of slot 2.
    // `btnConfirmaEnter` builds the same list, so both must change together.
    const QList<QLineEdit*> vagas{edtEntrada1, edtSaida1, edtEntrada2, edtSaida2};
    for (int i = 0; i < vagas.size(); ++i) {
        auto* r = new QLabel(Ponto::NomeSlot(i + 1), horarios);
        r->setBuddy(vagas[i]);
        g->addWidget(r, 0, i);
        g->addWidget(vagas[i], 1, i);
    }
    v->addWidget(horarios);
    auto* botoes = new QHBoxLayout;
    btnConfirma = Nomeado(new QPushButton(QStringLiteral("Confirma"), this), "btnConfirma");
    btnCancela = Nomeado(new QPushButton(QStringLiteral("Cancela"), this), "btnCancela");
    btnLeitura = Nomeado(new QPushButton(QStringLiteral("Leitura"), this), "btnLeitura");
    btnLeitura->hide();
    // A disabled button cannot take the focus, which keeps `btnConfirmaEnter` from running before
    // `habilitaConfirma`.
    btnConfirma->setEnabled(false);
    botoes->addStretch();
    botoes->addWidget(btnConfirma);
    botoes->addWidget(btnCancela);
    botoes->addWidget(btnLeitura);
    v->addLayout(botoes);
    connect(btnConfirma, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmaClick(); }); });
    connect(btnCancela, &QPushButton::clicked, this, [this] { btnCancelaClick(); });
    connect(btnLeitura, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnLeituraClick(); }); });
    // `textChanged` also fires when the program changes the text, so the `setText` in
    // `btnLeituraClick` and the `clear` calls run the lookup too.
    connect(edtCodigo, &QLineEdit::textChanged, this, [this] { ExecutaAcao([this] { edtCodigoChange(); }); });
    for (QWidget* w : {static_cast<QWidget*>(edtCodigo), static_cast<QWidget*>(edtSenha), static_cast<QWidget*>(btnConfirma)})
        w->installEventFilter(this);

    tmrRelogio = new QTimer(this);
    tmrRelogio->setInterval(1000);
    connect(tmrRelogio, &QTimer::timeout, this, [this] { tmrRelogioTimer(); });
    tmrRelogio->start();
    tmrRelogioTimer();
    tmrLeitura = new QTimer(this);
    // Single shot: each reading has to be armed again, by a reset or by the "Nova Leitura" answer.
    tmrLeitura->setSingleShot(true);
    tmrLeitura->setInterval(100);
    connect(tmrLeitura, &QTimer::timeout, this, [this] { ExecutaAcao([this] { btnLeituraClick(); }); });
    if (m_biometrico) {
        LeitorBiometrico& leitor = LeitoresBiometricos::atual();
        setWindowTitle(windowTitle() + QStringLiteral(" - BSP Version : v") + leitor.versao());
        IndexaDigitais(leitor);
        tmrLeitura->start();
    }
    LigaCalculadora(this);
    edtCodigo->setFocus();
}

void TformCadPonto::tmrRelogioTimer()
{
    const QDateTime agora = MomentoServidor();
    edtData->setText(agora.date().toString(QStringLiteral("dd/MM/yyyy")));
    edtHora->setText(agora.time().toString(QStringLiteral("HH:mm:ss")));
}

// Looks the person up at each change of the code. `m_id` is zeroed first, so a failed lookup never
// leaves the previous person active. With staff 1 and 12, typing "12" selects 1 and then 12. Text
// that is not a number, or too large for an int such as 999999999999, makes `toInt` fail and no
// query is run.
void TformCadPonto::edtCodigoChange()
{
    m_id = 0;
    QPixmap foto;
    const QString texto = edtCodigo->text().trimmed();
    bool ok = false;
    const int id = texto.toInt(&ok);
    if (ok && id > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, FOTO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {id});
        if (q.next()) {
            m_id = id;
            edtNome->setText(q.value(0).toString());
            foto.loadFromData(q.value(1).toByteArray());
        }
    }
    if (!m_id) edtNome->clear();
    // An absent or undecodable photo gives an empty pixmap, which removes the previous person's
    // picture. `scaled` stretches to the label's size without keeping the proportions.
    imgFoto->setPixmap(foto.isNull() ? QPixmap() : foto.scaled(imgFoto->size()));
    pinta(edtSenha, m_id > 0);
}

// An empty code is accepted so that the field can be left without identifying anybody. The result
// tells the Enter handling in `eventFilter` whether it may go on to the password.
bool TformCadPonto::edtCodigoExit()
{
    if (edtCodigo->text().trimmed().isEmpty() || m_id > 0) return true;
    Dialogos::Mensagem(QStringLiteral("Funcionário não encontrado!"), QStringLiteral("Erro"), Dialogos::Icone::Erro);
    edtCodigo->clear();
    edtNome->clear();
    edtCodigo->setFocus();
    return false;
}

// Enabling comes first because `setFocus` has no effect on a disabled button. In an active window
// the focus then reaches `btnConfirmaEnter` through `eventFilter`.
void TformCadPonto::habilitaConfirma()
{
    btnConfirma->setEnabled(true);
    btnConfirma->setFocus();
    // Qt does not move the focus to a widget of a window that is not active: run the slot choice
    // as the focus would.
    if (!isActiveWindow()) btnConfirmaEnter();
}

// With DP_PEDE_SENHA off the password field is only a stop on the way: the focus moves straight on
// to the confirm button.
void TformCadPonto::edtSenhaEnter()
{
    if (m_id > 0 && !PegaParametro(QStringLiteral("DP_PEDE_SENHA")).Ligado()) habilitaConfirma();
}

void TformCadPonto::edtSenhaKeyReturn()
{
    if (edtSenha->text().trimmed().isEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Senha Inválida!"));
        return;
    }
    if (m_id <= 0) {
        Dialogos::Mensagem(QStringLiteral("Código não cadastrado!"));
        return;
    }
    // The result is the text of the refusal; an empty text means the password was accepted.
    const QString erro = Ponto::ConfereSenhaPonto(m_id, edtSenha->text());
    if (!erro.isEmpty()) {
        Dialogos::Mensagem(erro);
        edtSenha->clear();
        return;
    }
    habilitaConfirma();
}

bool TformCadPonto::btnConfirmaEnter()
{
    if (m_id <= 0 || !btnConfirma->isEnabled() || m_gravando) return false;
    const QList<QTime> hoje = Ponto::PontosDoDia(m_id, DataServidor());
    const QList<QLineEdit*> vagas{edtEntrada1, edtSaida1, edtEntrada2, edtSaida2};
    // This test also protects the index `vagas[hoje.size()]` below, which holds only while
    // `MaximoDia` is at most 4. With two punches today, the first two edits show them and
    // `edtEntrada2` gets the current time.
    if (hoje.size() >= Ponto::MaximoDia) {
        Dialogos::Mensagem(Ponto::MensagemDiaCompleto(), QStringLiteral("Erro"), Dialogos::Icone::Erro);
        btnCancelaClick();
        return false;
    }
    for (int i = 0; i < vagas.size(); ++i) vagas[i]->setText(i < hoje.size() ? hoje[i].toString(QStringLiteral("HH:mm:ss")) : QString());
    tmrRelogioTimer();
    vagas[hoje.size()]->setText(edtHora->text());
    // Without a password, reaching the button already records the punch. The window may therefore
    // be reset or closed by the time true is returned.
    if (!PegaParametro(QStringLiteral("DP_PEDE_SENHA")).Ligado()) btnConfirmaClick();
    return true;
}

// Records the punch for `m_id`; the time shown in the slot is not passed on. `btnCancelaClick`
// does not touch `m_gravando`, so each way out lowers it here. Left true, it would make later
// punches return silently.
void TformCadPonto::btnConfirmaClick()
{
    if (m_id <= 0 || m_gravando) return;
    m_gravando = true;
    try {
        Ponto::RegistraPonto(m_id, PegaParametro(QStringLiteral("UT_TIPO_SENHA")).Igual(1));
    } catch (const Ponto::RecusaPonto& r) {
        m_gravando = false;
        Dialogos::Mensagem(r.mensagem(), QStringLiteral("Erro"), Dialogos::Icone::Erro);
        btnCancelaClick();
        return;
    } catch (...) {
        m_gravando = false;
        // Other failures go up to the caller with the person still selected, since no reset is
        // made.
        throw;
    }
    m_gravando = false;
    Dialogos::Mensagem(QStringLiteral("Operação executada com sucesso!"));
    btnCancelaClick();
    if (!m_somentePonto) {
        accept();
        return;
    }
    if (m_biometrico) {
        // The reset above has just armed the timer; without this stop a reading would start while
        // the question is open.
        tmrLeitura->stop();
        if (Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Leitura Biométrica:"), QStringLiteral("Nova Leitura"),
                               QStringLiteral("Sair")) == 1)
            tmrLeitura->start();
        else
            accept();
    }
}

void TformCadPonto::btnCancelaClick()
{
    // Clearing a filled code runs `edtCodigoChange`, which also removes the photo and locks the
    // password.
    for (QLineEdit* e : {edtEntrada1, edtSaida1, edtEntrada2, edtSaida2, edtSenha, edtCodigo, edtNome}) e->clear();
    m_id = 0;
    btnConfirma->setEnabled(false);
    edtCodigo->setFocus();
    if (m_biometrico) tmrLeitura->start();
}

// A reader that does not open ends the dialog. The later failures go through `btnCancelaClick`,
// which arms the timer again, so readings repeat until one matches or the window closes.
void TformCadPonto::btnLeituraClick()
{
    LeitorBiometrico& leitor = LeitoresBiometricos::atual();
    if (leitor.abre() != 0) {
        Dialogos::Mensagem(QStringLiteral("Falha ao fazer a captura!"));
        reject();
        return;
    }
    const LeitorBiometrico::Leitura l = leitor.captura();
    if (l.erro != 0) {
        Dialogos::Mensagem(QStringLiteral("Falha na leitura !"));
        btnCancelaClick();
        return;
    }
    leitor.fecha();
    const int id = leitor.identifica(l.modelo);
    if (id <= 0) {
        Dialogos::Mensagem(QStringLiteral("Leitura não confere!!!"));
        btnCancelaClick();
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT 1 FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {id});
    if (!q.next()) {
        Dialogos::Mensagem(QStringLiteral("Funcionário não localizado !!!!"), QStringLiteral("Resultado da pesquisa"));
        btnCancelaClick();
        return;
    }
    tmrLeitura->stop();
    // The lookup runs inside `setText`, so `m_id` is already set when `habilitaConfirma` needs it.
    // The password is not asked on this route, but with DP_PEDE_SENHA on the button still has to
    // be pressed.
    edtCodigo->setText(QString::number(id));
    habilitaConfirma();
}

bool TformCadPonto::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == edtCodigo && e->type() == QEvent::FocusOut) {
        // Leaving for "Cancela" is not checked.
        QWidget* destino = QApplication::focusWidget();
        if (destino != btnCancela) ExecutaAcao([this] { edtCodigoExit(); });
    } else if (alvo == edtSenha && e->type() == QEvent::FocusIn) {
        ExecutaAcao([this] { edtSenhaEnter(); });
    } else if (alvo == btnConfirma && e->type() == QEvent::FocusIn) {
        ExecutaAcao([this] { btnConfirmaEnter(); });
    } else if (e->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(e)->key();
        const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
        if (alvo == edtCodigo && enter) {
            // In an active window this call itself triggers the exit check and `edtSenhaEnter`
            // through the focus events. The block below makes the same two calls when no such
            // events come.
            edtSenha->setFocus();
            if (!isActiveWindow()) {
                if (edtCodigoExit()) edtSenhaEnter();
            }
            // Consuming Enter keeps QDialog from pressing its default button.
            return true;
        }
        if (alvo == edtSenha && enter) {
            ExecutaAcao([this] { edtSenhaKeyReturn(); });
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}
