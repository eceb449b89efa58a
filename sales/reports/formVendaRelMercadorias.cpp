/*
 * Builds three report filter windows on JanelaRelatorioVenda, for goods sold, goods without
 * registration and services done. Each constructor adds rows to the inherited form; each imprime()
 * ends by copying the controls into a plain filter, having the MercadoriasVendidas functions turn
 * it into a data set and a title, and handing both to AbreImpressao. Combo positions are cast
 * straight to enums or compared with fixed numbers, so caption order is part of the contract. The
 * goods window has one detour: imprime() may stop to show the hours box, whose own button then
 * carries on into imprimeComHoras().
 */
#include "sales/reports/formVendaRelMercadorias.h"

#include "framework/Parametros.h"
#include "framework/formRelVideo.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

using JanelaRelatorioEstoque::CampoFornecedor;
using JanelaRelatorioEstoque::Chave;
using namespace MercadoriasVendidas;

namespace {

// Shared by the goods and the services windows, so both offer the same note types: those of module
// 'V', by name.
const QString sqlTiposNotaVenda = QStringLiteral("SELECT CODTIPONOTA, NOME FROM GER_TIPONOTA WHERE MODULO = 'V' ORDER BY NOME");

} // namespace

TformVendaRelMercadorias::TformVendaRelMercadorias(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelMercadorias"), QStringLiteral("Resumo das Mercadorias"))
{
    cbLogomarca->setVisible(false);
    // imprimeComHoras() casts this index to Ordem and mudaTipo() sets it from Ordem, so captions
    // and enum must keep the same order. A caption inserted in the middle would shift the later
    // ones: "Quantidade Vendida" sits at 6 and would move to 7.
    cbOrdem = opcoes("cbOrdem", {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Referência"), QStringLiteral("Saldo de Estoque"),
                                 QStringLiteral("Localização/Descrição"), QStringLiteral("Localização/Código"), QStringLiteral("Quantidade Vendida")});
    filtros->addRow(QStringLiteral("Ordem:"), cbOrdem);
    cbData = opcoes("cbData", {QStringLiteral("Emissão"), QStringLiteral("Fechamento"), QStringLiteral("Lançamento")}, 2);
    filtros->addRow(QStringLiteral("Data do Intervalo:"), cbData);
    cbTipo = opcoes("cbTipo", {QStringLiteral("Conferência Estoque"), QStringLiteral("Vendas por CMV"), QStringLiteral("Ítens mais Vendidos"),
                               QStringLiteral("Ítens sem Movimento")});
    filtros->addRow(QStringLiteral("Tipo Relatório"), cbTipo);
    cbVendas = opcoes("cbVendas", {QStringLiteral("Ativas"), QStringLiteral("Encerradas"), QStringLiteral("Todas")}, 2);
    filtros->addRow(QStringLiteral("Vendas"), cbVendas);
    chbGrupo = marca("chbGrupo", QStringLiteral("Agrupar por Grupo"), true);
    chbSubgrupo = marca("chbSubgrupo", QStringLiteral("Por Subgrupo"), true);
    auto* agrupa = new QHBoxLayout;
    agrupa->addWidget(chbGrupo);
    agrupa->addWidget(chbSubgrupo);
    agrupa->addStretch();
    filtros->addRow(agrupa);
    edPrimeiros = Nomeado(new QSpinBox(this), "edPrimeiros");
    // The lower bound of 1 keeps a ranking from passing 0 to AbreImpressao, the value the other
    // report types send there.
    edPrimeiros->setRange(1, 999999);
    edPrimeiros->setValue(100);
    edPrimeiros->setEnabled(false);
    auto* primeiros = new QHBoxLayout;
    primeiros->addWidget(new QLabel(QStringLiteral("Sair primeiros"), this));
    primeiros->addWidget(edPrimeiros);
    primeiros->addWidget(new QLabel(QStringLiteral("ítens mais vendidos"), this));
    primeiros->addStretch();
    filtros->addRow(QStringLiteral("Relatório de ítens mais vendidos"), primeiros);
    DblGrupo = lista("DblGrupo", QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME"));
    DblSubgrupo = lista("DblSubgrupo", QStringLiteral("SELECT CODSUBGRUPO, NOME FROM EST_SUBGRUPO ORDER BY NOME"));
    DblFab = lista("DblFab", QStringLiteral("SELECT CODFABRICANTE, NOME FROM EST_FABRICANTE ORDER BY NOME"));
    eFornecedor = Nomeado(new QLineEdit(this), "eFornecedor");
    m_fornecedor = new CampoFornecedor(eFornecedor);
    dblCondicao = lista("dblCondicao", QStringLiteral("SELECT CODCONDICAOPAGAMENTO, NOME FROM GER_CONDICAOPAGAMENTO ORDER BY NOME"));
    dblTipoNota = lista("dblTipoNota", sqlTiposNotaVenda);
    filtros->addRow(QStringLiteral("Grupo:"), DblGrupo);
    filtros->addRow(QStringLiteral("Subgrupo:"), DblSubgrupo);
    filtros->addRow(QStringLiteral("Fabricante:"), DblFab);
    filtros->addRow(QStringLiteral("Fornecedor:"), eFornecedor);
    filtros->addRow(QStringLiteral("Plano de Pagamento"), dblCondicao);
    filtros->addRow(QStringLiteral("Tipo de Nota"), dblTipoNota);

    gbHorario = Nomeado(new QGroupBox(QStringLiteral("Horário"), this), "gbHorario");
    auto* h = new QHBoxLayout(gbHorario);
    edHoraInicio = Nomeado(new QTimeEdit(QTime(0, 0), gbHorario), "edHoraInicio");
    edHoraFim = Nomeado(new QTimeEdit(QTime(23, 59), gbHorario), "edHoraFim");
    for (QTimeEdit* e : {edHoraInicio, edHoraFim}) e->setDisplayFormat(QStringLiteral("HH:mm"));
    btnImprimirHorario = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), gbHorario), "btnImprimirHorario");
    btnFecharHorario = Nomeado(new QPushButton(QStringLiteral("&Fechar"), gbHorario), "btnFecharHorario");
    h->addWidget(new QLabel(QStringLiteral("Hr.Início"), gbHorario));
    h->addWidget(edHoraInicio);
    h->addWidget(new QLabel(QStringLiteral("Hr.Fim"), gbHorario));
    h->addWidget(edHoraFim);
    h->addWidget(btnImprimirHorario);
    h->addWidget(btnFecharHorario);
    for (QPushButton* b : {btnImprimirHorario, btnFecharHorario}) b->setAutoDefault(false);
    filtros->addRow(gbHorario);
    gbHorario->hide();
    // Second half of the print that imprime() broke off. The times are read into locals and
    // captured by value, so the action keeps the hours as they stood at the click, whatever
    // happens to the two editors afterwards.
    connect(btnImprimirHorario, &QPushButton::clicked, this, [this] {
        gbHorario->hide();
        const QTime de = edHoraInicio->time(), ate = edHoraFim->time();
        ExecutaAcao([this, de, ate] { imprimeComHoras(de, ate); });
    });
    connect(btnFecharHorario, &QPushButton::clicked, gbHorario, &QWidget::hide);

    // A plate-classified workshop reads its sales at cost by closing date.
    if (PegaParametro(QStringLiteral("VE_CLASSIF_PLACA")).Inteiro(0) > 0) {
        chbGrupo->setChecked(false);
        chbSubgrupo->setChecked(false);
        cbTipo->setCurrentIndex(int(Tipo::VendasCMV));
        cbData->setCurrentIndex(int(Data::Fechamento));
    }
    // Connected after the parameter has set the type, so that change does not run mudaTipo().
    // Nothing is lost: for VendasCMV it would leave edPrimeiros disabled and the other controls
    // enabled, as they already are.
    connect(cbTipo, &QComboBox::currentIndexChanged, this, [this] { mudaTipo(); });
}

