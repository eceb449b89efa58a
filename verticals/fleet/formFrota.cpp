/*
 * Keeps the vehicle register and, for a chosen vehicle, its fuelings and maintenance. The left
 * side lists and edits vehicles; the two groups on the right stay hidden until an action of the
 * vehicle grid opens one. m_veiculo, m_abastecimento and m_manutencao each hold the id being
 * edited in their own form, with 0 for a new record, while m_veiculoPainel is the vehicle whose
 * entries are loaded and saved. Each form follows the same cycle: load the grid, clear or fill the
 * fields, save through a Grava function, and show the message of a Recusa without losing what was
 * typed.
 */
#include "verticals/fleet/formFrota.h"

#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/fleet/ComponentesFrota.h"
#include "verticals/fleet/Frota.h"

#include <QDateEdit>
#include <QFormLayout>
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

// An unrecorded reading gives an empty text, while a recorded 0 gives "0".
QString kmTexto(const std::optional<int>& km) { return km ? QString::number(*km) : QString(); }

} // namespace

TformFrota::TformFrota(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formFrota"));
    setWindowTitle(QStringLiteral("Controle de Frota"));
    auto* raiz = new QHBoxLayout(this);
    auto* esquerda = new QVBoxLayout;
    auto* cad = new QGroupBox(QStringLiteral("Cadastro de Frota"), this);
    auto* f = new QFormLayout(cad);
    edtPlaca = Nomeado(new QLineEdit(cad), "edtPlaca");
    edtMarca = Nomeado(new QLineEdit(cad), "edtMarca");
    edtModelo = Nomeado(new QLineEdit(cad), "edtModelo");
    edtCustoKm = Nomeado(new QLineEdit(cad), "edtCustoKm");
    edtPlaca->setMaxLength(10);
    edtMarca->setMaxLength(30);
    edtModelo->setMaxLength(30);
    f->addRow(QStringLiteral("Placa"), edtPlaca);
    f->addRow(QStringLiteral("Marca"), edtMarca);
    f->addRow(QStringLiteral("Modelo"), edtModelo);
    f->addRow(QStringLiteral("Custo Km"), edtCustoKm);
    auto* b = new QHBoxLayout;
    btnSalvar = Botao(cad, "btnSalvar", QStringLiteral("&Salvar"));
    btnCancelar = Botao(cad, "btnCancelar", QStringLiteral("&Cancelar"));
    b->addStretch();
    b->addWidget(btnSalvar);
    b->addWidget(btnCancelar);
    f->addRow(b);
    esquerda->addWidget(cad);
    dbgVeiculos = Grade(this, "dbgVeiculos", {QStringLiteral("Placa"), QStringLiteral("Marca"), QStringLiteral("Modelo"), QStringLiteral("Custo Km")});
    esquerda->addWidget(dbgVeiculos);
    raiz->addLayout(esquerda, 1);

    auto* direita = new QVBoxLayout;
    gbAbastecimento = Nomeado(new QGroupBox(QStringLiteral(" Abastecimento "), this), "gbAbastecimento");
    {
        auto* v = new QVBoxLayout(gbAbastecimento);
        lblVeiculoAbast = Nomeado(new QLabel(gbAbastecimento), "lblVeiculoAbast");
        v->addWidget(lblVeiculoAbast);
        dbgAbastecimentos = Grade(gbAbastecimento, "dbgAbastecimentos",
                                  {QStringLiteral("Data"), QStringLiteral("KM"), QStringLiteral("Qtd.Litros"), QStringLiteral("Vl.Total"),
                                   QStringLiteral("Documento"), QStringLiteral("Fornecedor")});
        v->addWidget(dbgAbastecimentos);
        auto* fa = new QFormLayout;
        dtAbastecimento = Data(gbAbastecimento, "dtAbastecimento");
        edtFornecedorAbast = Nomeado(new QLineEdit(gbAbastecimento), "edtFornecedorAbast");
        edtKmAbast = Numero(gbAbastecimento, "edtKmAbast");
        edtLitros = Nomeado(new QLineEdit(gbAbastecimento), "edtLitros");
        edtValorAbast = Nomeado(new QLineEdit(gbAbastecimento), "edtValorAbast");
        edtNfAbast = Nomeado(new QLineEdit(gbAbastecimento), "edtNfAbast");
        fa->addRow(QStringLiteral("Data"), dtAbastecimento);
        fa->addRow(QStringLiteral("Fornecedor"), edtFornecedorAbast);
        fa->addRow(QStringLiteral("Km"), edtKmAbast);
        fa->addRow(QStringLiteral("Qtd.Litros"), edtLitros);
        fa->addRow(QStringLiteral("Valor"), edtValorAbast);
        fa->addRow(QStringLiteral("NF"), edtNfAbast);
        auto* ba = new QHBoxLayout;
        auto* salvar = Botao(gbAbastecimento, "btnSalvarAbast", QStringLiteral("&Salvar"));
        auto* cancelar = Botao(gbAbastecimento, "btnCancelarAbast", QStringLiteral("&Cancelar"));
        edtTotalAbast = Nomeado(new QLineEdit(gbAbastecimento), "edtTotalAbast");
        edtTotalAbast->setReadOnly(true);
        ba->addWidget(new QLabel(QStringLiteral("Total geral:"), gbAbastecimento));
        ba->addWidget(edtTotalAbast);
        ba->addStretch();
        ba->addWidget(salvar);
        ba->addWidget(cancelar);
        fa->addRow(ba);
        v->addLayout(fa);
        connect(salvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { salvaAbastecimento(); }); });
        // Closes the panel without saving. The fields need no clearing here, because opening it
        // again triggers the action for a new fueling, which does that.
        connect(cancelar, &QPushButton::clicked, this, [this] {
            lblVeiculoAbast->clear();
            gbAbastecimento->hide();
        });
        // Besides the user, abreAbastecimentos() and salvaAbastecimento() trigger this action,
        // looking it up by the name given here. The name has to be changed in the three places
        // together, as findChild() returns nullptr for a name it does not find.
        Acao(dbgAbastecimentos, "acNovoAbastecimento", QStringLiteral("Novo abastecimento"), [this] {
            m_abastecimento = 0;
            dtAbastecimento->setDate(DataServidor());
            for (QLineEdit* e : {edtFornecedorAbast, edtKmAbast, edtLitros, edtValorAbast, edtNfAbast}) e->clear();
        });
        Acao(dbgAbastecimentos, "acAlterarAbastecimento", QStringLiteral("Alterar abastecimento"), [this] {
            const int id = ChaveAtual(dbgAbastecimentos);
            // The record is read again rather than taken from the grid, whose cells hold text
            // formatted for display. If the key matches none, for instance with no row selected,
            // neither the fields nor m_abastecimento change.
            for (const Abastecimento& a : Abastecimentos(m_veiculoPainel)) {
                if (a.codigo != id) continue;
                m_abastecimento = id;
                dtAbastecimento->setDate(a.data);
                edtFornecedorAbast->setText(a.fornecedor);
                edtKmAbast->setText(kmTexto(a.km));
                edtLitros->setText(a.litros.formatado(2, false));
                edtValorAbast->setText(a.valor.formatado(2, false));
                edtNfAbast->setText(a.documento);
            }
        });
        Acao(dbgAbastecimentos, "acDeletarAbastecimento", QStringLiteral("Deletar abastecimento"), [this] {
            const int id = ChaveAtual(dbgAbastecimentos);
            // A key that is not positive means no row is selected, and the action ends before
            // asking anything.
            if (id <= 0 || !Dialogos::Confirma(QStringLiteral("Deseja excluir o dado selecionado?"))) return;
            ExcluiAbastecimento(id);
            carregaAbastecimentos(false);
        });
    }
    direita->addWidget(gbAbastecimento);
    // Built like the fueling group, without litres and with its own id, fields and actions. A
    // change to how one of the panels behaves usually has to be made in the other as well.
    gbManutencao = Nomeado(new QGroupBox(QStringLiteral(" Manutenção "), this), "gbManutencao");
    {
        auto* v = new QVBoxLayout(gbManutencao);
        lblVeiculoManut = Nomeado(new QLabel(gbManutencao), "lblVeiculoManut");
        v->addWidget(lblVeiculoManut);
        dbgManutencoes = Grade(gbManutencao, "dbgManutencoes",
                               {QStringLiteral("Data"), QStringLiteral("Fornecedor"), QStringLiteral("Km"), QStringLiteral("Valor"), QStringLiteral("Número NF")});
        v->addWidget(dbgManutencoes);
        auto* fm = new QFormLayout;
        dtManutencao = Data(gbManutencao, "dtManutencao");
        edtFornecedorManut = Nomeado(new QLineEdit(gbManutencao), "edtFornecedorManut");
        edtKmManut = Numero(gbManutencao, "edtKmManut");
        edtValorManut = Nomeado(new QLineEdit(gbManutencao), "edtValorManut");
        edtNfManut = Nomeado(new QLineEdit(gbManutencao), "edtNfManut");
        fm->addRow(QStringLiteral("Data"), dtManutencao);
        fm->addRow(QStringLiteral("Fornecedor"), edtFornecedorManut);
        fm->addRow(QStringLiteral("Km"), edtKmManut);
        fm->addRow(QStringLiteral("Valor"), edtValorManut);
        fm->addRow(QStringLiteral("NF"), edtNfManut);
        auto* bm = new QHBoxLayout;
        auto* salvar = Botao(gbManutencao, "btnSalvarManut", QStringLiteral("&Salvar"));
        auto* cancelar = Botao(gbManutencao, "btnCancelarManut", QStringLiteral("&Cancelar"));
        edtTotalManut = Nomeado(new QLineEdit(gbManutencao), "edtTotalManut");
        edtTotalManut->setReadOnly(true);
        bm->addWidget(new QLabel(QStringLiteral("Total geral:"), gbManutencao));
        bm->addWidget(edtTotalManut);
        bm->addStretch();
        bm->addWidget(salvar);
        bm->addWidget(cancelar);
        fm->addRow(bm);
        v->addLayout(fm);
        connect(salvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { salvaManutencao(); }); });
        connect(cancelar, &QPushButton::clicked, this, [this] {
            lblVeiculoManut->clear();
            gbManutencao->hide();
        });
        // Sets m_manutencao to 0 so that the next save adds an entry instead of changing one.
        // abreManutencoes() and salvaManutencao() trigger it by this name too.
        Acao(dbgManutencoes, "acNovoManutencao", QStringLiteral("Novo manutenção"), [this] {
            m_manutencao = 0;
            dtManutencao->setDate(DataServidor());
            for (QLineEdit* e : {edtFornecedorManut, edtKmManut, edtValorManut, edtNfManut}) e->clear();
        });
        Acao(dbgManutencoes, "acAlterarManutencao", QStringLiteral("Alterar manutenção"), [this] {
            const int id = ChaveAtual(dbgManutencoes);
            for (const Manutencao& m : Manutencoes(m_veiculoPainel)) {
                if (m.codigo != id) continue;
                m_manutencao = id;
                dtManutencao->setDate(m.data);
                // The supplier typed in the form is kept in the field responsavel of the record;
                // salvaManutencao() and the grid column Fornecedor use the same pairing.
                edtFornecedorManut->setText(m.responsavel);
                edtKmManut->setText(kmTexto(m.km));
                edtValorManut->setText(m.valor.formatado(2, false));
                edtNfManut->setText(m.notaFiscal);
            }
        });
        Acao(dbgManutencoes, "acDeletarManutencao", QStringLiteral("Deletar manutenção"), [this] {
            const int id = ChaveAtual(dbgManutencoes);
            if (id <= 0 || !Dialogos::Confirma(QStringLiteral("Deseja excluir o dado selecionado?"))) return;
            ExcluiManutencao(id);
            carregaManutencoes(false);
        });
    }
    direita->addWidget(gbManutencao);
    direita->addStretch();
    raiz->addLayout(direita, 1);
    // Both groups start out of sight, because until a vehicle is chosen there is nothing for them
    // to list.
    gbAbastecimento->hide();
    gbManutencao->hide();

    Acao(dbgVeiculos, "acIncluirVeiculo", QStringLiteral("Incluir novo veículo"), [this] { novoVeiculo(); });
    Acao(dbgVeiculos, "acAlterarVeiculo", QStringLiteral("Altera veículo selecionado"), [this] { editaVeiculo(); });
    Acao(dbgVeiculos, "acDeletarVeiculo", QStringLiteral("Deletar veículo selecionado"), [this] {
        const int id = ChaveAtual(dbgVeiculos);
        if (id <= 0 || !Dialogos::Confirma(QStringLiteral("Deseja excluir o dado selecionado?"))) return;
        ExcluiVeiculo(id);
        carregaVeiculos();
    });
    Acao(dbgVeiculos, "acLancarAbastecimento", QStringLiteral("Lançar abastecimento"), [this] { abreAbastecimentos(); });
    Acao(dbgVeiculos, "acLancarManutencao", QStringLiteral("Lançar manutenção"), [this] { abreManutencoes(); });
    // A single click is enough to put the vehicle in the form and switch it to editing, so the
    // next Salvar applies to that row. To add a vehicle after clicking the list, the user goes
    // through Cancelar or the Incluir action.
    connect(dbgVeiculos, &QTableWidget::cellClicked, this, [this] { ExecutaAcao([this] { editaVeiculo(); }); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { salvaVeiculo(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { novoVeiculo(); }); });
    EnterComoTab(this);
    resize(1000, 620);
    // Also does the first load of the grid, since novoVeiculo() begins with carregaVeiculos().
    ExecutaAcao([this] { novoVeiculo(); });
}

