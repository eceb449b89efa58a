#include "stock/formEstoqueMovimento.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/data/DBGrid.h"
#include "platform/data/Formatos.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Dialogos.h"
#include "stock/dmEST.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString sqlCardex(const QString& visao)
{
    return QStringLiteral("SELECT * FROM %1 WHERE ID_MERCADORIA = :ID ORDER BY DTMOVIMENTO, DTLANCAMENTO, HRLANCAMENTO, "
                          "ID_ITENSMOVIMENTO")
        .arg(visao);
}

} // namespace

TformEstoqueMovimento::TformEstoqueMovimento(QWidget* parent, int idMercadoria) : QDialog(parent), IdMercadoria(idMercadoria)
{
    setObjectName(QStringLiteral("formEstoqueMovimento"));
    setWindowTitle(QStringLiteral("Movimento da Mercadoria"));
    resize(798, 540);
    cdsCardex = new DataSet(dmSYS->SQLConn, sqlCardex(QStringLiteral("VW_MERCADORIA_MOVIMENTO")), this);
    cdsCardexGrade = new DataSet(dmSYS->SQLConn, sqlCardex(QStringLiteral("VW_MERCADORIA_MOVIMENTO_GRADE")), this);
    for (DataSet* ds : {cdsCardex, cdsCardexGrade}) {
        ds->adicionaCalculado(QStringLiteral("SALDO"), TipoCampo::Decimal).setDisplayFormat(QStringLiteral("#,##0.00"));
        ds->adicionaCalculado(QStringLiteral("PRLIQUIDO2"), TipoCampo::Decimal).setDisplayFormat(QStringLiteral("#,##0.00"));
        ds->OnCalcFields = [this](DataSet& d) {
            const int item = int(d.FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).AsInteger());
            d.FieldByName(QStringLiteral("SALDO")).SetValue(m_saldos.value(item, SaldoAnterior));
            d.FieldByName(QStringLiteral("PRLIQUIDO2"))
                .SetValue(std::nearbyint(d.FieldByName(QStringLiteral("PRECOLIQUIDO")).AsFloat() * 100.0) / 100.0);
        };
    }
    if (dmEST && dmEST->cdsMercadoria->Active() && !dmEST->cdsMercadoria->IsEmpty() &&
        dmEST->cdsMercadoria->FieldByName(QStringLiteral("ID_MERCADORIA")).AsInteger() == idMercadoria)
        setWindowTitle(windowTitle() + QStringLiteral(": ") + dmEST->cdsMercadoria->FieldByName(QStringLiteral("DESCRICAO")).AsString());

    edtDtIni = new QLineEdit(this);
    edtDtIni->setObjectName(QStringLiteral("edtDtIni"));
    edtDtIni->setInputMask(QStringLiteral("99/99/9999;_"));
    edtDtFim = new QLineEdit(this);
    edtDtFim->setObjectName(QStringLiteral("edtDtFim"));
    edtDtFim->setInputMask(QStringLiteral("99/99/9999;_"));
    edtSaldoAnterior = new QLineEdit(this);
    edtSaldoAnterior->setObjectName(QStringLiteral("edtSaldoAnterior"));
    edtSaldoAnterior->setReadOnly(true);
    auto radio = [this](QRadioButton*& rb, const char* nome, const QString& legenda) {
        rb = new QRadioButton(legenda, this);
        rb->setObjectName(QLatin1String(nome));
        connect(rb, &QRadioButton::clicked, this, [this] { btnFiltrarClick(); });
    };
    radio(rbEntrada, "rbEntrada", QStringLiteral("Entrada"));
    radio(rbSaida, "rbSaida", QStringLiteral("Saída"));
    radio(rbTudo, "rbTudo", QStringLiteral("Tudo"));
    radio(rbEntradaDev, "rbEntradaDev", QStringLiteral("Entrada/Dev.Vendas"));
    radio(rbSaidaDev, "rbSaidaDev", QStringLiteral("Saída/Dev.Vendas"));
    radio(rbCondicional, "rbCondicional", QStringLiteral("Condicional"));
    rbTudo->setChecked(true);
    auto botao = [this](QPushButton*& b, const char* nome, const QString& legenda) {
        b = new QPushButton(legenda, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
    };
    botao(btnFiltrar, "btnFiltrar", QStringLiteral("Filtrar"));
    botao(btnCancelar, "btnCancelar", QStringLiteral("Cancelar Filtro"));
    botao(btnMovimento, "btnMovimento", QStringLiteral("&Movimento 2"));
    botao(btnFechar, "btnFechar", QStringLiteral("&Fechar"));
    connect(btnFiltrar, &QPushButton::clicked, this, [this] { btnFiltrarClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });
    connect(btnMovimento, &QPushButton::clicked, this, [this] { btnMovimentoClick(); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    lblEntrada = new QLabel(this);
    lblEntrada->setObjectName(QStringLiteral("lblEntrada"));
    lblSaida = new QLabel(this);
    lblSaida->setObjectName(QStringLiteral("lblSaida"));
    lblDevolucao = new QLabel(this);
    lblDevolucao->setObjectName(QStringLiteral("lblDevolucao"));
    lblAcerto = new QLabel(this);
    lblAcerto->setObjectName(QStringLiteral("lblAcerto"));

    dbgMovimento = new DBGrid(this);
    dbgMovimento->setObjectName(QStringLiteral("dbgMovimento"));

    auto* periodo = new QHBoxLayout;
    periodo->addWidget(new QLabel(QStringLiteral("Período:"), this));
    periodo->addWidget(edtDtIni);
    periodo->addWidget(new QLabel(QStringLiteral("a"), this));
    periodo->addWidget(edtDtFim);
    periodo->addWidget(btnFiltrar);
    periodo->addWidget(btnCancelar);
    periodo->addStretch();
    periodo->addWidget(new QLabel(QStringLiteral("Saldo Anterior"), this));
    periodo->addWidget(edtSaldoAnterior);
    auto* tipos = new QHBoxLayout;
    for (QRadioButton* rb : {rbEntrada, rbSaida, rbTudo, rbEntradaDev, rbSaidaDev, rbCondicional}) tipos->addWidget(rb);
    tipos->addStretch();
    auto* totais = new QFormLayout;
    totais->addRow(QStringLiteral("Total Entradas:"), lblEntrada);
    totais->addRow(QStringLiteral("Total Saídas:"), lblSaida);
    totais->addRow(QStringLiteral("Devoluções:"), lblDevolucao);
    totais->addRow(QStringLiteral("Acertos:"), lblAcerto);
    auto* rodape = new QHBoxLayout;
    rodape->addLayout(totais);
    rodape->addStretch();
    rodape->addWidget(btnMovimento);
    rodape->addWidget(btnFechar);
    auto* l = new QVBoxLayout(this);
    l->addLayout(periodo);
    l->addLayout(tipos);
    l->addWidget(dbgMovimento, 1);
    l->addLayout(rodape);

    if (PegaParametro(QStringLiteral("GE_SOMENTE_FI")).Ligado()) btnMovimento->hide();
    abre(cdsCardex);
    CalculaTotais();
    edtDtIni->setFocus();
}

TformEstoqueMovimento::~TformEstoqueMovimento() = default;

void TformEstoqueMovimento::abre(DataSet* ds)
{
    ds->Close();
    ds->setParametro(QStringLiteral("ID"), IdMercadoria);
    ds->Open();
    calculaSaldos();
}

void TformEstoqueMovimento::configuraColunas(DataSet* ds)
{
    struct Coluna {
        const char* campo;
        const char* titulo;
    };
    static const Coluna colunas[] = {
        {"NUMERONOTA", "Nº Nota"},  {"SERIENOTA", "Série"},       {"DTEMISSAO", "Emissão"},         {"DTMOVIMENTO", "Dt.Movto"},
        {"NOMEGRADE", "Grade"},     {"TIPONOTA", "Tipo Nota"},    {"TIPO3", "Tipo"},                {"QUANTIDADE", "Qtidade"},
        {"PRLIQUIDO2", "Pr.Unitário"}, {"SALDO", "Saldo"},        {"NOMECLIFOR", "Cliente/Fornecedor"}, {"COMPRADOR", "Comprador"},
        {"VENDEDOR", "Vendedor/Usuário"}, {"SOLICITANTE", "Solicitante"},
    };
    const bool saldoVisivel = rbTudo->isChecked();
    QStringList ordem;
    for (const Coluna& c : colunas) {
        QString campo = c.campo == QStringLiteral("TIPO3") && !m_grade ? QStringLiteral("TIPO") : QLatin1String(c.campo);
        if (campo == QStringLiteral("PRLIQUIDO2") && PegaParametro(QStringLiteral("ES_MOVMER_PRBRUTO")).Ligado())
            campo = QStringLiteral("PRECOUNITARIO");
        Campo* f = ds->FindField(campo);
        if (!f || (c.campo == QStringLiteral("PRLIQUIDO2") && !MostraPreco) || (campo == QStringLiteral("SALDO") && !saldoVisivel))
            continue;
        f->setDisplayLabel(QString::fromUtf8(c.titulo));
        ordem << campo;
    }
    ds->FieldByName(QStringLiteral("QUANTIDADE")).setDisplayFormat(QStringLiteral("#,##0.00"));
    dbgMovimento->setDataSet(ds);
    dbgMovimento->modelo()->defineColunas(ordem);
    dbgMovimento->resizeColumnsToContents();
}

// Running balance: the opening balance plus the quantities of every row shown up to each row.
void TformEstoqueMovimento::calculaSaldos()
{
    DataSet* ds = atual();
    m_saldos.clear();
    const int campoItem = ds->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).Index();
    const int campoQtde = ds->FieldByName(QStringLiteral("QUANTIDADE")).Index();
    double saldo = SaldoAnterior;
    for (int r = 0; r < ds->RecordCount(); ++r) {
        saldo += ds->valorNaLinha(r, campoQtde).toDouble();
        if (!m_grade) saldo = std::nearbyint(saldo * 1000.0) / 1000.0;
        m_saldos.insert(ds->valorNaLinha(r, campoItem).toInt(), saldo);
    }
    ds->Refresh();
    configuraColunas(ds);
    edtSaldoAnterior->setText(Formatos::numero(SaldoAnterior));
}

void TformEstoqueMovimento::btnFiltrarClick()
{
    DataSet* ds = atual();
    QStringList condicoes;
    const auto ini = Formatos::leData(edtDtIni->text());
    const auto fim = Formatos::leData(edtDtFim->text());
    if (ini) condicoes << QStringLiteral("(DTMOVIMENTO >= '%1')").arg(Formatos::data(*ini));
    if (fim) condicoes << QStringLiteral("(DTMOVIMENTO <= '%1')").arg(Formatos::data(*fim));
    const QString tipo = m_grade ? QStringLiteral("TIPO3") : QStringLiteral("TIPO");
    if (rbEntrada->isChecked()) condicoes << QStringLiteral("(%1 = 'ENTRADA')").arg(tipo);
    else if (rbSaida->isChecked()) condicoes << QStringLiteral("(%1 = 'SAIDA')").arg(tipo);
    else if (m_grade && rbEntradaDev->isChecked()) condicoes << QStringLiteral("(TIPO3 = 'ENTRADA' OR TIPO3 = 'DEVOLUCAO' )");
    else if (m_grade && rbSaidaDev->isChecked()) condicoes << QStringLiteral("(TIPO3 = 'SAIDA' OR TIPO3 = 'DEVOLUCAO' )");
    else if (m_grade && rbCondicional->isChecked())
        condicoes << QStringLiteral("(TIPONOTA = 'CONDICIONAL' AND DTFECHAMENTO IS NULL )");

    // Opening balance: the rows before the first one the filter keeps (every row when none).
    ds->setFiltered(false);
    ds->setFilter(condicoes.join(QStringLiteral(" AND ")));
    ds->setFiltered(!condicoes.isEmpty());
    int primeiro = -1;
    if (ds->RecordCount() > 0) primeiro = int(ds->valorNaLinha(0, ds->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).Index()).toInt());
    ds->setFiltered(false);
    double anterior = 0;
    const int campoItem = ds->FieldByName(QStringLiteral("ID_ITENSMOVIMENTO")).Index();
    const int campoQtde = ds->FieldByName(QStringLiteral("QUANTIDADE")).Index();
    for (int r = 0; r < ds->RecordCount(); ++r) {
        if (ds->valorNaLinha(r, campoItem).toInt() == primeiro) break;
        anterior += ds->valorNaLinha(r, campoQtde).toDouble();
    }
    SaldoAnterior = condicoes.isEmpty() ? 0 : anterior;
    ds->setFiltered(!condicoes.isEmpty());
    calculaSaldos();
    ds->First();
    CalculaTotais();
}

