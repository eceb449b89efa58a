/*
 * Builds the vehicle check-list panel of the sale note window and keeps it in step with the note
 * shown there. At start-up the code registers a builder that puts the panel into the check-list
 * page. From then on two signals drive it: a note being shown loads its stored row into the boxes,
 * and a change of the note dataset's state decides what may be edited. The id of the loaded note
 * is the link between loading, enabling, printing and saving. Saving writes the whole panel as one
 * row per note, apart from the note's own save.
 */
#include "sales/formVendaCheckList.h"

#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"
#include "platform/ui/Componentes.h"
#include "sales/ComponentesVenda.h"
#include "sales/GanchosVenda.h"
#include "sales/formVendaCadastro.h"
#include "stock/dmENS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// This order is a contract: loading reads the result by position and saving binds values by
// position, so both SQL column lists must follow it. Adding an item also shifts the fixed
// positions 10 to 13 used for the texts and fuel levels.
const struct {
    const char* coluna;
    const char* rotulo;
} Itens[] = {{"EXTINTOR", "Extintor"},   {"TRIANGULO", "Triângulo"}, {"MANUAL", "Manual"},   {"CHAVE_RESERVA", "Chave reserva"},
             {"TAPETES", "Tapetes"},     {"DOCUMENTOS", "Documentos"}, {"RADIO", "Rádio"},  {"MACACO", "Macaco"},
             {"CHAVE_RODA", "Chave de roda"}, {"ESTEPE", "Estepe"}};

// The constant exists only so that its initializer runs during static initialization and registers
// the builder. A page that belongs to no sale window gets no panel; otherwise the page must
// already have a layout.
const bool ligado = [] {
    DefinePaginaCheckList([](QWidget* pagina) {
        if (TformVendaCadastro* j = JanelaVendaDe(pagina)) pagina->layout()->addWidget(new TpnCheckList(pagina, j));
    });
    return true;
}();

} // namespace

// Pairs of stored code and caption: "3" is stored and "3/4" is shown. Codes must stay one
// character long, because saving keeps only the first.
const QList<QPair<QString, QString>>& NiveisCombustivel()
{
    static const QList<QPair<QString, QString>> niveis{{QStringLiteral("R"), QStringLiteral("Reserva")}, {QStringLiteral("1"), QStringLiteral("1/4")},
                                                       {QStringLiteral("2"), QStringLiteral("1/2")},      {QStringLiteral("3"), QStringLiteral("3/4")},
                                                       {QStringLiteral("C"), QStringLiteral("Cheio")}};
    return niveis;
}

TpnCheckList::TpnCheckList(QWidget* pagina, TformVendaCadastro* janela) : QWidget(pagina), m_janela(janela)
{
    setObjectName(QStringLiteral("pnCheckList"));
    auto* raiz = new QVBoxLayout(this);
    auto* gb = new QGroupBox(QStringLiteral("Itens do veículo"), this);
    auto* g = new QGridLayout(gb);
    int i = 0;
    for (const auto& it : Itens) {
        auto* c = Nomeado(new QCheckBox(QString::fromUtf8(it.rotulo), gb), it.coluna);
        c->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);   // the box is its mark and caption, not the whole column
        // Keyed by column name, which is how loading and saving find each box again.
        itens.insert(QLatin1String(it.coluna), c);
        // Five boxes to a row: item 7 (MACACO) lands in row 1, column 2, counting from zero.
        g->addWidget(c, i / 5, i % 5);
        ++i;
    }
    raiz->addWidget(gb);
    auto* f = new QFormLayout;
    dbmSituacaoVisual = Nomeado(new QPlainTextEdit(this), "dbmSituacaoVisual");
    dbmComentarioCliente = Nomeado(new QPlainTextEdit(this), "dbmComentarioCliente");
    cbCombustivelChegada = Nomeado(new QComboBox(this), "cbCombustivelChegada");
    cbCombustivelSaida = Nomeado(new QComboBox(this), "cbCombustivelSaida");
    for (QPlainTextEdit* m : {dbmSituacaoVisual, dbmComentarioCliente}) m->setMaximumHeight(90);
    for (QComboBox* cb : {cbCombustivelChegada, cbCombustivelSaida}) {
        // The blank entry must stay first: index 0 is what loading falls back to when no level is
        // stored.
        cb->addItem(QString(), QString());
        for (const auto& [codigo, nome] : NiveisCombustivel()) cb->addItem(nome, codigo);
    }
    f->addRow(QStringLiteral("Situação visual"), dbmSituacaoVisual);
    f->addRow(QStringLiteral("Comentário do cliente"), dbmComentarioCliente);
    auto* comb = new QHBoxLayout;
    comb->addWidget(cbCombustivelChegada);
    comb->addWidget(cbCombustivelSaida);
    f->addRow(QStringLiteral("Combustível (chegada / saída)"), comb);
    raiz->addLayout(f);
    btnGravarCkList = Nomeado(new QPushButton(QStringLiteral("&Gravar Check-List"), this), "btnGravarCkList");
    // In a dialog, Enter can press an auto-default button; turning this off keeps Enter from
    // saving the list.
    btnGravarCkList->setAutoDefault(false);
    btnImpressaoCkList = Nomeado(new QPushButton(QStringLiteral("Impressão CkList"), this), "btnImpressaoCkList");
    btnImpressaoCustos = Nomeado(new QPushButton(QStringLiteral("Impressão  Custo Km / Custo H.H"), this), "btnImpressaoCustos");
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnImpressaoCkList);
    botoes->addWidget(btnImpressaoCustos);
    botoes->addStretch();
    botoes->addWidget(btnGravarCkList);
    for (QPushButton* b : {btnImpressaoCkList, btnImpressaoCustos}) b->setAutoDefault(false);
    // Visibility is settled once, here: a print hook installed after the panel is built leaves its
    // button hidden.
    btnImpressaoCkList->setVisible(bool(ganchosVenda().impressaoCheckList));
    btnImpressaoCustos->setVisible(bool(ganchosVenda().impressaoCustos));
    raiz->addLayout(botoes);
    connect(btnGravarCkList, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { grava(); }); });
    connect(btnImpressaoCkList, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (m_idMovimento > 0 && ganchosVenda().impressaoCheckList) ganchosVenda().impressaoCheckList(m_idMovimento);
        });
    });
    connect(btnImpressaoCustos, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            if (m_idMovimento > 0 && ganchosVenda().impressaoCustos) ganchosVenda().impressaoCustos(m_idMovimento);
        });
    });
    // Both signals are needed: this one brings another note, while the dataset's state change
    // covers the same note entering or leaving edit.
    connect(m_janela, &TformVendaCadastro::notaMostrada, this, [this](int id) { mostraNota(id); });
    connect(dmENS->cdsMovimentoSaida, &DataSet::estadoMudou, this, [this] { habilita(); });
    // Covers a note already open when the panel is built, for which no signal may come.
    habilita();
}

