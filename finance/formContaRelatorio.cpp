/*
 * Turns the filters of a dialog into a report on payable or receivable instalments, sent to a
 * preview, a receipt printer, an audit grid or a spreadsheet. Every output goes through
 * btnImprimirClick(): it checks the dates, reads the widgets with filtro(), fills m_filtro,
 * m_opcoes, m_cabecalho and m_cidade, and then picks the output. Detalhado(), Resumo() and
 * imprimeBobina() read those members, so they need such a run first. btnExcelClick() marks
 * m_exporta and joins the same path. The static ModoCobranca, set before the form is built, turns
 * the dialog into its collection variant.
 */
#include "finance/formContaRelatorio.h"

#include "finance/ListasRelatorio.h"

#include "framework/Acesso.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/ServicosCliFor.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeExportarExcel.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/core/Formatacao.h"
#include "platform/data/DataSet.h"
#include "platform/devices/DocumentoTexto.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace RelatorioContas;
using ListasRelatorio::Chave;
using ListasRelatorio::Lista;

// 2 opens the collection variant; other values open the normal report. It has to be set before the
// constructor runs, which copies the answer into m_cobranca.
int TformContaRelatorio::ModoCobranca = 0;

namespace {

// filtro() casts the chosen index to Ordem, so the order of these texts must match that enum.
const QStringList kOrdens{QStringLiteral("Nome"),     QStringLiteral("Data Vencimento"), QStringLiteral("Data Emissão"),
                          QStringLiteral("Data Pagamento"), QStringLiteral("Nº Conta"), QStringLiteral("Valor"),
                          QStringLiteral("Valor Pago"), QStringLiteral("Cidade")};

QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

// A date edit that may stay empty (the collection mode's open start).
QLineEdit* campoData(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    // The mask keeps its slashes in text(), so an untouched field gives "//" and not an empty
    // string; leData() allows for that.
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    e->setMaximumWidth(110);
    return e;
}

// The date an edit holds; nullopt when it holds something that is not a date.
std::optional<QDate> leData(const QLineEdit* e)
{
    QString t = e->text();
    // Three results: "//" gives a null QDate, meaning no limit was entered; "31/02/2024" gives
    // nullopt; a real date gives itself. Callers must tell the first two apart. The slashes are
    // removed from the copy, and the parse below reads the edit again.
    if (t.remove(QLatin1Char('/')).trimmed().isEmpty()) return QDate();
    const QDate d = QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) return std::nullopt;
    return d;
}

// What the rest of the code uses is the index, not the text, so inserting or moving an entry
// changes the meaning of the ones after it.
QComboBox* opcoes(QWidget* dono, const char* nome, const QStringList& itens, int atual)
{
    auto* c = Nomeado(new QComboBox(dono), nome);
    c->addItems(itens);
    c->setCurrentIndex(atual);
    return c;
}

QString empresa() { return TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString(); }

// An instalment's values in the order of the export's fields; a missing date or reference is null.
void valoresExportacao(const Linha& l, QVariantList& v)
{
    const auto data = [](const QDate& d) { return d.isValid() ? QVariant(d) : QVariant(); };
    // Code 0 stands for no reference or no cheque and is exported as an empty value instead of a
    // zero.
    const auto codigo = [](int c) { return c ? QVariant(c) : QVariant(); };
    // 31 values by position; they must stay in step with the fields of defineCamposExportacao().
    v = {l.cliFor, l.ddd, l.numeroFone, l.docOriginal, l.duplicata, data(l.dtEmissao), data(l.dtVencimento), data(l.dtPagamento),
         data(l.dtLancamento), QVariant::fromValue(l.valor), QVariant::fromValue(l.juros), QVariant::fromValue(l.multa),
         QVariant::fromValue(l.desconto), QVariant::fromValue(l.totalLiquido), QVariant::fromValue(l.valorPago),
         l.diasAtraso, QVariant::fromValue(l.valorAtraso), l.localCobranca, l.formaPagamento, l.condicaoPagamento,
         l.tipoDocumento, l.caixa, l.tipoPagamento, l.tipo, l.historico, l.lembrete, l.nossoNumero,
         codigo(l.referencia), l.tipoContabil, l.categoria, codigo(l.idCheque)};
}

// The guard of a run: "Im&primir" and "&Excel" enabled again and no export left marked, whichever
// way the run ends.
struct FimDaExecucao {
    QPushButton* imprimir;
    QPushButton* excel;
    // A reference to the form's own m_exporta, so the destructor resets the member and not a copy.
    bool& exporta;
    // Runs on each return of btnImprimirClick() and also when an exception leaves it, so an error
    // cannot leave the buttons disabled or make the next print an export.
    ~FimDaExecucao()
    {
        imprimir->setEnabled(true);
        excel->setEnabled(true);
        exporta = false;
    }
};

} // namespace

