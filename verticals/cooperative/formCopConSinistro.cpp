/*
 * Lists the rows of VW_SINISTRO for one TIPO, narrowed by situation and optionally by one member,
 * and runs the actions on them. Atualiza fills the grid and m_ids in the same order, and the
 * actions turn the current or selected grid row back into an ID_SINISTRO through that list, so the
 * two must change together. The first letter of the situation shown in the grid decides which
 * actions are allowed. New and changed claims share one box, told apart by m_alterando, and are
 * saved through RegistraSinistro or AlteraSinistro. The detail panel takes the place of the grid
 * while it is open, and m_detalhe keeps its row for the vehicle query.
 */
#include "verticals/cooperative/formCopConSinistro.h"

#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "framework/GravacaoDados.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/clientes/formCliforDocumentos.h"
#include "verticals/cooperative/ListasCooperativa.h"
#include "verticals/cooperative/Rateio.h"
#include "verticals/cooperative/Sinistros.h"
#include "verticals/cooperative/formCopNotaSinistro.h"
#include "verticals/cooperative/formCopRateio.h"
#include "verticals/cooperative/formCopSimulaRateio.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Cooperativa;

namespace {

// Writes the texts from column 0 onwards into a row that must already have been inserted. The id
// goes into the user data of the first cell only; the members grid depends on this to find the
// vehicles of the chosen member.
void poe(QTableWidget* g, int linha, const QStringList& valores, int id = 0)
{
    // Only texts with a decimal comma count as numbers: "1.234,50" is aligned right, while
    // "000042", a plate or "10/05/2020" keeps the default alignment. The expression is static so
    // that it is built once and not for each row.
    static const QRegularExpression numero(QStringLiteral("^-?[0-9.]+,[0-9]+$"));
    for (int k = 0; k < valores.size(); ++k) {
        auto* item = new QTableWidgetItem(valores[k]);
        if (numero.match(valores[k]).hasMatch()) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (k == 0) item->setData(Qt::UserRole, id);
        g->setItem(linha, k, item);
    }
}

QString dataTexto(const QVariant& v) { return v.isNull() ? QString() : v.toDate().toString(QStringLiteral("dd/MM/yyyy")); }
// A null amount stays blank in the grid, which keeps it distinct from a stored zero.
QString dinheiro(const QVariant& v) { return v.isNull() ? QString() : Currency::deTextoOuZero(v.toString()).formatado(2, true); }
Currency moeda(const QLineEdit* e) { return Currency::deTextoOuZero(e->text()); }

QDateEdit* novaData(QWidget* pai, const char* nome)
{
    auto* d = Nomeado(new QDateEdit(pai), nome);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

// The widgets are built first, then the signals are connected, and the data is loaded last,
// because the loading uses the combos and grids created here. Type 2 reuses the same widgets and
// merely hides what the reserve fund does not need.
TformCopConSinistro::TformCopConSinistro(QWidget* owner, int tipo, int idCliFor) : QDialog(owner), m_tipo(tipo), m_idCliFor(idCliFor)
{
    setObjectName(QStringLiteral("formCopConSinistro"));
    const ParametrosLidos p({QStringLiteral("CP_DESC_SIN"), QStringLiteral("CP_DESC_OUTROS_VLRS"), QStringLiteral("CP_CASADEC_COTA")});
    QString desc = p[QStringLiteral("CP_DESC_SIN")].Texto().trimmed();
    if (desc.isEmpty()) desc = QStringLiteral("Sinistros");
    QString descOutros = p[QStringLiteral("CP_DESC_OUTROS_VLRS")].Texto().trimmed();
    if (descOutros.isEmpty()) descOutros = QStringLiteral("Fundo de Reserva");
    setWindowTitle(m_tipo == 2 ? descOutros : QStringLiteral("Consulta de ") + desc);
    auto* v = new QVBoxLayout(this);

    auto* barra = new QHBoxLayout;
    // Takes the pointer by reference, so the call both creates the button and stores it in the
    // member. The order of the calls is the order on the bar, which is why the situation filter is
    // added between Simular and Fechar.
    auto botao = [&](QPushButton*& b, const char* nome, const QString& texto, const QString& dica) {
        b = Nomeado(new QPushButton(texto, this), nome);
        b->setToolTip(dica);
        b->setAutoDefault(false);
        barra->addWidget(b);
    };
    botao(btnNovo, "btnNovo", QStringLiteral("&Novo"), QStringLiteral("Novo"));
    botao(btnAlterar, "btnAlterar", QStringLiteral("&Alterar"), QStringLiteral("Alterar"));
    botao(btnExcluir, "btnExcluir", QStringLiteral("E&xcluir"), QStringLiteral("Excluir"));
    botao(btnDetalhamento, "btnDetalhamento", QStringLiteral("&Detalhamento"), QStringLiteral("Detalhamento"));
    botao(btnRateio, "btnRateio", QStringLiteral("&Rateio"), QStringLiteral("Rateio"));
    botao(btnFoto, "btnFoto", QStringLiteral("Fo&to"), QStringLiteral("Foto"));
    botao(btnNF, "btnNF", QStringLiteral("&NF"), QStringLiteral("Notas Fiscais"));
    botao(btnSimular, "btnSimular", QStringLiteral("&Simular"), QStringLiteral("Simular"));
    barra->addStretch();
    barra->addWidget(new QLabel(QStringLiteral("Situação"), this));
    cbSituacao = Nomeado(new QComboBox(this), "cbSituacao");
    cbSituacao->addItems({QStringLiteral("Todos"), QStringLiteral("Ativo"), QStringLiteral("Faturado"), QStringLiteral("S/Rateio")});
    barra->addWidget(cbSituacao);
    botao(btnFechar, "btnFechar", QStringLiteral("&Fechar"), QString());
    v->addLayout(barra);
    MarcaBotoesDeDireito({btnNovo, btnAlterar, btnExcluir, btnDetalhamento, btnRateio, btnFoto, btnNF});

    // The order of these captions is a contract with Atualiza, which fills the cells by position,
    // and with situacaoAtual, which reads the situation from column 10. A new column placed before
    // that one shifts both.
    grdSinistros = NovaGrade(this, "grdSinistros",
                             {QStringLiteral("Tipo de Rateio"), QStringLiteral("Lançamento"), QStringLiteral("Número"), QStringLiteral("Parc."),
                              QStringLiteral("Valor Total"), QStringLiteral("Emissão"), QStringLiteral("Vlr.Parcela"), QStringLiteral("Vencto"),
                              QStringLiteral("Cliente que gerou a Ocorrência"), QStringLiteral("Placa"), QStringLiteral("Situação"),
                              QStringLiteral("Vlr.Orçamento"), QStringLiteral("Vlr.por Cota"), QStringLiteral("Nº BO"), QStringLiteral("Local"),
                              QStringLiteral("Motivo"), QStringLiteral("Nome do Terceiro"), QStringLiteral("Placa Terc."),
                              QStringLiteral("* Dt.Ades.Inicial"), QStringLiteral("* Dt.Ades.Final"), QStringLiteral("* Tipo Verificação"),
                              QStringLiteral("* Dt.Gravação"), QStringLiteral("* Hr.Gravação")});
    grdSinistros->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Columns are hidden and not left out, so the indexes stay the same for both types. The
    // reserve fund shows the apportionment type and the posting; claims show the instalment amount
    // and the client instead.
    grdSinistros->setColumnHidden(0, m_tipo != 2);
    grdSinistros->setColumnHidden(1, m_tipo != 2);
    grdSinistros->setColumnHidden(6, m_tipo == 2);
    grdSinistros->setColumnHidden(8, m_tipo == 2);
    v->addWidget(grdSinistros, 1);
    auto* rodape = new QLabel(QStringLiteral("A coluna dos títulos marcados com (*) são dados obtidos do dia da gravação do rateio"), this);
    v->addWidget(rodape);

    gbOcorrencia = Nomeado(new QGroupBox(QStringLiteral("Inclusão de Ocorrência"), this), "gbOcorrencia");
    auto* go = new QGridLayout(gbOcorrencia);
    dtOcorrencia = novaData(gbOcorrencia, "dtOcorrencia");
    dtVencimento = novaData(gbOcorrencia, "dtVencimento");
    spParcelas = Nomeado(new QSpinBox(gbOcorrencia), "spParcelas");
    // The lower limit of 1 matters on confirming: the instalment count goes to RegistraSinistro
    // and last() is taken from its result, which needs a list that is not empty.
    spParcelas->setRange(1, 120);
    cbCliente = Nomeado(new QComboBox(gbOcorrencia), "cbCliente");
    cbVeiculo = Nomeado(new QComboBox(gbOcorrencia), "cbVeiculo");
    edtValor = Nomeado(new QLineEdit(gbOcorrencia), "edtValor");
    edtValorParcela = Nomeado(new QLineEdit(gbOcorrencia), "edtValorParcela");
    edtOrcamento = Nomeado(new QLineEdit(gbOcorrencia), "edtOrcamento");
    edtMotivo = Nomeado(new QLineEdit(gbOcorrencia), "edtMotivo");
    edtLocal = Nomeado(new QLineEdit(gbOcorrencia), "edtLocal");
    edtBO = Nomeado(new QLineEdit(gbOcorrencia), "edtBO");
    edtTerceiro = Nomeado(new QLineEdit(gbOcorrencia), "edtTerceiro");
    edtPlacaTerceiro = Nomeado(new QLineEdit(gbOcorrencia), "edtPlacaTerceiro");
    edtPlacaTerceiro->setMaxLength(8);
    btnConfirmar = Nomeado(new QPushButton(QStringLiteral("&Confirmar"), gbOcorrencia), "btnConfirmar");
    btnFechaOcorrencia = Nomeado(new QPushButton(QStringLiteral("&Fechar"), gbOcorrencia), "btnFechaOcorrencia");
    const QList<QPair<QString, QWidget*>> campos = {
        {QStringLiteral("Dt.") + desc, dtOcorrencia}, {QStringLiteral("1º Vencto"), dtVencimento}, {QStringLiteral("Nº Parcelas"), spParcelas},
        {QStringLiteral("Cliente"), cbCliente},       {QStringLiteral("Veículo"), cbVeiculo},      {QStringLiteral("Valor"), edtValor},
        {QStringLiteral("Vlr.Parcela"), edtValorParcela}, {QStringLiteral("Vlr.Orçado"), edtOrcamento}, {QStringLiteral("Motivo"), edtMotivo},
        {QStringLiteral("Local"), edtLocal},          {QStringLiteral("Nº Ocorrência"), edtBO},    {QStringLiteral("Terceiro"), edtTerceiro},
        {QStringLiteral("Placa Terceiro"), edtPlacaTerceiro}};
    for (int i = 0; i < campos.size(); ++i) {
        go->addWidget(new QLabel(campos[i].first, gbOcorrencia), i / 3, (i % 3) * 2);
        go->addWidget(campos[i].second, i / 3, (i % 3) * 2 + 1);
    }
    auto* bo = new QHBoxLayout;
    bo->addStretch();
    bo->addWidget(btnConfirmar);
    bo->addWidget(btnFechaOcorrencia);
    go->addLayout(bo, 5, 0, 1, 6);
    gbOcorrencia->hide();
    v->addWidget(gbOcorrencia);

    gbDetalhe = Nomeado(new QGroupBox(QStringLiteral("Rateio de ") + desc, this), "gbDetalhe");
    auto* gd = new QVBoxLayout(gbDetalhe);
    lblDetalhe = Nomeado(new QLabel(gbDetalhe), "lblDetalhe");
    gd->addWidget(lblDetalhe);
    grdMembros = NovaGrade(gbDetalhe, "grdMembros",
                           {QStringLiteral("Código"), QStringLiteral("Nome do Cliente"), QStringLiteral("Valor"), QStringLiteral("Nº Cotas"),
                            QStringLiteral("Nº Conta"), QStringLiteral("Vencimento")});
    grdVeiculos = NovaGrade(gbDetalhe, "grdVeiculos",
                            {QStringLiteral("Placa"), QStringLiteral("Marca"), QStringLiteral("Tipo"), QStringLiteral("* Nº Cotas"),
                             QStringLiteral("* Dt.Adesão"), QStringLiteral("* Dt.Saída"), QStringLiteral("* Vlr.Veículo"), QStringLiteral("Dt.Adesão"),
                             QStringLiteral("Dt.Saída")});
    gd->addWidget(grdMembros);
    gd->addWidget(grdVeiculos);
    btnFechaDetalhe = Nomeado(new QPushButton(QStringLiteral("&Fechar"), gbDetalhe), "btnFechaDetalhe");
    gd->addWidget(btnFechaDetalhe, 0, Qt::AlignRight);
    gbDetalhe->hide();
    v->addWidget(gbDetalhe, 1);
    // Has to come after all the buttons exist: those of the two boxes were not made by the lambda
    // above and would otherwise stay auto-default, so that Enter in a field could press one of
    // them.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
    EnterComoTab(this);

    // The same four buttons are excluded again when the detail panel closes and the bar is shown
    // once more; a change to this set has to be made in both places.
    if (m_tipo == 2)
        for (QWidget* w : std::initializer_list<QWidget*>{btnFoto, btnNovo, btnAlterar, btnRateio}) w->hide();
    // Keeps the click handlers uniform: each one runs inside ExecutaAcao, so the methods
    // themselves catch only the refusals they want to answer in a special way.
    auto liga = [this](QPushButton* b, void (TformCopConSinistro::*acao)()) {
        connect(b, &QPushButton::clicked, this, [this, acao] { ExecutaAcao([this, acao] { (this->*acao)(); }); });
    };
    liga(btnNovo, &TformCopConSinistro::btnNovoClick);
    liga(btnAlterar, &TformCopConSinistro::btnAlterarClick);
    liga(btnExcluir, &TformCopConSinistro::btnExcluirClick);
    liga(btnDetalhamento, &TformCopConSinistro::btnDetalhamentoClick);
    liga(btnRateio, &TformCopConSinistro::btnRateioClick);
    liga(btnFoto, &TformCopConSinistro::btnFotoClick);
    liga(btnNF, &TformCopConSinistro::btnNFClick);
    liga(btnSimular, &TformCopConSinistro::btnSimularClick);
    liga(btnConfirmar, &TformCopConSinistro::btnConfirmarClick);
    connect(btnFechaOcorrencia, &QPushButton::clicked, gbOcorrencia, &QWidget::hide);
    // Undoes what btnDetalhamentoClick hid. The visibility test repeats the choice made for type
    // 2, since showing the whole list would bring back the four buttons that the reserve fund does
    // not have.
    connect(btnFechaDetalhe, &QPushButton::clicked, this, [this] {
        gbDetalhe->hide();
        grdSinistros->show();
        for (QPushButton* b : {btnNovo, btnAlterar, btnExcluir, btnDetalhamento, btnRateio, btnFoto, btnNF, btnSimular})
            b->setVisible(m_tipo != 2 || (b != btnFoto && b != btnNovo && b != btnAlterar && b != btnRateio));
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    connect(cbSituacao, &QComboBox::currentIndexChanged, this, [this] { ExecutaAcao([this] { Atualiza(); }); });
    // The vehicle list depends on the client, so changing the client, by hand or from code,
    // reloads it. btnAlterarClick relies on this when it chooses the vehicle after the client.
    connect(cbCliente, &QComboBox::currentIndexChanged, this, [this] { ExecutaAcao([this] { carregaVeiculos(); }); });
    connect(grdSinistros, &QTableWidget::cellDoubleClicked, this, [this] { ExecutaAcao([this] { btnDetalhamentoClick(); }); });
    connect(grdMembros, &QTableWidget::currentCellChanged, this, [this] { ExecutaAcao([this] { mostraVeiculosDoMembro(); }); });
    resize(980, 600);
    ExecutaAcao([this] {
        AplicaAcessoBotoes(objectName(), this);
        PreencheAssociados(cbCliente, -1);
        Atualiza();
    });
}

// Rebuilds the grid from the database and selects the row whose id is posicionaEm. The first row
// is selected when the id is 0, was deleted or no longer passes the filters; an empty result
// selects nothing.
void TformCopConSinistro::Atualiza(int posicionaEm)
{
    static const char* const situacoes[] = {"", "ATIVO", "FATURADO", "SEM RATEIO"};
    QString sql = QStringLiteral(
        "SELECT ID_SINISTRO, TIPORATEIO, TIPOVALOR, NUMSINISTRO, NUMPARCELA, VALORTOTAL, DTEMISSAO, VALORPARCELA, DTVENCIMENTO, NOME, PLACA, "
        "SITUACAO, VALORORCAMENTO, VALORPORCOTA, NUMERO_BO, LOCAL, MOTIVO, TERCEIRO, PLACATERCEIRO, DTADESAOINI, DTADESAOFIM, TIPOVERIFICACAO, "
        "DTCADASTRO, HRCADASTRO FROM VW_SINISTRO WHERE TIPO = ?");
    // Each value must be appended in the order in which its question mark enters the SQL, because
    // the parameters are matched by position: the type, then the situation, then the member.
    QVariantList v = {m_tipo == 2 ? QStringLiteral("R") : QStringLiteral("S")};
    const int s = cbSituacao->currentIndex();
    if (s > 0) {
        sql += QStringLiteral(" AND SITUACAO = ?");
        v << QString::fromLatin1(situacoes[s]);
    }
    if (m_idCliFor > 0) {
        sql += QStringLiteral(" AND ID_CLIFOR = ?");
        v << m_idCliFor;
    }
    sql += QStringLiteral(" ORDER BY NOME, NUMSINISTRO, NUMPARCELA");
    QSqlQuery q = dmSYS->Executa(sql, v);
    // A blank parameter means 2 decimal places, while a configured 0 is respected, which is why
    // emptiness is tested apart from the number. Values outside the range are pulled in, so 12
    // becomes 8.
    const ValorParametro casasCota = PegaParametroOuVazio(QStringLiteral("CP_CASADEC_COTA"));
    const int casas = casasCota.Vazio() ? 2 : std::clamp(PegaParametroInteiro(QStringLiteral("CP_CASADEC_COTA")), 0, 8);
    grdSinistros->setRowCount(0);
    m_ids.clear();
    int linha = 0, alvo = 0;
    while (q.next()) {
        const int id = q.value(0).toInt();
        grdSinistros->insertRow(linha);
        // The quota value has its own number of decimals, so it does not go through dinheiro: with
        // 3 places, 1234.5 appears as "1.234,500". The decimal comma also makes poe align it
        // right.
        const QString cota = q.value(13).isNull() ? QString() : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(q.value(13).toString().toDouble(), 'f', casas);
        // The query has the id in front, so grid column k receives query column k + 1; the
        // situation, for instance, is query column 11 and grid column 10. Claim numbers are padded
        // to six digits, 42 becoming "000042".
        poe(grdSinistros, linha,
            {q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), QString::number(q.value(3).toInt()).rightJustified(6, QLatin1Char('0')),
             QString::number(q.value(4).toInt()), dinheiro(q.value(5)), dataTexto(q.value(6)), dinheiro(q.value(7)), dataTexto(q.value(8)),
             q.value(9).toString().trimmed(), q.value(10).toString().trimmed(), q.value(11).toString().trimmed(), dinheiro(q.value(12)), cota,
             q.value(14).toString().trimmed(), q.value(15).toString().trimmed(), q.value(16).toString().trimmed(), q.value(17).toString().trimmed(),
             q.value(18).toString().trimmed(), dataTexto(q.value(19)), dataTexto(q.value(20)), q.value(21).toString().trimmed(), dataTexto(q.value(22)),
             q.value(23).isNull() ? QString() : q.value(23).toTime().toString(QStringLiteral("HH:mm"))},
            id);
        if (id == posicionaEm) alvo = linha;
        m_ids << id;
        ++linha;
    }
    grdSinistros->resizeColumnsToContents();
    if (linha > 0) grdSinistros->selectRow(alvo);
}

// Returns 0 when no row is current, which the actions test with id <= 0 before doing anything.
int TformCopConSinistro::idAtual() const
{
    const int l = grdSinistros->currentRow();
    return l >= 0 && l < m_ids.size() ? m_ids[l] : 0;
}

// Gives the ids in grid order, not in the order of the clicks. A row counts when the cell of its
// first column is selected, so this depends on whole rows being selected, even where that column
// is hidden.
QList<int> TformCopConSinistro::idsSelecionados() const
{
    QList<int> r;
    for (int l = 0; l < m_ids.size(); ++l)
        if (grdSinistros->item(l, 0) && grdSinistros->item(l, 0)->isSelected()) r << m_ids[l];
    return r;
}

// Reduces the text to its first letter: "ATIVO" gives A, "FATURADO" gives F and "SEM RATEIO" gives
// S. A new situation beginning with one of these letters would be confused with it. Without a
// current row the result is empty and matches none of them.
QString TformCopConSinistro::situacaoAtual() const
{
    const int l = grdSinistros->currentRow();
    return l >= 0 && grdSinistros->item(l, 10) ? grdSinistros->item(l, 10)->text().left(1) : QString();
}

void TformCopConSinistro::carregaVeiculos() { PreenchePlacas(cbVeiculo, cbCliente->currentData().toInt()); }

// Prepares the shared box for an inclusion. The number of instalments is open and the instalment
// amount is locked at zero; btnAlterarClick sets the opposite, since there a single existing
// instalment is edited. Both modes must set both fields, because the box keeps its state between
// uses.
void TformCopConSinistro::btnNovoClick()
{
    m_alterando = 0;
    gbOcorrencia->setTitle(QStringLiteral("Inclusão de Ocorrência"));
    for (QLineEdit* e : {edtValor, edtValorParcela, edtOrcamento}) e->setText(QStringLiteral("0,00"));
    for (QLineEdit* e : {edtMotivo, edtLocal, edtBO, edtTerceiro, edtPlacaTerceiro}) e->clear();
    edtValorParcela->setEnabled(false);
    spParcelas->setEnabled(true);
    spParcelas->setValue(1);
    const QDate hoje = DataServidor();
    dtOcorrencia->setDate(hoje);
    dtVencimento->setDate(hoje);
    // A member that is not in the list gives -1 from findData, and the maximum with 0 turns that
    // into the first entry, so that an entry stays selected.
    cbCliente->setCurrentIndex(m_idCliFor > 0 ? std::max(0, cbCliente->findData(m_idCliFor)) : 0);
    gbOcorrencia->show();
    dtOcorrencia->setFocus();
}

// Accepts only a row not yet apportioned. The fields are read again from COP_SINISTRO because the
// grid holds only texts and lacks the client and vehicle codes that the combos need.
void TformCopConSinistro::btnAlterarClick()
{
    const int id = idAtual();
    if (id <= 0) return;
    if (situacaoAtual() != QLatin1String("S")) {
        Dialogos::MostraAviso(MsgSomenteSemRateio);
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_CLIFOR, CODVEICULO, DTEMISSAO, DTVENCIMENTO, VALORTOTAL, VALORPARCELA, VALORORCAMENTO, "
                                                "MOTIVO, LOCAL, NUMERO_BO, TERCEIRO, PLACATERCEIRO FROM COP_SINISTRO WHERE ID_SINISTRO = ?"),
                                 {id});
    if (!q.next()) return;
    m_alterando = id;
    gbOcorrencia->setTitle(QStringLiteral("Alteração de Ocorrência"));
    // The client must come before the vehicle: changing it refills cbVeiculo through the connected
    // signal, and a vehicle chosen earlier would be lost.
    cbCliente->setCurrentIndex(std::max(0, cbCliente->findData(q.value(0).toInt())));
    cbVeiculo->setCurrentIndex(std::max(0, cbVeiculo->findData(q.value(1).toInt())));
    dtOcorrencia->setDate(q.value(2).toDate());
    dtVencimento->setDate(q.value(3).toDate());
    edtValor->setText(dinheiro(q.value(4)));
    edtValorParcela->setText(dinheiro(q.value(5)));
    edtOrcamento->setText(dinheiro(q.value(6)));
    edtMotivo->setText(q.value(7).toString().trimmed());
    edtLocal->setText(q.value(8).toString().trimmed());
    edtBO->setText(q.value(9).toString().trimmed());
    edtTerceiro->setText(q.value(10).toString().trimmed());
    edtPlacaTerceiro->setText(q.value(11).toString().trimmed());
    edtValorParcela->setEnabled(true);
    spParcelas->setEnabled(false);
    gbOcorrencia->show();
    edtValor->setFocus();
}

// Collects the box into one record and saves it by the mode that m_alterando gives. The box closes
// and the grid is read again only after success, so a refusal leaves what was typed on the screen
// to be corrected.
void TformCopConSinistro::btnConfirmarClick()
{
    DadosSinistro d;
    d.idCliFor = cbCliente->currentData().toInt();
    d.codVeiculo = cbVeiculo->currentData().toInt();
    d.ocorrencia = dtOcorrencia->date();
    d.vencimento = dtVencimento->date();
    d.valorTotal = moeda(edtValor);
    d.valorParcela = moeda(edtValorParcela);
    d.valorOrcamento = moeda(edtOrcamento);
    d.motivo = edtMotivo->text();
    d.local = edtLocal->text();
    d.bo = edtBO->text();
    d.terceiro = edtTerceiro->text();
    d.placaTerceiro = edtPlacaTerceiro->text().toUpper();
    // A change returns to the same row. An inclusion may create several instalments, and then the
    // last id returned is the one selected; with 3 instalments, that is the third of the list.
    int posiciona = m_alterando;
    try {
        if (m_alterando > 0)
            AlteraSinistro(m_alterando, d);
        else
            posiciona = RegistraSinistro(d, spParcelas->value()).last();
    } catch (const RecusaCooperativa& e) {
        Dialogos::MostraAviso(QString::fromStdString(e.what()));
        (m_alterando > 0 || d.idCliFor > 0 ? static_cast<QWidget*>(edtValor) : cbCliente)->setFocus();
        return;
    }
    gbOcorrencia->hide();
    Atualiza(posiciona);
}

// Deletion is open to situations A and S; any other text, an empty one included, is refused. The
// grid is reloaded without an id because the row no longer exists, so the selection returns to the
// top.
void TformCopConSinistro::btnExcluirClick()
{
    const int id = idAtual();
    if (id <= 0) return;
    const QString s = situacaoAtual();
    if (s != QLatin1String("A") && s != QLatin1String("S")) {
        Dialogos::MostraAviso(MsgJaFaturado);
        return;
    }
    if (!Dialogos::Confirma(QStringLiteral("Confirma Exclusão?"))) return;
    ExcluiSinistro(id);
    Atualiza();
}

void TformCopConSinistro::btnRateioClick()
{
    const int id = idAtual();
    if (id <= 0) return;
    if (situacaoAtual() != QLatin1String("S")) {
        Dialogos::MostraAviso(MsgSomenteSemRateio);
        return;
    }
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT VALORTOTAL, VALORPARCELA FROM COP_SINISTRO WHERE ID_SINISTRO = ?"), {id});
    // The order of the tests matters: next() must succeed before the values are read. A missing
    // row and a total or instalment of zero or less all end in the same message, so the
    // apportionment window opens only with positive amounts.
    if (!q.next() || Currency::deTextoOuZero(q.value(0).toString()) <= Currency() || Currency::deTextoOuZero(q.value(1).toString()) <= Currency()) {
        Dialogos::MostraAviso(QStringLiteral("Valor do sinistro ou parcela inválido!"));
        return;
    }
    if (!TemAcesso(formPrincipal, QStringLiteral("formPrincipal"), QStringLiteral("Sinistro"), QStringLiteral("Rateio"))) return;
    AbreFormModal<TformCopRateio>(this, 3, id);
    // The apportionment can change the situation, so the row is read again. With the filter on
    // "S/Rateio" it may then leave the list, and the first row is selected.
    Atualiza(id);
}

// The reverse of the test in btnRateioClick: a row in situation S has no division to show. The
// others load one line per member, and the vehicles of the current member follow in the second
// grid.
void TformCopConSinistro::btnDetalhamentoClick()
{
    const int id = idAtual();
    if (id <= 0) return;
    if (situacaoAtual() == QLatin1String("S")) {
        Dialogos::MostraAviso(QStringLiteral("Lançamento ainda não possui detalhamento!"));
        return;
    }
    m_detalhe = id;
    QSqlQuery s = dmSYS->Executa(QStringLiteral("SELECT NUMSINISTRO, DTVENCIMENTO, VALORPARCELA, VALORPORCOTA FROM COP_SINISTRO WHERE ID_SINISTRO = ?"),
                                 {id});
    if (s.next())
        lblDetalhe->setText(QStringLiteral("Nº %1   Vencto: %2   Vlr.Parcela: %3   Vlr.Cota: %4")
                                .arg(QString::number(s.value(0).toInt()).rightJustified(6, QLatin1Char('0')), dataTexto(s.value(1)), dinheiro(s.value(2)),
                                     s.value(3).toString()));
    // The left join keeps members whose share has no account yet; their account number and due
    // date stay blank.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SC.ID_CLIFOR, C.CODCF, C.NOME, SC.VALOR, SC.COTAS, SC.ID_CONTA, CT.DTVENCIMENTO "
                                                "FROM COP_SINISTRO_CLIENTE SC JOIN CLF_CLIFOR C ON C.ID_CLIFOR = SC.ID_CLIFOR "
                                                "LEFT JOIN CNT_CONTA CT ON CT.ID_CONTA = SC.ID_CONTA WHERE SC.ID_SINISTRO = ? ORDER BY C.NOME"),
                                 {id});
    // Without the block, filling the grid could fire currentCellChanged and query vehicles for a
    // half-built row. It lasts until the method ends and so also silences setCurrentCell, which is
    // why mostraVeiculosDoMembro is called directly at the end.
    QSignalBlocker bloqueio(grdMembros);
    grdMembros->setRowCount(0);
    int l = 0;
    while (q.next()) {
        grdMembros->insertRow(l);
        poe(grdMembros, l,
            {QString::number(q.value(1).toInt()), q.value(2).toString().trimmed(), dinheiro(q.value(3)),
             Currency::deTextoOuZero(q.value(4).toString()).formatado(2, false), q.value(5).isNull() ? QString() : QString::number(q.value(5).toInt()),
             dataTexto(q.value(6))},
            q.value(0).toInt());
        ++l;
    }
    grdSinistros->hide();
    for (QPushButton* b : {btnNovo, btnAlterar, btnExcluir, btnDetalhamento, btnRateio, btnFoto, btnNF, btnSimular}) b->hide();
    gbDetalhe->show();
    grdMembros->resizeColumnsToContents();
    if (l > 0) grdMembros->setCurrentCell(0, 0);
    mostraVeiculosDoMembro();
}

