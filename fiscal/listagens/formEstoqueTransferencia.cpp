/*
 * Exports or imports the product and supplier registers through a text file that the user names.
 * The id of the checked radio button drives everything: it picks the parameter that fills in the
 * path, enables the date fields and selects the call made by the start button. Changing the type
 * resets the path, the log and the result label. A transfer reports line by line into the log, and
 * the result label is filled only when it ends without an exception.
 */
#include "fiscal/listagens/formEstoqueTransferencia.h"

#include "fiscal/listagens/ComponentesListagens.h"
#include "fiscal/listagens/TransferenciaCadastros.h"
#include "framework/Parametros.h"
#include "framework/TrataErro.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Indexed by the radio button id, so the order must match the list of types in the constructor: id
// 2, export suppliers, reads ES_PASTA_EXPORTA_FOR.
const char* const kArquivos[] = {"ES_PASTA_EXPORTA_PRO", "ES_PASTA_IMPORTA_PRO", "ES_PASTA_EXPORTA_FOR", "ES_PASTA_IMPORTA_FOR"};

QDate dataDoParametro(const char* chave)
{
    // Empty text and impossible days such as 31/02/2024 both give an invalid QDate, which takes
    // the fallback below.
    const QDate d = QDate::fromString(PegaParametro(QLatin1String(chave)).Texto().trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d : QDate(1900, 1, 1);   // never exported: every row
}

} // namespace

