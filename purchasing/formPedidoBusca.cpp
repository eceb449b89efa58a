/*
 * Searches the purchase orders, lists them in a grid and hands the chosen one to the order window
 * or to an approval, or prints the whole list. btnFiltroClick turns status, period, field,
 * criterion and text into a where clause with values, and dmENT reopens the shared list
 * cdsBuscaPedido with it. Grid, report and order window work on that one dataset, so whatever
 * moves its cursor changes which order the next action takes. The constructor declares the columns
 * before it runs the first search.
 */
#include "purchasing/formPedidoBusca.h"

#include "framework/Acesso.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DBGrid.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "purchasing/RegrasPedido.h"
#include "purchasing/dmENT.h"
#include "purchasing/formPedidoCadastro.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

DataSet* busca() { return dmENT->cdsBuscaPedido; }

// Half-filled or impossible text, such as 31/02/2024, gives an invalid QDate and no error; the
// result goes on as it is to MontaFiltro or to the report title.
QDate leData(const QLineEdit* e) { return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")); }

} // namespace

// Ends in FormShow, so the first search has already run when the constructor returns. The status
// buttons, dates, combos and text must therefore exist by then, and btnVisualizar too, because the
// search switches it on or off.
TformPedidoBusca::TformPedidoBusca(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formPedidoBusca"));
    setWindowTitle(QStringLiteral("Controle de Pedido - Compra"));
    auto* layout = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    auto* gbSituacao = new QGroupBox(QStringLiteral("Situação:"), this);
    auto* ls = new QHBoxLayout(gbSituacao);
    rbAtivo = new QRadioButton(QStringLiteral("&Ativo"), gbSituacao);
    rbEncerrado = new QRadioButton(QStringLiteral("&Encerrado"), gbSituacao);
    rbCancelado = new QRadioButton(QStringLiteral("&Cancelado"), gbSituacao);
    rbTodos = new QRadioButton(QStringLiteral("&Todos"), gbSituacao);
    for (QRadioButton* r : {rbAtivo, rbEncerrado, rbCancelado, rbTodos}) ls->addWidget(r);
    rbAtivo->setObjectName(QStringLiteral("rbAtivo"));
    rbEncerrado->setObjectName(QStringLiteral("rbEncerrado"));
    rbCancelado->setObjectName(QStringLiteral("rbCancelado"));
    rbTodos->setObjectName(QStringLiteral("rbTodos"));
    rbAtivo->setChecked(true);
    connect(rbAtivo, &QRadioButton::clicked, this, [this] { situacaoClicada(false); });
    for (QRadioButton* r : {rbEncerrado, rbCancelado, rbTodos}) connect(r, &QRadioButton::clicked, this, [this] { situacaoClicada(true); });
    topo->addWidget(gbSituacao);
    auto* gbPeriodo = new QGroupBox(QStringLiteral("Período:"), this);
    auto* lpe = new QHBoxLayout(gbPeriodo);
    edtDataIni = new QLineEdit(gbPeriodo);
    edtDataIni->setObjectName(QStringLiteral("edtDataIni"));
    edtDataFim = new QLineEdit(gbPeriodo);
    edtDataFim->setObjectName(QStringLiteral("edtDataFim"));
    for (QLineEdit* e : {edtDataIni, edtDataFim}) {
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        lpe->addWidget(e);
    }
    edtDataFim->installEventFilter(this);
    topo->addWidget(gbPeriodo);
    layout->addLayout(topo);

    auto* gbLocalizar = new QGroupBox(QStringLiteral(" Localizar "), this);
    auto* ll = new QHBoxLayout(gbLocalizar);
    cbCampo = new QComboBox(gbLocalizar);
    cbCampo->setObjectName(QStringLiteral("cbCampo"));
    // The position counts: btnFiltroClick takes index 1 as the number and any other index as the
    // name.
    cbCampo->addItems({QStringLiteral("NOME/RAZÃO"), QStringLiteral("NUMERO")});
    cbCriterio = new QComboBox(gbLocalizar);
    cbCriterio->setObjectName(QStringLiteral("cbCriterio"));
    // The names must stand in the order of the Criterio values, because btnFiltroClick casts the
    // chosen index straight to that enum.
    cbCriterio->addItems(RegrasPedido::NomesCriterio());
    cbCriterio->setCurrentIndex(1);
    edtTexto = new QLineEdit(gbLocalizar);
    edtTexto->setObjectName(QStringLiteral("edtTexto"));
    btnFiltro = new QPushButton(QStringLiteral("Executar filtro"), gbLocalizar);
    btnFiltro->setObjectName(QStringLiteral("btnFiltro"));
    btnCancelaFiltro = new QPushButton(QStringLiteral("Cancela Filtro"), gbLocalizar);
    btnCancelaFiltro->setObjectName(QStringLiteral("btnCancelaFiltro"));
    ll->addWidget(cbCampo);
    ll->addWidget(cbCriterio);
    ll->addWidget(edtTexto, 1);
    ll->addWidget(btnFiltro);
    ll->addWidget(btnCancelaFiltro);
    layout->addWidget(gbLocalizar);

    // The list's columns, in this order.
    DataSet* ds = busca();
    // The list belongs to the data module and may still be open from an earlier window, so it is
    // closed before its field definitions are touched; the first search opens it again.
    ds->Close();
    const struct {
        const char* campo;
        const char* titulo;
    } colunas[] = {{"CODPEDIDO", "Código"},          {"NUMERO", "Nº Pedido"},          {"DTPEDIDO", "Dt.Pedido"},
                   {"CLIFOR", "Nome do Fornecedor"}, {"VALORFRETE", "Valor Frete"},     {"DESCONTO", "Vlr.Desconto"},
                   {"DESPESA", "Vlr.Despesas"},      {"TOTAL", "Valor Total"},          {"FORMAPAGAMENTO", "Forma Pagto"},
                   {"CONDICAOPAGAMENTO", "Cond.Pagamento"}, {"VENDEDOR", "Vendedor"}, {"DTBAIXA", "Dt.Baixa"},
                   {"TIPOFRETE", "Tipo Frete"},      {"TRANSPORTADORA", "Transportadora"}, {"SITUACAO2", "Situacao"}};
    QStringList mostradas;
    for (const auto& c : colunas) {
        Campo* d = ds->FindDefinicao(QLatin1String(c.campo));
        // A definition that already exists is reused, since adding the field again would define it
        // twice.
        if (!d) d = &ds->adicionaCampo(QLatin1String(c.campo), TipoCampo::Texto);
        d->setDisplayLabel(QString::fromUtf8(c.titulo));
        mostradas << QLatin1String(c.campo);
    }
    for (const char* oculto : {"ID_CLIFOR", "CODFORMAPAGAMENTO", "CODCONDICAOPAGAMENTO", "CODTIPOFRETE", "DTPREVISAO", "OBSERVACAO",
                               "SITUACAO", "CIDADE_UF", "CODFABRICANTE", "CODPEDIDOORIGEM", "COD_USUARIO_ABRIU", "COD_USUARIO_ACEITOU"})
        if (!ds->FindDefinicao(QLatin1String(oculto))) ds->adicionaCampo(QLatin1String(oculto), TipoCampo::Texto).setVisible(false);
    if (Campo* t = ds->FindDefinicao(QStringLiteral("TOTAL2"))) t->setVisible(false);
    dbgPedidos = new DBGrid(this);
    dbgPedidos->setObjectName(QStringLiteral("dbgPedidos"));
    dbgPedidos->setDataSet(ds);
    dbgPedidos->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgPedidos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The supplier's name is read in full, and its title is not cut.
    dbgPedidos->defineLargura(QStringLiteral("CLIFOR"), 250);
    dbgPedidos->installEventFilter(this);
    dbgPedidos->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* aprovar = new QAction(QStringLiteral("Aprovar pedido"), dbgPedidos);
    aprovar->setObjectName(QStringLiteral("AprovarPedido1"));
    dbgPedidos->addAction(aprovar);
    connect(aprovar, &QAction::triggered, this, [this] { ExecutaAcao([this] { AprovarPedidoClick(); }); });
    connect(dbgPedidos, &QAbstractItemView::doubleClicked, this, [this] { ExecutaAcao([this] { AbrePedido(1); }); });
    // The grid gives the position of the title among the visible columns, while Fields(i) counts
    // hidden fields as well. Counting the visible ones up to the clicked position finds the field:
    // with field 1 hidden, a click on column 1 passes field 0 (n = 0), skips field 1 and sorts by
    // field 2 (n = 1).
    connect(dbgPedidos, &DBGrid::tituloClicado, this, [this](int coluna) {
        DataSet* b = busca();
        int n = -1;
        for (int i = 0; i < b->FieldCount(); ++i) {
            if (!b->Fields(i).Visible()) continue;
            if (++n == coluna) {
                b->ordena({b->Fields(i).FieldName()});
                break;
            }
        }
    });
    layout->addWidget(dbgPedidos, 1);

    auto* botoes = new QHBoxLayout;
    auto botao = [&](QPushButton*& b, const char* nome, const QString& texto, const QString& dica) {
        b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        if (!dica.isEmpty()) SetHint(b, dica);
        botoes->addWidget(b);
    };
    botao(btnNovo, "btnNovo", QStringLiteral("&Novo"), QStringLiteral("Incluir Nota"));
    botao(btnVisualizar, "btnVisualizar", QStringLiteral("&Visualizar"), QStringLiteral("Visualizar Nota"));
    botao(btnImprimir, "btnImprimir", QStringLiteral("Im&primir"), QStringLiteral("Imprimir Pedido"));
    botoes->addStretch();
    botao(btnFechar, "btnFechar", QStringLiteral("&Fechar"), QString());
    layout->addLayout(botoes);
    connect(btnFiltro, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnFiltroClick(); }); });
    connect(btnCancelaFiltro, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnCancelaFiltroClick(); }); });
    connect(btnNovo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { AbrePedido(0); }); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { AbrePedido(1); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    resize(798, 505);
    FormShow();
}

