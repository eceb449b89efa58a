/*
 * Shows the accounts to receive or to pay in one browser window and starts the work on them:
 * search, totals, settlement and its undoing, negotiation, change, deletion and history. Callers
 * build the window, set its kind, origin and starting ids, and then show it; the first show reads
 * the parameters and fills the list. A search goes from the screen fields through filtro and
 * BuscaContas into m_linhas, which the grid's model reads in place, and Soma adds up the totals.
 * The actions take their rows from Selecao or ContaAtual, whose pointers lead into m_linhas, so
 * ids must be copied before the next search replaces that list.
 */
#include "finance/formContaCadastro.h"

#include "finance/dmCNT.h"

#include "finance/FerramentasContas.h"
#include "finance/LoteBoleta.h"
#include "finance/ManutencaoContas.h"
#include "finance/formContaAltera.h"
#include "finance/formContaConfiguraBoleta.h"
#include "finance/formContaInclui.h"
#include "finance/formContaParcialHistorico.h"
#include "finance/formContaQuitar.h"
#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "framework/Parametros.h"
#include "framework/MenuPrincipal.h"
#include "framework/ServicosCliFor.h"
#include "framework/formPrincipal.h"
#include "framework/Sessao.h"
#include "framework/Suporte.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QActionGroup>
#include <QMenu>
#include <QComboBox>
#include <QCursor>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QAbstractTableModel>
#include <QSet>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace GanchosContas {
namespace {
// The set of hooks lives inside the function, so it is built on the first call. Code that calls
// Define while the program is still starting therefore finds it ready, whatever the order in which
// the files are initialised.
Ganchos& ganchos()
{
    static Ganchos g;
    return g;
}
} // namespace
// The whole set is replaced, not merged: a hook left empty in g is empty afterwards, even if an
// earlier call had filled it. preparaJanela decides which buttons show from the set in force at
// the first show, so a later Define does not bring a button into a window already prepared.
void Define(Ganchos g) { ganchos() = std::move(g); }
const Ganchos& Atuais() { return ganchos(); }
} // namespace GanchosContas

namespace {

const QString kForm = QStringLiteral("formContaCadastro");

QPushButton* botao(QWidget* dono, const char* nome, const QString& legenda, const QString& dica = QString())
{
    auto* b = new QPushButton(legenda, dono);
    b->setObjectName(QString::fromLatin1(nome));
    // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter would then
    // press one. Here Enter moves the focus or opens the change window (see keyPressEvent), so
    // this must stay off.
    b->setAutoDefault(false);
    if (!dica.isEmpty()) b->setToolTip(dica);
    return b;
}

QLineEdit* caixa(QWidget* dono, const char* nome, bool leitura = false)
{
    auto* e = new QLineEdit(dono);
    e->setObjectName(QString::fromLatin1(nome));
    e->setReadOnly(leitura);
    return e;
}

// A box left empty under the mask reads as "//", and a half-typed or impossible day does not parse
// either; all of them come back as a null date. The callers rely on this to tell "no date" from a
// date, without a separate check for empty text.
QDate leData(const QLineEdit* e) { return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")); }
QString textoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }
QString valor(Currency v) { return v.formatado(2, true); }

// Columns of the list: field and title.
struct Coluna {
    const char* campo;
    const char* titulo;
};
// The position in this table is the column number used in the enum below, in the switch of
// ModeloContas::data and in the list of right-aligned columns, so a new column must be added in
// all of them. Past the enum the numbers are written out: 13 is NOSSONUMERO and 20 is ID_CONTA.
// The field name is what a click on the header hands to BuscaContas as the order. The two "Total
// Liquido" titles do not show together, because mostraColunas hides one or the other.
const Coluna colunas[] = {{"IMG", ""},
                          {"CLIFOR", "Cliente/Fornecedor"},
                          {"DUPLICATA", "Duplicata"},
                          {"DOCORIGINAL", "Doc.Origem"},
                          {"DTEMISSAO", "Dt.Emis."},
                          {"DTVENCIMENTO", "Dt.Venc."},
                          {"VALOR", "Valor"},
                          {"DTPAGAMENTO", "Dt.Pag."},
                          {"TOTALLIQUIDO", "Total Liquido"},
                          {"VALORPAGO", "Valor Pago"},
                          {"DIASATRASO", "Dias Atraso"},
                          {"VALORATRASO", "Total Liquido"},
                          {"DTCOMPENSADO", "Dt.Compens"},
                          {"NOSSONUMERO", "Nosso Número"},
                          {"TIPODOCUMENTO", "Tipo Docto"},
                          {"CLASSIFICACAO", "Classificação"},
                          {"LOCALCOBRANCA", "Local Cobrança"},
                          {"HISCHEQUE", "Histórico do Cheque"},
                          {"OBSCHEQUE", "Observação do cheque"},
                          {"HISTORICO", "Histórico"},
                          {"ID_CONTA", "ID Conta"},
                          {"ID_MOVIMENTO", "ID Movto"},
                          {"ID_CHEQUE", "ID Cheque"}};
// Taken from the table itself, so the column count follows when an entry is added or removed.
constexpr int NColunas = int(sizeof colunas / sizeof *colunas);
enum { cImg, cCliFor, cDuplicata, cDoc, cEmis, cVenc, cValor, cPag, cTotal, cPago, cDias, cAtraso, cCompens };

// The state pictures: a disc coloured by the state (open, overdue, settled, credit note, loss) with
// the kind's letter and marks for cheque, partial and card.
} // namespace

// Turns a state code into its picture by searching the words of LegendaImagemConta, apart from
// codes 42 and 43, which have fixed colours and letters. Rewording a legend can therefore change
// the colour, letter or marks of the picture.
QPixmap ImagemEstadoConta(int codigo)
{
    static QHash<int, QPixmap> cache;
    // The grid asks for the picture at each repaint of a cell, so a picture is drawn once per code
    // and then kept for the life of the program.
    if (cache.contains(codigo)) return cache.value(codigo);
    QPixmap p(18, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QString legenda = LegendaImagemConta(codigo);
    QColor cor(0, 120, 215);
    // The order of the tests decides: the two fixed codes come first, and "quitad" is looked for
    // before the words for lateness, so a legend holding both gets the settled green. A legend
    // that matches none keeps the blue set above.
    if (codigo == 42) cor = QColor(128, 0, 128);
    else if (codigo == 43) cor = QColor(230, 120, 0);
    else if (legenda.contains(QLatin1String("quitad"))) cor = QColor(0, 150, 60);
    else if (legenda.contains(QLatin1String("atraso")) || legenda.contains(QLatin1String("vencid"))) cor = QColor(200, 0, 0);
    g.setBrush(cor);
    g.setPen(Qt::NoPen);
    g.drawEllipse(1, 1, 14, 14);
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setPixelSize(9);
    f.setBold(true);
    g.setFont(f);
    const QString letra = codigo == 42 ? QStringLiteral("N") : codigo == 43 ? QStringLiteral("!")
                          : legenda.startsWith(QLatin1String("Acordo")) ? QStringLiteral("A")
                          : legenda.startsWith(QLatin1String("Duplicata")) ? QStringLiteral("D") : QStringLiteral("C");
    g.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, letra);
    g.setPen(Qt::NoPen);
    // The marks are drawn after the disc because they overlap its right edge by a little. The
    // cheque mark starts at height 0 and the partial mark at height 6, both 4 high, so an account
    // with both shows both.
    if (legenda.contains(QLatin1String("cheque"))) g.setBrush(Qt::yellow), g.drawRect(14, 0, 4, 4);
    if (legenda.contains(QLatin1String("parcial"))) g.setBrush(Qt::black), g.drawRect(14, 6, 4, 4);
    if (legenda.contains(QLatin1String("cartão"))) g.setBrush(Qt::cyan), g.drawRect(14, 12, 4, 4);
    cache.insert(codigo, p);
    return p;
}

// The list as the grid shows it, read on demand from the loaded rows.
class ModeloContas : public QAbstractTableModel {
public:
    // Keeps a reference to the window's own list, not a copy. When BuscaContas assigns new rows
    // the model reads them at once, which is why each search has to go on to mostraLista and its
    // reset before the grid is used again.
    ModeloContas(TformContaCadastro* dono, const QList<LinhaConta>& linhas) : QAbstractTableModel(dono), m_dono(dono), m_linhas(linhas) {}
    // A table has no rows below a row, so a valid parent answers zero, as Qt asks of flat models.
    int rowCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : int(m_linhas.size()); }
    int columnCount(const QModelIndex& p = QModelIndex()) const override { return p.isValid() ? 0 : NColunas; }
    QVariant headerData(int secao, Qt::Orientation o, int papel) const override
    {
        if (o != Qt::Horizontal || secao < 0 || secao >= NColunas) return QVariant();
        if (papel == Qt::DisplayRole)
            return secao == cCliFor && comprador ? QStringLiteral("Comprador") : QString::fromUtf8(colunas[secao].titulo);
        if (papel == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            // colunaOrdem starts at -1, which matches no section, so no title is underlined until
            // a header click sets it.
            f.setUnderline(secao == colunaOrdem);
            return f;
        }
        return QVariant();
    }
    QVariant data(const QModelIndex& i, int papel) const override
    {
        // The row is checked against the list as it is now, so an index from before a shorter
        // search gives an empty value and not a read past the end.
        if (!i.isValid() || i.row() >= m_linhas.size()) return QVariant();
        const LinhaConta& l = m_linhas[i.row()];
        const int c = i.column();
        if (papel == Qt::DecorationRole && c == cImg) return ImagemEstadoConta(l.imagem);
        if (papel == Qt::ToolTipRole && c == cImg) return LegendaImagemConta(l.imagem);
        if (papel == Qt::TextAlignmentRole) {
            static const QSet<int> direita = {cValor, cTotal, cPago, cDias, cAtraso, 20, 21, 22};
            return direita.contains(c) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        }
        if (papel == Qt::ForegroundRole) {
            // Overdue open rows in red; losses and customers listed with the credit bureau in orange.
            const bool notaCredito = codNotaCredito > 0 && l.codTipoDocumento == codNotaCredito;
            // Orange is tested before red, so an open loss that is also overdue shows orange. With
            // spc on, open rows turn orange except the credit notes. A code of 0 means the
            // parameter is not set, and the "> 0" tests stop it from matching rows whose own code
            // is 0.
            if (l.aberta && ((codPrejuizo > 0 && l.codClassificacao == codPrejuizo) || (spc && !notaCredito))) return QColor(255, 140, 0);
            // The comparison is strict: an account due on day 10 is still in the normal colour on
            // day 10 and turns red on day 11. Settled rows keep the default colour whatever their
            // due date.
            if (l.aberta && l.dtVencimento.isValid() && l.dtVencimento < hoje) return QColor(Qt::red);
            return QVariant();
        }
        if (papel != Qt::DisplayRole) return QVariant();
        switch (c) {
        case cImg: return QString();
        case cCliFor: return comprador ? l.nomeComprador : l.cliFor;
        case cDuplicata: return l.duplicata;
        case cDoc: return l.docOriginal;
        case cEmis: return textoData(l.dtEmissao);
        case cVenc: return textoData(l.dtVencimento);
        case cValor: return valor(l.valor);
        case cPag: return textoData(l.dtPagamento);
        case cTotal: return l.dtPagamento.isValid() ? valor(l.totalLiquido) : QString();
        case cPago: return l.dtPagamento.isValid() ? valor(l.valorPago) : QString();
        case cDias: return QString::number(l.diasAtraso);
        case cAtraso: return valor(l.valorAtraso);
        case cCompens: return textoData(l.dtCompensado);
        case 13: return l.nossoNumero;
        case 14: return l.tipoDocumento;
        case 15: return l.classificacao;
        case 16: return l.localCobranca;
        case 17: return l.hisCheque;
        case 18: return l.obsCheque;
        case 19: return l.historico;
        case 20: return QString::number(l.idConta);
        case 21: return l.idMovimento > 0 ? QString::number(l.idMovimento) : QString();
        case 22: return l.idCheque > 0 ? QString::number(l.idCheque) : QString();
        default: return QVariant();
        }
    }
    // Rebuilds everything the view knows about the rows. The view forgets its current cell and
    // selection here, so mostraLista sets the current row again afterwards.
    void reinicia()
    {
        beginResetModel();
        endResetModel();
    }
    void cabecalho() { emit headerDataChanged(Qt::Horizontal, 0, NColunas - 1); }
    // These fields are what the cells and titles need beyond the row itself. mostraLista copies
    // them from the window before each reset, so the colours are judged by the same date and codes
    // as the search; colunaOrdem is set by the header click.
    bool comprador = false;
    bool spc = false;
    int codNotaCredito = 0, codPrejuizo = 0, colunaOrdem = -1;
    QDate hoje;

