/*
 * Builds the voiding panel in code and drives one request from the typed fields to the monitor's
 * answer on screen. A click on "Inutilizar" runs envia, which has confere check the fields, writes
 * a one-line command file, waits a fixed time and reads the answer file back. The Local given at
 * construction decides whether the button is locked, how much of the answer is shown and whether
 * the fields are emptied. Two dialogs wrap the panel, and a static initializer at the end
 * registers both in the menu.
 */
#include "fiscal/issuing/Inutilizacao.h"

#include "fiscal/issuing/MonitorNFe.h"
#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/core/Espera.h"
#include "platform/ui/Dialogos.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

constexpr int PausaMonitor = 4000;   // the monitor's time to answer a voiding
// envia writes the request under the first name and looks for the answer under the second;
// mostraRespostaCompleta reads that second file again, so both readers depend on the same name.
const char* const ArquivoEntrada = "ENTInutilizarNFe.txt";
const char* const ArquivoResposta = "SAIInutilizarNFe.txt";

// The box is owned by `dono` through Qt's parent rule, so nobody deletes it by hand. A width of 0
// leaves the box free to stretch; any other value is only an upper limit.
QLineEdit* caixa(QWidget* dono, const char* nome, int largura = 0)
{
    auto* e = new QLineEdit(dono);
    e->setObjectName(QLatin1String(nome));
    if (largura) e->setMaximumWidth(largura);
    return e;
}

// Accepts only the characters 0 to 9, with both length limits included, so a sign, a blank or a
// decimal point is refused. Callers convert the text to a number only after this test, which is
// why they don't check the conversion.
bool soAlgarismos(const QString& t, int minimo, int maximo)
{
    static const QRegularExpression re(QStringLiteral("^[0-9]+$"));
    return t.size() >= minimo && t.size() <= maximo && re.match(t).hasMatch();
}

} // namespace

