// The goods lines of the sale note window: the line list and its commands, the grouped list with
// its kit menu (group goods of the note into a kit, show or hide the kits' components, dissolve a
// kit, take goods in or back as a kit's components, the total weight), its order and colours; the
// line list's menu (the seller or the grade of one line).
#include "sales/formVendaItens.h"
#include "sales/formVendaCadastro.h"

#include "framework/Acesso.h"
#include "framework/Grade.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formgeUsuarioEscolhe.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/ComponentesVenda.h"
#include "sales/RegrasVenda.h"
#include "sales/Requisicao.h"
#include "sales/GanchosVenda.h"
#include "sales/formVendaAgrupaKit.h"
#include "sales/formVendaCustos.h"
#include "sales/formVendaEscolhePreco.h"
#include "sales/formVendaProdutos.h"
#include "sales/formVendaRequisitar.h"
#include "sales/formVendaTotais.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmENS.h"
#include "stock/formEstoqueMercadoria.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The grouped list's rows: kit rows in navy, the selected cell white on the highlight.
class CoresDoAgrupado : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcao, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(opcao, i);
        opcao->palette.setColor(QPalette::HighlightedText, Qt::white);
        DataSet* ds = dmENS->cdsItensAgrupado;
        Campo* kit = ds->FindField(QStringLiteral("KIT"));
        if (!kit || i.row() >= ds->linhasLidas()) return;
        int campo = 0;
        while (campo < ds->FieldCount() && &ds->Fields(campo) != kit) ++campo;
        if (ds->valorNaLinha(i.row(), campo).toString().trimmed() == QLatin1String("S"))
            opcao->palette.setColor(QPalette::Text, QColor(0, 0, 128));
    }
};

// The fields of a line order that the dataset sorts as the database does: the entry order, the
// product number and the standard code (binary collation). The descriptions sort without case and
// accents, which only the database knows: none then.
QStringList camposOrdemItens(const QString& ordem)
{
    QString t = ordem.trimmed();
    if (!t.startsWith(QLatin1String("ORDER BY "), Qt::CaseInsensitive)) return {};
    QStringList campos;
    for (QString c : t.mid(9).split(QLatin1Char(','))) {
        c = c.trimmed().toUpper();
        if (c == QLatin1String("CP.CODIGO")) c = QStringLiteral("CODIGO_PADRAO");
        if (c != QLatin1String("ID_ITENSMOVIMENTO") && c != QLatin1String("CODIGOMERCADORIA") && c != QLatin1String("CODIGO_PADRAO"))
            return {};
        campos << c;
    }
    return campos;
}

} // namespace

