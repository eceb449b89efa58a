/*
 * Edits one vehicle of an owner in a dialog, either an existing one or a new one. The constructor
 * loads m_veiculo, fills the lists and shows the values; salvar copies the fields back into
 * m_veiculo, writes it and closes the dialog. carregaListas runs once at opening and again after a
 * register was opened from a "..." button, and it must then keep what the user has already chosen.
 * Models and cities can be typed, so their key is found from the text and not from the current
 * index.
 */
#include "verticals/freight/formTraCadVeiculo.h"

#include "framework/MenuPrincipal.h"
#include "platform/core/Abort.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/freight/CampoData.h"
#include "verticals/freight/DadosFrete.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Frete;

namespace {

// Refills a list and selects `atual`, or the blank entry if that key is gone. Signals are blocked
// so that clearing and refilling do not run the change handlers; the caller therefore has to
// refresh whatever depends on the choice, as carregaListas does with the brand and state labels.
void preencheVeiculo(QComboBox* c, const QList<ItemLista>& itens, int atual)
{
    c->blockSignals(true);
    c->clear();
    c->addItem(QString(), 0);
    for (const ItemLista& i : itens) c->addItem(i.nome, i.id);
    const int k = c->findData(atual);
    c->setCurrentIndex(k >= 0 ? k : 0);
    c->blockSignals(false);
}

// A long list (models, cities) typed into: the completer finds the item by its beginning.
QComboBox* listaJanelaVeiculo(QWidget* pai, const char* nome, bool digitavel = false)
{
    auto* c = Nomeado(new QComboBox(pai), nome);
    if (digitavel) {
        // This comes first because a list that is not editable has no completer, and the calls
        // below would use a null pointer.
        c->setEditable(true);
        // Typed text must not become a new entry, since it would have no key behind it.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->completer()->setCompletionMode(QCompleter::PopupCompletion);
        c->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    }
    return c;
}

// The small button beside a list that opens the list's register in the main window.
QPushButton* botaoRegistroVeiculo(QWidget* pai, const char* nome, const QString& dica)
{
    auto* b = Nomeado(new QPushButton(QStringLiteral("..."), pai), nome);
    b->setAutoDefault(false);
    // Keeps these buttons out of the focus order, so moving on from a list goes straight to the
    // next field.
    b->setFocusPolicy(Qt::NoFocus);
    b->setMaximumWidth(28);
    b->setToolTip(dica);
    return b;
}

// The item typed or chosen in an editable list: its key, 0 when the text names none.
int escolhidoVeiculo(const QComboBox* c)
{
    // Compares the whole text without regard to case. The current index is not used because typing
    // does not necessarily move it, and it could still name the previous item. Blank text matches
    // the blank entry, whose key is also 0.
    const int k = c->findText(c->currentText(), Qt::MatchFixedString);
    return k >= 0 ? c->itemData(k).toInt() : 0;
}

} // namespace

