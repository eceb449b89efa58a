#include "fiscal/invoices/formNotaFiscalBusca.h"

#include "fiscal/invoices/NotaFiscal.h"
#include "fiscal/invoices/formNotaFiscalCadastro.h"
#include "framework/Acesso.h"
#include "framework/AcessoBotoes.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/data/DBGrid.h"
#include "platform/data/DataSet.h"
#include "platform/data/ModeloGrade.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "purchasing/RegrasPedido.h"
#include "stock/dmENS.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QString FormularioBusca = QStringLiteral("formNotaFiscalBusca");

QDate leData(const QLineEdit* e) { return QDate::fromString(e->text(), QStringLiteral("dd/MM/yyyy")); }

} // namespace

TformNotaFiscalBusca::TformNotaFiscalBusca(const QString& modo, QWidget* owner) : QDialog(owner), m_modo(modo)
{
    setObjectName(FormularioBusca);
    setWindowTitle(entrada() ? QStringLiteral("Consulta de Notas Fiscais de Entrada") : QStringLiteral("Consulta de Notas Fiscais de Saída"));
    auto* layout = new QVBoxLayout(this);

    auto* topo = new QHBoxLayout;
    auto* gbSituacao = new QGroupBox(QStringLiteral("Situação:"), this);
    auto* ls = new QHBoxLayout(gbSituacao);
    rbAtiva = new QRadioButton(QStringLiteral("&Ativa"), gbSituacao);
    rbEncerrada = new QRadioButton(QStringLiteral("&Encerrada"), gbSituacao);
    rbTodas = new QRadioButton(QStringLiteral("&Todas"), gbSituacao);
    rbAtiva->setObjectName(QStringLiteral("rbAtiva"));
    rbEncerrada->setObjectName(QStringLiteral("rbEncerrada"));
    rbTodas->setObjectName(QStringLiteral("rbTodas"));
    for (QRadioButton* r : {rbAtiva, rbEncerrada, rbTodas}) ls->addWidget(r);
    rbAtiva->setChecked(true);
    topo->addWidget(gbSituacao);
    auto* gbPeriodo = new QGroupBox(QStringLiteral("Período:"), this);
    auto* lp = new QHBoxLayout(gbPeriodo);
    dtpi = new QLineEdit(gbPeriodo);
    dtpi->setObjectName(QStringLiteral("dtpi"));
    dtpf = new QLineEdit(gbPeriodo);
    dtpf->setObjectName(QStringLiteral("dtpf"));
    for (QLineEdit* e : {dtpi, dtpf}) {
        e->setInputMask(QStringLiteral("99/99/9999;_"));
        lp->addWidget(e);
    }
    topo->addWidget(gbPeriodo);
    layout->addLayout(topo);

    auto* gbLocalizar = new QGroupBox(QStringLiteral(" Localizar "), this);
    auto* ll = new QHBoxLayout(gbLocalizar);
    ll->addWidget(new QLabel(QStringLiteral("Filtrar por"), gbLocalizar));
    cbCamposBusca = new QComboBox(gbLocalizar);
    cbCamposBusca->setObjectName(QStringLiteral("cbCamposBusca"));
    cbCamposBusca->addItems({QStringLiteral("NOME FANTASIA"), QStringLiteral("NOME/RAZÃO"), QStringLiteral("NUMERO"), QStringLiteral("SÉRIE")});
    cbCamposBusca->setCurrentIndex(2);
    ll->addWidget(cbCamposBusca);
    ll->addWidget(new QLabel(QStringLiteral("Critério"), gbLocalizar));
    cbOpcoesBusca = new QComboBox(gbLocalizar);
    cbOpcoesBusca->setObjectName(QStringLiteral("cbOpcoesBusca"));
    cbOpcoesBusca->addItems(RegrasPedido::NomesCriterio());
    cbOpcoesBusca->setCurrentIndex(1);
    ll->addWidget(cbOpcoesBusca);
    eTexto = new QLineEdit(gbLocalizar);
    eTexto->setObjectName(QStringLiteral("eTexto"));
    eTexto->installEventFilter(this);
    ll->addWidget(eTexto, 1);
    btnFiltro = new QPushButton(QStringLiteral("Executar filtro"), gbLocalizar);
    btnFiltro->setObjectName(QStringLiteral("btnFiltro"));
    btnFiltro->setAutoDefault(false);
    ll->addWidget(btnFiltro);
    layout->addWidget(gbLocalizar);

    DataSet* ds = lista();
    ds->Close();
    dbgBusca = new DBGrid(this);
    dbgBusca->setObjectName(QStringLiteral("dbgBusca"));
    dbgBusca->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgBusca->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(dbgBusca, 1);

    auto* botoes = new QHBoxLayout;
    auto botao = [&](QPushButton*& b, const char* nome, const QString& texto, const QString& dica) {
        b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        if (!dica.isEmpty()) SetHint(b, dica);
        botoes->addWidget(b);
    };
    const QString quem = entrada() ? QStringLiteral("Nota de Entrada") : QStringLiteral("Nota de Saída");
    botao(btnNovo, "btnNovo", QStringLiteral("&Novo"), QStringLiteral("Incluir ") + quem);
    botao(btnVisualizar, "btnVisualizar", QStringLiteral("&Visualizar"), QStringLiteral("Visualizar ") + quem);
    botoes->addStretch();
    botao(btnFechar, "btnFechar", QStringLiteral("&Fechar"), QString());
    layout->addLayout(botoes);

    connect(rbAtiva, &QRadioButton::clicked, this, [this] { ExecutaAcao([this] { situacao(PegaParametro(QStringLiteral("ES_PERIODO_NF_ATIVA")).Inteiro(30)); }); });
    for (QRadioButton* r : {rbEncerrada, rbTodas})
        connect(r, &QRadioButton::clicked, this, [this] { ExecutaAcao([this] { situacao(PegaParametro(QStringLiteral("ES_PERIODO_NF_ENC")).Inteiro(30)); }); });
    connect(btnFiltro, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { Filtra(); }); });
    connect(btnNovo, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { AbreNota(true); }); });
    connect(btnVisualizar, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { AbreNota(false); }); });
    connect(dbgBusca, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnVisualizar->isEnabled()) ExecutaAcao([this] { AbreNota(false); });
    });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::close);
    resize(900, 520);
    ExecutaAcao([this] {
        AplicaAcessoBotoes(FormularioBusca, this);
        situacao(PegaParametro(QStringLiteral("ES_PERIODO_NF_ATIVA")).Inteiro(30));
    });
    eTexto->setFocus();
}