// The best sellers are a ranking: by quantity sold, without group breaks, n lines.
void TformVendaRelMercadorias::mudaTipo()
{
    // Leaving the ranking enables the order and the group boxes again but does not bring back
    // their earlier values: the order stays at Quantidade Vendida and both boxes stay unticked
    // until the user changes them.
    const bool maisVendidos = cbTipo->currentIndex() == int(Tipo::MaisVendidos);
    edPrimeiros->setEnabled(maisVendidos);
    cbOrdem->setEnabled(!maisVendidos);
    chbGrupo->setEnabled(!maisVendidos);
    chbSubgrupo->setEnabled(!maisVendidos);
    // Disabling a control does not change what it holds, and imprimeComHoras() reads these three
    // whether enabled or not, so their values have to be set as well.
    if (maisVendidos) {
        cbOrdem->setCurrentIndex(int(Ordem::QuantidadeVendida));
        chbGrupo->setChecked(false);
        chbSubgrupo->setChecked(false);
    }
}

// F10 is consumed here: it opens TformRelVideo modally in mode "V" and returns without calling the
// base class. Other keys are passed on to the base, which would not see them without that last
// call.
void TformVendaRelMercadorias::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_F10) {
        TformRelVideo video(this);
        video.Modo = QStringLiteral("V");
        Dialogos::Modal(video);
        return;
    }
    JanelaRelatorioVenda::keyPressEvent(e);
}