TgbItensNota::TgbItensNota(QWidget* dono, TformVendaCadastro* janela) : QGroupBox(dono), m_janela(janela)
{
    const bool orcamento = janela->nota().modo() == ModoNota::Orcamento;
    setTitle(orcamento ? QStringLiteral(" Ítens do Orçamento") : QStringLiteral(" Ítens da Nota"));
    setObjectName(QStringLiteral("gbItens"));
    QWidget* grupo = this;
    auto* gl = new QVBoxLayout(grupo);
    dbgProdutos = new DBGrid(grupo);
    dbgProdutos->setObjectName(QStringLiteral("dbgProdutos"));
    dbgProdutos->setDataSet(dmENS->cdsItensVenda);
    dbgProdutos->modelo()->setSomenteLeitura(true);
    gl->addWidget(dbgProdutos, 1);
    dbgAgrupado = new DBGrid(grupo);
    dbgAgrupado->setObjectName(QStringLiteral("dbgAgrupado"));
    dbgAgrupado->setDataSet(dmENS->cdsItensAgrupado);
    dbgAgrupado->modelo()->setSomenteLeitura(true);
    dbgAgrupado->installEventFilter(janela);
    dbgAgrupado->setVisible(false);
    gl->addWidget(dbgAgrupado, 1);
    auto* rodape = new QHBoxLayout;
    sbGridInsereProd = BotaoNota(grupo, "sbGridInsereProd", QStringLiteral("Incluir (I)"), QStringLiteral("Incluir Mercadoria"));
    sbGridAlteraProd = BotaoNota(grupo, "sbGridAlteraProd", QStringLiteral("Alterar (A)"), QStringLiteral("Alterar Mercadoria"));
    sbGridExcluiProd = BotaoNota(grupo, "sbGridExcluiProd", QStringLiteral("Excluir (E)"), QStringLiteral("Excluir Mercadoria"));
    rodape->addWidget(sbGridInsereProd);
    rodape->addWidget(sbGridAlteraProd);
    rodape->addWidget(sbGridExcluiProd);
    btnAgrupar = BotaoNota(grupo, "btnAgrupar", QStringLiteral("A&grupar"));
    rodape->addWidget(btnAgrupar);
    montaMenus();
    // The check-out of the goods, or the consumption summary in the service businesses.
    {
        const QString ramo = PegaRamoAtividade().toUpper();
        const bool servicos = ramo.contains(QStringLiteral("ASSISTENCIA TECNICA")) || ramo.contains(QStringLiteral("OFICINA MECANICA"));
        sbConferencia = BotaoNota(grupo, "sbConferencia", QStringLiteral("Conferência"),
                                  servicos ? QStringLiteral("Visualisar Resumo Mat.Consumo") : QStringLiteral("Conferência"));
        sbConferencia->setVisible(servicos || ramo.contains(QStringLiteral("CONSIGNADA")) || ramo.contains(QStringLiteral("CONFECCAO")));
        rodape->addWidget(sbConferencia);
    }
    sbPrecoCusto = BotaoNota(grupo, "sbPrecoCusto", QStringLiteral("Custos"),
                             janela->nota().modo() == ModoNota::Orcamento ? QStringLiteral("Exibir Custos Orçamento") : QStringLiteral("Exibir Custos"));
    rodape->addWidget(sbPrecoCusto);
    spCadMerc = BotaoNota(grupo, "spCadMerc", QStringLiteral("Cad."), QStringLiteral("Visualisar Cadastro da Mercadoria"));
    spCadMerc->setFixedWidth(44);
    rodape->addWidget(spCadMerc);
    // The hint of the goods button under the mouse.
    lblHintProdutos = new QLabel(grupo);
    lblHintProdutos->setObjectName(QStringLiteral("lblHintProdutos"));
    rodape->addWidget(lblHintProdutos, 1);
    lTotItens = new QLabel(QStringLiteral("Qt.ítens: 0,00"), grupo);
    lTotItens->setObjectName(QStringLiteral("lTotItens"));
    // Room for the largest count, so that a new count does not lay the window out again.
    lTotItens->setFixedSize(lTotItens->fontMetrics().horizontalAdvance(QStringLiteral("Qt.ítens: 9.999.999,99")) + 4,
                            lTotItens->sizeHint().height());
    lTotItens->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    rodape->addWidget(lTotItens);
    gl->addLayout(rodape);
    conecta();
}

void TgbItensNota::conecta()
{
    connect(sbGridInsereProd, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { m_janela->pnLinha->abre(true); }); });
    connect(dbgProdutos, &DBGrid::tituloClicado, this, [this](int coluna) { ExecutaAcao([this, coluna] { tituloClicado(coluna); }); });
    connect(sbGridAlteraProd, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { m_janela->pnLinha->abre(false); }); });
    connect(sbGridExcluiProd, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { excluiLinha(); }); });
    connect(btnAgrupar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { agrupaClicado(); }); });
    connect(dbgAgrupado, &QAbstractItemView::doubleClicked, this, [this] { ExecutaAcao([this] { agrupadoDuploClique(); }); });
    connect(dbgProdutos, &QAbstractItemView::doubleClicked, this, [this] {
        if (m_janela->btnSalvar->isEnabled() && sbGridAlteraProd->isEnabled()) sbGridAlteraProd->click();
    });
    connect(sbConferencia, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (!ganchosVenda().conferencia || m_janela->nota().idMovimento() <= 0) return;
            ganchosVenda().conferencia(m_janela->nota().idMovimento());
            abre();   // the check-out may have stamped lines
        });
    });
    connect(sbPrecoCusto, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (m_janela->linhaAberta() || m_janela->nota().idMovimento() <= 0 || !TemAcesso(sbPrecoCusto, FormularioVenda, QStringLiteral("BOTAO"), sbPrecoCusto->toolTip()))
                return;
            m_janela->EscreveNaNota([this] { AbreFormModal<TformVendaCustos>(m_janela, m_janela->nota().idMovimento()); });
        });
    });
    // The product of the line on the cursor in its register (a right of the costs it shows).
    connect(spCadMerc, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            DataSet* l = dmENS->cdsItensVenda;
            if (m_janela->linhaAberta() || !l->Active() || l->IsEmpty()) return;
            const int id = int(l->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
            if (id <= 0 || !TemAcesso(spCadMerc, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Exibir Custos"))) return;
            {
                TformEstoqueMercadoria cadastro(m_janela);
                cadastro.MercadoriaInicial = id;
                Dialogos::Modal(cadastro);
            }
            abre();
        });
    });
}