DataSet* TformNotaFiscalBusca::lista() const { return entrada() ? dmENS->cdsBuscaNotaEntrada : dmENS->cdsBuscaNotaSaida; }

void TformNotaFiscalBusca::situacao(int dias)
{
    const QDate hoje = DataServidor();
    dtpi->setText(hoje.addDays(-dias).toString(QStringLiteral("dd/MM/yyyy")));
    dtpf->setText(hoje.toString(QStringLiteral("dd/MM/yyyy")));
    Filtra();
    lista()->Last();
}

void TformNotaFiscalBusca::Filtra()
{
    using namespace RegrasPedido;
    static const char* colunas[] = {"NOMEFANTASIA", "NOME", "NUMERO", "SERIE"};
    const QString coluna = QLatin1String(colunas[std::clamp(cbCamposBusca->currentIndex(), 0, 3)]);
    QString w = entrada() ? QStringLiteral("WHERE TIPO = 'ENTRADA'") : QStringLiteral("WHERE TIPO = 'SAIDA'");
    w += QStringLiteral(" AND (STATUS IS NULL OR STATUS <> 'E')");
    QVariantMap valores;
    const int emprestimo = PegaParametro(QStringLiteral("ES_NOTA_EMPRESTIMO")).Inteiro(0);
    if (emprestimo > 0) {
        w += QStringLiteral(" AND CODTIPONOTA IS DISTINCT FROM :EMPRESTIMO");
        valores.insert(QStringLiteral("EMPRESTIMO"), emprestimo);
    }
    if (rbAtiva->isChecked()) w += QStringLiteral(" AND DTFECHAMENTO IS NULL");
    else if (rbEncerrada->isChecked()) w += QStringLiteral(" AND DTFECHAMENTO IS NOT NULL");
    const QString texto = eTexto->text().trimmed().toUpper();
    QString legivel;
    if (!texto.isEmpty()) {
        w += QStringLiteral(" AND ");
        AcrescentaCriterio(coluna, static_cast<Criterio>(cbOpcoesBusca->currentIndex()), texto, w, legivel, valores);
    } else {
        const QDate de = leData(dtpi), ate = leData(dtpf);
        if (!de.isValid() || !ate.isValid()) {
            Dialogos::Mensagem(QStringLiteral("Período inválido!"));
            dtpi->setFocus();
            return;
        }
        w += rbEncerrada->isChecked() ? QStringLiteral(" AND DTFECHAMENTO BETWEEN :DE AND :ATE") : QStringLiteral(" AND DTEMISSAO BETWEEN :DE AND :ATE");
        valores.insert(QStringLiteral("DE"), de);
        valores.insert(QStringLiteral("ATE"), ate);
    }
    w += QStringLiteral(" ORDER BY ") + coluna + QStringLiteral(", ID_MOVIMENTO");
    DataSet* ds = lista();
    ds->Close();
    ds->setSQL(QStringLiteral("SELECT * FROM VW_NOTAFISCAL\n") + w);
    ds->limpaParametros();
    for (auto it = valores.begin(); it != valores.end(); ++it) ds->setParametro(it.key(), it.value());
    ds->Open();
    const struct {
        const char* campo;
        const char* titulo;
    } mostradas[] = {{"NUMERO", "Nº Nota"},   {"SERIE", "Série"},         {"DTEMISSAO", "Emissão"},     {"DTENTRADA", "Dt.Movto"},
                     {"NOME", "Nome/Razão Social"}, {"NOMEFANTASIA", "Nome Fantasia"}, {"VALORNOTA", "Valor da Nota"},
                     {"DTFECHAMENTO", "Fecham."}, {"DTCADASTRO", "Cadastro"}, {"ID_MOVIMENTO", "ID Movto"}};
    QStringList campos;
    for (const auto& c : mostradas) {
        ds->FieldByName(QLatin1String(c.campo)).setDisplayLabel(QString::fromUtf8(c.titulo));
        campos << QLatin1String(c.campo);
    }
    ds->FieldByName(QStringLiteral("VALORNOTA")).setDisplayFormat(QStringLiteral("#,##0.00"));
    dbgBusca->setDataSet(ds);
    dbgBusca->modelo()->defineColunas(campos);
    dbgBusca->setColumnWidth(4, 260);
    btnVisualizar->setEnabled(!ds->IsEmpty());
}

