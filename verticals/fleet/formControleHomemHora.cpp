/*
 * Runs the dialog in which the hours an employee worked on a service order are entered, corrected,
 * deleted, listed and printed. The entry panel has two modes kept in m_id: 0 while a new record is
 * typed, otherwise the id of the record being edited. novo() and carrega() switch between them,
 * and salva() hands the panel's contents to GravaHomemHora, which can refuse them with a Recusa.
 * atualiza() fills the list from the filter dates and from the employee chosen in the entry panel,
 * so that combo box is both a field and a filter.
 */
#include "verticals/fleet/formControleHomemHora.h"

#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/fleet/ComponentesFrota.h"
#include "verticals/fleet/Frota.h"
#include "verticals/fleet/ListasOficina.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Frota;
using namespace ComponentesFrota;

namespace {

// The rest of the form relies on the index, not the text: 0 is NÃO and 1 is SIM. novo() resets to
// 0, and carrega() and salva() translate between the index and a bool, so the two items must keep
// this order.
QComboBox* simNao(QWidget* pai, const char* nome)
{
    auto* c = Nomeado(new QComboBox(pai), nome);
    c->addItems({QStringLiteral("NÃO"), QStringLiteral("SIM")});
    return c;
}

} // namespace

TformControleHomemHora::TformControleHomemHora(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formControleHomemHora"));
    setWindowTitle(QStringLiteral("Controle Homem Hora"));
    auto* v = new QVBoxLayout(this);
    auto* painel = new QGroupBox(QStringLiteral("Controle Pessoal"), this);
    auto* g = new QGridLayout(painel);
    cbColaborador = Nomeado(new QComboBox(painel), "cbColaborador");
    cbOS = Nomeado(new QComboBox(painel), "cbOS");
    dtData = Data(painel, "dtData");
    edtHrInicial1 = Hora(painel, "edtHrInicial1");
    edtHrFinal1 = Hora(painel, "edtHrFinal1");
    edtHrInicial2 = Hora(painel, "edtHrInicial2");
    edtHrFinal2 = Hora(painel, "edtHrFinal2");
    cbAlmoco = simNao(painel, "cbAlmoco");
    cbJantar = simNao(painel, "cbJantar");
    cbHosp = simNao(painel, "cbHosp");
    edtVlAlmoco = Nomeado(new QLineEdit(painel), "edtVlAlmoco");
    edtVlJantar = Nomeado(new QLineEdit(painel), "edtVlJantar");
    edtVlHosp = Nomeado(new QLineEdit(painel), "edtVlHosp");
    int linha = 0;
    // linha is captured by reference, so each ++linha below moves the fields that follow one row
    // down. The label goes to coluna and the field to the column after it, hence the steps of two:
    // a call with 4 puts the label in column 4 and the field in column 5.
    auto campo = [&](const QString& rotulo, QWidget* w, int coluna) {
        auto* l = new QLabel(rotulo, painel);
        l->setBuddy(w);
        g->addWidget(l, linha, coluna);
        g->addWidget(w, linha, coluna + 1);
    };
    campo(QStringLiteral("Colaborador"), cbColaborador, 0);
    campo(QStringLiteral("OS"), cbOS, 2);
    campo(QStringLiteral("Data"), dtData, 4);
    ++linha;
    campo(QStringLiteral("Hr.Inicial 1"), edtHrInicial1, 0);
    campo(QStringLiteral("Hr.Final 1"), edtHrFinal1, 2);
    ++linha;
    campo(QStringLiteral("Hr.Inicial 2"), edtHrInicial2, 0);
    campo(QStringLiteral("Hr.Final 2"), edtHrFinal2, 2);
    ++linha;
    campo(QStringLiteral("Almoço?"), cbAlmoco, 0);
    campo(QStringLiteral("Jantar?"), cbJantar, 2);
    campo(QStringLiteral("Hosp?"), cbHosp, 4);
    ++linha;
    campo(QStringLiteral("Vl.Almoço"), edtVlAlmoco, 0);
    campo(QStringLiteral("Vl.Jantar"), edtVlJantar, 2);
    campo(QStringLiteral("Vl.Hosp."), edtVlHosp, 4);
    ++linha;
    auto* b = new QHBoxLayout;
    btnSalvar = Botao(painel, "btnSalvar", QStringLiteral("&Salvar"));
    btnCancelar = Botao(painel, "btnCancelar", QStringLiteral("&Cancelar"));
    btnImprimir = Botao(painel, "btnImprimir", QStringLiteral("Imprimir"));
    b->addStretch();
    for (QPushButton* x : {btnSalvar, btnCancelar, btnImprimir}) b->addWidget(x);
    // Spans the six columns (0 to 5) taken up by three pairs of label and field.
    g->addLayout(b, linha, 0, 1, 6);
    v->addWidget(painel);

    auto* filtro = new QGroupBox(QStringLiteral("Data Filtro"), this);
    auto* hf = new QHBoxLayout(filtro);
    dtFiltroInicial = Data(filtro, "dtFiltroInicial");
    dtFiltroFinal = Data(filtro, "dtFiltroFinal");
    btnFiltrar = Botao(filtro, "btnFiltrar", QStringLiteral("Filtrar"));
    hf->addWidget(new QLabel(QStringLiteral("Dt.Inicial:"), filtro));
    hf->addWidget(dtFiltroInicial);
    hf->addWidget(new QLabel(QStringLiteral("Dt.Final:"), filtro));
    hf->addWidget(dtFiltroFinal);
    hf->addWidget(btnFiltrar);
    hf->addStretch();
    v->addWidget(filtro);
    dbgHomemHora = Grade(this, "dbgHomemHora",
                         {QStringLiteral("Data"), QStringLiteral("Colaborador"), QStringLiteral("Hr.Início1"), QStringLiteral("Hr.Final1"),
                          QStringLiteral("Hr.Início2"), QStringLiteral("Hr.Final2"), QStringLiteral("Tt.Horas"), QStringLiteral("Vl.Almoço"),
                          QStringLiteral("Vl.Janta"), QStringLiteral("Vl.Hospedagem"), QStringLiteral("OS")});
    dbgHomemHora->setSortingEnabled(true);
    v->addWidget(dbgHomemHora, 1);
    auto* totais = new QGroupBox(QStringLiteral("Totais"), this);
    auto* ht = new QHBoxLayout(totais);
    // Each entry holds the address of a member pointer, so the loop can create a box and store it
    // in its member in one go. nomes is read in step with this table through i, so a new total
    // needs an entry at the same position in both.
    const std::pair<QLineEdit**, const char*> caixas[] = {{&edtTtHoras, "Tt.Horas:"}, {&edtTtAlmoco, "Tt.Almoço:"}, {&edtTtJanta, "Tt.Janta:"},
                                                          {&edtTtHosp, "Tt.Hosp:"},   {&edtTtGeral, "Tt.Geral:"},   {&edtCustoHH, "Custo H/H:"}};
    const char* nomes[] = {"edtTtHoras", "edtTtAlmoco", "edtTtJanta", "edtTtHosp", "edtTtGeral", "edtCustoHH"};
    int i = 0;
    for (const auto& [caixa, rotulo] : caixas) {
        *caixa = Nomeado(new QLineEdit(QStringLiteral("0"), totais), nomes[i++]);
        (*caixa)->setReadOnly(true);
        auto* l = new QLabel(QString::fromUtf8(rotulo), totais);
        l->setBuddy(*caixa);
        ht->addWidget(l);
        ht->addWidget(*caixa);
    }
    v->addWidget(totais);
    gbReparo = Nomeado(new QGroupBox(this), "gbReparo");
    auto* hr = new QHBoxLayout(gbReparo);
    dbgReparo = Grade(gbReparo, "dbgReparo", {QStringLiteral("Total"), QStringLiteral("Decimal")});
    dbgReparo->setMaximumHeight(110);
    btnCorrigeVazios = Botao(gbReparo, "btnCorrigeVazios", QStringLiteral("1º - Corrigi Campos Vazios"));
    btnCorrigeTotal = Botao(gbReparo, "btnCorrigeTotal", QStringLiteral("2º - Corrigir Total Horas"));
    hr->addWidget(dbgReparo, 1);
    hr->addWidget(btnCorrigeVazios);
    hr->addWidget(btnCorrigeTotal);
    v->addWidget(gbReparo);
    // Only for the maker's support login, recognised by its profile as the status bar shows it.
    gbReparo->setVisible(sessao().PerfilUsuario.trimmed() == QLatin1String("CV"));
    // The captions number the two repairs in the order they are to be run: empty fields first,
    // then the totals. Each one reads the stored totals back afterwards, so that its effect shows
    // at once.
    connect(btnCorrigeVazios, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            CorrigeCamposVazios();
            mostraReparo();
        });
    });
    connect(btnCorrigeTotal, &QPushButton::clicked, this, [this] {
        ExecutaAcao([this] {
            CorrigeTotalHoras();
            mostraReparo();
        });
    });

    // Refilling cbOS would lose the chosen order, so its id is kept and chosen again afterwards.
    // novo() leaves the order alone, which is how it carries over into the new record.
    Acao(dbgHomemHora, "acNovo", QStringLiteral("Novo lançamento"), [this] {
        const int os = cbOS->currentData().toInt();
        ListasOficina::OrdensAbertas(cbOS);
        Escolhe(cbOS, os);
        novo();
        atualiza(false);
    });
    Acao(dbgHomemHora, "acAlterar", QStringLiteral("Alterar"), [this] { carrega(ChaveAtual(dbgHomemHora)); });
    Acao(dbgHomemHora, "acDeletar", QStringLiteral("Deletar"), [this] {
        const int id = ChaveAtual(dbgHomemHora);
        // Without a current row there is no positive key, and the question is not even asked
        // because || stops at the first true operand.
        if (id <= 0 || !Dialogos::Confirma(QStringLiteral("Deseja excluir o dado selecionado?"))) return;
        ExcluiHomemHora(id);
        atualiza(false);
        Dialogos::Mensagem(QStringLiteral("Registro deletado com sucesso."));
    });
    connect(dbgHomemHora, &QTableWidget::cellDoubleClicked, this, [this] {
        ExecutaAcao([this] {
            // A double click opens a row only from insertion mode; while a record is being edited
            // it is ignored. From insertion mode the typed values would be overwritten, hence the
            // question. The Alterar action loads the row without asking.
            if (m_id > 0) return;
            if (!Dialogos::Confirma(QStringLiteral("Estamos em modo de inserção de dados, deseja abandonar os dados inseridos e editar os dados selecionados?")))
                return;
            carrega(ChaveAtual(dbgHomemHora));
        });
    });
    // activated is emitted only for a choice made by the user, so filling the combo box or setting
    // it from carrega() does not reload the list.
    connect(cbColaborador, &QComboBox::activated, this, [this] { ExecutaAcao([this] { atualiza(true); }); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { salva(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { novo(); });
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { atualiza(true); }); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { imprime(); }); });
    EnterComoTab(this);
    resize(1000, 640);
    // The order matters: atualiza() reads the filter dates and the employee combo box, so both are
    // prepared before it runs.
    ExecutaAcao([this] {
        const QDate hoje = QDate::currentDate();   // the filter starts on the workstation's day
        dtFiltroInicial->setDate(hoje);
        dtFiltroFinal->setDate(hoje);
        ListasOficina::Funcionarios(cbColaborador);
        ListasOficina::OrdensAbertas(cbOS);
        novo();
        atualiza(true);
        // The dialog is not on screen yet while it is being constructed, so isVisible() would be
        // false in either case. isHidden() tells whether the group itself was hidden above.
        if (!gbReparo->isHidden()) mostraReparo();
    });
}