// Builds the widgets of both variants in every case and hides one set at the end, so filtro() can
// read any of them without asking which variant is open.
TformContaRelatorio::TformContaRelatorio(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formContaRelatorio"));
    setWindowTitle(QStringLiteral("Relatório de Contas"));
    // Copied once, because ModoCobranca goes back to 0 when the form closes and the form must not
    // change its variant while it lives.
    m_cobranca = ModoCobranca == 2;
    const QDate hoje = DataServidor();
    const ParametrosLidos p({QStringLiteral("CO_TIPO_CONTABIL")});

    gbTipo = Nomeado(new QGroupBox(QStringLiteral("Tipo:"), this), "gbTipo");
    RBPagar = Nomeado(new QRadioButton(QStringLiteral("Pagar"), gbTipo), "RBPagar");
    RbReceber = Nomeado(new QRadioButton(QStringLiteral("Receber"), gbTipo), "RbReceber");
    auto* lt = new QHBoxLayout(gbTipo);
    lt->addWidget(RBPagar);
    lt->addWidget(RbReceber);

    gbSituacao = Nomeado(new QGroupBox(QStringLiteral("Situação:"), this), "gbSituacao");
    RbAberto = Nomeado(new QRadioButton(QStringLiteral("Em Aberto"), gbSituacao), "RbAberto");
    RBBaixadas = Nomeado(new QRadioButton(QStringLiteral("Baixadas"), gbSituacao), "RBBaixadas");
    RBTodas = Nomeado(new QRadioButton(QStringLiteral("Todas"), gbSituacao), "RBTodas");
    auto* ls = new QHBoxLayout(gbSituacao);
    for (QRadioButton* b : {RbAberto, RBBaixadas, RBTodas}) ls->addWidget(b);
    RbAberto->setChecked(true);

    gbOutras = Nomeado(new QGroupBox(QStringLiteral("Outras Opções:"), this), "gbOutras");
    CbPeriodo = opcoes(gbOutras, "CbPeriodo", {QStringLiteral("Dt.Vencto"), QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Pagto"),
                                               QStringLiteral("DTCOMPENSADO")}, 0);
    dbeDtIniRel = campoData(gbOutras, "dbeDtIniRel");
    dbeDtFimRel = campoData(gbOutras, "dbeDtFimRel");
    // Has one entry more in front than the first three of CbPeriodo, which is why filtro()
    // subtracts 1 from its index.
    cbPeriodo2 = opcoes(gbOutras, "cbPeriodo2", {QStringLiteral("Nenhuma"), QStringLiteral("Dt.Vencto"), QStringLiteral("Dt.Emissão"),
                                                 QStringLiteral("Dt.Pagto")}, 0);
    dbeDtIni2 = campoData(gbOutras, "dbeDtIni2");
    dbeDtFim2 = campoData(gbOutras, "dbeDtFim2");
    eCli = Nomeado(new QLineEdit(gbOutras), "eCli");
    DBlCobranca = Lista(gbOutras, "DBlCobranca", QStringLiteral("SELECT CODBANCO, NOME FROM CLF_BANCO ORDER BY NOME"));
    dblkcbTpDocumento = Lista(gbOutras, "dblkcbTpDocumento", QStringLiteral("SELECT CODTIPODOCUMENTO, NOME FROM GER_TIPODOCUMENTO ORDER BY NOME"));
    dblClassificacao = Lista(gbOutras, "dblClassificacao", QStringLiteral("SELECT CODCLASSIFICACAO, NOME FROM CNT_CLASSIFICACAO ORDER BY NOME"));
    dblClassCli = Lista(gbOutras, "dblClassCli", QStringLiteral("SELECT CODCLASSIFICACAOCF, NOME FROM CLF_CLASSIFICACAO ORDER BY NOME"));
    dblCentroCusto = Lista(gbOutras, "dblCentroCusto", QStringLiteral("SELECT CODCENTROCUSTO, NOME FROM GER_CENTROCUSTO ORDER BY NOME"));
    dblCidade = Lista(gbOutras, "dblCidade", QStringLiteral("SELECT CODCIDADE, NOME FROM CLF_CIDADE ORDER BY NOME"));
    dblRota = Lista(gbOutras, "dblRota", QStringLiteral("SELECT CODROTA, NOME FROM USR_ROTA ORDER BY NOME"));
    // One list serves three fields: who entered, who sold and who settled the instalment.
    const QString staff = QStringLiteral("SELECT ID_FUNCIONARIO, NOME FROM USR_FUNCIONARIO ORDER BY NOME");
    dblUsu = Lista(gbOutras, "dblUsu", staff);
    dblVen = Lista(gbOutras, "dblVen", staff);
    dblBaixou = Lista(gbOutras, "dblBaixou", staff);
    rgEsp = opcoes(gbOutras, "rgEsp", {QStringLiteral("Dinheiro"), QStringLiteral("Cartão"), QStringLiteral("Cheque"), QStringLiteral("Todos")}, 3);
    rgVen = opcoes(gbOutras, "rgVen", {QStringLiteral("À vista"), QStringLiteral("À prazo"), QStringLiteral("Todas")}, 2);
    chbCredito = Nomeado(new QCheckBox(QStringLiteral("Nota de Crédito"), gbOutras), "chbCredito");
    CbOrdem = opcoes(gbOutras, "CbOrdem", kOrdens, 1);
    cbJuros = Nomeado(new QCheckBox(QStringLiteral("Sair Juros"), gbOutras), "cbJuros");
    cbHist = Nomeado(new QCheckBox(QStringLiteral("Sair histórico"), gbOutras), "cbHist");
    rgAgru = opcoes(gbOutras, "rgAgru", {QStringLiteral("Dia"), QStringLiteral("Mês"), QStringLiteral("Nenhum")}, 2);
    chbLocal = Nomeado(new QCheckBox(QStringLiteral("Totalizar por Local de Cobrança"), gbOutras), "chbLocal");
    chbFormaPG = Nomeado(new QCheckBox(QStringLiteral("Totalizar por forma PG"), gbOutras), "chbFormaPG");

    auto* fo = new QGridLayout(gbOutras);
    int linha = 0;
    // Puts a label and its field in the current row without moving on, so two pairs can share a
    // row, the second from column 2. The row advances where linha is incremented; a missing
    // increment would put two rows on top of each other.
    const auto par = [&](const QString& rotulo, QWidget* w, int col = 0) {
        auto* l = new QLabel(rotulo, gbOutras);
        l->setBuddy(w);
        fo->addWidget(l, linha, col);
        fo->addWidget(w, linha, col + 1);
    };
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(dbeDtIniRel);
    periodo->addWidget(new QLabel(QStringLiteral("à"), gbOutras));
    periodo->addWidget(dbeDtFimRel);
    par(QStringLiteral("Tipo de Data"), CbPeriodo);
    fo->addWidget(new QLabel(QStringLiteral("Período:"), gbOutras), linha, 2);
    fo->addLayout(periodo, linha++, 3);
    auto* periodo2 = new QHBoxLayout;
    periodo2->addWidget(dbeDtIni2);
    periodo2->addWidget(new QLabel(QStringLiteral("à"), gbOutras));
    periodo2->addWidget(dbeDtFim2);
    par(QStringLiteral("Tipo de Data (opcional)"), cbPeriodo2);
    fo->addLayout(periodo2, linha++, 3);
    par(QStringLiteral("Nome:"), eCli);
    par(QStringLiteral("Ordem:"), CbOrdem, 2);
    ++linha;
    par(QStringLiteral("Local Cobrança"), DBlCobranca);
    par(QStringLiteral("Tipo de Documento"), dblkcbTpDocumento, 2);
    ++linha;
    par(QStringLiteral("Classificação"), dblClassificacao);
    par(QStringLiteral("Classificação (cad.Clientes)"), dblClassCli, 2);
    ++linha;
    par(QStringLiteral("Centro de Custo"), dblCentroCusto);
    par(QStringLiteral("Cidade do cliente ou fornecedor"), dblCidade, 2);
    ++linha;
    par(QStringLiteral("Rota"), dblRota);
    par(QStringLiteral("Usuário"), dblUsu, 2);
    ++linha;
    par(QStringLiteral("Vendedor"), dblVen);
    par(QStringLiteral("Usuário na baixa"), dblBaixou, 2);
    ++linha;
    par(QStringLiteral("Espécie"), rgEsp);
    par(QStringLiteral("Tipo de Venda"), rgVen, 2);
    ++linha;
    par(QStringLiteral("Agrupar por"), rgAgru);
    fo->addWidget(chbCredito, linha, 2);
    fo->addWidget(cbJuros, linha++, 3);
    fo->addWidget(cbHist, linha, 0);
    fo->addWidget(chbLocal, linha, 1);
    fo->addWidget(chbFormaPG, linha++, 2);

    // Stay available in collection mode.
    gbTipoContabil = Nomeado(new QGroupBox(p[QStringLiteral("CO_TIPO_CONTABIL")].Texto(), this), "gbTipoContabil");
    rgTipo = opcoes(gbTipoContabil, "rgTipo", {QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Todas")}, 2);
    (new QHBoxLayout(gbTipoContabil))->addWidget(rgTipo);
    dbeDesc = Nomeado(new QLineEdit(this), "dbeDesc");
    dbeDesc->setMaximumWidth(80);
    chbBob = Nomeado(new QCheckBox(QStringLiteral("Modelo Bobina"), this), "chbBob");
    rbAgru = Nomeado(new QRadioButton(QStringLiteral("Agrupado"), this), "rbAgru");
    rbDesag = Nomeado(new QRadioButton(QStringLiteral("Desagrupado"), this), "rbDesag");
    rbAgru->setChecked(true);

    Gbcob = Nomeado(new QGroupBox(QStringLiteral("Cobrança:"), this), "Gbcob");
    // The first seven orders, without "Cidade". Being the head of the same list, an index here
    // means the same in CbOrdem, which btnImprimirClick() relies on.
    Cbordem2 = opcoes(Gbcob, "Cbordem2", kOrdens.mid(0, 7), 0);
    // Must use the same query as DBlCobranca, because the choice is carried over by index and not
    // by key.
    DblCobranca2 = Lista(Gbcob, "DblCobranca2", QStringLiteral("SELECT CODBANCO, NOME FROM CLF_BANCO ORDER BY NOME"));
    dbeDtIniCob = campoData(Gbcob, "dbeDtIniCob");
    dbeDtFimCob = campoData(Gbcob, "dbeDtFimCob");
    rgClas = opcoes(Gbcob, "rgClas", {QStringLiteral("Sair"), QStringLiteral("Não Sair")}, 1);
    dblClas = Lista(Gbcob, "dblClas", QStringLiteral("SELECT CODCLASSIFICACAO, NOME FROM CNT_CLASSIFICACAO ORDER BY NOME"));
    // Index 0 prints Detalhado(); 1 and 2 print Resumo(), without and with the line for notes.
    rgMod = opcoes(this, "rgMod", {QStringLiteral("Detalhado"), QStringLiteral("Resumido sem linha de cobrança"),
                                   QStringLiteral("Resumido com linha de cobrança")}, 0);
    auto* fc = new QFormLayout(Gbcob);
    fc->addRow(QStringLiteral("Ordem:"), Cbordem2);
    fc->addRow(QStringLiteral("Local Cobrança:"), DblCobranca2);
    auto* venc = new QHBoxLayout;
    venc->addWidget(dbeDtIniCob);
    venc->addWidget(new QLabel(QStringLiteral("à"), Gbcob));
    venc->addWidget(dbeDtFimCob);
    venc->addStretch();
    fc->addRow(QStringLiteral("Vencimento:"), venc);
    fc->addRow(QStringLiteral("Classificação"), rgClas);
    fc->addRow(QString(), dblClas);

    btnImprimir = Nomeado(new QPushButton(QStringLiteral("Im&primir"), this), "btnImprimir");
    btnExcel = Nomeado(new QPushButton(QStringLiteral("&Excel"), this), "btnExcel");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    // Otherwise Enter in a field could press one of them, because buttons in a QDialog are
    // auto-default.
    for (QPushButton* b : {btnImprimir, btnExcel, btnFechar}) b->setAutoDefault(false);

    auto* topo = new QHBoxLayout;
    topo->addWidget(gbTipo);
    topo->addWidget(gbSituacao);
    topo->addWidget(gbTipoContabil);
    topo->addStretch();
    auto* saida = new QHBoxLayout;
    auto* rotDesc = new QLabel(QStringLiteral("Desconto >"), this);
    rotDesc->setBuddy(dbeDesc);
    saida->addWidget(rotDesc);
    saida->addWidget(dbeDesc);
    saida->addWidget(chbBob);
    saida->addWidget(rbAgru);
    saida->addWidget(rbDesag);
    auto* rotMod = Nomeado(new QLabel(QStringLiteral("Modelo Relatório"), this), "lblModelo");
    rotMod->setBuddy(rgMod);
    saida->addWidget(rotMod);
    saida->addWidget(rgMod);
    saida->addStretch();
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    for (QPushButton* b : {btnImprimir, btnExcel, btnFechar}) botoes->addWidget(b);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(Gbcob);
    l->addWidget(gbOutras);
    l->addLayout(saida);
    l->addStretch();
    l->addLayout(botoes);

    // cdsBuscaConta holds field definitions for the export and gets no rows here; cdsAuditoria is
    // filled by preencheAuditoria(). Both belong to the form.
    cdsBuscaConta = new DataSet(this);
    cdsAuditoria = new DataSet(this);

    // Lists whose choice Esc, Backspace or Delete clears (not the route nor the customer class).
    for (QComboBox* c : {DBlCobranca, dblkcbTpDocumento, dblClassificacao, dblCentroCusto, dblCidade, dblUsu, dblVen, dblBaixou,
                         DblCobranca2, dblClas})
        ListasRelatorio::LimpaComTeclas(c, true);

    // The collection group's due dates are the same dates as the period's.
    const auto espelha = [](QLineEdit* a, QLineEdit* b) {
        // textEdited reports typing and not setText(), so the two edits do not trigger each other
        // in a loop. For the same reason, a date set by code has to be written to both.
        connect(a, &QLineEdit::textEdited, b, [b](const QString& t) { b->setText(t); });
        connect(b, &QLineEdit::textEdited, a, [a](const QString& t) { a->setText(t); });
    };
    espelha(dbeDtIniRel, dbeDtIniCob);
    espelha(dbeDtFimRel, dbeDtFimCob);

    connect(RbAberto, &QRadioButton::toggled, this, [this] { atualizaJuros(); });
    // activated comes from the user's choice alone. The opening therefore calls atualizaAgrupar()
    // itself, and a setCurrentIndex() on CbOrdem does not reach it.
    connect(CbOrdem, &QComboBox::activated, this, [this] { atualizaAgrupar(); });
    // The two totals exclude each other, though both may be off. Unchecking the other one also
    // fires its handler, which does nothing when v is false.
    connect(chbLocal, &QCheckBox::toggled, this, [this](bool v) { if (v) chbFormaPG->setChecked(false); });
    connect(chbFormaPG, &QCheckBox::toggled, this, [this](bool v) { if (v) chbLocal->setChecked(false); });
    connect(cbPeriodo2, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The print reads these two dates whatever entry is chosen, so dates left behind under
        // "Nenhuma" would still enter the filter.
        if (i == 0) dbeDtIni2->clear(), dbeDtFim2->clear();
    });
    connect(eCli, &QLineEdit::editingFinished, this, [this] { ExecutaAcao([this] { leCliente(); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnExcel, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnExcelClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    EnterComoTab(this);

    // Opening.
    Gbcob->hide();
    rgMod->hide();
    rotMod->hide();
    // Collection starts with no first date, so older overdue instalments are listed too; the
    // normal report starts and ends today.
    if (!m_cobranca) dbeDtIniRel->setText(textoData(hoje));
    dbeDtFimRel->setText(textoData(hoje));
    // Copied by hand, as the mirror above reacts to typing only.
    dbeDtIniCob->setText(dbeDtIniRel->text());
    dbeDtFimCob->setText(dbeDtFimRel->text());
    // Also applies in collection mode, where gbTipo is hidden and filtro() still reads its
    // buttons: the result is receivables.
    RbReceber->setChecked(true);
    atualizaAgrupar();
    if (m_cobranca) {
        gbSituacao->hide();
        gbTipo->hide();
        gbOutras->hide();
        Gbcob->show();
        rgMod->show();
        rotMod->show();
        // The hidden situation group is read by filtro() as well, so collection fixes it to open
        // instalments.
        RbAberto->setChecked(true);
        dbeDtIniCob->setFocus();
        // Such users list only what is due up to today.
        if (PegaRamoAtividade().contains(QStringLiteral("SOFTWARE"))
            && !AcessoLiberado(nullptr, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro do Perfil")))
            dbeDtFimCob->setEnabled(false);
    } else {
        RbReceber->setFocus();
    }
    resize(980, 600);
}

TformContaRelatorio::~TformContaRelatorio() = default;

// Resets the mode when the window is closed, so a form opened later without setting it gets the
// normal report.
void TformContaRelatorio::closeEvent(QCloseEvent* e)
{
    ModoCobranca = 0;
    QDialog::closeEvent(e);
}

// Covers the ends that go through the dialog's result, such as Esc and btnFechar, which calls
// reject().
void TformContaRelatorio::done(int r)
{
    ModoCobranca = 0;
    QDialog::done(r);
}

// The interest option goes with open instalments. It is also unchecked when disabled, so an old
// choice does not come back when the user returns to "Em Aberto".
void TformContaRelatorio::atualizaJuros()
{
    cbJuros->setEnabled(RbAberto->isChecked());
    if (!RbAberto->isChecked()) cbJuros->setChecked(false);
}

// Grouping by day or month needs the rows in due-date order; in another order the same day would
// come up in several separate groups.
void TformContaRelatorio::atualizaAgrupar() { rgAgru->setEnabled(CbOrdem->currentIndex() == int(Ordem::Vencimento)); }

// Resolves the typed name to an id and tells whether one is set. m_clienteDigitado remembers the
// text last resolved, so leaving the field unchanged does not open the search again.
bool TformContaRelatorio::leCliente()
{
    const QString texto = eCli->text().trimmed().toUpper();
    if (texto == m_clienteDigitado) return m_idCliFor > 0;
    if (texto.isEmpty()) {
        m_idCliFor = 0;
        m_clienteDigitado.clear();
        return false;
    }
    const bool receber = RbReceber->isChecked();
    // Looks among customers for receivables and among suppliers for payables, by the button
    // checked at this moment.
    const int id = ServicosCliFor::Acha(texto, receber ? QStringLiteral("C") : QStringLiteral("F"));
    if (id <= 0) {
        // Nobody chosen: the next exit searches again; no customer filter meanwhile.
        m_idCliFor = 0;
        m_clienteDigitado = QStringLiteral("#");
        eCli->setFocus();
        return false;
    }
    m_idCliFor = id;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CLF_CLIFOR WHERE ID_CLIFOR = ?"), {id});
    if (q.next()) eCli->setText(q.value(0).toString().trimmed());
    // Stored in the same trimmed upper case used for the comparison at the top; in another form
    // the next exit would search for the name just found.
    m_clienteDigitado = eCli->text().trimmed().toUpper();
    return true;
}

// Reads every filter except the dates and the route's cities. Dates can be invalid, so
// btnImprimirClick() fills them where it can warn and stop.
Filtro TformContaRelatorio::filtro() const
{
    Filtro f;
    f.tipo = RBPagar->isChecked() ? QStringLiteral("P") : QStringLiteral("R");
    f.situacao = RbAberto->isChecked() ? Situacao::Aberto : RBBaixadas->isChecked() ? Situacao::Baixadas : Situacao::Todas;
    f.tipoData = TipoData(CbPeriodo->currentIndex());
    // Entry 1 here, "Dt.Vencto", is entry 0 in CbPeriodo: the shift by one gives the same
    // TipoData. With "Nenhuma" the field keeps its default.
    if (cbPeriodo2->currentIndex() > 0) f.tipoData2 = TipoData(cbPeriodo2->currentIndex() - 1);
    // An emptied name wins over the id still held in m_idCliFor, which leCliente() clears only
    // when it runs.
    f.idCliFor = eCli->text().trimmed().isEmpty() ? 0 : m_idCliFor;
    f.codBanco = Chave(DBlCobranca);
    f.codTipoDocumento = Chave(dblkcbTpDocumento);
    f.codClassificacao = Chave(dblClassificacao);
    f.codClassificacaoCliFor = Chave(dblClassCli);
    f.codCentroCusto = Chave(dblCentroCusto);
    f.codCidade = Chave(dblCidade);
    f.usuario = Chave(dblUsu);
    f.vendedor = Chave(dblVen);
    f.baixou = Chave(dblBaixou);
    f.especie = rgEsp->currentIndex();
    f.tipoVenda = rgVen->currentIndex();
    f.tipoContabil = rgTipo->currentIndex();
    f.notaCredito = chbCredito->isChecked();
    f.desconto = dbeDesc->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    f.ordem = Ordem(CbOrdem->currentIndex());
    // Applies in collection mode and with a class chosen. "Sair" is index 0 and sets the flag to
    // true, "Não Sair" sets it to false.
    if (m_cobranca && Chave(dblClas) > 0) {
        f.codClassificacaoCobranca = Chave(dblClas);
        f.sairClassificacaoCobranca = rgClas->currentIndex() == 0;
    }
    return f;
}

// m_exporta needs no reset here: the guard at the start of btnImprimirClick() clears it however
// that call ends.
void TformContaRelatorio::btnExcelClick()
{
    btnExcel->setEnabled(false);
    m_exporta = true;
    btnImprimirClick();
}

// The order matters: check the second period, copy the collection choices, read the filter, fill
// the members, then choose the output. The outputs exclude each other and are tried in turn:
// export, audit, receipt printer, collection summary, detailed report.
void TformContaRelatorio::btnImprimirClick()
{
    // Declared before the first check, so the early returns for a missing date also enable the
    // buttons again.
    FimDaExecucao fim{btnImprimir, btnExcel, m_exporta};
    if (cbPeriodo2->currentIndex() > 0) {
        // Once a second date type is chosen both of its dates are required. value_or() makes an
        // invalid date count as missing here, with the same warning.
        if (leData(dbeDtIni2).value_or(QDate()).isNull()) {
            Dialogos::MostraAviso(QStringLiteral("Escolha o período inicial."));
            dbeDtIni2->setFocus();
            return;
        }
        if (leData(dbeDtFim2).value_or(QDate()).isNull()) {
            Dialogos::MostraAviso(QStringLiteral("Escolha o período final."));
            dbeDtFim2->setFocus();
            return;
        }
    }
    btnImprimir->setEnabled(false);
    // Collection has its own order and place lists. Their choices go into the hidden main ones, so
    // filtro() has one source; this must happen before it is called.
    if (m_cobranca) {
        CbOrdem->setCurrentIndex(Cbordem2->currentIndex());
        DBlCobranca->setCurrentIndex(DblCobranca2->currentIndex());
    }
    Filtro f = filtro();
    // Pairs each edit with the field of f it fills; data is a pointer, so the assignment reaches f
    // itself. An empty edit gives a null date and passes, while text that is no date stops the
    // run.
    for (auto [edit, data] : {std::pair{dbeDtIniRel, &f.inicio}, {dbeDtFimRel, &f.fim}, {dbeDtIni2, &f.inicio2}, {dbeDtFim2, &f.fim2}}) {
        const std::optional<QDate> d = leData(edit);
        if (!d) {
            Dialogos::MostraAviso(QStringLiteral("Data inválida!"));
            edit->setFocus();
            return;
        }
        *data = *d;
    }
    // A city route lists the instalments of its cities; another route, or one without cities, none.
    m_cidade.clear();
    if (const int rota = Chave(dblRota); rota > 0) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT D.CODCIDADE FROM USR_ROTA R JOIN USR_ROTA_DETALHE D ON D.CODROTA = R.CODROTA "
                                                    "WHERE R.CODROTA = ? AND R.TIPOROTA = 'C' AND D.CODCIDADE IS NOT NULL"),
                                     {rota});
        while (q.next()) f.cidadesRota << q.value(0).toInt();
    }
    if (f.codCidade > 0 || Chave(dblRota) > 0) m_cidade = QStringLiteral("Cidade: ") + dblCidade->currentText();
    m_cabecalho = Cabecalho(f, dblVen->currentText(), dblCentroCusto->currentText());

    const ParametrosLidos p({QStringLiteral("VE_NOTACREDITO"), QStringLiteral("CO_DOC_DESC_DUP")});
    // Starts from defaults so that no option of an earlier run stays behind.
    m_opcoes = Opcoes{};
    m_opcoes.taxas = TaxasDosParametros(DataServidor());
    m_opcoes.codNotaCredito = p.Inteiro(QStringLiteral("VE_NOTACREDITO"));
    m_opcoes.codDescontoDuplicata = p.Inteiro(QStringLiteral("CO_DOC_DESC_DUP"));
    // Collection lists interest whatever cbJuros says, as that box is hidden there.
    m_opcoes.sairJuros = m_cobranca || (cbJuros->isEnabled() && cbJuros->isChecked());
    m_opcoes.consignada = PegaRamoAtividade().contains(QStringLiteral("CONSIGNADA"));
    // From here on the printouts read the member, so they show the filter of this run even though
    // the widgets may change later.
    m_filtro = f;
    m_resumo.clear();
    const Comando comando = MontaComando(f, m_opcoes.codNotaCredito);
    // An audit run does not come in here even when started from btnExcel: it goes on and ends in
    // the audit grid.
    if (m_exporta && !f.auditoria()) {
        // The export reads the instalments while it writes them: none is kept here.
        m_linhas.clear();
        defineCamposExportacao();
        TformgeExportarExcel exportar(this);
        exportar.Dados = cdsBuscaConta;
        // Index of the last field counted from 0: 0 to 30 are the 31 fields. It has to follow a
        // change in defineCamposExportacao().
        exportar.UltimoCampo = 30;
        exportar.CampoProgresso = 1;
        // Each call starts a new reading from the first row. The command and options are captured
        // by copy, so the reading does not depend on the form's members.
        exportar.Leitura = [comando, opcoes = m_opcoes] {
            auto leitura = std::make_shared<RelatorioContas::Leitura>(comando, opcoes);
            // The shared pointer lets copies of this function go on with the same reading. The
            // function is mutable because l is one row buffer, filled anew for each instalment.
            return [leitura, l = Linha()](QVariantList& valores) mutable {
                if (!leitura->proxima(l)) return false;
                valoresExportacao(l, valores);
                return true;
            };
        };
        // The reading happens while this dialog is open; the guard ends the run after it closes.
        Dialogos::Modal(exportar);
        return;
    }
    // From here the instalments are kept in m_linhas, which the outputs below share.
    m_linhas = Carrega(comando, m_opcoes);
    if (f.auditoria()) {
        preencheAuditoria(Auditoria(m_linhas, f.desconto));
        AbreImpressao(windowTitle(), QString(), *cdsAuditoria);
        return;
    }
    // Comes before the collection models, so "Modelo Bobina" wins over the choice in rgMod.
    if (chbBob->isChecked()) {
        imprimeBobina();
        return;
    }
    if (m_cobranca && rgMod->currentIndex() > 0) {
        // The summary has a query of its own, with one row per customer and not per instalment;
        // Resumo() prints what is stored here.
        m_resumo = ResumoCobranca(MontaComandoResumo(f), m_opcoes.taxas, m_opcoes.codNotaCredito);
        Relatorio::Saida::previa(Resumo(), windowTitle());
        return;
    }
    Relatorio::Saida::previa(Detalhado(), windowTitle());
}

// Prints m_linhas as plain text lines and needs a run that has loaded them. Unset company hooks
// give empty texts.
void TformContaRelatorio::imprimeBobina()
{
    Empresa e;
    e.nome = empresa();
    e.endereco = TformgeImpressao::EnderecoEmpresa ? TformgeImpressao::EnderecoEmpresa() : QString();
    e.cidade = TformgeImpressao::CidadeEmpresa ? TformgeImpressao::CidadeEmpresa() : QString();
    e.telefone = TformgeImpressao::TelefoneEmpresa ? TformgeImpressao::TelefoneEmpresa() : QString();
    const QString porta = PegaParametro(QStringLiteral("VE_PORTA_CUPOM")).Texto().trimmed();
    // Thrown before the document is opened. It leaves btnImprimirClick() through the guard and
    // reaches the ExecutaAcao() around the button's handler.
    if (porta.isEmpty()) throw std::runtime_error("A porta da impressora de cupom (VE_PORTA_CUPOM) não está configurada.");
    DocumentoTexto doc(porta);
    for (const QString& l : Bobina(m_linhas, m_filtro.situacao == Situacao::Baixadas, rbAgru->isChecked(), e)) doc.linha(l);
    doc.fecha();
}

// Creates the fields on the first audit and keeps them; later audits empty the set and fill it
// again.
void TformContaRelatorio::preencheAuditoria(const QList<LinhaAuditoria>& linhas)
{
    if (!cdsAuditoria->Active()) {
        struct Def {
            const char* nome;
            TipoCampo tipo;
            int tamanho;
            const char* rotulo;
            int largura;
            // An empty text means no display format is set, as for the texts and dates below.
            const char* formato;
        };
        static const Def defs[] = {{"CLIENTE", TipoCampo::Texto, 35, "Cliente", 35, ""},
                                   {"CONTA", TipoCampo::Texto, 10, "Conta", 10, ""},
                                   {"DTVENCIMENTO", TipoCampo::Data, 0, "Vencimento", 10, ""},
                                   {"DTPAGAMENTO", TipoCampo::Data, 0, "Pagamento", 10, ""},
                                   {"VALOR", TipoCampo::Moeda, 0, "Valor", 10, "#,##0.00"},
                                   {"VALORPAGO", TipoCampo::Moeda, 0, "Vlr.Pago", 10, "#,##0.00"},
                                   {"DESCONTO", TipoCampo::Moeda, 0, "DESC.", 8, "#,##0.00"},
                                   {"PERCENTUAL", TipoCampo::Moeda, 0, "PERC.", 10, "#,##0.00%"},
                                   {"CAIXA", TipoCampo::Texto, 15, " CAIXA", 15, ""}};
        int tag = 0;
        for (const Def& d : defs) {
            Campo& c = cdsAuditoria->adicionaCampo(QLatin1String(d.nome), d.tipo, d.tamanho);
            c.setDisplayLabel(QString::fromUtf8(d.rotulo));
            c.setDisplayWidth(d.largura);
            if (*d.formato) c.setDisplayFormat(QLatin1String(d.formato));
            // Numbers the fields from 1 to 9 in the order of the table above.
            c.Tag = ++tag;
        }
        cdsAuditoria->CreateDataSet();
    }
    cdsAuditoria->EmptyDataSet();
    for (const LinhaAuditoria& a : linhas) {
        cdsAuditoria->Append();
        // Filled by name, so the order of the fields in defs can change without touching this
        // loop.
        cdsAuditoria->FieldByName(QStringLiteral("CLIENTE")).SetValue(a.cliente);
        cdsAuditoria->FieldByName(QStringLiteral("CONTA")).SetValue(a.conta);
        cdsAuditoria->FieldByName(QStringLiteral("CAIXA")).SetValue(a.caixa);
        cdsAuditoria->FieldByName(QStringLiteral("DTVENCIMENTO")).SetAsDate(a.vencimento);
        cdsAuditoria->FieldByName(QStringLiteral("DTPAGAMENTO")).SetAsDate(a.pagamento);
        cdsAuditoria->FieldByName(QStringLiteral("VALOR")).SetAsCurrency(a.valor);
        cdsAuditoria->FieldByName(QStringLiteral("VALORPAGO")).SetAsCurrency(a.valorPago);
        cdsAuditoria->FieldByName(QStringLiteral("DESCONTO")).SetAsCurrency(a.desconto);
        cdsAuditoria->FieldByName(QStringLiteral("PERCENTUAL")).SetAsCurrency(a.percentual);
        cdsAuditoria->Post();
    }
    // Append() leaves the set on its last row; the grid should open on the first.
    cdsAuditoria->First();
    cdsAuditoria->Tag = 9;
}

// Runs in full once per form. Without this test a second export would add the same fields again.
void TformContaRelatorio::defineCamposExportacao()
{
    if (cdsBuscaConta->Active()) return;
    struct Def {
        const char* nome;
        TipoCampo tipo;
        const char* rotulo;
    };
    // The export offers the first 31 fields, in this order.
    static const Def defs[] = {
        {"CLIFOR", TipoCampo::Texto, "Nome/Razão Social"}, {"DDD", TipoCampo::Texto, "DDD"},
        {"NUMEROFONE", TipoCampo::Texto, "Telefone"},       {"DOCORIGINAL", TipoCampo::Texto, "Número"},
        {"DUPLICATA", TipoCampo::Texto, "Nº Conta"},        {"DTEMISSAO", TipoCampo::Data, "Dt.Emissão"},
        {"DTVENCIMENTO", TipoCampo::Data, "Dt.Vencto"},     {"DTPAGAMENTO", TipoCampo::Data, "Dt.Pagto"},
        {"DTLANCAMENTO", TipoCampo::Data, "Dt.Lancto"},     {"VALOR", TipoCampo::Moeda, "Valor"},
        {"JUROS", TipoCampo::Moeda, "Juros"},               {"MULTA", TipoCampo::Moeda, "Multa"},
        {"DESCONTO", TipoCampo::Moeda, "Desconto"},         {"TOTALLIQUIDO", TipoCampo::Moeda, "Total Líquido"},
        {"VALORPAGO", TipoCampo::Moeda, "Vlr.Pago"},        {"DIASATRASO", TipoCampo::Inteiro, "Dias Atraso"},
        {"VALORATRASO", TipoCampo::Moeda, "Vlr.Atraso"},    {"LOCALCOBRANCA", TipoCampo::Texto, "Loc.Cobrança"},
        {"FORMAPAGAMENTO", TipoCampo::Texto, "Forma Pagto"}, {"CONDICAOPAGAMENTO", TipoCampo::Texto, "Cond.Pagto"},
        {"TIPODOCUMENTO", TipoCampo::Texto, "Tipo Docto"},  {"CAIXA", TipoCampo::Texto, "Caixa"},
        {"TIPOPAGAMENTO", TipoCampo::Texto, "Tipo Pagto"},  {"TIPO", TipoCampo::Texto, "Tipo"},
        {"HISTORICO", TipoCampo::Texto, "Histórico"},       {"LEMBRETE", TipoCampo::Texto, "Lembrete"},
        {"NOSSONUMERO", TipoCampo::Texto, "Nosso número"},  {"REFERENCIA", TipoCampo::Inteiro, "Referência"},
        {"TIPOCONTABIL", TipoCampo::Inteiro, "Tipo Contábil"}, {"CATEGORIA", TipoCampo::Texto, "Categoria"},
        {"ID_CHEQUE", TipoCampo::Inteiro, "Cheque"}};
    for (const Def& d : defs) {
        // Texts get a size of 100; the other types need none and pass 0.
        Campo& c = cdsBuscaConta->adicionaCampo(QLatin1String(d.nome), d.tipo, d.tipo == TipoCampo::Texto ? 100 : 0);
        c.setDisplayLabel(QString::fromUtf8(d.rotulo));
        if (d.tipo == TipoCampo::Moeda) c.setDisplayFormat(QStringLiteral("#,##0.00"));
    }
    cdsBuscaConta->CreateDataSet();
}

// --- printouts ---------------------------------------------------------------------------------

namespace {

using namespace Relatorio;

// Blanks to be filled in by hand, printed under each customer group; the summary has a longer line
// of its own.
const QString kLinhaCobrancaDetalhe = QStringLiteral(
    "Cobrança:___/___/___ Contato:______________________ Obs:________________________________________________________________________________");
const QString kLinhaCobrancaResumo = QStringLiteral(
    "Cobrança:___/___/___ Contato:______________________ Obs:__________________________________________________________________________________________");

// A missing amount becomes a null value, so it differs from a real zero in the printed column.
QVariant moeda(const std::optional<Currency>& v) { return v ? QVariant::fromValue(*v) : QVariant(); }

// Heading of both printouts: logo, company, the report's heading and its city line.
void cabecalho(Definicao& d, const QString& titulo, const QString& cidade)
{
    d.titulo = titulo;
    // The positions are laid out for a width of 277: the right-hand texts start at 200 and are 77
    // wide, and the headings take what is left after the logo.
    d.papel = Papel::a4Paisagem();
    d.cabecalhoPagina.altura = 20;
    double x = 0;
    const QString logo = PegaLogomarca();
    if (!logo.isEmpty()) {
        const QImage imagem(logo);
        // A logo that is missing or cannot be read leaves x at 0 and the headings use the whole
        // width. A loaded one is 30 wide, so they start at 32 and have 245 left.
        if (!imagem.isNull()) {
            d.cabecalhoPagina.imagem({0, 0, 30, 15}, imagem);
            x = 32;
        }
    }
    d.cabecalhoPagina.texto({x, 0, 277 - x, 6}, empresa()).negrito().tamanho(12);
    d.cabecalhoPagina.texto({x, 7, 277 - x, 5}, titulo).negrito().tamanho(10);
    d.cabecalhoPagina.texto({x, 12.5, 200, 5}, cidade).tamanho(9);
    d.cabecalhoPagina.sistema({200, 12.5, 77, 5}, QStringLiteral("Página {pagina}")).tamanho(8).alinha(Alinhamento::Direita);
    d.rodapePagina.altura = 5;
    d.rodapePagina.texto({0, 0, 200, 4}, empresa()).tamanho(7);
    d.rodapePagina.sistema({200, 0, 77, 4}, QStringLiteral("Impresso em: {data} {hora}")).tamanho(7).alinha(Alinhamento::Direita);
}

} // namespace

// Writes m_linhas into a table in memory and then describes the bands that read it by field name.
// Besides the members of the last run it reads a few widgets directly: rgAgru, chbFormaPG,
// chbLocal and cbHist.
Documento TformContaRelatorio::Detalhado() const
{
    const Filtro& f = m_filtro;
    const bool comJuros = m_opcoes.sairJuros;
    const bool aberto = f.situacao == Situacao::Aberto;
    // Settled receivables in the "CONSIGNADA" trade show valorAcessorio2 in the place column and
    // in the first total; both must switch together, with their titles.
    const bool acessorio = f.tipo == QLatin1String("R") && f.situacao == Situacao::Baixadas && m_opcoes.consignada;
    const bool porForma = chbFormaPG->isChecked();
    // A disabled rgAgru keeps its old index, so it is read as 2, "Nenhum".
    const Agrupamento agrupa = AgrupamentoDe(f, rgAgru->isEnabled() ? rgAgru->currentIndex() : 2);
    // The running total is shown for open instalments in due-date order, where it tells how much
    // is due up to each date.
    const bool acumula = f.ordem == Ordem::Vencimento && aberto;

    // The 18 names match by position the values given to acrescenta() below. A field added to one
    // list must be added to the other at the same place.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{
        QStringLiteral("DUPLICATA"), QStringLiteral("NOME"), QStringLiteral("VALOR"), QStringLiteral("DTEMISSAO"), QStringLiteral("DTVENCIMENTO"),
        QStringLiteral("LOCAL"), QStringLiteral("COLUNA7"), QStringLiteral("COLUNA8"), QStringLiteral("CONDICAO"), QStringLiteral("ACUMULADO"),
        QStringLiteral("HISTORICO"), QStringLiteral("GRUPO"), QStringLiteral("CABECALHO"), QStringLiteral("ABERTO"), QStringLiteral("BAIXADO"),
        QStringLiteral("TOTAL"), QStringLiteral("DESCONTADA"), QStringLiteral("SEMDESCONTADA")});
    Currency acumulado;
    for (const Linha& l : m_linhas) {
        QVariant grupo;
        QString titulo;
        // grupo is the value whose change starts a new group, titulo the text above it. Customers
        // break by id, so two of the same name stay apart.
        switch (agrupa) {
        case Agrupamento::Cliente:
            grupo = l.idCliFor;
            titulo = l.cliFor;
            // In name order the heading also carries the phone and the reminder.
            if (f.ordem == Ordem::Nome) titulo += QStringLiteral("   (%1) %2   %3").arg(l.ddd, l.numeroFone, l.lembrete);
            break;
        case Agrupamento::Cidade: grupo = titulo = l.cidade; break;
        case Agrupamento::Dia: grupo = titulo = QStringLiteral("Vencimento: ") + textoData(l.dtVencimento); break;
        case Agrupamento::Mes: grupo = titulo = QStringLiteral("Mês/Ano: ") + l.dtVencimento.toString(QStringLiteral("MM/yyyy")); break;
        case Agrupamento::Nenhum: break;
        }
        // Runs through the whole report and does not restart with a group; a missing value adds
        // nothing.
        acumulado += l.valorAcumulado.value_or(Currency());
        QVariant c7, c8;
        // Columns 7 and 8 change with the report: days late and value with interest, or document
        // type alone, or payment date and value paid. The titles in colunas follow the same three
        // cases.
        if (comJuros) {
            c7 = l.diasAtraso;
            c8 = QVariant::fromValue(l.valorAtraso);
        } else if (aberto) {
            c7 = l.tipoDocumento;
        } else {
            c7 = textoData(l.dtPagamento);
            c8 = QVariant::fromValue(l.valorPago);
        }
        const Currency v2 = l.valor2.value_or(Currency());
        // With interest, valorPago2 already stands for the whole total, so the open value is not
        // added again. With 100 open, 50 in valorPago2 and 30 discounted, this gives 120 without
        // interest and 20 with it.
        const Currency semDesc = (comJuros ? l.valorPago2 : v2 + l.valorPago2) - l.descontada;
        QVariant local = porForma ? QVariant(l.formaPagamento2) : QVariant(l.localCobranca);
        if (acessorio) local = moeda(l.valorAcessorio2);
        // When grouped by customer the name is already in the heading, so its column shows the
        // original document instead.
        dados->acrescenta({l.duplicata, agrupa == Agrupamento::Cliente ? l.docOriginal : l.cliFor, QVariant::fromValue(l.valor),
                           textoData(l.dtEmissao), textoData(l.dtVencimento), local, c7, c8, l.condicaoPagamento,
                           QVariant::fromValue(acumulado), l.historico, grupo, titulo,
                           acessorio ? moeda(l.valorAcessorio2) : moeda(l.valor2), QVariant::fromValue(l.valorPago2),
                           QVariant::fromValue(v2 + l.valorPago2), QVariant::fromValue(l.descontada), QVariant::fromValue(semDesc)});
    }

    Definicao d;
    cabecalho(d, m_cabecalho, m_cidade);
    d.dados = dados;
    // One entry describes a title and its value together, so they share position, width and
    // alignment.
    struct Coluna {
        QString titulo, campo, mascara;
        double x, w;
        bool direita;
    };
    const QString mascaraLocal = acessorio ? QStringLiteral("#,##0.00") : QString();
    std::vector<Coluna> colunas{
        {QStringLiteral("Nº Conta"), QStringLiteral("DUPLICATA"), {}, 0, 22, false},
        {agrupa == Agrupamento::Cliente ? QStringLiteral("Nº Origem") : QStringLiteral("Nome"), QStringLiteral("NOME"), {}, 23, 60, false},
        {QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("#,##0.00"), 84, 20, true},
        {QStringLiteral("Emissão"), QStringLiteral("DTEMISSAO"), {}, 106, 18, false},
        {QStringLiteral("Vencto"), QStringLiteral("DTVENCIMENTO"), {}, 125, 18, false},
        {acessorio ? QStringLiteral("Vlr.Acessório") : porForma ? QStringLiteral("Forma Pagto") : QStringLiteral("Local Cobrança"),
         QStringLiteral("LOCAL"), mascaraLocal, 144, 40, acessorio},
        {comJuros ? QStringLiteral("Dias Atr") : aberto ? QStringLiteral("Tipo Documento") : QStringLiteral("Pagto"), QStringLiteral("COLUNA7"), {},
         185, 30, comJuros},
        {comJuros ? QStringLiteral("Vl.c/Juros") : QStringLiteral("Vlr.Pago"), QStringLiteral("COLUNA8"), QStringLiteral("#,##0.00"), 216, 20,
         true},
        {QStringLiteral("Cond.Pagto"), QStringLiteral("CONDICAO"), {}, 237, 22, false}};
    // Index 7 is COLUNA8, counted from 0. A column inserted before it moves this number. The
    // positions are fixed, so the columns after it do not shift left.
    if (!comJuros && aberto) colunas.erase(colunas.begin() + 7);   // no paid value for open instalments
    if (acumula) colunas.push_back({QStringLiteral("Vl.Acum."), QStringLiteral("ACUMULADO"), QStringLiteral("#,##0.00"), 257, 20, true});
    d.cabecalhoColunas.altura = 5;
    d.cabecalhoColunas.linha({0, 4.8}, {277, 4.8});
    const bool historico = cbHist->isChecked();
    // The history needs a second line: its text goes from 4.5 to 8.5, with a thin rule at 8.8
    // inside the height of 9.
    d.detalhe.altura = historico ? 9 : 4.5;
    for (const Coluna& c : colunas) {
        auto& t = d.cabecalhoColunas.texto({c.x, 0, c.w, 4.5}, c.titulo).negrito().tamanho(8);
        auto& e = d.detalhe.campo({c.x, 0, c.w, 4.5}, c.campo, c.mascara).tamanho(8);
        // Title and value are aligned together so the heading stands over its numbers.
        if (c.direita) t.alinha(Alinhamento::Direita), e.alinha(Alinhamento::Direita);
    }
    if (historico) {
        d.detalhe.campo({23, 4.5, 250, 4}, QStringLiteral("HISTORICO")).tamanho(7).italico();
        d.detalhe.linha({0, 8.8}, {277, 8.8}, 0.1);
    }

    // The totals of a group (its footer) and of the report (the summary).
    const QString rotuloAberto = acessorio ? QStringLiteral("Aces.:") : QStringLiteral("Aberto:");
    // With interest the BAIXADO sum is already the total, hence this label and the separate total
    // left out below.
    const QString rotuloBaixado = comJuros ? QStringLiteral("Total c/juros:") : QStringLiteral("Baixado:");
    const bool mostraTotal = !comJuros;
    // Draws one row of sums at height y. The group footers and the summary share it, and escopo
    // decides whether a sum covers the group or the whole report.
    const auto totais = [&](Banda& b, double y, Escopo escopo) {
        const QString m = QStringLiteral("#,##0.00");
        double x = 0;
        const auto par = [&](const QString& rotulo, const QString& campo) {
            b.texto({x, y, 26, 4.5}, rotulo).negrito().tamanho(8).alinha(Alinhamento::Direita);
            b.soma({x + 27, y, 26, 4.5}, campo, escopo, m).negrito().tamanho(8).alinha(Alinhamento::Direita);
            // A pair takes 26 for the label, 1 of space and 26 for the sum. Five pairs start at 0,
            // 55, 110, 165 and 220 and end at 273, within the 277 of the page.
            x += 55;
        };
        par(rotuloAberto, QStringLiteral("ABERTO"));
        par(rotuloBaixado, QStringLiteral("BAIXADO"));
        if (mostraTotal) par(QStringLiteral("Total:"), QStringLiteral("TOTAL"));
        par(QStringLiteral("Dup.Desc.:"), QStringLiteral("DESCONTADA"));
        par(QStringLiteral("Tot.s/Dup.Desc.:"), QStringLiteral("SEMDESCONTADA"));
    };
    if (agrupa != Agrupamento::Nenhum) {
        Grupo g;
        // The break uses GRUPO and not the heading text, which may hold more than the customer's
        // name.
        g.campoQuebra = QStringLiteral("GRUPO");
        g.cabecalho.altura = 6;
        g.cabecalho.campo({0, 1, 277, 4.5}, QStringLiteral("CABECALHO")).negrito().tamanho(9);
        g.rodape.altura = 7;
        g.rodape.linha({0, 0.5}, {277, 0.5}, 0.1);
        totais(g.rodape, 1.5, Escopo::Grupo);
        if (m_cobranca && agrupa == Agrupamento::Cliente) {
            // The totals take 1.5 to 6 and the line for notes 7 to 11.5, so the footer grows from
            // 7 to 12 to hold both.
            g.rodape.altura = 12;
            g.rodape.texto({0, 7, 277, 4.5}, kLinhaCobrancaDetalhe).tamanho(8);
        }
        d.grupos.push_back(std::move(g));
    }
    // Empty when neither option is checked; the summary then has no extra lines.
    const QStringList porLocal = (chbLocal->isChecked() || porForma) ? TotaisPorLocal(m_linhas, porForma) : QStringList();
    // Must be worked out before the lines are placed: they start at 12 and take 4.5 each, so three
    // lines need 25.5.
    d.resumo.altura = 12 + 4.5 * porLocal.size();
    d.resumo.linha({0, 1}, {277, 1}, 0.3);
    d.resumo.texto({0, 1.5, 60, 4.5}, QStringLiteral("TOTAL GERAL")).negrito().tamanho(8);
    totais(d.resumo, 6, Escopo::Relatorio);
    double y = 12;
    for (const QString& linha : porLocal) {
        // The lines come as ready-made text; a fixed-width font keeps columns made with spaces
        // aligned.
        d.resumo.texto({0, y, 160, 4.5}, linha).familia(QStringLiteral("Courier New")).tamanho(8);
        y += 4.5;
    }
    return diagrama(d);
}

// Lays out m_resumo, one row per customer, and so needs btnImprimirClick() to have filled it.
// rgMod is read again for the line for notes.
Documento TformContaRelatorio::Resumo() const
{
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("CLIFOR"), QStringLiteral("VALOR"), QStringLiteral("MAIORATRASO"),
                                                            QStringLiteral("VALORATRASO"), QStringLiteral("NUMEROFONE")});
    // An empty area code leaves out the brackets, so the phone is not printed as "() number".
    for (const LinhaResumo& r : m_resumo)
        dados->acrescenta({r.cliFor, QVariant::fromValue(r.valor), r.maiorAtraso, QVariant::fromValue(r.valorAtraso),
                           r.ddd.isEmpty() ? r.numeroFone : QStringLiteral("(%1) %2").arg(r.ddd, r.numeroFone)});
    Definicao d;
    cabecalho(d, m_cabecalho, m_cidade);
    d.dados = dados;
    const QString m = QStringLiteral("#,##0.00");
    d.cabecalhoColunas.altura = 5;
    d.cabecalhoColunas.texto({0, 0, 100, 4.5}, QStringLiteral("Nome")).negrito().tamanho(8);
    d.cabecalhoColunas.texto({100, 0, 30, 4.5}, QStringLiteral("Valor")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    d.cabecalhoColunas.texto({132, 0, 25, 4.5}, QStringLiteral("Maior Atraso")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    d.cabecalhoColunas.texto({158, 0, 30, 4.5}, QStringLiteral("Valor Juros")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    d.cabecalhoColunas.texto({192, 0, 85, 4.5}, QStringLiteral("Telefone(s)")).negrito().tamanho(8);
    const bool linhaCobranca = rgMod->currentIndex() == 2;
    // The line for notes runs from 5 to 9.5 under the row, which is why the height goes from 4.5
    // to 10.
    d.detalhe.altura = linhaCobranca ? 10 : 4.5;
    d.detalhe.campo({0, 0, 100, 4.5}, QStringLiteral("CLIFOR")).tamanho(8);
    d.detalhe.campo({100, 0, 30, 4.5}, QStringLiteral("VALOR"), m).tamanho(8).alinha(Alinhamento::Direita);
    d.detalhe.campo({132, 0, 25, 4.5}, QStringLiteral("MAIORATRASO")).tamanho(8).alinha(Alinhamento::Direita);
    d.detalhe.campo({158, 0, 30, 4.5}, QStringLiteral("VALORATRASO"), m).tamanho(8).alinha(Alinhamento::Direita);
    d.detalhe.campo({192, 0, 85, 4.5}, QStringLiteral("NUMEROFONE")).tamanho(8);
    if (linhaCobranca) d.detalhe.texto({0, 5, 277, 4.5}, kLinhaCobrancaResumo).tamanho(8);
    d.resumo.altura = 7;
    d.resumo.linha({0, 1}, {277, 1}, 0.3);
    d.resumo.texto({0, 2, 60, 4.5}, QStringLiteral("TOTAL GERAL:")).negrito().tamanho(8);
    // The sums use the position and width of their columns, 100 and 158, and must move with them.
    // The longest delay has no sum, as adding maximum days would mean nothing.
    d.resumo.soma({100, 2, 30, 4.5}, QStringLiteral("VALOR"), Escopo::Relatorio, m).negrito().tamanho(8).alinha(Alinhamento::Direita);
    d.resumo.soma({158, 2, 30, 4.5}, QStringLiteral("VALORATRASO"), Escopo::Relatorio, m).negrito().tamanho(8).alinha(Alinhamento::Direita);
    return diagrama(d);
}

namespace {

// Registers two menu items for the same dialog before main() runs. The functions inside run when
// an item is picked, which is when formPrincipal is read.
const bool menu = [] {
    const QString item = QStringLiteral("Contas à Pagar\\Receber");
    MenuPrincipal::Registra({{QStringLiteral("&Contas"), QStringLiteral("Relatórios"), item}, QStringLiteral("Relatórios"), item,
                             [] {
                                 // Set before the form is built, because the constructor reads it;
                                 // a value left by another opening would bring up the wrong
                                 // variant.
                                 TformContaRelatorio::ModoCobranca = 0;
                                 AbreFormModal<TformContaRelatorio>(formPrincipal);
                             },
                             {}, {}, QStringLiteral("actRelContasExecute")});
    MenuPrincipal::Registra({{QStringLiteral("&Contas"), QStringLiteral("Relatórios"), QStringLiteral("Cobrança")}, QStringLiteral("Relatórios"),
                             QStringLiteral("Cobrança"),
                             [] {
                                 TformContaRelatorio::ModoCobranca = 2;
                                 AbreFormModal<TformContaRelatorio>(formPrincipal);
                                 // Reset again after the modal form returns, besides the resets in
                                 // closeEvent() and done().
                                 TformContaRelatorio::ModoCobranca = 0;
                             },
                             {}, {}, QStringLiteral("actRelCobrancaExecute")});
    return true;
}();

} // namespace
