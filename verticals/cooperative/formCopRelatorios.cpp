/*
 * Holds the filter windows of the cooperative's reports: each one collects its dates, combos and
 * check boxes and passes them to a report function, whose result goes to the preview. The helpers
 * at the top give the windows the same date boxes, lookup combos and foot buttons. Combos filled
 * by preencheCoop start with a blank entry of id 0, which is passed on as the absence of a filter.
 * The constructors load lists and starting dates. The members window can also send its rows to a
 * spreadsheet, and the adhesions window shows them in a grid that can be sorted by heading.
 */
#include "verticals/cooperative/formCopRelatorios.h"

#include "framework/dmSYS.h"
#include "framework/formgeExportarExcel.h"
#include "platform/data/DataSet.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/cooperative/ListasCooperativa.h"
#include "verticals/cooperative/RelatoriosCooperativa.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

using namespace Cooperativa;

namespace {

// Delete or Backspace (or Delete alone) in a lookup box empties it (no filter).
class EsvaziaCaixaCoop : public QObject {
public:
    // The combo is the parent of this object and deletes it, so callers can create it with new and
    // drop the pointer. With backspace set to false, Backspace goes on to the combo as usual.
    explicit EsvaziaCaixaCoop(QComboBox* c, bool backspace = true) : QObject(c), m_backspace(backspace) { c->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Returning false lets the event continue to the combo. The type has to be checked first,
        // since the cast to QKeyEvent below is valid only for key events.
        if (e->type() != QEvent::KeyPress) return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k != Qt::Key_Delete && !(m_backspace && k == Qt::Key_Backspace)) return false;
        // Index 0 is taken to be the blank entry, so whoever fills the combo must add that entry
        // first. The cast holds because the filter is installed on nothing but the combo given to
        // the constructor.
        static_cast<QComboBox*>(o)->setCurrentIndex(0);
        // The key is consumed here, so the combo does not handle it a second time.
        return true;
    }

private:
    bool m_backspace;
};

QDateEdit* dataCoop(QWidget* pai, const char* nome)
{
    auto* d = Nomeado(new QDateEdit(pai), nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// The combo comes back empty but already reacts to Delete and Backspace. The caller has to fill it
// with a blank entry at index 0 for those keys to mean "no filter".
QComboBox* caixaCoop(QWidget* pai, const char* nome)
{
    auto* c = Nomeado(new QComboBox(pai), nome);
    c->setMinimumWidth(260);
    new EsvaziaCaixaCoop(c);
    return c;
}

// The foot of the report windows: "&Imprimir" and "&Fechar".
void botoesCoop(QDialog* j, QVBoxLayout* v, QPushButton*& imprimir, QPushButton*& fechar, QPushButton* outro = nullptr)
{
    // The two buttons are returned through the reference parameters, so the window's btnImprimir
    // and btnFechar are set only once this has run. Connections to btnImprimir must therefore come
    // after the call.
    auto* b = new QHBoxLayout;
    imprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), j), "btnImprimir");
    fechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), j), "btnFechar");
    b->addStretch();
    // The optional extra button goes to the left of the other two. It must already exist when
    // passed in, and a null pointer is skipped.
    for (QPushButton* p : {outro, imprimir, fechar}) {
        if (!p) continue;
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    v->addLayout(b);
    // Closing works the same in each window and is connected here, while the print action is left
    // to the caller.
    QObject::connect(fechar, &QPushButton::clicked, j, &QDialog::reject);
}

// The query must return the id in its first column and the text in its second. Entries keep the
// order of the query, so sorting is up to the SQL. The blank entry with id 0 goes in first, where
// EsvaziaCaixaCoop jumps to.
void preencheCoop(QComboBox* c, const QString& sql)
{
    c->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
}

