/*
 * Tries out a Toledo scale by hand: the settings picked in the radio groups go to Balanca, and the
 * weight read back is shown in large type. The checked id of a group is the item's index, so the
 * order of the items decides what the calls receive. "Capturar" and the timer both read through
 * LeituraTeste, and m_continuo says whether the timer starts again after a reading. LeituraTeste
 * does not open the port, so "Abre Porta" comes first. A static initialiser adds the menu entry
 * that shows the window modally.
 */
#include "sales/formVendaComunicaToledo.h"

#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/devices/Balanca.h"
#include "platform/ui/Dialogos.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A box of radio items, the item at `padrao` chosen; the items are named `nome` + their index.
QButtonGroup* radios(QWidget* dono, QGridLayout* grade, int linha, int coluna, const QString& titulo, const QString& nome,
                     const QStringList& itens, int padrao)
{
    auto* caixa = new QGroupBox(titulo, dono);
    auto* l = new QVBoxLayout(caixa);
    auto* grupo = new QButtonGroup(dono);
    grupo->setObjectName(nome);
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i], caixa);
        r->setObjectName(nome + QString::number(i));
        r->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        // The id is the index, so checkedId() gives 0 for the first item and 2 for COM3 in
        // rgPorta.
        grupo->addButton(r, i);
        l->addWidget(r);
    }
    // `padrao` must be an index of `itens`: button() gives null for an unknown id, and the call on
    // it would crash.
    grupo->button(padrao)->setChecked(true);
    grade->addWidget(caixa, linha, coluna);
    return grupo;
}

QPushButton* botao(QWidget* dono, QLayout* l, const QString& texto, const char* nome)
{
    auto* b = new QPushButton(texto, dono);
    b->setObjectName(QLatin1String(nome));
    // QDialog makes its push buttons auto-default, so without this Enter in a field could press
    // one of them.
    b->setAutoDefault(false);
    l->addWidget(b);
    return b;
}

} // namespace

