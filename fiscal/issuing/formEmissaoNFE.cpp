/*
 * Issues an electronic fiscal note from a dialog that talks to a monitor program through text
 * files in a shared or per-user folder. A command typically clears the previous answer file,
 * writes its command file and starts a repeating timer; the timer's handler then reads the answer,
 * stores status, key and XML path, and updates the screen. pesquisar() loads the note into the
 * data set DMNFE->cdsConsultaNFe, which the other methods read, so it has to run before them.
 * Sending and previewing share opcoesEmissao() and componhe() but wait on different timers. Combo
 * positions and the digits that open their items feed the document, so the order and wording of
 * the lists are part of the logic.
 */
#include "fiscal/issuing/formEmissaoNFE.h"

#include "fiscal/issuing/Inutilizacao.h"

#include "fiscal/ecf/dmECF.h"
#include "fiscal/issuing/MonitorNFe.h"
#include "fiscal/issuing/RespostaNFe.h"
#include "fiscal/issuing/dmNFE.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/geFuncoes.h"
#include "platform/core/Espera.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/dmENS.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>


namespace {

// The name used whenever a previous answer is erased; the answer itself is read under
// RespostaNFe::Nome.
const QString& RespostaApaga = RespostaNFe::NomeApaga;

// The items go in before the index is set, because an empty combo has no position to select.
// inicial is a position in the list, not the code written in the item.
QComboBox* combo(const char* nome, const QStringList& itens, int inicial = 0)
{
    auto* c = Nomeado(new QComboBox, nome);
    c->addItems(itens);
    c->setCurrentIndex(inicial);
    return c;
}

QPushButton* botao(const char* nome, const QString& texto)
{
    auto* b = Nomeado(new QPushButton(texto), nome);
    // Inside a QDialog push buttons are auto-default, so Enter in a text field would click one of
    // them; a send or cancellation must not start that way.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edita(const char* nome, const QString& texto = QString())
{
    auto* e = Nomeado(new QLineEdit(texto), nome);
    return e;
}

// The code at the start of a list item ("9-Sem frete" → 9, "1 - NFe normal " → 1).
int codigo(const QComboBox* c)
{
    const QString t = c->currentText();
    int i = 0;
    while (i < t.size() && t.at(i).isDigit()) ++i;
    // An item with no leading digit leaves i at 0, and the empty string converts to 0. The whole
    // run of digits is taken, so "10-Vale" would give 10, not 1.
    return t.left(i).toInt();
}

// Reads a number typed in the Brazilian format: "1.234,56" gives 1234.56. Empty or malformed text
// gives 0 with *ok false, so the caller decides whether that is an error.
double numeroDigitado(const QLineEdit* e, bool* ok)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(e->text().trimmed(), ok);
}

} // namespace

// Returns what lies between the first abre and the first fecha, using 1-based positions. For
// "<a>xy</a>" with "<a>" and "</a>": p = 1, q = 6, n = 3, so quantos = 6 - 1 - 3 = 2 and mid(3, 2)
// gives "xy".
QString ExtraiTextoEntre(const QString& texto, const QString& abre, const QString& fecha)
{
    const int p = texto.indexOf(abre) + 1;    // 1-based, 0 when absent
    const int q = texto.indexOf(fecha) + 1;
    const int n = abre.size();
    const int quantos = q - p - n;
    // A missing fecha makes q zero, and a fecha standing before the end of abre makes the
    // difference zero or negative; both give an empty result, as do two adjacent marks.
    if (quantos <= 0) return {};
    return texto.mid(p + n - 1, quantos);
}

