/*
 * Prints or issues the documents of one sale note. The chosen type goes from btnImprimirClick
 * through escreve to the writer registered for it, and mostra puts the result on a printer,
 * preview or dialog; the DAV is composed here directly. The NFC-e has its own path: btnNFCEClick
 * writes a fiscal copy in a transaction, hands its lines to the monitor's folder and starts
 * Timer1, whose ticks follow the answer until fechaTick finds the wait over. Both paths depend on
 * what AbreDaVenda sets before showing the window, above all the shared OrigemImpressao, which
 * closeEvent clears again.
 */
#include "sales/formVendaImpVenda.h"

#include "fiscal/ecf/dmECF.h"
#include "fiscal/issuing/DadosNFe.h"
#include "fiscal/issuing/MonitorNFe.h"
#include "fiscal/issuing/PendentesNFe.h"
#include "fiscal/issuing/RespostaNFe.h"
#include "fiscal/issuing/dmNFE.h"
#include "fiscal/issuing/formEmissaoNFE.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formImpressaoCupom.h"
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "framework/geFuncoes.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Espera.h"
#include "platform/data/Transacao.h"
#include "platform/devices/PortaRecibo.h"
#include "platform/report/PreviaProgressiva.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/CupomTexto.h"
#include "sales/DocumentosVenda.h"
#include "sales/EmailOrcamento.h"
#include "sales/NFCeVenda.h"
#include "sales/RespostaNFCeVenda.h"
#include "sales/formVendaCadastro.h"
#include "stock/dmENS.h"
#include "stock/formEstoqueReprocessaSaldo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace {

// The map is built on the first call, so a writer registered during the program's static
// initialisation finds it ready, whatever order the source files are initialised in.
QMap<DocumentoVenda, EscritorDocumentoVenda>& escritores()
{
    static QMap<DocumentoVenda, EscritorDocumentoVenda> m;
    return m;
}

// Auto-default is switched off because a push button in a QDialog has it on by default, and Enter
// in one of the edit fields would then press a button.
QPushButton* botao(QWidget* dono, const char* nome, const QString& texto)
{
    auto* b = Nomeado(new QPushButton(texto, dono), nome);
    b->setAutoDefault(false);
    return b;
}

QComboBox* combo(QWidget* dono, const char* nome, const QStringList& itens)
{
    auto* c = Nomeado(new QComboBox(dono), nome);
    c->addItems(itens);
    return c;
}

// A look-up list: shown text and stored code of each row, positioned on `codigo`.
void enche(QComboBox* c, const QString& sql, const QString& codigo)
{
    c->clear();
    QSqlQuery q = dmSYS->Executa(sql);
    while (q.next()) c->addItem(q.value(1).toString().trimmed(), q.value(0));
    // A setting that names no row leaves the list blank: the first row shown would not be what
    // the document is made with.
    int i = -1;
    // Both sides are trimmed, so a code padded with blanks still matches its setting. The loop
    // runs to the end, which means that the last row wins if two carry the same code. The explicit
    // index is needed because a combo box selects its first row by itself when rows are added to
    // an empty list.
    for (int k = 0; k < c->count(); ++k)
        if (c->itemData(k).toString().trimmed() == codigo.trimmed()) i = k;
    c->setCurrentIndex(i);
}

// The Brazilian form is tried first and the plain one with a decimal point second: "12,50" gives
// 12.5 at the first attempt, while "1.500" is read as 1500 because the point groups thousands
// there. Text that neither form can read gives 0, so btnConfirmarClick has to test the fields on
// its own.
double valorDigitado(const QLineEdit* e)
{
    bool ok = false;
    const double v = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(e->text().trimmed(), &ok);
    if (ok) return v;
    return e->text().trimmed().toDouble(&ok);
}

} // namespace

// One value shared by the whole program and handed out by reference, so that whoever opens the
// window can set it. AbreDaVenda writes "F7", the NFC-e copy and the stock step read it, and
// closeEvent empties it so that the next window does not inherit the origin.
QString& OrigemImpressao()
{
    static QString o;
    return o;
}

// A position in the cbFormaEmissao list, counted from zero: 0 is "1-Normal" and 8 is "9-OffLine".
// This window reads it when the NFC-e is chosen, to position the box.
int& FormaEmissaoNFCe()
{
    static int f = 0;
    return f;
}

// A second registration for the same document replaces the first. Registering an empty function
// has the same effect as registering none, since escreve tests the function before calling it.
void DefineDocumentoVenda(DocumentoVenda documento, EscritorDocumentoVenda escritor) { escritores()[documento] = std::move(escritor); }

// The sale entry's print command and "Faturar" with VE_FATURAR_IMPRIME open this window.
namespace {
// The constant exists for the side effect of its initialiser, which runs at program start and
// hooks this window to the sale entry's print command. The window is opened without a parent on
// this route.
const bool ligado = [] {
    DefineImpressaoNota([](int id, ModoNota modo) { TformVendaImpVenda::AbreDaVenda(nullptr, id, int(modo)); });
    return true;
}();
} // namespace