void TformVendaRelMercadorias::imprime()
{
    // The order of the tests matters: the question comes last, so it is put to the user only with
    // the parameter on and the stock check selected. Answering no falls through to the whole-day
    // print.
    if (PegaParametro(QStringLiteral("VE_HORA_REL_CONF")).Ligado() && cbTipo->currentIndex() == int(Tipo::Conferencia) &&
        Dialogos::Confirma(QStringLiteral("Separar por horário?"))) {
        edHoraInicio->setTime(QTime(0, 0));
        edHoraFim->setTime(QTime(23, 59));
        gbHorario->show();
        edHoraInicio->setFocus();
        return;
    }
    imprimeComHoras(QTime(0, 0), QTime(23, 59));
}

// Common end of both print paths. It reads the controls afresh, so what prints is their state at
// this moment, with the hours as the one thing handed in.
void TformVendaRelMercadorias::imprimeComHoras(const QTime& de, const QTime& ate)
{
    Filtro f;
    f.inicio = inicio();
    f.fim = fim();
    f.tipo = Tipo(cbTipo->currentIndex());
    f.ordem = Ordem(cbOrdem->currentIndex());
    f.data = Data(cbData->currentIndex());
    f.vendas = Vendas(cbVendas->currentIndex());
    f.agrupaGrupo = chbGrupo->isChecked();
    f.agrupaSubgrupo = chbSubgrupo->isChecked();
    f.primeiros = edPrimeiros->value();
    f.grupo = Chave(DblGrupo);
    f.subgrupo = Chave(DblSubgrupo);
    f.fabricante = Chave(DblFab);
    f.fornecedor = m_fornecedor->Id();
    f.condicao = Chave(dblCondicao);
    f.tipoNota = Chave(dblTipoNota);
    f.horaInicio = de;
    f.horaFim = ate;
    // The local name hides the inherited lista() helper inside this function. The data set is
    // owned here and stays alive until AbreImpressao has returned.
    const std::unique_ptr<DataSet> lista = Lista(f);
    // The line limit applies to the ranking alone. With edPrimeiros at 100 the best sellers pass
    // 100, while the stock check passes 0 although f.primeiros still holds 100.
    AbreImpressao(Titulo(f), CampoQuebra(f), *lista, f.tipo == Tipo::MaisVendidos ? f.primeiros : 0);
}

