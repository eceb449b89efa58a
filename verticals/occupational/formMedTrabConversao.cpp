/*
 * Dialog that turns two text files, one of companies and one of billing, into billing for a chosen
 * issue date and due month. The convert button reads both files into m_leitura, shows the
 * companies, the reading log and the rejections, and calls the conversion only when nothing was
 * rejected. m_leitura outlives the click, so the two filter buttons can list the companies again
 * without reading the files. The reading and converting themselves are done by
 * ConversaoFaturamento; this code checks, asks and displays.
 */
#include "verticals/occupational/formMedTrabConversao.h"

#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order matters: the position in this list plus one is the month number handed to the
// conversion, so MARÇO at index 2 gives 3.
const QStringList MesesConversao = {QStringLiteral("JANEIRO"), QStringLiteral("FEVEREIRO"), QStringLiteral("MARÇO"), QStringLiteral("ABRIL"),
                                    QStringLiteral("MAIO"),    QStringLiteral("JUNHO"),     QStringLiteral("JULHO"), QStringLiteral("AGOSTO"),
                                    QStringLiteral("SETEMBRO"), QStringLiteral("OUTUBRO"),  QStringLiteral("NOVEMBRO"), QStringLiteral("DEZEMBRO")};

// Builds one file row and hands the edit and the button back through the reference parameters,
// which are the dialog's members. Both belong to the returned widget, which is a child of `dono`.
QWidget* arquivoConversao(QWidget* dono, QLineEdit*& edit, QPushButton*& botao, const char* nomeEdit, const char* nomeBotao)
{
    auto* w = new QWidget(dono);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    edit = Nomeado(new QLineEdit(w), nomeEdit);
    botao = Nomeado(new QPushButton(QStringLiteral("..."), w), nomeBotao);
    botao->setMaximumWidth(30);
    l->addWidget(edit);
    l->addWidget(botao);
    // The lambda copies the pointer held in `edit`, so the edit must have been created before this
    // connection.
    QObject::connect(botao, &QPushButton::clicked, dono, [dono, edit] {
        // The folder in the parameter MT_PASTA_TXT wins as the starting place; when it is blank,
        // the path already typed is used.
        const QString pasta = PegaParametro(QStringLiteral("MT_PASTA_TXT")).Texto().trimmed();
        const QString f = QFileDialog::getOpenFileName(dono, QString(), pasta.isEmpty() ? edit->text() : pasta,
                                                       QStringLiteral("Arquivos Textos (*.txt)"));
        // Cancelling the file dialog returns an empty name, and the earlier path then stays.
        if (!f.isEmpty()) edit->setText(f);
    });
    return w;
}

} // namespace

TformMedTrabConversao::TformMedTrabConversao(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formMedTrabConversao"));
    setWindowTitle(QStringLiteral("Conversão do Faturamento"));
    auto* principal = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Arquivo Txt Cadastro de Empresas"), arquivoConversao(this, edtEmpresas, btnEmpresas, "edtEmpresas", "btnEmpresas"));
    form->addRow(QStringLiteral("Arquivo Txt do Faturamento"),
                 arquivoConversao(this, edtFaturamento, btnFaturamento, "edtFaturamento", "btnFaturamento"));
    // The server's date, not the workstation's, gives the initial issue date, month and year.
    const QDate hoje = DataServidor();
    dtEmissao = Nomeado(new QDateEdit(hoje, this), "dtEmissao");
    dtEmissao->setCalendarPopup(true);
    dtEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    form->addRow(QStringLiteral("Data Emissão"), dtEmissao);
    auto* mesAno = new QWidget(this);
    auto* lm = new QHBoxLayout(mesAno);
    lm->setContentsMargins(0, 0, 0, 0);
    cbMes = Nomeado(new QComboBox(mesAno), "cbMes");
    cbMes->addItems(MesesConversao);
    cbMes->setCurrentIndex(hoje.month() - 1);
    speAno = Nomeado(new QSpinBox(mesAno), "speAno");
    // The range must come before the value: a spin box starts with a maximum of 99, so a year such
    // as 2024 set first would be cut to 99 and then raised to 2000.
    speAno->setRange(2000, 2100);
    speAno->setValue(hoje.year());
    lm->addWidget(cbMes);
    lm->addWidget(speAno);
    lm->addStretch();
    form->addRow(QStringLiteral("Mês\\Ano do Vencimento"), mesAno);
    principal->addLayout(form);

    auto* memos = new QHBoxLayout;
    // Each tuple carries the address of a member pointer, so the loop body assigns mmLeitura and
    // mmRejeicoes themselves.
    for (auto [memo, nome, titulo] : {std::tuple{&mmLeitura, "mmLeitura", "Leitura do arquivo do faturamento"},
                                      std::tuple{&mmRejeicoes, "mmRejeicoes", "Rejeições"}}) {
        auto* col = new QVBoxLayout;
        col->addWidget(new QLabel(QString::fromUtf8(titulo), this));
        *memo = Nomeado(new QPlainTextEdit(this), nome);
        (*memo)->setReadOnly(true);
        col->addWidget(*memo);
        memos->addLayout(col);
    }
    principal->addLayout(memos);
    principal->addWidget(new QLabel(QStringLiteral("Leitura do arquivo de empresas"), this));
    // These five columns must stay in the same order as the cells built in mostraEmpresas.
    dbgEmpresas = Nomeado(new QTableWidget(0, 5, this), "dbgEmpresas");
    dbgEmpresas->setHorizontalHeaderLabels({QStringLiteral("Contrato"), QStringLiteral("Cód.Cliente"), QStringLiteral("Cód.Banco"),
                                            QStringLiteral("Cód.Plano Cta"), QStringLiteral("Empresa")});
    dbgEmpresas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgEmpresas->horizontalHeader()->setStretchLastSection(true);
    principal->addWidget(dbgEmpresas);
    auto* botoes = new QHBoxLayout;
    btnRejeitadas = Nomeado(new QPushButton(QStringLiteral("Mostrar Somente Empresas Rejeitadas"), this), "btnRejeitadas");
    btnTodas = Nomeado(new QPushButton(QStringLiteral("Mostrar Todas as Empresas"), this), "btnTodas");
    btnConverter = Nomeado(new QPushButton(QStringLiteral("CONVERTER"), this), "btnConverter");
    botoes->addWidget(btnRejeitadas);
    botoes->addWidget(btnTodas);
    botoes->addStretch();
    botoes->addWidget(btnConverter);
    principal->addLayout(botoes);
    connect(btnRejeitadas, &QPushButton::clicked, this, [this] { mostraEmpresas(true); });
    connect(btnTodas, &QPushButton::clicked, this, [this] { mostraEmpresas(false); });
    // btnConverterClick refuses by throwing Recusa, and an exception must not escape into Qt's
    // event loop, so the click goes through ExecutaAcao.
    connect(btnConverter, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnConverterClick(); }); });
    resize(900, 620);
    EnterComoTab(this);
}