// The nickname is shown where there is one and the name where it is NULL. ORDER BY 2 sorts by the
// text actually shown, not by the name column.
void vendedoresCoop(QComboBox* c)
{
    preencheCoop(c, QStringLiteral("SELECT ID_FUNCIONARIO, COALESCE(APELIDO, NOME) FROM USR_FUNCIONARIO ORDER BY 2"));
}

} // namespace

// Reports on one member over a period. The dates start on the day given by DataServidor, so the
// period is a single day until the user changes it.
TformCopRelResultado::TformCopRelResultado(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCopRelResultado"));
    setWindowTitle(QStringLiteral("Demonstrativo de Resultado por Cliente"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbCliente = caixaCoop(this, "cbCliente");
    dtInicial = dataCoop(this, "dtInicial");
    dtFinal = dataCoop(this, "dtFinal");
    f->addRow(QStringLiteral("Cliente:"), cbCliente);
    f->addRow(QStringLiteral("Dt Inicial"), dtInicial);
    f->addRow(QStringLiteral("Dt Final"), dtFinal);
    v->addLayout(f);
    botoesCoop(this, v, btnImprimir, btnFechar);
    EnterComoTab(this);
    ExecutaAcao([this] {
        const QDate hoje = DataServidor();
        dtInicial->setDate(hoje);
        dtFinal->setDate(hoje);
        PreencheAssociados(cbCliente, 0);
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            const int membro = cbCliente->currentData().toInt();
            // This report cannot run for everyone, so the blank entry is refused and the focus
            // returns to the combo.
            if (membro <= 0) {
                Dialogos::MostraAviso(QStringLiteral("Escolha o Cliente!"));
                cbCliente->setFocus();
                return;
            }
            Relatorio::Saida::previa(ResultadoCliente(membro, cbCliente->currentText(), dtInicial->date(), dtFinal->date()), windowTitle());
        });
    });
}

// Works in two stages: MontaComissao processes the filter and writes its progress to the text box,
// then RelatorioComissao lays out the rows that LinhasComissao returns.
TformCopRelComissao::TformCopRelComissao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCopRelComissao"));
    setWindowTitle(QStringLiteral("Relatório da Comissão"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    dtInicial = dataCoop(this, "dtInicial");
    dtFinal = dataCoop(this, "dtFinal");
    cbTipoData = Nomeado(new QComboBox(this), "cbTipoData");
    cbTipoData->addItems({QStringLiteral("Dt.Vencimento"), QStringLiteral("Dt.Pagamento")});
    // Index 1 is the payment date, the default. The print handler relies on this order of the two
    // items.
    cbTipoData->setCurrentIndex(1);
    cbVendedor = caixaCoop(this, "cbVendedor");
    chkMudaPagina = Nomeado(new QCheckBox(QStringLiteral("Mudar de página quando mudar Vendedor"), this), "chkMudaPagina");
    memProcessamento = Nomeado(new QPlainTextEdit(this), "memProcessamento");
    memProcessamento->setReadOnly(true);
    memProcessamento->setMaximumHeight(120);
    f->addRow(QStringLiteral("Dt Inicial"), dtInicial);
    f->addRow(QStringLiteral("Dt Final"), dtFinal);
    f->addRow(QStringLiteral("Tipo de Data"), cbTipoData);
    f->addRow(QStringLiteral("Vendedor"), cbVendedor);
    f->addRow(chkMudaPagina);
    f->addRow(QStringLiteral("Processamento"), memProcessamento);
    v->addLayout(f);
    botoesCoop(this, v, btnImprimir, btnFechar);
    ExecutaAcao([this] {
        const QDate hoje = DataServidor();
        dtInicial->setDate(hoje);
        dtFinal->setDate(hoje);
        vendedoresCoop(cbVendedor);
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            FiltroComissao f;
            f.de = dtInicial->date();
            f.ate = dtFinal->date();
            f.data = cbTipoData->currentIndex() == 0 ? DataComissao::Vencimento : DataComissao::Pagamento;
            // The blank entry gives 0, meaning no particular salesperson.
            f.vendedor = cbVendedor->currentData().toInt();
            f.paginaPorVendedor = chkMudaPagina->isChecked();
            // Progress lines of an earlier run are removed, so the box describes the current one
            // alone.
            memProcessamento->clear();
            try {
                MontaComissao(f, [this](const QString& linha) {
                    memProcessamento->appendPlainText(linha);
                    // The work runs in the interface thread, so the new line would not be painted
                    // until the end without this call. User input is held back meanwhile, so a
                    // click cannot start a second run or close the window in the middle of this
                    // one.
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                });
            } catch (const std::runtime_error& e) {
                // A runtime_error from the processing is shown as a notice and no preview opens.
                // The progress lines written so far stay in the box. Exceptions of other types are
                // not caught here and go on to ExecutaAcao.
                Dialogos::MostraAviso(QString::fromStdString(e.what()));
                return;
            }
            // LinhasComissao takes no filter, so MontaComissao must have finished with this same f
            // beforehand.
            Relatorio::Saida::previa(RelatorioComissao(LinhasComissao(), f), windowTitle());
        });
    });
}