TformVendaRelMercAvulsa::TformVendaRelMercAvulsa(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelMercAvulsa"), QStringLiteral("Mercadorias sem Cadastro"))
{
    cbLogomarca->setVisible(false);
    // The base window's date rows are reused with other captions. If a row has no label, or one
    // that is not a QLabel, the cast gives null and the caption is left as it was.
    if (auto* rotulo = qobject_cast<QLabel*>(filtros->labelForField(dtInicial))) rotulo->setText(QStringLiteral("Período:"));
    if (auto* rotulo = qobject_cast<QLabel*>(filtros->labelForField(dtFinal))) rotulo->setText(QStringLiteral("à"));
    cbData = opcoes("cbData", {QStringLiteral("Emissão"), QStringLiteral("Lançamento")});
    filtros->addRow(QStringLiteral("Data do Filtro"), cbData);
    eFornecedor = Nomeado(new QLineEdit(this), "eFornecedor");
    m_fornecedor = new CampoFornecedor(eFornecedor);
    filtros->addRow(QStringLiteral("Fornecedor:"), eFornecedor);
}

void TformVendaRelMercAvulsa::imprime()
{
    FiltroAvulsas f;
    f.inicio = inicio();
    f.fim = fim();
    // Position 1 of cbData is "Lançamento"; the other choice, "Emissão", leaves this false.
    f.porLancamento = cbData->currentIndex() == 1;
    f.fornecedor = m_fornecedor->Id();
    const std::unique_ptr<DataSet> lista = ListaAvulsas(f);
    AbreImpressao(TituloAvulsas(f), QString(), *lista);
}

TformVendaRelServExecutado::TformVendaRelServExecutado(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelServExecutado"), QStringLiteral("Relação dos Serviços Executados"))
{
    cbLogomarca->setVisible(false);
    cbOrdem = opcoes("cbOrdem", {QStringLiteral("Código"), QStringLiteral("Descrição")});
    filtros->addRow(QStringLiteral("Ordem:"), cbOrdem);
    cbData = opcoes("cbData", {QStringLiteral("Emissão"), QStringLiteral("Fechamento")});
    filtros->addRow(QStringLiteral("Data do Intervalo:"), cbData);
    cbVendas = opcoes("cbVendas", {QStringLiteral("Ativas"), QStringLiteral("Encerradas"), QStringLiteral("Todas")}, 1);
    filtros->addRow(QStringLiteral("Vendas"), cbVendas);
    dblGrupo = lista("dblGrupo", QStringLiteral("SELECT CODGRUPOSERVICO, NOME FROM ENS_SERVICO_GRUPO ORDER BY NOME"));
    filtros->addRow(QStringLiteral("Grupo"), dblGrupo);
    dblTipoNota = lista("dblTipoNota", sqlTiposNotaVenda);
    filtros->addRow(QStringLiteral("Tipo de Nota"), dblTipoNota);
    dblFuncionario = lista("dblFuncionario", QStringLiteral("SELECT ID_FUNCIONARIO, NOME FROM USR_FUNCIONARIO ORDER BY NOME"));
    filtros->addRow(QStringLiteral("Funcionário"), dblFuncionario);
    chbGrupo = marca("chbGrupo", QStringLiteral("Agrupar por Grupo"), true);
    chbNumeroOS = marca("chbNumeroOS", QStringLiteral("Sair nº da OS"), false);
    filtros->addRow(chbGrupo);
    filtros->addRow(chbNumeroOS);
}

void TformVendaRelServExecutado::imprime()
{
    FiltroServicos f;
    f.inicio = inicio();
    f.fim = fim();
    f.porDescricao = cbOrdem->currentIndex() == 1;
    f.porFechamento = cbData->currentIndex() == 1;
    // Same Vendas enum as in the goods window, so both combos must list Ativas, Encerradas and
    // Todas in the same order.
    f.vendas = Vendas(cbVendas->currentIndex());
    f.grupo = Chave(dblGrupo);
    f.tipoNota = Chave(dblTipoNota);
    f.nomeTipoNota = JanelaRelatorioEstoque::Nome(dblTipoNota);
    f.funcionario = Chave(dblFuncionario);
    f.nomeFuncionario = JanelaRelatorioEstoque::Nome(dblFuncionario);
    f.agrupaGrupo = chbGrupo->isChecked();
    f.numeroOS = chbNumeroOS->isChecked();
    const std::unique_ptr<DataSet> lista = ListaServicos(f);
    // The break on "grupo" follows the same tick that went into the filter, so the rows and the
    // printed grouping are asked for alike.
    AbreImpressao(TituloServicos(f), f.agrupaGrupo ? QStringLiteral("grupo") : QString(), *lista);
}
