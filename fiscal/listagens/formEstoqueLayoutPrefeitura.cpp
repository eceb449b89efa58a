/*
 * Generates the municipal service file for a period and lists the notes of that period. The dates
 * and the Simples rate come from the fields, the folder from the PM_PASTA parameter. Confirming
 * first fills the grid through ArquivoPrefeitura::Notas and then calls ArquivoPrefeitura::Gera
 * with the same two dates, ending with the gross and net totals. The settings button leads to the
 * parameters and refreshes the folder afterwards.
 */
#include "fiscal/listagens/formEstoqueLayoutPrefeitura.h"

#include "fiscal/listagens/ArquivoPrefeitura.h"
#include "fiscal/listagens/ComponentesListagens.h"
#include "framework/Parametros.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/core/Formatacao.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// PM_PASTA, or the folder the file has always gone to while it is not set.
QString pastaDoArquivo()
{
    // Trimmed before the test, so a parameter holding only blanks counts as not set and gives the
    // fixed folder.
    const QString pasta = PegaParametro(QStringLiteral("PM_PASTA")).Texto().trimmed();
    return pasta.isEmpty() ? QStringLiteral("C:\\SINTEGRA") : pasta;
}

} // namespace

TformEstoqueLayoutPrefeitura::TformEstoqueLayoutPrefeitura(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueLayoutPrefeitura"));
    setWindowTitle(QStringLiteral("Layout Prefeitura"));
    auto* grupo = new QGroupBox(QStringLiteral("Gerar arquivo para o Sistema 4Rs da Prefeitura"), this);
    ePasta = new QLineEdit(pastaDoArquivo(), grupo);
    ePasta->setObjectName(QStringLiteral("ePasta"));
    // The folder is changed through the settings and not typed here; btnConfigClick rewrites the
    // text.
    ePasta->setReadOnly(true);
    dtpDatai = CampoData(grupo, QStringLiteral("dtpDatai"));
    dtpDataf = CampoData(grupo, QStringLiteral("dtpDataf"));
    // Starts at "0" and is handed to Gera as text, exactly as typed; this dialog neither converts
    // nor checks it.
    eSimples = new QLineEdit(QStringLiteral("0"), grupo);
    eSimples->setObjectName(QStringLiteral("eSimples"));
    eSimples->setMaximumWidth(80);
    auto* g = new QGridLayout(grupo);
    g->addWidget(new QLabel(QStringLiteral("Pasta"), grupo), 0, 0);
    g->addWidget(ePasta, 0, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Data Inicial"), grupo), 1, 0);
    g->addWidget(dtpDatai, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Data Final"), grupo), 1, 2);
    g->addWidget(dtpDataf, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Alíquota Simples"), grupo), 2, 0);
    g->addWidget(eSimples, 2, 1);
    g->addWidget(new QLabel(QStringLiteral("Verifique com o contador a alíquota do simples nacional para o período acima.\n"
                                           "Informe com máximo 4 dígitos. Exemplo: 2.25"),
                            grupo),
                 3, 0, 1, 4);
    dbgNotas = new QTableWidget(0, 2, this);
    dbgNotas->setObjectName(QStringLiteral("dbgNotas"));
    dbgNotas->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("Razão Social")});
    dbgNotas->horizontalHeader()->setStretchLastSection(true);
    dbgNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgNotas->verticalHeader()->hide();
    dbgNotas->setMinimumSize(480, 220);
    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnConfig = new QPushButton(QStringLiteral("Confi&gurações"), this);
    btnConfig->setObjectName(QStringLiteral("btnConfig"));
    btnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {btnConfirmar, btnConfig, btnCancelar}) {
        // Keeps Enter in a date or rate field from pressing one of the buttons.
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    auto* l = new QVBoxLayout(this);
    l->addWidget(grupo);
    l->addWidget(dbgNotas);
    l->addLayout(botoes);
    connect(btnConfirmar, &QPushButton::clicked, this, &TformEstoqueLayoutPrefeitura::btnConfirmarClick);
    connect(btnConfig, &QPushButton::clicked, this, &TformEstoqueLayoutPrefeitura::btnConfigClick);
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TformEstoqueLayoutPrefeitura::btnConfigClick()
{
    // Without a main window there are no settings to open, and the click just reads the folder
    // again.
    if (formPrincipal) formPrincipal->AbreConfiguracoes(QStringLiteral("Configurações"), QStringLiteral("PM"));
    ePasta->setText(pastaDoArquivo());
}

void TformEstoqueLayoutPrefeitura::btnConfirmarClick()
{
    try {
        // The grid is filled before the file is generated, so the notes stay visible when Gera
        // refuses. If Notas itself throws, the rows of the previous run remain.
        const auto notas = ArquivoPrefeitura::Notas(dtpDatai->date(), dtpDataf->date());
        // The rows must exist before setItem is called. Going from 5 notes to 3 drops rows 3 and
        // 4, and the new items replace, and so delete, the old ones in rows 0 to 2.
        dbgNotas->setRowCount(int(notas.size()));
        for (int i = 0; i < int(notas.size()); ++i) {
            dbgNotas->setItem(i, 0, new QTableWidgetItem(notas[size_t(i)].numero));
            dbgNotas->setItem(i, 1, new QTableWidgetItem(notas[size_t(i)].razao));
        }
        // The field keeps the folder as configured; only the path given to Gera goes through
        // mapeia.
        const auto r = ArquivoPrefeitura::Gera(dtpDatai->date(), dtpDataf->date(), Caminhos::mapeia(ePasta->text()), eSimples->text());
        Dialogos::Mensagem(QStringLiteral("Arquivo gerado com sucesso!\n\nTotal Bruto: ") + FormataFloat(QStringLiteral("R$ #,##0.00"), r.totalBruto) +
                           QStringLiteral("\n\nTotal Líquido: ") + FormataFloat(QStringLiteral("R$ #,##0.00"), r.totalLiquido));
    } catch (const ArquivoPrefeitura::Recusa& e) {
        // A refusal carries a text meant for the user and is shown as it is. This handler stands
        // above the general one, which would otherwise take a Recusa derived from std::exception
        // and pass its text through TraduzErroBanco.
        Dialogos::Mensagem(e.mensagem());
    } catch (const std::exception& e) {
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
    }
}