// The NFC-e group: the coupon's CFOP, CST, rate, form of issue and payment totals, and the
// monitor's answers; shown only while an NFC-e is issued.
void TformVendaImpVenda::montaGrupoNFCe()
{
    groupNFCE = Nomeado(new QGroupBox(QStringLiteral("NFC-e"), this), "groupNFCE");
    // The three look-up lists start empty because abreLookups fills them, from the database and
    // the settings, each time the NFC-e is chosen as document.
    cbCFOP = combo(groupNFCE, "cbCFOP", {});
    cbCST = combo(groupNFCE, "cbCST", {});
    cbAliquota = combo(groupNFCE, "cbAliquota", {});
    cbFormaEmissao = combo(groupNFCE, "cbFormaEmissao",
                           {QStringLiteral("1-Normal"), QStringLiteral("2-Contingencia"), QStringLiteral("3-SCAN"), QStringLiteral("4-DPEC"),
                            QStringLiteral("5-FSDA"), QStringLiteral("6-SVCAN"), QStringLiteral("7-SVCRS"), QStringLiteral("8-SVCSP"),
                            QStringLiteral("9-OffLine")});
    cbPresenciClienteNFe = combo(groupNFCE, "cbPresenciClienteNFe",
                                 {QStringLiteral("1 - Operação presencial"), QStringLiteral("2 - Não presencial, internet"),
                                  QStringLiteral("3 - Não presencial, teleatendimento"), QStringLiteral("9 - Não presencial, outros")});
    cbFinalidadeOperacao = combo(groupNFCE, "cbFinalidadeOperacao",
                                 {QStringLiteral("1 - NFe normal "), QStringLiteral("2 - NFe complementar "), QStringLiteral("3 - NFe de ajuste "),
                                  QStringLiteral("4 - Devolução/Retorno")});
    cbFormaPagamento = combo(groupNFCE, "cbFormaPagamento", FormasPagamentoNFCe());
    // The box accepts free text. Its index is put at -1 before the text is set, so "01-Dinheiro"
    // begins as typed text and not as a chosen row; btnNFCEClick tells the two cases apart.
    cbFormaPagamento->setEditable(true);
    cbFormaPagamento->setCurrentIndex(-1);
    cbFormaPagamento->setEditText(QStringLiteral("01-Dinheiro"));
    btnNFCE = botao(groupNFCE, "btnNFCE", QStringLiteral("Gerar NFC-e"));
    lblRespostaServidor = Nomeado(new QLabel(groupNFCE), "lblRespostaServidor");
    lblRespostaServidor->setWordWrap(true);
    memoRetornoSaiTXT = Nomeado(new QPlainTextEdit(groupNFCE), "memoRetornoSaiTXT");
    memoRetornoSaiTXT->setReadOnly(true);
    memoRetornoSaiTXT->hide();
    editPesquisa = Nomeado(new QLineEdit(groupNFCE), "editPesquisa");
    editPesquisa->hide();
    lblID_MOVIMENTO = Nomeado(new QLabel(QStringLiteral("0"), groupNFCE), "lblID_MOVIMENTO");
    lblID_MOVIMENTO->hide();
    Gauge1 = Nomeado(new QProgressBar(groupNFCE), "Gauge1");
    Gauge1->hide();
    Label_Carga = Nomeado(new QLabel(groupNFCE), "Label_Carga");

    pnlFormasPagamento = Nomeado(new QWidget(groupNFCE), "pnlFormasPagamento");
    auto* lp = new QGridLayout(pnlFormasPagamento);
    // Each total starts as "0" so that a field nobody touches still passes the number test in
    // btnConfirmarClick.
    const auto edita = [&](const char* nome, const QString& rotulo, int linha) {
        auto* e = Nomeado(new QLineEdit(QStringLiteral("0"), pnlFormasPagamento), nome);
        auto* r = new QLabel(rotulo, pnlFormasPagamento);
        r->setBuddy(e);
        lp->addWidget(r, linha, 0);
        lp->addWidget(e, linha, 1);
        return e;
    };
    editTotalDinheiro = edita("editTotalDinheiro", QStringLiteral("Tt.Dinheiro"), 0);
    editTotalCartaoCredito = edita("editTotalCartaoCredito", QStringLiteral("Tt.Car.Cr."), 1);
    editTotalCartaoDebito = edita("editTotalCartaoDebito", QStringLiteral("Tt.Car.Dé."), 2);
    editTotalCheque = edita("editTotalCheque", QStringLiteral("Tt.Cheque"), 3);
    editTotalCrediario = edita("editTotalCrediario", QStringLiteral("Tt.Crediário"), 4);
    btnConfirmar = botao(pnlFormasPagamento, "btnConfirmar", QStringLiteral("Ok"));
    lp->addWidget(btnConfirmar, 5, 1);
    pnlFormasPagamento->hide();

    auto* gn = new QGridLayout(groupNFCE);
    const auto linha = [&](int l, const QString& rotulo, QWidget* w) {
        auto* r = new QLabel(rotulo, groupNFCE);
        r->setBuddy(w);
        gn->addWidget(r, l, 0);
        gn->addWidget(w, l, 1);
    };
    linha(0, QStringLiteral("CFOP"), cbCFOP);
    linha(1, QStringLiteral("CST"), cbCST);
    linha(2, QStringLiteral("Alíquota"), cbAliquota);
    linha(3, QStringLiteral("Forma de Emissão"), cbFormaEmissao);
    linha(4, QStringLiteral("Presença do Cliente"), cbPresenciClienteNFe);
    linha(5, QStringLiteral("Finalidade"), cbFinalidadeOperacao);
    linha(6, QStringLiteral("Forma de Pagamento"), cbFormaPagamento);
    gn->addWidget(pnlFormasPagamento, 0, 2, 7, 1);
    gn->addWidget(btnNFCE, 7, 0);
    gn->addWidget(lblRespostaServidor, 7, 1, 1, 2);
    gn->addWidget(Gauge1, 8, 0);
    gn->addWidget(Label_Carga, 8, 1, 1, 2);
    gn->addWidget(memoRetornoSaiTXT, 9, 0, 1, 3);
    groupNFCE->hide();
}

