/*
 * Dialog that lists what is waiting to be invoiced and turns the selected row into an invoice. The
 * parameter VE_EXIBIR_MEDICAO, read once in the constructor, chooses between the queue of notes
 * and the measurements not yet invoiced, and that choice decides the query, the columns and the
 * data handed on. abre reloads the grid on opening, after a removal and when a row proves to be
 * invoiced already. A successful run leaves the result in NotaCriada and closes the dialog as
 * accepted.
 */
#include "fiscal/invoices/formEstoqueFaturamento.h"

#include "fiscal/invoices/CapturaOS.h"
#include "fiscal/invoices/FilaFaturamento.h"
#include "fiscal/invoices/formNotaFiscalBusca.h"
#include "framework/GravacaoDados.h"
#include "framework/Parametros.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The queue's notes read from the queue (an inner join let the engine walk every note of the view
// first); notes deleted meanwhile are left out.
const QString SqlFila = QStringLiteral(
    "SELECT M.ID_MOVIMENTO, M.NUMERO, M.DTEMISSAO, M.DTFECHAMENTO, M.NOME, M.NOMEFANTASIA, M.VENDEDOR, M.VALORNOTA, "
    "COALESCE(M.ID_CLIFOR, 0) AS ID_CLIFOR FROM ENS_FATURAMENTO F LEFT JOIN VW_NOTAFISCAL M ON M.ID_MOVIMENTO = F.ID_MOVIMENTO "
    "WHERE M.ID_MOVIMENTO IS NOT NULL ORDER BY M.NUMERO");
// Sums the measurements that have no invoice yet (ID_MOVIMENTONF is null) by movement and type, so
// one movement can appear in several rows. ID_CLIFOR and the raw TIPO are not shown in the grid,
// but btnFaturarClick reads them from the selected row.
const QString SqlMedicao = QStringLiteral(
    "SELECT M.NUMERO, D.ID_MOVIMENTO, COALESCE(M.ID_CLIFOR, 0) AS ID_CLIFOR, C.NOME, D.TIPO, SUM(D.VALOR) AS MEDICAO, "
    "CAST(CASE D.TIPO WHEN 'S' THEN 'SERVIÇOS' ELSE 'PRODUTOS' END AS VARCHAR(20)) AS TIPO2 "
    "FROM ENS_MOVIMENTO_MEDICAO D JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = D.ID_MOVIMENTO "
    "LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR WHERE D.ID_MOVIMENTONF IS NULL "
    "GROUP BY M.NUMERO, D.ID_MOVIMENTO, M.ID_CLIFOR, C.NOME, D.TIPO ORDER BY M.NUMERO");

} // namespace

TformEstoqueFaturamento::TformEstoqueFaturamento(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formEstoqueFaturamento"));
    setWindowTitle(QStringLiteral("Faturamento"));
    // Must be set before the data set is created, because it selects the SQL, and abre and
    // btnFaturarClick later rely on the same value to know which fields exist.
    m_medicao = PegaParametro(QStringLiteral("VE_EXIBIR_MEDICAO")).Ligado();
    cdsFaturamento = NovoDataSet(this, m_medicao ? SqlMedicao : SqlFila, QStringLiteral("cdsFaturamento"));
    dbgFaturamento = new DBGrid(this);
    dbgFaturamento->setObjectName(QStringLiteral("dbgFaturamento"));
    dbgFaturamento->setDataSet(cdsFaturamento);
    btnFaturar = new QPushButton(QStringLiteral("&Faturar"), this);
    btnFaturar->setObjectName(QStringLiteral("btnFaturar"));
    sbExcluir = new QPushButton(QStringLiteral("E&xcluir"), this);
    sbExcluir->setObjectName(QStringLiteral("sbExcluir"));
    btnVisualizar = new QPushButton(QStringLiteral("&Visualizar"), this);
    btnVisualizar->setObjectName(QStringLiteral("btnVisualizar"));
    // Viewing depends on a hook that may be unset. It is tested here once, so a hook installed
    // while the dialog is open does not enable the button.
    btnVisualizar->setEnabled(static_cast<bool>(FilaFaturamento::VisualizaVenda));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnFaturar);
    botoes->addWidget(sbExcluir);
    botoes->addWidget(btnVisualizar);
    botoes->addStretch();
    auto* l = new QVBoxLayout(this);
    l->addWidget(dbgFaturamento, 1);
    l->addLayout(botoes);
    resize(m_medicao ? 700 : 900, 420);
    connect(btnFaturar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnFaturarClick(); }); });
    connect(sbExcluir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { sbExcluirClick(); }); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnVisualizarClick(); }); });
    connect(dbgFaturamento, &QAbstractItemView::doubleClicked, this, [this] {
        // A double click on the grid does not pass through the button, so its enabled state has to
        // be checked here.
        if (btnVisualizar->isEnabled()) ExecutaAcao([this] { btnVisualizarClick(); });
    });
    abre();
}

