/*
 * Edits system parameters in a grid that merges the program's catalogue with the rows stored in
 * SYS_PARAMETRO. The merged list is rebuilt from both sources on opening, on a change of sector
 * and after a save that wrote something. Each value cell carries a second copy of its text as
 * loaded, and saving compares the two to find the rows to write. The sector limits both sources,
 * by key prefix in the catalogue and by column in the table.
 */
#include "framework/formParametrosConfig.h"

#include "framework/CatalogoParametros.h"
#include "framework/dmSYS.h"
#include "platform/ui/Dialogos.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMap>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

TformParametrosConfig::TformParametrosConfig(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formParametrosConfig"));
    setWindowTitle(QStringLiteral("Configurações"));
    auto* layout = new QVBoxLayout(this);
    grdParametros = new QTableWidget(0, QtdColunas, this);
    grdParametros->setObjectName(QStringLiteral("grdParametros"));
    grdParametros->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Parâmetro"), QStringLiteral("Grupo"),
                                              QStringLiteral("Descrição"), QStringLiteral("Padrão"), QStringLiteral("Valor")});
    grdParametros->horizontalHeader()->setSectionResizeMode(ColDescricao, QHeaderView::Stretch);
    grdParametros->verticalHeader()->hide();
    layout->addWidget(grdParametros);
    auto* botoes = new QDialogButtonBox(this);
    btnGravar = botoes->addButton(QStringLiteral("&Gravar"), QDialogButtonBox::ApplyRole);
    btnFechar = botoes->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    layout->addWidget(botoes);
    connect(btnGravar, &QPushButton::clicked, this, &TformParametrosConfig::btnGravarClick);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    resize(1100, 560);
    // No sector is set yet, so this first load lists them all; DefineSetor loads again.
    carrega();
}

void TformParametrosConfig::DefineSetor(const QString& setor)
{
    // The prefix test in carrega is case-sensitive, so " em " has to become "EM" to find keys that
    // start with "EM_".
    m_setor = setor.trimmed().toUpper();
    carrega();
}

// Rebuilds the grid from nothing, so values typed but not saved are lost. QMap keeps its keys
// sorted, which gives the rows their order.
void TformParametrosConfig::carrega()
{
    struct Linha {
        QString codigo, descricao, padrao, valor;
    };
    QMap<QString, Linha> linhas;   // by key: the catalogue first, then what is stored
    for (const CatalogoParametros::Parametro& p : CatalogoParametros::Todos()) {
        const QString chave = QString::fromUtf8(p.chave);
        // The underscore is part of the test: sector "E" must not take in "EM_" keys.
        if (!m_setor.isEmpty() && !chave.startsWith(m_setor + QLatin1Char('_'))) continue;
        // A code of zero or less shows as blank. The value stays empty unless a stored row fills
        // it below, so the default and the stored value remain apart.
        linhas.insert(chave, {p.codigo > 0 ? QString::number(p.codigo) : QString(), QString::fromUtf8(p.descricao),
                              QString::fromUtf8(p.padrao), QString()});
    }
    QSqlQuery q = m_setor.isEmpty()
        ? dmSYS->Executa(QStringLiteral("SELECT CODPARAMETRO, NOME, DESCRICAO, VALOR FROM SYS_PARAMETRO"))
        : dmSYS->Executa(QStringLiteral("SELECT CODPARAMETRO, NOME, DESCRICAO, VALOR FROM SYS_PARAMETRO WHERE SETOR = ?"), {m_setor});
    while (q.next()) {
        // operator[] adds a line when the stored name is not in the catalogue, so such a parameter
        // is still listed, with no default. Trimming lets padded names meet their catalogue key.
        Linha& l = linhas[q.value(1).toString().trimmed()];
        l.codigo = q.value(0).toString();
        if (l.descricao.isEmpty()) l.descricao = q.value(2).toString().trimmed();
        l.valor = q.value(3).toString();
    }

    grdParametros->setRowCount(0);
    for (auto it = linhas.cbegin(); it != linhas.cend(); ++it) {
        const int linha = grdParametros->rowCount();
        grdParametros->insertRow(linha);
        // The texts must follow the order of the Coluna enum, as the index is used as the column
        // number.
        const QString textos[QtdColunas] = {it->codigo, it.key(), CatalogoParametros::Grupo(it.key()), it->descricao, it->padrao, it->valor};
        for (int c = 0; c < QtdColunas; ++c) {
            auto* celula = new QTableWidgetItem(textos[c]);
            if (c != ColValor) celula->setFlags(celula->flags() & ~Qt::ItemIsEditable);
            else celula->setData(Qt::UserRole, textos[c]);
            grdParametros->setItem(linha, c, celula);
        }
    }
    grdParametros->resizeColumnToContents(ColCodigo);
    grdParametros->resizeColumnToContents(ColNome);
    grdParametros->resizeColumnToContents(ColGrupo);
}

void TformParametrosConfig::btnGravarClick()
{
    int gravados = 0;
    for (int linha = 0; linha < grdParametros->rowCount(); ++linha) {
        QTableWidgetItem* valor = grdParametros->item(linha, ColValor);
        // An unstored parameter left blank compares equal here and is not written.
        if (valor->text() == valor->data(Qt::UserRole).toString()) continue;
        if (valor->text().size() > 150) {
            Dialogos::MostraAviso(QStringLiteral("O valor do parâmetro %1 passa de 150 caracteres!")
                                      .arg(grdParametros->item(linha, ColNome)->text()));
            return;
        }
        dmSYS->MudaValorParametro(grdParametros->item(linha, ColNome)->text(), valor->text());
        // The row now counts as unchanged. If a later row stops the loop at the length limit, the
        // next click does not write this one again.
        valor->setData(Qt::UserRole, valor->text());
        ++gravados;
    }
    if (gravados > 0) {
        carrega();
        Dialogos::Mensagem(QStringLiteral("Parâmetros gravados com sucesso!"));
    }
}