// Builds and connects the widgets without reading a setting. The defaults come from FormShow at
// the first display, which leaves the opener room to set Tag, the title and the names in between.
TformVendaImpVenda::TformVendaImpVenda(QWidget* parent, int idMovimento) : QDialog(parent), m_id(idMovimento)
{
    setObjectName(QStringLiteral("formVendaImpVenda"));
    setWindowTitle(QStringLiteral("Pré-Venda"));

    gbImpressao = Nomeado(new QGroupBox(QStringLiteral("Impressão"), this), "gbImpressao");
    // The positions in this list are the codes that the other methods compare: 0 is "Carnê", 2
    // "Nota/OS", 5 "Conciliação Pedido/Venda", 9 "DAV" and 10 "NFC-e". An entry put in the middle
    // would shift these numbers in FormShow, cbImpressaoClick and btnImprimirClick.
    cbImpressao = combo(gbImpressao, "cbImpressao",
                        {QStringLiteral("Carnê"), QStringLiteral("Cupom"), QStringLiteral("Nota/OS"), QStringLiteral("Nota Promissória"),
                         QStringLiteral("Código Segurança"), QStringLiteral("Conciliação Pedido/Venda"), QStringLiteral("Vendas Relacionadas"),
                         QStringLiteral("Pesquisa"), QStringLiteral("Cupom promocional"), QStringLiteral("DAV"), QStringLiteral("NFC-e")});
    auto* rotuloTipo = new QLabel(QStringLiteral("Tipo de Documento"), gbImpressao);
    rotuloTipo->setBuddy(cbImpressao);
    seCopia = Nomeado(new QSpinBox(gbImpressao), "seCopia");
    seCopia->setRange(1, 99);
    auto* rotuloCopia = new QLabel(QStringLiteral("Nº Cópias"), gbImpressao);
    rotuloCopia->setBuddy(seCopia);

    auto* grupoImpressao = new QGroupBox(QStringLiteral("Tipo de Impressão"), gbImpressao);
    rgImpressao = new QButtonGroup(this);
    rbMatricial = Nomeado(new QRadioButton(QStringLiteral("Matricial"), grupoImpressao), "rbMatricial");
    rbJatoTinta = Nomeado(new QRadioButton(QStringLiteral("J.Tinta/Laser"), grupoImpressao), "rbJatoTinta");
    rbMatricialVideo = Nomeado(new QRadioButton(QStringLiteral("Matricial/Vídeo"), grupoImpressao), "rbMatricialVideo");
    auto* li = new QVBoxLayout(grupoImpressao);
    // The ids follow the order of the loop: 0 for Matricial, 1 for J.Tinta/Laser and 2 for
    // Matricial/Vídeo. tipoImpressao returns them and btnImprimirClick chooses the layout by them.
    int n = 0;
    for (QRadioButton* r : {rbMatricial, rbJatoTinta, rbMatricialVideo}) {
        rgImpressao->addButton(r, n++);
        li->addWidget(r);
    }
    grupoImpressao->setObjectName(QStringLiteral("rgImpressao"));
    auto* grupoCodigo = Nomeado(new QGroupBox(QStringLiteral("Tipo Código"), gbImpressao), "rgCodigo");
    rgCodigo = new QButtonGroup(this);
    rbCodSistema = Nomeado(new QRadioButton(QStringLiteral("Cód.Sistema"), grupoCodigo), "rbCodSistema");
    rbCodFabricante = Nomeado(new QRadioButton(QStringLiteral("Cód.Fabricante"), grupoCodigo), "rbCodFabricante");
    rgCodigo->addButton(rbCodSistema, 0);
    rgCodigo->addButton(rbCodFabricante, 1);
    auto* lc = new QVBoxLayout(grupoCodigo);
    lc->addWidget(rbCodSistema);
    lc->addWidget(rbCodFabricante);
    cbTipo = combo(gbImpressao, "cbTipo", {QStringLiteral("Pré Venda"), QStringLiteral("Nota Recibo")});
    auto* rotuloNota = new QLabel(QStringLiteral("Tipo de Nota (j.tinta/laser)"), gbImpressao);
    rotuloNota->setBuddy(cbTipo);
    chKit = Nomeado(new QCheckBox(QStringLiteral("Imprimir ítens do kit"), gbImpressao), "chKit");
    chkCadaParcela = Nomeado(new QCheckBox(QStringLiteral("Uma via para cada parcela?"), gbImpressao), "chkCadaParcela");
    chkEmissao = Nomeado(new QCheckBox(QStringLiteral("Imprimir Data de Emissão"), gbImpressao), "chkEmissao");
    chkVencto = Nomeado(new QCheckBox(QStringLiteral("Imprimir Data  de Vencimento"), gbImpressao), "chkVencto");
    btnImprimir = botao(gbImpressao, "btnImprimir", QStringLiteral("&Imprimir"));
    btnCanImp = botao(gbImpressao, "btnCanImp", QStringLiteral("&Cancelar"));

    auto* g = new QGridLayout(gbImpressao);
    g->addWidget(rotuloTipo, 0, 0);
    g->addWidget(cbImpressao, 0, 1);
    g->addWidget(rotuloCopia, 0, 2);
    g->addWidget(seCopia, 0, 3);
    g->addWidget(grupoImpressao, 1, 0, 1, 2);
    g->addWidget(grupoCodigo, 1, 2, 1, 2);
    g->addWidget(rotuloNota, 2, 0);
    g->addWidget(cbTipo, 2, 1);
    g->addWidget(chKit, 2, 2, 1, 2);
    g->addWidget(chkCadaParcela, 3, 0, 1, 2);
    g->addWidget(chkEmissao, 3, 2, 1, 2);
    g->addWidget(chkVencto, 4, 0, 1, 2);
    g->addWidget(btnImprimir, 5, 2);
    g->addWidget(btnCanImp, 5, 3);

    montaGrupoNFCe();

    pnlEnviarEmail = Nomeado(new QGroupBox(QStringLiteral("Email cliente"), this), "pnlEnviarEmail");
    editEmail = Nomeado(new QLineEdit(pnlEnviarEmail), "editEmail");
    btnEnviarEmail = botao(pnlEnviarEmail, "btnEnviarEmail", QStringLiteral("Enviar"));
    btnCancelar = botao(pnlEnviarEmail, "btnCancelar", QStringLiteral("Cancelar"));
    Button1 = botao(pnlEnviarEmail, "Button1", QStringLiteral("E-mail"));
    // The hidden button carries the sending itself. The visible "Enviar" only forwards its click
    // to it, so both names lead to Button1Click.
    Button1->hide();
    auto* le = new QHBoxLayout(pnlEnviarEmail);
    le->addWidget(editEmail, 1);
    le->addWidget(btnEnviarEmail);
    le->addWidget(btnCancelar);
    pnlEnviarEmail->hide();

    auto* principal = new QGridLayout(this);
    principal->addWidget(gbImpressao, 0, 0);
    principal->addWidget(groupNFCE, 0, 1);
    principal->addWidget(pnlEnviarEmail, 1, 0, 1, 2);
    principal->setColumnStretch(1, 1);

    Timer1 = Nomeado(new QTimer(this), "Timer1");
    // Timer1 is the only repeating timer of the three. It is started after the note has been
    // handed to the monitor, and it ticks until the answer code or closeEvent stops it.
    Timer1->setInterval(Espera::intervalo(MonitorNFe::IntervaloResposta));
    Timer_Splash = Nomeado(new QTimer(this), "Timer_Splash");
    Timer_Splash->setSingleShot(true);
    Timer_Splash->setInterval(Espera::intervalo(100));
    TimerHint = Nomeado(new QTimer(this), "TimerHint");
    TimerHint->setSingleShot(true);
    TimerHint->setInterval(Espera::intervalo(100));

    // activated is sent only for a choice made by the user. When FormShow sets the index from
    // code, cbImpressaoClick does not run, so FormShow has to enable and disable the dependent
    // controls itself.
    connect(cbImpressao, QOverload<int>::of(&QComboBox::activated), this, [this] { cbImpressaoClick(); });
    connect(rgImpressao, &QButtonGroup::idClicked, this, [this] { rgImpressaoClick(); });
    // toggled, unlike activated, is also sent when code changes the box, so the due date follows
    // the one-copy-per-instalment tick in cbImpressaoClick too.
    connect(chkCadaParcela, &QCheckBox::toggled, this, [this](bool m) { chkVencto->setChecked(m); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnCanImp, &QPushButton::clicked, this, [this] { close(); });
    connect(btnNFCE, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnNFCEClick(); }); });
    connect(cbFormaPagamento, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { cbFormaPagamentoChange(i); });
    connect(cbFormaEmissao, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { cbFormaEmissaoChange(i); });
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] { ExecutaAcao([this] { Timer1Timer(); }); });
    connect(Timer_Splash, &QTimer::timeout, this, [this] { Timer_SplashTimer(); });
    connect(TimerHint, &QTimer::timeout, this, [this] { close(); });
    connect(btnEnviarEmail, &QPushButton::clicked, Button1, &QPushButton::click);
    connect(Button1, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Button1Click(); }); });
    connect(btnCancelar, &QPushButton::clicked, pnlEnviarEmail, &QWidget::hide);
}