// Shows each stored total as a time beside its decimal value, so that the two can be compared row
// by row.
void TformControleHomemHora::mostraReparo()
{
    const QList<TotalGravado> linhas = TotaisGravados();
    dbgReparo->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i)
        Linha(dbgReparo, i, {TextoHora(linhas[i].total), Horas2(linhas[i].decimal)}, linhas[i].id, {1});
}

// Puts the panel back into insertion mode. The employee and the order stay chosen, so the next
// record starts with them.
void TformControleHomemHora::novo()
{
    m_id = 0;
    for (QLineEdit* e : {edtHrInicial1, edtHrFinal1, edtHrInicial2, edtHrFinal2, edtVlAlmoco, edtVlJantar, edtVlHosp}) e->clear();
    for (QComboBox* c : {cbAlmoco, cbJantar, cbHosp}) c->setCurrentIndex(0);
    // The entry date comes from DataServidor(), while the filter dates set in the constructor come
    // from the workstation, so the two can differ if the clocks do.
    dtData->setDate(DataServidor());
    cbColaborador->setFocus();
}

void TformControleHomemHora::carrega(int id)
{
    const std::optional<HomemHora> h = HomemHoraPorId(id);
    // Leaving before m_id is touched keeps the current mode and the typed contents when the id
    // finds no record.
    if (!h) return;
    m_id = id;
    Escolhe(cbColaborador, h->funcionario);
    Escolhe(cbOS, h->idMovimento);
    dtData->setDate(h->data);
    edtHrInicial1->setText(TextoHora(h->inicial1));
    edtHrFinal1->setText(TextoHora(h->final1));
    edtHrInicial2->setText(TextoHora(h->inicial2));
    edtHrFinal2->setText(TextoHora(h->final2));
    cbAlmoco->setCurrentIndex(h->almoco ? 1 : 0);
    cbJantar->setCurrentIndex(h->janta ? 1 : 0);
    cbHosp->setCurrentIndex(h->hospedagem ? 1 : 0);
    edtVlAlmoco->setText(h->valorAlmoco.formatado(2, false));
    edtVlJantar->setText(h->valorJanta.formatado(2, false));
    edtVlHosp->setText(h->valorHospedagem.formatado(2, false));
}