// A click on a title of the line grid orders the lines by that column, and the order stays for the
// lines that come (the code table's code for a standard-code column with ES_PREFIXO_SUFIXO); a
// column worked out here, not read, orders the rows shown only.
void TgbItensNota::tituloClicado(int coluna)
{
    DataSet* ds = dmENS->cdsItensVenda;
    const QString campo = dbgProdutos->campoDaColuna(coluna);
    if (m_janela->linhaAberta() || campo.isEmpty() || !ds->Active()) return;
    if (ds->FieldByName(campo).FieldKind() != TipoConteudo::Dados) {
        ds->ordena({campo});
    } else {
        const bool codigoTabela = PegaParametro(QStringLiteral("ES_PREFIXO_SUFIXO")).Ligado() && campo.contains(QStringLiteral("PADRAO"));
        const QString ordem = QStringLiteral("ORDER BY ") + (codigoTabela ? QStringLiteral("CP.CODIGO") : campo) +
                              (campo == QStringLiteral("ID_ITENSMOVIMENTO") ? QString() : QStringLiteral(", ID_ITENSMOVIMENTO"));
        const QString sql = ds->SQL();
        ds->Close();
        ds->setSQL(sql.left(sql.lastIndexOf(QLatin1Char('\n')) + 1) + ordem);
        m_ordemItens = camposOrdemItens(ordem);
        abre();
    }
    DestacaColunaOrdem(dbgProdutos, campo);
}

void TgbItensNota::abre()
{
    // The list's computed columns read their parameters once, not once per line.
    const ParametrosDaOperacao parametros;
    DataSet* ds = dmENS->cdsItensVenda;
    ds->Close();
    ds->setParametro(QStringLiteral("ID"), m_janela->nota().idMovimento() > 0 ? m_janela->nota().idMovimento() : -1);
    filtraPagina(m_janela->TipoItemPagina == QStringLiteral("S"));
    ds->Open();
    aplicaColunas();
    lTotItens->setText(QStringLiteral("Qt.ítens: ") +
                       FormataFloat(QStringLiteral("#0.00"), m_janela->nota().idMovimento() > 0 ? dmENS->qryQte(m_janela->nota().idMovimento()) : 0.0));
    if (dbgAgrupado->isVisible()) abreAgrupado();
}

void TgbItensNota::abreAgrupado()
{
    DataSet* ds = dmENS->cdsItensAgrupado;
    ds->Close();
    ds->setParametro(QStringLiteral("ID"), m_janela->nota().idMovimento() > 0 ? m_janela->nota().idMovimento() : -1);
    ds->Open();
    const struct {
        const char* campo;
        const char* titulo;
    } colunas[] = {{"CODIGOMERCADORIA", "Código"}, {"GRADE", "Grade"}, {"MERCADORIA", "Produto"}, {"SAIDA", "Saída"},
                   {"ENTRADA", "Entrada"}, {"SALDO", "Saldo"}, {"VALORMERCADORIA", "Valor"}, {"VALORTOTAL", "Total"}};
    QStringList campos;
    for (const auto& c : colunas) {
        ds->FieldByName(QLatin1String(c.campo)).setDisplayLabel(QString::fromUtf8(c.titulo));
        campos << QLatin1String(c.campo);
    }
    for (const char* c : {"SAIDA", "ENTRADA", "SALDO", "VALORMERCADORIA", "VALORTOTAL"})
        ds->FieldByName(QLatin1String(c)).setDisplayFormat(QStringLiteral("#,##0.00"));
    dbgAgrupado->modelo()->defineColunas(campos);
    dbgAgrupado->setColumnWidth(2, 330);
}

void TgbItensNota::agrupaClicado()
{
    if (!m_janela->pnlBotoes->isEnabled()) return;
    const bool mostrar = !dbgAgrupado->isVisible();
    if (mostrar) abreAgrupado();
    dbgAgrupado->setVisible(mostrar);
    btnAgrupar->setText(mostrar ? QStringLiteral("Desa&grupar") : QStringLiteral("A&grupar"));
}