TformVendaImpVenda::~TformVendaImpVenda() = default;

// Opens the window for one note and returns when it is closed. The window lives on this function's
// stack, so nothing may keep a pointer to it afterwards.
void TformVendaImpVenda::AbreDaVenda(QWidget* parent, int idMovimento, int modo)
{
    // The customer: the walk-in customer's name typed on the note, else the registered one's.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT CASE WHEN M.CLIENTECADASTRADO = 'N' THEN CA.NOME ELSE C.NOME END, "
                                                "M.COMPRADOR, T.NOME, E.AGRUPAMENTO, U.APELIDO, CP.NOME, V.APELIDO "
                                                "FROM ENS_MOVIMENTO M LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
                                                "LEFT JOIN ENS_CLIENTEAVULSO CA ON CA.ID_MOVIMENTO = M.ID_MOVIMENTO "
                                                "LEFT JOIN GER_TIPONOTA T ON T.CODTIPONOTA = M.CODTIPONOTA "
                                                "LEFT JOIN GER_ESPECIE E ON E.CODESPECIE = M.CODESPECIE "
                                                "LEFT JOIN USR_FUNCIONARIO U ON U.ID_FUNCIONARIO = M.ID_USRFECHOU "
                                                "LEFT JOIN GER_CONDICAOPAGAMENTO CP ON CP.CODCONDICAOPAGAMENTO = M.CODCONDICAOPAGAMENTO "
                                                "LEFT JOIN USR_FUNCIONARIO V ON V.ID_FUNCIONARIO = M.ID_USRVENDEDOR WHERE M.ID_MOVIMENTO = ?"),
                                 {idMovimento});
    TformVendaImpVenda janela(parent, idMovimento);
    // A note that is not found leaves the names empty, and the window opens all the same.
    if (q.next()) {
        const auto t = [&](int i) { return q.value(i).isNull() ? QString() : q.value(i).toString().trimmed(); };
        janela.NomeCliente = PreencheEspacosDireita(t(0), 37);
        janela.NomeComprador = t(1);
        // The field is laid out by position: type and group take the first 30 characters, and up
        // to 9 characters of the nickname of whoever closed the note come after them.
        // btnImprimirClick relies on this when it takes left(30) for the DAV.
        janela.TipoNota = PreencheEspacosDireita(t(2) + QLatin1Char('/') + t(3), 30) + t(4).left(9);
        janela.CondicaoPagamento = t(5);
        janela.NomeVendedor = t(6);
    }
    // Tag and the origin have to be in place before Modal, because showing the window runs
    // FormShow, which compares Tag with 2, and the NFC-e path reads the origin later.
    janela.Tag = modo;
    janela.gbImpressao->setTitle(QStringLiteral("VENDA F7"));
    OrigemImpressao() = QStringLiteral("F7");
    Dialogos::Modal(janela);
}

// checkedId() is -1 while no button is ticked; the lower limit turns that into 0, the Matricial
// choice.
int TformVendaImpVenda::tipoImpressao() const { return std::max(0, rgImpressao->checkedId()); }
// As above, no ticked button counts as 0, the system's own code.
int TformVendaImpVenda::tipoCodigo() const { return std::max(0, rgCodigo->checkedId()); }

void TformVendaImpVenda::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A dialog can receive several show events in its life. FormShow must run for the first one
    // only, or it would put the user's choices back to the defaults.
    if (m_mostrada) return;
    m_mostrada = true;
    ExecutaAcao([this] { FormShow(); });
}

void TformVendaImpVenda::FormShow()
{
    cbImpressao->setEnabled(true);
    groupNFCE->hide();
    resize(415, 309);
    chKit->setVisible(PegaParametro(QStringLiteral("ES_TRABALHA_KIT")).Ligado());
    chKit->setChecked(PegaParametro(QStringLiteral("VE_KIT_IMP_ITENS")).Ligado());
    for (QCheckBox* c : {chkCadaParcela, chkEmissao, chkVencto}) c->setEnabled(false);
    // The general defaults, Nota/OS on Matricial, are set before the switch so that each case
    // changes just what differs. Model 1 keeps Nota/OS but goes to J.Tinta/Laser and opens cbTipo;
    // models 2 and 4 go to Cupom and Carnê and lock the print types; other values keep the
    // defaults.
    rbMatricial->setChecked(true);
    cbImpressao->setCurrentIndex(2);
    rgImpressao->button(0)->parentWidget()->setEnabled(true);
    cbTipo->setEnabled(false);
    switch (PegaParametro(QStringLiteral("VE_MODELO_NOTA")).Inteiro()) {
    case 1: rbJatoTinta->setChecked(true); cbTipo->setEnabled(true); break;
    case 2:
        cbImpressao->setCurrentIndex(1);
        rbMatricial->parentWidget()->setEnabled(false);
        break;
    case 4:
        cbImpressao->setCurrentIndex(0);
        rbMatricial->parentWidget()->setEnabled(false);
        break;
    default: break;
    }
    const QString titulo = PegaParametro(QStringLiteral("ES_TITULO_CPADRAO")).Texto().trimmed();
    if (!titulo.isEmpty()) rbCodFabricante->setText(titulo);
    const int preferido = PegaParametro(QStringLiteral("VE_CODIGO_PREFERIDO")).Inteiro();
    // The buttons exclude each other, so the last tick wins. With 1 the system code stays, with 2
    // the manufacturer's code is taken, and with 3 it is ticked and then replaced by the system
    // code again.
    rbCodSistema->setChecked(true);
    if (preferido > 1) rbCodFabricante->setChecked(true);
    if (preferido == 3) rbCodSistema->setChecked(true);
    // This comes after the switch so that it overrides the document chosen by the note model.
    // Index 5 is "Conciliação Pedido/Venda".
    if (PegaParametro(QStringLiteral("VE_PEDE_ORCTO")).Ligado() && Tag == 2) cbImpressao->setCurrentIndex(5);
    if (btnImprimir->isEnabled()) btnImprimir->setFocus();

    // NFC-e: the answer label, the movement the group follows, no old answer.
    status(QString(), "blue");
    // The flag is read once at display and kept, so a later change in the shared data module does
    // not alter the note sent from this window. The module may be absent, which counts as false.
    m_entrada = dmENS && dmENS->qryFoneTag == 1;
    MonitorNFe::Apaga(RespostaNFe::NomeApaga);
}