TformTraCadVeiculo::TformTraCadVeiculo(QWidget* owner, int idProprietario, int codVeiculo) : QDialog(owner)
{
    setObjectName(QStringLiteral("formTraCadVeiculo"));
    setWindowTitle(QStringLiteral("Cadastro do veículo"));
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    cbCategoria = listaJanelaVeiculo(this, "cbCategoria");
    cbModelo = listaJanelaVeiculo(this, "cbModelo", true);
    lblMarca = Nomeado(new QLabel(this), "lblMarca");
    lblMarca->setFrameShape(QFrame::StyledPanel);
    edtDtAdesao = NovoCampoData(this, "edtDtAdesao");
    edtDtSaida = NovoCampoData(this, "edtDtSaida");
    edtPlaca = Nomeado(new QLineEdit(this), "edtPlaca");
    // The mask turns letters to upper case and supplies the hyphen by itself: a stored "ABC1234"
    // shows as "ABC-1234". salvar takes the hyphen out again.
    edtPlaca->setInputMask(QStringLiteral(">NNN-0000;_"));
    edtPlaca->setMaximumWidth(110);
    cbCor = listaJanelaVeiculo(this, "cbCor");
    edtAnoModelo = Nomeado(new QLineEdit(this), "edtAnoModelo");
    edtAnoFabricacao = Nomeado(new QLineEdit(this), "edtAnoFabricacao");
    for (QLineEdit* e : {edtAnoModelo, edtAnoFabricacao}) {
        e->setInputMask(QStringLiteral("0000;"));
        e->setMaximumWidth(70);
    }
    cbCidade = listaJanelaVeiculo(this, "cbCidade", true);
    lblEstado = Nomeado(new QLabel(this), "lblEstado");
    lblEstado->setFrameShape(QFrame::StyledPanel);
    lblEstado->setMinimumWidth(30);
    edtRenavam = Nomeado(new QLineEdit(this), "edtRenavam");
    edtRenavam->setMaxLength(15);
    edtChassi = Nomeado(new QLineEdit(this), "edtChassi");
    edtChassi->setMaxLength(20);
    lblCarreta = Nomeado(new QLabel(QStringLiteral("Carreta"), this), "lblCarreta");
    cbCarreta = listaJanelaVeiculo(this, "cbCarreta");
    edtRntrc = Nomeado(new QLineEdit(this), "edtRntrc");
    // The upper limit of nine digits fits in an int, so the conversion in salvar cannot overflow.
    edtRntrc->setValidator(new QIntValidator(0, 999999999, edtRntrc));
    btnCategoria = botaoRegistroVeiculo(this, "btnCategoria", QStringLiteral("Cadastro de Categoria de Veículo"));
    btnCor = botaoRegistroVeiculo(this, "btnCor", QStringLiteral("Cadastro de Cores"));
    btnModelo = botaoRegistroVeiculo(this, "btnModelo", QStringLiteral("Cadastro de Modelos"));
    btnCidade = botaoRegistroVeiculo(this, "btnCidade", QStringLiteral("Cadastro de Cidades"));

    int l = 0;
    // Lays one row: label, field, and optionally a register button and a label beside it. It
    // creates a label it does not keep, which is why the trailer row below is added by hand:
    // lblCarreta has to be reachable for disabling.
    auto linha = [&](const QString& rotulo, QWidget* w, QWidget* botao = nullptr, QWidget* extra = nullptr) {
        g->addWidget(new QLabel(rotulo, this), l, 0);
        g->addWidget(w, l, 1);
        if (botao) g->addWidget(botao, l, 2);
        if (extra) g->addWidget(extra, l, 3);
        ++l;
    };
    linha(QStringLiteral("Categoria"), cbCategoria, btnCategoria);
    linha(QStringLiteral("Modelo"), cbModelo, btnModelo, lblMarca);
    linha(QStringLiteral("Dt.Adesão"), edtDtAdesao);
    linha(QStringLiteral("Dt.Saída"), edtDtSaida);
    linha(QStringLiteral("Placa"), edtPlaca);
    linha(QStringLiteral("Cor"), cbCor, btnCor);
    linha(QStringLiteral("Ano Modelo"), edtAnoModelo);
    linha(QStringLiteral("Ano Fabricação"), edtAnoFabricacao);
    linha(QStringLiteral("Cidade Emplacamento"), cbCidade, btnCidade, lblEstado);
    linha(QStringLiteral("Renavam"), edtRenavam);
    linha(QStringLiteral("Chassi"), edtChassi);
    g->addWidget(lblCarreta, l, 0);
    g->addWidget(cbCarreta, l++, 1);
    linha(QStringLiteral("CRNTRC"), edtRntrc);
    g->setColumnStretch(1, 1);
    v->addLayout(g);
    auto* b = new QHBoxLayout;
    btnSalvar = Nomeado(new QPushButton(QStringLiteral("&Salvar"), this), "btnSalvar");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "btnCancelar");
    for (QPushButton* p : {btnSalvar, btnCancelar}) p->setAutoDefault(false);
    b->addStretch();
    b->addWidget(btnSalvar);
    b->addWidget(btnCancelar);
    v->addLayout(b);
    EnterComoTab(this);
    edtDtSaida->installEventFilter(this);

    // Lists come before habilitaCarreta, which reads the category selected in them. For a new
    // vehicle only the owner is set beforehand, and carregaListas needs it to find the owner's
    // trailers.
    ExecutaAcao([this, idProprietario, codVeiculo] {
        if (codVeiculo > 0) m_veiculo = LeVeiculo(codVeiculo);
        else m_veiculo.idProprietario = idProprietario;
        carregaListas();
        const VeiculoTransporte& x = m_veiculo;
        MostraData(edtDtAdesao, x.dtAdesao);
        MostraData(edtDtSaida, x.dtSaida);
        edtPlaca->setText(x.placa);
        // Zero stands for "not given" and is shown as an empty field; salvar turns the empty field
        // back into 0. The same holds for the manufacturing year and edtRntrc.
        edtAnoModelo->setText(x.anoModelo > 0 ? QString::number(x.anoModelo) : QString());
        edtAnoFabricacao->setText(x.anoFabricacao > 0 ? QString::number(x.anoFabricacao) : QString());
        edtRenavam->setText(x.renavam);
        edtChassi->setText(x.chassi);
        edtRntrc->setText(x.rntrc > 0 ? QString::number(x.rntrc) : QString());
        habilitaCarreta();
    });
    cbCategoria->setFocus();

    connect(cbCategoria, &QComboBox::currentIndexChanged, this, [this] { habilitaCarreta(); });
    // Listens to the text and not the index, so the brand follows the typing and empties or
    // changes as soon as the text names another model or none. The city's state works alike.
    connect(cbModelo, &QComboBox::currentTextChanged, this, [this] { lblMarca->setText(MarcaDoModelo(escolhidoVeiculo(cbModelo))); });
    connect(cbCidade, &QComboBox::currentTextChanged, this, [this] { lblEstado->setText(EstadoDaCidade(escolhidoVeiculo(cbCidade))); });
    // Each button runs a main menu action by its name. These strings must match the names
    // MenuPrincipal knows. The lists are read again when the call returns, so that a newly added
    // entry can be chosen.
    for (auto [botao, acao] : {std::pair{btnCategoria, "Categoria4Click"}, std::pair{btnCor, "Cor3Click"},
                               std::pair{btnModelo, "ModelodeVeculo2Click"}, std::pair{btnCidade, "actCadCidadeExecute"}}) {
        const QString nome = QString::fromLatin1(acao);
        connect(botao, &QPushButton::clicked, this, [this, nome] {
            ExecutaAcao([this, nome] {
                MenuPrincipal::Executa(nome);
                carregaListas();
            });
        });
    }
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { salvar(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// The lists read again (after a register was opened), each keeping its choice.
void TformTraCadVeiculo::carregaListas()
{
    // Taken once, before the first list is filled. On the first run all lists are empty and the
    // keys come from m_veiculo; later each list holds at least its blank entry and the choice on
    // screen counts. Asked per list after filling began, a mixed state could be mistaken for a
    // reload.
    const bool lido = cbCategoria->count() > 0;
    auto atual = [lido](QComboBox* c, int guardado) { return lido ? (c->isEditable() ? escolhidoVeiculo(c) : c->currentData().toInt()) : guardado; };
    const VeiculoTransporte& x = m_veiculo;
    preencheVeiculo(cbCategoria, CategoriasVeiculo(), atual(cbCategoria, x.codCategoria));
    preencheVeiculo(cbModelo, ModelosVeiculo(), atual(cbModelo, x.codModelo));
    preencheVeiculo(cbCor, CoresVeiculo(), atual(cbCor, x.codCor));
    preencheVeiculo(cbCidade, CidadesVeiculo(), atual(cbCidade, x.codCidade));
    // The vehicle's own code is passed as the one to leave out, so it is not offered as its own
    // trailer.
    preencheVeiculo(cbCarreta, CarretasDoProprietario(x.idProprietario, x.codVeiculo), atual(cbCarreta, x.codVinculado));
    lblMarca->setText(MarcaDoModelo(escolhidoVeiculo(cbModelo)));
    lblEstado->setText(EstadoDaCidade(escolhidoVeiculo(cbCidade)));
}

// A trailer pulls no other trailer.
void TformTraCadVeiculo::habilitaCarreta()
{
    const bool carreta = Carreta(cbCategoria->currentData().toInt());
    lblCarreta->setEnabled(!carreta);
    cbCarreta->setEnabled(!carreta);
}

// Copies every field into m_veiculo and writes it whole. The owner is not touched, as it was set
// when the dialog opened.
void TformTraCadVeiculo::salvar()
{
    VeiculoTransporte& x = m_veiculo;
    x.codCategoria = cbCategoria->currentData().toInt();
    x.codModelo = escolhidoVeiculo(cbModelo);
    x.codCor = cbCor->currentData().toInt();
    x.codCidade = escolhidoVeiculo(cbCidade);
    x.codVinculado = cbCarreta->currentData().toInt();
    // An empty plate still reads as "-" because the mask's separator is part of the text; removing
    // it leaves an empty string.
    x.placa = edtPlaca->text().remove(QLatin1Char('-')).remove(QLatin1Char('_')).trimmed();
    x.anoModelo = edtAnoModelo->text().trimmed().toInt();
    x.anoFabricacao = edtAnoFabricacao->text().trimmed().toInt();
    x.dtAdesao = LeData(edtDtAdesao);
    x.dtSaida = LeData(edtDtSaida);
    x.renavam = edtRenavam->text().trimmed();
    x.chassi = edtChassi->text().trimmed();
    x.rntrc = edtRntrc->text().trimmed().toInt();
    // Both codes are assigned only if the write returns, and accept() follows it. If it throws,
    // the dialog stays open with the entries, and a new vehicle keeps code 0.
    m_gravado = x.codVeiculo = GravaVeiculo(x);
    accept();
}

// A blank or Backspace in the exit date clears it.
bool TformTraCadVeiculo::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtDtSaida && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Space || k == Qt::Key_Backspace) {
            edtDtSaida->clear();
            // Swallows the key, so the field does not also process it after being cleared. Other
            // keys and events go on to QDialog.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