// The code of each vehicle goes along as the key of its row, which is what ChaveAtual() returns to
// the edit, delete and open actions. Columns 0 to 2 must remain plate, make and model, because
// tituloVeiculo() reads them by position.
void TformFrota::carregaVeiculos()
{
    const QList<Veiculo> lista = Veiculos();
    dbgVeiculos->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i)
        Linha(dbgVeiculos, i, {lista[i].placa, lista[i].marca, lista[i].modelo, lista[i].custoKm.formatado(2)}, lista[i].codigo, {3});
}

// Serves the Incluir action, Cancelar, the opening of the dialog and the end of a save. In each of
// these the grid is read anew and the form returns to an empty record.
void TformFrota::novoVeiculo()
{
    carregaVeiculos();
    m_veiculo = 0;
    for (QLineEdit* e : {edtPlaca, edtMarca, edtModelo, edtCustoKm}) e->clear();
    edtPlaca->setFocus();
}

// Looks the selected key up in a fresh list, so the form gets the values stored now and not those
// from when the grid was filled. When the vehicle is gone or no row is selected, the form keeps
// its contents.
void TformFrota::editaVeiculo()
{
    const int id = ChaveAtual(dbgVeiculos);
    for (const Veiculo& v : Veiculos()) {
        if (v.codigo != id) continue;
        m_veiculo = id;
        edtPlaca->setText(v.placa);
        edtMarca->setText(v.marca);
        edtModelo->setText(v.modelo);
        edtCustoKm->setText(v.custoKm.formatado(2, false));
    }
}