// Each setting holds the code, not the shown text, and enche looks it up in the rows' stored data.
// The stored CODCFOP is what btnNFCEClick later passes to the fiscal copy; a list left blank
// passes 0 there.
void TformVendaImpVenda::abreLookups()
{
    enche(cbCFOP, QStringLiteral("SELECT CODCFOP, CFOP || ' - ' || COALESCE(NATUREZA, '') FROM ENS_CFOP ORDER BY CFOP"),
          PegaParametro(QStringLiteral("VE_CFOP_NFCE")).Texto());
    enche(cbCST, QStringLiteral("SELECT CODCST, CODCST || ' - ' || COALESCE(DESCRICAO, '') FROM EST_CST ORDER BY CODCST"),
          PegaParametro(QStringLiteral("VE_CST_NFCE")).Texto());
    enche(cbAliquota, QStringLiteral("SELECT CODALIQUOTA, NOME FROM EST_ALIQUOTA ORDER BY NOME"),
          PegaParametro(QStringLiteral("VE_ALIQUOTA_NFCE")).Texto());
}

void TformVendaImpVenda::cbImpressaoClick()
{
    const int k = cbImpressao->currentIndex();
    rbMatricial->parentWidget()->setEnabled(k == 2);
    // Closing is asked of the database at each choice and not remembered, so the answer follows
    // the note's present state.
    const bool fechada = [this] {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTFECHAMENTO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {m_id});
        return q.next() && !q.value(0).isNull();
    }();
    // One copy per instalment is offered for the promissory note (index 3) of a closed sale. On a
    // sale still open the box is disabled and cleared, while the issue and due date boxes can
    // still be ticked by hand.
    chkCadaParcela->setEnabled(k == 3 && fechada);
    chkCadaParcela->setChecked(k == 3 && fechada);
    // The due date is set here as well because toggled is not sent when the other box already had
    // the wanted state.
    chkVencto->setChecked(chkCadaParcela->isEnabled());
    chkEmissao->setEnabled(k == 3);
    chkVencto->setEnabled(k == 3);
    // The order of these three steps matters. With model 1 and "Carnê" chosen, J.Tinta/Laser is
    // ticked first, the next line goes back to Matricial because the index is not 2, and cbTipo is
    // then disabled from the final state. The return to Matricial also gives the DAV the print
    // type 0 that btnImprimirClick asks for.
    if (PegaParametro(QStringLiteral("VE_MODELO_NOTA")).Inteiro() == 1) rbJatoTinta->setChecked(true);
    if (k != 2) rbMatricial->setChecked(true);
    cbTipo->setEnabled(tipoImpressao() == 1);
    if (k != 10) {
        groupNFCE->hide();
        return;
    }
    if (!PegaParametro(QStringLiteral("GE_NFC-E")).Ligado()) {
        Dialogos::MostraAviso(MensagensNFCe::NaoConfigurado + PegaParametro(QStringLiteral("UT_FONE_SUPORTE")).Texto().trimmed());
        return;
    }
    groupNFCE->show();
    abreLookups();
    resize(760, 310);
    // Widened for the NFC-e, the form is brought back within the screen where it passes its edge.
    if (QScreen* tela = screen()) {
        const QRect area = tela->availableGeometry();
        const QRect g = frameGeometry();
        // QRect::right() is the last pixel inside, hence the +1. On an area from 0 to 1919, a
        // frame 780 wide standing at 1300 moves to 1920 - 780 = 1140. The outer max keeps the left
        // edge visible when the frame is wider than the screen.
        const int x = std::max(area.left(), std::min(g.left(), area.right() + 1 - g.width()));
        const int y = std::max(area.top(), std::min(g.top(), area.bottom() + 1 - g.height()));
        if (x != g.left() || y != g.top()) move(x, y);
    }
    // Setting the index from code does not send activated, so cbFormaEmissaoChange does not run
    // and btnNFCE keeps its state.
    cbFormaEmissao->setCurrentIndex(FormaEmissaoNFCe());
}

void TformVendaImpVenda::rgImpressaoClick()
{
    // The kind of note has a meaning only for J.Tinta/Laser, print type 1. This runs on the user's
    // clicks alone, so the focus does not jump when code changes the type.
    cbTipo->setEnabled(tipoImpressao() == 1);
    if (cbTipo->isEnabled()) cbTipo->setFocus();
}

bool TformVendaImpVenda::escreve(DocumentoVenda documento)
{
    // value() returns a copy, which is an empty function when no writer is registered; the const
    // reference keeps that copy alive until the end of the method.
    const EscritorDocumentoVenda& e = escritores().value(documento);
    if (!e) {
        Dialogos::MostraAviso(QStringLiteral("A impressão deste documento não está disponível nesta instalação."));
        return false;
    }
    // The same question object goes to the writer and to mostra, so the questions asked before and
    // after the printing come from one source.
    const PerguntasVenda perguntas = PerguntasDaJanela(this);
    return mostra(e(*this, perguntas), perguntas);
}

// Returns true when the caller may close the window. A refusal, the open e-mail panel and a
// delayed closing return false. The order is fixed: first the document, then its notice, then the
// follow-up documents, and the e-mail offer last.
bool TformVendaImpVenda::mostra(const ImpressoVenda& impresso, const PerguntasVenda& perguntas)
{
    if (!impresso.recusa.mensagem.isEmpty()) {
        MostraRecusa(impresso.recusa);
        return false;
    }
    const auto& m = impresso.mostra;
    // The result holds one kind of output at a time and each kind has its own way of being shown.
    // When no branch matches, nothing is displayed, but the notice and the follow-ups below still
    // take their turn.
    if (const auto* l = std::get_if<ImpressoVenda::LinhasPequenas>(&m)) {
        mostraLinhasPequenas(*l);
    } else if (std::holds_alternative<ImpressoVenda::TextoEmVideo>(m) || std::holds_alternative<ImpressoVenda::Promissorias>(m)) {
        TformRelVideo video(this);
        if (const auto* p = std::get_if<ImpressoVenda::Promissorias>(&m)) {
            video.Modo = QStringLiteral("PRO");
            video.Promissorias = p->notas;
        } else {
            video.Modo = QStringLiteral("V");
        }
        Dialogos::Modal(video);
    } else if (const auto* p = std::get_if<ImpressoVenda::Paginas>(&m)) {
        Relatorio::Saida::previa(p->documento, p->legenda);
    } else if (const auto* r = std::get_if<ImpressoVenda::Previa>(&m)) {
        Relatorio::Saida::previa(r->definicao, r->legenda);
    } else if (const auto* d = std::get_if<ImpressoVenda::Listagem>(&m)) {
        AbreImpressao(d->titulo, QString(), *d->dados);
    }
    if (!impresso.aviso.isEmpty()) Dialogos::MostraAviso(impresso.aviso);
    // An accepted follow-up goes through escreve and comes back into this method, so it can bring
    // a notice and follow-ups of its own. The value returned at the end is still that of the first
    // document.
    for (const ImpressoVenda::Seguinte& s : impresso.seguintes)
        if (perguntas.sim(s.pergunta)) escreve(s.documento);
    // The window has to stay open here because the address is confirmed on its panel; Button1Click
    // closes it after the sending.
    if (impresso.orcamentoEmail && perguntas.sim(QStringLiteral("Deseja enviar o orçamento no email do cliente?"))) {
        mostraEmailOrcamento(*impresso.orcamentoEmail);
        return false;
    }
    // The closing is left to a short timer so that the calls in progress can return first. The
    // false keeps btnImprimirClick from closing the window at once.
    if (impresso.fechaEmSeguida) {
        TimerHint->start();
        return false;
    }
    return true;
}