// The body runs before Qt destroys the child widgets, so the data set is closed while the grid
// attached to it still exists.
TformEstoqueFaturamento::~TformEstoqueFaturamento() { cdsFaturamento->Close(); }

// Reruns the query and then sets up titles, columns and the name width again. The field names in
// the two lists must exist in the matching SQL, since each is looked up after opening.
void TformEstoqueFaturamento::abre()
{
    cdsFaturamento->Close();
    cdsFaturamento->Open();
    const struct {
        const char* campo;
        const char* titulo;
    } fila[] = {{"NUMERO", "Número"},         {"DTEMISSAO", "Emissão"},       {"DTFECHAMENTO", "Fecham."},
                {"ID_CLIFOR", "Cód.Cli."},    {"NOME", "Nome/Razão Social"}, {"NOMEFANTASIA", "Nome Fantasia"},
                {"VALORNOTA", "Valor da Nota"}, {"VENDEDOR", "Vendedor"},     {"ID_MOVIMENTO", "ID Movto"}},
      medicao[] = {{"NUMERO", "Número"}, {"NOME", "Nome/Razão Social"}, {"TIPO2", "Tipo de OS"}, {"MEDICAO", "Valor à faturar"}};
    QStringList campos;
    // Generic because the two lists are arrays of different lengths. It fills campos in display
    // order and sets the titles in the same pass, so it has to run before defineColunas.
    auto define = [&](const auto& lista) {
        for (const auto& c : lista) {
            campos << QLatin1String(c.campo);
            cdsFaturamento->FieldByName(QLatin1String(c.campo)).setDisplayLabel(QString::fromUtf8(c.titulo));
        }
    };
    if (m_medicao) define(medicao);
    else define(fila);
    dbgFaturamento->modelo()->defineColunas(campos);
    dbgFaturamento->defineLargura(QStringLiteral("NOME"), m_medicao ? 300 : 250);
}

// Asks for confirmation, copies the selected row into a Linha and hands it to
// FilaFaturamento::Fatura. The dialog closes only if that call succeeds.
void TformEstoqueFaturamento::btnFaturarClick()
{
    if (!cdsFaturamento->Active() || cdsFaturamento->IsEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Confirma faturamento da nota selecionada?"))) return;
    FilaFaturamento::Linha linha;
    linha.idMovimento = int(cdsFaturamento->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
    linha.idCliFor = int(cdsFaturamento->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger());
    linha.numero = cdsFaturamento->FieldByName(QStringLiteral("NUMERO")).AsString().trimmed();
    // TIPO and MEDICAO are columns of the measurement query only, so they are read in that mode
    // alone.
    if (m_medicao) {
        linha.tipo = cdsFaturamento->FieldByName(QStringLiteral("TIPO")).AsString().trimmed();
        linha.medicao = cdsFaturamento->FieldByName(QStringLiteral("MEDICAO")).AsCurrency();
    }
    // Both queries turn a missing customer into 0. This only informs the user, and invoicing goes
    // on without a registered customer.
    if (linha.idCliFor == 0)
        Dialogos::Mensagem(QStringLiteral("Cliente não possui cadastro. Deverá ser incluído na NF!"));
    try {
        NotaCriada = FilaFaturamento::Fatura(linha, m_medicao);
        // The invoice window captures the sale's goods into the new invoice.
        if (!m_medicao) CapturaOS::NumeroFila() = linha.numero;
    } catch (const FilaFaturamento::JaFaturada& e) {
        // The list on screen was out of date, so it is reloaded and the dialog stays open for
        // another choice. Exceptions of other types are not handled here and leave the method
        // before accept().
        Dialogos::MostraAviso(QString::fromUtf8(e.what()));
        abre();
        return;
    }
    accept();
}

void TformEstoqueFaturamento::sbExcluirClick()
{
    if (!cdsFaturamento->Active() || cdsFaturamento->IsEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Confirma Exclusão da Nota Selecionada do Lote de Faturamento?"))) return;
    // Identifies the entry by its movement ID. The reload afterwards brings the grid back in line
    // with the database.
    FilaFaturamento::Exclui(int(cdsFaturamento->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger()));
    abre();
}

void TformEstoqueFaturamento::btnVisualizarClick()
{
    // Tests the hook again, so the method does not depend on the button having been disabled.
    if (!FilaFaturamento::VisualizaVenda || !cdsFaturamento->Active() || cdsFaturamento->IsEmpty()) return;
    const int id = int(cdsFaturamento->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
    // A true result from the viewer continues straight into invoicing, where the user is still
    // asked to confirm. btnFaturarClick reads the data set's current row again rather than
    // receiving this ID.
    if (FilaFaturamento::VisualizaVenda(this, id)) btnFaturarClick();
}