void TformFrota::salvaVeiculo()
{
    // The braces fill the record by position, so the values must follow the order in which Veiculo
    // declares its fields. m_veiculo comes first: 0 for a new vehicle, otherwise the one being
    // edited.
    Veiculo v{m_veiculo, edtPlaca->text(), edtMarca->text(), edtModelo->text(), LeValor(edtCustoKm)};
    try {
        GravaVeiculo(v);
    } catch (const Recusa& r) {
        // The method ends before novoVeiculo(), so the typed fields and m_veiculo remain and the
        // user can correct and save again.
        Dialogos::Mensagem(r.mensagem());
        edtPlaca->setFocus();
        return;
    }
    novoVeiculo();
}

// Joins the first three cells of the current row with blanks, so plate ABC1234, make X and model Y
// give "ABC1234 X Y". Without a current row the result is empty.
QString TformFrota::tituloVeiculo() const
{
    const int l = dbgVeiculos->currentRow();
    if (l < 0) return {};
    return dbgVeiculos->item(l, 0)->text() + QLatin1Char(' ') + dbgVeiculos->item(l, 1)->text() + QLatin1Char(' ') + dbgVeiculos->item(l, 2)->text();
}

void TformFrota::abreAbastecimentos()
{
    // The vehicle is fixed at this moment. Selecting another row in the vehicle grid afterwards
    // does not change it, so loading and saving continue with the vehicle the panel was opened
    // for.
    m_veiculoPainel = ChaveAtual(dbgVeiculos);
    if (m_veiculoPainel <= 0) return;
    lblVeiculoAbast->setText(tituloVeiculo());
    gbAbastecimento->show();
    carregaAbastecimentos(true);
    // Uses the same action as the user to start an empty fueling, so that the clearing is written
    // only once. It runs after the grid is loaded and before the focus is set on the date.
    findChild<QAction*>(QStringLiteral("acNovoAbastecimento"))->trigger();
    dtAbastecimento->setFocus();
}