TformVendaComunicaToledo::TformVendaComunicaToledo(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formVendaComunicaToledo"));
    setWindowTitle(QStringLiteral("Exemplo comunicação c/Balança Toledo"));
    auto* raiz = new QVBoxLayout(this);
    auto* grade = new QGridLayout;
    rgPorta = radios(this, grade, 0, 0, QStringLiteral("Porta:"), QStringLiteral("rgPorta"),
                     {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")}, 0);
    // Item 2, "Par", is chosen at the start. Reordering the list would change both this default
    // and the number AbrePorta receives.
    rgParidade = radios(this, grade, 0, 1, QStringLiteral("Paridade:"), QStringLiteral("rgParidade"),
                        {QStringLiteral("Nenhuma"), QStringLiteral("Ímpar"), QStringLiteral("Par"), QStringLiteral("Espaço")}, 2);
    rgBits = radios(this, grade, 0, 2, QStringLiteral("Bits de Dados:"), QStringLiteral("rgBits"),
                    {QStringLiteral("7 Bits de Dados"), QStringLiteral("8 Bits de Dados")}, 0);
    rgBaud = radios(this, grade, 1, 0, QStringLiteral("Baud Rate:"), QStringLiteral("rgBaud"),
                    {QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("1200"), QStringLiteral("19200")}, 0);
    rgSaida = radios(this, grade, 1, 1, QStringLiteral("Disponibilizar peso:"), QStringLiteral("rgSaida"),
                     {QStringLiteral("Arquivo Texto"), QStringLiteral("Área de Transferência")}, 0);
    rgTipoLeitura = radios(this, grade, 1, 2, QStringLiteral("Tipo de Leitura:"), QStringLiteral("rgTipoLeitura"),
                           {QStringLiteral("P05 / P05A"), QStringLiteral("P05B sem tara"), QStringLiteral("P05B com tara")}, 0);
    raiz->addLayout(grade);

    chkStopBit = new QCheckBox(QStringLiteral("Trabalhar com 1 stop bit"), this);
    chkStopBit->setObjectName(QStringLiteral("chkStopBit"));
    raiz->addWidget(chkStopBit);
    auto* linhaIntervalo = new QHBoxLayout;
    lIntervalo = new QLabel(QStringLiteral("Tempo de leitura do peso no modo contínuo (ms):"), this);
    seIntervalo = new QSpinBox(this);
    seIntervalo->setObjectName(QStringLiteral("seIntervalo"));
    // Zero is kept out because a QTimer with interval 0 fires on every pass of the event loop.
    seIntervalo->setRange(1, 2000);
    seIntervalo->setValue(100);
    linhaIntervalo->addWidget(lIntervalo);
    linhaIntervalo->addWidget(seIntervalo);
    linhaIntervalo->addStretch();
    raiz->addLayout(linhaIntervalo);
    raiz->addWidget(new QLabel(QStringLiteral("Diretório onde será gravado o arquivo PESO.TXT:"), this));
    edtPasta = new QLineEdit(this);
    edtPasta->setObjectName(QStringLiteral("edtPasta"));
    edtPasta->setReadOnly(true);
    raiz->addWidget(edtPasta);

    auto* resultado = new QGroupBox(QStringLiteral("Peso Líquido:"), this);
    auto* lr = new QVBoxLayout(resultado);
    lPeso = new QLabel(resultado);
    lPeso->setObjectName(QStringLiteral("lPeso"));
    QFont grande = lPeso->font();
    grande.setPointSize(28);
    grande.setBold(true);
    lPeso->setFont(grande);
    lPeso->setMinimumHeight(50);
    lTara = new QLabel(QStringLiteral("Tara: "), resultado);
    lTara->setObjectName(QStringLiteral("lTara"));
    lTara->setVisible(false);
    lr->addWidget(lPeso);
    lr->addWidget(lTara);
    raiz->addWidget(resultado);

    auto* botoes = new QHBoxLayout;
    btnAbrir = botao(this, botoes, QStringLiteral("&Abre Porta"), "btnAbrir");
    btnFechar = botao(this, botoes, QStringLiteral("&Fecha Porta"), "btnFechar");
    btnCapturar = botao(this, botoes, QStringLiteral("&Capturar"), "btnCapturar");
    btnContinuo = botao(this, botoes, QStringLiteral("Contínuo"), "btnContinuo");
    btnMinimizar = botao(this, botoes, QStringLiteral("Minimizar"), "btnMinimizar");
    btnSair = botao(this, botoes, QStringLiteral("&Sair"), "btnSair");
    raiz->addLayout(botoes);

    tCapturar = new QTimer(this);
    tCapturar->setObjectName(QStringLiteral("tCapturar"));
    tCapturar->setSingleShot(false);
    connect(tCapturar, &QTimer::timeout, this, &TformVendaComunicaToledo::tCapturarTimer);
    connect(btnAbrir, &QPushButton::clicked, this, &TformVendaComunicaToledo::btnAbrirClick);
    connect(btnFechar, &QPushButton::clicked, this, &TformVendaComunicaToledo::btnFecharClick);
    connect(btnCapturar, &QPushButton::clicked, this, &TformVendaComunicaToledo::btnCapturarClick);
    connect(btnContinuo, &QPushButton::clicked, this, &TformVendaComunicaToledo::btnContinuoClick);
    connect(btnMinimizar, &QPushButton::clicked, this, [this] { hide(); });
    // Stopping the timer keeps a new reading from starting; m_saindo tells a tCapturarTimer call
    // still in progress to close instead of restarting.
    connect(btnSair, &QPushButton::clicked, this, [this] {
        m_saindo = true;
        tCapturar->stop();
        close();
    });
}

void TformVendaComunicaToledo::btnAbrirClick()
{
    if (chkStopBit->isChecked()) Balanca::DeterminaUmStopBit();
    // The port goes as its number, the other settings as plain indexes: COM3, 9600, 8 bits and
    // "Par" give 3, 2, 1 and 2.
    const int r = Balanca::AbrePorta(rgPorta->checkedId() + 1, rgBaud->checkedId(), rgBits->checkedId(), rgParidade->checkedId());
    Dialogos::Mensagem(r == 1 ? QStringLiteral("Porta Aberta com Sucesso!!!") : QStringLiteral("Falha na Abertura da Porta!!!"));
}

void TformVendaComunicaToledo::btnFecharClick()
{
    Dialogos::Mensagem(Balanca::FechaPorta() == 1 ? QStringLiteral("Porta Fechada com Sucesso!!!")
                                                  : QStringLiteral("Falha no Fechamento da Porta!!!"));
}

// Takes one reading with the settings as they stand now, so a change of type or output during
// continuous mode counts from the next reading on.
void TformVendaComunicaToledo::LeituraTeste()
{
    const int tipo = rgTipoLeitura->checkedId();
    const int saida = rgSaida->checkedId();
    // The bytes need a named local, since constData() points into them while Balanca is called.
    const QByteArray pasta = edtPasta->text().toLocal8Bit();
    lTara->setVisible(tipo == 2);
    // Zero-filled, so a text shorter than the buffer still ends where fromLatin1 looks for its
    // terminator.
    char buffer[15] = {};
    QString peso;
    // Type 0 has its own call; types 1 and 2 share the P05B call, where `tipo - 1` gives 0 without
    // tare and 1 with it.
    if (tipo == 0) {
        if (Balanca::PegaPeso(saida, buffer, pasta.constData()) == 1) peso = QString::fromLatin1(buffer);
    } else if (Balanca::PegaPesoP05B(saida, tipo - 1, buffer, pasta.constData()) == 1) {
        // The P05B answer is cut by position: characters 0 to 6 are the weight, 7 is skipped and 8
        // to 13 are the tare, which fits the 15 bytes.
        peso = QString::fromLatin1(buffer, 7).trimmed();
        lTara->setText(QStringLiteral("Tara: ") + QString::fromLatin1(buffer + 8, 6).trimmed() + QLatin1Char(' '));
    }
    // An empty text means a failed call or a blank weight. Returning here leaves the clipboard
    // with its former content.
    if (peso.isEmpty()) {
        lPeso->setText(QStringLiteral("Erro!"));
        return;
    }
    lPeso->setText(peso);
    if (saida == 1) QApplication::clipboard()->setText(peso);
}

void TformVendaComunicaToledo::btnCapturarClick()
{
    // A single reading leaves the timer stopped. Override cursors are stacked in Qt, so the set
    // and restore around the reading must stay paired.
    tCapturar->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    LeituraTeste();
    QApplication::restoreOverrideCursor();
}

void TformVendaComunicaToledo::btnContinuoClick()
{
    // The flag is turned first, and the controls and timer then follow its new value. The interval
    // is read only when the mode starts, which is why its box is locked meanwhile.
    m_continuo = !m_continuo;
    lIntervalo->setEnabled(!m_continuo);
    seIntervalo->setEnabled(!m_continuo);
    btnCapturar->setEnabled(!m_continuo);
    if (m_continuo) {
        tCapturar->setInterval(seIntervalo->value());
        tCapturar->start();
        btnContinuo->setText(QStringLiteral("Parar"));
    } else {
        tCapturar->stop();
        btnContinuo->setText(QStringLiteral("Contínuo..."));
    }
}

void TformVendaComunicaToledo::tCapturarTimer()
{
    // The timer rests during the reading and starts again afterwards, so the interval is a pause
    // between readings: with 100 ms and a reading of 300 ms, one begins about every 400 ms.
    tCapturar->stop();
    LeituraTeste();
    // The flags are tested after the reading because a click handled during it may have changed
    // them. If continuous mode ended meanwhile, the late weight is wiped.
    if (m_continuo) {
        if (m_saindo) close();
        else tCapturar->start();
    } else {
        lPeso->clear();
    }
}

namespace {
// Runs during static initialisation, when only the entry is registered; formPrincipal is read
// later, when the user picks it.
const bool registrado = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Vendas"), QStringLiteral("Exemplo comunicação c/Balança Toledo")}, QString(), QString(),
                             [] {
                                 TformVendaComunicaToledo janela(formPrincipal);
                                 Dialogos::Modal(janela);
                             },
                             {}, {}, QStringLiteral("ExemplocomunicaocBalanaToledo1Click")});
    return true;
}();
} // namespace