TformCopRelAdicional::TformCopRelAdicional(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCopRelAdicional"));
    setWindowTitle(QStringLiteral("Relatório de Valores Adicionais"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // Created without caixaCoop, because that helper would also make Backspace empty the box.
    cbAdicional = Nomeado(new QComboBox(this), "cbAdicional");
    cbAdicional->setMinimumWidth(260);
    f->addRow(QStringLiteral("Tipo de Valor Adicional"), cbAdicional);
    v->addLayout(f);
    botoesCoop(this, v, btnImprimir, btnFechar);
    // Delete alone empties the box.
    new EsvaziaCaixaCoop(cbAdicional, false);
    ExecutaAcao([this] {
        // The entries carry no id: the report is asked for by the text itself, and the blank entry
        // passes an empty name.
        cbAdicional->addItem(QString());
        cbAdicional->addItems(NomesAdicionais());
    });
    connect(btnImprimir, &QPushButton::clicked, this,
            [this] { ExecutaAcao([this] { Relatorio::Saida::previa(RelatorioAdicionais(cbAdicional->currentText()), windowTitle()); }); });
}

// Prints the statement for one due date, for a chosen member or with id 0 when the combo is blank.
// No member is demanded before printing, unlike in the result window.
TformCopExtrato::TformCopExtrato(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCopExtrato"));
    setWindowTitle(QStringLiteral("Relação de Mensalidade e Rateio"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    dtVencimento = dataCoop(this, "dtVencimento");
    cbCliente = caixaCoop(this, "cbCliente");
    chkSaltaPagina = Nomeado(new QCheckBox(QStringLiteral("Saltar para próxima página ao imprimir o cliente"), this), "chkSaltaPagina");
    chkSaltaPagina->setChecked(true);
    f->addRow(QStringLiteral("Extrato da Boleta do dia"), dtVencimento);
    f->addRow(QStringLiteral("Cliente:"), cbCliente);
    f->addRow(chkSaltaPagina);
    v->addLayout(f);
    botoesCoop(this, v, btnImprimir, btnFechar);
    EnterComoTab(this);
    ExecutaAcao([this] {
        dtVencimento->setDate(DataServidor());
        PreencheAssociados(cbCliente, 0);
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // The preview opens on the first page; the rest is laid out while it shows.
            Relatorio::Saida::previa(DefinicaoExtratoClientes(dtVencimento->date(), cbCliente->currentData().toInt(), chkSaltaPagina->isChecked()),
                                     windowTitle());
        });
    });
}

// Collects the members report's filters, which serve both outputs: Imprimir and Excel call imprime
// with a different flag, so a new filter has to be read only there.
TformCopRelAssociado::TformCopRelAssociado(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCopRelAssociado"));
    setWindowTitle(QStringLiteral("Relatório de Associados"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbSituacao = Nomeado(new QComboBox(this), "cbSituacao");
    cbSituacao->addItems({QStringLiteral("Ativos"), QStringLiteral("Inativos")});
    dtInicial = dataCoop(this, "dtInicial");
    dtFinal = dataCoop(this, "dtFinal");
    cbTipoData = Nomeado(new QComboBox(this), "cbTipoData");
    cbTipoData->addItems({QStringLiteral("Dt.Cadastro"), QStringLiteral("Dt.Adesão")});
    // The adhesion date is the default. imprime tests for index 1, so the order of the items
    // matters, as it does in cbSituacao.
    cbTipoData->setCurrentIndex(1);
    cbCliente = caixaCoop(this, "cbCliente");
    cbModelo = caixaCoop(this, "cbModelo");
    cbGrupo = caixaCoop(this, "cbGrupo");
    cbVendedor = caixaCoop(this, "cbVendedor");
    cbAdicional = caixaCoop(this, "cbAdicional");
    // Starts disabled to match the unchecked chkComValores. The toggled connection below keeps the
    // two in step from then on.
    cbAdicional->setEnabled(false);
    chkSemSubstituidos = Nomeado(new QCheckBox(QStringLiteral("Não sair veículos substituídos"), this), "chkSemSubstituidos");
    chkComValores = Nomeado(new QCheckBox(QStringLiteral("Imprimir Relatório com Valores"), this), "chkComValores");
    f->addRow(QStringLiteral("Situação dos Clientes"), cbSituacao);
    f->addRow(QStringLiteral("Dt Inicial"), dtInicial);
    f->addRow(QStringLiteral("Dt Final"), dtFinal);
    f->addRow(QStringLiteral("Tipo de Data (somente para Ativos)"), cbTipoData);
    f->addRow(QStringLiteral("Cliente:"), cbCliente);
    f->addRow(QStringLiteral("Filtrar Modelo/Marca"), cbModelo);
    f->addRow(QStringLiteral("Filtrar Grupo de Veículo"), cbGrupo);
    f->addRow(QStringLiteral("Vendedor"), cbVendedor);
    f->addRow(chkSemSubstituidos);
    f->addRow(chkComValores);
    f->addRow(QStringLiteral("Vlr. Adicionais"), cbAdicional);
    f->addRow(new QLabel(QStringLiteral("OBS: Em branco para sair todos de forma agrupada"), this));
    v->addLayout(f);
    // Has to be created before botoesCoop, which places it to the left of the print button.
    btnExcel = Nomeado(new QPushButton(QStringLiteral("&Excel"), this), "btnExcel");
    botoesCoop(this, v, btnImprimir, btnFechar, btnExcel);
    EnterComoTab(this);
    ExecutaAcao([this] {
        const QDate hoje = DataServidor();
        dtInicial->setDate(hoje);
        dtFinal->setDate(hoje);
        PreencheAssociados(cbCliente, 0);
        // The COALESCE is needed because joining text with a NULL gives NULL in SQL, and a model
        // without a brand would lose its whole label. Such a model named X gives "X - ", which
        // preencheCoop trims to "X -".
        preencheCoop(cbModelo, QStringLiteral("SELECT M.CODMODELO, TRIM(M.NOME) || ' - ' || COALESCE(TRIM(B.NOME), '') FROM VCL_MODELO M "
                                              "LEFT JOIN VCL_MARCA B ON B.CODMARCA = M.CODMARCA ORDER BY M.NOME"));
        preencheCoop(cbGrupo, QStringLiteral("SELECT CODGRUVEICULO, NOME FROM COP_GRUPOVEICULO ORDER BY NOME"));
        vendedoresCoop(cbVendedor);
        preencheCoop(cbAdicional, QStringLiteral("SELECT CODADICIONAL, NOME FROM COP_ADICIONAL ORDER BY NOME"));
    });
    connect(chkComValores, &QCheckBox::toggled, cbAdicional, &QWidget::setEnabled);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { imprime(false); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { imprime(true); }); });
}

// Reads the controls into one filter and then takes one of two paths: a preview, or a data set
// handed to the export window. The texts of the combos travel beside their ids.
void TformCopRelAssociado::imprime(bool excel)
{
    FiltroAssociados f;
    f.inativos = cbSituacao->currentIndex() == 1;
    f.de = dtInicial->date();
    f.ate = dtFinal->date();
    f.porAdesao = cbTipoData->currentIndex() == 1;
    f.cliente = cbCliente->currentData().toInt();
    f.nomeCliente = cbCliente->currentText();
    f.modelo = cbModelo->currentData().toInt();
    f.textoModelo = cbModelo->currentText();
    f.grupo = cbGrupo->currentData().toInt();
    f.nomeGrupo = cbGrupo->currentText();
    f.vendedor = cbVendedor->currentData().toInt();
    f.apelidoVendedor = cbVendedor->currentText();
    f.semSubstituidos = chkSemSubstituidos->isChecked();
    f.comValores = chkComValores->isChecked();
    // Unticking chkComValores disables the combo but does not clear its selection, so the id is
    // dropped here. With entry 7 still selected and the box unticked, the filter gets 0.
    f.adicional = f.comValores ? cbAdicional->currentData().toInt() : 0;
    if (!excel) {
        // The preview opens on the first page; the rest is read and laid out while it shows.
        Relatorio::Saida::previa(DefinicaoAssociados(f), windowTitle());
        return;
    }
    // Unlike the preview, the spreadsheet needs the complete list before its window opens.
    const Associados a = LeAssociados(f);
    // The spreadsheet offers the row's first sixteen columns.
    DataSet planilha;
    struct CampoPlanilha {
        const char* nome;
        const char* rotulo;
        TipoCampo tipo;
    };
    // The order is binding: the values of each row are written by position, so entry 7 here
    // (DTSAIDA) must meet value 7 in the list below. A new column has to be inserted at the same
    // place in both.
    const CampoPlanilha campos[] = {{"PLACA", "Placa", TipoCampo::Texto},          {"MODELO", "Modelo", TipoCampo::Texto},
                                    {"MARCA", "Marca", TipoCampo::Texto},          {"COR", "Cor", TipoCampo::Texto},
                                    {"ANO", "Ano", TipoCampo::Texto},              {"VALORADESAO", "Vlr.Adesão", TipoCampo::Moeda},
                                    {"VALORAGREGADO", "Vlr.Agregado", TipoCampo::Moeda}, {"DTSAIDA", "Dt.Saída", TipoCampo::Data},
                                    {"DTADESAO", "Dt.Adesão", TipoCampo::Data},    {"NOME", "Nome", TipoCampo::Texto},
                                    {"VALORVEICULO", "Vlr.Veículo", TipoCampo::Moeda}, {"ADICIONAL", "Vlr.Adicional", TipoCampo::Moeda},
                                    {"QTEMENSALIDADE", "Qt.Mens.", TipoCampo::Moeda}, {"MENSALIDADE", "Vlr.Mensalidade", TipoCampo::Moeda},
                                    {"COTAS", "Cotas", TipoCampo::Moeda},          {"TIPO", "Tipo", TipoCampo::Texto}};
    // The field names are plain ASCII, while the labels contain accents and have to be read as
    // UTF-8.
    for (const CampoPlanilha& c : campos) planilha.adicionaCampo(QLatin1String(c.nome), c.tipo).setDisplayLabel(QString::fromUtf8(c.rotulo));
    // The fields must be defined by now, since the rows are appended to the structure created
    // here.
    planilha.CreateDataSet();
    for (const LinhaAssociado& l : a.linhas) {
        planilha.Append();
        // An invalid exit date is replaced by an empty QVariant, which the loop below recognises
        // as null.
        const QVariantList valores = {l.placa, l.modelo, l.marca, l.cor, l.ano, QVariant::fromValue(l.valorAdesao), QVariant::fromValue(l.valorAgregado),
                                      l.saida.isValid() ? QVariant(l.saida) : QVariant(), l.adesao, l.nome, QVariant::fromValue(l.valorVeiculo),
                                      QVariant::fromValue(l.adicionais), QVariant::fromValue(l.qtMensalidade), QVariant::fromValue(l.mensalidade),
                                      QVariant::fromValue(l.cotas), l.tipo};
        // Null values are not written, so a vehicle with no exit date leaves that field unset
        // instead of receiving an invalid date.
        for (int i = 0; i < valores.size(); ++i)
            if (!valores[i].isNull()) planilha.Fields(i).SetValue(valores[i]);
        planilha.Post();
    }
    // Appending leaves the data set on the last row, so it is moved back to the start before the
    // export window gets it.
    planilha.First();
    TformgeExportarExcel janela(this);
    // The window receives the address of a local data set, so it has to be finished with it before
    // this method returns.
    janela.Dados = &planilha;
    // Counting from zero, 15 is TIPO, the last of the sixteen fields, and the 0 below is PLACA.
    // The 15 has to follow if a field is added to campos or removed.
    janela.UltimoCampo = 15;
    janela.CampoProgresso = 0;
    Dialogos::Modal(janela);
}

// Lists adhesions in a grid and prints them. Filtering, sorting and printing share the same
// controls and m_ordem, so the printed list follows the order last chosen on a heading.
TformCopRelAdesao::TformCopRelAdesao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCopRelAdesao"));
    setWindowTitle(QStringLiteral("Relatório de Adesões"));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    dtInicial = dataCoop(this, "dtInicial");
    dtFinal = dataCoop(this, "dtFinal");
    cbGrupo = caixaCoop(this, "cbGrupo");
    cbFiltro = Nomeado(new QComboBox(this), "cbFiltro");
    cbFiltro->addItems({QStringLiteral("Apenas novas adesões"), QStringLiteral("Apenas veículos substituídos"),
                        QStringLiteral("Novas adesões + veículos substituídos")});
    // Index 2 takes new adhesions and replaced vehicles together. The index is cast directly to
    // FiltroAdesao, so the items must stay in the order of that enum's values.
    cbFiltro->setCurrentIndex(2);
    f->addRow(QStringLiteral("Dt Ini"), dtInicial);
    f->addRow(QStringLiteral("Dt Fim"), dtFinal);
    f->addRow(QStringLiteral("Filtrar Grupo de Veículo"), cbGrupo);
    f->addRow(QStringLiteral("Filtro:"), cbFiltro);
    v->addLayout(f);
    // The fifteen headings, the sort names in the click handler and the cell texts in filtra are
    // matched by position. A change to one of the three has to be made in the others too.
    dbgAdesao = NovaGrade(this, "dbgAdesao",
                          {QStringLiteral("Cód.Cliente"), QStringLiteral("Proprietário"), QStringLiteral("Dt.Inscrição"), QStringLiteral("Placa"),
                           QStringLiteral("Dt.Adesão"), QStringLiteral("Marca"), QStringLiteral("Modelo"), QStringLiteral("Dt.Saída"),
                           QStringLiteral("Nº Chassis"), QStringLiteral("Cor"), QStringLiteral("Vlr.Veículo"), QStringLiteral("Qt.Mens."),
                           QStringLiteral("Vlr.Adesao"), QStringLiteral("Tipo Agregado"), QStringLiteral("Valor Agregado")});
    v->addWidget(dbgAdesao, 1);
    btnFiltrar = Nomeado(new QPushButton(QStringLiteral("&Filtrar Adesão"), this), "btnFiltrar");
    botoesCoop(this, v, btnImprimir, btnFechar, btnFiltrar);
    EnterComoTab(this);
    resize(1000, 560);
    ExecutaAcao([this] {
        const QDate hoje = DataServidor();
        dtInicial->setDate(hoje);
        dtFinal->setDate(hoje);
        preencheCoop(cbGrupo, QStringLiteral("SELECT CODGRUVEICULO, NOME FROM COP_GRUPOVEICULO ORDER BY NOME"));
    });
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { filtra(); }); });
    // A click on a title orders the list by that column, kept for the next filters.
    connect(dbgAdesao->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int coluna) {
        // Gives the sort name of each grid column, so a click on column 3 (Placa) sorts by PLACA.
        static const char* campos[] = {"CODCF",   "NOME",  "DTCADASTRO",   "PLACA",          "DTADESAO",    "MARCA",        "MODELO",       "DTSAIDA",
                                       "CHASSIS", "COR",   "VALORVEICULO", "QTEMENSALIDADE", "VALORADESAO", "TIPOAGREGADO", "VALORAGREGADO"};
        // Columns outside the table are ignored, which keeps m_ordem limited to the names listed
        // above.
        if (coluna < 0 || coluna >= int(std::size(campos))) return;
        m_ordem = QString::fromLatin1(campos[coluna]);
        // m_ordem has to be set first, since filtra passes it to the query.
        ExecutaAcao([this] { filtra(); });
        // Each heading gets a fresh copy of the header's font, so the underline leaves the
        // previous column and marks only the current one. Headings are bold after the first click.
        for (int c = 0; c < dbgAdesao->columnCount(); ++c) {
            QFont fonte = dbgAdesao->horizontalHeader()->font();
            fonte.setBold(true);
            fonte.setUnderline(QLatin1String(campos[c]) == m_ordem);
            if (QTableWidgetItem* t = dbgAdesao->horizontalHeaderItem(c)) t->setFont(fonte);
        }
    });
    connect(btnImprimir, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            // Refreshes the grid so that the screen shows the same filters as the printout. The
            // rows are then read again, because filtra returns nothing. With no rows, the grid is
            // left empty and the notice appears.
            filtra();
            const QList<LinhaAdesao> linhas =
                Adesoes(dtInicial->date(), dtFinal->date(), FiltroAdesao(cbFiltro->currentIndex()), cbGrupo->currentData().toInt(), m_ordem);
            if (linhas.isEmpty()) {
                Dialogos::MostraAviso(QStringLiteral("Não há dados selecionados!"));
                return;
            }
            Relatorio::Saida::previa(RelatorioAdesoes(linhas, dtInicial->date(), dtFinal->date(), cbFiltro->currentText()), windowTitle());
        });
    });
}