// With total false the rows are reloaded and the total box is left alone. The sum is taken from
// the list just read, so it covers the fuelings of this vehicle and no other.
void TformFrota::carregaAbastecimentos(bool total)
{
    const QList<Abastecimento> lista = Abastecimentos(m_veiculoPainel);
    dbgAbastecimentos->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i) {
        const Abastecimento& a = lista[i];
        // The code of the fueling is the key of the row. The closing list points at the numeric
        // columns: 1 for km, 2 for litres and 3 for the value.
        Linha(dbgAbastecimentos, i,
              {a.data.toString(QStringLiteral("dd/MM/yyyy")), kmTexto(a.km), a.litros.formatado(2), a.valor.formatado(2), a.documento, a.fornecedor},
              a.codigo, {1, 2, 3});
    }
    if (total) edtTotalAbast->setText(Valor2(Total(lista)));
}

void TformFrota::salvaAbastecimento()
{
    // Filled by position as well: the fueling's own id, then the vehicle, then the fields. An
    // empty Km goes in as no value, not as 0, given that kmTexto() shows the two differently.
    Abastecimento a{m_abastecimento, m_veiculoPainel, dtAbastecimento->date(), edtFornecedorAbast->text(), LeInteiro(edtKmAbast),
                    LeValor(edtLitros), LeValor(edtValorAbast), edtNfAbast->text()};
    try {
        GravaAbastecimento(a);
    } catch (const Recusa& r) {
        // The grid, the fields and m_abastecimento stay untouched after a refusal, so nothing has
        // to be typed again.
        Dialogos::Mensagem(r.mensagem());
        dtAbastecimento->setFocus();
        return;
    }
    // The panel stays open after a save: the new row and total are shown, and the form is made
    // ready for another fueling of the same vehicle.
    carregaAbastecimentos(true);
    findChild<QAction*>(QStringLiteral("acNovoAbastecimento"))->trigger();
}

