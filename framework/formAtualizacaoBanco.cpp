/*
 * Builds one dialog in three forms and, in the embedded case, runs the schema upgrade from inside
 * it. The constructor creates every widget first, then picks the form from the comparison and from
 * where the database lives, hiding what that form does not use. btnAtualizarClick calls the
 * upgrade synchronously, fed by a callback that writes each step to the memo. m_atualizado links
 * the two: it is set only after the upgrade returns, and the close button reads it to decide
 * between accept and reject.
 */
#include "framework/formAtualizacaoBanco.h"

#include "framework/dmSYS.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The phrase brings its own preposition because the constructor puts it straight after "está".
// Number 0 stands for a database with no recorded version, so no digit is shown.
QString DescreveVersao(const AtualizacaoEsquema::Versao& v)
{
    return v.numero == 0 ? QStringLiteral("numa versão anterior ao controle de versões") : QStringLiteral("na versão %1").arg(v.numero);
}

TformAtualizacaoBanco::TformAtualizacaoBanco(TdmSYS& sys, const AtualizacaoBanco::Comparacao& c, const LocalBanco& local,
                                             const QString& pastaBackup, QWidget* parent)
    : QDialog(parent), m_sys(sys), m_pastaBackup(pastaBackup)
{
    setObjectName(QStringLiteral("formAtualizacaoBanco"));
    setWindowTitle(QStringLiteral("Atualização do Banco de Dados"));
    setMinimumWidth(560);
    auto* layout = new QVBoxLayout(this);

    lblMensagem = new QLabel(this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setWordWrap(true);
    lblMensagem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMensagem->setMinimumWidth(540);
    lblMensagem->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblMensagem);

    // Built in all three forms but left visible only in the server one; read-only rather than
    // disabled, so the administrator can select and copy it.
    edtComando = new QLineEdit(AtualizacaoBanco::ComandoAtualizacao(local), this);
    edtComando->setObjectName(QStringLiteral("edtComando"));
    edtComando->setReadOnly(true);
    layout->addWidget(edtComando);

    memPassos = new QPlainTextEdit(this);
    memPassos->setObjectName(QStringLiteral("memPassos"));
    memPassos->setReadOnly(true);
    memPassos->setMinimumHeight(160);
    layout->addWidget(memPassos);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnAtualizar = new QPushButton(QStringLiteral("&Atualizar agora"), this);
    btnAtualizar->setObjectName(QStringLiteral("btnAtualizar"));
    btnFechar = new QPushButton(QStringLiteral("&Sair"), this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    botoes->addWidget(btnAtualizar);
    botoes->addWidget(btnFechar);
    layout->addLayout(botoes);

    // The two-string arg fills %1 and %2 in one pass and the next arg takes the marker left, %3:
    // database 3 and program 5 give "está na versão 3; este programa usa a versão 5".
    const QString situacao = QStringLiteral("O banco de dados %1 está %2; este programa usa a versão %3.")
                                 .arg(local.texto(), DescreveVersao(c.banco))
                                 .arg(c.programa.numero);
    // Whatever is not Anterior ends in the last branch, whose text says the database is newer, so
    // the window must not be built for equal versions.
    const bool anterior = c.situacao == AtualizacaoEsquema::Situacao::Anterior;
    if (anterior && local.embarcado()) {
        // arg binds to the second literal before the +, so a percent sign in the database path,
        // already inside situacao, is left alone.
        lblMensagem->setText(situacao + QStringLiteral("\n\nPara continuar, o banco de dados precisa ser atualizado. Antes da "
                                                       "atualização é feito um backup na pasta %1; se algum passo falhar, o "
                                                       "backup é reposto e o banco fica como está.")
                                            .arg(pastaBackup));
        edtComando->hide();
        btnAtualizar->setDefault(true);
        btnAtualizar->setFocus();
    } else if (anterior) {
        lblMensagem->setText(situacao + QStringLiteral("\n\nO banco de dados está no servidor e só o administrador pode atualizá-lo: "
                                                       "com todos os usuários fora do sistema, execute no servidor o comando abaixo, "
                                                       "com a senha do usuário SYSDBA na variável de ambiente ISC_PASSWORD "
                                                       "(ele faz um backup antes)."));
        btnAtualizar->hide();
        memPassos->hide();
    } else {
        lblMensagem->setText(QStringLiteral("O banco de dados %1 está na versão %2, mais nova que a deste programa (versão %3): "
                                            "ele foi atualizado por uma versão mais recente do Balcora, e esta não pode usá-lo "
                                            "sem risco de gravar dados errados.\n\nAtualize o Balcora nesta estação.")
                                 .arg(local.texto())
                                 .arg(c.banco.numero)
                                 .arg(c.programa.numero));
        edtComando->hide();
        btnAtualizar->hide();
        memPassos->hide();
    }
    // isHidden tells whether hide() was called; isVisible would be false for every widget here, as
    // the window is not on screen yet. With the upgrade on offer, the memo stays out until the
    // click.
    if (!btnAtualizar->isHidden()) memPassos->hide();
    adjustSize();

    connect(btnAtualizar, &QPushButton::clicked, this, &TformAtualizacaoBanco::btnAtualizarClick);
    // The flag is read at the click, not at connection: the same button rejects before an upgrade
    // or after a failed one, and accepts after a successful one.
    connect(btnFechar, &QPushButton::clicked, this, [this] {
        if (m_atualizado) accept();
        else reject();
    });
}

void TformAtualizacaoBanco::btnAtualizarClick()
{
    btnAtualizar->setEnabled(false);
    btnFechar->setEnabled(false);
    memPassos->show();
    memPassos->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // The upgrade holds the GUI thread, so the window repaints only when this callback lets
        // events through. User input is kept out, so that no key or click acts on the window
        // halfway.
        const AtualizacaoBanco::Resultado r = AtualizacaoBanco::Atualiza(m_sys, m_pastaBackup, {}, [this](const QString& passo) {
            memPassos->appendPlainText(passo);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        // On success the result's own list replaces the lines written live. After a failure those
        // lines stay, showing how far the upgrade got.
        memPassos->clear();
        for (const QString& p : r.passos) memPassos->appendPlainText(p);
        lblMensagem->setText(QStringLiteral("Banco de dados atualizado para a versão %1.\nBackup feito antes da atualização: %2")
                                 .arg(AtualizacaoEsquema::versaoDoPrograma().numero)
                                 .arg(r.backup));
        m_atualizado = true;
        btnFechar->setText(QStringLiteral("&Continuar"));
        btnAtualizar->hide();
    } catch (const std::exception& e) {
        // The button goes away after a failure too, so each window makes one attempt; m_atualizado
        // is still false and closing rejects.
        lblMensagem->setText(QString::fromUtf8(e.what()));
        lblMensagem->setStyleSheet(QStringLiteral("color: #b00000;"));
        btnAtualizar->hide();
    }
    QApplication::restoreOverrideCursor();
    // Enabled before setFocus, since a disabled widget cannot take the focus.
    btnFechar->setEnabled(true);
    btnFechar->setDefault(true);
    btnFechar->setFocus();
}
