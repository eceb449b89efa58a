/*
 * Runs a stock count page by page: the user confirms a page, enters products with quantities, may
 * have them checked by a second person, and finally adjusts the stock to the count. Confirming a
 * page comes first, because it opens the batch for that page and shows the entry panel the lookup
 * handlers depend on. The three ways of naming a product all end in preencheMercadoria, and
 * BtnIncluirClick turns what it left into a count line and reloads the grid. m_config decides
 * which balance is compared and which columns, buttons and SQL conditions apply. Refusals come as
 * RecusaBalanco exceptions, whose text is shown to the user.
 */
#include "stock/formEstoqueBalanco.h"

#include "framework/Acesso.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/Formatos.h"
#include "platform/data/ModeloGrade.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Dialogos.h"
#include "stock/RotinasMercadoria.h"
#include "stock/dmEST.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The code field's edit mask: the system code (VE_CODIGO_PREFERIDO 1) takes as many digits as
// GE_MASCARA_CODIGO has characters. Masks with literals (the grade mask, the group-sequence mask) are
// not set: a Qt mask drops the character typed where the mask has its literal, so a code read
// straight through from a label (00001001 under 99999-999) would come out wrong; the code
// resolution checks those codes instead.
QString mascaraDoCodigoBalanco()
{
    // Any preference other than 1 gives an empty mask, which alternaTipoCodigo takes as free
    // typing.
    if (!PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO")).Igual(1)) return QString();
    const int digitos = int(PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed().size());
    // Only the length of the parameter matters, not its characters: six of them give 999999;1; and
    // an empty parameter gives no mask.
    return digitos > 0 ? QString(digitos, QLatin1Char('9')) + QStringLiteral(";1; ") : QString();
}

// The count lines with what the window shows of them; the condition is made of fixed pieces
// (page, counter, suffix) and bound values only.
QString sqlLote(bool grades, const QString& condicao)
{
    // The data set behind both the grid and the printed report. With grades the SALDOGRADE sum is
    // narrowed to the line's own grade, otherwise it covers all grades of the product. Grade,
    // typist and checker are left joins, so a line without one of them still shows. :DATA and
    // :TIPOPADRAO are always present; whoever passes a condition must bind the parameters it adds.
    return QStringLiteral("SELECT B.ID_BALANCO, B.ID_MERCADORIA, B.NOVOSALDOF, B.NOVOSALDOC, B.CODGRADE, G.NOME AS GRADE, "
                          "M.DESCRICAO, M.SALDO, (SELECT SUM(MG.SALDO) FROM EST_MERCADORIAGRADE MG WHERE MG.ID_MERCADORIA = "
                          "B.ID_MERCADORIA") +
           (grades ? QStringLiteral(" AND MG.CODGRADE = B.CODGRADE") : QString()) +
           QStringLiteral(") AS SALDOGRADE, (SELECT FIRST 1 C.CODIGO FROM EST_CODIGOMERCADORIA C WHERE C.ID_MERCADORIA = "
                          "B.ID_MERCADORIA AND C.CODTIPOCODIGOMERCADORIA = :TIPOPADRAO) AS CODIGO_PADRAO, F.NOME AS FUNCIONARIO, "
                          "B.ID_FUNCIONARIO, B.ID_CONFERENTE, B.PAGINA, CF.APELIDO AS CONFERENTE FROM EST_BALANCO B "
                          "JOIN EST_MERCADORIA M ON M.ID_MERCADORIA = B.ID_MERCADORIA "
                          "LEFT JOIN EST_GRADE G ON G.CODGRADE = B.CODGRADE "
                          "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = B.ID_FUNCIONARIO "
                          "LEFT JOIN USR_FUNCIONARIO CF ON CF.ID_FUNCIONARIO = B.ID_CONFERENTE WHERE B.DATA = :DATA") +
           condicao + QStringLiteral(" ORDER BY M.DESCRICAO, B.ID_MERCADORIA, B.ID_BALANCO");
}

// Tells whether count and check disagree. A missing value matters only against a positive one:
// count 5 with no check is divergent, count 0 with no check is not, and neither are two missing
// values.
bool divergente(DataSet& d)
{
    const QVariant f = d.FieldByName(QStringLiteral("NOVOSALDOF")).Value(), c = d.FieldByName(QStringLiteral("NOVOSALDOC")).Value();
    if (c.isNull()) return !f.isNull() && f.toDouble() > 0;
    if (f.isNull()) return c.toDouble() > 0;
    // A tolerance, since these are floating-point numbers: 5 and 5.0000001 agree, 5 and 5.001 do
    // not.
    return std::abs(f.toDouble() - c.toDouble()) > 0.000001;
}

QPushButton* botao(QWidget* dono, const char* nome, const QString& legenda)
{
    auto* b = new QPushButton(legenda, dono);
    b->setObjectName(QLatin1String(nome));
    // With auto-default off Enter is left to keyPressEvent, which uses it to move through the
    // fields.
    b->setAutoDefault(false);
    return b;
}

void preencheUsuarios(QComboBox* c)
{
    c->setMinimumContentsLength(16);
    // The blank first entry carries 0, so "nobody chosen" reads as id 0 in Contador and as no
    // filter in the print panel. Code that selects index 0 relies on it being first.
    c->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO WHERE USUARIO = 'S' "
                                                "AND DTDEMISSAO IS NULL ORDER BY APELIDO"));
    while (q.next()) c->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
}

} // namespace