// Builds the widgets, connects them, lets mostra() load the note, and only then connects the two
// combos whose change writes a command to the monitor. Widgets are created without a parent and
// get their owner when the layout or group box takes them in.
TformEmissaoNFE::TformEmissaoNFE(QWidget* parent, const EntradaEmissaoNFe& entrada) : QDialog(parent), m_entrada(entrada)
{
    setObjectName(QStringLiteral("formEmissaoNFE"));
    setWindowTitle(QStringLiteral("Emissao de NF-e"));
    auto* raiz = new QVBoxLayout(this);
    auto* banner = new QLabel(QStringLiteral("Emissor de NF-e"));
    banner->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: navy;"));
    raiz->addWidget(banner);

    // Search group.
    auto* gPesquisa = new QGroupBox(QStringLiteral(" Pesquisar "));
    auto* lp = new QHBoxLayout(gPesquisa);
    lp->addWidget(new QLabel(QStringLiteral("Número")));
    editPesquisa = edita("editPesquisa");
    editPesquisa->setReadOnly(true);
    lp->addWidget(editPesquisa);
    btnPesquisar = botao("btnPesquisar", QStringLiteral("Pesquisar"));
    lp->addWidget(btnPesquisar);
    // This label is also a switch whose state is its own text: "Prov=N" composes and delivers,
    // "Prov=S" only composes. enviar() compares the text literally, so changing the wording
    // changes the behaviour.
    lprov = Nomeado(new QLabel(QStringLiteral("Prov=N")), "lprov");
    lprov->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so the mouse release is caught in eventFilter().
    lprov->installEventFilter(this);
    lp->addWidget(lprov);
    raiz->addWidget(gPesquisa);

    // Options.
    auto* gOpcoes = new QGroupBox(QStringLiteral(" Opções "));
    auto* lo = new QGridLayout(gOpcoes);
    // opcoes() sends the position plus one as the purpose, and finalidadeMudou() tests position 2,
    // so items can't be reordered or inserted in the middle.
    cbFinalidadeOperacao = combo("cbFinalidadeOperacao", {QStringLiteral("1 - NFe normal "), QStringLiteral("2 - NFe complementar "),
                                                          QStringLiteral("3 - NFe de ajuste "), QStringLiteral("4 - Devolução/Retorno")});
    // The position plus one is the value sent, both in the document options and in the
    // NFe.SetFormaEmissao command; the digit in the item has to stay in step with its position.
    cbFormaEmissao = combo("cbFormaEmissao", {QStringLiteral("1-Normal"), QStringLiteral("2-Contingencia"), QStringLiteral("3-SCAN"),
                                              QStringLiteral("4-DPEC"), QStringLiteral("5-FSDA"), QStringLiteral("6-SVCAN"),
                                              QStringLiteral("7-SVCRS"), QStringLiteral("8-SVCSP"), QStringLiteral("9-OffLine")});
    cbConsumidorFinal = combo("cbConsumidorFinal", {QStringLiteral("0-Não"), QStringLiteral("1-Sim")}, 1);
    // The codes jump from 5 to 9, so here the value comes from the item's text through codigo():
    // the last item is at position 6 but yields 9.
    cbPresenciClienteNFe = combo("cbPresenciClienteNFe",
                                 {QStringLiteral("0-Não se aplica"), QStringLiteral("1-Operação presencial"),
                                  QStringLiteral("2-Não presencial, internet"), QStringLiteral("3-Não presencial, teleatendimento"),
                                  QStringLiteral("4-NFC-e entrega em domicílio"),
                                  QStringLiteral("5-Operação presencial, fora do estabelecimento"), QStringLiteral("9-Não presencial, outros")});
    // Starts at position 5, "9-Sem frete"; mostra() changes it only when the caller brings freight
    // 0 or 1.
    cbFreteNFe = combo("cbFreteNFe",
                       {QStringLiteral("0-Remetente"), QStringLiteral("1-Destinatário"), QStringLiteral("2-Terceiros"),
                        QStringLiteral("3-Transporte próprio"), QStringLiteral("4-Frete por contado destinatario sem onus"),
                        QStringLiteral("9-Sem frete")},
                       5);
    cbDestacarICMS = combo("cbDestacarICMS", {QStringLiteral("Não"), QStringLiteral("Sim")});
    // Two different values come from this combo: the document takes the code in the text (1, 2 or
    // 9), while the client's INDIEDEST column stores the position (0, 1 or 2).
    cbIndicadorIEdestinatario = combo("cbIndicadorIEdestinatario",
                                      {QStringLiteral("1 - Contribuinte ICMS"), QStringLiteral("2 - Contribuinte isento de inscrição"),
                                       QStringLiteral("9 - Não Contribuinte")});
    cbDtSaidaEmBranco = combo("cbDtSaidaEmBranco", {QStringLiteral("Não"), QStringLiteral("Sim")});
    // Positions 0 to 4 map to the five total fields and position 13 opens the split panel;
    // formaPagamentoMudou() and opcoes() both depend on these positions.
    cbFormaPagamento = combo("cbFormaPagamento",
                             {QStringLiteral("01-Dinheiro"), QStringLiteral("02-Cheque"), QStringLiteral("03-Cartão de Crédito"),
                              QStringLiteral("04-Cartão de Débito"), QStringLiteral("05-Crédito Loja"), QStringLiteral("10-Vale Alimentação"),
                              QStringLiteral("11-Vale Refeição"), QStringLiteral("12-Vale Presente"), QStringLiteral("13-Vale Combustível"),
                              QStringLiteral("14-Duplicata Mercantil"), QStringLiteral("15-Boleto Bancario"), QStringLiteral("90-Sem Pagamento"),
                              QStringLiteral("99-Outros"), QStringLiteral("Mais formas de PGTO")});
    editNumeroEmpenho = edita("editNumeroEmpenho");
    editComplementoEmpenho = edita("editComplementoEmpenho");
    editCancelamentoExteporanio = edita("editCancelamentoExteporanio");
    lblCancelamentoExteporanio = new QLabel(QStringLiteral("Informacoes NF-e Ajuste (Cancelamento extemporâneo)"));
    // Pairs are laid out two per row, so the order here is the order on the screen.
    const QList<QPair<QString, QWidget*>> opcoes{
        {QStringLiteral("Finalidade NF-e"), cbFinalidadeOperacao}, {QStringLiteral("Forma de Emissão"), cbFormaEmissao},
        {QStringLiteral("Consumidor Final"), cbConsumidorFinal}, {QStringLiteral("Cliente presencial"), cbPresenciClienteNFe},
        {QStringLiteral("Frete"), cbFreteNFe}, {QStringLiteral("Destacar ICMS"), cbDestacarICMS},
        {QStringLiteral("Indicador da IE do destinatário"), cbIndicadorIEdestinatario}, {QStringLiteral("Dt.Saída/Branco"), cbDtSaidaEmBranco},
        {QStringLiteral("Forma Pagamento"), cbFormaPagamento}, {QStringLiteral("Número Empenho"), editNumeroEmpenho},
        {QStringLiteral("Texto Empenho"), editComplementoEmpenho}};
    for (int i = 0; i < opcoes.size(); ++i) {
        auto* rotulo = new QLabel(opcoes[i].first);
        rotulo->setBuddy(opcoes[i].second);
        // Label and field take adjacent columns: entry 3 lands in row 1, columns 2 and 3. The
        // eleven entries end in row 5, which is why the adjustment field below is put in row 6.
        lo->addWidget(rotulo, i / 2, (i % 2) * 2);
        lo->addWidget(opcoes[i].second, i / 2, (i % 2) * 2 + 1);
    }
    lblCancelamentoExteporanio->setBuddy(editCancelamentoExteporanio);
    lo->addWidget(lblCancelamentoExteporanio, 6, 0, 1, 2);
    lo->addWidget(editCancelamentoExteporanio, 6, 2, 1, 2);
    raiz->addWidget(gOpcoes);

    // Per-kind payment totals.
    pnlFormasPagamento = Nomeado(new QGroupBox(QStringLiteral("Formas de pagamento")), "pnlFormasPagamento");
    auto* lf = new QHBoxLayout(pnlFormasPagamento);
    // Creates a labelled total starting at "0", a text that numeroDigitado() accepts, so untouched
    // fields count as zero in the sum instead of failing as empty.
    const auto total = [lf](const char* nome, const QString& rotulo) {
        auto* e = edita(nome, QStringLiteral("0"));
        auto* l = new QLabel(rotulo);
        l->setBuddy(e);
        lf->addWidget(l);
        lf->addWidget(e);
        return e;
    };
    editTotalDinheiro = total("editTotalDinheiro", QStringLiteral("Tt.Dinheiro"));
    editTotalCartaoCredito = total("editTotalCartaoCredito", QStringLiteral("Tt.Cartão C."));
    editTotalCartaoDebito = total("editTotalCartaoDebito", QStringLiteral("Tt.Cartão D."));
    editTotalCheque = total("editTotalCheque", QStringLiteral("Tt.Cheque"));
    editTotalCrediario = total("editTotalCrediario", QStringLiteral("Tt.Crediário"));
    btnConfirmar = botao("btnConfirmar", QStringLiteral("Confirmar"));
    lf->addWidget(btnConfirmar);
    raiz->addWidget(pnlFormasPagamento);

    // Tools, with the notice laid over them.
    auto* gFerr = new QGroupBox(QStringLiteral(" Ferramentas "));
    auto* lt = new QGridLayout(gFerr);
    btnEnviarNFe2 = botao("btnEnviarNFe2", QStringLiteral("Enviar NF-e"));
    Teste = botao("Teste", QStringLiteral("Enviar NF-e"));
    // Hidden but still wired to enviar() and enabled together with the visible send button in
    // mostra().
    Teste->hide();
    btnImprimirNFe2 = botao("btnImprimirNFe2", QStringLiteral("Imprimir NF-e"));
    btnImprimirNFe = botao("btnImprimirNFe", QStringLiteral("Imprimir"));
    btnImprimirNFe->hide();
    btnConsultarSefaz = botao("btnConsultarSefaz", QStringLiteral("Consultar NF-e"));
    btnCancelarNFe = botao("btnCancelarNFe", QStringLiteral("Cancelar NF-e"));
    btnCartaCorrecao = botao("btnCartaCorrecao", QStringLiteral("Carta Correção"));
    btnEnviarEmail = botao("btnEnviarEmail", QStringLiteral("Enviar NF-e email"));
    btnInutilizarNFe = botao("btnInutilizarNFe", QStringLiteral("Inutilizar NFe"));
    const QList<QPushButton*> ferramentas{btnEnviarNFe2, btnImprimirNFe2, btnConsultarSefaz, btnCancelarNFe, btnCartaCorrecao, btnEnviarEmail,
                                          btnInutilizarNFe};
    for (int i = 0; i < ferramentas.size(); ++i) lt->addWidget(ferramentas[i], 0, i);
    pnlAtencao = Nomeado(new QWidget, "pnlAtencao");
    pnlAtencao->setAutoFillBackground(true);
    auto* la = new QVBoxLayout(pnlAtencao);
    auto* Memo1 = Nomeado(new QPlainTextEdit, "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringLiteral(
        "A Nota Fiscal Eletrônica é o arquivo XML, assinado digitalmente e agregado com a sua respectiva autorização de uso.\n"
        "Todos calculos de Impostos e informações sobre CFOP, CST, CSOSN, Aliquota e demais campos é responsabilidade do usuário. \n"
        "Esses elementos é que devem ser armazenados, no mesmo formato que foi transmitido e autorizado.  \n"
        "A manutenção das informações em banco de dados é decisão do contribuinte, porém isto não substitui a obrigação da guarda do "
        "XML da NF-e."));
    Memo1->setMaximumHeight(90);
    CheckBox1 = Nomeado(new QCheckBox(QStringLiteral("Estou ciente")), "CheckBox1");
    btnContinuar = botao("btnContinuar", QStringLiteral("Continuar"));
    // Enabled by the CheckBox1 connection below, so the notice can't be dismissed before the box
    // is ticked.
    btnContinuar->setEnabled(false);
    la->addWidget(Memo1);
    auto* lc = new QHBoxLayout;
    lc->addWidget(CheckBox1);
    lc->addWidget(btnContinuar);
    lc->addStretch();
    la->addLayout(lc);
    // Placed in the same grid cells as the tool buttons and spanning all their columns; with its
    // filled background it covers them until btnContinuar hides it. A new tool widens the span
    // through ferramentas.size().
    lt->addWidget(pnlAtencao, 0, 0, 2, ferramentas.size());
    raiz->addWidget(gFerr);
    // Number voiding: the panel appears in place of nothing else and hides again on "Sair".
    pnlInutilizacao = new PainelInutilizacao(PainelInutilizacao::Local::Emissao);
    pnlInutilizacao->hide();
    raiz->addWidget(pnlInutilizacao);
    connect(btnInutilizarNFe, &QPushButton::clicked, this, [this] { pnlInutilizacao->aparece(); });

    // Cancellation, correction letter and e-mail panels.
    const auto painel = [raiz](const char* nome, const QString& titulo) {
        auto* p = Nomeado(new QGroupBox(titulo), nome);
        p->hide();
        raiz->addWidget(p);
        return p;
    };
    pnlJustificativa = painel("pnlJustificativa", QStringLiteral("Cancelamento"));
    {
        auto* l = new QHBoxLayout(pnlJustificativa);
        editJustiticativa = edita("editJustiticativa");
        SetHint(editJustiticativa, QStringLiteral("Informe pelo menos 15 caracteres para o cancelamento"));
        btnEnviarCancelamento = botao("btnEnviarCancelamento", QStringLiteral("Enviar cancelamento NF-e"));
        btnSairCancelamento = botao("btnSairCancelamento", QStringLiteral("Sair"));
        l->addWidget(editJustiticativa);
        l->addWidget(btnEnviarCancelamento);
        l->addWidget(btnSairCancelamento);
    }
    pnlCartaCorrecao = painel("pnlCartaCorrecao", QStringLiteral("Carta de correção"));
    {
        auto* l = new QHBoxLayout(pnlCartaCorrecao);
        editCartaCorrecao = edita("editCartaCorrecao");
        SetHint(editCartaCorrecao, QStringLiteral("Informe pelo menos 15 caracteres para a carta de correção"));
        // Sequence number of the correction event, starting at 1; enviarCartaCorrecao() raises
        // anything lower or unreadable to 1.
        editNumeroEvento = edita("editNumeroEvento", QStringLiteral("1"));
        auto* r = new QLabel(QStringLiteral("Nº - Evento"));
        r->setBuddy(editNumeroEvento);
        btnEnviarCartaCorrecao = botao("btnEnviarCartaCorrecao", QStringLiteral("Enviar carta de correção"));
        btnSairCartaCorrecao = botao("btnSairCartaCorrecao", QStringLiteral("Sair"));
        l->addWidget(editCartaCorrecao);
        l->addWidget(r);
        l->addWidget(editNumeroEvento);
        l->addWidget(btnEnviarCartaCorrecao);
        l->addWidget(btnSairCartaCorrecao);
    }
    pnlEnviarEmailNFe = painel("pnlEnviarEmailNFe", QStringLiteral("Enviar NF-e por e-mail"));
    {
        auto* l = new QGridLayout(pnlEnviarEmailNFe);
        editEmailCliente = edita("editEmailCliente");
        editAssunto = edita("editAssunto");
        DBEdit2 = edita("DBEdit2");
        DBEdit2->setReadOnly(true);
        SetHint(pnlEnviarEmailNFe, QStringLiteral("Para envio de NF-e, é necessário configurar o servidor de e-mail do remetente da NF-e"));
        btnEnviarEmailNFe = botao("btnEnviarEmailNFe", QStringLiteral("Enviar"));
        btnSairEnviarEmailNFe = botao("btnSairEnviarEmailNFe", QStringLiteral("Sair"));
        l->addWidget(new QLabel(QStringLiteral("Para")), 0, 0);
        l->addWidget(editEmailCliente, 0, 1);
        l->addWidget(new QLabel(QStringLiteral("Assunto")), 1, 0);
        l->addWidget(editAssunto, 1, 1);
        l->addWidget(new QLabel(QStringLiteral("Arquivo")), 2, 0);
        l->addWidget(DBEdit2, 2, 1);
        l->addWidget(btnEnviarEmailNFe, 0, 2);
        l->addWidget(btnSairEnviarEmailNFe, 1, 2);
    }

    // Answer.
    auto* gResp = new QGroupBox(QStringLiteral(" Resposta do servidor de NF-e "));
    auto* lr = new QVBoxLayout(gResp);
    lblRespostaServidor = Nomeado(new QLabel, "lblRespostaServidor");
    lblChave = Nomeado(new QLabel, "lblChave");
    lblArquivo = Nomeado(new QLabel, "lblArquivo");
    memoRetornoSaiTXT = Nomeado(new QPlainTextEdit, "memoRetornoSaiTXT");
    memoRetornoSaiTXT->setReadOnly(true);
    lr->addWidget(lblRespostaServidor);
    lr->addWidget(new QLabel(QStringLiteral("Chave da Nota Fiscal:")));
    lr->addWidget(lblChave);
    lr->addWidget(lblArquivo);
    lr->addWidget(memoRetornoSaiTXT);
    btnPreVisualiarDanfe = botao("btnPreVisualiarDanfe", QStringLiteral("Visualizar DANFE"));
    lr->addWidget(btnPreVisualiarDanfe, 0, Qt::AlignLeft);
    raiz->addWidget(gResp);

    // Both timers repeat by default: a handler keeps being called until some branch stops its
    // timer, which is how waiting for the monitor works.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    timerVizualizarDANFE = new QTimer(this);
    timerVizualizarDANFE->setObjectName(QStringLiteral("timerVizualizarDANFE"));

    // Wires a button to a member function through ExecutaAcao, so the actions started by the user
    // and those started by the timers enter the same way.
    const auto liga = [this](QPushButton* b, void (TformEmissaoNFE::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] { ExecutaAcao([this, acao] { (this->*acao)(); }); });
    };
    liga(btnPesquisar, &TformEmissaoNFE::pesquisar);
    liga(btnEnviarNFe2, &TformEmissaoNFE::enviar);
    liga(Teste, &TformEmissaoNFE::enviar);
    liga(btnImprimirNFe2, &TformEmissaoNFE::imprimir);
    liga(btnImprimirNFe, &TformEmissaoNFE::imprimir);
    liga(btnConsultarSefaz, &TformEmissaoNFE::consultar);
    liga(btnCancelarNFe, &TformEmissaoNFE::cancelar);
    liga(btnEnviarCancelamento, &TformEmissaoNFE::enviarCancelamento);
    liga(btnCartaCorrecao, &TformEmissaoNFE::cartaCorrecao);
    liga(btnEnviarCartaCorrecao, &TformEmissaoNFE::enviarCartaCorrecao);
    liga(btnEnviarEmail, &TformEmissaoNFE::abreEmail);
    liga(btnEnviarEmailNFe, &TformEmissaoNFE::enviarEmailNFe);
    liga(btnConfirmar, &TformEmissaoNFE::confirmarPagamento);
    // The exit buttons only hide and clear their panel; a timer already waiting for an answer
    // keeps running.
    connect(btnSairCancelamento, &QPushButton::clicked, this, [this] {
        pnlJustificativa->hide();
        editJustiticativa->clear();
    });
    connect(btnSairCartaCorrecao, &QPushButton::clicked, this, [this] {
        pnlCartaCorrecao->hide();
        editCartaCorrecao->clear();
    });
    connect(btnSairEnviarEmailNFe, &QPushButton::clicked, this, [this] {
        pnlEnviarEmailNFe->hide();
        editEmailCliente->clear();
        editAssunto->clear();
    });
    connect(CheckBox1, &QCheckBox::toggled, btnContinuar, &QPushButton::setEnabled);
    connect(btnContinuar, &QPushButton::clicked, pnlAtencao, &QWidget::hide);
    // This handler and the next only change widgets, so they can be connected before mostra()
    // without anything being written to the monitor folder.
    connect(cbFinalidadeOperacao, &QComboBox::currentIndexChanged, this, [this] { finalidadeMudou(); });
    connect(cbFormaPagamento, &QComboBox::currentIndexChanged, this, [this] { formaPagamentoMudou(); });
    connect(Timer1, &QTimer::timeout, this, [this] { ExecutaAcao([this] { tick(); }); });
    liga(btnPreVisualiarDanfe, &TformEmissaoNFE::previsualizar);
    connect(timerVizualizarDANFE, &QTimer::timeout, this, [this] { ExecutaAcao([this] { tickPrevia(); }); });

    // Runs here because it needs all the widgets to exist and sets combos that, once the
    // connections below are made, would send a command.
    mostra();
    // The form of issue is sent to the monitor when the user changes it (not by the opening).
    connect(cbFormaEmissao, &QComboBox::currentIndexChanged, this, [this] { ExecutaAcao([this] { formaEmissaoMudou(); }); });
    // mostra() may move this combo according to ES_CONSUMIDOR_NFE; connecting it afterwards keeps
    // the opening from going through the 4-second wait in formaEmissaoMudou().
    connect(cbConsumidorFinal, &QComboBox::currentIndexChanged, this, [this] { ExecutaAcao([this] { formaEmissaoMudou(); }); });
}