// With totais false only the rows are reloaded and the total boxes keep their last figures. With
// true the totals are worked out from the same list that fills the grid, so they cover exactly the
// rows shown.
void TformControleHomemHora::atualiza(bool totais)
{
    // Index 0 counts as no employee chosen and gives an empty name. The filter goes by the text
    // shown, whereas salva() uses the id held in the item's data.
    const QString nome = cbColaborador->currentIndex() > 0 ? cbColaborador->currentText() : QString();
    const QList<HomemHora> lista = HomensHora(nome, dtFiltroInicial->date(), dtFiltroFinal->date());
    // With sorting on, QTableWidget can move a row as soon as its sort column is written, and the
    // remaining cells of row i would then land in another record's row. Switching it back on after
    // the loop puts the new rows in order.
    dbgHomemHora->setSortingEnabled(false);
    dbgHomemHora->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i) {
        const HomemHora& h = lista[i];
        // h.id becomes the key of the row, which ChaveAtual() gives back for editing and deleting.
        // The closing list names columns 7, 8 and 9, the three money values, and has to be
        // adjusted if columns are moved.
        Linha(dbgHomemHora, i,
              {h.data.toString(QStringLiteral("dd/MM/yyyy")), h.nomeFuncionario, TextoHora(h.inicial1), TextoHora(h.final1), TextoHora(h.inicial2),
               TextoHora(h.final2), TextoHora(h.total), Valor2(h.valorAlmoco), Valor2(h.valorJanta), Valor2(h.valorHospedagem), h.numero},
              h.id, {7, 8, 9});
    }
    dbgHomemHora->setSortingEnabled(true);
    if (!totais) return;
    const TotaisHomemHora t = Totaliza(lista);
    edtTtHoras->setText(Horas2(t.horas));
    edtCustoHH->setText(Valor2(t.custo));
    edtTtAlmoco->setText(Valor2(t.almoco));
    edtTtJanta->setText(Valor2(t.janta));
    edtTtHosp->setText(Valor2(t.hospedagem));
    edtTtGeral->setText(Valor2(t.geral));
}