private:
    TformContaCadastro* m_dono;
    const QList<LinhaConta>& m_linhas;
};

namespace {

} // namespace

// --- window --------------------------------------------------------------------------------------

TformContaCadastro::TformContaCadastro(QWidget* owner) : QDialog(owner)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Cadastro de Contas"));
    auto* raiz = new QVBoxLayout(this);

    pnBusca = new QWidget(this);
    pnBusca->setObjectName(QStringLiteral("pnBusca"));
    auto* gb = new QGridLayout(pnBusca);
    gb->setContentsMargins(0, 0, 0, 0);
    auto* lCli = new QLabel(QStringLiteral(" Cliente "), pnBusca);
    lCli->setObjectName(QStringLiteral("lCli"));
    eCli = caixa(pnBusca, "eCli");
    lCli->setBuddy(eCli);
    eCli->installEventFilter(this);
    // textEdited fires for typing but not for setText, so the call inside does not start the
    // handler again. setText sends the cursor to the end, hence the saved position, without which
    // typing in the middle of a name would jump.
    connect(eCli, &QLineEdit::textEdited, eCli, [this](const QString& t) {
        const int pos = eCli->cursorPosition();
        eCli->setText(t.toUpper());
        eCli->setCursorPosition(pos);
    });
    gb->addWidget(lCli, 0, 0);
    gb->addWidget(eCli, 0, 1, 1, 3);
    auto* lIni = new QLabel(QStringLiteral("Dt. Inicial "), pnBusca);
    dbeDtInicial = caixa(pnBusca, "dbeDtInicial");
    dbeDtInicial->setInputMask(QStringLiteral("99/99/9999;_"));
    lIni->setBuddy(dbeDtInicial);
    auto* lFim = new QLabel(QStringLiteral("Dt. Final "), pnBusca);
    dbDtFim = caixa(pnBusca, "dbDtFim");
    dbDtFim->setInputMask(QStringLiteral("99/99/9999;_"));
    lFim->setBuddy(dbDtFim);
    auto* lDatas = new QLabel(QStringLiteral("Dt. Busca "), pnBusca);
    cbDatas = new QComboBox(pnBusca);
    cbDatas->setObjectName(QStringLiteral("cbDatas"));
    // The position in this list is the value the filter gets as tipoData, and other methods set it
    // by number: 3 is the payment date, 4 the due date and 0 no date kind. The entries must keep
    // this order.
    cbDatas->addItems({QString(), QStringLiteral("Emissao"), QStringLiteral("Lançamento"), QStringLiteral("Pagamento"), QStringLiteral("Vencimento")});
    lDatas->setBuddy(cbDatas);
    for (QLineEdit* e : {dbeDtInicial, dbDtFim}) e->installEventFilter(this);
    cbDatas->installEventFilter(this);
    gb->addWidget(lIni, 1, 0);
    gb->addWidget(dbeDtInicial, 1, 1);
    gb->addWidget(lFim, 1, 2);
    gb->addWidget(dbDtFim, 1, 3);
    gb->addWidget(lDatas, 2, 0);
    gb->addWidget(cbDatas, 2, 1);
    rgSituacao = new QGroupBox(QStringLiteral(" Situação "), pnBusca);
    rgSituacao->setObjectName(QStringLiteral("rgSituacao"));
    auto* ls = new QHBoxLayout(rgSituacao);
    const char* nomes[] = {"rbAberto", "rbVencidas", "rbBaixados", "rbTodos"};
    const QString legendas[] = {QStringLiteral("Em Aberto"), QStringLiteral("Vencidas"), QStringLiteral("Baixados"), QStringLiteral("Todos")};
    for (int i = 0; i < 4; ++i) {
        rbSituacao[i] = new QRadioButton(legendas[i], rgSituacao);
        rbSituacao[i]->setObjectName(QString::fromLatin1(nomes[i]));
        ls->addWidget(rbSituacao[i]);
        // The button's position is the value of m_situacao: 0 open, 1 overdue, 2 settled, 3 all.
        // clicked fires for the user and not for setChecked, so code that checks a button must set
        // m_situacao itself and then search, as the other methods here do.
        connect(rbSituacao[i], &QRadioButton::clicked, this, [this, i] { mudaSituacao(i); });
    }
    rbSituacao[0]->setChecked(true);
    gb->addWidget(rgSituacao, 0, 4, 2, 1);
    btnFiltrar = botao(pnBusca, "btnFiltrar", QStringLiteral("Filtrar"));
    btnCancelaFiltro = botao(pnBusca, "btnCancelaFiltro", QStringLiteral("Limpar"), QStringLiteral("Cancela Filtro"));
    gb->addWidget(btnFiltrar, 0, 5);
    gb->addWidget(btnCancelaFiltro, 1, 5);
    lEnd = new QLabel(pnBusca);
    lEnd->setObjectName(QStringLiteral("lEnd"));
    lStatus = new QLabel(pnBusca);
    lStatus->setObjectName(QStringLiteral("lStatus"));
    lblMediaDiasAtraso = new QLabel(pnBusca);
    lblMediaDiasAtraso->setObjectName(QStringLiteral("lblMediaDiasAtraso"));
    lblMediaDiasAtraso->setToolTip(QStringLiteral("Média dias atraso contas pagas"));
    pnLembrete = new QLabel(pnBusca);
    pnLembrete->setObjectName(QStringLiteral("pnLembrete"));
    pnLembrete->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
    gb->addWidget(lEnd, 3, 0, 1, 4);
    // lStatus shares its grid cell with lEnd. preparaJanela hides one of the two: lEnd for
    // payables, lStatus for the other kind.
    gb->addWidget(lStatus, 3, 0, 1, 4);
    gb->addWidget(lblMediaDiasAtraso, 3, 4);
    gb->addWidget(pnLembrete, 2, 2, 1, 3);
    raiz->addWidget(pnBusca);

    pnTaxa = new QLabel(this);
    pnTaxa->setObjectName(QStringLiteral("pnTaxa"));
    pnTaxa->setStyleSheet(QStringLiteral("background: #ffffc0; color: #000080; font-weight: bold; padding: 2px;"));
    pnTaxa->hide();
    raiz->addWidget(pnTaxa);

    pnTaxaEdicao = new QGroupBox(QStringLiteral("Juro Negociado"), this);
    pnTaxaEdicao->setObjectName(QStringLiteral("pnTaxaEdicao"));
    auto* ft = new QFormLayout(pnTaxaEdicao);
    eTxJuros = caixa(pnTaxaEdicao, "eTxJuros");
    eTxMulta = caixa(pnTaxaEdicao, "eTxMulta");
    eDtCalculo = caixa(pnTaxaEdicao, "eDtCalculo");
    eDtCalculo->setInputMask(QStringLiteral("99/99/9999;_"));
    // Lets through digits with at most one comma, and also an empty box or a comma alone, since
    // each part may be missing. confirmaTaxas has to catch those two when it converts the text.
    const QRegularExpression numero(QStringLiteral("^[0-9]*,?[0-9]*$"));
    eTxJuros->setValidator(new QRegularExpressionValidator(numero, eTxJuros));
    eTxMulta->setValidator(new QRegularExpressionValidator(numero, eTxMulta));
    ft->addRow(QStringLiteral("Tx.Juros mês:"), eTxJuros);
    ft->addRow(QStringLiteral("Taxa de Multa:"), eTxMulta);
    ft->addRow(QStringLiteral("Calcular até dia:"), eDtCalculo);
    btnOKTaxa = botao(pnTaxaEdicao, "btnOKTaxa", QStringLiteral("OK"));
    ft->addRow(btnOKTaxa);
    pnTaxaEdicao->hide();
    raiz->addWidget(pnTaxaEdicao);

    dbgConta = new QTableView(this);
    dbgConta->setObjectName(QStringLiteral("dbgConta"));
    m_modelo = new ModeloContas(this, m_linhas);
    dbgConta->setModel(m_modelo);
    dbgConta->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgConta->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgConta->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgConta->verticalHeader()->hide();
    dbgConta->verticalHeader()->setDefaultSectionSize(20);
    dbgConta->horizontalHeader()->setSectionsClickable(true);
    dbgConta->setColumnWidth(cImg, 24);
    dbgConta->setColumnWidth(cCliFor, 300);
    dbgConta->setStyleSheet(QStringLiteral("QTableView::item:selected { background: teal; color: white; }"));
    dbgConta->installEventFilter(this);
    dbgConta->setContextMenuPolicy(Qt::CustomContextMenu);
    raiz->addWidget(dbgConta, 1);
    pmConferencia = new QMenu(this);
    pmConferencia->setObjectName(QStringLiteral("pmConferencia"));
    // The group makes the four entries exclusive, so one is ticked at a time. The letter kept as
    // the entry's data is the value that goes into m_conferencia and from there into the filter.
    auto* grupoConferencia = new QActionGroup(pmConferencia);
    const struct {
        const char* nome;
        const char* legenda;
        const char* filtro;
    } conferencias[] = {{"SomenteConferidas", "Somente Conferidas", "C"},
                        {"NaoConferidas", "Não Conferidas", "N"},
                        {"AcordoDuplicatas", "Acordo/Duplicatas", "A"},
                        {"Todas", "Todas", "T"}};
    for (const auto& c : conferencias) {
        QAction* a = pmConferencia->addAction(QString::fromUtf8(c.legenda));
        a->setObjectName(QString::fromLatin1(c.nome));
        a->setCheckable(true);
        a->setData(QString::fromLatin1(c.filtro));
        grupoConferencia->addAction(a);
        connect(a, &QAction::triggered, this, [this, a] { filtraConferencia(a->data().toString()); });
    }
    connect(dbgConta, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { menuConferencia(p); });

    gbDados = new QGroupBox(this);
    gbDados->setObjectName(QStringLiteral("gbDados"));
    auto* gt = new QGridLayout(gbDados);
    // Each total takes a pair of grid columns, label then box: col 1 gives columns 2 and 3. The
    // optional lbl hands the label back for the two captions that Soma rewrites when the totals
    // turn to the selection.
    auto total = [&](const char* nome, const QString& rotulo, int linha, int col, QLabel** lbl = nullptr) {
        auto* l = new QLabel(rotulo, gbDados);
        QLineEdit* e = caixa(gbDados, nome, true);
        e->setAlignment(Qt::AlignRight);
        l->setBuddy(e);
        gt->addWidget(l, linha, col * 2);
        gt->addWidget(e, linha, col * 2 + 1);
        if (lbl) *lbl = l;
        return e;
    };
    eTotal = total("eTotal", QStringLiteral("Nº de Contas"), 0, 0);
    eAberta = total("eAberta", QStringLiteral("Total em Aberto"), 0, 1, &lAberta);
    ePago = total("ePago", QStringLiteral("Total Pago"), 0, 2);
    eAbertaJuros = total("eAbertaJuros", QStringLiteral("Aberto com Juros e Multas"), 1, 1, &lAbertaJuros);
    eVencida = total("eVencida", QStringLiteral("Total Vencido"), 1, 0);
    eVencidaJuros = total("eVencidaJuros", QStringLiteral("Vencido com Juros e Multas"), 1, 2);
    lAberta->setObjectName(QStringLiteral("lAberta"));
    lAbertaJuros->setObjectName(QStringLiteral("lAbertaJuros"));
    raiz->addWidget(gbDados);

    pnBotoes = new QWidget(this);
    pnBotoes->setObjectName(QStringLiteral("pnBotoes"));
    auto* linhasBotoes = new QVBoxLayout(pnBotoes);
    linhasBotoes->setContentsMargins(0, 0, 0, 0);
    auto* lb = new QHBoxLayout;
    linhasBotoes->addLayout(lb);
    btnQuitar = botao(pnBotoes, "btnQuitar", QStringLiteral("&Quitar"), QStringLiteral("Quitar contas selecionadas"));
    btnDesfazer = botao(pnBotoes, "btnDesfazer", QStringLiteral("&Desfazer Baixa"), QStringLiteral("Desquitar contas selecionadas"));
    btnTaxas = botao(pnBotoes, "btnTaxas", QStringLiteral("&Taxas"), QStringLiteral("Mudar Taxa de Juros"));
    btnLocalizar = botao(pnBotoes, "btnLocalizar", QStringLiteral("&Localizar"), QStringLiteral("Localizar Conta"));
    btnDetalhes = botao(pnBotoes, "btnDetalhes", QStringLiteral("Detal&hes"), QStringLiteral("Detalhes do Movimento"));
    btnImagem = botao(pnBotoes, "btnImagem", QStringLiteral("Imagem"), QStringLiteral("Legenda das situações"));
    btnCliente = botao(pnBotoes, "btnCliente", QStringLiteral("Cliente"), QStringLiteral("Visualizar Dados do Cliente"));
    btnSQL = botao(pnBotoes, "btnSQL", QStringLiteral("SQL"), QStringLiteral("Comandos SQL"));
    btnLoteBoleta = botao(pnBotoes, "btnLoteBoleta", QStringLiteral("Lote &Boleta"));
    btnFechar = botao(pnBotoes, "btnFechar", QStringLiteral("&Fechar"));
    // Its parent is the window and not pnBotoes, and it is not put in a layout: it carries a right
    // and is not meant to be seen. DescontoBaixaLiberado reads its enabled state, so it must exist
    // even though it stays hidden.
    btnDescontoBaixa = botao(this, "btnDescontoBaixa", QStringLiteral("Desconto Baixa"), QStringLiteral("Permitir Desconto na Baixa"));
    btnNovo = botao(pnBotoes, "btnNovo", QStringLiteral("&Novo"), QStringLiteral("Incluir Conta"));
    btnNegociar = botao(pnBotoes, "btnNegociar", QStringLiteral("&Negociar"), QStringLiteral("Negociar Contas selecionadas"));
    btnAlterar = botao(pnBotoes, "btnAlterar", QStringLiteral("&Alterar"), QStringLiteral("Alterar conta"));
    btnExcluir = botao(pnBotoes, "btnExcluir", QStringLiteral("E&xcluir"), QStringLiteral("Excluir contas selecionadas"));
    btnHistorico = botao(pnBotoes, "btnHistorico", QStringLiteral("&Histórico"), QStringLiteral("Histórico de contas parciais"));
    pmNegociar = new QMenu(this);
    pmNegociar->setObjectName(QStringLiteral("pmNegociar"));
    QAction* acordo = pmNegociar->addAction(QStringLiteral("Gerar &Acordo"));
    acordo->setObjectName(QStringLiteral("GerarAcordo"));
    QAction* duplicata = pmNegociar->addAction(QStringLiteral("Gerar &Duplicata"));
    duplicata->setObjectName(QStringLiteral("GerarDuplicata"));
    // btnAlterar is not in this list. When its right is refused, btnAlterarClick still opens the
    // change window, but for reading only.
    MarcaBotoesDeDireito({btnQuitar, btnDesfazer, btnTaxas, btnLocalizar, btnDescontoBaixa, btnNovo, btnNegociar, btnExcluir, btnHistorico});
    btnDescontoBaixa->hide();   // read by the settlement: its state follows the profile's button rights
    for (QPushButton* b : {btnNovo, btnNegociar, btnAlterar, btnExcluir, btnHistorico, btnQuitar, btnDesfazer, btnTaxas, btnLocalizar,
                           btnDetalhes, btnImagem, btnCliente, btnLoteBoleta, btnSQL})
        lb->addWidget(b);
    lb->addStretch();
    lb->addWidget(btnFechar);
    auto* lf = new QHBoxLayout;
    linhasBotoes->addLayout(lf);
    criaFerramentas(lf);
    criaImpressao(lf);
    raiz->addWidget(pnBotoes);

    connect(btnFiltrar, &QPushButton::clicked, this, [this] { Filtrar(); });
    connect(btnCancelaFiltro, &QPushButton::clicked, this, [this] { limpaFiltro(); });
    connect(btnQuitar, &QPushButton::clicked, this, [this] { btnQuitarClick(); });
    connect(btnDescontoBaixa, &QPushButton::clicked, this, [this] { btnQuitarClick(); });
    connect(btnDesfazer, &QPushButton::clicked, this, [this] { btnDesfazerClick(); });
    connect(btnTaxas, &QPushButton::clicked, this, [this] { abreTaxas(); });
    connect(btnOKTaxa, &QPushButton::clicked, this, [this] { confirmaTaxas(); });
    connect(btnDetalhes, &QPushButton::clicked, this, [this] { detalhes(); });
    connect(btnNovo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnNovoClick(); }); });
    connect(btnNegociar, &QPushButton::clicked, this, [this] { pmNegociar->popup(QCursor::pos()); });
    connect(acordo, &QAction::triggered, this, [this] { ExecutaAcao([this] { btnNegociarClick(1); }); });
    connect(duplicata, &QAction::triggered, this, [this] { ExecutaAcao([this] { btnNegociarClick(2); }); });
    connect(btnAlterar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnAlterarClick(); }); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnExcluirClick(); }); });
    connect(btnHistorico, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnHistoricoClick(); }); });
    connect(btnSQL, &QPushButton::clicked, this, [this] { abreSQL(); });
    connect(btnFechar, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnImagem, &QPushButton::clicked, this, [this] {
        if (GanchosContas::Atuais().legenda) GanchosContas::Atuais().legenda(this);
    });
    connect(btnLocalizar, &QPushButton::clicked, this, [this] {
        if (!TemAcesso(btnLocalizar, kForm, QStringLiteral("BOTAO"), btnLocalizar->toolTip())) return;
        // Stays at -1 when the search window gives no situation; the range test below then leaves
        // the current one as it is.
        int situacao = -1;
        const int id = GanchosContas::Atuais().localizar ? GanchosContas::Atuais().localizar(this, m_tipo, &situacao) : 0;
        if (id <= 0) return;
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR FROM CNT_CONTA WHERE ID_CONTA = ?"), {id});
        // Choosing the customer already runs a search, but with the situation still in force. The
        // situation is set after it, and the BuscaContas(4) below searches again with both, so
        // that the account found can be in the list when it is selected.
        if (q.next() && q.value(0).toInt() > 0) escolheCliente(q.value(0).toInt());
        if (situacao >= 0 && situacao < 4) rbSituacao[situacao]->setChecked(true), m_situacao = situacao;
        BuscaContas(4);
        selecionaContas({id});
    });
    connect(btnLoteBoleta, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnLoteBoletaClick(); }); });
    connect(btnCliente, &QPushButton::clicked, this, [this] {
        if (eCli->text().trimmed().isEmpty() || m_idCliFor <= 0) return;
        ServicosCliFor::Mostra(this, m_idCliFor, QStringLiteral("C"));
    });
    // The picture column has nothing to sort by, so its title selects all rows instead. Any other
    // title searches the database again, ordered by that column's field, and then moves the
    // underline; the loaded rows are not sorted in memory.
    connect(dbgConta->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int col) {
        if (col == cImg) {
            selecionaTodas();
            return;
        }
        BuscaContas(1, QString::fromLatin1(colunas[col].campo));
        m_modelo->colunaOrdem = col;
        m_modelo->cabecalho();
    });
    // In the collector mode a double click is the pick: the id is stored for the caller and the
    // window closes with accept. Otherwise it acts as the change button, and so it must respect
    // that button: with the panel hidden or the button disabled nothing happens.
    connect(dbgConta, &QTableView::doubleClicked, this, [this] {
        if (m_linhas.isEmpty()) return;
        if (Origem == QLatin1String("COBRADOR")) {
            if (const LinhaConta* l = ContaAtual()) {
                IdContaCobrador = l->idConta;
                // where the callers of this mode (the carnê lot, the collectors) read the pick
                if (dmCNT) dmCNT->cdsBuscaCobrador->Tag = l->idConta;
            }
            accept();
            return;
        }
        if (pnBotoes->isVisible() && btnAlterar->isEnabled()) ExecutaAcao([this] { btnAlterarClick(); });
    });
    // This connection must come after setModel, which gives the view a new selection model. The
    // order inside matters too: Soma takes its rows from Selecao, which reads the list that
    // atualizaOrdemSelecao has just brought up to date.
    connect(dbgConta->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        atualizaOrdemSelecao();
        Soma();
    });
    resize(798, 540);
}