TformEmissaoNFE::~TformEmissaoNFE()
{
    // An exception leaving a destructor would end the program, so a failure to erase the answer
    // file is swallowed here.
    try {
        MonitorNFe::Apaga(RespostaApaga, pasta());
    } catch (...) {
    }
}

// Opens the dialog for a fiscal note. It works on a copy of the entry, so the caller's data keeps
// its own mode and movement.
int TformEmissaoNFE::AbreDaNotaFiscal(QWidget* parent, const EntradaEmissaoNFe& entrada)
{
    EntradaEmissaoNFe e = entrada;
    e.origem.modoNota = true;
    // Without a movement of its own the note's id serves as the movement: idNota 50 with
    // idMovimento 0 gives movement 50.
    if (e.origem.idMovimento <= 0) e.origem.idMovimento = e.origem.idNota;
    MonitorNFe::Apaga(RespostaApaga);
    return AbreFormModal<TformEmissaoNFE>(parent, e);
}

// Opens the dialog for a sale. The sale's id becomes the movement; with idVenda zero or negative
// the note's own id is used, so idNFCe 80 and idVenda 0 give 80 for both.
int TformEmissaoNFE::AbreDaVenda(QWidget* parent, int idNFCe, int idVenda)
{
    EntradaEmissaoNFe e;
    e.origem.idNota = idNFCe;
    e.origem.idMovimento = idVenda > 0 ? idVenda : idNFCe;
    e.origem.modoNota = false;
    return AbreFormModal<TformEmissaoNFE>(parent, e);
}