// Puts both dates on the day that DataServidor gives and opens the period for typing when a status
// other than active is chosen. The search at the end makes list and fields agree from the start.
void TformPedidoBusca::FormShow()
{
    const QString hoje = DataServidor().toString(QStringLiteral("dd/MM/yyyy"));
    edtDataIni->setText(hoje);
    edtDataFim->setText(hoje);
    edtDataIni->setEnabled(!rbAtivo->isChecked());
    edtDataFim->setEnabled(!rbAtivo->isChecked());
    edtTexto->clear();
    btnFiltroClick();
}

// The search comes before the focus move and takes the dates that are in the fields now; the user
// can then correct the period and press Enter in the end date to search again.
void TformPedidoBusca::situacaoClicada(bool periodo)
{
    edtDataIni->setEnabled(periodo);
    edtDataFim->setEnabled(periodo);
    ExecutaAcao([this] { btnFiltroClick(); });
    if (periodo) edtDataIni->setFocus();
}

// Collects the choices and lets MontaFiltro build the filter. The clause carries markers and the
// values travel apart in f.valores. The dates are handed over even when their fields are disabled,
// so it is up to MontaFiltro whether a status uses them.
void TformPedidoBusca::btnFiltroClick()
{
    using namespace RegrasPedido;
    const Situacao s = rbAtivo->isChecked()       ? Situacao::Ativo
                       : rbEncerrado->isChecked() ? Situacao::Encerrado
                       : rbCancelado->isChecked() ? Situacao::Cancelado
                                                  : Situacao::Todos;
    const FiltroBusca f = MontaFiltro(s, cbCampo->currentIndex() == 1 ? CampoBusca::Numero : CampoBusca::Nome,
                                      static_cast<Criterio>(cbCriterio->currentIndex()), edtTexto->text(), leData(edtDataIni),
                                      leData(edtDataFim));
    dmENT->AbreBuscaPedido(f.where, f.valores);
    if (formPrincipal && formPrincipal->memo1) formPrincipal->memo1->setPlainText(f.legivel);
    btnVisualizar->setEnabled(!busca()->IsEmpty());
}

