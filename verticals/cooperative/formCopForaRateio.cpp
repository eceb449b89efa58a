/*
 * Shows the records of vehicles taken out of the apportionment and lets the user take out more or
 * bring them back. cbSituacao decides which records Atualiza loads, and m_veiculos keeps their
 * vehicle codes in grid order, so that selected rows can be turned into codes. Both changes go to
 * the functions of ForaRateio together with the employee received at opening, and the grid is then
 * read again. AbrePeloMenu is the entry that checks access and the employee first.
 */
#include "verticals/cooperative/formCopForaRateio.h"

#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/cooperative/ForaRateio.h"
#include "verticals/cooperative/ListasCooperativa.h"
#include "verticals/cooperative/Rateio.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Cooperativa;

TformCopForaRateio::TformCopForaRateio(QWidget* owner, int idFuncionario) : QDialog(owner), m_funcionario(idFuncionario)
{
    setObjectName(QStringLiteral("formCopForaRateio"));
    setWindowTitle(QStringLiteral("Veículos fora rateio"));
    auto* v = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    btnInativar = Nomeado(new QPushButton(QStringLiteral("&Inativar"), this), "btnInativar");
    btnInativar->setToolTip(QStringLiteral("Inativar veículos dos rateios"));
    btnReativar = Nomeado(new QPushButton(QStringLiteral("&Reativar"), this), "btnReativar");
    btnReativar->setToolTip(QStringLiteral("Reativar veículos para os rateios"));
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    cbSituacao = Nomeado(new QComboBox(this), "cbSituacao");
    // The positions carry meaning: index 1, "Ativo", is what Atualiza and btnReativarClick compare
    // with. "Inativo" comes first and is therefore the list shown on opening.
    cbSituacao->addItems({QStringLiteral("Inativo"), QStringLiteral("Ativo")});
    barra->addWidget(btnInativar);
    barra->addWidget(btnReativar);
    barra->addStretch();
    barra->addWidget(new QLabel(QStringLiteral("Situação"), this));
    barra->addWidget(cbSituacao);
    barra->addWidget(btnFechar);
    v->addLayout(barra);
    grdRegistros = NovaGrade(this, "grdRegistros",
                             {QStringLiteral("Proprietário"), QStringLiteral("Placa"), QStringLiteral("Modelo"), QStringLiteral("Marca"),
                              QStringLiteral("Dt.Inativo"), QStringLiteral("Hr.Inativo"), QStringLiteral("Usuário que inativou"),
                              QStringLiteral("Dt.Ativação"), QStringLiteral("Hr.Ativação"), QStringLiteral("Usuário que reativou")});
    grdRegistros->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->addWidget(grdRegistros, 1);
    gbInativar = Nomeado(new QGroupBox(QStringLiteral("Inativar dos rateios"), this), "gbInativar");
    auto* f = new QFormLayout(gbInativar);
    cbCliente = Nomeado(new QComboBox(gbInativar), "cbCliente");
    edtPlaca = Nomeado(new QLineEdit(gbInativar), "edtPlaca");
    edtPlaca->setMaxLength(8);
    f->addRow(QStringLiteral("Todos os veículos do cliente"), cbCliente);
    f->addRow(QStringLiteral("Apenas Placa"), edtPlaca);
    auto* bb = new QHBoxLayout;
    btnConfirmar = Nomeado(new QPushButton(QStringLiteral("&Confirmar"), gbInativar), "btnConfirmar");
    btnFechaBox = Nomeado(new QPushButton(QStringLiteral("&Fechar"), gbInativar), "btnFechaBox");
    bb->addStretch();
    bb->addWidget(btnConfirmar);
    bb->addWidget(btnFechaBox);
    f->addRow(bb);
    gbInativar->hide();
    v->addWidget(gbInativar);
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    EnterComoTab(this);
    // Each opening starts from the first client entry and an empty plate, so a choice left from an
    // earlier use cannot be confirmed by mistake.
    connect(btnInativar, &QPushButton::clicked, this, [this] {
        cbCliente->setCurrentIndex(0);
        edtPlaca->clear();
        gbInativar->show();
        cbCliente->setFocus();
    });
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmarClick(); }); });
    connect(btnFechaBox, &QPushButton::clicked, gbInativar, &QWidget::hide);
    connect(btnReativar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnReativarClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbSituacao, &QComboBox::currentIndexChanged, this, [this] { ExecutaAcao([this] { Atualiza(); }); });
    resize(900, 520);
    // Runs after the signals are connected and the grid exists; the client list is filled once
    // here, while the records are loaded again at each change.
    ExecutaAcao([this] {
        PreencheAssociados(cbCliente, 0);
        Atualiza();
    });
}