QString TformEmissaoNFE::pasta() const { return MonitorNFe::PastaMonitor(); }

void TformEmissaoNFE::status(const QString& texto, const char* cor) { MostraSituacaoNFe(lblRespostaServidor, texto, cor); }

QString TformEmissaoNFE::numeroNota() const
{
    // With the data set closed the answer is an empty string, and valorNota() likewise gives 0, so
    // both can be called before any note is loaded.
    return DMNFE->cdsConsultaNFe->Active() ? DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("NUMERONF")).AsString().trimmed() : QString();
}

double TformEmissaoNFE::valorNota() const
{
    return DMNFE->cdsConsultaNFe->Active() ? DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("VALORNOTA")).AsFloat() : 0.0;
}

// Reloads the note from the database and refreshes the key and file path shown. Other methods call
// it before reading cdsConsultaNFe, so that they work on the stored values and not on those from
// the dialog's opening. DBEdit2 holds the path that the e-mail command sends.
void TformEmissaoNFE::pesquisar()
{
    DMNFE->AbreConsultaNFe(idNota());
    const DataSet& n = *DMNFE->cdsConsultaNFe;
    lblChave->setText(n.FieldByName(QStringLiteral("CHAVE")).AsString());
    lblArquivo->setText(n.FieldByName(QStringLiteral("ARQUIVO")).AsString());
    DBEdit2->setText(n.FieldByName(QStringLiteral("ARQUIVO")).AsString());
}

// Brings the dialog to its starting state and then adapts it to the note. The resets come first,
// because the parameters, the client's registration and the stored file path override some of them
// further down.
void TformEmissaoNFE::mostra()
{
    pnlFormasPagamento->hide();
    for (QLineEdit* e : {editTotalDinheiro, editTotalCartaoCredito, editTotalCartaoDebito, editTotalCheque, editTotalCrediario})
        e->setText(QStringLiteral("0"));
    editComplementoEmpenho->clear();
    pnlAtencao->show();
    // The notice shares grid cells with the tool buttons, so it has to be on top of the stacking
    // order to cover them.
    pnlAtencao->raise();
    CheckBox1->setChecked(false);
    btnContinuar->setEnabled(false);
    cbFormaEmissao->setCurrentIndex(0);
    editCancelamentoExteporanio->hide();
    lblCancelamentoExteporanio->hide();
    resize(910, 650);
    // Other freight values leave the combo where the constructor put it, at "9-Sem frete".
    if (m_entrada.frete == 0 || m_entrada.frete == 1) cbFreteNFe->setCurrentIndex(m_entrada.frete);

    pesquisar();
    editPesquisa->setText(numeroNota());
    btnEnviarNFe2->setEnabled(true);
    pnlEnviarEmailNFe->hide();
    editEmailCliente->clear();
    editAssunto->clear();
    status(QString(), "blue");
    // Printing through this button depends on a stored access key, while btnImprimirNFe2 is always
    // enabled and imprimir() itself checks for the file.
    btnImprimirNFe->setEnabled(!DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("CHAVE")).AsString().trimmed().isEmpty());
    btnImprimirNFe2->setEnabled(true);
    MonitorNFe::Apaga(RespostaApaga, pasta());
    // ES_NFE_CRT equal to 1 selects "Não"; other values select "Sim".
    cbDestacarICMS->setCurrentIndex(PegaParametro(QStringLiteral("ES_NFE_CRT")).Igual(1) ? 0 : 1);
    // Only 0 and 1 move the combo; any other value keeps the "1-Sim" chosen when it was created.
    const ValorParametro consumidor = PegaParametro(QStringLiteral("ES_CONSUMIDOR_NFE"));
    if (consumidor.Igual(0)) cbConsumidorFinal->setCurrentIndex(0);
    if (consumidor.Igual(1)) cbConsumidorFinal->setCurrentIndex(1);

    // The recipient's IE indicator: as stored after the last authorisation, else from the registration.
    const int cliente = DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger();
    // The LEFT JOIN keeps clients without a row in CLF_PESSOAJURIDICA; their INSCESTADUAL comes
    // null and reads as empty text below.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT C.INDIEDEST, C.PESSOA, J.INSCESTADUAL FROM CLF_CLIFOR C "
                                                "LEFT JOIN CLF_PESSOAJURIDICA J ON J.ID_CLIFOR = C.ID_CLIFOR WHERE C.ID_CLIFOR = ?"),
                                 {cliente});
    if (q.next()) {
        const QString indie = q.value(0).toString().trimmed();
        // INDIEDEST holds a combo position as tick() stores it, not the code in the item: a stored
        // "2" selects "9 - Não Contribuinte". Emptiness is tested first because an empty string
        // would convert to 0 and pass as a valid position.
        if (!indie.isEmpty() && indie.toInt() >= 0 && indie.toInt() <= 2) {
            cbIndicadorIEdestinatario->setCurrentIndex(indie.toInt());
        } else {
            const QString ie = q.value(2).toString().trimmed().toUpper();
            QString digitos;
            for (QChar c : ie)
                if (c.isDigit()) digitos += c;
            // The three tests are not exclusive and the last match wins, so their order matters: a
            // client with digits in the registration and PESSOA "F" ends at position 1. With no
            // match the combo stays as it was.
            if (!digitos.isEmpty()) cbIndicadorIEdestinatario->setCurrentIndex(0);
            if (q.value(1).toString().trimmed() == QLatin1String("F")) cbIndicadorIEdestinatario->setCurrentIndex(1);
            if (ie == QLatin1String("ISENTO") || ie == QLatin1String("INSENTO")) cbIndicadorIEdestinatario->setCurrentIndex(2);
        }
    }
    const QString arquivo = DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("ARQUIVO")).AsString();
    // A note may be sent while it has no file stored or while its path contains "Logs"; another
    // stored path blocks the send. This overrides the enabling done earlier in this method.
    const bool pode = arquivo.trimmed().isEmpty() || arquivo.contains(QLatin1String("Logs"));
    btnEnviarNFe2->setEnabled(pode);
    Teste->setEnabled(pode);
}

void TformEmissaoNFE::finalidadeMudou()
{
    // Position 2 is "3 - NFe de ajuste". The field is emptied each time the adjustment is chosen,
    // so the text has to be typed for that choice.
    const bool ajuste = cbFinalidadeOperacao->currentIndex() == 2;
    editCancelamentoExteporanio->setVisible(ajuste);
    lblCancelamentoExteporanio->setVisible(ajuste);
    if (ajuste) editCancelamentoExteporanio->clear();
}

