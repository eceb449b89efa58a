/*
 * Leads the user through a database clean-up as a chain of steps, where finishing one enables the
 * next through avanca(). The first button stays disabled until the notice is acknowledged. Steps 3
 * to 6 pass through autoriza(), which joins the access right, the confirmation and the choice of
 * the employee to record; the other steps make their own checks. The work is done by the stock
 * routines called here. From step 3 on, a refusal or an error caught here returns before avanca(),
 * so the same step can be tried again.
 */
#include "stock/formEstoqueECFexclusao.h"

#include "framework/AcessoBotoes.h"
#include "framework/Acesso.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/geFuncoes.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Dialogos.h"
#include "stock/LimpezaBanco.h"
#include "stock/RotinasBalanco.h"
#include "stock/RotinasEstoque.h"
#include "stock/RotinasMercadoria.h"
#include "stock/formEstoqueAutoAcerto.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Indexed in parallel with btnPasso. The seventh entry is labelled 8º because step 7 is the coupon
// group, not a single button, so index 6 means step 8. The order must follow the buttons, since
// autoriza() also takes its question text from here.
const char* const Legendas[] = {
    "1º - Reprocessar Saldo Mercadorias",    "2º - Zerar estoque negativo - SALDO | GRADE", "3º - Gravar Saldo no EST_BALANCO",
    "4º - Limpar SYS_AUDITORIAALTERACAO",    "5º - Limpar SYS_AUDITORIAEXCLUSAO",           "6º - Limpar Movimento de Caixa",
    "8º - Limpar Vendas Quitadas 100% e Notas de Entradas Quitadas 100%",
};

// The owner becomes the Qt parent and frees the button. Auto-default is off so that Enter in a
// date box cannot press one of these buttons, some of which delete data.
QPushButton* botao(QWidget* dono, const QString& nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, dono);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    return b;
}

} // namespace