// Creates the boxes and buttons, fills the starting values and lays everything out. The same
// widgets exist in every place; what differs here is the starting year and the visibility of
// Button1. `local` is kept in m_local because aparece, envia and sai decide by it later.
PainelInutilizacao::PainelInutilizacao(Local local, QWidget* parent) : QWidget(parent), m_local(local)
{
    setObjectName(QStringLiteral("pnlInutilizacao"));
    edtJustificativaInutilizacao = caixa(this, "edtJustificativaInutilizacao");
    edtJustificativaInutilizacao->setToolTip(QStringLiteral("Informe a Justificativa (Informe pelo menos 15 caracteres)"));
    // The hint is taken from the tooltip, so changing the tooltip above changes both texts.
    edtJustificativaInutilizacao->setPlaceholderText(edtJustificativaInutilizacao->toolTip());
    // The limit counts what is typed; the lower limit of 15 is tested in confere on the cleaned
    // text.
    edtJustificativaInutilizacao->setMaxLength(255);
    editAnoInutilizacao = caixa(this, "editAnoInutilizacao", 80);
    editAnoInutilizacao->setText(local == Local::Formulario ? QStringLiteral("2020") : QStringLiteral("2021"));
    editModeloInutilizacao = caixa(this, "editModeloInutilizacao", 60);
    editModeloInutilizacao->setText(QStringLiteral("55"));
    editSerieInutilizacao = caixa(this, "editSerieInutilizacao", 60);
    editSerieInutilizacao->setText(QStringLiteral("1"));
    editNumeroInicial = caixa(this, "editNumeroInicial", 120);
    editNumeroFinal = caixa(this, "editNumeroFinal", 120);
    lblStatusEnvioInutilizacao = new QLabel(QStringLiteral("Status envio inutilização"), this);
    lblStatusEnvioInutilizacao->setObjectName(QStringLiteral("lblStatusEnvioInutilizacao"));
    memoRetornoInutilizacao = new QPlainTextEdit(this);
    memoRetornoInutilizacao->setObjectName(QStringLiteral("memoRetornoInutilizacao"));
    memoRetornoInutilizacao->setReadOnly(true);
    Button4 = new QPushButton(QStringLiteral("Inutilizar"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    btnFecharInutilizacao = new QPushButton(QStringLiteral("Sair"), this);
    btnFecharInutilizacao->setObjectName(QStringLiteral("btnFecharInutilizacao"));
    Button1 = new QPushButton(QStringLiteral("Mensagem de retorno completa"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Where envia shows just the first line of the answer, this button is the way to the remaining
    // lines; elsewhere the whole answer is already in the memo.
    Button1->setVisible(local == Local::Formulario);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Justificativa"), edtJustificativaInutilizacao);
    form->addRow(QStringLiteral("Ano"), editAnoInutilizacao);
    form->addRow(QStringLiteral("Modelo"), editModeloInutilizacao);
    form->addRow(QStringLiteral("Série"), editSerieInutilizacao);
    form->addRow(QStringLiteral("Número inicial"), editNumeroInicial);
    form->addRow(QStringLiteral("Número final"), editNumeroFinal);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(Button4);
    botoes->addWidget(Button1);
    botoes->addStretch();
    botoes->addWidget(btnFecharInutilizacao);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(lblStatusEnvioInutilizacao);
    v->addWidget(memoRetornoInutilizacao, 1);
    v->addLayout(botoes);

    connect(Button4, &QPushButton::clicked, this, &PainelInutilizacao::envia);
    connect(btnFecharInutilizacao, &QPushButton::clicked, this, &PainelInutilizacao::sai);
    connect(Button1, &QPushButton::clicked, this, &PainelInutilizacao::mostraRespostaCompleta);
}

// In the menu window "Inutilizar NFE" the values set by the constructor stay and the panel is
// merely shown. In the other places the reset also undoes sai, which empties the model and the
// series. The show comes last, so the panel appears with its boxes already reset.
void PainelInutilizacao::aparece()
{
    if (m_local != Local::Formulario) {
        MonitorNFe::Apaga(QStringLiteral("SAI.TXT"));
        Espera::dorme(PausaMonitor);
        lblStatusEnvioInutilizacao->setText(QStringLiteral("Status envio inutilização"));
        edtJustificativaInutilizacao->clear();
        editNumeroInicial->clear();
        editNumeroFinal->clear();
        editModeloInutilizacao->setText(QStringLiteral("55"));
        editSerieInutilizacao->setText(QStringLiteral("1"));
        memoRetornoInutilizacao->clear();
    }
    show();
}

// The tax authority refuses a voiding whose fields are out of its rules; the monitor's command
// line must not be broken by what is typed. Both are checked here, before anything is sent.
bool PainelInutilizacao::confere()
{
    // Shows the message, moves the focus to the field at fault and returns false, so each check
    // below can leave in one statement. The first failing field ends the checking, and one message
    // appears per click.
    const auto recusa = [](QLineEdit* campo, const QString& texto) {
        Dialogos::MostraAviso(texto);
        campo->setFocus();
        return false;
    };
    // The length is measured on the same cleaned text that envia sends, not on the typed one: 15
    // blanks, or two words padded with blanks, don't pass. A change to this expression must be
    // repeated in envia.
    const QString just = MonitorNFe::ArgumentoLivre(edtJustificativaInutilizacao->text()).simplified();
    if (just.size() < 15)
        return recusa(edtJustificativaInutilizacao, QStringLiteral("Informe a justificativa da inutilização com pelo menos 15 caracteres."));
    const QString ano = editAnoInutilizacao->text().trimmed();
    // The length range 2 to 4 would also let three digits through, hence the extra test: "21" and
    // "2021" pass, "202" doesn't.
    if (!soAlgarismos(ano, 2, 4) || ano.size() == 3)
        return recusa(editAnoInutilizacao, QStringLiteral("Informe o ano com 2 ou 4 algarismos."));
    const QString modelo = editModeloInutilizacao->text().trimmed();
    if (modelo != QLatin1String("55") && modelo != QLatin1String("65"))
        return recusa(editModeloInutilizacao, QStringLiteral("O modelo deve ser 55 (NF-e) ou 65 (NFC-e)."));
    if (!soAlgarismos(editSerieInutilizacao->text().trimmed(), 1, 3))
        return recusa(editSerieInutilizacao, QStringLiteral("Informe a série com até 3 algarismos."));
    const QString ini = editNumeroInicial->text().trimmed(), fim = editNumeroFinal->text().trimmed();
    // The digit test comes first and short-circuits, so toLongLong sees at most 999999999 and
    // can't overflow. "0" and "000" are refused, so a range starts at 1 or above.
    if (!soAlgarismos(ini, 1, 9) || ini.toLongLong() == 0)
        return recusa(editNumeroInicial, QStringLiteral("Informe o número inicial (até 9 algarismos)."));
    // Equal numbers are accepted, which voids a single one: 10 to 10 passes, 10 to 9 doesn't.
    // `ini` has already been checked at this point, so the comparison is between two valid
    // numbers.
    if (!soAlgarismos(fim, 1, 9) || fim.toLongLong() < ini.toLongLong())
        return recusa(editNumeroFinal, QStringLiteral("Informe o número final (até 9 algarismos), não menor que o inicial."));
    return true;
}

// Sends one voiding and shows what came back. Nothing is touched until confere has accepted the
// fields. Failures while removing old files or writing the command end in the catch below; after
// that the method waits, reads the answer and, in the two places that lock the button, frees it
// and empties the fields.
void PainelInutilizacao::envia()
{
    if (!confere()) return;
    memoRetornoInutilizacao->clear();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CNPJ FROM ECF_CONFIGURACAO"));
    const QString cnpj = q.next() ? q.value(0).toString().trimmed() : QString();
    // In these two places the button is locked during the exchange, and a closing message and the
    // emptying of the fields follow it; the other two keep what was typed.
    const bool travaBotao = m_local == Local::Inutilizar || m_local == Local::Conferencia;
    try {
        MonitorNFe::Apaga(QStringLiteral("SAI.TXT"));
        // An answer left by an earlier voiding must not be shown as the answer to this one.
        MonitorNFe::Apaga(QLatin1String(ArquivoResposta));
        lblStatusEnvioInutilizacao->setText(QStringLiteral("Processando..."));
        if (travaBotao) {
            Button4->setText(QStringLiteral("Enviando, aguarde..."));
            Button4->setEnabled(false);
        }
        // The command takes its arguments by position, so this order must not change. With year
        // 2021, model 55, series 1 and numbers 10 to 12 the line ends in "2021, 55, 1, 10, 12)".
        // The values go without quotes and are joined by commas, which is why the free text passes
        // through ArgumentoLivre.
        const QStringList valores{cnpj,
                                  MonitorNFe::ArgumentoLivre(edtJustificativaInutilizacao->text()).simplified(),
                                  editAnoInutilizacao->text().trimmed(),
                                  editModeloInutilizacao->text().trimmed(),
                                  editSerieInutilizacao->text().trimmed(),
                                  editNumeroInicial->text().trimmed(),
                                  editNumeroFinal->text().trimmed()};
        MonitorNFe::Grava(QLatin1String(ArquivoEntrada),
                          {QStringLiteral("NFE.InutilizarNFe( ") + valores.join(QStringLiteral(", ")) + QLatin1Char(')')});
    } catch (const std::exception& e) {
        // Restores the button in every place; where it was not locked these two lines change
        // nothing. The typed fields are kept, so the user can try again.
        Button4->setText(QStringLiteral("Inutilizar"));
        Button4->setEnabled(true);
        lblStatusEnvioInutilizacao->setText(QStringLiteral("Status envio inutilização"));
        Dialogos::MostraErro(QStringLiteral("Não foi possível entregar o pedido ao monitor: %1").arg(QString::fromStdString(e.what())));
        return;
    }
    // The wait has a fixed length and the file is looked for once. If it isn't there yet, the memo
    // gets the error line, which says only that no answer was found, not that the request was
    // refused.
    Espera::dorme(PausaMonitor);
    QStringList linhas;
    if (MonitorNFe::Existe(QLatin1String(ArquivoResposta)))
        linhas = MonitorNFe::Linhas(QLatin1String(ArquivoResposta));
    else
        linhas = {QStringLiteral("Erro na abertura do arquivo !!!")};
    // value(0) gives an empty text when the answer file has no lines, where at(0) would break.
    memoRetornoInutilizacao->setPlainText(m_local == Local::Formulario ? linhas.value(0) : linhas.join(QLatin1Char('\n')));
    memoRetornoInutilizacao->verticalScrollBar()->setValue(0);
    if (travaBotao) {
        Button4->setEnabled(true);
        Button4->setText(QStringLiteral("Inutilizar"));
        Dialogos::Mensagem(QStringLiteral("Registro enviado com sucesso"));
        // With the justification gone, confere stops a second click, so the same range isn't sent
        // twice by accident. Year, model and series stay for the next range.
        edtJustificativaInutilizacao->clear();
        editNumeroInicial->clear();
        editNumeroFinal->clear();
    }
}

// Reads the answer file from disk again instead of keeping the lines from envia, so an answer that
// arrived after the wait there can still be seen here.
void PainelInutilizacao::mostraRespostaCompleta()
{
    memoRetornoInutilizacao->clear();
    const QStringList linhas = MonitorNFe::Existe(QLatin1String(ArquivoResposta))
        ? MonitorNFe::Linhas(QLatin1String(ArquivoResposta))
        : QStringList{QStringLiteral("Erro na abertura do arquivo !!!")};
    memoRetornoInutilizacao->setPlainText(linhas.join(QLatin1Char('\n')));
}

// Leaves the year and the memo as they are; aparece clears the memo when the panel comes back. The
// signal goes out last, after the panel is hidden and emptied, and tells the surrounding window to
// react.
void PainelInutilizacao::sai()
{
    if (m_local == Local::Formulario) return;
    hide();
    edtJustificativaInutilizacao->clear();
    editModeloInutilizacao->clear();
    editSerieInutilizacao->clear();
    editNumeroInicial->clear();
    editNumeroFinal->clear();
    emit fechado();
}

// Doesn't connect `fechado`, since sai returns before emitting it for this place, and doesn't call
// aparece, because the panel becomes visible together with the dialog.
TFormInutilizaNFe::TFormInutilizaNFe(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormInutilizaNFe"));
    setWindowTitle(QStringLiteral("Inutilizar NFE"));
    painel = new PainelInutilizacao(PainelInutilizacao::Local::Formulario, this);
    auto* v = new QVBoxLayout(this);
    v->addWidget(painel);
    resize(520, 420);
}

TformInutilizar::TformInutilizar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formInutilizar"));
    setWindowTitle(QStringLiteral("Inutilizar"));
    painel = new PainelInutilizacao(PainelInutilizacao::Local::Inutilizar, this);
    // A child hidden explicitly stays hidden when its parent is shown, so the panel waits for the
    // aparece call in showEvent.
    painel->hide();
    auto* v = new QVBoxLayout(this);
    v->addWidget(painel);
    resize(520, 420);
    connect(painel, &PainelInutilizacao::fechado, this, &QDialog::accept);
}

void TformInutilizar::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A dialog can receive more than one show event. The flag limits the reset and its four-second
    // pause to the first, and it is set before the call so that a repeated event finds it already
    // true.
    if (m_mostrado) return;
    m_mostrado = true;
    painel->aparece();
}

namespace {

// Runs during static initialization, before main, and the constant exists only to trigger it. The
// forms aren't created here: each lambda reads formPrincipal and opens its window when the menu
// entry is chosen.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Cadastros"), QStringLiteral("Notas Fiscais"),
                              QStringLiteral("Inutilizar NFe e NFCe")},
                             QStringLiteral("Notas Fiscais"), QStringLiteral("Inutilizar NFe e NFCe"),
                             [] { AbreFormModal<TFormInutilizaNFe>(formPrincipal); }, {}, {},
                             QStringLiteral("actInutilizarNFeExecute")});
    MenuPrincipal::Registra({{QStringLiteral("&Estoque"), QStringLiteral("Módulo ECF"), QStringLiteral("Inutilizar")},
                             QStringLiteral("Módulo ECF"), QStringLiteral("Inutilizar"),
                             [] { AbreFormModal<TformInutilizar>(formPrincipal); }, {}, {},
                             QStringLiteral("actInutilizarExecute")});
    return true;
}();

} // namespace