void TformEmissaoNFE::formaPagamentoMudou()
{
    const QString total = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valorNota(), 'f', 2);
    const int i = cbFormaPagamento->currentIndex();
    // The targets follow the combo's order, where cheque comes second, and not the order on the
    // panel, where it comes fourth. Position 1 therefore fills editTotalCheque.
    QLineEdit* alvo[] = {editTotalDinheiro, editTotalCheque, editTotalCartaoCredito, editTotalCartaoDebito, editTotalCrediario};
    if (i >= 0 && i <= 4) alvo[i]->setText(total);
    // Position 13, "Mais formas de PGTO", starts with the whole note value in cash and zero
    // elsewhere, which already matches the total; the user then splits it and confirms.
    if (i == 13) {
        for (QLineEdit* e : {editTotalCheque, editTotalCartaoCredito, editTotalCartaoDebito, editTotalCrediario}) e->setText(QStringLiteral("0"));
        editTotalDinheiro->setText(total);
        pnlFormasPagamento->show();
    } else {
        pnlFormasPagamento->hide();
    }
}

// Checks the split and hides the panel, storing nothing: opcoes() reads the fields again at the
// send. The first unreadable field or a wrong sum leaves the panel open for correction.
void TformEmissaoNFE::confirmarPagamento()
{
    double soma = 0;
    for (const QLineEdit* e : {editTotalDinheiro, editTotalCheque, editTotalCartaoCredito, editTotalCartaoDebito, editTotalCrediario}) {
        bool ok = false;
        const double v = numeroDigitado(e, &ok);
        if (!ok) {
            Dialogos::MostraErro(QStringLiteral("'%1' não é um valor válido").arg(e->text()));
            return;
        }
        soma += v;
    }
    // Compared in whole cents because sums of doubles aren't exact: 0.1 + 0.2 times 100 is
    // slightly over 30 but rounds to 30, and so matches a note of 0.30.
    if (std::llround(soma * 100) != std::llround(valorNota() * 100)) {
        Dialogos::MostraAviso(QStringLiteral("Total informado nos campos não confere com o total da Nota"));
        return;
    }
    pnlFormasPagamento->hide();
}

// Turns the widgets into the options the document is composed with. Some lists give position plus
// one, some the position itself and some the code in the item's text, so each field has to keep
// its own conversion.
OpcoesNFe TformEmissaoNFE::opcoes() const
{
    OpcoesNFe o;
    o.modoNota = m_entrada.origem.modoNota;
    o.entrada = m_entrada.entrada;
    o.finalidade = cbFinalidadeOperacao->currentIndex() + 1;
    o.formaEmissao = cbFormaEmissao->currentIndex() + 1;
    o.consumidorFinal = cbConsumidorFinal->currentIndex();
    o.presenca = codigo(cbPresenciClienteNFe);
    o.frete = codigo(cbFreteNFe);
    o.destacarIcms = cbDestacarICMS->currentIndex() == 1;
    o.indicadorIE = codigo(cbIndicadorIEdestinatario);
    o.dtSaidaEmBranco = cbDtSaidaEmBranco->currentIndex() == 1;
    // In the same order as the first five items of cbFormaPagamento; a change in one has to be
    // made in the other.
    static const FormaPagamentoNFe formas[] = {FormaPagamentoNFe::Dinheiro, FormaPagamentoNFe::Cheque, FormaPagamentoNFe::CartaoCredito,
                                               FormaPagamentoNFe::CartaoDebito, FormaPagamentoNFe::CreditoLoja};
    const int i = cbFormaPagamento->currentIndex();
    // Positions 0 to 4 use the table, 13 means several forms, and all the rest, 5 to 12, become
    // Outra: "90-Sem Pagamento" at position 11 is one of them.
    o.formaPagamento = i >= 0 && i <= 4 ? formas[i] : i == 13 ? FormaPagamentoNFe::MaisFormas : FormaPagamentoNFe::Outra;
    // ok is only there to satisfy the call: text that doesn't parse counts as 0 here, and the
    // message about invalid values comes from confirmarPagamento().
    bool ok = false;
    o.totais.dinheiro = numeroDigitado(editTotalDinheiro, &ok);
    o.totais.cartaoCredito = numeroDigitado(editTotalCartaoCredito, &ok);
    o.totais.cartaoDebito = numeroDigitado(editTotalCartaoDebito, &ok);
    o.totais.cheque = numeroDigitado(editTotalCheque, &ok);
    o.totais.crediario = numeroDigitado(editTotalCrediario, &ok);
    o.numeroEmpenho = editNumeroEmpenho->text();
    o.textoEmpenho = editComplementoEmpenho->text();
    o.textoAjuste = editCancelamentoExteporanio->text();
    return o;
}

void TformEmissaoNFE::lprovClick()
{
    // The label has to read "Prov=S" before enviar() starts, since that is where the compose-only
    // mode is decided.
    if (lprov->text() == QLatin1String("Prov=N")) {
        lprov->setText(QStringLiteral("Prov=S"));
        ExecutaAcao([this] { enviar(); });
    }
    lprov->setText(QStringLiteral("Prov=N"));
}