TformContaCadastro::~TformContaCadastro() = default;

namespace {

// The right of the browser: the main window's "Contas" menu entry of the kind.
const QString GrupoDireitoContas = QStringLiteral("Contas");
// Any kind other than "P" counts as receivable. The same word names the right and the menu entry,
// so both must be built through this function to stay alike.
QString itemDireitoContas(const QString& tipo) { return tipo == QLatin1String("P") ? QStringLiteral("Pagar") : QStringLiteral("Receber"); }

// Opens the window without asking the right; AbreContas asks it first, and the menu entry comes
// here directly. The fields are set between construction and Modal because the first show reads
// them: set later, they would not shape the opening.
void mostraContas(QWidget* dono, const QString& tipo, const QString& origem, int idCliFor, int idMovimento)
{
    TformContaCadastro f(dono);
    f.SetTipoConta(tipo);
    f.setWindowTitle(origem == QLatin1String("CLF") && tipo == QLatin1String("R") ? QStringLiteral("Contas à Receber")
                     : tipo == QLatin1String("P")                                ? QStringLiteral("Cadastro de Contas a Pagar")
                                                                                  : QStringLiteral("Cadastro de Contas a Receber"));
    f.Origem = origem;
    f.IdCliForInicial = idCliFor;
    f.IdMovimentoInicial = idMovimento;
    Dialogos::Modal(f);
}

} // namespace

void TformContaCadastro::AbreContas(QWidget* dono, const QString& tipo, const QString& origem, int idCliFor, int idMovimento)
{
    // Every way into the browser (the slip lot, the sale note, the customer register, the credit
    // check) asks the right its main-window entry asks.
    if (!TemAcesso(nullptr, QStringLiteral("formPrincipal"), GrupoDireitoContas, itemDireitoContas(tipo))) return;
    mostraContas(dono, tipo, origem, idCliFor, idMovimento);
}

// The preparation waits for the first show because the kind, the origin and the starting ids are
// set after the constructor. The flag is raised before the call, so showing the window again does
// not reset the user's search.
void TformContaCadastro::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_preparada) {
        m_preparada = true;
        preparaJanela();
    }
}

