/*
 * Keeps a grid of users beside an edit form, and can also serve as a picker. m_id ties the two
 * halves together: moving to a row loads that user through Seleciona, btnNovoClick sets it to 0,
 * and btnSalvarClick passes it to GravaUsuario and keeps the ID that comes back. The first column
 * carries ID_FUNCIONARIO under Qt::UserRole, and both editing and picking read it from there.
 * Picking works only once PreparaEscolha has been called, which EscolheUsuario does before showing
 * the window.
 */
#include "framework/formusCadUsuario.h"

#include "framework/Acesso.h"
#include "framework/Usuarios.h"
#include "framework/dmSYS.h"
#include "platform/ui/Dialogos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

TformusCadUsuario::TformusCadUsuario(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formusCadUsuario"));
    setWindowTitle(QStringLiteral("Cadastro de Usuários"));
    auto* layout = new QHBoxLayout(this);
    grdUsuarios = new QTableWidget(0, 4, this);
    grdUsuarios->setHorizontalHeaderLabels(
        {QStringLiteral("Usuário"), QStringLiteral("Nome"), QStringLiteral("Perfil"), QStringLiteral("Ativo")});
    grdUsuarios->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grdUsuarios->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdUsuarios->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdUsuarios->verticalHeader()->hide();
    layout->addWidget(grdUsuarios, 3);

    auto* direita = new QVBoxLayout;
    auto* form = new QFormLayout;
    edtApelido = new QLineEdit(this);
    edtApelido->setMaxLength(20);
    edtNome = new QLineEdit(this);
    edtNome->setMaxLength(60);
    cbPerfil = new QComboBox(this);
    edtSenha = new QLineEdit(this);
    edtSenha->setEchoMode(QLineEdit::Password);
    edtSenha->setPlaceholderText(QStringLiteral("em branco = não alterar"));
    edtConfirma = new QLineEdit(this);
    edtConfirma->setEchoMode(QLineEdit::Password);
    chkAtivo = new QCheckBox(QStringLiteral("Ativo"), this);
    chkAtivo->setChecked(true);
    form->addRow(QStringLiteral("&Usuário:"), edtApelido);
    form->addRow(QStringLiteral("&Nome:"), edtNome);
    form->addRow(QStringLiteral("&Perfil:"), cbPerfil);
    form->addRow(QStringLiteral("&Senha:"), edtSenha);
    form->addRow(QStringLiteral("C&onfirme:"), edtConfirma);
    form->addRow(QString(), chkAtivo);
    direita->addLayout(form);
    btnNovo = new QPushButton(QStringLiteral("&Novo"), this);
    btnSalvar = new QPushButton(QStringLiteral("&Salvar"), this);
    direita->addWidget(btnNovo);
    direita->addWidget(btnSalvar);
    direita->addStretch();
    layout->addLayout(direita, 2);

    for (auto [w, nome] : {std::pair<QWidget*, const char*>{grdUsuarios, "grdUsuarios"}, {edtApelido, "edtApelido"}, {edtNome, "edtNome"},
                           {cbPerfil, "cbPerfil"}, {edtSenha, "edtSenha"}, {edtConfirma, "edtConfirma"}, {chkAtivo, "chkAtivo"},
                           {btnNovo, "btnNovo"}, {btnSalvar, "btnSalvar"}})
        w->setObjectName(QLatin1String(nome));
    connect(btnNovo, &QPushButton::clicked, this, &TformusCadUsuario::btnNovoClick);
    connect(btnSalvar, &QPushButton::clicked, this, [this] { btnSalvarClick(); });
    connect(grdUsuarios, &QTableWidget::currentCellChanged, this, [this](int linha) {
        // Only the first signal argument, the new current row, is taken. It is -1 when the grid
        // has no current cell, and item() would then return null.
        if (linha >= 0) Seleciona(grdUsuarios->item(linha, 0)->data(Qt::UserRole).toInt());
    });
    connect(grdUsuarios, &QTableWidget::cellDoubleClicked, this, [this](int linha) { escolhe(linha); });
    grdUsuarios->installEventFilter(this);
    resize(860, 440);
    // Profiles are loaded before users because Seleciona looks up a user's profile among the
    // entries of cbPerfil.
    carregaPerfis();
    carregaUsuarios();
}