// Builds all panels at once and shows them as the work advances. m_config is loaded before the
// body because the SQL, the labels and the visible buttons depend on it; digitador is the person
// whose name goes on the lines until btnNovaClick changes it.
TformEstoqueBalanco::TformEstoqueBalanco(QWidget* parent, int digitador)
    : QDialog(parent), m_config(ConfiguracaoBalanco::LeParametros()), m_digitador(digitador)
{
    setObjectName(QStringLiteral("formEstoqueBalanco"));
    QSqlQuery u = dmSYS->Executa(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {digitador});
    if (u.next()) m_apelido = u.value(0).toString().trimmed();
    setWindowTitle(QStringLiteral("Balanço - Digitador: ") + m_apelido);
    const bool tipo2 = m_config.tipoBalanco == 2;

    // Opened only at the end by abreLote, which replaces this SQL; the calculated fields and their
    // handler are set up once here.
    cdsLote = new DataSet(dmSYS->SQLConn, sqlLote(m_config.grades, QString()), this);
    cdsLote->adicionaCalculado(QStringLiteral("CODIGO"), TipoCampo::Texto, 30);
    cdsLote->adicionaCalculado(QStringLiteral("DIFERENCA"), TipoCampo::Decimal).setDisplayFormat(QStringLiteral("#,##0.00"));
    cdsLote->OnCalcFields = [this](DataSet& d) {
        // Padded to six digits with the grade name after it: product 42 of grade M shows as
        // 000042M. A longer id is not cut.
        QString codigo = QStringLiteral("%1").arg(d.FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger(), 6, 10, QLatin1Char('0'));
        if (m_config.grades) codigo += d.FieldByName(QStringLiteral("GRADE")).AsString().trimmed();
        d.FieldByName(QStringLiteral("CODIGO")).SetValue(codigo);
        // The handler reads m_config each time it runs, so a change made by rgSalClick takes
        // effect when the batch is opened again.
        const bool fiscal = m_config.tipoBalanco != 2 && m_config.saldoFiscal;
        const double saldo = d.FieldByName(fiscal ? QStringLiteral("SALDO") : QStringLiteral("SALDOGRADE")).AsFloat();
        const double contagem = d.FieldByName(m_config.colunaContagem()).AsFloat();
        // Count minus balance: 7 counted against 10 gives -3. When they agree the field is left
        // unset, so only real differences show a number.
        if (std::abs(contagem - saldo) > 0.000001) d.FieldByName(QStringLiteral("DIFERENCA")).SetValue(contagem - saldo);
    };

    // Page panel.
    gbPagina = new QGroupBox(QStringLiteral("Dados do Balanço"), this);
    gbPagina->setObjectName(QStringLiteral("gbPagina"));
    dblConferente = new QComboBox(gbPagina);
    dblConferente->setObjectName(QStringLiteral("dblConferente"));
    preencheUsuarios(dblConferente);
    edtPagina = new QSpinBox(gbPagina);
    edtPagina->setObjectName(QStringLiteral("edtPagina"));
    edtPagina->setRange(0, 999999);
    btnConfirmar = botao(gbPagina, "btnConfirmar", QStringLiteral("&Confirmar"));
    auto* fp = new QFormLayout(gbPagina);
    fp->addRow(QStringLiteral("Conferente:"), dblConferente);
    fp->addRow(QStringLiteral("Nº Página:"), edtPagina);
    fp->addRow(btnConfirmar);
    // A type 2 count is not split by counter, and condicaoLote leaves the counter out accordingly,
    // so the box is of no use there.
    if (tipo2) {
        fp->labelForField(dblConferente)->hide();
        dblConferente->hide();
    }

    // Entry panel.
    gbIncluir = new QGroupBox(QStringLiteral("Incluir Mercadoria:"), this);
    gbIncluir->setObjectName(QStringLiteral("gbIncluir"));
    edtCodigo = new QLineEdit(gbIncluir);
    edtCodigo->setObjectName(QStringLiteral("edtCodigo"));
    // The filter sees keys before the field does, which is how Enter and the space bar get their
    // own meaning in eventFilter.
    edtCodigo->installEventFilter(this);
    dbCodigo = new QLineEdit(gbIncluir);
    dbCodigo->setObjectName(QStringLiteral("dbCodigo"));
    // The upper limit fits an int, so toInt in dbCodigoExit cannot overflow.
    dbCodigo->setValidator(new QIntValidator(0, 999999999, dbCodigo));
    dbCodigo->setMaximumWidth(90);
    dbCodigo->installEventFilter(this);
    dbeProduto = new QLineEdit(gbIncluir);
    dbeProduto->setObjectName(QStringLiteral("dbeProduto"));
    dbeProduto->setMaxLength(50);
    dbeProduto->installEventFilter(this);
    dblGrade = new QComboBox(gbIncluir);
    dblGrade->setObjectName(QStringLiteral("dblGrade"));
    edtQuantidade = new QDoubleSpinBox(gbIncluir);
    edtQuantidade->setObjectName(QStringLiteral("edtQuantidade"));
    edtQuantidade->setRange(0, 999999999);
    edtQuantidade->setDecimals(3);
    lblQuantidade = new QLabel(m_config.qteBalanco == 2 || tipo2 ? QStringLiteral("Qtidade") : QStringLiteral("Novo Saldo"), gbIncluir);
    lblQuantidade->setBuddy(edtQuantidade);
    BtnIncluir = botao(gbIncluir, "BtnIncluir", QStringLiteral("A&dicionar"));
    sbLimpaFiltro = botao(gbIncluir, "sbLimpaFiltro", QStringLiteral("Cancela"));
    auto* le = new QHBoxLayout(gbIncluir);
    lblCodigo = new QLabel(QStringLiteral("Código"), gbIncluir);
    lblCodigo->setObjectName(QStringLiteral("lblCodigo"));
    lblCodigo->setBuddy(edtCodigo);
    // Set before the call below, which applies this mask to edtCodigo and also writes to
    // lblCodigo; both widgets must already exist.
    m_mascaraCodigo = mascaraDoCodigoBalanco();
    alternaTipoCodigo(PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO")).Igual(5));
    auto* lGrade = new QLabel(QStringLiteral("Grade"), gbIncluir);
    lGrade->setBuddy(dblGrade);
    le->addWidget(lblCodigo);
    le->addWidget(edtCodigo);
    le->addWidget(dbCodigo);
    le->addWidget(dbeProduto, 1);
    le->addWidget(lGrade);
    le->addWidget(dblGrade);
    le->addWidget(lblQuantidade);
    le->addWidget(edtQuantidade);
    le->addWidget(BtnIncluir);
    le->addWidget(sbLimpaFiltro);
    if (!m_config.grades) {
        lGrade->hide();
        dblGrade->hide();
    }
    // Hidden until a page is confirmed. The lookup handlers test this visibility, so it also
    // serves as the sign that entries are being accepted.
    gbIncluir->hide();

    rgSal = new QGroupBox(QStringLiteral("Tipo de Saldo"), this);
    rgSal->setObjectName(QStringLiteral("rgSal"));
    rbSaldo = new QRadioButton(QStringLiteral("Saldo"), rgSal);
    rbSaldo->setObjectName(QStringLiteral("rbSaldo"));
    rbSaldoGrade = new QRadioButton(QStringLiteral("Saldo Grade"), rgSal);
    rbSaldoGrade->setObjectName(QStringLiteral("rbSaldoGrade"));
    auto* ls = new QHBoxLayout(rgSal);
    ls->addWidget(rbSaldo);
    ls->addWidget(rbSaldoGrade);
    rbSaldoGrade->setChecked(!m_config.saldoFiscal);
    rbSaldo->setChecked(m_config.saldoFiscal);
    // The choice between the two balances exists only in type 1 and when GE_SOMENTE_FI is off;
    // otherwise the value from the parameters holds.
    rgSal->setVisible(m_config.tipoBalanco == 1 && !PegaParametro(QStringLiteral("GE_SOMENTE_FI")).Ligado());
    // The clicked signal answers to the user only, so the setChecked calls above do not run
    // rgSalClick and lock the choice.
    connect(rbSaldo, &QRadioButton::clicked, this, [this] { rgSalClick(); });
    connect(rbSaldoGrade, &QRadioButton::clicked, this, [this] { rgSalClick(); });

    dbgLote = new DBGrid(this);
    dbgLote->setObjectName(QStringLiteral("dbgLote"));
    dbgLote->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgLote->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* etiquetas = new QAction(QStringLiteral("Enviar mercadorias para o lote de etiqueta"), dbgLote);
    etiquetas->setObjectName(QStringLiteral("Enviarmercadoriasparaolotedeetiqueta1"));
    dbgLote->addAction(etiquetas);
    connect(etiquetas, &QAction::triggered, this, [this] { Enviarmercadoriasparaolotedeetiqueta1Click(); });
    // A double click does not pass through the button, so the state of btnAltera has to be tested
    // here to keep the change blocked where it is disabled.
    connect(dbgLote, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnAltera->isEnabled()) btnAlteraClick();
    });

    lblTotal = new QLabel(QStringLiteral("Total de itens: 0,00"), this);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    lblModo = new QLabel(QStringLiteral("Modo: Conferência"), this);
    lblModo->setObjectName(QStringLiteral("lblModo"));
    lblModo->hide();
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    btnNova = botao(this, "btnNova", QStringLiteral("&Nova Página"));
    btnAltera = botao(this, "btnAltera", QStringLiteral("&Alterar"));
    BtnExcluir = botao(this, "BtnExcluir", QStringLiteral("E&xcluir ìtem"));
    BtnEsvaziar = botao(this, "BtnEsvaziar", QStringLiteral("Es&vaziar Lote"));
    btnConf = botao(this, "btnConf", QStringLiteral("&Conferência"));
    btnLimpa = botao(this, "btnLimpa", QStringLiteral("&Limpa Conf."));
    btnDiv = botao(this, "btnDiv", QStringLiteral("Exibir &Divergências"));
    btnAcertar = botao(this, "btnAcertar", QStringLiteral("Acertar &Estoque"));
    BtnImprimir = botao(this, "BtnImprimir", QStringLiteral("&Imprimir"));
    btnFechar = botao(this, "btnFechar", QStringLiteral("&Fechar"));
    for (QPushButton* b : {btnConf, btnLimpa, btnDiv}) b->setVisible(tipo2);
    // In type 2 the checking buttons stay visible but cannot be used unless balConferente is set.
    if (tipo2 && !m_config.balConferente)
        for (QPushButton* b : {btnConf, btnLimpa, btnDiv}) b->setEnabled(false);
    // Changing a line through the entry panel is off in type 2 and with letter grades.
    btnAltera->setEnabled(!tipo2 && !PegaParametro(QStringLiteral("VE_GRADE_ALFA")).Ligado());

    // Progress and print panels.
    gbProcessamento = new QGroupBox(QStringLiteral("Processamento do Acerto"), this);
    gbProcessamento->setObjectName(QStringLiteral("gbProcessamento"));
    mmProcessamento = new QPlainTextEdit(gbProcessamento);
    mmProcessamento->setObjectName(QStringLiteral("mmProcessamento"));
    mmProcessamento->setReadOnly(true);
    auto* lp = new QVBoxLayout(gbProcessamento);
    lp->addWidget(new QLabel(QStringLiteral("Aguarde! Esta operação pode demorar alguns minutos!!!"), gbProcessamento));
    lp->addWidget(mmProcessamento);
    gbProcessamento->hide();

    gbImp = new QGroupBox(QStringLiteral("Impressão do Balanço"), this);
    gbImp->setObjectName(QStringLiteral("gbImp"));
    auto* sel1 = new QGroupBox(QStringLiteral("Seleção 1"), gbImp);
    rbPaginaSelecionada = new QRadioButton(QStringLiteral("Página Selecionada"), sel1);
    rbPaginaSelecionada->setObjectName(QStringLiteral("rbPaginaSelecionada"));
    rbTodasPaginas = new QRadioButton(QStringLiteral("Todas as Páginas"), sel1);
    rbTodasPaginas->setObjectName(QStringLiteral("rbTodasPaginas"));
    rbNaoLancadas = new QRadioButton(QStringLiteral("Mercadorias não lançadas"), sel1);
    rbNaoLancadas->setObjectName(QStringLiteral("rbNaoLancadas"));
    auto* l1 = new QVBoxLayout(sel1);
    for (QRadioButton* r : {rbPaginaSelecionada, rbTodasPaginas, rbNaoLancadas}) {
        l1->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this] { rgSel1Click(); });
    }
    auto* sel2 = new QGroupBox(QStringLiteral("Seleção 2"), gbImp);
    rbTodasMercadorias = new QRadioButton(QStringLiteral("Todas as Mercadorias"), sel2);
    rbTodasMercadorias->setObjectName(QStringLiteral("rbTodasMercadorias"));
    rbDivergencias = new QRadioButton(QStringLiteral("Somente Divergências"), sel2);
    rbDivergencias->setObjectName(QStringLiteral("rbDivergencias"));
    auto* l2 = new QVBoxLayout(sel2);
    l2->addWidget(rbTodasMercadorias);
    l2->addWidget(rbDivergencias);
    dblConf2 = new QComboBox(gbImp);
    dblConf2->setObjectName(QStringLiteral("dblConf2"));
    dblConf2->installEventFilter(this);
    preencheUsuarios(dblConf2);
    btnImprimir2 = botao(gbImp, "btnImprimir2", QStringLiteral("Im&primir"));
    BtnFechar = botao(gbImp, "BtnFechar", QStringLiteral("&Fechar"));
    auto* li = new QHBoxLayout(gbImp);
    li->addWidget(sel1);
    li->addWidget(sel2);
    auto* lc = new QFormLayout;
    lc->addRow(QStringLiteral("Somente do Conferente"), dblConf2);
    li->addLayout(lc);
    li->addWidget(btnImprimir2);
    li->addWidget(BtnFechar);
    gbImp->hide();

    auto* botoes = new QHBoxLayout;
    for (QPushButton* b : {btnNova, btnAltera, BtnExcluir, BtnEsvaziar, btnConf, btnLimpa, btnDiv, btnAcertar, BtnImprimir})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btnFechar);
    auto* topo = new QHBoxLayout;
    topo->addWidget(gbPagina);
    topo->addWidget(rgSal);
    topo->addStretch();
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(lblStatus, 1);
    rodape->addWidget(lblModo);
    rodape->addWidget(lblTotal);
    auto* l = new QVBoxLayout(this);
    l->addLayout(topo);
    l->addWidget(gbIncluir);
    l->addWidget(gbImp);
    l->addWidget(gbProcessamento);
    l->addWidget(dbgLote, 1);
    l->addLayout(rodape);
    l->addLayout(botoes);
    resize(1100, 640);

    connect(btnNova, &QPushButton::clicked, this, [this] { btnNovaClick(); });
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    // editingFinished comes when the field loses focus, so Enter, Tab and a mouse click elsewhere
    // all lead to the same lookup.
    connect(edtCodigo, &QLineEdit::editingFinished, this, [this] { edtCodigoExit(); });
    connect(dbCodigo, &QLineEdit::editingFinished, this, [this] { dbCodigoExit(); });
    connect(dbeProduto, &QLineEdit::editingFinished, this, [this] { dbeProdutoExit(); });
    connect(BtnIncluir, &QPushButton::clicked, this, [this] { BtnIncluirClick(); });
    connect(sbLimpaFiltro, &QPushButton::clicked, this, [this] { sbLimpaFiltroClick(); });
    connect(btnAltera, &QPushButton::clicked, this, [this] { btnAlteraClick(); });
    connect(BtnExcluir, &QPushButton::clicked, this, [this] { BtnExcluirClick(); });
    connect(BtnEsvaziar, &QPushButton::clicked, this, [this] { BtnEsvaziarClick(); });
    connect(btnConf, &QPushButton::clicked, this, [this] { btnConfClick(); });
    connect(btnLimpa, &QPushButton::clicked, this, [this] { btnLimpaClick(); });
    connect(btnDiv, &QPushButton::clicked, this, [this] { btnDivClick(); });
    connect(btnAcertar, &QPushButton::clicked, this, [this] { btnAcertarClick(); });
    connect(BtnImprimir, &QPushButton::clicked, this, [this] { BtnImprimirClick(); });
    connect(btnImprimir2, &QPushButton::clicked, this, [this] { btnImprimir2Click(); });
    // BtnFechar and btnFechar are two buttons told apart only by the first letter: this one hides
    // the print panel, the next one closes the window.
    connect(BtnFechar, &QPushButton::clicked, gbImp, &QWidget::hide);
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);

    // Opens an empty batch so that the grid has its columns before a page is confirmed.
    abreLote(true);
    // The window is not on screen yet, so isVisible is false for the box at this point and the
    // count type decides where the focus goes.
    if (dblConferente->isVisible() || !tipo2) dblConferente->setFocus();
    else edtPagina->setFocus();
}