bool TformEmissaoNFE::eventFilter(QObject* o, QEvent* e)
{
    if (o == lprov && e->type() == QEvent::MouseButtonRelease) {
        lprovClick();
        // Returning true ends the handling of this release; events of other kinds or objects go on
        // to QDialog.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TformEmissaoNFE::enviar()
{
    // Whatever way the send ends, the compose-only switch goes back to "deliver".
    struct Volta {
        QLabel* l;
        // Being a destructor, it runs at every return below and also when an exception passes
        // through.
        ~Volta() { l->setText(QStringLiteral("Prov=N")); }
    } volta{lprov};
    // Read once at the start and kept, so that a change of the label during the waits below
    // doesn't alter this send.
    const bool soCompoe = lprov->text() == QLatin1String("Prov=S");
    const OpcoesNFe o = opcoesEmissao(false);

    const QString f = pasta();
    const bool porUsuario = MonitorNFe::PastaPorUsuario();
    // In the shared folder the scratch and command files are removed as well as the answer, with a
    // pause after each of the first two removals. A per-user folder only needs the old answer
    // gone.
    if (!porUsuario) {
        MonitorNFe::Apaga(RespostaApaga, f);
        Espera::dorme(1000);
        MonitorNFe::Apaga(QStringLiteral("provisorio.txt"), f);
        Espera::dorme(1000);
        MonitorNFe::Apaga(QStringLiteral("ent.txt"), f);
    } else {
        MonitorNFe::Apaga(RespostaApaga, f);
    }
    const auto c = componhe(o, f);
    // An empty result means componhe() has already shown the reason; nothing is stored or
    // delivered and the timer isn't started.
    if (!c) return;
    // Stored before the compose-only test, so a "Prov=S" run also updates the note's payment
    // totals.
    for (const auto& [coluna, valor] : c->totaisPagamento) DMNFE->GravaTotalPagamento(idNota(), coluna, valor);
    if (soCompoe) return;
    // Composing takes at least three seconds, and an answer that arrived meanwhile belongs to an
    // earlier command; left there, tick() would take it for this note's.
    if (porUsuario) MonitorNFe::Apaga(RespostaApaga, f);
    // The document is written completely under the scratch name first, and only then handed over
    // as ent.txt, the name the commands to the monitor use.
    MonitorNFe::Entrega(QStringLiteral("provisorio.txt"), QStringLiteral("ent.txt"), f);
    // From here tick() takes over: it looks for the answer and decides when the waiting ends.
    Timer1->start(Espera::intervalo(MonitorNFe::IntervaloResposta));
}

// The start common to the send and the preview: the send button off, the status cleared and the
// issue date and time (the movement's date, the workstation's time).
OpcoesNFe TformEmissaoNFE::opcoesEmissao(bool previa)
{
    btnEnviarNFe2->setEnabled(false);
    status(QString(), "blue");
    setWindowTitle(QStringLiteral("Emissao de NF-e"));
    OpcoesNFe o = opcoes();
    o.previa = previa;
    // The date comes from the movement, or from the note's id when there is no movement; without a
    // matching row today's date is used.
    const QDate dataEmissao = [this] {
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DTEMISSAO FROM ENS_MOVIMENTO WHERE ID_MOVIMENTO = ?"),
                                     {m_entrada.origem.idMovimento > 0 ? m_entrada.origem.idMovimento : idNota()});
        return q.next() ? q.value(0).toDate() : Espera::agora().date();
    }();
    // Two sources in one text: the stored date with the current time, so a movement from an
    // earlier day carries its own date and the hour of sending.
    o.dataHoraEmissao = dataEmissao.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + Espera::agora().time().toString(QStringLiteral("hh:mm:ss"));
    return o;
}

// After the answer file of the last command is gone: the 3-second guard against a batch still in
// process, then the document composed into the scratch file. Empty when the composition stopped
// (its message shown).
std::optional<ComposicaoNFe> TformEmissaoNFE::componhe(const OpcoesNFe& o, const QString& f)
{
    Espera::dorme(3000);
    // Checked before anything is composed or written, so a batch still running isn't disturbed by
    // a new scratch file.
    if (LoteAindaEmProcessamento(lblRespostaServidor, f)) return std::nullopt;
    status(QStringLiteral("Enviando NF-e..."), "blue");
    // Reloads the note after the wait, so the composition follows what is stored now.
    pesquisar();
    const DadosNFe dados = CarregaDadosNFe(m_entrada.origem);
    ComposicaoNFe c = ComponheDocumentoNFe(dados, o, BuscaIbgeDoDestinatario(Timer1));
    // Warnings are shown but don't stop the composition, and the one about a recipient without
    // IBGE code is left out of these messages. Only c.erro stops it.
    for (const QString& aviso : c.avisos)
        if (aviso != MensagensNFe::DestinatarioSemIbge) Dialogos::MostraAviso(aviso);
    if (!c.erro.isEmpty()) {
        status(QStringLiteral("NF-e não enviada"), "red");
        Dialogos::MostraAviso(c.erro);
        return std::nullopt;
    }
    // Reached only without an error, so a failed composition never replaces the scratch file with
    // a partial document.
    MonitorNFe::Grava(QStringLiteral("provisorio.txt"), c.linhas, f);
    return c;
}

// Composes the note in preview mode and hands it over exactly as the send does, but waits on
// timerVizualizarDANFE, so the answer goes to tickPrevia() and not to the authorisation steps of
// tick().
void TformEmissaoNFE::previsualizar()
{
    const OpcoesNFe o = opcoesEmissao(true);
    const QString f = pasta();
    // Only the answer file goes: the send's scratch and entry files are the monitor's to take.
    MonitorNFe::Apaga(RespostaApaga, f);
    // Nothing is stored: the payment totals belong to the send.
    if (!componhe(o, f)) return;
    if (MonitorNFe::PastaPorUsuario()) MonitorNFe::Apaga(RespostaApaga, f);
    MonitorNFe::Entrega(QStringLiteral("provisorio.txt"), QStringLiteral("ent.txt"), f);
    // Stays off until tickPrevia() has an answer, so a second preview can't overwrite the command
    // of the first.
    btnPreVisualiarDanfe->setEnabled(false);
    timerVizualizarDANFE->start(Espera::intervalo(MonitorNFe::IntervaloResposta));
}

// Handles the answer to a preview. An "OK" answer names the XML created, which is then printed as
// a DANFE and may be followed by the real send; an "ERRO:" answer stops here with the log left in
// the memo.
void TformEmissaoNFE::tickPrevia()
{
    const QString f = pasta();
    Espera::dorme(4000);
    // No answer yet: the next tick looks again (the waiting is shown, not reported as an error).
    if (!MonitorNFe::Existe(RespostaNFe::Nome, f)) {
        status(QStringLiteral("Aguardando a validação da NF-e..."), "blue");
        return;
    }
    const QStringList linhas = MonitorNFe::Linhas(RespostaNFe::Nome, f);
    memoRetornoSaiTXT->setPlainText(linhas.join(QLatin1Char('\n')));
    // Stopped before any message box: a box runs its own event loop, in which the repeating timer
    // would fire again and handle the same answer twice.
    timerVizualizarDANFE->stop();
    btnPreVisualiarDanfe->setEnabled(true);
    const QString texto = memoRetornoSaiTXT->toPlainText();
    // The XML created: the rest of the status line after "OK: " (the whole path, whatever the
    // monitor folder's length).
    const QString arquivo = texto.startsWith(QLatin1String("OK")) ? linhas.value(0).mid(4).trimmed() : QString();
    if (texto.startsWith(QLatin1String("OK"))) Dialogos::Mensagem(QStringLiteral("Nota Criada com sucesso ") + arquivo);
    if (texto.startsWith(QLatin1String("ERRO:"))) {
        Dialogos::MostraAviso(QStringLiteral("Erro na validação, veja o log de erro"));
        status(QStringLiteral("Erro na Validação!"), "red");
        return;
    }
    // Catches an "OK" with nothing after it as well as answers starting with neither "OK" nor
    // "ERRO:", since arquivo is filled only for "OK".
    if (arquivo.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Não foi encontrado o arquivo XML desta NF."));
        return;
    }
    const QString entrada = QStringLiteral("entVizualizarDanfe.txt");
    // The print command has its own entry file, so ent.txt is left to the send that may follow at
    // once.
    MonitorNFe::Comando(entrada, QStringLiteral("NFe.ImprimirDanfe(\"%1\")").arg(MonitorNFe::ArgumentoAspas(arquivo)), f);
    MonitorNFe::Apaga(QStringLiteral("saiVizualizarDanfe.txt"), f);
    status(QStringLiteral("Nota Validada"), "blue");
    // Accepting goes through the whole of enviar(): the note is composed again with previa false
    // and the payment totals are stored; the previewed document isn't reused.
    if (Dialogos::Confirma(QStringLiteral("Nota validade com sucesso, deseja transmitir agora?"))) enviar();
}

// Prints from the XML path stored with the note, so it needs a note that already has a file. The
// command is written without waiting for a reply.
void TformEmissaoNFE::imprimir()
{
    pesquisar();
    const QString arquivo = DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("ARQUIVO")).AsString().trimmed();
    if (arquivo.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Não foi encontrado o arquivo XML desta NF."));
        return;
    }
    MonitorNFe::Comando(QStringLiteral("ent.txt"), QStringLiteral("NFe.ImprimirDanfe(\"%1\")").arg(MonitorNFe::ArgumentoAspas(arquivo)), pasta());
    // No answer is expected from a print, so the timer is stopped and the answer file erased,
    // which keeps tick() from reading it as the result of a send.
    Timer1->stop();
    btnImprimirNFe->setEnabled(false);
    MonitorNFe::Apaga(RespostaApaga, pasta());
    status(QStringLiteral("Ultima NF emitida ") + numeroNota(), "blue");
}

// Only opens the panel; nothing goes to the monitor until enviarCancelamento(). Clearing the
// answer here removes the result of an earlier command.
void TformEmissaoNFE::cancelar()
{
    MonitorNFe::Apaga(RespostaApaga, pasta());
    pnlJustificativa->show();
    editJustiticativa->clear();
    editJustiticativa->setFocus();
}

// Asks the monitor to cancel the note by its access key. The note isn't marked as cancelled here:
// tick() does that once the answer confirms it.
void TformEmissaoNFE::enviarCancelamento()
{
    pesquisar();
    const QString chave = DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("CHAVE")).AsString().trimmed();
    // The justification goes without quotes after the comma, hence ArgumentoLivre and not the
    // ArgumentoAspas used for quoted arguments. The command is built before the field is cleared
    // below.
    MonitorNFe::Comando(QStringLiteral("ent.txt"),
                        QStringLiteral("NFe.CancelarNFe(%1,%2)").arg(chave, MonitorNFe::ArgumentoLivre(editJustiticativa->text())), pasta());
    pnlJustificativa->hide();
    editJustiticativa->clear();
    status(QStringLiteral("Enviando cancelamento de NF-e"), "blue");
    Timer1->start(Espera::intervalo(MonitorNFe::IntervaloResposta));
}

void TformEmissaoNFE::cartaCorrecao()
{
    MonitorNFe::Apaga(RespostaApaga, pasta());
    pnlCartaCorrecao->show();
    editCartaCorrecao->clear();
    editCartaCorrecao->setFocus();
}