// The line change on the grouped row: the list put on the product's first line (a walk-in goods
// row on its own line), then the change of a line as its button does it.
void TgbItensNota::agrupadoDuploClique()
{
    DataSet* g = dmENS->cdsItensAgrupado;
    if (!m_janela->btnSalvar->isEnabled() || !g->Active() || g->IsEmpty()) return;
    DataSet* l = dmENS->cdsItensVenda;
    const int produto = int(g->FieldByName(QStringLiteral("CODIGOMERCADORIA")).AsInteger());
    const bool achou = produto > 0 ? l->Locate(QStringLiteral("CODIGOMERCADORIA"), produto)
                                   : l->Locate(QStringLiteral("ID_ITENSMOVIMENTO"), g->FieldByName(QStringLiteral("ID_MERCADORIAAVULSA")).Value());
    if (achou && sbGridAlteraProd->isEnabled()) sbGridAlteraProd->click();
}

// A new line joins the list where its order puts it, without reading the others again. The list is
// read anew when its order is one only the database knows, when it was read for another note (the
// first line of a new note), or when what its rows take from the note changed meanwhile (the note's
// discount, the stock sign its kind gives the lines).
void TgbItensNota::acrescenta(int idItem)
{
    DataSet* ds = dmENS->cdsItensVenda;
    const int id = m_janela->nota().idMovimento();
    if (m_ordemItens.isEmpty() || !ds->Active() || id <= 0 || ds->parametro(QStringLiteral("ID")).toInt() != id) {
        abre();
        return;
    }
    const ParametrosDaOperacao parametros;
    QString sql = ds->SQL();
    sql.truncate(sql.lastIndexOf(QLatin1Char('\n')));   // the order is the last line
    sql.replace(QRegularExpression(QStringLiteral(":ID\\b")), QStringLiteral("?"));
    ds->AcrescentaLidas(sql + QStringLiteral(" AND I.ID_ITENSMOVIMENTO = ?"), {id, idItem}, m_ordemItens);
    // Every line carries the same values of the note: when a line read before differs, or none is
    // shown to compare with, the list is read anew.
    const int chave = ds->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).Index();
    bool comparada = false;
    for (int linha = 0; linha < ds->linhasLidas() && !comparada; ++linha) {
        if (ds->valorNaLinha(linha, chave).toInt() == idItem) continue;
        comparada = true;
        for (const char* n : {"DESCONTOPERCENTUAL", "SINALSALDO", "SINALGRADE"}) {
            const QVariant nova = ds->Lookup(QStringLiteral("ID_ITENSMOVIMENTO"), idItem, QLatin1String(n));
            if (ds->valorNaLinha(linha, ds->FieldByName(QLatin1String(n)).Index()) != nova) comparada = false;
        }
        if (!comparada) break;
    }
    if (!comparada) {
        abre();
        return;
    }
    lTotItens->setText(QStringLiteral("Qt.ítens: ") + FormataFloat(QStringLiteral("#0.00"), dmENS->qryQte(id)));
}

// The columns of the line grid, by the business: the grade column where stock is kept by grade;
// the measures of goods sold by width and length in place of the codes, sellers and requisition
// columns; the requisition columns only with requisitions, outside quotes (in a consignment
// business the requisitioner is the check-out clerk, and neither seller nor requester is shown);
// the requester on service notes.
void TgbItensNota::aplicaColunas()
{
    DataSet* ds = dmENS->cdsItensVenda;
    if (!ds->Active()) return;
    const Colunas c = m_colunas;
    const struct {
        const char* campo;
        const char* titulo;
        bool mostra;
    } colunas[] = {{"CODIGOMERCADORIA", "Código", !c.medidas},
                   {"MERCADORIA", "Descrição", true},
                   {"GRADE", "Grade", c.grade},
                   {"QUANTIDADE", "Qtde", true},
                   {"VALORMERCADORIA", "Pr.Unitário", true},
                   {"VALORTOTAL", "Total", true},
                   {"LARGURA", "Largura", c.medidas},
                   {"COMPRIMENTO", "Comprimento", c.medidas},
                   {"QT_PECAS", "Qt.Peças", c.medidas},
                   {"VENDEDOR", "Vendedor", !c.medidas && !c.consignada},
                   {"SOLICITANTE", "Solicitante", !c.medidas && !c.consignada && m_janela->nota().prestacaoServico()},
                   {"REQUISITANTE", c.consignada ? "Conferente" : "Requisitante", !c.medidas && c.requisicao},
                   {"CODREQUISICAO", "Requisição", !c.medidas && c.requisicao},
                   {"DTLANCAMENTO", "Dt.Lançamento", !c.medidas && c.requisicao}};
    QStringList campos;
    for (const auto& t : colunas) {
        ds->FieldByName(QLatin1String(t.campo)).setDisplayLabel(QString::fromUtf8(t.titulo));
        if (t.mostra) campos << QLatin1String(t.campo);
    }
    for (const char* n : {"QUANTIDADE", "VALORMERCADORIA", "VALORTOTAL", "LARGURA", "COMPRIMENTO", "QT_PECAS"})
        ds->FieldByName(QLatin1String(n)).setDisplayFormat(QStringLiteral("#,##0.00"));
    ds->FieldByName(QStringLiteral("CODIGOMERCADORIA")).setDisplayFormat(c.mascaraCodigo);
    dbgProdutos->modelo()->defineColunas(campos);
    dbgProdutos->setColumnWidth(int(campos.indexOf(QStringLiteral("MERCADORIA"))), 330);
    if (c.grade) dbgProdutos->setColumnWidth(int(campos.indexOf(QStringLiteral("GRADE"))), 78);
}