// Reads the adhesions for the current controls and order, and rewrites the grid. It also serves
// the heading clicks and the print button, so they pick up changed filters without a click on
// Filtrar.
void TformCopRelAdesao::filtra()
{
    const QList<LinhaAdesao> linhas =
        Adesoes(dtInicial->date(), dtFinal->date(), FiltroAdesao(cbFiltro->currentIndex()), cbGrupo->currentData().toInt(), m_ordem);
    // Shrinks or grows the grid to the new result, so rows of a longer earlier list do not remain.
    // An empty result leaves just the headings.
    dbgAdesao->setRowCount(int(linhas.size()));
    auto valor = [](const Currency& c) { return c.formatado(2, true); };
    // An invalid date becomes a blank cell, as for a vehicle with no exit date.
    auto data = [](const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); };
    for (int i = 0; i < linhas.size(); ++i) {
        const LinhaAdesao& l = linhas[i];
        // The texts must keep the order of the grid's headings, from the member's code to the
        // added value.
        const QStringList t = {QString::number(l.codCf), l.proprietario, data(l.inscricao), l.placa, data(l.adesao), l.marca, l.modelo,
                               data(l.saida), l.chassi, l.cor, valor(l.valorVeiculo), l.qtMensalidade.formatado(0, false), valor(l.valorAdesao),
                               l.tipoAgregado, valor(l.valorAgregado)};
        for (int c = 0; c < t.size(); ++c) dbgAdesao->setItem(i, c, new QTableWidgetItem(t[c]));
    }
}