// Writes a correction letter event for the stored key and leaves the answer to tick(). The old
// answer is erased before the command is written, so the first answer found belongs to this event.
void TformEmissaoNFE::enviarCartaCorrecao()
{
    const QVariantMap emitente = ConfiguracaoEmitente();
    pesquisar();
    const QString chave = DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("CHAVE")).AsString().trimmed();
    const QString f = pasta();
    MonitorNFe::Apaga(RespostaApaga, f);
    const QDateTime agora = Espera::agora();
    // The lines form one quoted argument in INI style: the quote opens before [CCE] and closes
    // after xCorrecao, so new fields belong between them. cOrgao is the first two digits of the
    // access key, the issuing state: a key starting with 35 gives 35. An empty or unreadable event
    // number converts to 0 and becomes 1.
    MonitorNFe::Grava(QStringLiteral("ENT.TXT"),
                      {QStringLiteral(" "), QStringLiteral("NFE.CARTADECORRECAO(\"[CCE]"), QStringLiteral("idLote=1"), QStringLiteral("[EVENTO001]"),
                       QStringLiteral("chNFe=") + chave, QStringLiteral("cOrgao=") + chave.left(2),
                       QStringLiteral("CNPJ=") + emitente.value(QStringLiteral("CNPJ")).toString().trimmed(),
                       QStringLiteral("dhEvento=") + agora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
                       QStringLiteral("nSeqEvento=") + QString::number(qMax(1, editNumeroEvento->text().trimmed().toInt())),
                       QStringLiteral("xCorrecao=") + MonitorNFe::ArgumentoAspas(editCartaCorrecao->text()).toUpper() + QLatin1Char('"'),
                       QStringLiteral(" ")},
                      f);
    // Hides the panel but keeps the text, unlike the cancellation: tick() still passes
    // editCartaCorrecao to the step that registers the letter.
    pnlCartaCorrecao->hide();
    status(QStringLiteral("Enviando carta de correção de NF-e"), "blue");
    Timer1->start(Espera::intervalo(MonitorNFe::IntervaloResposta));
}

void TformEmissaoNFE::consultar()
{
    const QString f = pasta();
    MonitorNFe::Apaga(RespostaApaga, f);
    pesquisar();
    // The stored XML path is a full path: the monitor is asked about that file itself (a bare file
    // name is taken from the folder's Logs).
    QString arquivo = DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("ARQUIVO")).AsString().trimmed();
    // A path without a backslash is a bare name: "nota.xml" becomes "Logs\nota.xml" in the shared
    // folder and gets the folder in front in a per-user one. No separator is inserted between the
    // folder and "Logs".
    if (!arquivo.contains(QLatin1Char('\\'))) arquivo = (MonitorNFe::PastaPorUsuario() ? f : QString()) + QStringLiteral("Logs\\") + arquivo;
    MonitorNFe::Comando(QStringLiteral("ent.txt"), QStringLiteral("NFe.CONSULTARNFE(\"%1\")").arg(MonitorNFe::ArgumentoAspas(arquivo)), f);
    Timer1->start(Espera::intervalo(MonitorNFe::IntervaloResposta));
}

// Opened by its button and by tick() after an authorisation. It reads the recipient from the data
// set as it stands, so the note has to be loaded first; stopping Timer1 ends the waiting for an
// answer.
void TformEmissaoNFE::abreEmail()
{
    pnlEnviarEmailNFe->show();
    Timer1->stop();
    editEmailCliente->setText(DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("EMAIL")).AsString().trimmed());
    editAssunto->setText(editPesquisa->text() + QStringLiteral(" NF-e Emitida para:") +
                         DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("RAZAOSOCIAL")).AsString().trimmed());
}

// Hands the e-mail to the monitor and waits here for a short while instead of using a timer. It
// has its own command and answer files, so it doesn't mix with a send or query going through
// ent.txt.
void TformEmissaoNFE::enviarEmailNFe()
{
    pesquisar();
    status(QStringLiteral("Enviando..."), "blue");
    const QString f = pasta();
    // Removed before the command is delivered, because the wait below looks only for the file's
    // existence and an old one would end it at once.
    MonitorNFe::Apaga(QStringLiteral("SAIEMAIL.TXT"), f);
    MonitorNFe::Grava(QStringLiteral("EMAILprovisorio.txt"),
                      {QStringLiteral("NFe.EnviarEmail(\"%1\",\"%2\",1,\"Envio de NFe\")")
                           .arg(MonitorNFe::ArgumentoLivre(editEmailCliente->text()).remove(QLatin1Char(' ')), MonitorNFe::ArgumentoAspas(DBEdit2->text()))},
                      f);
    MonitorNFe::Entrega(QStringLiteral("EMAILprovisorio.txt"), QStringLiteral("ENTEMAIL.txt"), f);
    // The monitor sends with its own mail settings; its answer tells how it went.
    const bool respondeu = Espera::aguarda([&] { return MonitorNFe::Existe(QStringLiteral("SAIEMAIL.TXT"), f); }, 4000, 500);
    const QStringList resposta = MonitorNFe::Linhas(QStringLiteral("SAIEMAIL.TXT"), f);
    // Failure is reported only when an answer came and its first line doesn't start with "OK". No
    // answer within the wait isn't an error: the message then says the e-mail was handed over, not
    // that it was sent.
    if (respondeu && !resposta.isEmpty() && !resposta.first().startsWith(QLatin1String("OK"))) {
        status(QStringLiteral("E-mail não enviado"), "red");
        Dialogos::MostraAviso(resposta.first());
        return;
    }
    Dialogos::Mensagem(respondeu ? QStringLiteral("Email enviado com sucesso") : QStringLiteral("Email entregue ao monitor para envio"));
    status(respondeu ? QStringLiteral("NF-e enviada som sucesso.") : QStringLiteral("E-mail aguardando o monitor"), "blue");
}

// Tells the monitor the form of issue: "6-SVCAN" at position 5 sends 6. It uses its own scratch
// and entry files, waits for no answer, and blocks for four seconds before writing.
void TformEmissaoNFE::formaEmissaoMudou()
{
    const QString f = pasta();
    MonitorNFe::Apaga(QStringLiteral("PROVISORIOSetFormaEmissao.TXT"), f);
    Espera::dorme(4000);
    MonitorNFe::Grava(QStringLiteral("PROVISORIOSetFormaEmissao.txt"),
                      {QStringLiteral("NFe.SetFormaEmissao(%1)").arg(cbFormaEmissao->currentIndex() + 1)}, f);
    MonitorNFe::Entrega(QStringLiteral("PROVISORIOSetFormaEmissao.txt"), QStringLiteral("ENTSetFormaEmissao.txt"), f);
}

// Shows the answer from a given line, counted from 1: aPartirDe 3 starts at linhas[2], leaving out
// the first two. A shorter answer leaves the memo empty, and the test on i keeps a start below 1
// from reading before the list.
void TformEmissaoNFE::mostraResposta(const QStringList& linhas, int aPartirDe)
{
    memoRetornoSaiTXT->clear();
    QStringList mostradas;
    for (int i = aPartirDe - 1; i < linhas.size(); ++i)
        if (i >= 0) mostradas << TiraAcentosSimbolos(linhas.at(i));
    memoRetornoSaiTXT->setPlainText(mostradas.join(QLatin1Char('\n')));
}

void TformEmissaoNFE::atualizaPendentes()
{
    // Closing and reopening runs the query again, so notes that have just changed state enter or
    // leave the pending list.
    DMNFE->cdsNFCeOffLine->Close();
    DMNFE->cdsNFCeOffLine->Open();
    // An optional callback, tested because it may not be set.
    if (AtualizaPendentes) AtualizaPendentes();
}

void TformEmissaoNFE::notaCancelada()
{
    // The note turns into the cancelled kind and its products' balances are brought up to date.
    const int tipo = PegaParametro(QStringLiteral("ES_NF_CANCELADA")).Inteiro();
    // With ES_NF_CANCELADA at zero or below, neither the note's kind nor the balances are touched.
    if (tipo > 0) {
        // In note mode the stock movement can have an id different from the note's; for a sale the
        // note's own id is the one updated.
        const int mov = m_entrada.origem.modoNota ? m_entrada.origem.idMovimento : idNota();
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET CODTIPONOTA = ? WHERE ID_MOVIMENTO = ?"), {tipo, mov});
        // The products are collected once each, without nulls, and passed in a single call after
        // the kind has changed, so the balances are reworked with the note already in its
        // cancelled kind.
        QList<int> produtos;
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DISTINCT ID_MERCADORIA FROM ENS_ITENSMOVIMENTO WHERE ID_MOVIMENTO = ? AND "
                                                    "ID_MERCADORIA IS NOT NULL"),
                                     {mov});
        while (q.next()) produtos << q.value(0).toInt();
        // The stock module may not be loaded, in which case the kind changes but no balance is
        // reworked.
        if (dmENS) dmENS->ReprocessaMercadorias(produtos);
    }
}