// The lines of the page shown: goods (and kit lines) on the main and parts pages, consumption
// material on its own page.
void TgbItensNota::filtraPagina(bool consumo)
{
    DataSet* ds = dmENS->cdsItensVenda;
    ds->setFilter(consumo ? QStringLiteral("tipo ='S' or tipo = 'V'") : QStringLiteral("tipo ='M' or tipo = 'A' or tipo = 'C'"));
    ds->setFiltered(true);
}

void TgbItensNota::excluiLinha()
{
    if (m_janela->linhaAberta() || !m_janela->editando()) return;
    DataSet* l = dmENS->cdsItensVenda;
    if (l->IsEmpty()) return;
    const int linha = l->RecNo();
    const int id = int(l->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger());
    // Consignment without give-ups: only goods entered today go, with the release right; earlier
    // ones come back as a return.
    if (m_janela->nota().modoVenda() && PegaRamoAtividade().contains(QLatin1String("CONSIGNADA")) &&
        !PegaParametro(QStringLiteral("VE_TRAB_DESISTENCIA")).Ligado()) {
        if (l->FieldByName(QStringLiteral("DTLANCAMENTO")).AsDate() != m_janela->nota().DataSessao) {
            Dialogos::Mensagem(QStringLiteral("Esta mercadoria não foi lançada hoje!\r\rFaça a devolução!"));
            return;
        }
        if (!TemAcesso(nullptr, FormularioVenda, QStringLiteral("BOTAO"), QStringLiteral("Liberar compras acima do Limite"))) return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Confirma exclusão do registro?"))) return;
    m_janela->nota().ExcluiItem(id);
    abre();
    if (!l->IsEmpty()) l->setRecNo(std::min(linha, l->RecordCount()));
    m_janela->MostraCabecalho();
    m_janela->AtualizaBotoesNota();
    dbgProdutos->setFocus();
}

void TgbItensNota::montaMenus()
{
    pmAgrupado = new QMenu(this);
    pmAgrupado->setObjectName(QStringLiteral("pmAgrupado"));
    const auto acao = [this](const char* nome, const QString& texto, void (TgbItensNota::*f)()) {
        QAction* a = pmAgrupado->addAction(texto, this, [this, f] { ExecutaAcao([this, f] { (this->*f)(); }); });
        a->setObjectName(QLatin1String(nome));
        return a;
    };
    AgrupartensdoKit1 = acao("AgrupartensdoKit1", QStringLiteral("&Agrupar ítens do Kit"), &TgbItensNota::agrupaKit);
    AgruparKit1 = acao("AgruparKit1", QStringLiteral("&Exibir ítens do Kit"), &TgbItensNota::filtraAgrupado);
    AgruparKit1->setCheckable(true);
    AgruparKit1->setChecked(true);
    DesagrupartensdoKit1 = acao("DesagrupartensdoKit1", QStringLiteral("&Desagrupar ítens do Kit"), &TgbItensNota::desagrupaKit);
    IncluirDevolverPeasdotens1 = acao("IncluirDevolverPeasdotens1", QStringLiteral("&Incluir/Devolver ítens do kit"), &TgbItensNota::incluiKit);
    Verpesototal1 = acao("Verpesototal1", QStringLiteral("Ver peso total"), &TgbItensNota::pesoTotal);
    dbgAgrupado->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgAgrupado, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { pmAgrupado->popup(dbgAgrupado->viewport()->mapToGlobal(p)); });
    dbgAgrupado->setItemDelegate(new CoresDoAgrupado(dbgAgrupado));
    connect(dbgAgrupado, &DBGrid::tituloClicado, this, [this](int coluna) { ExecutaAcao([this, coluna] { agrupadoTituloClicado(coluna); }); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto acaoItens = [this](const char* nome, const QString& texto, void (TgbItensNota::*f)()) {
        QAction* a = PopupMenu1->addAction(texto, this, [this, f] { ExecutaAcao([this, f] { (this->*f)(); }); });
        a->setObjectName(QLatin1String(nome));
        return a;
    };
    AlterarVendedordotemselecionado1 = acaoItens("AlterarVendedordotemselecionado1", QStringLiteral("Alterar Vendedor do ítem selecionado"),
                                                 &TgbItensNota::alteraVendedorItem);
    AlteraraGradedoProduto1 = acaoItens("AlteraraGradedoProduto1", QStringLiteral("Alterar a Grade do Produto"), &TgbItensNota::alteraGradeItem);
    VerPesoTotal2 = acaoItens("VerPesoTotal2", QStringLiteral("Ver Peso Total"), &TgbItensNota::pesoTotal);
    dbgProdutos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbgProdutos, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupMenu1->popup(dbgProdutos->viewport()->mapToGlobal(p)); });
}

