#include "framework/formParametrosConfig.h"

#include "framework/dmSYS.h"
#include "platform/ui/Dialogos.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

TformParametrosConfig::TformParametrosConfig(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formParametrosConfig"));
    setWindowTitle(QStringLiteral("Configurações"));
    auto* layout = new QVBoxLayout(this);
    grdParametros = new QTableWidget(0, 4, this);
    grdParametros->setHorizontalHeaderLabels(
        {QStringLiteral("Código"), QStringLiteral("Parâmetro"), QStringLiteral("Descrição"), QStringLiteral("Valor")});
    grdParametros->horizontalHeader()->setSectionResizeMode(ColDescricao, QHeaderView::Stretch);
    grdParametros->verticalHeader()->hide();
    layout->addWidget(grdParametros);
    auto* botoes = new QDialogButtonBox(this);
    btnGravar = botoes->addButton(QStringLiteral("&Gravar"), QDialogButtonBox::ApplyRole);
    btnFechar = botoes->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    layout->addWidget(botoes);
    connect(btnGravar, &QPushButton::clicked, this, &TformParametrosConfig::btnGravarClick);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(900, 520);
    carrega();
}

void TformParametrosConfig::DefineSetor(const QString& setor)
{
    m_setor = setor.trimmed().toUpper();
    carrega();
}

void TformParametrosConfig::carrega()
{
    grdParametros->setRowCount(0);
    QSqlQuery q = m_setor.isEmpty()
        ? dmSYS->Executa(QStringLiteral("SELECT CODPARAMETRO, NOME, DESCRICAO, VALOR FROM SYS_PARAMETRO ORDER BY NOME"))
        : dmSYS->Executa(QStringLiteral("SELECT CODPARAMETRO, NOME, DESCRICAO, VALOR FROM SYS_PARAMETRO WHERE SETOR = ? "
                                        "ORDER BY NOME"),
                         {m_setor});
    while (q.next()) {
        const int linha = grdParametros->rowCount();
        grdParametros->insertRow(linha);
        for (int c = 0; c < 4; ++c) {
            auto* celula = new QTableWidgetItem(q.value(c).toString());
            if (c != ColValor) celula->setFlags(celula->flags() & ~Qt::ItemIsEditable);
            else celula->setData(Qt::UserRole, q.value(c).toString());
            grdParametros->setItem(linha, c, celula);
        }
    }
}

void TformParametrosConfig::btnGravarClick()
{
    int gravados = 0;
    for (int linha = 0; linha < grdParametros->rowCount(); ++linha) {
        QTableWidgetItem* valor = grdParametros->item(linha, ColValor);
        if (valor->text() == valor->data(Qt::UserRole).toString()) continue;
        if (valor->text().size() > 150) {
            Dialogos::MostraAviso(QStringLiteral("O valor do parâmetro %1 passa de 150 caracteres!")
                                      .arg(grdParametros->item(linha, ColNome)->text()));
            return;
        }
        dmSYS->MudaValorParametro(grdParametros->item(linha, ColNome)->text(), valor->text());
        valor->setData(Qt::UserRole, valor->text());
        ++gravados;
    }
    if (gravados > 0) Dialogos::Mensagem(QStringLiteral("Parâmetros gravados com sucesso!"));
}
