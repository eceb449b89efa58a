/*
 * Lists the open pre-sales in a grid and converts the current one into a sale shown on the main
 * sale screen. The constructor ties a DataSet to the grid and AbreLista fills it; the button then
 * passes the current record's id to ConvertePreVenda inside Gravando. The result is copied
 * straight into the widgets of the TformPrincipal received by reference, so that screen must
 * outlive this dialog.
 */
#include "pos/formPreVenda.h"

#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "pos/Gravando.h"
#include "pos/formPrincipal.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Ecf {

TformPreVenda::TformPreVenda(TformPrincipal& tela, QWidget* parent) : QDialog(parent), m_tela(tela)
{
    setObjectName(QStringLiteral("formPreVenda"));
    setWindowTitle(QStringLiteral("Pré Venda"));
    resize(980, 520);
    auto* raiz = new QVBoxLayout(this);
    auto* grupo = new QGroupBox(QStringLiteral(" Selecione uma venda "), this);
    auto* lGrupo = new QVBoxLayout(grupo);
    gbGridPreVendasF7 = new DBGrid(grupo);
    gbGridPreVendasF7->setObjectName(QStringLiteral("gbGridPreVendasF7"));
    gbGridPreVendasF7->setSelectionBehavior(QAbstractItemView::SelectRows);
    gbGridPreVendasF7->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gbGridPreVendasF7->horizontalHeader()->setStretchLastSection(true);
    lGrupo->addWidget(gbGridPreVendasF7);
    raiz->addWidget(grupo, 1);
    btnConfirmarNFCe = new QPushButton(QStringLiteral("Emitir NFCe"), this);
    btnConfirmarNFCe->setObjectName(QStringLiteral("btnConfirmarNFCe"));
    btnConfirmarNFCe->setAutoDefault(false);
    raiz->addWidget(btnConfirmarNFCe);

    // A note is listed only while STATUS and ID_MOVIMENTO_CF are both null. The inner joins also
    // leave out a note whose customer, note type or seller has no matching row. Notes of the same
    // date are ordered by the higher ID_MOVIMENTO first.
    cdsVendasF7 = new DataSet(
        dmSYS->SQLConn,
        QStringLiteral("SELECT M.ID_MOVIMENTO, M.ID_CLIFOR, V.NOME, M.NUMERO, M.DTEMISSAO, M.VALORNOTA, M.COMPRADOR, "
                       "T.NOME AS LANCAMENTO, F.APELIDO, M.ID_USRVENDEDOR, M.VALORMERCADORIAS, M.VALORDESCONTO "
                       "FROM ENS_MOVIMENTO M "
                       "INNER JOIN VW_CLIFORENDERECO V ON M.ID_CLIFOR = V.ID_CLIFOR "
                       "INNER JOIN GER_TIPONOTA T ON M.CODTIPONOTA = T.CODTIPONOTA "
                       "INNER JOIN USR_FUNCIONARIO F ON M.ID_USRVENDEDOR = F.ID_FUNCIONARIO "
                       "WHERE M.STATUS IS NULL AND M.ID_MOVIMENTO_CF IS NULL AND M.TIPO = '3' "
                       "ORDER BY M.DTEMISSAO DESC, M.ID_MOVIMENTO DESC"),
        this);
    cdsVendasF7->setObjectName(QStringLiteral("cdsVendasF7"));
    struct Coluna {
        const char* campo;
        TipoCampo tipo;
        const char* titulo;
    };
    // One table drives both the dataset's fields and the grid's columns, so reordering the entries
    // reorders the screen. ID_MOVIMENTO has to remain among them or be defined elsewhere, because
    // the conversion reads it by name.
    static const Coluna colunas[] = {
        {"NUMERO", TipoCampo::Texto, "Número"},           {"DTEMISSAO", TipoCampo::Data, "Emissão"},
        {"NOME", TipoCampo::Texto, "Nome/Razão Social"},  {"VALORMERCADORIAS", TipoCampo::Moeda, "Vl.Mercadorias"},
        {"VALORDESCONTO", TipoCampo::Moeda, "Desconto"},  {"VALORNOTA", TipoCampo::Moeda, "Vl.Nota"},
        {"COMPRADOR", TipoCampo::Texto, "Comprador"},     {"LANCAMENTO", TipoCampo::Texto, "Lançamento"},
        {"APELIDO", TipoCampo::Texto, "Vendedor"},        {"ID_MOVIMENTO", TipoCampo::Inteiro, "Id"}};
    QStringList campos;
    for (const Coluna& c : colunas) {
        Campo& f = cdsVendasF7->adicionaCampo(QLatin1String(c.campo), c.tipo);
        f.setDisplayLabel(QString::fromUtf8(c.titulo));
        if (c.tipo == TipoCampo::Moeda) f.setDisplayFormat(QStringLiteral("#,##0.00"));
        campos << QLatin1String(c.campo);
    }
    gbGridPreVendasF7->setDataSet(cdsVendasF7);
    gbGridPreVendasF7->modelo()->defineColunas(campos);
    connect(btnConfirmarNFCe, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmarNFCeClick(); }); });
    // Runs last, once the fields are defined and the grid is attached. Should the list fail to
    // open, the Active() test in btnConfirmarNFCeClick keeps the button from reading a closed
    // dataset.
    ExecutaAcao([this] { AbreLista(); });
}

// This body runs before Qt deletes the child objects, so the grid lets go of the dataset while
// both still exist.
TformPreVenda::~TformPreVenda() { gbGridPreVendasF7->setDataSet(nullptr); }

void TformPreVenda::AbreLista()
{
    // Closing first lets the same method serve for the first reading and for a later refresh.
    cdsVendasF7->Close();
    cdsVendasF7->Open();
    gbGridPreVendasF7->resizeColumnsToContents();
}

void TformPreVenda::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TformPreVenda::btnConfirmarNFCeClick()
{
    // No pre-sale chosen: nothing is converted (no empty sale is created).
    if (!cdsVendasF7->Active() || cdsVendasF7->IsEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Nenhuma pré-venda selecionada."));
        return;
    }
    const int idPreVenda = int(cdsVendasF7->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
    // The sale screen is touched only after Gravando returns. If the conversion throws, the
    // labels, the total and the item list keep what they had.
    const Conversao c = Gravando([&] { return ConvertePreVenda(idPreVenda); });
    m_tela.lblID_MOVIMENTO->setText(QString::number(c.venda.idMovimento));
    m_tela.lblID_CLIFOR->setText(QString::number(c.idCliFor));
    m_tela.lblNomeCliente->setText(c.nomeCliente);
    // A number other than "0" here makes FinalizaVenda skip FechaValoresVenda for this sale.
    m_tela.lblPrevenda->setText(c.numeroPreVenda);
    m_tela.editDesconto->setText(FormataFloat(QString(), c.valorDesconto));
    // RecarregaItens takes the sale's id from lblID_MOVIMENTO, so that label has to be set first.
    m_tela.RecarregaItens();
    m_tela.MostraTotalCupom(c.valorNota);
    m_tela.LimpaEntrada();
    m_tela.btnCancelarCupom->setEnabled(true);
    accept();
}

} // namespace Ecf