void TgbItensNota::agrupadoTituloClicado(int coluna)
{
    DataSet* ds = dmENS->cdsItensAgrupado;
    QString campo = dbgAgrupado->campoDaColuna(coluna);
    if (campo.isEmpty() || !ds->Active()) return;
    if (PegaParametro(QStringLiteral("ES_TRABALHA_KIT")).Ligado() &&
        (campo == QLatin1String("CODIGOMERCADORIA") || campo == QLatin1String("CODIGO_PADRAO") || campo == QLatin1String("MERCADORIA")))
        campo += QLatin1Char('2');
    if (PegaParametro(QStringLiteral("ES_PREFIXO_SUFIXO")).Ligado() && campo.contains(QLatin1String("PADRAO")))
        campo = QStringLiteral("CODPADRAOPRINCIPAL");
    const QString sql = ds->SQL();
    ds->Close();
    ds->setSQL(sql.left(sql.lastIndexOf(QLatin1Char('\n')) + 1) + QStringLiteral("ORDER BY ") + campo);
    abreAgrupado();
    DestacaColunaOrdem(dbgAgrupado, campo);
}

void TgbItensNota::alteraItemSelecionado(const std::function<void(int)>& grava)
{
    DataSet* itens = dmENS->cdsItensVenda;
    if (m_janela->nota().idMovimento() <= 0 || m_janela->nota().nova() || m_janela->linhaAberta() || !itens->Active() || itens->IsEmpty()) return;
    const int item = int(itens->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger());
    if (item <= 0) return;
    m_janela->EscreveNaNota([&] { grava(item); });
    dmENS->cdsItensVenda->Locate(QStringLiteral("ID_ITENSMOVIMENTO"), item);
}

// The seller picker's choice goes to the line and becomes the seller of the lines that come;
// cancelling it changes nothing.
void TgbItensNota::alteraVendedorItem()
{
    if (!PerguntasDaJanela(m_janela).temDireito(QStringLiteral("Alterar vendedor no ítem"))) return;
    TformgeUsuarioEscolhe escolha(m_janela);
    if (Dialogos::Modal(escolha) != QDialog::Accepted || escolha.IdEscolhido <= 0) return;
    m_janela->nota().IdVendedorPadrao = escolha.IdEscolhido;
    alteraItemSelecionado([&](int item) { AlteraVendedorItem(item, escolha.IdEscolhido); });
}