TformEstoqueTransferencia::TformEstoqueTransferencia(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formEstoqueTransferencia"));
    setWindowTitle(QStringLiteral("Exportação e Importação"));
    resize(434, 434);
    auto* grupo = new QGroupBox(QStringLiteral("Tipo de Transferência"), this);
    grupo->setObjectName(QStringLiteral("gbTipo"));
    rgTipo = new QButtonGroup(this);
    auto* lg = new QVBoxLayout(grupo);
    const QStringList tipos{QStringLiteral("Exportar Produtos"), QStringLiteral("Importar Produtos"), QStringLiteral("Exportar Fornecedores"),
                            QStringLiteral("Importar Fornecedores")};
    for (int i = 0; i < tipos.size(); ++i) {
        auto* r = new QRadioButton(tipos[i], grupo);
        r->setObjectName(QStringLiteral("rbTipo%1").arg(i));
        // The ids are tested as numbers elsewhere: 0 and 2 export, 1 and 3 import.
        rgTipo->addButton(r, i);
        lg->addWidget(r, 0, Qt::AlignLeft);
    }
    // Checked before idToggled is connected, because AplicaTipo uses widgets that are created
    // further down.
    rgTipo->button(0)->setChecked(true);
    eArquivo = new QLineEdit(this);
    eArquivo->setObjectName(QStringLiteral("eArquivo"));
    dtpProduto = CampoData(this, QStringLiteral("dtpProduto"));
    dtpProduto->setDate(dataDoParametro("UT_DT_TRANSF_PRO"));
    dtpFornecedor = CampoData(this, QStringLiteral("dtpFornecedor"));
    dtpFornecedor->setDate(dataDoParametro("UT_DT_TRANSF_FOR"));
    btnTransf = new QPushButton(QStringLiteral("&Iniciar Transferência"), this);
    btnTransf->setObjectName(QStringLiteral("btnTransf"));
    btnAjuda = new QPushButton(QStringLiteral("?"), this);
    btnAjuda->setObjectName(QStringLiteral("btnAjuda"));
    meLog = new QPlainTextEdit(this);
    meLog->setObjectName(QStringLiteral("meLog"));
    meLog->setReadOnly(true);
    pnResultado = new QLabel(this);
    pnResultado->setObjectName(QStringLiteral("pnResultado"));
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Arquivo Txt"), this), 0, 0);
    g->addWidget(eArquivo, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Produto à partir de"), this), 1, 0);
    g->addWidget(dtpProduto, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("Fornec.à partir de"), this), 2, 0);
    g->addWidget(dtpFornecedor, 2, 1);
    g->addWidget(btnTransf, 3, 0, 1, 2);
    g->addWidget(btnAjuda, 3, 2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(grupo);
    l->addLayout(g);
    l->addWidget(new QLabel(QStringLiteral("Processamento"), this));
    l->addWidget(meLog, 1);
    l->addWidget(pnResultado);
    for (QPushButton* b : {btnTransf, btnAjuda}) b->setAutoDefault(false);
    connect(rgTipo, &QButtonGroup::idToggled, this, [this](int, bool marcado) {
        // Switching options emits idToggled twice, once for the button going off and once for the
        // one going on. Only the second applies the type.
        if (marcado) AplicaTipo();
    });
    connect(btnTransf, &QPushButton::clicked, this, &TformEstoqueTransferencia::btnTransfClick);
    connect(btnAjuda, &QPushButton::clicked, this, [] {
        MostraParametrosUtilizados(QStringLiteral("UT_DT_TRANSF_PRO/UT_DT_TRANSF_FOR/ES_ID_TRANSF_FOR/ES_PASTA_EXPORTA_PRO/"
                                                  "ES_PASTA_IMPORTA_PRO/ES_PASTA_EXPORTA_FOR/ES_PASTA_IMPORTA_FOR/"));
    });
    // Applies the initial option by hand, since its check happened before the connection.
    AplicaTipo();
}

void TformEstoqueTransferencia::AplicaTipo()
{
    const int tipo = rgTipo->checkedId();
    // checkedId() is -1 when nothing is checked, which would index outside the array; the option
    // checked in the constructor prevents that. A path typed by the user is overwritten here.
    eArquivo->setText(PegaParametro(QLatin1String(kArquivos[tipo])).Texto().trimmed());
    // Either export enables both dates, but btnTransfClick reads only the one that belongs to the
    // chosen register.
    const bool exporta = tipo == 0 || tipo == 2;
    dtpProduto->setEnabled(exporta);
    dtpFornecedor->setEnabled(exporta);
    meLog->clear();
    pnResultado->clear();
}

void TformEstoqueTransferencia::btnTransfClick()
{
    const int tipo = rgTipo->checkedId();
    const QString arquivo = Caminhos::mapeia(eArquivo->text().trimmed());
    // The test uses the typed text rather than the mapped path, and so do the messages, so the
    // user sees the name as entered.
    if (eArquivo->text().trimmed().isEmpty()) {
        Dialogos::MostraAviso(QStringLiteral("Informe o arquivo da transferência!"));
        return;
    }
    const bool exporta = tipo == 0 || tipo == 2;
    // Only an export to an existing file asks for confirmation. The log is cleared after this
    // point, so declining keeps the previous run's output on screen.
    if (exporta && QFileInfo::exists(arquivo) &&
        !Dialogos::Confirma(QStringLiteral("O arquivo ") + eArquivo->text().trimmed() + QStringLiteral(" já existe. Deseja substituí-lo?")))
        return;
    meLog->clear();
    pnResultado->clear();
    LogEmLotes log(meLog);
    auto registra = [&](const QString& l) { log(l); };
    using namespace TransferenciaCadastros;
    try {
        // Importa receives no type, so options 1 and 3 differ here only in the path that
        // AplicaTipo proposed.
        if (exporta)
            Exporta(tipo == 0 ? Tipo::Produtos : Tipo::Fornecedores, tipo == 0 ? dtpProduto->date() : dtpFornecedor->date(), arquivo, registra);
        else
            Importa(arquivo, registra);
    } catch (const Recusa& r) {
        log.descarrega();
        Dialogos::MostraErro(r.mensagem());
        return;
    } catch (const std::exception& e) {
        log.descarrega();
        Dialogos::MostraErro(TraduzErroBanco(QString::fromStdString(e.what())));
        return;
    }
    log.descarrega();
    pnResultado->setText(QStringLiteral("Transferência realizada com sucesso!"));
    Dialogos::Mensagem(QStringLiteral("Transferência realizada com sucesso!"));
}