// Rebuilds the grid from the last reading kept in m_leitura; before any reading the grid is just
// emptied. With `soRejeitadas`, only the companies whose completa() is false are listed.
void TformMedTrabConversao::mostraEmpresas(bool soRejeitadas)
{
    dbgEmpresas->setRowCount(0);
    for (const ConversaoFaturamento::Empresa& e : m_leitura.empresas) {
        if (soRejeitadas && e.completa()) continue;
        // The row count before the insertion is the index of the new last row: with 3 rows
        // present, the new one is row 3.
        const int l = dbgEmpresas->rowCount();
        dbgEmpresas->insertRow(l);
        const QStringList celulas = {e.contrato, QString::number(e.idCliFor), QString::number(e.codBanco), QString::number(e.codPlanoConta), e.empresa};
        for (int c = 0; c < celulas.size(); ++c) dbgEmpresas->setItem(l, c, new QTableWidgetItem(celulas.at(c)));
    }
}

void TformMedTrabConversao::btnConverterClick()
{
    using namespace ConversaoFaturamento;
    // Thrown before anything is cleared, so the result of an earlier reading stays on screen.
    if (!QFileInfo::exists(edtEmpresas->text().trimmed())) throw Recusa(QStringLiteral("Arquivo das empresas não existe!"));
    {
        // One row is enough to know that the batch is not empty. The inner block also ends the
        // query before the files are read.
        QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT FIRST 1 1 FROM VW_LOTEBOLETA"));
        if (q.next() && !Dialogos::Confirma(QStringLiteral("Lote de emissão de boletas possui algumas contas! \rDeseja continuar mesmo assim?")))
            return;
    }
    mmLeitura->clear();
    mmRejeicoes->clear();
    // The old reading is dropped before the new one starts, so if Le throws, the filter buttons
    // cannot bring back companies of the earlier files.
    m_leitura = Leitura();
    dbgEmpresas->setRowCount(0);
    m_leitura = Le(edtEmpresas->text().trimmed(), edtFaturamento->text().trimmed());
    // Listed before the checks below, so the companies can be looked at even when the run stops on
    // rejections.
    mostraEmpresas(false);
    // Collects customer and contract, as in "12 (345)" for customer 12 and contract 345. The
    // notice does not end the run by itself; only entries in `rejeicoes` do.
    QStringList incompletas;
    for (const Empresa& e : m_leitura.empresas)
        if (!e.completa()) incompletas << QStringLiteral("%1 (%2)").arg(e.idCliFor).arg(e.contrato);
    if (!incompletas.isEmpty())
        Dialogos::MostraAviso(QStringLiteral("Empresas sem cliente, banco, plano de contas ou dia de vencimento no contrato:\r") +
                              incompletas.join(QStringLiteral(", ")));
    mmLeitura->setPlainText(m_leitura.progresso.join(QLatin1Char('\n')));
    if (!m_leitura.rejeicoes.isEmpty()) {
        mmRejeicoes->setPlainText(m_leitura.rejeicoes.join(QLatin1Char('\n')));
        Dialogos::MostraAviso(QStringLiteral("Houve algumas rejeições! Confira-as!\r\rRotina não completada!"));
        // Leaves before Converte, so one rejection is enough to hold back the whole conversion,
        // not just the rejected entry.
        return;
    }
    // The combo counts from 0 and the conversion takes months from 1: JANEIRO, index 0, is passed
    // as 1.
    const Resultado r = Converte(m_leitura, dtEmissao->date(), cbMes->currentIndex() + 1, speAno->value());
    Q_UNUSED(r);
    Dialogos::Mensagem(QStringLiteral("Faturamento convertido!!!"));
}