void TgbItensNota::alteraGradeItem()
{
    DataSet* itens = dmENS->cdsItensVenda;
    if (!itens->Active() || itens->IsEmpty()) return;
    const int produto = int(itens->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
    if (produto <= 0) return;
    if (!PerguntasDaJanela(m_janela).temDireito(QStringLiteral("Alterar grade do ítem"))) return;
    const Campo* grade = itens->FindField(QStringLiteral("GRADE"));
    TformVendaGrade escolha(m_janela, produto, itens->FieldByName(QStringLiteral("CODIGO_PADRAO")).AsString().trimmed(),
                            grade ? grade->AsString().trimmed() : QString());
    if (Dialogos::Modal(escolha) != QDialog::Accepted || escolha.GradeEscolhida <= 0) return;
    alteraItemSelecionado([&](int item) { AlteraGradeItem(item, escolha.GradeEscolhida); });
}

// Without "&Exibir ítens do Kit" the components are hidden: a kit shows as its kit row.
void TgbItensNota::filtraAgrupado()
{
    DataSet* ds = dmENS->cdsItensAgrupado;
    ds->setFilter(AgruparKit1->isChecked() ? QString() : QStringLiteral("id_kit is null or id_kit = 0"));
    ds->setFiltered(!AgruparKit1->isChecked());
}

int TgbItensNota::inicioKit(bool precisaKit)
{
    const int id = m_janela->nota().idMovimento();
    if (id <= 0 || m_janela->nota().nova() || m_janela->linhaAberta()) return -1;
    if (m_janela->nota().modoVenda() && !dmENS->cdsMovimentoSaida->FieldByName(QStringLiteral("DTFECHAMENTO")).IsNull()) {
        Dialogos::MostraAviso(QStringLiteral("Nota Encerrada!"));
        return -1;
    }
    DataSet* g = dmENS->cdsItensAgrupado;
    int kit = 0;
    if (precisaKit) {
        if (!g->Active() || g->IsEmpty() || g->FieldByName(QStringLiteral("KIT")).AsString().trimmed() != QLatin1String("S")) {
            Dialogos::MostraAviso(QStringLiteral("Selecione primeiramente o Kit!"));
            return -1;
        }
        kit = int(g->FieldByName(QStringLiteral("CODIGOMERCADORIA")).AsInteger());
    }
    sessao().TagFuncionario = 0;
    if (!PerguntasDaJanela(m_janela).temDireito(QStringLiteral("Agrupar/Desagrupar Kit"))) return -1;
    return kit;
}

// The kit's product is asked by its code; the dialog ties the note's loose components into it.
void TgbItensNota::agrupaKit()
{
    if (inicioKit(false) < 0) return;
    const int quem = sessao().TagFuncionario;
    sessao().TagFuncionario = 0;
    const std::optional<QString> codigo = Dialogos::InputBox(QStringLiteral("Agrupar Kit"), QStringLiteral("Código do Kit:"));
    if (!codigo || codigo->trimmed().isEmpty()) return;
    const int kit = MercadoriaDoCodigo(*codigo);
    if (kit <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Mercadoria não encontrada!"));
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {kit});
    const QString descricao = q.next() ? q.value(0).toString().trimmed() : QString();
    const int vendedor = quem == UsuarioMestre || quem < 1 ? 0 : quem;
    m_janela->EscreveNaNota([&] {
        TformVendaAgrupaKit janela(m_janela, m_janela->nota().idMovimento(), kit, codigo->trimmed() + QStringLiteral(" - ") + descricao, vendedor);
        Dialogos::Modal(janela);
    });
    if (dbgAgrupado->isVisible()) abreAgrupado();
}

void TgbItensNota::desagrupaKit()
{
    const int kit = inicioKit(true);
    if (kit <= 0) return;
    m_janela->EscreveNaNota([&] { DesagrupaKit(m_janela->nota().idMovimento(), kit); });
    if (dbgAgrupado->isVisible()) abreAgrupado();
}

void TgbItensNota::incluiKit()
{
    const int kit = inicioKit(true);
    if (kit <= 0) return;
    m_janela->EscreveNaNota([&] { RequisitaNota(m_janela->nota().idMovimento(), kit); });
    if (dbgAgrupado->isVisible()) abreAgrupado();
}

void TgbItensNota::pesoTotal()
{
    const int id = m_janela->nota().idMovimento();
    const double peso = id > 0 ? dmENS->qrySomaItens(id).totalPeso : 0;
    Dialogos::Mensagem(QStringLiteral("Peso Total: ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(peso, 'f', 3) + QStringLiteral(" Kg"));
}

void TgbItensNota::aplicaParametros()
{
    m_sqlItensOriginal = dmENS->cdsItensVenda->SQL();
    m_sqlAgrupadoOriginal = dmENS->cdsItensAgrupado->SQL();
    // The line grid's columns.
    const bool consignada = PegaRamoAtividade().contains(QLatin1String("CONSIGNADA"));
    m_colunas.grade = PegaParametro(QStringLiteral("GE_TRABALHA_GRADE")).Ligado();
    m_colunas.medidas = PegaParametro(QStringLiteral("VE_LARGURA_COMPRIMEN")).Texto().trimmed() == QStringLiteral("S");
    m_colunas.consignada = consignada;
    m_colunas.requisicao = PegaParametro(QStringLiteral("GE_TRABALHA_REQ")).Ligado() && m_janela->nota().modo() != ModoNota::Orcamento;
    m_colunas.mascaraCodigo = PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed().replace(QLatin1Char('9'), QLatin1Char('0'));
    // The order of the lines: the last line of the lists' text.
    const OrdemItens ordem = OrdemItensNota(PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO")).Texto().trimmed().toInt(),
                                            PegaParametro(QStringLiteral("VE_ORDEM_PREFERIDA")).Inteiro(0),
                                            PegaParametro(QStringLiteral("ES_PREFIXO_SUFIXO")).Ligado(),
                                            consignada, PegaParametro(QStringLiteral("VE_PEDE_ORCTO")).Ligado());
    // Lines that tie (no standard code, the same product) stay in the order they were entered.
    const QString linhas = ordem.linhas.endsWith(QLatin1String("ID_ITENSMOVIMENTO")) ? ordem.linhas
                                                                                      : ordem.linhas + QStringLiteral(", ID_ITENSMOVIMENTO");
    m_ordemItens = camposOrdemItens(linhas);
    for (auto [lista, texto] : {std::pair{dmENS->cdsItensVenda, linhas}, {dmENS->cdsItensAgrupado, ordem.agrupado}}) {
        const QString sql = lista->SQL();
        lista->Close();
        lista->setSQL(sql.left(sql.lastIndexOf(QLatin1Char('\n')) + 1) + texto);
    }
}

void TgbItensNota::restauraListas()
{
    DataSet* itens = dmENS->cdsItensVenda;
    itens->Close();
    itens->setFiltered(false);
    itens->setFilter(QString());
    if (!m_sqlItensOriginal.isEmpty()) itens->setSQL(m_sqlItensOriginal);
    if (!m_sqlAgrupadoOriginal.isEmpty()) {
        dmENS->cdsItensAgrupado->Close();
        dmENS->cdsItensAgrupado->setSQL(m_sqlAgrupadoOriginal);
    }
}

void TgbItensNota::atualizaBotoes(bool itens, bool linhaAberta, bool excluida)
{
    const int id = m_janela->nota().idMovimento();
    const bool vazia = dmENS->cdsItensVenda->IsEmpty();
    sbGridInsereProd->setEnabled(itens);
    sbGridAlteraProd->setEnabled(itens && !vazia);
    sbGridExcluiProd->setEnabled(itens && !vazia);
    sbConferencia->setEnabled(static_cast<bool>(ganchosVenda().conferencia) && !linhaAberta && !excluida && id > 0);
    sbPrecoCusto->setEnabled(!linhaAberta && !excluida && id > 0 && !m_janela->nota().nova());
    spCadMerc->setEnabled(!linhaAberta && !vazia);
}

bool TgbItensNota::tecla(QObject* alvo, QKeyEvent* k)
{
    const int teclaPressionada = k->key();
    if (alvo == dbgAgrupado) return teclaPressionada == Qt::Key_Shift || teclaPressionada == Qt::Key_Control || teclaPressionada == Qt::Key_Delete;
    const bool enter = teclaPressionada == Qt::Key_Return || teclaPressionada == Qt::Key_Enter;
    if (alvo == dbgProdutos) {
        // The letters typed alone; with Alt or Ctrl they are the window's keys (Alt+A is "Alterar").
        const bool soLetra = !(k->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
        const QString t = soLetra ? k->text().toUpper() : QString();
        QPushButton* b = t == QStringLiteral("I") ? sbGridInsereProd
                         : t == QStringLiteral("A") ? sbGridAlteraProd
                         : t == QStringLiteral("E") ? sbGridExcluiProd
                                                    : nullptr;
        if (b) {
            if (b->isEnabled()) b->click();
            return true;
        }
        // Enter from the lines of the main page goes on to the note's discount.
        if (enter && m_janela->btnSalvar->isEnabled()) {
            QLineEdit* desconto = m_janela->pnTotais->dbeDescPerc;
            if (m_janela->pageControl1->currentWidget() == m_janela->tsPrincipal && desconto->isVisible() && desconto->isEnabled())
                desconto->setFocus();
            return true;
        }
        if (teclaPressionada == Qt::Key_Delete || teclaPressionada == Qt::Key_Shift || teclaPressionada == Qt::Key_Control) return true;
        return false;
    }
    return false;
}