// Empties the vehicle grid before any test, so no vehicles of the previous member remain when
// there is no current one. The claim comes from m_detalhe and the member from the id that poe
// stored in the first cell.
void TformCopConSinistro::mostraVeiculosDoMembro()
{
    grdVeiculos->setRowCount(0);
    const int linha = grdMembros->currentRow();
    if (linha < 0 || !grdMembros->item(linha, 0)) return;
    const int membro = grdMembros->item(linha, 0)->data(Qt::UserRole).toInt();
    // The quotas, dates and value marked with (*) come from COP_SINISTRO_VEICULO, kept per claim,
    // while the last two dates are the present ones of COP_VEICULO, so the two pairs of dates may
    // differ. The left joins keep vehicles without a model or brand.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT V.PLACA, MA.NOME, MO.NOME, SV.COTAS, SV.DTADESAO, SV.DTSAIDA, SV.VALORVEICULO, V.DTADESAO, V.DTSAIDA "
                                                "FROM COP_SINISTRO_VEICULO SV JOIN COP_VEICULO V ON V.CODVEICULO = SV.CODVEICULO "
                                                "LEFT JOIN VCL_MODELO MO ON MO.CODMODELO = V.CODMODELO LEFT JOIN VCL_MARCA MA ON MA.CODMARCA = MO.CODMARCA "
                                                "WHERE SV.ID_SINISTRO = ? AND SV.ID_CLIFOR = ? ORDER BY V.PLACA"),
                                 {m_detalhe, membro});
    int l = 0;
    while (q.next()) {
        grdVeiculos->insertRow(l);
        poe(grdVeiculos, l,
            {q.value(0).toString().trimmed(), q.value(1).toString().trimmed(), q.value(2).toString().trimmed(),
             Currency::deTextoOuZero(q.value(3).toString()).formatado(2, false), dataTexto(q.value(4)), dataTexto(q.value(5)), dinheiro(q.value(6)),
             dataTexto(q.value(7)), dataTexto(q.value(8))});
        ++l;
    }
}