TformEstoqueBalanco::~TformEstoqueBalanco() = default;

int TformEstoqueBalanco::Pagina() const { return edtPagina->value(); }
// Gives 0 for the blank entry, as no staff member has been chosen then.
int TformEstoqueBalanco::Contador() const { return dblConferente->currentData().toInt(); }

void TformEstoqueBalanco::keyPressEvent(QKeyEvent* e)
{
    // Enter adds the line from the quantity, confirms from the page number and otherwise moves to
    // the next field. Returning here keeps the key from QDialog; Escape still goes there and
    // closes the window.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QWidget* f = focusWidget();
        if (f == edtQuantidade) BtnIncluirClick();
        else if (f == edtPagina) btnConfirmarClick();
        else focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TformEstoqueBalanco::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    const int tecla = static_cast<QKeyEvent*>(e)->key();
    // Enter in the entry fields moves on; leaving the field looks up what was typed.
    if ((tecla == Qt::Key_Return || tecla == Qt::Key_Enter) && (o == edtCodigo || o == dbCodigo || o == dbeProduto)) {
        // Moving the focus makes the field emit editingFinished, which starts the lookup. The key
        // is then swallowed, because the line edit would emit the same signal for Enter itself and
        // the lookup could run twice.
        focusNextChild();
        return true;
    }
    // The space bar switches between normal and alternative code, but only where the parameters
    // allow it; swallowed, it does not end up in the code.
    if (o == edtCodigo && tecla == Qt::Key_Space && PegaParametro(QStringLiteral("ES_COD_ALTERN_BAL")).Ligado() &&
        (PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO")).Igual(4) || UsaCodigoGrade())) {
        alternaTipoCodigo(!m_alternativo);
        return true;
    }
    // Escape here only clears the entry. Passed on, it would reach QDialog and close the whole
    // count window.
    if (o == dbeProduto && tecla == Qt::Key_Escape) {
        limpaEntrada();
        return true;
    }
    // The box has no text to delete, so these keys go back to the blank entry, which means no
    // filter by checker.
    if (o == dblConf2 && (tecla == Qt::Key_Delete || tecla == Qt::Key_Backspace)) {
        dblConf2->setCurrentIndex(0);
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TformEstoqueBalanco::alternaTipoCodigo(bool alternativo)
{
    m_alternativo = alternativo;
    lblCodigo->setText(alternativo ? QStringLiteral("Cód.Alternativo") : QStringLiteral("Código"));
    // The same mask serves both kinds of code; switching changes the label and the flag that
    // edtCodigoExit passes on.
    const QString mascara = m_mascaraCodigo.isEmpty() ? QString() : Formatos::Mascara::interpreta(m_mascaraCodigo).mascaraQt();
    if (edtCodigo->inputMask() != mascara) edtCodigo->setInputMask(mascara);
}

// The code as typed: under a mask, the typed characters (with the literals when the mask keeps them).
QString TformEstoqueBalanco::codigoDigitado() const
{
    // Both branches trim and turn to upper case, so " ab1" is looked up as AB1.
    if (edtCodigo->inputMask().isEmpty()) return edtCodigo->text().trimmed().toUpper();
    return Formatos::Mascara::interpreta(m_mascaraCodigo).valorGuardado(edtCodigo->displayText()).trimmed().toUpper();
}

// Builds the extra conditions for sqlLote, each starting with AND. The caller binds exactly what
// was added: PAGINA unless all pages are asked for, CONTADOR along with it outside type 2, and
// CONFERENTE when a checker is given.
QString TformEstoqueBalanco::condicaoLote(bool todasPaginas, int conferente) const
{
    QString c;
    if (!todasPaginas) {
        c += QStringLiteral(" AND B.PAGINA = :PAGINA");
        // Outside type 2 the column ID_CONFERENTE holds the counter of the page, so two counters
        // can use the same page number and see only their own lines.
        if (m_config.tipoBalanco != 2) c += QStringLiteral(" AND B.ID_CONFERENTE = :CONTADOR");
    }
    if (conferente > 0) c += QStringLiteral(" AND B.ID_CONFERENTE = :CONFERENTE");
    // The suffix names its columns without a table, so the alias of EST_BALANCO is put in front: "
    // NOVOSALDOF" becomes " B.NOVOSALDOF". The leading blank in the search keeps names that
    // already have a prefix from matching.
    return c + m_config.sufixo().replace(QStringLiteral(" NOVOSALDO"), QStringLiteral(" B.NOVOSALDO"));
}

// Reopens the grid's dataset for the page and counter now on screen. An empty batch uses the same
// SQL with another date, so the fields exist and the columns can be set up in either case.
void TformEstoqueBalanco::abreLote(bool vazio)
{
    cdsLote->Close();
    cdsLote->setSQL(sqlLote(m_config.grades, condicaoLote(false, 0)));
    // Parameters of the previous opening are dropped before the new ones are set; CONTADOR is
    // bound below only when condicaoLote put it in the SQL.
    cdsLote->limpaParametros();
    // An empty batch: a date no line carries.
    cdsLote->setParametro(QStringLiteral("DATA"), vazio ? QDate(1999, 2, 1) : DataBalancoAberto);
    cdsLote->setParametro(QStringLiteral("PAGINA"), Pagina());
    if (m_config.tipoBalanco != 2) cdsLote->setParametro(QStringLiteral("CONTADOR"), Contador());
    cdsLote->setParametro(QStringLiteral("TIPOPADRAO"), PegaParametro(QStringLiteral("ES_COD_PADRAO")).Inteiro(0));
    // Tests the flag on each record, so the same filter serves whether or not divergences are
    // being shown.
    cdsLote->OnFilterRecord = [this](DataSet& d) { return !m_divergencias || divergente(d); };
    cdsLote->setFiltered(m_divergencias);
    cdsLote->Open();
    // Comes after Open because it looks up the fields of the query by name.
    configuraColunas();
    atualizaTotal();
}

// Reads the same page again with the SQL and parameters already set. The total is not touched, so
// callers that changed lines call atualizaTotal themselves.
void TformEstoqueBalanco::recarregaLote()
{
    cdsLote->Refresh();
    configuraColunas();
}

// Chooses the grid columns from the configuration. Type 2 puts count and check side by side; the
// other types show the balance in use, the new balance and the difference between them.
void TformEstoqueBalanco::configuraColunas()
{
    const bool tipo2 = m_config.tipoBalanco == 2;
    const bool fiscal = !tipo2 && m_config.saldoFiscal;
    // The column with the standard code takes its title from this parameter and falls back to
    // "Referência" when it is empty.
    const QString titulo = PegaParametro(QStringLiteral("ES_TITULO_CPADRAO")).Texto().trimmed();
    struct Coluna {
        QString campo, titulo;
    };
    QList<Coluna> colunas{{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                          {QStringLiteral("CODIGO_PADRAO"), titulo.isEmpty() ? QStringLiteral("Referência") : titulo},
                          {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")}};
    if (m_config.grades) colunas << Coluna{QStringLiteral("GRADE"), QStringLiteral("Grade")};
    if (tipo2)
        colunas << Coluna{QStringLiteral("NOVOSALDOF"), QStringLiteral("Contagem")}
                << Coluna{QStringLiteral("NOVOSALDOC"), QStringLiteral("Conferência")};
    else
        colunas << Coluna{fiscal ? QStringLiteral("SALDO") : QStringLiteral("SALDOGRADE"),
                          fiscal ? QStringLiteral("Saldo") : QStringLiteral("Saldo Grade")}
                << Coluna{m_config.colunaContagem(), QStringLiteral("Novo Saldo")}
                << Coluna{QStringLiteral("DIFERENCA"), QStringLiteral("Diferença")};
    colunas << Coluna{QStringLiteral("CONFERENTE"), tipo2 ? QStringLiteral("Conferente") : QStringLiteral("Contador")}
            << Coluna{QStringLiteral("FUNCIONARIO"), QStringLiteral("Digitador")}
            << Coluna{QStringLiteral("PAGINA"), QStringLiteral("Página")};
    QStringList ordem;
    // Titles are set on the fields while the order is gathered, so both follow from the one list;
    // a column added there needs a field of that name in sqlLote or a calculated one.
    for (const Coluna& c : colunas) {
        cdsLote->FieldByName(c.campo).setDisplayLabel(c.titulo);
        ordem << c.campo;
    }
    for (const char* n : {"NOVOSALDOF", "NOVOSALDOC", "SALDO", "SALDOGRADE"})
        cdsLote->FieldByName(QLatin1String(n)).setDisplayFormat(QStringLiteral("#,##0.00"));
    dbgLote->setDataSet(cdsLote);
    dbgLote->modelo()->defineColunas(ordem);
    dbgLote->defineLargura(QStringLiteral("DESCRICAO"), 320);
}

// Sums in the database rather than over the grid, so showing only divergences does not change the
// total. The conditions mirror those of condicaoLote for one page.
void TformEstoqueBalanco::atualizaTotal()
{
    double total = 0;
    // Before a page is confirmed the total stays 0 without a query, which is why the flag must be
    // set before abreLote is called.
    if (m_paginaConfirmada) {
        QString sql = QStringLiteral("SELECT COALESCE(SUM(B.NOVOSALDOF), 0) FROM EST_BALANCO B WHERE B.DATA = ? AND B.PAGINA = ?");
        QVariantList v{DataBalancoAberto, Pagina()};
        if (m_config.tipoBalanco != 2) {
            sql += QStringLiteral(" AND B.ID_CONFERENTE = ?");
            v << Contador();
        }
        QSqlQuery q = dmSYS->Executa(sql + m_config.sufixo().replace(QStringLiteral(" NOVOSALDO"), QStringLiteral(" B.NOVOSALDO")), v);
        if (q.next()) total = q.value(0).toDouble();
    }
    // Written the Brazilian way whatever the system's language: 1234.5 becomes 1.234,50.
    lblTotal->setText(QStringLiteral("Total de itens: ") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(total, 'f', 2));
}

// Shows the whole page again. Emptying the batch and adjusting the stock call it first, because an
// active filter would make the page look shorter, or even empty, to the code that follows.
void TformEstoqueBalanco::removeDivergencias()
{
    m_divergencias = false;
    btnDiv->setText(QStringLiteral("Exibir &Divergências"));
    cdsLote->setFiltered(false);
}

void TformEstoqueBalanco::btnNovaClick()
{
    const int id = PedeSenha();
    // A cancelled password leaves the current page, its typist and its mode as they were.
    if (id <= 0) return;
    m_digitador = id;
    QSqlQuery u = dmSYS->Executa(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {id});
    m_apelido = u.next() ? u.value(0).toString().trimmed() : QString();
    setWindowTitle(QStringLiteral("Digitador: ") + m_apelido + QStringLiteral(" Página: ") + QString::number(Pagina()));
    removeDivergencias();
    // Cleared before the empty batch is opened, so that the total read there falls back to 0.
    m_paginaConfirmada = false;
    abreLote(true);
    gbPagina->show();
    gbIncluir->hide();
    // m_modo is 0 while counting, the checker's id while checking and -1 once the page has been
    // adjusted. Setting it to 0 here is what lets entries be added again after an adjustment.
    m_modo = 0;
    lblModo->hide();
    if (dblConferente->isVisible()) dblConferente->setFocus();
    else edtPagina->setFocus();
}

void TformEstoqueBalanco::btnConfirmarClick()
{
    try {
        // A refused page throws, so everything below runs only for an accepted one; the page panel
        // stays open to be corrected.
        ConfirmaPaginaBalanco(Pagina(), m_digitador, Contador(), m_config);
    } catch (const RecusaBalanco& r) {
        Dialogos::Mensagem(r.texto());
        return;
    }
    gbPagina->hide();
    gbIncluir->show();
    // From here on the kind of balance is fixed, as it decides the count column used for the
    // lines. Nothing in this class enables the choice again.
    rgSal->setEnabled(false);
    lblStatus->setText(QStringLiteral("Digitador: ") + m_apelido + QStringLiteral(" - Página:") + QString::number(Pagina()));
    // Must come before abreLote, whose total is only summed for a confirmed page.
    m_paginaConfirmada = true;
    abreLote(false);
    posicionaFoco();
}

// Makes a product the current one and fills the entry fields from it. False means the id does not
// exist, and then nothing has been changed. It ends with no line written; that is left to
// BtnIncluirClick.
bool TformEstoqueBalanco::preencheMercadoria(int id, int codGrade)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DESCRICAO FROM EST_MERCADORIA WHERE ID_MERCADORIA = ?"), {id});
    if (!q.next()) return false;
    m_idMercadoria = id;
    m_codGrade = codGrade;
    m_descricao = q.value(0).toString().trimmed();
    dbeProduto->setText(m_descricao);
    dbCodigo->setText(QString::number(id));
    // The list has to be filled before the grade is selected in it.
    carregaGrades(id);
    // findData gives -1 for a grade not in the list; the maximum turns that into the first entry.
    if (codGrade > 0) dblGrade->setCurrentIndex(std::max(0, dblGrade->findData(codGrade)));
    // A quantity already typed is kept, so 3 stays 3, while 0 becomes 1 for the usual case of
    // counting a single piece.
    if (edtQuantidade->value() <= 0) edtQuantidade->setValue(1);
    return true;
}

void TformEstoqueBalanco::focaGradeQuantidade()
{
    if (m_config.grades) {
        dblGrade->setFocus();
        return;
    }
    edtQuantidade->setFocus();
    // Typing then replaces the suggested quantity instead of adding digits to it.
    edtQuantidade->selectAll();
}

void TformEstoqueBalanco::posicionaFoco()
{
    // ES_BALANCO_FOCO chooses the field where each entry starts: 1 the system code, 2 the
    // description, anything else the code field.
    const ValorParametro foco = PegaParametro(QStringLiteral("ES_BALANCO_FOCO"));
    if (foco.Igual(1)) dbCodigo->setFocus();
    else if (foco.Igual(2)) dbeProduto->setFocus();
    else edtCodigo->setFocus();
}

void TformEstoqueBalanco::carregaGrades(int id)
{
    // Emptied even when grades are off, so no grade of the previous product can remain selected.
    dblGrade->clear();
    if (!m_config.grades) return;
    // With VE_QUALQUER_GRADE on, every registered grade is offered, otherwise just those linked to
    // the product. Each entry keeps its CODGRADE as data, and that is what the searches and the
    // count line use.
    QSqlQuery q = PegaParametro(QStringLiteral("VE_QUALQUER_GRADE")).Ligado()
                      ? dmSYS->Executa(QStringLiteral("SELECT CODGRADE, NOME FROM EST_GRADE ORDER BY NOME"))
                      : dmSYS->Executa(QStringLiteral("SELECT G.CODGRADE, G.NOME FROM EST_MERCADORIAGRADE MG JOIN EST_GRADE G ON "
                                                      "G.CODGRADE = MG.CODGRADE WHERE MG.ID_MERCADORIA = ? ORDER BY G.NOME"),
                                       {id});
    while (q.next()) dblGrade->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
}

// Looks up the typed or scanned code and, depending on the configuration, either adds the line at
// once or moves on to grade and quantity. A refusal clears the field and returns to it, ready for
// the next reading.
void TformEstoqueBalanco::edtCodigoExit()
{
    const QString codigo = codigoDigitado();
    // Leaving an empty field is normal while moving around, and with the entry panel hidden there
    // is no page to add to.
    if (codigo.isEmpty() || !gbIncluir->isVisible()) return;
    const auto recusa = [this](const RecusaBalanco& r) {
        Dialogos::Mensagem(r.texto());
        edtCodigo->clear();
        edtCodigo->setFocus();
    };
    if (PegaParametro(QStringLiteral("VE_GRADE_ALFA")).Ligado()) {
        // The label's code: product and grade in one reading, counted one at a time.
        ProdutoGradeBalanco pg;
        try {
            pg = ResolveCodigoGradeAlfa(codigo);
        } catch (const RecusaBalanco& r) {
            recusa(r);
            return;
        }
        preencheMercadoria(pg.idMercadoria, pg.codGrade);
        // Set after preencheMercadoria, which would keep a quantity left in the box; a label
        // reading always counts one piece.
        edtQuantidade->setValue(1);
        BtnIncluirClick();
        return;
    }
    CodigoResolvidoBalanco r;
    try {
        r = ResolveCodigoBalanco(codigo, m_alternativo);
    } catch (const RecusaBalanco& e) {
        recusa(e);
        return;
    }
    // No refusal but no product either: the focus goes back and the typed code stays for the user
    // to correct.
    if (r.idMercadoria <= 0) {
        edtCodigo->setFocus();
        return;
    }
    // With automatic quantity the field is emptied for the next reading instead of showing the
    // standard code.
    if (!r.codigoPadrao.isEmpty()) edtCodigo->setText(m_config.qteAutomatica ? QString() : r.codigoPadrao);
    preencheMercadoria(r.idMercadoria);
    // Needs the product set above, because it searches the grades just loaded and uses
    // m_idMercadoria. It gets the code as read, since the field may have been rewritten by now. On
    // an invalid grade the entry stops, with the product still filled in.
    if (UsaCodigoGrade() && !m_alternativo && m_config.grades && !resolveGradeBalanco(codigo)) return;
    if (m_config.qteAutomatica) {
        BtnIncluirClick();
        return;
    }
    focaGradeQuantidade();
}

// The grade a code with grade carries after the product: the grade name (letter grades), else the three digits after the product's five (the grade's number,
// or its name with a "-###" grade mask). The code is then shown as product and grade.
bool TformEstoqueBalanco::resolveGradeBalanco(const QString& codigo)
{
    // Returns false so that the caller neither adds the line nor moves on; the focus goes to the
    // grade box, where the user can choose by hand.
    const auto invalida = [this] {
        Dialogos::Mensagem(QStringLiteral("Grade inválida!"));
        dblGrade->setFocus();
        return false;
    };
    const bool alfa = UsaCodigoGradeAlfa();
    int indice = -1;
    if (alfa) {
        // After the product's digits (as many as the mask has before its "-"), with or without the "-".
        const int traco = int(PegaParametro(QStringLiteral("GE_MASCARA_GRADE")).Texto().indexOf(QLatin1Char('-')));
        // With the dash of the mask at position 5, code 00001-M leaves "-M" and then "M"; typed as
        // 00001M it leaves "M" directly. Without a dash in the mask the name is taken from the
        // seventh character on.
        QString nome = codigo.mid(traco > 0 ? traco : 6);
        if (nome.startsWith(QLatin1Char('-'))) nome.remove(0, 1);
        // This match ignores upper and lower case but needs the whole name, so M does not find MG.
        indice = dblGrade->findText(nome.trimmed(), Qt::MatchFixedString);
    } else {
        // Dashes are dropped first, so 00001-002 and 00001002 both give 002 as the grade.
        const QString digitos = QString(codigo).remove(QLatin1Char('-'));
        const QString grade = digitos.mid(5, 3);
        // Under this mask the three digits are the name of a grade, so its number has to be looked
        // up; otherwise they are the number itself and 002 means grade 2.
        if (PegaParametro(QStringLiteral("GE_MASCARA_GRADE")).Texto().contains(QLatin1String("-###"))) {
            QSqlQuery g = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 CODGRADE FROM EST_GRADE WHERE NOME = ?"), {grade});
            if (!g.next()) return invalida();
            indice = dblGrade->findData(g.value(0).toInt());
        } else if (digitos.size() == 8) {
            indice = dblGrade->findData(grade.toInt());
        } else {
            return true;   // the product alone: its grade is chosen in the box
        }
    }
    // A product with a single grade takes it even when the code's grade was not found in the list.
    if (indice < 0 && dblGrade->count() == 1) indice = 0;
    if (indice < 0) return invalida();
    dblGrade->setCurrentIndex(indice);
    m_codGrade = dblGrade->itemData(indice).toInt();
    if (alfa) {
        // Shows what was understood: product 42 with grade M is written back as 000042M.
        edtCodigo->setText(QStringLiteral("%1").arg(m_idMercadoria, 6, 10, QLatin1Char('0')) + dblGrade->itemText(indice));
    } else {
        const int digitosProduto = std::max(5, int(PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed().size()));
        // The product takes as many digits as the code mask, at least five, and the grade three:
        // product 42 with grade 3 and a five-character mask gives 00042003.
        edtCodigo->setText(QStringLiteral("%1%2").arg(m_idMercadoria, digitosProduto, 10, QLatin1Char('0')).arg(m_codGrade, 3, 10, QLatin1Char('0')));
    }
    return true;
}

void TformEstoqueBalanco::dbCodigoExit()
{
    const int id = dbCodigo->text().toInt();
    // preencheMercadoria writes the id into this field itself, so leaving it unchanged must not
    // count as a new search.
    if (id <= 0 || id == m_idMercadoria || !gbIncluir->isVisible()) return;
    if (!preencheMercadoria(id)) {
        Dialogos::Mensagem(QStringLiteral("Código não encontrado!"));
        dbCodigo->clear();
        dbCodigo->setFocus();
        return;
    }
    focaGradeQuantidade();
}

void TformEstoqueBalanco::dbeProdutoExit()
{
    const QString texto = dbeProduto->text().trimmed().toUpper();
    // Leaving the field with the current product's description still in it starts no search;
    // letter grades work by label only, so a description is ignored there.
    if (texto.isEmpty() || texto == m_descricao.toUpper() || !gbIncluir->isVisible() ||
        PegaParametro(QStringLiteral("VE_GRADE_ALFA")).Ligado())
        return;
    // Asked first, so a text without a match ends here with a message and AchaMercadoria is not
    // called.
    const int primeira = PrimeiraMercadoriaPorDescricao(texto);
    if (primeira <= 0) {
        Dialogos::Mensagem(QStringLiteral("Mercadoria não encontrada!"));
        edtCodigo->setFocus();
        return;
    }
    const int achou = AchaMercadoria(texto, QStringLiteral("D"));
    if (achou < 0) {
        dbeProduto->setFocus();
        return;
    }
    // A result of 1 means the chosen product is in the tag of cdsCodigoPadrao. Below 0 the user
    // was sent back to the field above; any other result takes the first match.
    const int id = achou == 1 ? dmEST->cdsCodigoPadrao->Tag : primeira;
    preencheMercadoria(id);
    // The code field is filled in the preferred form only: 2 shows the standard code, 1 the id
    // padded to the mask's length, so 42 with a six-character mask gives 000042. Other preferences
    // leave it as it is.
    const ValorParametro preferido = PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO"));
    if (preferido.Igual(2)) {
        edtCodigo->setText(dmEST->CodigoDoTipo(id, TdmEST::TipoParametro(QStringLiteral("ES_COD_PADRAO"))).trimmed());
    } else if (preferido.Igual(1)) {
        const int digitos = int(PegaParametro(QStringLiteral("GE_MASCARA_CODIGO")).Texto().trimmed().size());
        edtCodigo->setText(QStringLiteral("%1").arg(id, digitos, 10, QLatin1Char('0')));
    }
    focaGradeQuantidade();
}

// Ends an entry, whether added or given up. The product id goes to 0, which makes BtnIncluirClick
// do nothing, and the quantity to 0, so that the next product starts again with 1.
void TformEstoqueBalanco::limpaEntrada()
{
    m_idMercadoria = 0;
    m_codGrade = 0;
    m_descricao.clear();
    edtCodigo->clear();
    dbCodigo->clear();
    dbeProduto->clear();
    dblGrade->clear();
    edtQuantidade->setValue(0);
    posicionaFoco();
}

void TformEstoqueBalanco::sbLimpaFiltroClick() { limpaEntrada(); }

void TformEstoqueBalanco::BtnIncluirClick()
{
    // No product has been resolved yet, so Enter or the button has nothing to add.
    if (m_idMercadoria <= 0) return;
    // Set by btnAcertarClick after a type 2 adjustment: the page's count has already gone into the
    // stock.
    if (m_modo == -1) {
        Dialogos::Mensagem(QStringLiteral("Página finalizada. Solicite nova página!"));
        limpaEntrada();
        return;
    }
    LancamentoBalanco l;
    l.pagina = Pagina();
    l.digitador = m_digitador;
    l.contador = Contador();
    // In checking mode m_modo is the checker's id and travels with the line; 0 marks an ordinary
    // count.
    l.conferente = m_modo > 0 ? m_modo : 0;
    l.idMercadoria = m_idMercadoria;
    // The grade chosen in the box comes first; the one found through the code is used when the box
    // is empty or its entry has no number.
    l.codGrade = dblGrade->currentData().toInt() > 0 ? dblGrade->currentData().toInt() : m_codGrade;
    l.quantidade = edtQuantidade->value();
    int id = 0;
    try {
        // A refused line leaves the entry as typed, so the user can correct it without starting
        // over.
        id = LancaBalanco(l, m_config);
    } catch (const RecusaBalanco& r) {
        Dialogos::Mensagem(r.texto());
        edtCodigo->setFocus();
        return;
    }
    // Back to the preferred kind of code after each line, so a switch made with the space bar
    // lasts for one entry.
    alternaTipoCodigo(PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO")).Igual(5));
    recarregaLote();
    // Moves the grid to the line just written, which reloading alone would not do.
    cdsLote->Locate(QStringLiteral("ID_BALANCO"), id);
    limpaEntrada();
    atualizaTotal();
}

// Copies the selected line into the entry panel to be corrected. Nothing is written here; the
// change goes through BtnIncluirClick like any other entry.
void TformEstoqueBalanco::btnAlteraClick()
{
    if (!cdsLote->Active() || cdsLote->IsEmpty() || !gbIncluir->isVisible()) return;
    if (!TemAcesso(btnAltera, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), QStringLiteral("Alterar"))) return;
    const int id = int(cdsLote->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger());
    const int grade = int(cdsLote->FieldByName(QStringLiteral("CODGRADE")).AsInteger());
    const double quantidade = cdsLote->FieldByName(m_config.colunaContagem()).AsFloat();
    edtCodigo->setText(cdsLote->FieldByName(QStringLiteral("CODIGO_PADRAO")).AsString());
    preencheMercadoria(id);
    // Selected again because preencheMercadoria reloads the grade list without knowing the line's
    // grade.
    dblGrade->setCurrentIndex(std::max(0, dblGrade->findData(grade)));
    // Set after preencheMercadoria, which replaces a quantity of 0 with 1 and would otherwise hide
    // a line counted as 0.
    edtQuantidade->setValue(quantidade);
    edtQuantidade->setFocus();
    edtQuantidade->selectAll();
}

void TformEstoqueBalanco::BtnExcluirClick()
{
    if (!TemAcesso(BtnExcluir, QStringLiteral("formVendaCadastro"), QStringLiteral("BOTAO"), QStringLiteral("Excluir"))) return;
    if (!cdsLote->Active() || cdsLote->IsEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Tem certeza que deseja excluir lançamento selecionado?"))) return;
    // Deletes by the line's own id, so other lines of the same product on the page remain.
    dmSYS->Executa(QStringLiteral("DELETE FROM EST_BALANCO WHERE ID_BALANCO = ?"), {cdsLote->FieldByName(QStringLiteral("ID_BALANCO")).Value()});
    recarregaLote();
    atualizaTotal();
}

void TformEstoqueBalanco::BtnEsvaziarClick()
{
    // Comes first so that lines hidden by the divergence filter are deleted as well.
    removeDivergencias();
    if (!cdsLote->Active() || cdsLote->IsEmpty()) return;
    if (!Dialogos::Confirma(QStringLiteral("Tem certeza que deseja esvaziar o lote com o Balanço Digitado?"))) return;
    // One transaction covers the whole loop. It goes by the ids loaded in the grid, so lines
    // entered at another station since the last reload are not included.
    Transacao t(dmSYS->SQLConn);
    for (cdsLote->First(); !cdsLote->Eof(); cdsLote->Next())
        dmSYS->Executa(QStringLiteral("DELETE FROM EST_BALANCO WHERE ID_BALANCO = ?"), {cdsLote->FieldByName(QStringLiteral("ID_BALANCO")).Value()});
    t.commit();
    recarregaLote();
    atualizaTotal();
}

void TformEstoqueBalanco::btnConfClick()
{
    removeDivergencias();
    const int id = PedeSenha();
    // Giving up the password also ends a check in progress and returns to counting.
    if (id <= 0) {
        m_modo = 0;
        lblModo->hide();
        return;
    }
    // The id doubles as the mode: BtnIncluirClick sends it as the checker of the lines added from
    // now on.
    m_modo = id;
    QSqlQuery u = dmSYS->Executa(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {id});
    const QString conferente = u.next() ? u.value(0).toString().trimmed() : QString();
    lblModo->show();
    lblStatus->setText(QStringLiteral("Digitador: ") + m_apelido + QStringLiteral(" - Conferente: ") + conferente +
                       QStringLiteral(" - Página: ") + QString::number(Pagina()));
    edtCodigo->setFocus();
}

void TformEstoqueBalanco::btnLimpaClick()
{
    const int r = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Limpar a conferência:"),
                                     QStringLiteral("Ítem Selecionado"), QStringLiteral("Todos os ítens"), QStringLiteral("*"));
    // Answers other than the selected item or all items change nothing.
    if (r != 1 && r != 2) return;
    if (!cdsLote->Active() || cdsLote->IsEmpty()) return;
    if (r == 1) {
        LimpaConferenciaBalanco(int(cdsLote->FieldByName(QStringLiteral("ID_BALANCO")).AsInteger()));
    } else {
        // The ids are gathered before the first change, so the walk through the dataset is
        // finished by the time lines are altered.
        QList<int> ids;
        for (cdsLote->First(); !cdsLote->Eof(); cdsLote->Next()) ids << int(cdsLote->FieldByName(QStringLiteral("ID_BALANCO")).AsInteger());
        for (int id : ids) LimpaConferenciaBalanco(id);
    }
    recarregaLote();
    atualizaTotal();
}

void TformEstoqueBalanco::btnDivClick()
{
    m_divergencias = !m_divergencias;
    btnDiv->setText(m_divergencias ? QStringLiteral("Exibir &Tudo") : QStringLiteral("Exibir &Divergências"));
    // Only the filter changes; the lines are not read from the database again.
    cdsLote->setFiltered(m_divergencias);
}

void TformEstoqueBalanco::rgSalClick()
{
    m_config.saldoFiscal = rbSaldo->isChecked();
    // One choice per window: after the first click the kind of balance is locked, as it also is
    // when a page is confirmed.
    rgSal->setEnabled(false);
    // Reopened because suffix, count column and titles follow the chosen balance; without a
    // confirmed page the batch stays empty.
    abreLote(!m_paginaConfirmada);
}

void TformEstoqueBalanco::progresso(const QString& texto)
{
    mmProcessamento->appendPlainText(texto);
    // Lets the window repaint while holding back clicks and keys, so no other action can start in
    // the middle of the run.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TformEstoqueBalanco::btnAcertarClick()
{
    const int id = PedeSenha();
    // The password comes before the right is asked for, and a cancelled one gives the same message
    // as a missing right.
    if (id <= 0 || !TemAcesso(btnAcertar, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro do Perfil"))) {
        Dialogos::Mensagem(QStringLiteral("Acesso não permitido!!!"));
        return;
    }
    // Taken off before the test for an empty batch, since a page without divergences would look
    // empty under the filter.
    removeDivergencias();
    if (!cdsLote->Active() || cdsLote->IsEmpty()) return;
    PedidoAcertoBalanco p;
    // The scope defaults to 2, the page on screen; with 1 the question warns that the whole count
    // is adjusted at once. A type 2 count always asks about the page.
    p.escopo = PegaParametro(QStringLiteral("ES_TIPO_ACERTOBAL")).Inteiro(2);
    p.reprocManual = PegaParametro(QStringLiteral("ES_REPROC_MANUAL")).Ligado();
    p.pagina = Pagina();
    p.contador = Contador();
    const QString pagina = QStringLiteral("Após confirmação os dados do lote serão eliminados.\r\rTem certeza que deseja \"acertar o "
                                          "estoque\" de acordo\rcom o Balanço Digitado nesta página?");
    if (m_config.tipoBalanco == 2 || p.escopo == 2) {
        if (!Dialogos::Confirma(pagina)) return;
    } else if (p.escopo == 1) {
        if (!Dialogos::Confirma(QStringLiteral("Todo o balanço será acertado de uma só vez!\r\rApós confirmação os dados do lote serão "
                                               "eliminados.\r\rTem certeza que deseja \"acertar o estoque\" de acordo\rcom o Balanço "
                                               "Digitado?")))
            return;
    }
    mmProcessamento->clear();
    gbProcessamento->show();
    if (m_config.tipoBalanco != 2) Dialogos::Mensagem(QStringLiteral("Esta operação pode demorar alguns minutos!!!"));
    try {
        // Declared inside the try, so it has ended before one of the handlers below opens its
        // message.
        Aguarde aguarde;
        // The adjustment reports its steps through this function, which writes them to the panel
        // as they happen.
        AcertaBalanco(p, m_config, [this](const QString& t) { progresso(t); });
        progresso(QStringLiteral("Atualizando tabelas 1..."));
        AtualizaBuscaMercadoria();
        progresso(QStringLiteral("Atualizando tabelas 2..."));
    } catch (const RecusaBalanco& r) {
        gbProcessamento->hide();
        Dialogos::Mensagem(r.texto());
        return;
    } catch (const std::runtime_error& e) {
        gbProcessamento->hide();
        Dialogos::MostraErro(QStringLiteral("O acerto não foi feito; nenhuma linha do balanço foi alterada.\r\r") +
                             QString::fromUtf8(e.what()));
        // The grid is read again so that it shows what the database holds after the failure.
        recarregaLote();
        return;
    }
    recarregaLote();
    atualizaTotal();
    // Blocks further entries on this page until btnNovaClick or the checking button sets another
    // mode.
    if (m_config.tipoBalanco == 2) m_modo = -1;
    Dialogos::Mensagem(QStringLiteral("Acerto do Balanço efetuado com sucesso!"));
    gbProcessamento->hide();
}

void TformEstoqueBalanco::BtnImprimirClick()
{
    dblConf2->setCurrentIndex(0);
    rbPaginaSelecionada->setChecked(true);
    rbTodasMercadorias->setChecked(true);
    // Called by hand because setChecked does not emit clicked, and the checker box has to match
    // the selection just restored.
    rgSel1Click();
    gbImp->show();
}

void TformEstoqueBalanco::rgSel1Click()
{
    // The checker filter makes sense only across all pages; elsewhere it is emptied too, so no
    // hidden choice remains.
    dblConf2->setEnabled(rbTodasPaginas->isChecked());
    if (!rbTodasPaginas->isChecked()) dblConf2->setCurrentIndex(0);
}

// Prints one of two things: the products with balance that were not counted, with the offer to
// zero them, or the count itself as a report. The report uses its own dataset, so the grid keeps
// its position and filter.
void TformEstoqueBalanco::btnImprimir2Click()
{
    if (rbNaoLancadas->isChecked()) {
        DataSet faltam(dmSYS->SQLConn,
                       QStringLiteral("SELECT V.CODIGO, V.CODIGO_PADRAO, V.DESCRICAO, V.SALDOGRADE FROM VW_MERCADORIA_CODIGO_PADRAO V "
                                      "WHERE V.SALDOGRADE > 0 AND NOT EXISTS (SELECT 1 FROM EST_BALANCO B WHERE B.ID_MERCADORIA = "
                                      "V.CODIGO) ORDER BY V.CODIGO_PADRAO, V.CODIGO"));
        faltam.Open();
        int tag = 0;
        for (const auto& [campo, rotulo] : {std::pair{"CODIGO", "CODIGO"}, {"CODIGO_PADRAO", "REFERENCIA"}, {"DESCRICAO", "DESCRICAO"},
                                            {"SALDOGRADE", "SALDO"}}) {
            Campo& f = faltam.FieldByName(QLatin1String(campo));
            // The tags number the columns from 1 in the order listed, and the dataset's own tag
            // then holds how many there are, here 4.
            f.Tag = ++tag;
            f.setDisplayLabel(QLatin1String(rotulo));
            f.setReadOnly(false);
        }
        faltam.Tag = tag;
        AbreImpressao(QStringLiteral("MERCADORIAS COM SALDO NÃO LANÇADAS NO BALANCO"), QString(), faltam);
        // With nothing left uncounted there is nothing to zero, so the question is skipped.
        if (faltam.IsEmpty()) return;
        if (Dialogos::Mensagem(QStringLiteral("Zerá-las automaticamente?"), QString(), Dialogos::Icone::Aviso, Dialogos::Botoes::SimNao) !=
            Dialogos::Resposta::Sim)
            return;
        gbImp->hide();
        gbProcessamento->show();
        // This loop only shows the descriptions; the lines are written by the call after it.
        for (const MercadoriaNaoLancada& m : MercadoriasNaoLancadas()) progresso(m.descricao);
        ZeraMercadoriasNaoLancadas(m_digitador, 0, m_config);
        // Fills in the typist as counter and the page reserved for these products, then confirms
        // as if typed, so the zeroed products appear in the grid.
        dblConferente->setCurrentIndex(std::max(0, dblConferente->findData(m_digitador)));
        edtPagina->setValue(PaginaNaoLancadas);
        btnConfirmarClick();
        gbProcessamento->hide();
        return;
    }
    const bool todas = rbTodasPaginas->isChecked();
    const int conferente = todas ? dblConf2->currentData().toInt() : 0;
    DataSet lote(dmSYS->SQLConn, sqlLote(m_config.grades, condicaoLote(todas, conferente)));
    lote.adicionaCalculado(QStringLiteral("CODIGO"), TipoCampo::Texto, 30);
    lote.adicionaCalculado(QStringLiteral("DIFERENCA"), TipoCampo::Decimal);
    // The same calculation as in the grid, so code and difference come out alike on screen and on
    // paper.
    lote.OnCalcFields = cdsLote->OnCalcFields;
    lote.setParametro(QStringLiteral("DATA"), DataBalancoAberto);
    // The bindings follow the conditions built by condicaoLote one by one; a change there has to
    // be repeated here.
    if (!todas) {
        lote.setParametro(QStringLiteral("PAGINA"), Pagina());
        if (m_config.tipoBalanco != 2) lote.setParametro(QStringLiteral("CONTADOR"), Contador());
    }
    if (conferente > 0) lote.setParametro(QStringLiteral("CONFERENTE"), conferente);
    lote.setParametro(QStringLiteral("TIPOPADRAO"), PegaParametro(QStringLiteral("ES_COD_PADRAO")).Inteiro(0));
    const bool tipo2 = m_config.tipoBalanco == 2;
    const bool fiscal = !tipo2 && m_config.saldoFiscal;
    if (rbDivergencias->isChecked()) {
        lote.OnFilterRecord = [tipo2, fiscal](DataSet& d) {
            const QVariant f = d.FieldByName(QStringLiteral("NOVOSALDOF")).Value(), c = d.FieldByName(QStringLiteral("NOVOSALDOC")).Value();
            if (tipo2) return (c.isNull() && f.toDouble() > 0) || (f.isNull() && c.toDouble() > 0);
            // Outside type 2 the current balance is compared with the count: balance 10 and count
            // 7 is printed, 10 and 10 is not. A missing balance counts as a difference only
            // against a count above 0.
            const QVariant s = d.FieldByName(fiscal ? QStringLiteral("SALDO") : QStringLiteral("SALDOGRADE")).Value();
            const QVariant n = fiscal ? c : f;
            if (s.isNull()) return n.toDouble() > 0;
            return std::abs(s.toDouble() - n.toDouble()) > 0.000001;
        };
        // Set before Open, and on the report's dataset only, so the grid's divergence button is
        // not affected.
        lote.setFiltered(true);
    }
    lote.Open();
    QList<std::pair<QString, QString>> colunas;
    if (tipo2)
        colunas = {{QStringLiteral("CODIGO"), QStringLiteral("Código")},          {QStringLiteral("CODIGO_PADRAO"), QStringLiteral("Referencia")},
                   {QStringLiteral("DESCRICAO"), QStringLiteral("Descricao")},    {QStringLiteral("NOVOSALDOC"), QStringLiteral("Conferência")},
                   {QStringLiteral("NOVOSALDOF"), QStringLiteral("Contagem")},    {QStringLiteral("FUNCIONARIO"), QStringLiteral("Contador Por")},
                   {QStringLiteral("CONFERENTE"), QStringLiteral("CONFERENTE")}};
    else
        colunas = {{QStringLiteral("CODIGO"), QStringLiteral("Código")},          {QStringLiteral("CODIGO_PADRAO"), QStringLiteral("Referencia")},
                   {QStringLiteral("DESCRICAO"), QStringLiteral("Descricao")},    {QStringLiteral("SALDOGRADE"), QStringLiteral("Saldo Atual")},
                   {QStringLiteral("NOVOSALDOF"), QStringLiteral("Novo Saldo")},  {QStringLiteral("DIFERENCA"), QStringLiteral("Diferenca")},
                   {QStringLiteral("CONFERENTE"), QStringLiteral("CONFERENTE")}};
    int tag = 0;
    for (const auto& [campo, rotulo] : colunas) {
        Campo& f = lote.FieldByName(campo);
        // Numbered in the order of the chosen list, which gives seven columns in either layout.
        f.Tag = ++tag;
        f.setDisplayLabel(rotulo);
        f.setReadOnly(false);
    }
    lote.Tag = tag;
    QString titulo = QStringLiteral("RELATORIO DO BALANCO DAS MERCADORIAS");
    // The page is named only when one was chosen; for all pages the title stands alone.
    if (!todas) titulo += QStringLiteral(" - Pagina: ") + QString::number(Pagina());
    AbreImpressao(titulo, QString(), lote);
}

void TformEstoqueBalanco::Enviarmercadoriasparaolotedeetiqueta1Click()
{
    if (!cdsLote->Active()) return;
    // Lines are gathered first and handed over in one call; the count in NOVOSALDOF goes along as
    // the quantity of each.
    QList<LinhaEtiquetaBalanco> linhas;
    for (cdsLote->First(); !cdsLote->Eof(); cdsLote->Next())
        linhas.append({int(cdsLote->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger()),
                       int(cdsLote->FieldByName(QStringLiteral("CODGRADE")).AsInteger()),
                       cdsLote->FieldByName(QStringLiteral("NOVOSALDOF")).AsFloat()});
    EnviaBalancoParaEtiquetas(linhas);
    // Opens the label window through its menu action once the lines have been sent.
    MenuPrincipal::Executa(QStringLiteral("actEtiquetaMercadoria"));
}