void TformNotaFiscalBusca::AbreNota(bool nova)
{
    QPushButton* b = nova ? btnNovo : btnVisualizar;
    if (!TemAcesso(b, FormularioBusca, QStringLiteral("BOTAO"), b->toolTip())) return;
    DataSet* ds = lista();
    const int id = nova || ds->IsEmpty() ? 0 : int(ds->FieldByName(QStringLiteral("ID_MOVIMENTO")).AsInteger());
    if (!nova && id <= 0) return;
    {
        TformNotaFiscalCadastro janela(this);
        janela.SetTipoCliFor(entrada() ? QStringLiteral("F") : QStringLiteral("C"));
        janela.IdMovimento = id;
        Dialogos::Modal(janela);
    }
    // The list shows what the note became (closed, deleted, new).
    Filtra();
    if (id > 0) ds->Locate(QStringLiteral("ID_MOVIMENTO"), id);
    AplicaAcessoBotoes(FormularioBusca, this);
}

bool TformNotaFiscalBusca::eventFilter(QObject* alvo, QEvent* e)
{
    if (alvo == eTexto && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !eTexto->text().trimmed().isEmpty()) {
            ExecutaAcao([this] { Filtra(); });
            return true;
        }
    }
    return QDialog::eventFilter(alvo, e);
}
