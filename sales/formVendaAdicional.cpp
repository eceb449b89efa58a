/*
 * Edits a copy of a goods line's vehicle data and hands it back for saving only when the user
 * confirms. Leaving the plate field lists the earlier sales of that plate, and leaving the city
 * box turns the typed text into a city code. The city rests on two members kept in step: the code,
 * and the text it was last resolved for, which decides whether a new search is needed. At program
 * start the dialog is installed as the sale note's hook for additional data.
 */
#include "sales/formVendaAdicional.h"

#include "platform/ui/Dialogos.h"
#include "sales/BuscaPlaca.h"
#include "sales/GanchosVenda.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The constant exists so that its initialiser runs before main and installs the hook, with no call
// needed from elsewhere.
const bool ligadoAdicional = [] {
    DefineDadosAdicionaisLinha(DadosAdicionaisItemNota);
    return true;
}();

} // namespace

TformVendaAdicional::TformVendaAdicional(QWidget* owner, const DadosVeiculoItem& dados, int item)
    : QDialog(owner), m_dados(dados), m_item(item), m_codCidade(dados.codCidade)
{
    setObjectName(QStringLiteral("formVendaAdicional"));
    setWindowTitle(QStringLiteral("Dados Adicionais"));
    resize(640, 360);
    auto* raiz = new QVBoxLayout(this);
    auto* campos = new QFormLayout;
    dbePlaca = new QLineEdit(dados.placa, this);
    dbePlaca->setObjectName(QStringLiteral("dbePlaca"));
    // Eight characters are the longest form the validator accepts: three letters, the hyphen and
    // four more, as in ABC-1234.
    dbePlaca->setMaxLength(8);
    // Three letters and four characters (the hyphen optional), kept in capitals.
    dbePlaca->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]{0,3}-?[0-9A-Za-z]{0,4}")), dbePlaca));
    dbeRenavam = new QLineEdit(dados.renavam, this);
    dbeRenavam->setObjectName(QStringLiteral("dbeRenavam"));
    dbeRenavam->setMaxLength(11);
    eCid = new QComboBox(this);
    eCid->setObjectName(QStringLiteral("eCid"));
    eCid->setEditable(true);
    // Without NoInsert, Enter would add the typed text to the list as an entry with no city code
    // behind it.
    eCid->setInsertPolicy(QComboBox::NoInsert);
    eCid->setMinimumWidth(300);
    if (dados.codCidade > 0) eCid->setEditText(dados.cidade);
    eCid->installEventFilter(this);
    campos->addRow(QStringLiteral("Placa"), dbePlaca);
    campos->addRow(QStringLiteral("RENAVAM"), dbeRenavam);
    campos->addRow(QStringLiteral("Cidade"), eCid);
    raiz->addLayout(campos);
    gbPlaca = new QGroupBox(QStringLiteral(" Placa vendida "), this);
    gbPlaca->setObjectName(QStringLiteral("gbPlaca"));
    auto* gl = new QVBoxLayout(gbPlaca);
    dbgPlaca = new QTableWidget(0, 7, gbPlaca);
    dbgPlaca->setObjectName(QStringLiteral("dbgPlaca"));
    dbgPlaca->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("Dt.Emissão"), QStringLiteral("Vl.Mercadorias"),
                                         QStringLiteral("Vl.Nota"), QStringLiteral("Cliente"), QStringLiteral("Placa"), QStringLiteral("Renavan")});
    dbgPlaca->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid takes no focus, so Enter, which moves to the next field, never stops in it.
    dbgPlaca->setFocusPolicy(Qt::NoFocus);
    dbgPlaca->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dbgPlaca->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Stretch);
    gl->addWidget(dbgPlaca);
    raiz->addWidget(gbPlaca, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("Confirma"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancela"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    raiz->addLayout(botoes);
    dbePlaca->installEventFilter(this);
    connect(dbePlaca, &QLineEdit::textEdited, dbePlaca, [this](const QString& t) {
        // setText sends the cursor to the end, so its position is saved and restored; otherwise a
        // correction in the middle of the plate would jump. setText does not emit textEdited, so
        // the handler does not call itself.
        const int pos = dbePlaca->cursorPosition();
        dbePlaca->setText(t.toUpper());
        dbePlaca->setCursorPosition(pos);
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TformVendaAdicional::confirma);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Emitted for a choice by the user, not for setCurrentIndex. Recording the text with the code
    // makes the next cidadeDigitada return early, which keeps the chosen city even when its name
    // is contained in others.
    connect(eCid, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        m_codCidade = eCid->itemData(i).toInt();
        m_textoCidade = eCid->currentText();
    });
    dbePlaca->setFocus();
}

// Runs each time the plate field loses focus and rebuilds the grid from nothing, so no rows of a
// previous plate remain. The line being edited is left out through m_item, or it would report
// itself as an earlier sale. A match only warns; the plate can still be confirmed.
void TformVendaAdicional::placaDigitada()
{
    const QList<VendaDaPlaca> vendas = VendasDaPlaca(dbePlaca->text(), OrdemVendasDaPlaca::MaisAntigasPrimeiro, m_item);
    dbgPlaca->setRowCount(0);
    for (const VendaDaPlaca& v : vendas) {
        const int l = dbgPlaca->rowCount();
        dbgPlaca->insertRow(l);
        const QStringList textos{v.numero, v.emissao.toString(QStringLiteral("dd/MM/yyyy")), v.mercadorias.formatado(2), v.valorNota.formatado(2),
                                 v.cliente, v.placa, v.renavam};
        for (int c = 0; c < textos.size(); ++c) dbgPlaca->setItem(l, c, new QTableWidgetItem(textos[c]));
    }
    if (!vendas.isEmpty()) Dialogos::MostraAviso(QStringLiteral("Placa já solicitada em outra venda, veja o resulta logo abaixo."));
}

// The city typed: one city containing the text is taken; with several, the list offers them.
void TformVendaAdicional::cidadeDigitada()
{
    const QString texto = eCid->currentText().trimmed();
    // Unchanged text means the code is already settled, so there is no second search and no
    // repeated message.
    if (texto == m_textoCidade) return;
    m_textoCidade = texto;
    if (texto.isEmpty()) {
        m_codCidade = 0;
        return;
    }
    const QList<CidadeEncontrada> cidades = CidadesComONome(texto);
    eCid->clear();
    for (const CidadeEncontrada& c : cidades) eCid->addItem(c.nome, c.codCidade);
    if (cidades.size() == 1) {
        eCid->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the code and the text have to be set here.
        // The full name replaces the fragment typed, and the next check compares against it.
        m_codCidade = cidades.first().codCidade;
        m_textoCidade = cidades.first().nome;
    } else if (cidades.isEmpty()) {
        eCid->setEditText(texto);
        Dialogos::MostraAviso(QStringLiteral("Cidade não encontrada!"));
        eCid->setFocus();
    } else {
        // The first item added to an emptied box becomes current and overwrites the edit text, so
        // what the user typed is put back before the list opens.
        eCid->setEditText(texto);
        eCid->setFocus();
        eCid->showPopup();
    }
}

// The city is resolved first because the box may hold text that has not been looked up yet. The
// plate is stored without its hyphen and in capitals, so "abc-1234" becomes "ABC1234". An emptied
// city box gives code 0, and the city name is kept only along with a code above 0.
void TformVendaAdicional::confirma()
{
    cidadeDigitada();
    m_dados.placa = dbePlaca->text().remove(QLatin1Char('-')).trimmed().toUpper();
    m_dados.renavam = dbeRenavam->text().trimmed();
    m_dados.codCidade = eCid->currentText().trimmed().isEmpty() ? 0 : m_codCidade;
    m_dados.cidade = m_dados.codCidade > 0 ? eCid->currentText().trimmed() : QString();
    accept();
}

bool TformVendaAdicional::eventFilter(QObject* o, QEvent* e)
{
    if (o == dbePlaca && e->type() == QEvent::FocusOut) placaDigitada();
    if (o == eCid && e->type() == QEvent::FocusIn) m_textoCidade = eCid->currentText().trimmed();
    // Opening the drop-down also takes the focus from the box. Without the visibility test that
    // would count as leaving the field and start a search while the user is still choosing.
    if (o == eCid && e->type() == QEvent::FocusOut && !eCid->view()->isVisible()) cidadeDigitada();
    return QDialog::eventFilter(o, e);
}

// Enter moves on to the next field.
void TformVendaAdicional::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !BitBtn1->hasFocus() && !BitBtn2->hasFocus()) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The line's own id goes to the dialog so that it is left out of the plate search. Cancelling
// writes nothing.
void DadosAdicionaisItemNota(int idMovimento, int idItem)
{
    TformVendaAdicional janela(nullptr, DadosVeiculoDoItem(idMovimento, idItem), idItem);
    if (Dialogos::Modal(janela) == QDialog::Accepted) GravaDadosVeiculoItem(idMovimento, idItem, janela.dados());
}
