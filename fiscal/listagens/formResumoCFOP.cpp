/*
 * Holds two report dialogs that work alike: each queries ResumosFiscais for a period, copies the
 * rows into an in-memory DataSet and hands that list to the generic print window. The CFOP summary
 * separates the steps, with one button filling the grid and another printing what it holds. The
 * customer report queries, fills and prints in a single click. Both lists are built by the same
 * helper, which sets the labels, widths, formats and tags that printing relies on.
 */
#include "fiscal/listagens/formResumoCFOP.h"

#include "fiscal/listagens/ComponentesListagens.h"
#include "fiscal/listagens/ResumosFiscais.h"
#include "framework/TrataErro.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Describes one column for criaLista. tamanho is the text length and is 0 for the amounts, while
// largura is the display width; NATUREZA, for example, holds 60 characters but displays 50.
struct ColunaLista {
    const char* nome;
    TipoCampo tipo;
    int tamanho;
    const char* rotulo;
    int largura;
};

// An in-memory list whose columns the generic print window prints (tag order, read-only amounts
// summed, "#,##0.00" amounts).
DataSet* criaLista(QObject* dono, const QString& nome, std::initializer_list<ColunaLista> cols)
{
    auto* ds = new DataSet(dono);
    ds->setObjectName(nome);
    int tag = 0;
    for (const ColunaLista& c : cols) {
        // The last argument is 2 for Moeda columns and 0 for the others.
        Campo& f = ds->adicionaCampo(QLatin1String(c.nome), c.tipo, c.tamanho, c.tipo == TipoCampo::Moeda ? 2 : 0);
        f.setDisplayLabel(QString::fromUtf8(c.rotulo));
        f.setDisplayWidth(c.largura);
        if (c.tipo == TipoCampo::Moeda) {
            f.setDisplayFormat(QStringLiteral("#,##0.00"));
            f.setOrigin(QStringLiteral("#,##0.00"));
        }
        // Tags start at 1 and follow the order of the initializer list, so moving a column in that
        // list also moves it in print.
        f.Tag = ++tag;
    }
    // The list's own tag ends up as the column count: 3 for cdsResumoCFOP and 4 for cdsRel.
    ds->Tag = tag;
    // Called once all the fields have been added, so the list is created with its full set of
    // columns.
    ds->CreateDataSet();
    return ds;
}

QPushButton* botao(QWidget* dono, const QString& texto, const QString& nome)
{
    auto* b = new QPushButton(texto, dono);
    b->setObjectName(nome);
    // Keeps Enter in a date field from pressing a button of the dialog.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TformResumoCFOP::TformResumoCFOP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formResumoCFOP"));
    setWindowTitle(QStringLiteral("Resumo CFOP"));
    resize(480, 385);
    dtpDatai = CampoData(this, QStringLiteral("dtpDatai"));
    dtpDataf = CampoData(this, QStringLiteral("dtpDataf"));
    cbData = new QComboBox(this);
    cbData->setObjectName(QStringLiteral("cbData"));
    cbData->addItems({QStringLiteral("Emissão"), QStringLiteral("Movimento")});
    // Starts on "Movimento". Index 0, "Emissão", is what btnFiltrarClick passes on as true, so the
    // order of the two items matters.
    cbData->setCurrentIndex(1);
    btnFiltrar = botao(this, QStringLiteral("Filtrar"), QStringLiteral("btnFiltrar"));
    btnImprimir = botao(this, QStringLiteral("Imprimir"), QStringLiteral("btnImprimir"));
    cdsResumoCFOP = criaLista(this, QStringLiteral("cdsResumoCFOP"),
                              {{"CFOP", TipoCampo::Texto, 5, "CFOP", 5}, {"NATUREZA", TipoCampo::Texto, 60, "Natureza", 50},
                               {"VALOR", TipoCampo::Moeda, 0, "Vl.Total", 14}});
    dbGridResumo = new DBGrid(this);
    dbGridResumo->setObjectName(QStringLiteral("dbGridResumo"));
    dbGridResumo->setDataSet(cdsResumoCFOP);
    auto* filtros = new QHBoxLayout;
    filtros->addWidget(new QLabel(QStringLiteral("Dt.Inicial"), this));
    filtros->addWidget(dtpDatai);
    filtros->addWidget(new QLabel(QStringLiteral("Dt.Final"), this));
    filtros->addWidget(dtpDataf);
    filtros->addWidget(new QLabel(QStringLiteral("Dt.Intervalo"), this));
    filtros->addWidget(cbData);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnFiltrar);
    botoes->addWidget(btnImprimir);
    auto* l = new QVBoxLayout(this);
    l->addLayout(filtros);
    l->addLayout(botoes);
    l->addWidget(dbGridResumo, 1);
    connect(btnFiltrar, &QPushButton::clicked, this, &TformResumoCFOP::btnFiltrarClick);
    connect(btnImprimir, &QPushButton::clicked, this, &TformResumoCFOP::btnImprimirClick);
}