// Puts back the rates of the parameters and drops any negotiated ones, together with their yellow
// notice. Filtrar and limpaFiltro come through here, so negotiated rates last until the next new
// search; code that must keep them calls BuscaContas directly.
void TformContaCadastro::leTaxas()
{
    m_taxas = TaxasDosParametros(m_hoje);
    m_negociado = false;
    pnTaxa->hide();
}

void TformContaCadastro::preparaJanela()
{
    // What the window reads of the store, in one go.
    const ParametrosLidos p({QStringLiteral("GE_SQL"), QStringLiteral("GE_SQL_PERFIL"), QStringLiteral("CO_PREJUIZO"), QStringLiteral("VE_NOTACREDITO"),
                             QStringLiteral("VE_CLIENTE_AVULSO"), QStringLiteral("CO_USUARIO_BUSCA_NV")});
    m_geSql = p[QStringLiteral("GE_SQL")].Ligado();
    // Both conditions are needed: the SQL option switched on, and the user's profile equal to the
    // one named in GE_SQL_PERFIL.
    btnSQL->setVisible(m_geSql && p.Inteiro(QStringLiteral("GE_SQL_PERFIL")) == sessao().CodPerfil);
    m_hoje = DataServidor();
    m_codPrejuizo = p.Inteiro(QStringLiteral("CO_PREJUIZO"));
    m_codNotaCredito = p.Inteiro(QStringLiteral("VE_NOTACREDITO"));
    m_clienteAvulso = p.Inteiro(QStringLiteral("VE_CLIENTE_AVULSO"));
    m_conferencia = QStringLiteral("T");
    leTaxas();
    // The first search of the opening uses the date and rates just read.
    m_lidoAoAbrir = true;
    // The rights are applied before the first search and before the special openings below, which
    // disable or hide more controls according to the origin.
    AplicaAcessoBotoes(kForm, this);
    DesabilitaBotoesBloqueados(this);
    // Windows of later packages: their buttons wait for them.
    const GanchosContas::Ganchos& g = GanchosContas::Atuais();
    // A button whose hook is not set is hidden, since a click on it would have nothing to call.
    // The details button needs just one of its two hooks, because detalhes chooses between them
    // row by row.
    btnLocalizar->setVisible(bool(g.localizar));
    btnImagem->setVisible(bool(g.legenda));
    btnDetalhes->setVisible(g.vendaRM || g.detalhesMovimento);
    btnCartaCobranca->setVisible(bool(g.cartaCobranca));
    btnUltimasCartas->setVisible(bool(g.historicoCartas));
    if (m_tipo == QLatin1String("P")) {
        lEnd->hide();
        findChild<QLabel*>(QStringLiteral("lCli"))->setText(QStringLiteral(" Fornecedor "));
    } else {
        lStatus->hide();
    }
    // Opens with an empty list, so that showing the window does not load the accounts of all
    // customers. Starting values, if given, bring their own search below.
    BuscaContas(0);
    // A starting movement takes precedence over a starting customer: with both given, the customer
    // is not chosen here and the movement's search further down fills the name from its first row.
    if (IdCliForInicial > 0 && IdMovimentoInicial <= 0) escolheCliente(IdCliForInicial);
    // escolheCliente uses up this flag through Filtrar, but it is not called in each opening.
    // Clearing it here makes the user's first search read the date and the rates again rather than
    // trust those of the opening.
    m_lidoAoAbrir = false;
    Soma();
    mostraColunas();
    // For openings that show a fixed set of accounts: without the search panel, the totals, the
    // finder and the rates, the user stays with the rows that were handed over.
    auto restrita = [this] {
        pnBusca->hide();
        gbDados->hide();
        btnLocalizar->setEnabled(false);
        btnTaxas->setEnabled(false);
        resize(width(), 300);
    };
    // An origin starting with "PF:" carries an id in its text, which filtro takes out. The
    // situation is set to all, so the accounts show whether open or settled.
    if (Origem.startsWith(QLatin1String("PF:"))) {
        restrita();
        rbSituacao[3]->setChecked(true);
        m_situacao = 3;
        BuscaContas(4);
    }
    // For a movement the list starts with its open instalments. The customer comes from the first
    // row; if there is no row, the name box stays as it was.
    if (IdMovimentoInicial > 0) {
        rbSituacao[0]->setChecked(true);
        m_situacao = 0;
        BuscaContas(4);
        if (!m_linhas.isEmpty()) {
            const LinhaConta& l = m_linhas.first();
            m_idCliFor = l.idCliFor;
            eCli->setText(l.cliFor);
        }
        // Outside the two customer-register origins the movement's list is a fixed one. The
        // exception is the system user named in CO_USUARIO_BUSCA_NV, who keeps the search; with
        // that parameter empty the restriction holds for everybody.
        if (Origem != QLatin1String("BCLF") && Origem != QLatin1String("CLF")) {
            const QString livre = p[QStringLiteral("CO_USUARIO_BUSCA_NV")].Texto().trimmed();
            if (livre.isEmpty() || qEnvironmentVariable("USER") != livre) restrita();
        }
    }
    if (Origem == QLatin1String("COBRADOR")) {
        pnBotoes->hide();
        gbDados->hide();
        resize(width(), 450);
    }
    if (eCli->isVisible()) eCli->setFocus();
}

// The single way to make a customer the current one: it fills the name, the address line and the
// reminder, puts the verification filter back to all, and searches. Callers that also want another
// situation must set m_situacao first, or search again afterwards.
void TformContaCadastro::escolheCliente(int id)
{
    m_idCliFor = id;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME, ENDERECO, NUMERORUA, COMPLEMENTO, BAIRRO, TELEFONE FROM VW_CLIFORENDERECO "
                                                "WHERE ID_CLIFOR = ?"),
                                 {id});
    if (q.next()) {
        eCli->setText(q.value(0).toString().trimmed());
        QStringList partes;
        // Columns 1 to 4 are joined by single blanks and the missing ones skipped, so street "RUA
        // A", number "10", no complement and district "CENTRO" read "RUA A 10 CENTRO". The
        // telephone, column 5, goes last with its own label.
        for (int i = 1; i <= 4; ++i)
            if (!q.value(i).isNull() && !q.value(i).toString().trimmed().isEmpty()) partes << q.value(i).toString().trimmed();
        QString end = partes.join(QLatin1Char(' '));
        if (!q.value(5).isNull() && !q.value(5).toString().trimmed().isEmpty()) end += QStringLiteral(" Fone: ") + q.value(5).toString().trimmed();
        lEnd->setText(end);
    }
    // Remembers the name as shown. saiCliente compares against it, so leaving the box without a
    // change does not look the customer up and search again.
    m_textoCliente = eCli->text();
    pnLembrete->setText(FerramentasContas::TextoLembrete(id));
    lStatus->clear();
    m_conferencia = QStringLiteral("T");
    Filtrar();
}

// Runs when the focus leaves the customer box. Empty text drops the customer, a text of digits
// alone is taken as the customer code, and anything else is looked up by name. A hit ends in
// escolheCliente, which searches at once.
void TformContaCadastro::saiCliente()
{
    const QString texto = eCli->text().trimmed();
    if (texto.isEmpty()) {
        m_idCliFor = 0;
        return;
    }
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    if (digitos.match(texto).hasMatch()) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR FROM CLF_CLIFOR WHERE CODCF = ? AND (STATUS IS NULL OR STATUS <> 'E')"),
                                     {texto.toLongLong()});
        if (!q.next()) {
            Dialogos::MostraErro(QStringLiteral("Código não encontrado!"));
            return;
        }
        escolheCliente(q.value(0).toInt());
        return;
    }
    if (texto == m_textoCliente) return;
    const int id = ServicosCliFor::Acha(texto, m_tipo == QLatin1String("P") ? QStringLiteral("F") : QStringLiteral("C"));
    if (id <= 0) {
        // The mark differs from what was typed, so leaving the box again with the same unknown
        // name repeats the lookup and is not taken as unchanged.
        m_textoCliente = QStringLiteral("#");
        // The focus is on its way to another control while this runs. The zero timer brings it
        // back once that change is over; setting it here directly would interfere with the move in
        // progress.
        QTimer::singleShot(0, eCli, [this] { eCli->setFocus(); });
        return;
    }
    escolheCliente(id);
}

// Open and overdue lists start without dates, so any date limit is cleared. With VE_GRADE_ALFA on,
// the settled list starts with today's payments (entry 3 of the date kinds). The "all" situation
// keeps whatever dates are on the screen.
void TformContaCadastro::mudaSituacao(int i)
{
    if (i == m_situacao) return;
    m_situacao = i;
    if (i <= 1) {
        dbeDtInicial->clear();
        dbDtFim->clear();
        cbDatas->setCurrentIndex(0);
    } else if (i == 2 && PegaParametroOuVazio(QStringLiteral("VE_GRADE_ALFA")).Ligado()) {
        dbeDtInicial->setText(textoData(m_hoje));
        dbDtFim->setText(textoData(m_hoje));
        cbDatas->setCurrentIndex(3);
    }
    Filtrar();
}

// Gathers the screen into one filter without changing anything. m_idCliFor can outlast the text in
// the box, so the customer counts only while the box has a name; the movement and the "PF:" id of
// the opening go into each search.
FiltroContas TformContaCadastro::filtro(int ordem, const QString& coluna) const
{
    FiltroContas f;
    f.tipo = m_tipo;
    f.idCliFor = eCli->text().trimmed().isEmpty() ? 0 : m_idCliFor;
    f.tipoData = cbDatas->currentIndex();
    f.inicio = leData(dbeDtInicial);
    f.fim = leData(dbDtFim);
    f.situacao = m_situacao;
    f.conferencia = m_conferencia;
    f.ordem = ordem;
    f.coluna = coluna;
    f.idMovimento = IdMovimentoInicial;
    // The part after "PF:" goes through a number, so "PF:1234" gives "1234" and text that is not a
    // number gives "0".
    if (Origem.startsWith(QLatin1String("PF:"))) f.idLivre = QString::number(Origem.mid(3).toLongLong());
    return f;
}

// Loads the list for the filter on the screen; order 0 means an empty list, and order 1 comes with
// the field of the clicked column. It uses m_taxas and m_hoje as they stand, so negotiated rates
// survive, unlike with Filtrar. The old rows are gone after it: pointers obtained from Selecao or
// ContaAtual before the call must not be used any more.
void TformContaCadastro::BuscaContas(int ordem, const QString& coluna)
{
    // The walk-in customer without dates: the last two days only.
    const int avulso = m_clienteAvulso;
    // Applies when the walk-in customer of the parameters is chosen, both dates are empty and
    // settled accounts would be listed. The limit is written into the date boxes, yesterday to
    // today, so the user can see and change it, and the next search finds dates there and leaves
    // them alone.
    if (ordem != 0 && avulso > 0 && m_idCliFor == avulso && !eCli->text().trimmed().isEmpty() && leData(dbeDtInicial).isNull()
        && leData(dbDtFim).isNull() && m_situacao >= 2) {
        cbDatas->setCurrentIndex(m_situacao == 2 ? 3 : 4);
        Dialogos::Mensagem(QStringLiteral("Mostrando as contas quitadas dos últimos 2 dias!"));
        dbeDtInicial->setText(textoData(QDate::currentDate().addDays(-1)));
        dbDtFim->setText(textoData(QDate::currentDate()));
    }
    m_spc = ContaSPC(eCli->text().trimmed().isEmpty() ? 0 : m_idCliFor);
    const ComandoContas c = MontaComandoContas(filtro(ordem, coluna), m_codNotaCredito);
    // The empty list (no search yet) needs no trip to the database.
    if (ordem == 0)
        m_linhas.clear();
    else
        m_linhas = CarregaContas(c, m_taxas, m_hoje, m_codNotaCredito, m_codPrejuizo);
    // Kept also for an empty list; Filtrar stores it when the SQL option is on.
    m_ultimoSql = c.sql;
    mostraLista();
    mostraColunas();
    Soma();
    dbgConta->setFocus();
}