// The codes are cleared and refilled in the same loop as the rows, which keeps index i the same
// vehicle in both. A date or time that is not valid formats as empty text, so a record without
// reactivation shows blank cells there.
void TformCopForaRateio::Atualiza()
{
    const QList<RegistroForaRateio> l = RegistrosForaRateio(cbSituacao->currentIndex() == 1);
    grdRegistros->setRowCount(int(l.size()));
    m_veiculos.clear();
    for (int i = 0; i < l.size(); ++i) {
        const RegistroForaRateio& r = l[i];
        m_veiculos << r.codVeiculo;
        const QStringList c = {r.proprietario, r.placa, r.modelo, r.marca, r.dtInativo.toString(QStringLiteral("dd/MM/yyyy")),
                               r.hrInativo.toString(QStringLiteral("HH:mm")), r.usuarioInativou, r.dtAtivo.toString(QStringLiteral("dd/MM/yyyy")),
                               r.hrAtivo.toString(QStringLiteral("HH:mm")), r.usuarioReativou};
        for (int k = 0; k < c.size(); ++k) grdRegistros->setItem(i, k, new QTableWidgetItem(c[k]));
    }
    grdRegistros->resizeColumnsToContents();
}

// Passes on both the client and the plate, and leaves it to InativaVeiculos to accept or refuse
// the combination. On a refusal the box stays open with its contents; it is hidden only after the
// change and the reload have gone through.
void TformCopForaRateio::btnConfirmarClick()
{
    try {
        InativaVeiculos(cbCliente->currentData().toInt(), edtPlaca->text(), m_funcionario);
    } catch (const RecusaCooperativa& e) {
        Dialogos::MostraAviso(QString::fromStdString(e.what()));
        return;
    }
    Atualiza();
    gbInativar->hide();
}

// Acts only on the "Inativo" list. The selected rows are gathered before the question is asked, so
// an empty selection ends with its own message and nothing is changed without confirmation.
void TformCopForaRateio::btnReativarClick()
{
    if (cbSituacao->currentIndex() == 1) {
        Dialogos::MostraAviso(QStringLiteral("Veículo(s) já ativo(s)!"));
        return;
    }
    QList<int> escolhidos;
    // Only the first cell of a row is examined, which depends on selection by whole rows.
    for (int l = 0; l < m_veiculos.size(); ++l)
        if (grdRegistros->item(l, 0) && grdRegistros->item(l, 0)->isSelected()) escolhidos << m_veiculos[l];
    if (escolhidos.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Selecione o(s) veículo(s)!"));
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Reativar rateio para o(s) veículo(s) selecionado(s)?"))) return;
    ReativaVeiculos(escolhidos, m_funcionario);
    Atualiza();
}

void TformCopForaRateio::AbrePeloMenu(QWidget* owner)
{
    // The configured caption is also the group name under which access is checked, so it must be
    // resolved in the same way wherever that right is registered, including the fallback to
    // "Sinistros" when it is blank.
    QString grupo = PegaParametro(QStringLiteral("CP_DESC_SIN")).Texto().trimmed();
    if (grupo.isEmpty()) grupo = QStringLiteral("Sinistros");
    if (!TemAcesso(owner, QStringLiteral("formPrincipal"), grupo, QStringLiteral("Veículos Fora do Rateio"))) return;
    // The window needs a real employee, because the number goes along with every inactivation and
    // reactivation. The master user gets an explanation of how to configure the menu; a number of
    // zero or less just ends the call without opening anything.
    const int funcionario = sessao().TagFuncionario;
    if (funcionario == UsuarioMestre) {
        Dialogos::MostraAviso(QStringLiteral("O menu \"Veículos Fora do Rateio\" tem que estar configurado\rpara \"Pedir Senha\", para que as "
                                             "contas/caixas sejam filtradas\rde acordo com o funcionário!"));
        return;
    }
    if (funcionario <= 0) return;
    AbreFormModal<TformCopForaRateio>(owner, funcionario);
}