// Follows the steps of abreAbastecimentos(): fix the vehicle, stop if none is selected, then
// title, grid with total, empty entry and focus. The title is read from the current row, so it
// must be set while that row is still the chosen one.
void TformFrota::abreManutencoes()
{
    m_veiculoPainel = ChaveAtual(dbgVeiculos);
    if (m_veiculoPainel <= 0) return;
    lblVeiculoManut->setText(tituloVeiculo());
    gbManutencao->show();
    carregaManutencoes(true);
    findChild<QAction*>(QStringLiteral("acNovoManutencao"))->trigger();
    dtManutencao->setFocus();
}

// Total() is called here with maintenance entries and in carregaAbastecimentos() with fuelings;
// the type of the list selects the one that applies.
void TformFrota::carregaManutencoes(bool total)
{
    const QList<Manutencao> lista = Manutencoes(m_veiculoPainel);
    dbgManutencoes->setRowCount(int(lista.size()));
    for (int i = 0; i < lista.size(); ++i) {
        const Manutencao& m = lista[i];
        // Here the numeric columns are 2 for km and 3 for the value, because the supplier comes
        // before them, unlike in the fueling grid.
        Linha(dbgManutencoes, i, {m.data.toString(QStringLiteral("dd/MM/yyyy")), m.responsavel, kmTexto(m.km), m.valor.formatado(2), m.notaFiscal},
              m.codigo, {2, 3});
    }
    if (total) edtTotalManut->setText(Valor2(Total(lista)));
}

void TformFrota::salvaManutencao()
{
    // m_manutencao decides between a new entry (0) and a change to an existing one. It is 0 again
    // after each successful save, because the action triggered at the end resets it.
    Manutencao m{m_manutencao, m_veiculoPainel, dtManutencao->date(), edtFornecedorManut->text(), LeInteiro(edtKmManut), LeValor(edtValorManut),
                 edtNfManut->text()};
    try {
        GravaManutencao(m);
    } catch (const Recusa& r) {
        Dialogos::Mensagem(r.mensagem());
        dtManutencao->setFocus();
        return;
    }
    carregaManutencoes(true);
    findChild<QAction*>(QStringLiteral("acNovoManutencao"))->trigger();
}