// Gathers what RespostaNFe needs from this dialog: widgets, timer, folder, note id and a way to
// reload the note. Designated initialisers have to follow the order in which the fields are
// declared in Janela.
RespostaNFe::Janela TformEmissaoNFE::janelaResposta()
{
    return {.janela = this, .situacao = lblRespostaServidor, .timer = Timer1, .memo = memoRetornoSaiTXT, .pasta = pasta(), .nota = idNota(),
            .pausa = 4000, .releNota = [this] { pesquisar(); }};
}

QString TformEmissaoNFE::campoNota(const QString& campo) const
{
    return DMNFE->cdsConsultaNFe->Active() ? DMNFE->cdsConsultaNFe->FieldByName(campo).AsString() : QString();
}

// Handles one look at the monitor's answer. The steps run from the most conclusive to the most
// general, and several return early so that the later ones don't act on the same answer; those
// that don't return let the rest run, ending with a reload of the note and of the pending list.
void TformEmissaoNFE::tick()
{
    const QString f = pasta();
    const int nota = idNota();
    // Any answer cycle puts the switch back to delivering.
    lprov->setText(QStringLiteral("Prov=N"));

    // 1-3. The answer, its note status and a rejection of the note.
    Espera::dorme(2000);
    RespostaNFe r(janelaResposta(), editPesquisa->text());
    if (r.presente()) mostraResposta(r.linhas(), 3);
    // The answer is read a second time after a pause, and cStat is taken only then, which gives
    // the monitor time to finish writing the file.
    Espera::dorme(2000);
    r.le();
    const QString cStat = r.cStatNota();
    if (r.presente()) {
        mostraResposta(r.linhas(), 3);
        r.gravaRejeicaoDaNota();
    }

    // 5. Authorised.
    if (r.presente() && cStat == QLatin1String("100")) {
        // An authorised note is recorded in full before the screen changes: status "A", the XML in
        // the database, then the key and path.
        DMNFE->GravaStatus(nota, QStringLiteral("A"));
        const QString a = r.arquivoAutorizado();
        GravaXmlBanco(a, nota);
        DMNFE->GravaChaveArquivo(nota, r.chaveAutorizada(), a, QString());
        status(QStringLiteral("Ultima NF emitida ") + numeroNota(), "blue");
        // Reloaded after the recording, because abreEmail() takes the address from the data set
        // and DBEdit2 must already hold the authorised file's path.
        pesquisar();
        abreEmail();
        Timer1->stop();
        atualizaPendentes();
        return;
    }
    if (r.presente()) {
        // These statuses only inform, and 101 also stores "C"; none of them returns, so the later
        // steps still see the same answer.
        if (cStat == QLatin1String("102")) status(QStringLiteral("102 - Inutilização de número homologado"), "blue");
        if (cStat == QLatin1String("108")) status(QStringLiteral("108 - Serviço Paralisado Momentaneamente (curto prazo)"), "red");
        if (cStat == QLatin1String("109"))
            status(QStringLiteral("109 - Serviço Paralisado sem Previsão, Verifique a possiblidade de entrar em contigencia ou emissão "
                                  "off-line caso seja NFCe"),
                   "red");
        if (cStat == QLatin1String("110")) {
            status(QStringLiteral("110 - Uso Denegado"), "red");
            Dialogos::MostraAviso(QStringLiteral("Verifique: I.E. Suspensa ou I.E. Cancelada ou I.E. Baixada ou I.E. Em Processo de Baixa"));
        }
        if (cStat == QLatin1String("101")) {
            DMNFE->GravaStatus(nota, QStringLiteral("C"));
            status(QStringLiteral("101 - Cancelamento de NF-e homologado"), "blue");
        }
    }

    // 6-7. An NFC-e generated offline: "OK: <path of the XML>" (the key is the file's name).
    const bool nfce = DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("IDENTIFICADOR")).AsString().trimmed() == QLatin1String("65");
    // The answer is examined for a created note only when the model is 65, NFC-e, and it counts
    // only if a key came with it. The initialiser keeps criada in scope for the block alone.
    if (const auto criada = nfce ? r.notaCriada() : std::nullopt; criada && !criada->chave.isEmpty()) {
        r.registra(criada->chave, criada->arquivo, QStringLiteral("S"));
        Espera::dorme(4000);
        // Refreshed after registra(), so the number shown comes from the note as loaded at that
        // point.
        editPesquisa->setText(numeroNota());
        r.imprimeNotaCriada(*criada);
        Espera::dorme(4000);
        // Erased after printing, so the next tick doesn't find the same answer and register and
        // print the note again.
        MonitorNFe::Apaga(RespostaNFe::NomeApaga, f);
        atualizaPendentes();
        return;
    }

    // 8. Shown from its second line.
    if (r.presente()) mostraResposta(r.linhas(), 2);

    // 9. ST without CEST.
    if (r.semCest()) return;

    // 10. A processed batch.
    const QString motivoRetorno = r.motivoRetorno();
    // Four places may carry the success text, and one of them is the status label on the screen.
    // Its wording therefore takes part in the decision and can't be changed as mere display text.
    if (r.presente() && (motivoRetorno == QLatin1String("Autorizado o uso da NF-e") ||
                         lblRespostaServidor->text() == QLatin1String("OK: Autorizado o uso da NF-e") ||
                         r.valor(QStringLiteral("RETORNO"), QStringLiteral("Msg")) == QLatin1String("Autorizado o uso da NF-e") ||
                         motivoRetorno == QLatin1String("Lote processado"))) {
        status(lblRespostaServidor->text(), "blue");
        const QString a = r.arquivoAutorizado();
        r.registra(r.chaveAutorizada(), a, QString());
        // A file still under "Logs" gets status "N", and mostra() keeps the send button enabled
        // for such a path.
        if (a.contains(QLatin1String("Logs"))) DMNFE->GravaStatus(nota, QStringLiteral("N"));
        // Stores the indicator chosen for the recipient, as a combo position, so mostra() can
        // offer it next time. A note without RAZAOSOCIAL has no named client to update, and the
        // e-mail panel is hidden instead.
        if (!DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("RAZAOSOCIAL")).AsString().trimmed().isEmpty())
            dmSYS->Executa(QStringLiteral("UPDATE CLF_CLIFOR SET INDIEDEST = ? WHERE ID_CLIFOR = ?"),
                           {QString::number(cbIndicadorIEdestinatario->currentIndex()),
                            DMNFE->cdsConsultaNFe->FieldByName(QStringLiteral("ID_CLIFOR")).AsInteger()});
        else
            pnlEnviarEmailNFe->hide();
        r.fecha();
    }

    // 11-12. Price rejection; unhandled failure (the last batch is consulted).
    r.rejeicaoPreco();
    r.falhaNaoTratada(numeroNota());

    // 13. The duplicate with another key and the rejections.
    if (r.duplicidade()) {
        // A duplicate ends the tick here, so the rejection and cancellation steps below don't run
        // on it.
        atualizaPendentes();
        return;
    }
    if (r.presente()) {
        r.rejeicaoRetorno();
        // opcoesEmissao() turned the button off for the send; once an answer has been handled, the
        // user can correct the note and send it again.
        btnEnviarNFe2->setEnabled(true);
    }

    // 14. Batch still in process, or unknown to the authority.
    r.loteEmProcessamento(numeroNota());

    // 15-16. Cancellation registered, or already cancelled.
    if (r.cancelamentoRegistrado(campoNota(QStringLiteral("CHAVE")).trimmed())) {
        // Status first, then the note's kind and the product balances. The next test, for a note
        // already cancelled, repeats only the second part.
        DMNFE->GravaStatus(nota, QStringLiteral("C"));
        notaCancelada();
    }
    if (r.jaCancelada(campoNota(QStringLiteral("ARQUIVO_CANCELADO")))) notaCancelada();

    // 17. Correction letter registered.
    r.cartaCorrecao(editCartaCorrecao->text());

    // 18-19.
    if (r.presente()) mostraResposta(MonitorNFe::Linhas(RespostaNFe::Nome, f), 2);
    // The steps above may have changed the stored note, so the key and path on the screen are
    // loaded again before the tick ends.
    pesquisar();
    atualizaPendentes();
}

void TformEmissaoNFE::closeEvent(QCloseEvent* e)
{
    MonitorNFe::Apaga(RespostaApaga, pasta());
    // Both timers repeat, so without this they could fire on a dialog that is already closed and
    // go on handling answers.
    Timer1->stop();
    timerVizualizarDANFE->stop();
    QDialog::closeEvent(e);
}