// Photos are stored by NUMSINISTRO and not by ID_SINISTRO, so all rows with the same claim number
// open the same set of photos.
void TformCopConSinistro::btnFotoClick()
{
    const int id = idAtual();
    if (id <= 0) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT S.NUMSINISTRO, C.NOME FROM COP_SINISTRO S LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = S.ID_CLIFOR "
                                                "WHERE S.ID_SINISTRO = ?"),
                                 {id});
    if (!q.next()) return;
    const int numero = q.value(0).toInt();
    DataSet* fotos = NovoDataSet(this, QStringLiteral("SELECT * FROM COP_SINISTRO_FOTO WHERE NUMSINISTRO = :ID ORDER BY IMAGEM"));
    fotos->setTabelaAtualizacao(QStringLiteral("COP_SINISTRO_FOTO"));
    fotos->setCamposChave({QStringLiteral("NUMSINISTRO"), QStringLiteral("IMAGEM")});
    ConfiguraGravacao(*fotos);
    // The handler already present is kept and called after the new one, so it sees the claim
    // number filled in. It has to be copied before the assignment below, which would otherwise
    // discard it. The number is set only where it is null, leaving existing records untouched.
    auto antes = fotos->BeforePost;
    fotos->BeforePost = [antes, numero](DataSet& ds) {
        if (ds.FieldByName(QStringLiteral("NUMSINISTRO")).IsNull()) ds.FieldByName(QStringLiteral("NUMSINISTRO")).SetAsInteger(numero);
        if (antes) antes(ds);
    };
    fotos->setParametro(QStringLiteral("ID"), numero);
    fotos->Open();
    TformCliforDocumentos janela(this, PegaParametro(QStringLiteral("CP_PASTA_IMAGEM")).Texto().trimmed(), fotos, numero, QStringLiteral("sinistro"));
    janela.setWindowTitle(QStringLiteral("Imagens do Sinistro - cliente: ") + q.value(1).toString().trimmed());
    Dialogos::Modal(janela);
    fotos->Close();
    // The dataset belongs to this window and would pile up with each click until the window is
    // destroyed. Deletion is deferred so that the photo window, which received the pointer and
    // lives until the end of the method, goes first.
    fotos->deleteLater();
}

// Like the photos, the invoices are opened by claim number, not by instalment.
void TformCopConSinistro::btnNFClick()
{
    const int id = idAtual();
    if (id <= 0) return;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NUMSINISTRO FROM COP_SINISTRO WHERE ID_SINISTRO = ?"), {id});
    if (!q.next()) return;
    AbreFormModal<TformCopNotasSinistro>(this, q.value(0).toInt());
    Atualiza(id);
}

// Works on all selected rows instead of the current one, without testing their situation, and does
// not reload the grid afterwards.
void TformCopConSinistro::btnSimularClick()
{
    const QList<int> ids = idsSelecionados();
    if (ids.isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Selecione os sinistros!"));
        return;
    }
    AbreFormModal<TformCopSimulaRateio>(this, ids);
}