// Clears just the search text: status and period stay as chosen and the list is read again with
// them.
void TformPedidoBusca::btnCancelaFiltroClick()
{
    edtTexto->clear();
    edtTexto->setFocus();
    btnFiltroClick();
}

// Flag 1 opens the list's current order and 0 a new one; viewing does nothing without a row. The
// order window can refresh the list while it is open, so the button state is worked out again on
// return.
void TformPedidoBusca::AbrePedido(int flag)
{
    if (flag == 1 && (!busca()->Active() || busca()->IsEmpty())) return;
    AbreFormModal<TformPedidoCadastro>(this, flag);
    btnVisualizar->setEnabled(busca()->Active() && !busca()->IsEmpty());
}

// Writes the employee identified by the password to COD_USUARIO_ACEITOU of the order under the
// cursor. The order is loaded into cdsPedido, the same dataset the order window edits, and its
// post applies the change. The list itself is not read again here.
void TformPedidoBusca::AprovarPedidoClick()
{
    DataSet* b = busca();
    if (!b->Active() || b->IsEmpty()) return;
    const int funcionario = PedeSenha();
    if (funcionario <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Pedido não aprovado: senha não informada ou inválida."));
        return;
    }
    const int chave = int(b->FieldByName(QStringLiteral("CODPEDIDO")).AsInteger());
    dmENT->AbrePedido(chave);
    DataSet* p = dmENT->cdsPedido;
    // The list can be older than the database: when the order is no longer found, nothing is
    // written.
    if (p->IsEmpty()) return;
    p->Edit();
    p->FieldByName(QStringLiteral("COD_USUARIO_ACEITOU")).SetAsInteger(funcionario);
    p->Post();
    Dialogos::Mensagem(QStringLiteral("Pedido aprovado"));
}