bool TformusCadUsuario::eventFilter(QObject* alvo, QEvent* e)
{
    // Enter is intercepted in picker mode only; otherwise it takes its usual course through the
    // grid and the dialog.
    if (alvo == grdUsuarios && e->type() == QEvent::KeyPress && m_escolha) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            escolhe(grdUsuarios->currentRow());
            // Consumed here, so that the dialog does not go on to treat the same Enter as a click
            // on one of its buttons.
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

void TformusCadUsuario::escolhe(int linha)
{
    // Double clicks arrive here in both modes, so m_escolha decides whether they choose anything.
    // The row may be -1 when Enter is pressed in an empty grid.
    if (!m_escolha || linha < 0 || !grdUsuarios->item(linha, 0)) return;
    Escolhido = grdUsuarios->item(linha, 0)->data(Qt::UserRole).toInt();
    accept();
}

int EscolheUsuario(QWidget* dono)
{
    // The right is checked before the window is built. A refusal returns 0, the same answer as
    // closing without a choice, so callers handle both alike.
    if (!TemAcesso(nullptr, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro de Usuários"))) return 0;
    TformusCadUsuario janela(dono);
    janela.PreparaEscolha();
    Dialogos::Modal(janela);
    // Escolhido starts at 0 and is changed only by escolhe(), so a cancelled window returns 0 even
    // if users were selected or edited meanwhile.
    return janela.Escolhido;
}

void TformusCadUsuario::carregaPerfis()
{
    cbPerfil->clear();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPERFIL, NOME FROM USR_PERFIL ORDER BY NOME"));
    while (q.next()) cbPerfil->addItem(q.value(1).toString(), q.value(0).toInt());
}

void TformusCadUsuario::carregaUsuarios()
{
    // Rows are inserted before their items exist, and the currentCellChanged handler reads the
    // item in column 0. Blocking the grid's signals keeps that handler out during the rebuild, and
    // also leaves m_id and the form as they are when the list is reloaded after a save.
    const QSignalBlocker bloqueio(grdUsuarios);
    grdUsuarios->setRowCount(0);
    // The LEFT JOIN keeps users whose CODPERFIL matches no profile; their profile cell is empty.
    // Only rows with USUARIO = 'S' are listed, so other employees do not appear.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT F.ID_FUNCIONARIO, F.APELIDO, F.NOME, P.NOME, F.DTDEMISSAO FROM USR_FUNCIONARIO F "
                                                "LEFT JOIN USR_PERFIL P ON P.CODPERFIL = F.CODPERFIL WHERE F.USUARIO = 'S' "
                                                "ORDER BY F.APELIDO"));
    while (q.next()) {
        const int linha = grdUsuarios->rowCount();
        grdUsuarios->insertRow(linha);
        auto* apelido = new QTableWidgetItem(q.value(1).toString());
        apelido->setData(Qt::UserRole, q.value(0).toInt());
        grdUsuarios->setItem(linha, 0, apelido);
        grdUsuarios->setItem(linha, 1, new QTableWidgetItem(q.value(2).toString()));
        grdUsuarios->setItem(linha, 2, new QTableWidgetItem(q.value(3).toString()));
        // The active flag is derived from the dismissal date: a null DTDEMISSAO gives "Sim", a
        // date gives "Não".
        grdUsuarios->setItem(linha, 3, new QTableWidgetItem(q.value(4).isNull() ? QStringLiteral("Sim") : QStringLiteral("Não")));
    }
}

void TformusCadUsuario::btnNovoClick()
{
    // With 0 here, the next save no longer refers to the user who was on screen. The profile
    // chosen in cbPerfil is kept for the new user.
    m_id = 0;
    edtApelido->clear();
    edtNome->clear();
    edtSenha->clear();
    edtConfirma->clear();
    chkAtivo->setChecked(true);
    edtApelido->setFocus();
}

void TformusCadUsuario::Seleciona(int idFuncionario)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT APELIDO, NOME, CODPERFIL, DTDEMISSAO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"),
                                 {idFuncionario});
    // When the ID is no longer in the table, the form and m_id stay on the previous user. m_id
    // changes only together with the fields, so a save does not mix one user's data with another's
    // ID.
    if (!q.next()) return;
    m_id = idFuncionario;
    edtApelido->setText(q.value(0).toString());
    edtNome->setText(q.value(1).toString());
    // A null CODPERFIL reads as 0. If no entry has the code, findData returns -1 and the combo
    // shows no choice, which btnSalvarClick refuses until a profile is picked.
    cbPerfil->setCurrentIndex(cbPerfil->findData(q.value(2).toInt()));
    chkAtivo->setChecked(q.value(3).isNull());
    // The stored password is not shown. Both boxes start empty, and the placeholder tells the
    // operator that leaving them so means no change.
    edtSenha->clear();
    edtConfirma->clear();
}

bool TformusCadUsuario::btnSalvarClick()
{
    // Two empty boxes are equal and pass, which lets a user be saved without typing a password.
    if (edtSenha->text() != edtConfirma->text()) {
        Dialogos::MostraAviso(QStringLiteral("A confirmação não confere com a senha!"));
        return false;
    }
    if (cbPerfil->currentIndex() < 0) {
        Dialogos::MostraAviso(QStringLiteral("Escolha o perfil do usuário!"));
        return false;
    }
    try {
        // The returned ID is kept, so a second save after creating a user refers to that same user
        // instead of passing 0 again. If GravaUsuario throws, the assignment does not happen and
        // the form keeps what was typed.
        m_id = GravaUsuario(m_id, edtApelido->text(), edtNome->text(), cbPerfil->currentData().toInt(), edtSenha->text(),
                            chkAtivo->isChecked());
    } catch (const std::exception& e) {
        Dialogos::MostraAviso(QString::fromUtf8(e.what()));
        return false;
    }
    edtSenha->clear();
    edtConfirma->clear();
    // Reloads the grid to show the saved values. The user stays in the form, as the rebuild emits
    // no selection change.
    carregaUsuarios();
    return true;
}
