/*
 * Edits the rights a profile has over the items of one form. The grid needs both an item list, set
 * by DefineItens, and a profile, set from the list or by SelecionaPerfil; carregaDireitos runs
 * when either is set and leaves the grid empty until both are there. Row n of the grid stands for
 * m_itens[n], and btnGravarClick walks the two in step to rewrite USR_ACESSO. A right without a
 * stored row reads as status 0, so only the other statuses are inserted.
 */
#include "framework/formusCadPerfil.h"

#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

// The list is a function-local static, so the returned reference stays valid after the call. Each
// code travels as combo item data and is what btnGravarClick reads back and stores, except 0,
// which is stored as no row at all.
const QList<QPair<int, QString>>& TformusCadPerfil::Situacoes()
{
    static const QList<QPair<int, QString>> s = {
        {0, QStringLiteral("Liberado")}, {1, QStringLiteral("Bloqueado")}, {2, QStringLiteral("Pedir Senha")}};
    return s;
}

TformusCadPerfil::TformusCadPerfil(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formusCadPerfil"));
    setWindowTitle(QStringLiteral("Cadastro do Perfil"));
    auto* layout = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel(QStringLiteral("Perfis"), this));
    lstPerfis = new QListWidget(this);
    lstPerfis->setObjectName(QStringLiteral("lstPerfis"));
    esquerda->addWidget(lstPerfis);
    edtNovoPerfil = new QLineEdit(this);
    edtNovoPerfil->setMaxLength(50);
    edtNovoPerfil->setPlaceholderText(QStringLiteral("Nome do novo perfil"));
    esquerda->addWidget(edtNovoPerfil);
    btnNovoPerfil = new QPushButton(QStringLiteral("&Novo Perfil"), this);
    esquerda->addWidget(btnNovoPerfil);
    layout->addLayout(esquerda, 1);

    auto* direita = new QVBoxLayout;
    grdDireitos = new QTableWidget(0, 3, this);
    grdDireitos->setObjectName(QStringLiteral("grdDireitos"));
    grdDireitos->setHorizontalHeaderLabels({QStringLiteral("Grupo"), QStringLiteral("Opção"), QStringLiteral("Situação")});
    grdDireitos->horizontalHeader()->setSectionResizeMode(ColItem, QHeaderView::Stretch);
    grdDireitos->verticalHeader()->hide();
    direita->addWidget(grdDireitos);
    btnGravar = new QPushButton(QStringLiteral("&Gravar"), this);
    direita->addWidget(btnGravar);
    layout->addLayout(direita, 3);
    // Enter in the grid or the list is no click on either button.
    for (QPushButton* b : {btnNovoPerfil, btnGravar}) b->setAutoDefault(false);

    connect(btnNovoPerfil, &QPushButton::clicked, this, [this] {
        try {
            // NovoPerfil refuses a name by throwing. As clear() comes after it, a refused name
            // stays in the box to be corrected. The 0 is the maximum discount given to a profile
            // created from this button.
            SelecionaPerfil(NovoPerfil(edtNovoPerfil->text(), 0));
            edtNovoPerfil->clear();
        } catch (const std::exception& e) {
            Dialogos::MostraAviso(QString::fromUtf8(e.what()));
        }
    });
    connect(btnGravar, &QPushButton::clicked, this, &TformusCadPerfil::btnGravarClick);
    connect(lstPerfis, &QListWidget::currentRowChanged, this, [this](int linha) {
        // The row is -1 when the list has no current item, and item(-1) would return a null
        // pointer.
        if (linha < 0) return;
        m_perfil = lstPerfis->item(linha)->data(Qt::UserRole).toInt();
        carregaDireitos();
    });
    resize(860, 560);
    carregaPerfis();
}

void TformusCadPerfil::carregaPerfis()
{
    // Holds back currentRowChanged during the rebuild, so clearing the list neither changes
    // m_perfil nor reloads the grid. The new-profile button selects its profile again right after
    // this.
    const QSignalBlocker bloqueio(lstPerfis);
    lstPerfis->clear();
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CODPERFIL, NOME FROM USR_PERFIL ORDER BY NOME"));
    while (q.next()) {
        auto* item = new QListWidgetItem(q.value(1).toString(), lstPerfis);
        item->setData(Qt::UserRole, q.value(0).toInt());
    }
}

// The name is stored trimmed and in capitals: " caixa " becomes "CAIXA". The duplicate test puts
// the stored names in capitals too, so an existing "Caixa" also counts. Both refusals throw before
// a code is drawn. The list is reloaded before returning, so that SelecionaPerfil can find the new
// code in it.
int TformusCadPerfil::NovoPerfil(const QString& nome, double descontoMaximo)
{
    const QString n = nome.trimmed().toUpper();
    if (n.isEmpty()) throw std::runtime_error("Informe o nome do perfil!");
    QSqlQuery dup = dmSYS->Executa(QStringLiteral("SELECT 1 FROM USR_PERFIL WHERE UPPER(NOME) = ?"), {n});
    if (dup.next()) throw std::runtime_error("Já existe um perfil com este nome!");
    const int codigo = dmSYS->NovoCodigo(QStringLiteral("CODPERFIL"));
    dmSYS->Executa(QStringLiteral("INSERT INTO USR_PERFIL (CODPERFIL, NOME, DESCONTOMAXIMO) VALUES (?, ?, ?)"),
                   {codigo, n, descontoMaximo});
    carregaPerfis();
    return codigo;
}