void TformControleHomemHora::salva()
{
    HomemHora h;
    h.id = m_id;
    h.funcionario = cbColaborador->currentData().toInt();
    h.idMovimento = cbOS->currentData().toInt();
    h.data = dtData->date();
    // A new record takes lancamento from the server. For an existing one the stored value is read
    // back and put in its place, so that an edit does not change it.
    h.lancamento = DataServidor();
    if (m_id > 0)
        if (const std::optional<HomemHora> antes = HomemHoraPorId(m_id)) h.lancamento = antes->lancamento;
    h.inicial1 = LeHora(edtHrInicial1);
    h.final1 = LeHora(edtHrFinal1);
    h.inicial2 = LeHora(edtHrInicial2);
    h.final2 = LeHora(edtHrFinal2);
    h.almoco = cbAlmoco->currentIndex() == 1;
    h.janta = cbJantar->currentIndex() == 1;
    h.hospedagem = cbHosp->currentIndex() == 1;
    // The money fields are read inside the try so that a refusal raised while reading them is
    // handled like one from GravaHomemHora.
    try {
        h.valorAlmoco = LeValor(edtVlAlmoco);
        h.valorJanta = LeValor(edtVlJantar);
        h.valorHospedagem = LeValor(edtVlHosp);
        GravaHomemHora(h);
    } catch (const Recusa& r) {
        // The panel and m_id stay as they are, so the user can correct and save again. The focus
        // goes to what is missing: employee 5 with order 0 leads to cbOS, and with both chosen it
        // goes to the first time, whatever was refused. The cast gives the branches a common type,
        // which QComboBox* and QLineEdit* do not have by themselves.
        Dialogos::Mensagem(r.mensagem());
        (h.funcionario <= 0 ? cbColaborador : h.idMovimento <= 0 ? cbOS : static_cast<QWidget*>(edtHrInicial1))->setFocus();
        return;
    }
    // Sets m_id back to 0, so that a further Salvar does not write over the record just saved.
    novo();
    atualiza(false);
}