TformEstoqueECFexclusao::TformEstoqueECFexclusao(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueECFexclusao"));
    setWindowTitle(QStringLiteral("Exclusão"));

    pnAtencao = new QGroupBox(QStringLiteral(" Atenção "), this);
    pnAtencao->setObjectName(QStringLiteral("pnAtencao"));
    chbCiente = new QCheckBox(QStringLiteral("Estou ciente do Procedimento"), pnAtencao);
    chbCiente->setObjectName(QStringLiteral("chbCiente"));
    btnContinuar = botao(pnAtencao, QStringLiteral("btnContinuar"), QStringLiteral("Continuar"));
    // Enabled only by the check box, through the connection further down.
    btnContinuar->setEnabled(false);
    auto* la = new QVBoxLayout(pnAtencao);
    for (const char* t : {"Processo de limpeza do banco de dados só pode ser executado pelo suporte.",
                          "Certifique que seu bkp esteja ok e funcionando!", "Faça um relatório dos saldos para verificar após o processo."}) {
        auto* rotulo = new QLabel(QString::fromUtf8(t), pnAtencao);
        rotulo->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 14pt"));
        la->addWidget(rotulo);
    }
    la->addWidget(chbCiente, 0, Qt::AlignLeft);
    la->addWidget(btnContinuar, 0, Qt::AlignLeft);
    la->addStretch();

    auto* passos = new QWidget(this);
    passos->setObjectName(QStringLiteral("pnPassos"));
    auto* lp = new QVBoxLayout(passos);
    for (int i = 0; i < 7; ++i) {
        // Object names follow the step labels, not the index: i = 5 gives "btnPasso6" and i = 6
        // gives "btnPasso8".
        btnPasso[i] = botao(passos, QStringLiteral("btnPasso%1").arg(i < 6 ? i + 1 : 8), QString::fromUtf8(Legendas[i]));
        btnPasso[i]->setEnabled(false);
        btnPasso[i]->setStyleSheet(QStringLiteral("text-align: left"));
    }
    // Only the first six are placed here; the last one is added after the coupon group so that the
    // screen keeps the order of the steps.
    for (int i = 0; i < 6; ++i) lp->addWidget(btnPasso[i]);

    gbCupons = new QGroupBox(QStringLiteral("7º - Exclusão definitiva de cupons fiscais"), passos);
    gbCupons->setObjectName(QStringLiteral("gbCupons"));
    gbCupons->setEnabled(false);
    edtDtIni = new QDateEdit(DataServidor(), gbCupons);
    edtDtIni->setObjectName(QStringLiteral("edtDtIni"));
    edtDtFim = new QDateEdit(DataServidor(), gbCupons);
    edtDtFim->setObjectName(QStringLiteral("edtDtFim"));
    for (QDateEdit* d : {edtDtIni, edtDtFim}) d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    btnFiltrar = botao(gbCupons, QStringLiteral("btnFiltrar"), QStringLiteral("Filtrar"));
    btnExcluir = botao(gbCupons, QStringLiteral("btnExcluir"), QStringLiteral("&Excluir"));
    btnCancelar = botao(gbCupons, QStringLiteral("btnCancelar"), QStringLiteral("&Cancelar"));
    chbSomenteMercadorias = new QCheckBox(QStringLiteral("Excluir somente mercadorias"), gbCupons);
    chbSomenteMercadorias->setObjectName(QStringLiteral("chbSomenteMercadorias"));
    chbSomenteMercadorias->setChecked(true);
    chbSomenteMercadorias->hide();
    // Created closed. Both period ends are included, and the two parameters get their values in
    // btnFiltrarClick before each opening.
    cdsCupons = new DataSet(dmSYS->SQLConn,
                            QStringLiteral("SELECT NUMERO, DTEMISSAO, NOME, VALORNOTA, DTFECHAMENTO, ID_MOVIMENTO FROM VW_NOTAFISCAL "
                                           "WHERE TIPO = 'ECF' AND DTEMISSAO >= :DTI AND DTEMISSAO <= :DTF"),
                            this);
    cdsCupons->setPacketRecords(30);
    dbgCupons = new DBGrid(gbCupons);
    dbgCupons->setObjectName(QStringLiteral("dbgCupons"));
    dbgCupons->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* lc = new QVBoxLayout(gbCupons);
    auto* datas = new QHBoxLayout;
    datas->addWidget(new QLabel(QStringLiteral("Dt.Inicial"), gbCupons));
    datas->addWidget(edtDtIni);
    datas->addWidget(new QLabel(QStringLiteral("Dt.Final"), gbCupons));
    datas->addWidget(edtDtFim);
    datas->addWidget(btnFiltrar);
    datas->addStretch();
    lc->addLayout(datas);
    lc->addWidget(dbgCupons, 1);
    auto* bc = new QHBoxLayout;
    bc->addWidget(btnExcluir);
    bc->addWidget(btnCancelar);
    bc->addStretch();
    lc->addLayout(bc);
    lp->addWidget(gbCupons, 1);
    lp->addWidget(btnPasso[6]);
    pbLimpeza = new QProgressBar(passos);
    pbLimpeza->setObjectName(QStringLiteral("pbLimpeza"));
    pbLimpeza->hide();
    lp->addWidget(pbLimpeza);

    gbProcessamento = new QGroupBox(QStringLiteral(" Processamento "), this);
    gbProcessamento->setObjectName(QStringLiteral("gbProcessamento"));
    mmProcessadas = new QPlainTextEdit(gbProcessamento);
    mmProcessadas->setObjectName(QStringLiteral("mmProcessadas"));
    mmProcessadas->setToolTip(QStringLiteral("Mercadorias processadas"));
    mmNaoProcessadas = new QPlainTextEdit(gbProcessamento);
    mmNaoProcessadas->setObjectName(QStringLiteral("mmNaoProcessadas"));
    mmNaoProcessadas->setToolTip(QStringLiteral("Mercadorias não processadas"));
    for (QPlainTextEdit* m : {mmProcessadas, mmNaoProcessadas}) m->setReadOnly(true);
    auto* lm = new QVBoxLayout(gbProcessamento);
    lm->addWidget(mmProcessadas);
    lm->addWidget(mmNaoProcessadas);
    // Stays hidden until step 3 has lines to show in it.
    gbProcessamento->hide();

    auto* l = new QHBoxLayout(this);
    l->addWidget(pnAtencao, 1);
    l->addWidget(passos, 1);
    l->addWidget(gbProcessamento, 1);
    // At first only the notice is visible; the steps appear after "Continuar".
    passos->hide();
    resize(1000, 640);

    // toggled carries the new state of the box, so clearing the tick disables the button again.
    connect(chbCiente, &QCheckBox::toggled, btnContinuar, &QWidget::setEnabled);
    // The steps panel is a local widget without a member, so the lambda keeps its pointer and
    // shows it once the notice has been hidden.
    connect(btnContinuar, &QPushButton::clicked, this, [this, passos] {
        btnContinuarClick();
        passos->show();
    });
    connect(btnPasso[0], &QPushButton::clicked, this, [this] { Passo1Click(); });
    connect(btnPasso[1], &QPushButton::clicked, this, [this] { Passo2Click(); });
    connect(btnPasso[2], &QPushButton::clicked, this, [this] { Passo3Click(); });
    // One handler serves three steps. The number is captured by value because the loop variable
    // changes, and the button of step p sits at index p - 1, so step 4 uses btnPasso[3].
    for (int p : {4, 5, 6}) connect(btnPasso[p - 1], &QPushButton::clicked, this, [this, p] { PassoLimpezaClick(p); });
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { btnExcluirClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

TformEstoqueECFexclusao::~TformEstoqueECFexclusao() = default;

void TformEstoqueECFexclusao::btnContinuarClick()
{
    pnAtencao->hide();
    // Opens the chain at step 1; later steps are enabled only by avanca().
    btnPasso[0]->setEnabled(true);
}

// Takes the number of the step just finished. Because the array starts at zero, btnPasso[feito] is
// already the next step: avanca(3) disables index 2, which is step 3, and enables index 3, which
// is step 4. After 6 comes the coupon group, and after 7 the button labelled 8º. The coupon group
// is not disabled here, so it can be used for several periods.
void TformEstoqueECFexclusao::avanca(int feito)
{
    if (feito >= 1 && feito <= 6) btnPasso[feito - 1]->setEnabled(false);
    if (feito < 6) btnPasso[feito]->setEnabled(true);
    else if (feito == 6) gbCupons->setEnabled(true);
    else btnPasso[6]->setEnabled(true);
}

int TformEstoqueECFexclusao::autoriza(int passo)
{
    const QString legenda = QString::fromUtf8(Legendas[passo - 1]);
    // Cleared first, so that an employee left by an earlier password is not taken for the one who
    // authorises this step.
    sessao().TagFuncionario = 0;
    // The access check runs before the question, so a user without the right is never asked to
    // confirm.
    if (!TemAcesso(btnPasso[passo - 1], objectName(), QStringLiteral("BOTAO"), legenda)) return 0;
    if (!Dialogos::Confirma(QStringLiteral("Confirma \"") + legenda + QStringLiteral("\"?\r\rOs dados excluídos não poderão ser "
                                                                                     "recuperados.")))
        return 0;
    const int quem = sessao().TagFuncionario;
    // An employee identified during the access check is preferred, except the master user;
    // otherwise the logged-in user counts, with 1 as the lowest value. With a tag of 12 that is
    // not the master, the result is 12; with tag 0 and user 7 it is 7; with both at 0 it is 1. An
    // authorised step thus gives a positive number, and 0 is left to mean refusal.
    return quem > 0 && quem != UsuarioMestre ? quem : std::max(sessao().IdUsuario, 1);
}

void TformEstoqueECFexclusao::Passo1Click()
{
    if (Dialogos::Confirma(QStringLiteral("Deseja reprocessar saldo do estoque agora?"))) {
        TemAcesso(btnPasso[0], QStringLiteral("formPrincipal"), QStringLiteral("Gerenciar Saldos"), QStringLiteral("Reprocessar Saldos"));
        {
            // The inner block ends the life of Aguarde before the success message opens.
            Aguarde aguarde;
            ReprocessaSaldoMercadoria(0);
        }
        AtualizaBuscaMercadoria();
        Dialogos::Mensagem(QStringLiteral("Processo executado com sucesso!"));
    }
    // Also reached when the user answers no, so the recalculation can be skipped without blocking
    // step 2.
    avanca(1);
}

void TformEstoqueECFexclusao::Passo2Click()
{
    // Cleared so that the tests below see only an employee identified by this access check.
    sessao().TagFuncionario = 0;
    if (TemAcesso(btnPasso[1], QStringLiteral("formPrincipal"), QStringLiteral("Gerenciar Saldos"), QStringLiteral("Ajustar Estoque"))) {
        // The adjustment has to be recorded under a real employee. The master user gets
        // instructions on setting up the password request instead, a positive number opens the
        // adjustment window, and zero opens nothing.
        if (sessao().TagFuncionario == UsuarioMestre)
            Dialogos::Mensagem(QStringLiteral("O menu \"Acerto Automático\" tem que estar configurado\rpara \"Pedir Senha\", para que "
                                              "no acerto fique registrado\ro funcionário!") +
                               ComoConfigurarMenuPedirSenha());
        else if (sessao().TagFuncionario > 0)
            AbreFormModal<TformEstoqueAutoAcerto>(this);
    }
    // Reached on every branch: step 3 becomes available whether or not an adjustment was made.
    avanca(2);
}

void TformEstoqueECFexclusao::Passo3Click()
{
    const int usuario = autoriza(3);
    // A refusal leaves the step enabled and the chain where it was.
    if (usuario <= 0) return;
    gbProcessamento->show();
    // Both logs are emptied so that a new attempt does not mix with the lines of a failed one.
    mmProcessadas->clear();
    mmNaoProcessadas->clear();
    try {
        // Declared inside the try block, so that it is already destroyed when the catch block
        // shows its error box.
        Aguarde aguarde;
        GravaSaldosNoBalanco(usuario, [this](const QString& t) {
            mmProcessadas->appendPlainText(t);
            // Lets the log repaint during the long run. User input is excluded, so a click cannot
            // start another step while this one is still working.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    } catch (const std::runtime_error& e) {
        mmNaoProcessadas->appendPlainText(QStringLiteral("Não gravado: ") + QString::fromUtf8(e.what()));
        // The text tells the user that nothing was altered, so GravaSaldosNoBalanco has to keep
        // its all-or-nothing behaviour when it throws.
        Dialogos::MostraErro(QStringLiteral("Os saldos não foram gravados no EST_BALANCO; nada foi alterado.\r\r") +
                             QString::fromUtf8(e.what()));
        return;
    }
    Dialogos::Mensagem(QStringLiteral("Mercadorias adicionadas no EST_BALANCO com sucesso!"));
    mmProcessadas->clear();
    avanca(3);
}

LimpezaBanco::ProgressoLimpeza TformEstoqueECFexclusao::progressoDoPasso()
{
    // The returned function keeps a pointer to this window, so it may be called only while the
    // window exists; both callers use it within their own call.
    return [this](int feitos, int total) {
        // A range of 0 to 0 would make QProgressBar show a busy animation, so a total of 0 becomes
        // 0 to 1. The range is set before the value because the bar ignores a value outside its
        // current range.
        pbLimpeza->setRange(0, std::max(total, 1));
        pbLimpeza->setValue(feitos);
        pbLimpeza->show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void TformEstoqueECFexclusao::PassoLimpezaClick(int passo)
{
    const int usuario = autoriza(passo);
    if (usuario <= 0) return;
    QStringList mensagens;
    // Hides the bar on each way out, including the early returns in the catch blocks.
    const auto escondeBarra = qScopeGuard([this] { pbLimpeza->hide(); });
    try {
        Aguarde aguarde;
        mensagens = LimpezaBanco::ExecutaPasso(passo, usuario, progressoDoPasso());
    } catch (const RecusaBalanco& r) {
        // A refusal carries its own wording and is shown as a plain message, apart from the
        // technical errors below; the step stays enabled.
        Dialogos::Mensagem(r.texto());
        return;
    } catch (const std::runtime_error& e) {
        Dialogos::MostraErro(QStringLiteral("Nada foi excluído neste passo.\r\r") + QString::fromUtf8(e.what()));
        return;
    }
    // Shown after the try block, when Aguarde is gone and the step has ended without an exception.
    for (const QString& m : mensagens) Dialogos::Mensagem(m);
    avanca(passo);
}

void TformEstoqueECFexclusao::btnFiltrarClick()
{
    // Closed first, because the new period is read when the query is opened again.
    cdsCupons->Close();
    cdsCupons->setParametro(QStringLiteral("DTI"), edtDtIni->date());
    cdsCupons->setParametro(QStringLiteral("DTF"), edtDtFim->date());
    cdsCupons->Open();
    QStringList ordem;
    // A single table gives both the titles and the column order, so a column is added or moved in
    // one place. The first entry names std::pair so that the type of the whole list can be
    // deduced.
    for (const auto& [campo, titulo] : {std::pair{"NUMERO", "Número"}, {"DTEMISSAO", "Emissão"}, {"NOME", "Nome/Razão Social"},
                                        {"VALORNOTA", "Valor Nota"}, {"DTFECHAMENTO", "Fecham."}, {"ID_MOVIMENTO", "ID Movto"}}) {
        cdsCupons->FieldByName(QLatin1String(campo)).setDisplayLabel(QString::fromUtf8(titulo));
        ordem << QLatin1String(campo);
    }
    dbgCupons->setDataSet(cdsCupons);
    dbgCupons->modelo()->defineColunas(ordem);
}

void TformEstoqueECFexclusao::btnExcluirClick()
{
    const QString pergunta = chbSomenteMercadorias->isChecked() ? QStringLiteral("Excluir as mercadorias dos cupons abaixo?")
                                                                : QStringLiteral("Excluir todos os cupons abaixo?");
    sessao().TagFuncionario = 0;
    // Without the right the handler leaves before the question and before avanca().
    if (!TemAcesso(btnExcluir, objectName(), QStringLiteral("BOTAO"), gbCupons->title())) return;
    if (Dialogos::Confirma(QStringLiteral("A exclusão é definitiva!!!\r\r") + pergunta)) {
        const int quem = sessao().TagFuncionario;
        // Placed outside the try block so that the bar is hidden after success, refusal and error
        // alike.
        const auto escondeBarra = qScopeGuard([this] { pbLimpeza->hide(); });
        try {
            Aguarde aguarde;
            LimpezaBanco::ExcluiCupons(edtDtIni->date(), edtDtFim->date(),
                                       quem > 0 && quem != UsuarioMestre ? quem : std::max(sessao().IdUsuario, 1), progressoDoPasso());
        } catch (const RecusaBalanco& r) {
            Dialogos::Mensagem(r.texto());
            return;
        } catch (const std::runtime_error& e) {
            Dialogos::MostraErro(QStringLiteral("Nenhum cupom foi excluído.\r\r") + QString::fromUtf8(e.what()));
            return;
        }
        // Runs the query again so that the grid no longer shows rows that were just deleted.
        btnFiltrarClick();
        Dialogos::Mensagem(QStringLiteral("Cupons deletados com sucesso!"));
    }
    avanca(7);
}