void TformusCadPerfil::SelecionaPerfil(int perfil)
{
    for (int i = 0; i < lstPerfis->count(); ++i) {
        if (lstPerfis->item(i)->data(Qt::UserRole).toInt() == perfil) {
            lstPerfis->setCurrentRow(i);
            // setCurrentRow emits currentRowChanged only when the row really changes. Setting
            // m_perfil and reloading here covers a profile whose row was already current. A code
            // that is not in the list leaves everything as it was.
            m_perfil = perfil;
            carregaDireitos();
            return;
        }
    }
}

void TformusCadPerfil::DefineItens(const QString& formulario, const QList<QPair<QString, QString>>& itens)
{
    // Trimmed and cut to 30 characters once, here, so that the reads in carregaDireitos and the
    // writes in btnGravarClick use the same key.
    m_formulario = formulario.trimmed().left(30);
    m_itens = itens;
    carregaDireitos();
}

void TformusCadPerfil::DefineItensMenuPrincipal()
{
    QList<QPair<QString, QString>> itens;
    for (const EntradaMenu& e : MenuPrincipal::Entradas()) {
        // An entry without a group is left out, since the group is the ANCESTRAL part of the key
        // of a right.
        if (!e.grupo.isEmpty()) itens.append({e.grupo, MenuPrincipal::ItemDireito(e)});
    }
    DefineItens(QStringLiteral("formPrincipal"), itens);
}

void TformusCadPerfil::carregaDireitos()
{
    // Removing the rows also removes their combos, so choices not yet saved are dropped when
    // another profile or item list is set.
    grdDireitos->setRowCount(0);
    if (m_perfil == 0 || m_formulario.isEmpty()) return;
    for (const auto& [grupo, item] : m_itens) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 STATUS FROM USR_ACESSO WHERE CODPERFIL = ? AND FORMULARIO = ? "
                                                    "AND ANCESTRAL = ? AND OPCAO = ?"),
                                     {m_perfil, m_formulario, grupo, item});
        const int status = q.next() ? q.value(0).toInt() : 0;
        const int linha = grdDireitos->rowCount();
        grdDireitos->insertRow(linha);
        // The group and the item name the right: shown, not edited (typing on them finds an item).
        for (const auto& [coluna, texto] : {std::pair{ColGrupo, grupo}, std::pair{ColItem, item}}) {
            auto* celula = new QTableWidgetItem(texto);
            celula->setFlags(celula->flags() & ~Qt::ItemIsEditable);
            grdDireitos->setItem(linha, coluna, celula);
        }
        auto* combo = new QComboBox(grdDireitos);
        combo->setObjectName(QStringLiteral("cbSituacao%1").arg(linha));
        for (const auto& [codigo, texto] : Situacoes()) combo->addItem(texto, codigo);
        // Situacoes has no code 3, so a stored 3 is shown as 2, "Pedir Senha", and a save then
        // writes 2. findData returns -1 for a code it lacks, say 7, and the combo is then put on
        // index 0.
        const int indice = combo->findData(status == 3 ? 2 : status);
        combo->setCurrentIndex(indice < 0 ? 0 : indice);
        grdDireitos->setCellWidget(linha, ColStatus, combo);
    }
}

void TformusCadPerfil::btnGravarClick()
{
    if (m_perfil == 0) {
        Dialogos::MostraAviso(QStringLiteral("Escolha um perfil!"));
        return;
    }
    QSqlDatabase& db = dmSYS->SQLConn;
    // One transaction spans all the rows: an exception at row 5 also rolls back the deletes and
    // inserts done for rows 0 to 4.
    db.transaction();
    try {
        for (int linha = 0; linha < grdDireitos->rowCount(); ++linha) {
            // Valid because carregaDireitos adds one row per item, in the order of m_itens.
            // Sorting the grid or skipping an item there would save a status under another right.
            const auto& [grupo, item] = m_itens.at(linha);
            const int status = static_cast<QComboBox*>(grdDireitos->cellWidget(linha, ColStatus))->currentData().toInt();
            // Deleting first means a save never leaves two rows for the same right. Going from 1
            // to 0 ends with this delete alone, and the next load reads the missing row as 0,
            // "Liberado".
            dmSYS->Executa(QStringLiteral("DELETE FROM USR_ACESSO WHERE CODPERFIL = ? AND FORMULARIO = ? AND ANCESTRAL = ? "
                                          "AND OPCAO = ?"),
                           {m_perfil, m_formulario, grupo, item});
            if (status != 0)
                dmSYS->Executa(QStringLiteral("INSERT INTO USR_ACESSO (ID_ACESSO, CODPERFIL, FORMULARIO, ANCESTRAL, OPCAO, STATUS) "
                                              "VALUES (?, ?, ?, ?, ?, ?)"),
                               {dmSYS->NovoCodigo(QStringLiteral("ID_ACESSO")), m_perfil, m_formulario, grupo, item, status});
        }
        db.commit();
    } catch (const std::exception& e) {
        db.rollback();
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
        return;
    }
    Dialogos::Mensagem(QStringLiteral("Permissões gravadas com sucesso!"));
}

// Buttons have no menu group, so they share the fixed group "BOTAO" and are told apart by their
// trimmed hint; changing a hint therefore changes the key its right is stored under. The items are
// set before the modal loop starts, so the grid fills as soon as a profile is chosen.
void AbrePerfilBotoes(const QString& formulario, const QStringList& dicas)
{
    TformusCadPerfil janela;
    QList<QPair<QString, QString>> itens;
    for (const QString& d : dicas) itens.append({QStringLiteral("BOTAO"), d.trimmed()});
    janela.DefineItens(formulario, itens);
    Dialogos::Modal(janela);
}