// Lines for the small layout: to the receipt printer's window when the workstation has one, else
// printed on the small layout by the text report window.
void TformVendaImpVenda::mostraLinhasPequenas(const ImpressoVenda::LinhasPequenas& l)
{
    // The writer supplies both forms: recibo for the receipt printer and linhas for the report
    // window. Just one of them is used.
    if (PortaRecibo::existe()) {
        ImprimeNoCupomNaoFiscal(this, l.recibo);
        return;
    }
    TformRelVideo video(this);
    video.Modo = QStringLiteral("P");
    video.Linhas = l.linhas;
    Dialogos::Modal(video);
}

// The pages are exported before the panel appears, because Button1Click passes only the addresses
// to the sending step. A customer without an e-mail gets the message, and the panel then opens
// with a blank field.
void TformVendaImpVenda::mostraEmailOrcamento(const Relatorio::Documento& documento)
{
    const QString email = EmailOrcamento::EmailCliente(m_id);
    if (email.isEmpty()) Dialogos::MostraAviso(QStringLiteral("Cliente não possui e-mail no cadastro"));
    EmailOrcamento::ExportaPaginasRelatorio(documento, QStringLiteral("temp\\"), 1);
    editEmail->setText(email);
    pnlEnviarEmail->show();
}

// "Enviar" on the e-mail panel: on success the panel hides and the window closes; a refusal keeps both.
void TformVendaImpVenda::Button1Click()
{
    // The registered address is read again at this moment and goes to Envia beside the typed one.
    // An empty message in the result means that it was sent.
    const QString registrado = EmailOrcamento::EmailCliente(m_id);
    const RecusaVenda recusa = EmailOrcamento::Envia(registrado, editEmail->text());
    if (!recusa.mensagem.isEmpty()) {
        MostraRecusa(recusa);
        return;
    }
    Dialogos::MostraAviso(QStringLiteral("Orçamento enviado para o e-mail:") + registrado);
    pnlEnviarEmail->hide();
    close();
}

void TformVendaImpVenda::btnImprimirClick()
{
    const int k = cbImpressao->currentIndex();
    const int tipo = tipoImpressao();
    // The reconciliation returns before the note is read and leaves the window open whatever the
    // writer answers.
    if (k == 5) {
        escreve(DocumentoVenda::Conciliacao);
        return;
    }
    QSqlQuery m = dmSYS->Executa(QStringLiteral("SELECT CODTIPONOTA, DTFECHAMENTO, VALORNOTA FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"), {m_id});
    // A note that is not found is treated as type 0, open and with no value, so the checks for the
    // security code and the fiscal coupon refuse it.
    const bool tem = m.next();
    const int tipoNota = tem ? m.value(0).toInt() : 0;
    const bool fechada = tem && !m.value(1).isNull();
    const Currency valorNota = tem ? MoedaDe(m.value(2)) : Currency();
    const int presente = PegaParametro(QStringLiteral("VE_TIPONOTA_PRESENTE")).Inteiro();
    // Closing is the normal end. A branch that refuses turns this to false, and escreve does so
    // through its result, so that the user can correct the choice in the same window.
    bool fecha = true;
    if (k == 7) {
        fecha = escreve(DocumentoVenda::Pesquisa);
    } else if (k == 8) {
        if (PegaParametro(QStringLiteral("VE_VALORCAMPANHA")).Inteiro() > 0) {
            // The promotional coupon needs a campaign value above zero and at least one account of
            // the note whose status is not 'E'. The null test is necessary because in SQL a null
            // compared with <> is not true, and accounts without a status would drop out of the
            // count.
            QSqlQuery c = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM VW_CONTAS WHERE ID_MOVIMENTO = ? AND (STATUS IS NULL OR STATUS <> 'E')"),
                                         {m_id});
            if (c.next() && c.value(0).toInt() > 0) fecha = escreve(DocumentoVenda::CupomPromocional);
        }
    } else if (k == 4) {
        // The security code is printed only for a gift card note that is already closed; failing
        // either condition gives the same message.
        if (tipoNota != presente || !fechada) {
            Dialogos::MostraAviso(QStringLiteral("Nota não fechada ou não é cupom presente!"));
            fecha = false;
        } else {
            fecha = escreve(DocumentoVenda::CodigoSeguranca);
        }
    } else if (k == 2 && tipo == 1) {
        // For Nota/OS the print type decides the writer: type 1 makes pages here, while types 0
        // and 2 reach the text layout further down.
        fecha = escreve(DocumentoVenda::NotaPagina);
    } else if (k == 1 && PegaParametro(QStringLiteral("EC_TRABALHA_PREVENDA")).Ligado()) {
        // The checks run from the kind of note to its value and then its closing, so the user sees
        // the first reason that applies. A value of zero is refused like a negative one. Answering
        // no to the question prints nothing and still closes the window.
        if (tipoNota == presente) {
            Dialogos::MostraAviso(QStringLiteral("Não emitir cupom para cartão presente!"));
            fecha = false;
        } else if (valorNota <= Currency()) {
            Dialogos::MostraAviso(QStringLiteral("Valor da Nota inválido!"));
            fecha = false;
        } else if (!fechada) {
            Dialogos::MostraAviso(QStringLiteral("Nota não encerrada!"));
            fecha = false;
        } else if (Dialogos::Confirma(QStringLiteral("Imprimir cupom fiscal?"))) {
            fecha = escreve(DocumentoVenda::CupomFiscal);
        }
    } else if (k == 9 && tipo == 0) {
        // The DAV does not go through the registered writers. Its request is filled from the
        // fields the opener left in this window and from the company's data, then composed and
        // printed at once; the window closes afterwards because `fecha` stays true.
        PedidoCupom p;
        p.idMovimento = m_id;
        p.origem = VendaRapida ? QStringLiteral("VR") : QStringLiteral("NV");
        p.tipoNota = TipoNota.left(30);
        p.cliente = NomeCliente;
        p.vendedor = NomeVendedor;
        p.comprador = NomeComprador;
        p.tipoCodigo = tipoCodigo();
        p.localEntrega = LocalEntrega;
        p.vendaRapida = VendaRapida;
        p.valorPago = ValorPago;
        p.valorTroco = ValorTroco;
        const EmpresaDocumento e = EmpresaDosDocumentos();
        p.empresa = e.nome;
        p.endereco = e.endereco;
        p.cidade = e.cidade;
        p.fone = e.fone;
        ImprimeCupomTexto(MontaCupomTexto(p));
    } else if (k == 2 && (tipo == 0 || tipo == 2)) {
        fecha = escreve(DocumentoVenda::NotaTexto);
    } else if (k == 0) {
        if (PegaParametro(QStringLiteral("VE_CARNE_IMP")).Inteiro() <= 3) fecha = escreve(DocumentoVenda::Carne);
    } else if (k == 3) {
        fecha = escreve(DocumentoVenda::Promissoria);
    }
    if (fecha) close();
}