void TformContaCadastro::mostraLista()
{
    // With one customer chosen the name would be the same in each row, so the column shows the
    // buyer instead and its title changes too.
    m_modelo->comprador = !eCli->text().trimmed().isEmpty() && m_idCliFor > 0;
    m_modelo->spc = m_spc > 0;
    m_modelo->codNotaCredito = m_codNotaCredito;
    m_modelo->codPrejuizo = m_codPrejuizo;
    m_modelo->hoje = m_hoje;
    {
        // The reset and the clearing would otherwise fire selectionChanged halfway through. With
        // the signals blocked that handler does not run, so m_ordemSelecao has to be emptied by
        // hand; BuscaContas then calls Soma itself.
        const QSignalBlocker bloqueio(dbgConta->selectionModel());
        m_modelo->reinicia();
        dbgConta->clearSelection();
        m_ordemSelecao.clear();
    }
    m_modelo->cabecalho();
    // Makes the first row current without selecting it. ContaAtual therefore has an account right
    // after a search while Selecao is still empty, and the two must not be taken for the same
    // thing.
    if (!m_linhas.isEmpty()) dbgConta->selectionModel()->setCurrentIndex(m_modelo->index(0, cCliFor), QItemSelectionModel::NoUpdate);
}

// The situations fall into two groups: 0 and 1 show the days late and the value with charges, 2
// and 3 the total and the paid value. One pair of columns is visible at a time.
void TformContaCadastro::mostraColunas()
{
    const bool baixados = m_situacao >= 2;
    const bool abertos = m_situacao <= 1;
    dbgConta->setColumnHidden(cTotal, !baixados);
    dbgConta->setColumnHidden(cPago, !baixados);
    dbgConta->setColumnHidden(cDias, !abertos);
    dbgConta->setColumnHidden(cAtraso, !abertos);
}

// The search the user asks for: it reads the server's date and the rates again, which ends a
// negotiation, and wants a customer, both dates, or a fixed set from the opening. With none of
// these it warns and leaves the list as it is, so that all accounts are not loaded by accident.
void TformContaCadastro::Filtrar()
{
    lblMediaDiasAtraso->setText(QStringLiteral(" "));
    // At the opening the date and the rates were read a moment ago, so they are used once more and
    // the flag is spent. Later searches read both again, since the window may stay open past
    // midnight or while the parameters change.
    if (m_lidoAoAbrir) {
        m_lidoAoAbrir = false;
    } else {
        m_hoje = DataServidor();
        leTaxas();
    }
    const bool datas = leData(dbeDtInicial).isValid() && leData(dbDtFim).isValid();
    if ((!eCli->text().trimmed().isEmpty() && m_idCliFor > 0) || datas || IdMovimentoInicial > 0 || Origem.startsWith(QLatin1String("PF:"))) {
        BuscaContas(4);
    } else {
        Dialogos::MostraAviso(QStringLiteral("Informe algum%1ou datas para efetivar a busca!")
                                  .arg(m_tipo == QLatin1String("P") ? QStringLiteral(" Fornecedor ") : QStringLiteral(" Cliente ")));
        return;
    }
    // With a name in the box the column holds the buyer and can be narrow; otherwise it needs room
    // for the names of customers or suppliers.
    dbgConta->setColumnWidth(cCliFor, eCli->text().isEmpty() ? 300 : 132);
    if (m_geSql) GuardaComandoSql(QStringLiteral("CNT"), QStringLiteral("Filtro Contas"), m_ultimoSql);
    if (m_idCliFor > 0 && !eCli->text().trimmed().isEmpty()) {
        // Averages the lateness over the customer's settled accounts, leaving out those deleted or
        // belonging to a deleted movement. Payment on time or early counts as 0 days but still
        // counts as an account: 0, 4 and 5 days give 9 over 3, shown as "3,00". With no lateness
        // at all the label stays blank.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*), SUM(CASE WHEN C.DTPAGAMENTO > C.DTVENCIMENTO THEN C.DTPAGAMENTO - C.DTVENCIMENTO "
                                                    "ELSE 0 END) FROM CNT_CONTA C LEFT JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = C.ID_MOVIMENTO "
                                                    "WHERE C.ID_CLIFOR = ? AND C.ABERTA = 0 AND (C.STATUS IS NULL OR C.STATUS <> 'E') "
                                                    "AND (M.STATUS IS NULL OR M.STATUS <> 'E')"),
                                     {m_idCliFor});
        if (q.next() && q.value(1).toDouble() > 0 && q.value(0).toInt() > 0)
            lblMediaDiasAtraso->setText(QStringLiteral("Méd.Atr: ") + QString::number(q.value(1).toDouble() / q.value(0).toInt(), 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
    }
}

// Takes the window back to an empty search: no customer, dates or verification filter, and the
// parameters' rates again. The situation chosen in the radio buttons is kept. The fields are
// cleared before BuscaContas(0) because that call builds its filter from them.
void TformContaCadastro::limpaFiltro()
{
    lblMediaDiasAtraso->setText(QStringLiteral(" "));
    leTaxas();
    cbDatas->setCurrentIndex(0);
    eCli->clear();
    dbeDtInicial->clear();
    dbDtFim->clear();
    m_idCliFor = 0;
    m_textoCliente.clear();
    lEnd->clear();
    lStatus->clear();
    m_conferencia = QStringLiteral("T");
    pnLembrete->clear();
    BuscaContas(0);
    eCli->setFocus();
}

void TformContaCadastro::menuConferencia(const QPoint& ponto)
{
    // Verification is kept for receivables (2), payables (1) or both (3).
    const int conferente = PegaParametroInteiro(QStringLiteral("CO_CONFERENTE"));
    const bool liberado = m_tipo == QLatin1String("P") ? (conferente == 1 || conferente == 3) : (conferente == 2 || conferente == 3);
    if (!liberado) return;
    // The ticks are set from m_conferencia on each opening, because escolheCliente and limpaFiltro
    // put the filter back to "T" without touching the menu.
    for (QAction* a : pmConferencia->actions()) a->setChecked(a->data().toString() == m_conferencia);
    pmConferencia->popup(dbgConta->viewport()->mapToGlobal(ponto));
}

void TformContaCadastro::filtraConferencia(const QString& filtro)
{
    m_conferencia = filtro;
    QString status;
    for (QAction* a : pmConferencia->actions()) {
        a->setChecked(a->data().toString() == filtro);
        if (a->isChecked() && filtro != QLatin1String("T")) status = QStringLiteral("Status: ") + a->text();
    }
    lStatus->setText(status);
    Filtrar();
}

// Keeps the order in which the user picked the rows, which selectedRows does not promise. Rows
// still selected stay in their old order and new ones follow from top to bottom: with 5 and 2
// remembered and 2, 3, 5 and 7 now selected, the result is 5, 2, 3, 7. Methods that take the first
// account of Selecao depend on this.
void TformContaCadastro::atualizaOrdemSelecao()
{
    QList<int> atuais;
    for (const QModelIndex& i : dbgConta->selectionModel()->selectedRows()) atuais << i.row();
    QList<int> nova;
    for (int r : m_ordemSelecao)
        if (atuais.contains(r)) nova << r;
    std::sort(atuais.begin(), atuais.end());
    for (int r : atuais)
        if (!nova.contains(r)) nova << r;
    m_ordemSelecao = nova;
}

void TformContaCadastro::btnLoteBoletaClick()
{
    const QList<const LinhaConta*> selecao = Selecao();
    if (!selecao.isEmpty() && Dialogos::Confirma(QStringLiteral("Incluir contas selecionadas no lote de emissão de boleta?"))) {
        // The bank is asked for after the user has confirmed. For model 8, and when the line of
        // business names software, the way of delivery is asked as well; an answer other than the
        // two offered leaves the method without touching the lot or opening its window.
        const int modelo = TformContaConfiguraBoleta::EscolheBanco(this);
        QString status;
        if (modelo == 8 && PegaRamoAtividade().toUpper().contains(QStringLiteral("SOFTWARE"))) {
            const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Status:"), QStringLiteral("Impressão"),
                                             QStringLiteral("Email"));
            if (r != 1 && r != 2) return;
            status = r == 1 ? QStringLiteral("I") : QStringLiteral("E");
        }
        QList<int> ids;
        for (const LinhaConta* l : selecao) ids << l->idConta;
        if (LoteBoleta::IncluiSelecionadasNoLote(ids, LoteBoleta::CodigoBancoDoNumeroEscolhido(modelo), status) > 0)
            Dialogos::Mensagem(LoteBoleta::MsgContasInclusas);
        else
            Dialogos::MostraAviso(LoteBoleta::MsgNotaNaoInclusa);
    }
    // Reached also with nothing selected or after a "no", so the button doubles as the way into
    // the lot window.
    MenuPrincipal::Executa(QStringLiteral("actLoteBoletaExecute"));
}

// Gives the selected accounts in the order they were picked, skipping row numbers outside the
// list. The pointers lead into m_linhas and hold until the next search, so copy the ids before
// anything that may call BuscaContas.
QList<const LinhaConta*> TformContaCadastro::Selecao() const
{
    QList<const LinhaConta*> s;
    for (int r : m_ordemSelecao)
        if (r >= 0 && r < m_linhas.size()) s << &m_linhas[r];
    return s;
}

// The row with the cursor, whether or not it is selected. With no current cell the row is -1 and
// the result is null, which callers must check.
const LinhaConta* TformContaCadastro::ContaAtual() const
{
    const int r = dbgConta->currentIndex().row();
    return r >= 0 && r < m_linhas.size() ? &m_linhas[r] : nullptr;
}

TSituacaoConta TformContaCadastro::SituacaoContaAtual() const
{
    const LinhaConta* l = ContaAtual();
    return l ? SituacaoConta(*l, m_hoje, m_codNotaCredito) : TSituacaoConta{};
}

// Charges for one account at the rates now in force in the window. The interest, fine and date may
// be negotiated ones, while the two fields copied from p are read from the parameters again, for
// that same date. The leading :: calls the free function; without it the method would be looked up
// instead.
Currency TformContaCadastro::CalculaEncargo(const QString& tipo, const LinhaConta& l) const
{
    TaxasEncargo t = m_taxas;
    const TaxasEncargo p = TaxasDosParametros(m_taxas.data);
    t.carencia = p.carencia;
    t.antecipacao = p.antecipacao;
    return ::CalculaEncargo(tipo, l.valor, l.dtVencimento, t);
}

QString TformContaCadastro::NomeCliFor() const { return eCli->text().trimmed(); }

bool TformContaCadastro::DescontoBaixaLiberado() const { return btnDescontoBaixa->isEnabled(); }

// Two or more selected rows are totalled by themselves, under changed captions and in red. With
// one row or none the totals cover the whole list, so a single click in a list of 40 accounts
// still shows the sum of the 40.
void TformContaCadastro::Soma()
{
    QList<const LinhaConta*> linhas = Selecao();
    const bool selecao = linhas.size() >= 2;
    if (!selecao) {
        linhas.clear();
        for (const LinhaConta& l : m_linhas) linhas << &l;
    }
    const TotaisContas t = SomaContas(linhas, m_taxas, m_codNotaCredito);
    eTotal->setText(QString::number(t.contas));
    lAberta->setText(selecao ? QStringLiteral("Total Selecionado") : QStringLiteral("Total em Aberto"));
    lAbertaJuros->setText(selecao ? QStringLiteral("Selecionado c/Juros e Multas") : QStringLiteral("Aberto com Juros e Multas"));
    const QString cor = selecao ? QStringLiteral("color: red;") : QStringLiteral("color: navy;");
    eAberta->setStyleSheet(cor);
    eAbertaJuros->setStyleSheet(cor);
    const QString simbolo = QStringLiteral("R$ ");
    eAberta->setText(simbolo + valor(t.aberto));
    eAbertaJuros->setText(simbolo + valor(t.abertoComEncargos()));
    eVencida->setText(simbolo + valor(t.vencido));
    eVencidaJuros->setText(simbolo + valor(t.vencidoComEncargos()));
    ePago->setText(simbolo + valor(t.pago));
}