void TformResumoCFOP::btnFiltrarClick()
{
    try {
        // The query runs before the list is emptied, so if it throws, the grid still shows the
        // previous result.
        const auto linhas = ResumosFiscais::ResumoCFOP(dtpDatai->date(), dtpDataf->date(), cbData->currentIndex() == 0);
        cdsResumoCFOP->EmptyDataSet();
        for (const auto& l : linhas) {
            cdsResumoCFOP->Append();
            cdsResumoCFOP->FieldByName(QStringLiteral("CFOP")).SetAsString(l.cfop);
            cdsResumoCFOP->FieldByName(QStringLiteral("NATUREZA")).SetAsString(l.natureza);
            cdsResumoCFOP->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(l.valor);
            cdsResumoCFOP->Post();
        }
        // Appending leaves the cursor on the last row; this takes the grid back to the top.
        cdsResumoCFOP->First();
    } catch (const std::exception& e) {
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
    }
}

// Prints the rows already in the list without querying again. Dates changed since the last filter
// have no effect, and before any filter the list is empty.
void TformResumoCFOP::btnImprimirClick() { AbreImpressao(QStringLiteral("Resumo CFOP"), QString(), *cdsResumoCFOP); }

TformEstoqueRelCliente::TformEstoqueRelCliente(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueRelCliente"));
    setWindowTitle(QStringLiteral("Relatório de Notas por Cliente"));
    dtpDatai = CampoData(this, QStringLiteral("dtpDatai"));
    dtpDataf = CampoData(this, QStringLiteral("dtpDataf"));
    btnImpMatricial = botao(this, QStringLiteral("&Imprimir"), QStringLiteral("btnImpMatricial"));
    btnFechar = botao(this, QStringLiteral("&Fechar"), QStringLiteral("btnFechar"));
    meProc = new QPlainTextEdit(this);
    meProc->setObjectName(QStringLiteral("meProc"));
    meProc->setReadOnly(true);
    cdsRel = criaLista(this, QStringLiteral("cdsRel"),
                       {{"CLIENTE", TipoCampo::Texto, 50, "CLIENTE", 50}, {"ENTRADA", TipoCampo::Moeda, 0, "ENTRADA", 14},
                        {"SAIDA", TipoCampo::Moeda, 0, "SAIDA", 14}, {"SALDO", TipoCampo::Moeda, 0, "SALDO", 14}});
    auto* datas = new QHBoxLayout;
    datas->addWidget(new QLabel(QStringLiteral("Data Inicial"), this));
    datas->addWidget(dtpDatai);
    datas->addWidget(new QLabel(QStringLiteral("Data Final"), this));
    datas->addWidget(dtpDataf);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnImpMatricial);
    botoes->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(datas);
    l->addWidget(meProc, 1);
    l->addLayout(botoes);
    connect(btnImpMatricial, &QPushButton::clicked, this, &TformEstoqueRelCliente::btnImpMatricialClick);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TformEstoqueRelCliente::btnImpMatricialClick()
{
    meProc->clear();
    meProc->appendPlainText(QStringLiteral("Aguarde! Filtrando dados..."));
    // Declared outside the try so that only the query is guarded and the rows remain available
    // afterwards. A failed query returns before cdsRel is touched.
    std::vector<ResumosFiscais::LinhaCliente> linhas;
    try {
        linhas = ResumosFiscais::NotasPorCliente(dtpDatai->date(), dtpDataf->date());
    } catch (const std::exception& e) {
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
        return;
    }
    // Each print lists this run's customers only.
    for (const char* c : {"ENTRADA", "SAIDA", "SALDO"}) cdsRel->FieldByName(QLatin1String(c)).setReadOnly(false);
    // The amounts were made writable just above because the previous run left them read-only. On
    // the first run that step changes nothing, as criaLista does not set the flag.
    cdsRel->EmptyDataSet();
    QStringList nomes;
    for (const auto& l : linhas) {
        nomes << l.cliente;
        cdsRel->Append();
        cdsRel->FieldByName(QStringLiteral("CLIENTE")).SetAsString(l.cliente);
        cdsRel->FieldByName(QStringLiteral("ENTRADA")).SetAsCurrency(l.entrada);
        cdsRel->FieldByName(QStringLiteral("SAIDA")).SetAsCurrency(l.saida);
        cdsRel->FieldByName(QStringLiteral("SALDO")).SetAsCurrency(l.saldo);
        cdsRel->Post();
    }
    // The names go in as one block, one per line. The test avoids adding a blank line when the
    // period has no customers.
    if (!nomes.isEmpty()) meProc->appendPlainText(nomes.join(QLatin1Char('\n')));
    // Read-only is what makes the print window sum these columns, so it is set after the rows are
    // written and before printing. CLIENTE is text and stays out.
    for (const char* c : {"ENTRADA", "SAIDA", "SALDO"}) cdsRel->FieldByName(QLatin1String(c)).setReadOnly(true);
    cdsRel->First();
    // Reached with an empty list too, so a period without notes still opens the print window.
    AbreImpressao(QStringLiteral("RESUMO NOTAS POR CLIENTE"), QString(), *cdsRel);
}
