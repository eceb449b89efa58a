/*
 * Lists a sale note's goods and services with their sale and cost prices, lets one cost be
 * corrected, and shows the note's profit in a second dialog. Two datasets bound to the note's id
 * feed two read-only grids, and the tab in front decides which of them the actions work on. A
 * correction runs in two steps: the first copies the current cost into a hidden box and shows it,
 * the second sends the typed value to the sales rules. When it is accepted both lists are read
 * again, so markup and totals come from the database and not from arithmetic on the screen.
 */
#include "sales/formVendaCustos.h"

#include "framework/dmSYS.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/ComponentesVenda.h"
#include "sales/CustosVenda.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

// Builds both tabs, the hidden box of the new cost and the button row, then loads the data. The
// queries are only prepared here; abre() gives them the note's id and opens them, so it must come
// last, when the datasets and grids it works on exist.
TformVendaCustos::TformVendaCustos(QWidget* owner, int idMovimento) : QDialog(owner), m_idMovimento(idMovimento)
{
    setObjectName(QStringLiteral("formVendaCustos"));
    setWindowTitle(QStringLiteral("Custos por Mercadoria"));
    resize(900, 460);
    auto* raiz = new QVBoxLayout(this);
    raiz->addWidget(new QLabel(QStringLiteral("O preço de venda mostrado é o preço líquido (com os descontos)."), this));
    pcCustos = Nomeado(new QTabWidget(this), "pcCustos");
    // A loose item's own description in ENS_MERCADORIAAVULSA wins over the register's. Markup is
    // the unit sale price over the unit cost: 15.00 against 10.00 gives (15 / 10 - 1) * 100 =
    // 50.00. The CASE has no ELSE, so a line with null or zero cost gets a null markup and the
    // division by zero is avoided.
    m_itens = new DataSet(dmSYS->SQLConn,
                          QStringLiteral("SELECT I.ID_ITENSMOVIMENTO, I.ID_MERCADORIA AS CODIGOMERCADORIA, CP.CODIGO AS CODIGO_PADRAO, "
                                         "COALESCE(A.DESCRICAO, M.DESCRICAO) AS MERCADORIA, I.QUANTIDADE, I.VALORMERCADORIA AS PRECOLIQUIDO, "
                                         "I.VALORCUSTO, I.VALORTOTAL AS PRECOTOTAL, CASE WHEN COALESCE(I.VALORCUSTO, 0) > 0 THEN "
                                         "CAST((I.VALORMERCADORIA / I.VALORCUSTO - 1) * 100 AS NUMERIC(15,2)) END AS MARKUP "
                                         "FROM ENS_ITENSMOVIMENTO I LEFT JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = I.ID_MERCADORIA "
                                         "LEFT JOIN EST_CODIGOMERCADORIA CP ON CP.ID_MERCADORIA = I.ID_MERCADORIA "
                                         "AND CP.CODTIPOCODIGOMERCADORIA = (SELECT T.CODTIPO FROM VW_EST_TIPO_CODIGO_PADRAO T) "
                                         "LEFT JOIN ENS_MERCADORIAAVULSA A ON A.ID_ITENSMOVIMENTO = I.ID_ITENSMOVIMENTO "
                                         "WHERE I.ID_MOVIMENTO = :ID ORDER BY I.ID_ITENSMOVIMENTO"),
                          this);
    // TIPO is turned into a text here, and btnAlterarClick() tests the first letter of that text,
    // so rewording these names changes which services can be corrected. The total takes the
    // discount once for the line, not per unit: 2 at 100.00 with a discount of 15.00 gives 185.00.
    m_servicos = new DataSet(dmSYS->SQLConn,
                             QStringLiteral("SELECT L.ID_SERVICOSOS, L.CODENSSERVICO AS CODIGOSERVICO, COALESCE(A.NOME, S.NOME) AS DESCRICAO, "
                                            "L.QUANTIDADE, L.VALOR, L.DESCONTO, L.PRECOCUSTO, CASE L.TIPO WHEN 'X' THEN 'Externo' "
                                            "WHEN 'S' THEN 'Interno S/C' WHEN 'R' THEN 'Rateado' ELSE 'Interno' END AS TIPOSERVICO, "
                                            "CAST(L.VALOR * L.QUANTIDADE - COALESCE(L.DESCONTO, 0) AS NUMERIC(15,2)) AS VALORTOTAL "
                                            "FROM ENS_SERVICOSOS L LEFT JOIN ENS_SERVICO S ON S.CODENSSERVICO = L.CODENSSERVICO "
                                            "LEFT JOIN ENS_SERVICOAVULSO A ON A.ID_SERVICOSOS = L.ID_SERVICOSOS "
                                            "WHERE L.ID_MOVIMENTO = :ID ORDER BY L.ID_SERVICOSOS"),
                             this);
    dbgProdutos = Nomeado(new DBGrid, "dbgProdutos");
    dbgProdutos->setDataSet(m_itens);
    dbgServ = Nomeado(new DBGrid, "dbgServ");
    dbgServ->setDataSet(m_servicos);
    // The grids stay read-only because a cost is changed through the box below them, where the
    // sales rules can refuse it. A double click on a row does the same as the "Alterar" button.
    for (DBGrid* g : {dbgProdutos, dbgServ}) {
        g->modelo()->setSomenteLeitura(true);
        connect(g, &QAbstractItemView::doubleClicked, this, [this] { ExecutaAcao([this] { btnAlterarClick(); }); });
    }
    pcCustos->addTab(dbgProdutos, QStringLiteral("Mercadoria"));
    pcCustos->addTab(dbgServ, QStringLiteral("Serviço"));
    raiz->addWidget(pcCustos, 1);

    gbAlteraCusto = Nomeado(new QGroupBox(QStringLiteral("Alterar preço de custo"), this), "gbAlteraCusto");
    auto* gl = new QHBoxLayout(gbAlteraCusto);
    ePrecoCusto = Nomeado(new QLineEdit(gbAlteraCusto), "ePrecoCusto");
    auto* rotulo = new QLabel(QStringLiteral("Preço Custo"), gbAlteraCusto);
    rotulo->setBuddy(ePrecoCusto);
    btnConfirmaNovoPreco = BotaoVenda(gbAlteraCusto, "btnConfirmaNovoPreco", QStringLiteral("Confirmar"));
    btnCancelaNovoPreco = BotaoVenda(gbAlteraCusto, "btnCancelaNovoPreco", QStringLiteral("Cancelar"));
    gl->addWidget(rotulo);
    gl->addWidget(ePrecoCusto);
    gl->addWidget(btnConfirmaNovoPreco);
    gl->addWidget(btnCancelaNovoPreco);
    // Hidden until a change is asked for and accepted by btnAlterarClick(); a confirmed or
    // cancelled change hides it again.
    gbAlteraCusto->setVisible(false);
    raiz->addWidget(gbAlteraCusto);

    auto* b = new QHBoxLayout;
    btnAlterar = BotaoVenda(this, "btnAlterar", QStringLiteral("Alterar"));
    btnAlterar->setToolTip(QStringLiteral("Alterar custo"));
    btnLucro = BotaoVenda(this, "btnLucro", QStringLiteral("&Lucro"));
    btnFechar = BotaoVenda(this, "btnFechar", QStringLiteral("&Fechar"));
    b->addWidget(btnAlterar);
    b->addWidget(btnLucro);
    b->addStretch();
    b->addWidget(btnFechar);
    raiz->addLayout(b);
    EnterComoTab(this);
    connect(btnAlterar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAlterarClick(); }); });
    connect(btnConfirmaNovoPreco, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConfirmaNovoPrecoClick(); }); });
    connect(btnCancelaNovoPreco, &QPushButton::clicked, this, [this] { gbAlteraCusto->setVisible(false); });
    // The profit dialog is a local object that computes its figures when built, so each click
    // shows the note with the costs stored by then.
    connect(btnLucro, &QPushButton::clicked, this, [this] {
        TformVendaCustosTotal lucro(this, m_idMovimento);
        Dialogos::Modal(lucro);
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    abre();
}

// Reads both lists again from the database. It serves the first load and the refresh after a cost
// change, which is why each dataset is closed before its parameter is set and it is opened again.
void TformVendaCustos::abre()
{
    for (DataSet* ds : {m_itens, m_servicos}) {
        ds->Close();
        ds->setParametro(QStringLiteral("ID"), m_idMovimento);
        ds->Open();
    }
    const char* n = "#,##0.00";
    DefineColunasGrade(dbgProdutos, m_itens,
                       {{"CODIGOMERCADORIA", "Código"}, {"CODIGO_PADRAO", "Referência"}, {"MERCADORIA", "Descrição"}, {"QUANTIDADE", "Qtde", n},
                        {"PRECOLIQUIDO", "P.Unit.Venda", n}, {"VALORCUSTO", "P.Unit.Custo", n}, {"PRECOTOTAL", "Preço Total", n}, {"MARKUP", "Markup", n}});
    DefineColunasGrade(dbgServ, m_servicos,
                       {{"CODIGOSERVICO", "Código"}, {"DESCRICAO", "Descrição"}, {"QUANTIDADE", "Qte", n}, {"VALOR", "Valor", n},
                        {"DESCONTO", "Desconto", n}, {"PRECOCUSTO", "Pr.Custo", n}, {"TIPOSERVICO", "Tipo"}, {"VALORTOTAL", "Vlr.Total", n}});
    // Widths go by position in the column lists above: 2 is MERCADORIA and 1 is DESCRICAO. Adding
    // or moving a column there means changing these indexes too.
    dbgProdutos->setColumnWidth(2, 300);
    dbgServ->setColumnWidth(1, 300);
}

// First step of a correction: checks that the current row may be changed, then offers its present
// cost for editing. Nothing is written here.
void TformVendaCustos::btnAlterarClick()
{
    const bool servico = pcCustos->currentIndex() == 1;
    DataSet* ds = servico ? m_servicos : m_itens;
    if (ds->IsEmpty()) return;
    // Of the texts the query can give, only "Externo" begins with E; "Interno", "Interno S/C" and
    // "Rateado" are refused. Goods lines skip this test.
    if (servico && !ds->FieldByName(QStringLiteral("TIPOSERVICO")).AsString().startsWith(QLatin1Char('E'))) {
        Dialogos::Mensagem(QStringLiteral("Alteração de Pr.Custo somente para serviços externos!"));
        return;
    }
    const Currency atual = ds->FieldByName(servico ? QStringLiteral("PRECOCUSTO") : QStringLiteral("VALORCUSTO")).AsCurrency();
    // The format shows at least two decimals and up to four, so 12.5 appears with two and 12.3456
    // keeps its four. The text is then selected, so typing replaces it.
    ePrecoCusto->setText(FormataFloat(QStringLiteral("#0.00##"), atual));
    gbAlteraCusto->setVisible(true);
    ePrecoCusto->setFocus();
    ePrecoCusto->selectAll();
}

// Second step: sends the new cost to the sales rules and reloads the lists when they accept it.
void TformVendaCustos::btnConfirmaNovoPrecoClick()
{
    const bool servico = pcCustos->currentIndex() == 1;
    DataSet* ds = servico ? m_servicos : m_itens;
    // The key is taken before the reload because abre() closes the dataset and loses the current
    // row; the same id finds the row again at the end.
    const int id = int(ds->FieldByName(servico ? QStringLiteral("ID_SERVICOSOS") : QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger());
    const Currency custo = Currency::deTextoOuZero(ePrecoCusto->text());
    const RecusaVenda r = servico ? AlteraCustoServico(id, custo) : AlteraCustoItem(id, custo);
    // An empty message means the change was accepted. On a refusal the box stays open with the
    // typed value, and the lists are not reloaded.
    if (!r.mensagem.isEmpty()) return MostraRecusa(r);
    gbAlteraCusto->setVisible(false);
    abre();
    ds->Locate(servico ? QStringLiteral("ID_SERVICOSOS") : QStringLiteral("ID_ITENSMOVIMENTO"), id);
}

// --- "Lucro na Nota" ------------------------------------------------------------------------------

TformVendaCustosTotal::TformVendaCustosTotal(QWidget* owner, int idMovimento) : QDialog(owner)
{
    setObjectName(QStringLiteral("formVendaCustosTotal"));
    setWindowTitle(QStringLiteral("Lucro na Nota"));
    // The figures are computed once, before any label is made; the rest of the constructor only
    // lays them out.
    const LucroNota l = CalculaLucroNota(idMovimento);
    auto* raiz = new QVBoxLayout(this);
    auto* total = new QFormLayout;
    auto moeda = [](Currency v) { return FormataFloat(QStringLiteral("#,##0.00"), v); };
    auto perc = [](double p) { return FormataFloat(QStringLiteral("#,##0.00"), p) + QLatin1Char('%'); };
    // Names the label after its figure, which is how valor() finds it later. Two figures with the
    // same name would make that lookup ambiguous.
    auto rotulo = [this](const char* nome, const QString& texto) {
        auto* r = Nomeado(new QLabel(texto, this), nome);
        r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return r;
    };
    total->addRow(QStringLiteral("Total Geral"), rotulo("TOTALVENDA", moeda(l.totalVenda)));
    raiz->addLayout(total);
    auto* g = new QGridLayout;
    const QString impMerc = QStringLiteral("(-)Impostos (") + FormataFloat(QStringLiteral("0.00"), l.percImpostoMerc) + QStringLiteral("%)");
    const QString impServ = QStringLiteral("(-)Impostos (") + FormataFloat(QStringLiteral("0.00"), l.percImpostoServ) + QStringLiteral("%)");
    // One line of a block. A line without a percentage leaves nomePerc null, and then no third
    // label is created for it.
    struct Linha {
        QString titulo;
        const char* nome;
        Currency valor;
        const char* nomePerc = nullptr;
        double perc = 0;
    };
    const QList<Linha> merc{{QStringLiteral("Total Mercadoria"), "VENDAMERC", l.vendaMerc},
                            {QStringLiteral("(-)Custo Mercadoria"), "CUSTOMERC", l.custoMerc},
                            {QStringLiteral("(-)Comissão"), "COMISSAOMERC", l.comissaoMerc},
                            {QStringLiteral("(=)Lucro Bruto"), "LUCROB_MERC", l.lucroBMerc, "PLUCROB_MERC", l.pLucroBMerc},
                            {impMerc, "IMPOSTO_MERC", l.impostoMerc},
                            {QStringLiteral("(=)Lucro Líq.Merc."), "LUCROL_MERC", l.lucroLMerc, "PLUCROL_MERC", l.pLucroLMerc}};
    const QList<Linha> serv{{QStringLiteral("Total Serviços"), "VENDASERV", l.vendaServ},
                            {QStringLiteral("(+)Serv.Externo"), "SERVICOEXTERNO", l.servicoExterno},
                            {QStringLiteral("(-)Custo Serv.Terc"), "CUSTO_SERV", l.custoServ},
                            {QStringLiteral("(-)Mat.Consumo"), "MAT_CONSUMO", l.matConsumo},
                            {QStringLiteral("(-)Comissão"), "COMISSAOSERV", l.comissaoServ},
                            {QStringLiteral("(=)Lucro Bruto"), "LUCROB_SERV", l.lucroBServ, "PLUCROB_SERV", l.pLucroBServ},
                            {impServ, "IMPOSTO_SERV", l.impostoServ},
                            {QStringLiteral("(=)Lucro Líq.Serv."), "LUCROL_SERV", l.lucroLServ, "PLUCROL_SERV", l.pLucroLServ}};
    const QList<Linha> tot{{QStringLiteral("(-)Custo Total"), "TOTALCUSTO", l.totalCusto},
                           {QStringLiteral("(-)Total Comissão"), "COMISSAO", l.comissao},
                           {QStringLiteral("(-)Total de Impostos"), "IMPOSTO", l.imposto},
                           {QStringLiteral("(=)Lucro Bruto Total"), "LUCRO1", l.lucro1, "PLUCRO1", l.pLucro1},
                           {QStringLiteral("(=)Lucro Líq.Total"), "LUCRO2", l.lucro2, "PLUCRO2", l.pLucro2}};
    // The three blocks stand side by side at grid columns 0, 4 and 8. Each uses up to three
    // columns for title, value and percentage, and the fourth stays empty as a gap.
    int coluna = 0;
    for (const auto* bloco : {&merc, &serv, &tot}) {
        int r = 0;
        for (const Linha& x : *bloco) {
            g->addWidget(new QLabel(x.titulo, this), r, coluna);
            g->addWidget(rotulo(x.nome, moeda(x.valor)), r, coluna + 1);
            if (x.nomePerc) g->addWidget(rotulo(x.nomePerc, perc(x.perc)), r, coluna + 2);
            ++r;
        }
        coluna += 4;
    }
    raiz->addLayout(g);
    auto* fechar = BotaoVenda(this, "btnFechar", QStringLiteral("&Fechar"));
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);
    raiz->addWidget(fechar, 0, Qt::AlignRight);
}

// Finds the label by its object name among the dialog's children; an unknown name gives null, so
// the caller must check before using the result.
QLabel* TformVendaCustosTotal::valor(const QString& campo) const { return findChild<QLabel*>(campo); }