void TformContaCadastro::selecionaTodas()
{
    if (m_linhas.isEmpty()) return;
    dbgConta->selectAll();
}

// Selects by account id because row numbers change with each search; ids that are not in the list
// are passed over. The rows are added from top to bottom, which becomes their selection order.
void TformContaCadastro::selecionaContas(const QList<int>& ids)
{
    dbgConta->clearSelection();
    int ultima = -1;
    for (int r = 0; r < m_linhas.size(); ++r) {
        if (!ids.contains(m_linhas[r].idConta)) continue;
        dbgConta->selectionModel()->select(dbgConta->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ultima = r;
    }
    // The last match becomes the current row so that ContaAtual agrees with the selection.
    // NoUpdate is needed because other flags could change the rows just selected.
    if (ultima >= 0) dbgConta->selectionModel()->setCurrentIndex(m_modelo->index(ultima, cCliFor), QItemSelectionModel::NoUpdate);
}

void TformContaCadastro::abreTaxas()
{
    if (!TemAcesso(btnTaxas, kForm, QStringLiteral("BOTAO"), btnTaxas->toolTip())) return;
    // m_taxas.juros is the rate per day and the box shows the rate per month of 30 days: 0.1 is
    // shown as "3,00". confirmaTaxas divides by the same 30, so the two must change together. The
    // decimal comma is what the validator of the box accepts.
    eTxJuros->setText(QString::number(m_taxas.juros * 30, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
    eTxMulta->setText(QString::number(m_taxas.multa, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
    eDtCalculo->setText(textoData(m_taxas.data));
    pnTaxaEdicao->show();
    eTxJuros->setFocus();
    eTxJuros->selectAll();
}

// Takes the three values into m_taxas in one go, once all of them are valid. An empty box or a
// comma alone passes the validator but fails the conversion, and the focus goes to the first bad
// field.
void TformContaCadastro::confirmaTaxas()
{
    auto numero = [](const QLineEdit* e, bool* ok) { return QString(e->text()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(ok); };
    bool ok1 = false, ok2 = false;
    const double mes = numero(eTxJuros, &ok1);
    const double multa = numero(eTxMulta, &ok2);
    const QDate dia = leData(eDtCalculo);
    // A bad number or date changes nothing: the panel stays open on the field to correct.
    if (!ok1 || !ok2 || !dia.isValid()) {
        Dialogos::MostraAviso(QStringLiteral("Informe taxas e data válidas!"));
        (!ok1 ? eTxJuros : !ok2 ? eTxMulta : eDtCalculo)->setFocus();
        return;
    }
    pnTaxaEdicao->hide();
    // Back from the month to the day: 3 typed gives 0.1 a day. The value goes through Currency, so
    // it takes that type's precision and not that of the raw division.
    m_taxas.juros = Currency::deDouble(mes / 30).toDouble();
    m_taxas.multa = Currency::deDouble(multa).toDouble();
    m_taxas.data = dia;
    m_negociado = true;
    Soma();
    pnTaxa->setText(QStringLiteral("Negociação: Juros ao mês: %1% - Multa: %2% - Calculado até a data: %3").arg(eTxJuros->text(), eTxMulta->text(), textoData(dia)));
    pnTaxa->show();
    // Calls BuscaContas and not Filtrar, because Filtrar would read the parameters' rates and undo
    // the negotiation just made. Without a customer in the box the rows are not loaded again, and
    // only the totals from Soma above take the new rates.
    if (!eCli->text().trimmed().isEmpty()) BuscaContas(4);
}

// Checks that something is selected and that credit notes are not mixed with other accounts: one
// note among three accounts is refused, three notes out of three pass. A negotiation may mix them,
// so the caller must set m_tipoNegociacao before calling, and set it to 0 for a settlement or its
// undoing.
bool TformContaCadastro::temParcela()
{
    const QList<const LinhaConta*> s = Selecao();
    if (s.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Não existe conta selecionada!"));
        return false;
    }
    int notas = 0;
    for (const LinhaConta* l : s)
        if (m_codNotaCredito > 0 && l->codTipoDocumento == m_codNotaCredito) ++notas;
    if (notas > 0 && notas < s.size() && m_tipoNegociacao == 0) {
        Dialogos::MostraAviso(QStringLiteral("Existe(m) nota(s) de crédito(s) na Seleção!\n\nBaixe-a(s) separadamente."));
        return false;
    }
    return true;
}

// Checks the selection before a settlement (modo 0) or its undoing (modo 1), telling the user why
// it fails. It may search again and replace the selection by the accounts of a shared cheque, so
// callers must ask Selecao again after it returns true.
bool TformContaCadastro::quitarDesquitarSelecao(int modo)
{
    const QList<const LinhaConta*> s = Selecao();
    if (modo == 1) {
        QList<int> ids;
        for (const LinhaConta* l : s)
            if (l->idCheque > 0) ids << l->idConta;
        // Just for the undoing: accounts paid by cheque are checked together first, and one
        // refused account stops the whole selection, with the refused ones listed in the message.
        const QStringList compensadas = ContasChequeCompensado(ids);
        if (!compensadas.isEmpty()) {
            Dialogos::MostraAviso(QStringLiteral("As contas abaixo não podem ser desquitadas, pois já foram pagas com cheque\nque já foram compensados "
                                                 "ou sairam do caixa:\n\n")
                                  + compensadas.join(QStringLiteral(", ")));
            return false;
        }
    }
    for (const LinhaConta* l : s) {
        // modo equals the state that does not fit. For a settlement, modo 0, a closed account
        // gives 0 and is refused; for the undoing, modo 1, an open one gives 1 and is refused.
        if ((l->aberta ? 1 : 0) == modo) {
            Dialogos::MostraAviso(QStringLiteral("Existe parcela %1 na seleção!").arg(modo == 0 ? QStringLiteral("quitada") : QStringLiteral("sem quitar")));
            return false;
        }
        if (l->contasQuitadas >= 2) {
            const QString texto = QStringLiteral("A conta %1, presente na seleção, foi quitada com cheque vinculado\n"
                                                 "a várias contas! O cancelamento/compensação dessa conta, resultará no\n"
                                                 "cancelamento/compensação de todas as contas quitadas com o mesmo cheque!\n\n"
                                                 "Se for confirmado, o sistema selecionará AUTOMATICAMENTE todas as outras contas\n"
                                                 "pagas com este mesmo cheque para que possa ser efetuado o cancelamento da baixa.\n\n"
                                                 "Se houver outras contas selecionadas que não tenham sido pagas com este mesmo\n"
                                                 "cheque, não farão parte da seleção automática, devendo ser desquitadas separadamente.\n\n"
                                                 "Deseja prosseguir selecionando as outras contas envolvidas?")
                                      .arg(l->duplicata);
            if (Dialogos::Mensagem(texto, QStringLiteral("Atenção"), Dialogos::Icone::Aviso, Dialogos::Botoes::SimNao) != Dialogos::Resposta::Sim)
                return false;
            // The cheque's id is kept for DesfazBaixas, and the list is widened to all situations
            // without a date kind so the cheque's other accounts can be found. The search makes
            // the pointers in s invalid, which is why the loop ends with a return right after it.
            ChequeMultiplo = l->idCheque;
            const QList<int> ids = ContasDoCheque(ChequeMultiplo);
            cbDatas->setCurrentIndex(0);
            rbSituacao[3]->setChecked(true);
            m_situacao = 3;
            BuscaContas(4);
            selecionaContas(ids);
            return true;
        }
        // A partial settlement must be undone by itself; with more than one account selected it is
        // refused.
        if (modo == 1 && s.size() > 1 && (l->idContaParcial > 0 || l->tipoPagamento == QLatin1String("P"))) {
            Dialogos::MostraAviso(QStringLiteral("A conta %1, presente na seleção, foi quitada de forma parcial!\n"
                                                 "Para cancelar a compensação dessa conta, é necessário selecioná-la separadamente.")
                                      .arg(l->duplicata));
            return false;
        }
    }
    return true;
}

// Tells whether the selection is uniform. modo 0 asks whether no account has a cheque and modo 1
// whether all of them have one: 1 is yes, 0 is no, and -1 means a forecast document was found and
// the user was told. One account with a cheque and one without give 0 in both modes, and
// btnQuitarClick takes that as a mixed selection.
int TformContaCadastro::confereChequesSelecao(int modo)
{
    const int previsao = PegaParametroInteiro(QStringLiteral("ES_DOCTO_PEDIDO"));
    int r = 1;
    for (const LinhaConta* l : Selecao()) {
        if (previsao > 0 && l->codTipoDocumento == previsao) {
            Dialogos::MostraAviso(QStringLiteral("Há previsão de pagamentos na seleção!"));
            return -1;
        }
        if ((modo == 0 && l->idCheque > 0) || (modo == 1 && l->idCheque == 0)) r = 0;
    }
    return r;
}

// Runs the credit-bureau check, then the checks of the selection, and then takes one of three
// ways: the settlement window for accounts without cheques, the clearing of cheques when all have
// one, or a refusal of a mixture. Unless it returned earlier, it offers the receipt and loads the
// list again.
void TformContaCadastro::btnQuitarClick()
{
    m_tipoNegociacao = 0;
    sessao().FuncionarioBaixa = 0;
    // The credit-bureau gate.
    const int idCli = eCli->text().trimmed().isEmpty() ? 0 : m_idCliFor;
    if (ContaSPC(idCli) > 0) {
        const QList<const LinhaConta*> s = Selecao();
        if (s.isEmpty()) {
            Dialogos::MostraAviso(QStringLiteral("Não existe conta selecionada!"));
            return;
        }
        bool aindaAtrasado = false;
        // Looks for overdue open receivables that would remain after this settlement. The
        // comparison with s works on addresses, since Selecao points into this same list; a copy
        // of the row in the loop would break it.
        for (const LinhaConta& l : m_linhas)
            if (l.tipo == QLatin1String("R") && !s.contains(&l) && l.aberta && l.dtVencimento.isValid() && l.dtVencimento < m_hoje)
                aindaAtrasado = true;
        if (aindaAtrasado) {
            Dialogos::Mensagem(QStringLiteral("Cliente no Cadastro do SPC!\n\nCliente ainda ficará com débitos em atraso!"));
        } else {
            if (Dialogos::Confirma(QStringLiteral("Cliente no Cadastro do SPC!\nÉ extremamente importante sua retirada do cadastro do SPC!\n\n"
                                                  "Deseja retirá-lo agora?"))
                && GanchosContas::Atuais().cadastroSPC)
                GanchosContas::Atuais().cadastroSPC(idCli);
            // The bureau is asked again after the dialog, since the user may just have taken the
            // customer off. If the customer is still listed, the settlement goes on only when
            // CO_ACEITAR_BX_SPC allows it.
            if (!PegaParametroOuVazio(QStringLiteral("CO_ACEITAR_BX_SPC")).Ligado() && ContaSPC(idCli) > 0) return;
        }
    }
    bool quitou = false;
    if (temParcela() && quitarDesquitarSelecao(0)) {
        const int cheques = confereChequesSelecao(0);
        if (cheques == -1) return;
        if (cheques == 1) {
            int funcionario = 0;
            // In a sale's window the employee identified once is reused for the following
            // settlements. Otherwise TagFuncionario is cleared before the access question, so that
            // a number left by an earlier operation is not taken for the answer to this one.
            if (FuncionarioOperacao > 0 && Origem == QLatin1String("NV")) {
                funcionario = FuncionarioOperacao;
            } else {
                sessao().TagFuncionario = 0;
                if (!TemAcesso(btnQuitar, kForm, QStringLiteral("BOTAO"), QStringLiteral("Quitar contas selecionadas"))) return;
                funcionario = sessao().TagFuncionario;
            }
            // The settlement has to be recorded under a real employee. The master user does not
            // identify one, so the user is told to make the button ask for a password; 0 means
            // that nobody was identified.
            if (funcionario == UsuarioMestre) {
                Dialogos::Mensagem(QStringLiteral("O botão de \"Quitar\" tem que estar configurado\npara \"Pedir Senha\", para que seja "
                                                  "registrado o funcionário que\nestá efetuando a operação!") + ComoConfigurarPedirSenha());
                return;
            }
            if (funcionario == 0) {
                Dialogos::Mensagem(QStringLiteral("Perfil deste usuário não configurado corretamente para baixa!"));
                return;
            }
            // The number is left in the session during the settlement window and cleared
            // afterwards, here and in done, so that it does not stick to a later operation.
            // FuncionarioOperacao keeps it for the window's next settlement.
            sessao().FuncionarioBaixa = funcionario;
            FuncionarioOperacao = funcionario;
            TformContaQuitar q(this);
            Dialogos::Modal(q);
            quitou = q.Quitou;
        } else if (confereChequesSelecao(1) == 0) {
            Dialogos::MostraAviso(QStringLiteral("A seleção possui contas com cheque vinculado e contas com pagamento em dinheiro!\n\n Não é possível "
                                                 "realizar esse tipo de movimentação. Para quitar as contas, selecione\n apenas contas com cheque "
                                                 "vinculado ou contas sem vínculo com cheques!"));
        } else if (Dialogos::Confirma(QStringLiteral("Confirma a compensação do(s) cheque(s)?"))) {
            // Accounts in the selection that are already settled or have no cheque are passed
            // over.
            for (const LinhaConta* l : Selecao())
                if (l->aberta && l->idCheque > 0) QuitaContasCheque(0, l->idConta, true, m_hoje);
            quitou = true;
        }
    }
    (void)quitou;
    // Must come before BuscaContas: the receipt is made from the selection, and the search clears
    // it.
    oferecerRecibo();
    sessao().FuncionarioBaixa = 0;
    BuscaContas(4);
    if (Origem == QLatin1String("NV")) {
        // The sale's unsettled instalments are selected again for the next settlement.
        QTimer::singleShot(1000, this, [this] {
            QList<int> abertas;
            for (const LinhaConta& l : m_linhas)
                if (l.aberta) abertas << l.idConta;
            selecionaContas(abertas);
        });
    }
}

void TformContaCadastro::oferecerRecibo()
{
    const int recibo = PegaParametroInteiro(QStringLiteral("CO_RECIBO"));
    // CO_RECIBO says which kind gets a receipt: 1 for receivables, 2 for payables, 3 for both. Any
    // other value gives none.
    const bool devido = recibo == 3 || (recibo == 1 && m_tipo == QLatin1String("R")) || (recibo == 2 && m_tipo == QLatin1String("P"));
    if (!devido || Origem == QLatin1String("NV") || !GanchosContas::Atuais().recibo) return;
    QList<int> ids;
    for (const LinhaConta* l : Selecao()) {
        // The rows in memory were loaded before the settlement and still show the accounts as
        // open, so the state is read from the database. This also leaves out accounts the user did
        // not settle after all; if none remains, no receipt is offered.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ABERTA FROM CNT_CONTA WHERE ID_CONTA = ?"), {l->idConta});
        if (q.next() && q.value(0).toInt() == 0) ids << l->idConta;
    }
    if (ids.isEmpty()) return;
    const QString empresa = TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString();
    const QString declaracao = QStringLiteral("Declaramos haver recebido de %1 as contas abaixo referidas:")
                                   .arg(m_tipo == QLatin1String("P") ? empresa : eCli->text().trimmed());
    GanchosContas::Atuais().recibo(ids, declaracao);
}

// Undoes settlements under an identified employee, with the same refusals as btnQuitarClick: the
// master user and an unidentified one cannot do it. The list is loaded again whether or not the
// undoing succeeded, so it shows what the database holds.
void TformContaCadastro::btnDesfazerClick()
{
    m_tipoNegociacao = 0;
    sessao().FuncionarioBaixa = 0;
    sessao().TagFuncionario = 0;
    if (!TemAcesso(btnDesfazer, kForm, QStringLiteral("BOTAO"), QStringLiteral("Desquitar contas selecionadas"))) return;
    const int funcionario = sessao().TagFuncionario;
    if (funcionario == UsuarioMestre) {
        Dialogos::Mensagem(QStringLiteral("O botão de \"Desquitar\" tem que estar configurado\npara \"Pedir Senha\", para que seja registrado o "
                                          "funcionário que\nestá efetuando a operação!") + ComoConfigurarPedirSenha());
        return;
    }
    if (funcionario == 0) {
        Dialogos::Mensagem(QStringLiteral("Perfil deste usuário não configurado corretamente para Desquitar!"));
        return;
    }
    // quitarDesquitarSelecao fills this just when a cheque paid several accounts, so a value left
    // by an earlier undoing has to be cleared first.
    ChequeMultiplo = 0;
    if (temParcela() && quitarDesquitarSelecao(1)
        && Dialogos::Confirma(QStringLiteral("Confirma o cancelamento da compensação da(s) conta(s) selecionada(s)?"))) {
        QList<int> ids;
        // Selecao is asked again here because the check above may have replaced the selection by
        // the accounts of the cheque.
        for (const LinhaConta* l : Selecao()) ids << l->idConta;
        try {
            DesfazBaixas(ids, ChequeMultiplo, funcionario);
        } catch (const std::exception& e) {
            Dialogos::MostraErro(QString::fromUtf8(e.what()));
        }
    }
    BuscaContas(4);
}

// --- new, negotiation, change, deletion and history ---------------------------------------------

const LinhaConta* TformContaCadastro::umaContaSelecionada()
{
    // Works on the current row, so an account the cursor is on is enough even if nothing is
    // selected. More than one selected row is refused, since it would be unclear which one is
    // meant.
    const LinhaConta* l = ContaAtual();
    if (!l || m_linhas.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Não existe conta selecionada!"));
        return nullptr;
    }
    if (Selecao().size() > 1) {
        Dialogos::MostraAviso(QStringLiteral("Selecione apenas uma conta!"));
        return nullptr;
    }
    return l;
}

// Opens the creation window with the current customer and then shows the result: if accounts were
// created, the open situation with the first of them selected, otherwise the open accounts under
// the screen's filter.
void TformContaCadastro::btnNovoClick()
{
    sessao().TagFuncionario = 0;
    if (!TemAcesso(btnNovo, kForm, QStringLiteral("BOTAO"), btnNovo->toolTip())) return;
    const int funcionario = sessao().TagFuncionario;
    // The employee goes into the session for settlements made during the creation. The master user
    // counts as nobody, and the value is cleared again at the end.
    sessao().FuncionarioBaixa = funcionario > 0 && funcionario != UsuarioMestre ? funcionario : 0;
    TformContaInclui f(this);
    f.SetTipoConta(m_tipo);
    f.SetCategoria(QStringLiteral("C"));
    f.IdCliFor = eCli->text().trimmed().isEmpty() ? 0 : m_idCliFor;
    Dialogos::Modal(f);
    if (f.IdCliFor > 0 && !f.ContasCriadas.isEmpty()) escolheCliente(f.IdCliFor);
    rbSituacao[0]->setChecked(true);
    m_situacao = 0;
    // The instalments paid at once were settled by the creation itself (CO_QUITAR_AVISTA).
    if (!f.ContasCriadas.isEmpty()) {
        BuscaContas(5);
        selecionaContas({f.ContasCriadas.first()});
    } else {
        BuscaContas(4);
    }
    sessao().FuncionarioBaixa = 0;
}

bool TformContaCadastro::mesmoMesEmissao()
{
    // The rule applies to payables, and only with CO_NEG_PAG_NO_MES on; in all other cases the
    // answer is yes without looking at the selection.
    if (m_tipo != QLatin1String("P") || !PegaParametroOuVazio(QStringLiteral("CO_NEG_PAG_NO_MES")).Ligado()) return true;
    QList<QDate> emissoes;
    for (const LinhaConta* l : Selecao()) emissoes << l->dtEmissao;
    if (MesmoMesEmissao(emissoes)) return true;
    Dialogos::MostraAviso(QStringLiteral("As contas selecionadas possuem notas que não são do mesmo mês!"));
    return false;
}

// Type 1 makes an agreement and type 2 a trade note. A trade note over a single account creates
// nothing new: the account just receives the next number, so this case leaves before
// m_tipoNegociacao is set and before negocia.
void TformContaCadastro::btnNegociarClick(int tipo)
{
    if (!mesmoMesEmissao()) return;
    const QList<const LinhaConta*> s = Selecao();
    if (tipo == 2 && s.size() == 1) {
        if (!Dialogos::Confirma(QStringLiteral("Apenas uma parcela foi selecionada!\nO sistema apenas usará a numeração seqüencial da duplicata!\n\n"
                                               "Deseja prosseguir?")))
            return;
        // The id is copied now because the search below replaces the rows that s points to; it is
        // needed afterwards to select the account again.
        const int id = s.first()->idConta;
        try {
            NumeraDuplicataUnica(id);
        } catch (const ContaAlterada& e) {
            Dialogos::MostraAviso(e.mensagem);
        }
        BuscaContas(4);
        selecionaContas({id});
        return;
    }
    m_tipoNegociacao = tipo;
    negocia();
}

// Replaces the selected open accounts by new ones entered in the creation window. m_tipoNegociacao
// must already be set: temParcela uses it to let credit notes through, and it decides the
// category, "A" or "D", of the new accounts.
void TformContaCadastro::negocia()
{
    sessao().TagFuncionario = 0;
    if (!TemAcesso(btnNegociar, kForm, QStringLiteral("BOTAO"), btnNegociar->toolTip())) return;
    if (!temParcela() || !quitarDesquitarSelecao(0)) return;
    // Taken after the checks, because quitarDesquitarSelecao may have searched again and changed
    // the selection.
    const QList<const LinhaConta*> s = Selecao();
    const bool pagar = m_tipo == QLatin1String("P");
    Currency base, valorNegociado;
    if (s.size() == 1) {
        const LinhaConta& l = *s.first();
        base = l.valor;
        // Receivables are negotiated with their charges and payables at face value. With a value
        // of 100, a fine of 2 and interest of 1.50, a receivable starts at 103.50 and a payable at
        // 100; ValorOriginal is 100 in both cases.
        valorNegociado = pagar ? l.valor.arredondado(2) : (l.valor + CalculaEncargo(QStringLiteral("MULTA"), l) + CalculaEncargo(QStringLiteral("JUROS"), l)).arredondado(2);
    } else {
        // What the totals boxes show for the selection.
        const TotaisContas t = SomaContas(s, m_taxas, m_codNotaCredito);
        base = t.aberto.arredondado(2);
        valorNegociado = pagar ? base : t.abertoComEncargos().arredondado(2);
    }
    QList<int> ids;
    for (const LinhaConta* l : s) ids << l->idConta;
    TformContaInclui f(this);
    f.SetTipoConta(m_tipo);
    f.SetCategoria(m_tipoNegociacao == 1 ? QStringLiteral("A") : QStringLiteral("D"));
    // Without a name in the search box, the customer is that of the first account picked, so the
    // order of selection counts here.
    f.IdCliFor = eCli->text().trimmed().isEmpty() ? s.first()->idCliFor : m_idCliFor;
    f.SetValor(valorNegociado);
    f.ValorOriginal = base;
    f.ContasRenegociadas = ids;
    if (const LinhaConta* atual = ContaAtual()) f.IdMovimentoRenegociacao = atual->idMovimento;
    Dialogos::Modal(f);
    if (f.IdCliFor > 0 && !f.ContasCriadas.isEmpty()) {
        // The situation is set before escolheCliente because that call searches, and the new
        // accounts are to show among the open ones. If nothing was created, the search is repeated
        // as it was.
        rbSituacao[0]->setChecked(true);
        m_situacao = 0;
        escolheCliente(f.IdCliFor);
    } else {
        BuscaContas(4);
    }
}

// Refusing the right does not stop the user here: the account opens for reading. With the right, a
// single account that carries a bank number first brings a reminder that the slip must be issued
// again after a change.
void TformContaCadastro::btnAlterarClick()
{
    sessao().TagFuncionario = 0;
    const LinhaConta* atual = ContaAtual();
    bool somenteLeitura = false;
    if (TemAcesso(btnAlterar, kForm, QStringLiteral("BOTAO"), btnAlterar->toolTip())) {
        if (atual && !atual->nossoNumero.trimmed().isEmpty() && Selecao().size() <= 1)
            Dialogos::Mensagem(QStringLiteral("Esta conta é uma boleta.\n\nCaso seja necessário mudar os dados de uma boleta já impressa,\n"
                                              "emití-la novamente!"));
    } else {
        somenteLeitura = true;
    }
    const int funcionario = sessao().TagFuncionario;
    const LinhaConta* l = umaContaSelecionada();
    if (!l) return;
    TformContaAltera::Abertura a;
    a.idConta = l->idConta;
    a.tipo = m_tipo;
    a.somenteLeitura = somenteLeitura;
    a.funcionarioAuditoria = funcionario;
    a.idCheque = l->idCheque;
    // The list may be old, so the account is read again before the window opens. If that fails,
    // the user is told and the list reloaded; the message is built first because it still uses the
    // row that the search will replace.
    if (!LeConta(a.idConta)) {
        Dialogos::MostraAviso(QStringLiteral("A conta %1 foi alterada, quitada ou excluída em outra estação.\nAtualize a lista e tente novamente.")
                                  .arg(l->duplicata));
        BuscaContas(4);
        return;
    }
    const int id = a.idConta;
    {
        TformContaAltera f(this, a);
        f.setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);
        Dialogos::Modal(f);
    }
    BuscaContas(4);
    selecionaContas({id});
}

// Deletes the selected accounts or, if the first belongs to an agreement or trade note, undoes
// that whole negotiation instead. The question put to the user differs accordingly.
void TformContaCadastro::btnExcluirClick()
{
    sessao().TagFuncionario = 0;
    if (!TemAcesso(btnExcluir, kForm, QStringLiteral("BOTAO"), btnExcluir->toolTip())) return;
    const int funcionario = sessao().TagFuncionario;
    const QList<const LinhaConta*> s = Selecao();
    // The lines below take the first account of the selection without a check, so RecusaExclusao
    // must return a text for an empty selection.
    const QString recusa = RecusaExclusao(s);
    if (!recusa.isEmpty()) {
        Dialogos::Mensagem(recusa);
        return;
    }
    int grupo = 0;
    {
        // The group is read from the database for the first selected account and decides for the
        // whole selection: above 0 the negotiation is undone by its group id, and the other
        // selected ids are not used.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_ACORDODUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {s.first()->idConta});
        if (q.next()) grupo = q.value(0).toInt();
    }
    const QString pergunta = grupo > 0 ? QStringLiteral("Esta parcela faz parte de um acordo ou duplicata!\nPara visualizar as parcelas envolvidas clique no "
                                                        "botão \"Histórico\".\nDesfazendo a negociação, as parcelas relacionadas serão reativadas.\n\n"
                                                        "Deseja desfazer acordo ou duplicata?")
                                       : QStringLiteral("Deseja excluir a(s) conta(s) selecionada(s)?");
    if (!Dialogos::Confirma(pergunta)) return;
    try {
        if (grupo > 0) {
            DesfazAcordo(grupo, funcionario);
        } else {
            QList<int> ids;
            for (const LinhaConta* l : s) ids << l->idConta;
            ExcluiContas(ids, funcionario);
        }
    } catch (const ContaAlterada& e) {
        // The account was changed in the meantime; the user gets the message and the search below
        // shows the present state.
        Dialogos::MostraAviso(e.mensagem);
    }
    m_tipoNegociacao = 0;
    BuscaContas(4);
}

// Shows the accounts linked to the chosen one. Accounts of an agreement or trade note are found by
// their group id, those of a partial payment by the original account; an account with neither link
// gets a message and no window.
void TformContaCadastro::btnHistoricoClick()
{
    if (!TemAcesso(btnHistorico, kForm, QStringLiteral("BOTAO"), btnHistorico->toolTip())) return;
    const LinhaConta* l = umaContaSelecionada();
    if (!l) return;
    TformContaParcialHistorico::Abertura a;
    a.conta = *l;
    if (l->categoria == QLatin1String("A") || l->categoria == QLatin1String("D")) {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_ACORDODUPLICATA FROM CNT_CONTA WHERE ID_CONTA = ?"), {l->idConta});
        a.idAcordoDuplicata = q.next() ? q.value(0).toInt() : 0;
        a.titulo = windowTitle() + (l->categoria == QLatin1String("D") ? QStringLiteral(" - Contas Vinculadas à Duplicata")
                                                                        : QStringLiteral(" - Contas Vinculadas ao Acordo"));
    } else if (l->idContaParcial > 0 || l->tipoPagamento == QLatin1String("P")) {
        // An account without a link to an original is taken to be the original itself.
        a.idContaOriginal = l->idContaOriginal > 0 ? l->idContaOriginal : l->idConta;
        a.titulo = windowTitle() + QStringLiteral(" - Contas Parciais de: ") + l->cliFor;
    } else {
        Dialogos::Mensagem(QStringLiteral("Esse registro não possui contas vinculadas!"));
        return;
    }
    a.codNotaCredito = m_codNotaCredito;
    TformContaParcialHistorico f(this, a);
    Dialogos::Modal(f);
}

void TformContaCadastro::detalhes()
{
    const LinhaConta* l = ContaAtual();
    if (!l) return;
    const GanchosContas::Ganchos& g = GanchosContas::Atuais();
    // A reference starting with "ID:" may stand in the original document or, failing that, in the
    // history text. The document is looked at first.
    const QString origem = l->docOriginal.startsWith(QLatin1String("ID:")) ? l->docOriginal : l->historico;
    if (origem.startsWith(QLatin1String("ID:"))) {
        // Takes up to six characters after the prefix, so "ID:001234 X" gives "001234" and then
        // 1234. Such a reference goes to its own hook and not to the movement's, and the method
        // ends here even if that hook is not set.
        if (g.vendaRM) g.vendaRM(origem.mid(3, 6).trimmed().toInt());
        return;
    }
    if (l->idMovimento <= 0) {
        Dialogos::Mensagem(QStringLiteral("Não há movimento relacionamento!"));
        return;
    }
    if (g.detalhesMovimento) g.detalhesMovimento(this, l->idMovimento, *l);
}

void TformContaCadastro::abreSQL()
{
    AbrePaginaSuporte(3);
}

// The order of the tests is the rule. The profile key goes first; Escape closes the open rates
// panel before it closes the window; Enter moves to the next field like Tab, except in the grid,
// where it opens the change window under the same conditions as a double click.
void TformContaCadastro::keyPressEvent(QKeyEvent* e)
{
    if (TeclaPerfilBotoes(*e, kForm, this)) return;
    if (e->key() == Qt::Key_T && e->modifiers() == Qt::ControlModifier) {
        selecionaTodas();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        if (pnTaxaEdicao->isVisible()) {
            pnTaxaEdicao->hide();
            return;
        }
        reject();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && focusWidget() != dbgConta) {
        focusNextChild();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !m_linhas.isEmpty() && pnBotoes->isVisible() && btnAlterar->isEnabled()) {
        ExecutaAcao([this] { btnAlterarClick(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

// Adds to the fields what a dialog cannot see by itself: the lookup on leaving the customer box,
// the search on leaving the date kind, and the keys of the date boxes and the grid. Most events go
// on to the base class, so the controls still react to them.
bool TformContaCadastro::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == eCli && e->type() == QEvent::FocusOut) saiCliente();
    // Searches by itself once a date kind is chosen and both dates are valid; with one of them
    // missing, leaving the box does nothing and the warning of Filtrar is avoided.
    if (alvo == cbDatas && e->type() == QEvent::FocusOut && cbDatas->currentIndex() > 0 && leData(dbeDtInicial).isValid() && leData(dbDtFim).isValid())
        Filtrar();
    if ((alvo == dbeDtInicial || alvo == dbDtFim) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // In a masked date box these keys clear the whole date, so the user retypes it from the
        // start. Returning true keeps the box from handling the key as well.
        if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) {
            static_cast<QLineEdit*>(alvo)->clear();
            return true;
        }
    }
    // Swallows Delete in the grid so that the key has no effect there; deletion goes through its
    // button, which asks the right and a confirmation.
    if (alvo == dbgConta && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) return true;
    return QDialog::eventFilter(alvo, e);
}

// accept and reject both end here, so the employee of a settlement is cleared from the session on
// each of those ways out.
void TformContaCadastro::done(int r)
{
    sessao().FuncionarioBaixa = 0;
    QDialog::done(r);
}

namespace {

// Runs while the program starts, which is how the menu entries exist before any window does. It
// uses the group name defined further up; objects of one file are initialised from top to bottom,
// so this must stay below that definition. Each entry keeps its own copy of the kind, and
// formPrincipal is read when the entry is used.
const bool registro = [] {
    for (const QString& t : {QStringLiteral("R"), QStringLiteral("P")}) {
        // The menu has asked the right already.
        MenuPrincipal::Registra({{QStringLiteral("&Contas"), itemDireitoContas(t)}, GrupoDireitoContas, itemDireitoContas(t),
                                 [t] { mostraContas(formPrincipal, t, QString(), 0, 0); }, {}, {},
                                 t == QLatin1String("R") ? QStringLiteral("actContasReceberExecute") : QStringLiteral("actContasPagarExecute")});
    }
    // The customer register's "Contas" button lists the record's accounts.
    ServicosCliFor::RegistraContas([](QWidget* dono, const QString& tipo, const QString& origem, int idCliFor, int idMovimento) {
        // Goes through AbreContas, which asks the right, unlike the menu entries above. Without a
        // window of its own the caller gets the main window as owner.
        TformContaCadastro::AbreContas(dono ? dono : formPrincipal, tipo, origem, idCliFor, idMovimento);
    });
    return true;
}();

} // namespace

// Opens the receivables of one sale. The origin "NV" makes the difference later: the search is
// restricted, the employee is asked for once, no receipt is offered, and the open instalments are
// selected again after each settlement. The customer is 0 because the movement's first row
// supplies it.
void AbreContasVenda(QWidget* dono, int idMovimento)
{
    (void)registro;
    TformContaCadastro::AbreContas(dono, QStringLiteral("R"), QStringLiteral("NV"), 0, idMovimento);
}