void TformEstoqueMovimento::btnCancelarClick()
{
    edtDtIni->clear();
    edtDtFim->clear();
    for (DataSet* ds : {cdsCardex, cdsCardexGrade}) {
        if (!ds->Active()) continue;
        ds->setFiltered(false);
        ds->setFilter(QString());
    }
    SaldoAnterior = 0;
    calculaSaldos();
    CalculaTotais();
}

void TformEstoqueMovimento::btnMovimentoClick()
{
    atual()->Close();
    m_grade = !m_grade;
    setWindowTitle(m_grade ? QStringLiteral("Movimento Geral da Mercadoria") : QStringLiteral("Movimento da Mercadoria"));
    btnMovimento->setText(m_grade ? QStringLiteral("Movimento 1") : QStringLiteral("&Movimento 2"));
    SaldoAnterior = 0;
    abre(atual());
    CalculaTotais();
}

void TformEstoqueMovimento::CalculaTotais()
{
    const QString visao = m_grade ? QStringLiteral("VW_MERCADORIA_MOVIMENTO_GRADE") : QStringLiteral("VW_MERCADORIA_MOVIMENTO");
    QString base = QStringLiteral("SELECT SUM(QUANTIDADE) AS \"QUANTIDADE\" FROM %1 WHERE ID_MERCADORIA = ?").arg(visao);
    QVariantList valores{IdMercadoria};
    if (const auto ini = Formatos::leData(edtDtIni->text())) {
        base += QStringLiteral(" AND DTMOVIMENTO >= ?");
        valores << *ini;
    }
    if (const auto fim = Formatos::leData(edtDtFim->text())) {
        base += QStringLiteral(" AND DTMOVIMENTO <= ?");
        valores << *fim;
    }
    auto soma = [&](const QString& condicao) {
        QSqlQuery q = dmSYS->Executa(base + condicao, valores);
        return q.next() ? q.value(0).toDouble() : 0.0;
    };
    lblSaida->setText(Formatos::numero(soma(QStringLiteral(" AND (TIPO = 'SAIDA' OR TIPO = 'ECF') AND QUANTIDADE < 0"))));
    lblDevolucao->setText(Formatos::numero(soma(QStringLiteral(" AND TIPO = 'SAIDA' AND QUANTIDADE > 0"))));
    lblEntrada->setText(Formatos::numero(soma(QStringLiteral(" AND TIPO = 'ENTRADA'"))));
    lblAcerto->setText(Formatos::numero(soma(QStringLiteral(" AND TIPO = 'ACERTO'"))));
}