void TpnCheckList::mostraNota(int idMovimento)
{
    // Must be set before habilita() runs at the end: that method compares it with the window's
    // note and calls back here when they differ, so a late assignment would make the two call each
    // other endlessly.
    m_idMovimento = idMovimento;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT EXTINTOR, TRIANGULO, MANUAL, CHAVE_RESERVA, TAPETES, DOCUMENTOS, RADIO, MACACO, CHAVE_RODA, "
                                                "ESTEPE, SITUACAO_VISUAL, COMENTARIO_CLIENTE, COMBUSTIVEL_CHEGADA, COMBUSTIVEL_SAIDA "
                                                "FROM ENS_MOVIMENTO_CKLIST WHERE ID_MOVIMENTO = ?"),
                                 {idMovimento});
    // A note without a stored row is normal: every box is then unchecked and the texts and levels
    // are blank.
    const bool tem = q.next();
    int i = 0;
    // Columns 0 to 9 are the ten items; a null column reads as 0 and leaves the box unchecked.
    for (const auto& it : Itens) itens.value(QLatin1String(it.coluna))->setChecked(tem && q.value(i++).toInt() == 1);
    dbmSituacaoVisual->setPlainText(tem ? q.value(10).toString() : QString());
    dbmComentarioCliente->setPlainText(tem ? q.value(11).toString() : QString());
    // findData gives -1 for a code not in the list, and max turns that into 0, the blank entry.
    cbCombustivelChegada->setCurrentIndex(std::max(0, cbCombustivelChegada->findData(tem ? q.value(12).toString().trimmed() : QString())));
    cbCombustivelSaida->setCurrentIndex(std::max(0, cbCombustivelSaida->findData(tem ? q.value(13).toString().trimmed() : QString())));
    habilita();
}

void TpnCheckList::habilita()
{
    const int id = m_janela->nota().idMovimento();
    // The panel still holds another note, so it is loaded first; mostraNota() then comes back here
    // with matching ids and sets the controls.
    if (id != m_idMovimento) return mostraNota(id);
    // Editing needs a saved note (id above 0), because the row is keyed by that id, as well as the
    // note in edit and still open.
    const bool pode = id > 0 && dmENS->cdsMovimentoSaida->emEdicao() && m_janela->nota().aberta();
    // This sweep reaches nested children too, the print buttons included, so their own rule has to
    // be applied after it.
    for (QWidget* w : findChildren<QWidget*>())
        if (w != this) w->setEnabled(pode);
    // The prints read the stored order: any saved one.
    btnImpressaoCkList->setEnabled(id > 0);
    btnImpressaoCustos->setEnabled(id > 0);
}

void TpnCheckList::grava()
{
    // The button's enabled state stands for the editing rule worked out in habilita(), so it is
    // not repeated here.
    if (!btnGravarCkList->isEnabled() || m_idMovimento <= 0) return;
    QVariantList valores;
    for (const auto& it : Itens) valores << (itens.value(QLatin1String(it.coluna))->isChecked() ? 1 : 0);
    // Values follow the placeholders: ten items, two texts, arrival and departure levels, then the
    // note id, fifteen in all. A blank level is saved as an empty string.
    valores << dbmSituacaoVisual->toPlainText() << dbmComentarioCliente->toPlainText() << cbCombustivelChegada->currentData().toString().left(1)
            << cbCombustivelSaida->currentData().toString().left(1) << m_idMovimento;
    Transacao t(dmSYS->SQLConn);
    // MATCHING on the note id updates the note's row when there is one and inserts it otherwise,
    // so saving twice still leaves one row. Every column is overwritten, not just the changed
    // ones.
    dmSYS->Executa(QStringLiteral("UPDATE OR INSERT INTO ENS_MOVIMENTO_CKLIST (EXTINTOR, TRIANGULO, MANUAL, CHAVE_RESERVA, TAPETES, DOCUMENTOS, RADIO, "
                                  "MACACO, CHAVE_RODA, ESTEPE, SITUACAO_VISUAL, COMENTARIO_CLIENTE, COMBUSTIVEL_CHEGADA, COMBUSTIVEL_SAIDA, "
                                  "ID_MOVIMENTO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) MATCHING (ID_MOVIMENTO)"),
                   valores);
    // Reached only when the statement raised no exception; otherwise the commit is skipped.
    t.commit();
}