// --- NFC-e -----------------------------------------------------------------------------------------

void TformVendaImpVenda::status(const QString& texto, const char* cor) { MostraSituacaoNFe(lblRespostaServidor, texto, cor); }

void TformVendaImpVenda::cbFormaPagamentoChange(int indice)
{
    const QString zero = FormataValorPonto(QStringLiteral("0,00"), 0.0);
    switch (indice) {
    // Here 1 is the cheque and 2 and 3 are the cards, while the panel lists the cards before the
    // cheque. The fields are therefore named one by one and not reached by position.
    case 0: editTotalDinheiro->setText(zero); break;
    case 1: editTotalCheque->setText(zero); break;
    case 2: editTotalCartaoCredito->setText(zero); break;
    case 3: editTotalCartaoDebito->setText(zero); break;
    case 4: editTotalCrediario->setText(zero); break;
    default: break;
    }
    // Choosing several forms starts the five totals again from zero, so amounts typed for an
    // earlier split do not enter the new one. The panel then stays open until btnConfirmarClick
    // accepts the values.
    if (indice == IndiceMaisFormas) {
        for (QLineEdit* e : {editTotalCheque, editTotalCartaoCredito, editTotalCartaoDebito, editTotalCrediario}) e->setText(QStringLiteral("0"));
        editTotalDinheiro->setText(zero);
        pnlFormasPagamento->show();
    } else {
        pnlFormasPagamento->hide();
    }
}

void TformVendaImpVenda::cbFormaEmissaoChange(int indice)
{
    // Choosing off-line issue gives back the button that btnNFCEClick disables at each attempt.
    // The test for a copy already issued still runs at the next click.
    if (indice == IndiceOffLine) btnNFCE->setEnabled(true);
}

void TformVendaImpVenda::btnConfirmarClick()
{
    // The same two number forms as in valorDigitado are tried, because that function returns 0 for
    // unreadable text and would hide a typing mistake. "12,5" and "12.5" pass; "abc" or a blank
    // field stops at that field, with the panel still open.
    for (QLineEdit* e : {editTotalDinheiro, editTotalCartaoCredito, editTotalCartaoDebito, editTotalCheque, editTotalCrediario}) {
        bool ok = false;
        QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(e->text().trimmed(), &ok);
        if (!ok) e->text().trimmed().toDouble(&ok);
        if (!ok) {
            Dialogos::MostraAviso(QStringLiteral("'%1' não é um valor válido").arg(e->text()));
            e->setFocus();
            return;
        }
    }
    pnlFormasPagamento->hide();
}

// The id is read from the label's property and not from its text. Until a copy has been sent the
// property does not exist, which gives 0.
int TformVendaImpVenda::notaNFCe() const { return lblID_MOVIMENTO->property("nota").toInt(); }

QString TformVendaImpVenda::numeroNFCe() const
{
    // fechaTick closes this query, so an empty number means that it is not open now, not that the
    // note has none.
    return DMNFE->cdsConsultaNFe->Active() ? DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("NUMERONF")).AsString().trimmed() : QString();
}

void TformVendaImpVenda::btnNFCEClick()
{
    pnlFormasPagamento->hide();
    // The button is disabled before anything else so that a second click cannot start another
    // sending. It comes back when the composing fails, when fechaTick finds the copy not issued,
    // or when the off-line form is chosen.
    btnNFCE->setEnabled(false);
    // A copy made before and never issued is sent again; an issued one never is.
    const std::optional<CopiaDaVenda> vinculada = CopiaVinculada(m_id);
    if (vinculada && vinculada->emitida) {
        Dialogos::MostraAviso(MensagensNFCe::JaEmitido);
        return;
    }
    // An earlier copy is passed on to GravaCopiaFiscal; an empty value means that this is the
    // sale's first copy. The same value decides below whether a number has to be given back.
    const std::optional<CopiaFiscal> anterior = vinculada ? std::optional(vinculada->copia) : std::nullopt;
    const QString pasta = MonitorNFe::PastaMonitor();
    // A batch the monitor is still processing: nothing is copied nor sent.
    MonitorNFe::Apaga(RespostaNFe::NomeApaga, pasta);
    // This return comes before the transaction, so the sale's records have not been touched.
    if (LoteAindaEmProcessamento(lblRespostaServidor, pasta)) return;
    // The timer fires only when the event loop runs again, that is, once this method has returned
    // or while one of its dialogs is open.
    Timer_Splash->start();
    status(QStringLiteral("Enviando NF-e..."), "blue");
    setWindowTitle(QStringLiteral("Emissao de NF-e"));
    const QString momento = Espera::agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));

    OpcoesNFCeVenda o;
    o.formaEmissao = cbFormaEmissao->currentIndex();
    o.finalidade = cbFinalidadeOperacao->currentIndex();
    o.formaPagamento = cbFormaPagamento->currentIndex();
    // In an editable box the index can stay on the last chosen row while other text is typed, so
    // the text is compared with that row. The untouched box has index -1 and the text
    // "01-Dinheiro": itemText(-1) is empty, the two differ, and the form goes out as -1 with its
    // text.
    if (cbFormaPagamento->currentText() != cbFormaPagamento->itemText(o.formaPagamento)) o.formaPagamento = -1;
    o.textoFormaPagamento = cbFormaPagamento->currentText();
    // The five values are taken by position: cash, credit card, debit card, cheque and store
    // credit. This is the order of the panel, not that of the payment form list.
    o.totais = {valorDigitado(editTotalDinheiro), valorDigitado(editTotalCartaoCredito), valorDigitado(editTotalCartaoDebito),
                valorDigitado(editTotalCheque), valorDigitado(editTotalCrediario)};
    o.origem = OrigemImpressao();
    o.cartaoVendaRapida = CartaoVendaRapida;
    o.entrada = m_entrada;
    o.dataHora = momento;
    o.volume = VolumeVenda(m_id);

    QStringList avisos;
    // The copy and its composed lines are declared outside the block because they are still needed
    // after the transaction has ended.
    CopiaFiscal copia;
    ComposicaoNFe c;
    {
        // The block ends the transaction before the monitor is given the note. The early return
        // below leaves without a commit, which is how a note that cannot be composed leaves no
        // copy behind.
        Transacao t(dmSYS->SQLConn);
        copia = GravaCopiaFiscal(LeVendaCopiaFiscal(m_id, OrigemImpressao(), cbCFOP->currentData().toInt()), anterior);
        OrigemNFe origem;
        origem.idNota = copia.idMovimento;
        origem.idMovimento = copia.idMovimento;
        // A return names the notes it returns on the movement the form works on.
        origem.chavesReferenciadas = ChavesDevolucaoNFe(m_id);
        const DadosNFe dados = CarregaDadosNFe(origem);
        c = ComponheNFCeVenda(dados, o, BuscaIbgeDoDestinatario(Timer1));
        // No lines means that the composing failed, with the reason in c.erro. A number taken for
        // a new copy is handed back by hand; a copy from an earlier attempt keeps its number.
        if (c.linhas.isEmpty()) {
            // Nothing of the copy stays: the sale can have its NFC-e once the register is put right.
            if (!anterior) dmSYS->VoltaCodigo(QStringLiteral("CODNFCE"), copia.numero.toInt());
            status(QStringLiteral("NFC-e não enviada"), "red");
            btnNFCE->setEnabled(true);
            Dialogos::MostraAviso(c.erro);
            return;
        }
        for (const auto& [coluna, valor] : c.totaisPagamento) DMNFE->GravaTotalPagamento(copia.idMovimento, coluna, valor);
        // The file is written under a provisional name while the transaction is still open, so an
        // exception here prevents the commit.
        MonitorNFe::Grava(QStringLiteral("provisorio.txt"), c.linhas, pasta);
        t.commit();
    }
    lblID_MOVIMENTO->setText(QString::number(copia.idMovimento));
    // The id must be stored before Timer1 starts, since janelaResposta reads it at each tick to
    // know which note the answer belongs to.
    lblID_MOVIMENTO->setProperty("nota", copia.idMovimento);
    // This opens the query that numeroNFCe reads, so it has to come before the number is put in
    // the search field.
    DMNFE->AbreConsultaNFe(copia.idMovimento);
    editPesquisa->setText(numeroNFCe());
    // The monitor gets the file under its final name only after the commit, so an answer cannot
    // arrive for a copy that the database does not hold.
    MonitorNFe::Entrega(QStringLiteral("provisorio.txt"), QStringLiteral("ent.txt"), pasta);
    Timer1->start();
}