// Builds the report from the rows already in the list, in their present order, and runs no query
// of its own. The rows are copied as text into a memory table while the total is added up, and the
// layout then reads that table by field name.
Relatorio::Documento TformPedidoBusca::DocumentoLista()
{
    using namespace Relatorio;
    if (rbAtivo->isChecked()) m_tituloRelatorio = QStringLiteral("Relatório de Pedidos Ativos");
    else if (rbEncerrado->isChecked())
        m_tituloRelatorio = QStringLiteral("Relatório de Pedidos Encerrados - ") + leData(edtDataIni).toString(QStringLiteral("dd/MM/yy")) +
                            QStringLiteral(" a ") + leData(edtDataFim).toString(QStringLiteral("dd/MM/yy"));
    else if (rbCancelado->isChecked()) m_tituloRelatorio = QStringLiteral("Relatório de Pedidos Cancelados");
    DataSet* b = busca();
    // These names must match the field names in the colunas table below, since the detail band
    // looks its values up by them; the values given to acrescenta follow the same order.
    auto tabela = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("NUMERO"), QStringLiteral("DTPEDIDO"), QStringLiteral("CLIFOR"),
                                                              QStringLiteral("CONDICAOPAGAMENTO"), QStringLiteral("FORMAPAGAMENTO"),
                                                              QStringLiteral("VENDEDOR"), QStringLiteral("TRANSPORTADORA"),
                                                              QStringLiteral("TIPOFRETE"), QStringLiteral("TOTAL")});
    Currency soma;
    // Walking the list moves the shared cursor, so the row is noted here and set again after the
    // loop, provided there was one.
    const int atual = b->RecNo();
    for (b->First(); !b->Eof(); b->Next()) {
        auto t = [&](const char* c) { return b->FieldByName(QLatin1String(c)).AsString().trimmed(); };
        const Currency total = b->FieldByName(QStringLiteral("TOTAL")).AsCurrency();
        soma += total;
        tabela->acrescenta({t("NUMERO"), b->FieldByName(QStringLiteral("DTPEDIDO")).AsDate().toString(QStringLiteral("dd/MM/yyyy")),
                            t("CLIFOR"), t("CONDICAOPAGAMENTO"), t("FORMAPAGAMENTO"), t("VENDEDOR"), t("TRANSPORTADORA"), t("TIPOFRETE"),
                            FormataFloat(QStringLiteral("#,##0.00"), total)});
    }
    if (atual > 0) b->setRecNo(atual);
    Definicao d;
    d.titulo = m_tituloRelatorio;
    d.papel = Papel::a4Paisagem();
    d.papel.tamanho = QPageSize::Letter;
    d.dados = tabela;
    d.cabecalhoPagina.altura = 14;
    // NomeEmpresa is a hook that may be unset; the line is then left empty.
    d.cabecalhoPagina.texto({0, 0, 200, 6}, TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString())
        .negrito()
        .tamanho(12);
    d.cabecalhoPagina.texto({0, 7, 200, 6}, m_tituloRelatorio).negrito().tamanho(10);
    const struct {
        const char* campo;
        const char* titulo;
        double largura;
    } colunas[] = {{"NUMERO", "Nº Pedido", 18},          {"DTPEDIDO", "Data", 18},       {"CLIFOR", "Fornecedor", 60},
                   {"CONDICAOPAGAMENTO", "Cond.Pagto", 34}, {"FORMAPAGAMENTO", "Forma Pagto", 28}, {"VENDEDOR", "Vendedor", 28},
                   {"TRANSPORTADORA", "Transportadora", 34}, {"TIPOFRETE", "Frete", 24}, {"TOTAL", "Valor", 20}};
    // x runs along the page as the widths are added: the columns start at 0, 18, 36, 96 and so on,
    // and the nine widths end at 264. The rule, the total and the page number are placed back from
    // that end, so the total's value box covers 234 to 264 and shares its right edge with the
    // TOTAL column.
    double x = 0;
    d.cabecalhoColunas.altura = 5;
    d.detalhe.altura = 4;
    for (const auto& c : colunas) {
        const Alinhamento a = QByteArray(c.campo) == "TOTAL" ? Alinhamento::Direita : Alinhamento::Esquerda;
        d.cabecalhoColunas.texto({x, 0, c.largura, 4}, QString::fromUtf8(c.titulo)).negrito().tamanho(7).alinha(a);
        d.detalhe.campo({x, 0, c.largura, 4}, QLatin1String(c.campo)).tamanho(7).alinha(a);
        x += c.largura;
    }
    d.cabecalhoColunas.linha({0, 4.5}, {x, 4.5});
    d.resumo.altura = 7;
    d.resumo.texto({x - 70, 1, 40, 5}, QStringLiteral("TOTAL PEDIDOS:")).negrito().tamanho(8);
    d.resumo.texto({x - 30, 1, 30, 5}, FormataFloat(QStringLiteral("#,###,##0.00"), soma)).negrito().tamanho(8).alinha(Alinhamento::Direita);
    d.rodapePagina.altura = 6;
    d.rodapePagina.sistema({0, 1, 150, 5}, QStringLiteral("Impresso em: {data}")).tamanho(7);
    d.rodapePagina.sistema({x - 50, 1, 50, 5}, QStringLiteral("Página - {pagina}")).alinha(Alinhamento::Direita).tamanho(7);
    return diagrama(d);
}

void TformPedidoBusca::btnImprimirClick() { Relatorio::Saida::previa(DocumentoLista(), m_tituloRelatorio); }

// Returning true stops a key before the widget sees it. The grid does not get Shift, Ctrl and
// Delete presses; in the end date Enter runs the search and is used up, so the focus does not also
// move on.
bool TformPedidoBusca::eventFilter(QObject* alvo, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (alvo == dbgPedidos && (k->key() == Qt::Key_Shift || k->key() == Qt::Key_Control || k->key() == Qt::Key_Delete)) return true;
        if (alvo == edtDataFim && (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)) {
            ExecutaAcao([this] { btnFiltroClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}

// Enter without modifiers moves to the next field, for filling in the form from the keyboard.
// Passed on to QDialog, it could press a default button instead.
void TformPedidoBusca::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}