void TformControleHomemHora::imprime()
{
    atualiza(false);
    const QString nome = cbColaborador->currentIndex() > 0 ? cbColaborador->currentText() : QString();
    QList<QStringList> linhas;
    // Queries again with the filter atualiza() has just used instead of reading the grid, because
    // the print shows the client, which is not a grid column. The rows therefore come in the order
    // of the query, not in the one the user sorted by.
    for (const HomemHora& h : HomensHora(nome, dtFiltroInicial->date(), dtFiltroFinal->date()))
        linhas << QStringList{h.cliente,          TextoHora(h.inicial1),  TextoHora(h.final1),
                              TextoHora(h.inicial2), TextoHora(h.final2), Valor2(h.valorAlmoco),
                              Valor2(h.valorJanta), Valor2(h.valorHospedagem), h.numero,
                              h.data.toString(QStringLiteral("dd/MM/yyyy")), h.nomeFuncionario};
    // The columns must stay in the order of the strings gathered above. Their widths add up to
    // 190: 20 + 4 × 14 + 3 × 16 + 14 + 18 + 34. The closing lines copy the text of the total
    // boxes; nothing is summed here.
    ImprimeLista(QStringLiteral("Controle Homem Hora"), nome,
                 {{"Cliente", 20}, {"Hr.Início1", 14}, {"Hr.Final1", 14}, {"Hr.Início2", 14}, {"Hr.Final2", 14}, {"Vl.Almoço", 16, true},
                  {"Vl.Jantar", 16, true}, {"Vl.Hosp.", 16, true}, {"Número", 14}, {"Data", 18}, {"Colaborador", 34}},
                 linhas,
                 {QStringLiteral("Tt.Horas: ") + edtTtHoras->text() + QStringLiteral("    Custo H/H: ") + edtCustoHH->text(),
                  QStringLiteral("Tt.Almoço: ") + edtTtAlmoco->text() + QStringLiteral("    Tt.Janta: ") + edtTtJanta->text() +
                      QStringLiteral("    Tt.Hosp: ") + edtTtHosp->text(),
                  QStringLiteral("Tt.Geral: ") + edtTtGeral->text()});
}