// The steps follow the clock and not the sending, whose real outcome comes through Timer1. With
// the button disabled, as during a sending, the bar goes through 10, 32, 70 and 100; with it
// enabled again the values are 18, 35, 68 and 100.
void TformVendaImpVenda::Timer_SplashTimer()
{
    const bool habilitado = btnNFCE->isEnabled();
    Gauge1->show();
    const auto passo = [this](int p, const QString& t) {
        Gauge1->setValue(p);
        Label_Carga->setText(t);
    };
    passo(habilitado ? 18 : 10, QStringLiteral("Conectando com a SEFAZ"));
    passo(habilitado ? 35 : 32, habilitado ? QStringLiteral("Transmitindo a NF-e") : QStringLiteral("Validando Login"));
    Espera::dorme(1000);
    passo(habilitado ? 68 : 70, QStringLiteral("Recebendo resposta"));
    passo(100, QString());
    Espera::dorme(1000);
    Gauge1->hide();
}

void TformVendaImpVenda::fechaTick()
{
    // The query is closed at the end of the tick so that old data is not read in the next one;
    // releNota in janelaResposta opens it again for the same note.
    if (DMNFE->cdsConsultaNFe->Active()) DMNFE->cdsConsultaNFe->Close();
    AtualizaPainelPendentes();
    // The wait is over and the copy was not issued: it can be sent again.
    if (!Timer1->isActive()) {
        // The copy is read again from the database because the tick that has just ended may have
        // recorded it as issued. In that case the button stays disabled.
        const std::optional<CopiaDaVenda> c = CopiaVinculada(m_id);
        if (c && !c->emitida) btnNFCE->setEnabled(true);
    }
}

RespostaNFe::Janela TformVendaImpVenda::janelaResposta()
{
    // The id is copied into the callback, so a later reading of the note refers to the one this
    // description was built for. Timer1Timer builds a new description at each tick.
    const int nota = notaNFCe();
    return {.janela = this, .situacao = lblRespostaServidor, .timer = Timer1, .memo = memoRetornoSaiTXT, .pasta = MonitorNFe::PastaMonitor(),
            .nota = nota, .pausa = 1000, .releNota = [nota] { DMNFE->AbreConsultaNFe(nota); }};
}

// Gathers what the follow-up of the answer needs from this window and leaves the work to
// AcompanhaRespostaNFCe. The callbacks use `this` and local state, so they are meant for the
// duration of the call.
void TformVendaImpVenda::Timer1Timer()
{
    AcompanhamentoNFCe a;
    a.resposta = janelaResposta();
    a.formaEmissao = cbFormaEmissao;
    a.pesquisa = editPesquisa;
    a.enviar = btnNFCE;
    a.idVenda = m_id;
    a.registraEmissao = true;
    a.avisa = [](const QString& texto) { Dialogos::MostraAviso(texto); };
    a.baixaEstoque = [this] {
        // The origin is copied to the window's own field because closeEvent clears the shared one.
        OrigemBaixa = OrigemImpressao();
        if (dmENS && (OrigemBaixa == QLatin1String("VR") || OrigemBaixa == QLatin1String("F7"))) {
            // The data set is closed before its parameter changes and then opened, so that it is
            // read again for this sale. This is done for the origins "VR" and "F7"; the stock
            // window below opens for other origins too.
            dmENS->cdsItensVenda->Close();
            dmENS->cdsItensVenda->setParametro(QStringLiteral("ID"), m_id);
            dmENS->cdsItensVenda->Open();
        }
        AbreFormModal<TformEstoqueReprocessaSaldo>(this);
    };
    a.fimDoTick = [this] { fechaTick(); };
    AcompanhaRespostaNFCe(a);
}

void TformVendaImpVenda::closeEvent(QCloseEvent* e)
{
    // The timer is stopped first so that no further tick works on a window that is going away;
    // AbreDaVenda destroys it as soon as Modal returns.
    Timer1->stop();
    OrigemImpressao().clear();
    // Refreshing the pending panel is a courtesy to the rest of the program and may fail. The
    // exception is held here because it must not pass through Qt's event handling, and the window
    // has to close in any case.
    try {
        AtualizaPainelPendentes();
    } catch (const std::exception&) {
    }
    QDialog::closeEvent(e);
}
