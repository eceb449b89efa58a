/*
 * Provides a shared billing dialog and, built on it, the window that bills software contracts.
 * carrega turns the contracts into rows for mostra, which fills the grid together with m_clientes
 * and m_nomes, the two lists that lead from a grid row back to its customer. The Gerar button runs
 * gera, which reads the month, asks whom to bill, generates with progress reports and ends in
 * terminou, which lists again and shows the outcome.
 */
#include "verticals/support/formGeraContratos.h"

#include "verticals/support/JanelasSuporte.h"

#include "framework/ServicosCliFor.h"
#include "framework/TrataErro.h"
#include "platform/core/Abort.h"
#include "platform/core/Formatacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/support/ContratosSoftware.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {


} // namespace

// Builds the frame but loads nothing: carrega is pure virtual here and a call would not reach the
// derived class yet, so each derived constructor has to call it once its own fields exist.
TformGeraContratos::TformGeraContratos(QWidget* owner, const char* nome, const QString& legenda, const QStringList& ajuda,
                                       const QStringList& titulos)
    : QDialog(owner)
{
    setObjectName(QString::fromLatin1(nome));
    setWindowTitle(legenda);
    resize(900, 560);
    auto* v = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    // An empty strip with a layout; the derived window puts its month field and label into it.
    m_meses = new QWidget(this);
    new QHBoxLayout(m_meses);
    m_meses->layout()->setContentsMargins(0, 0, 0, 0);
    topo->addWidget(m_meses);
    eQte = Nomeado(new QLineEdit(this), "eQte");
    eValor = Nomeado(new QLineEdit(this), "eValor");
    for (QLineEdit* e : {eQte, eValor}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
    }
    auto* lQte = new QLabel(QStringLiteral("Qte Total"), this);
    lQte->setBuddy(eQte);
    auto* lValor = new QLabel(QStringLiteral("Total Contratos"), this);
    lValor->setBuddy(eValor);
    topo->addWidget(lQte);
    topo->addWidget(eQte);
    topo->addWidget(lValor);
    topo->addWidget(eValor);
    topo->addStretch();
    v->addLayout(topo);
    auto* texto = new QLabel(ajuda.join(QLatin1Char('\n')), this);
    v->addWidget(texto);

    dbgBusca = Nomeado(new QTableWidget(0, int(titulos.size()), this), "dbgBusca");
    dbgBusca->setHorizontalHeaderLabels(titulos);
    dbgBusca->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgBusca->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgBusca->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting has to stay off: a grid row is matched to m_clientes and m_nomes by index, and a
    // reordered grid would open or bill another customer.
    dbgBusca->setSortingEnabled(false);
    dbgBusca->verticalHeader()->hide();
    // Columns as wide as their titles and texts.
    dbgBusca->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    v->addWidget(dbgBusca, 1);

    pbProgresso = Nomeado(new QProgressBar(this), "pbProgresso");
    pbProgresso->hide();
    v->addWidget(pbProgresso);
    auto* baixo = new QHBoxLayout;
    pnRod = Nomeado(new QLabel(this), "pnRod");
    pnRod->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    BtnGerar = Nomeado(new QPushButton(QStringLiteral("Gerar"), this), "BtnGerar");
    BtnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "BtnFechar");
    // Inside a dialog an auto-default button reacts to Enter typed in a field; switched off, Enter
    // cannot start the billing.
    for (QPushButton* b : {BtnGerar, BtnFechar}) b->setAutoDefault(false);
    baixo->addWidget(pnRod, 1);
    baixo->addWidget(BtnGerar);
    baixo->addWidget(BtnFechar);
    v->addLayout(baixo);

    connect(BtnGerar, &QPushButton::clicked, this, [this] {
        pnRod->clear();
        ExecutaPassoSuporte([this] { gera(); });
        // gera can return at several points, on an empty list or a cancelled question for
        // instance; hiding the bar here covers all of them.
        pbProgresso->hide();
    });
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::accept);
    EnterComoTab(this);
}

QLineEdit* TformGeraContratos::campoMes(const char* nome)
{
    auto* e = Nomeado(new QLineEdit(m_meses), nome);
    // Takes two digits, a slash and four digits, as in 03/2025; positions not yet typed show as
    // blanks in displayText, which is what gera reads.
    e->setInputMask(QStringLiteral("99/9999; "));
    e->setMaximumWidth(90);
    return e;
}

int TformGeraContratos::perguntaClienteUnico(const QString& nome)
{
    dbgBusca->setFocus();
    switch (Dialogos::Mensagem(QStringLiteral("Gerar somente o cliente selecionado?\n\n") + nome, windowTitle(), Dialogos::Icone::Pergunta,
                               Dialogos::Botoes::SimNaoCancelar)) {
    case Dialogos::Resposta::Sim: return 1;
    case Dialogos::Resposta::Nao: return 2;
    // Cancelar and whatever else is neither yes nor no give 0, on which gera leaves without
    // billing.
    default: return 0;
    }
}

void TformGeraContratos::mostra(const QList<Linha>& linhas)
{
    // setRowCount drops surplus rows and setItem deletes the item it replaces, so refilling needs
    // no clearing first.
    dbgBusca->setRowCount(int(linhas.size()));
    m_clientes.clear();
    m_nomes.clear();
    Currency total;
    for (int i = 0; i < linhas.size(); ++i) {
        const Linha& l = linhas.at(i);
        for (int k = 0; k < l.textos.size(); ++k) dbgBusca->setItem(i, k, new QTableWidgetItem(l.textos[k]));
        m_clientes << l.idCliFor;
        m_nomes << l.nome;
        // Sums each row listed, whatever its situation, so the total also holds contracts that the
        // help text says get no instalment.
        total += l.valor;
    }
    eQte->setText(QString::number(linhas.size()));
    eValor->setText(QStringLiteral("R$ ") + TextoValor(total));
}

QString TformGeraContratos::TextoValor(Currency v) { return FormataFloat(QStringLiteral("#,##0.00"), v); }

QString TformGeraContratos::TextoData(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString(); }

void TformGeraContratos::progresso(int feitos, int total)
{
    // A maximum of 0 would turn the bar into Qt's endless busy indicator; with total 0 it becomes
    // 1.
    pbProgresso->setMaximum(qMax(total, 1));
    pbProgresso->setValue(feitos);
    pbProgresso->show();
    // Repaints the window during the billing loop. User input is held back, so a second click on
    // Gerar or Fechar cannot cut into the running generation.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TformGeraContratos::terminou(int geradas)
{
    // Taken before carrega refills the grid; the list may come back shorter, hence the range check
    // before selecting.
    const int linha = dbgBusca->currentRow();
    carrega();
    if (linha >= 0 && linha < dbgBusca->rowCount()) dbgBusca->selectRow(linha);
    pnRod->setText(geradas > 0 ? QStringLiteral("Arquivo Gerado com Sucesso!") : QStringLiteral("Nenhuma parcela foi gerada!"));
}

void TformGeraContratos::abreCliente(int idCliFor)
{
    const int linha = dbgBusca->currentRow();
    ServicosCliFor::Mostra(this, idCliFor > 0 ? idCliFor : -1, QStringLiteral("C"));
    // The register may have changed the contract or the names, so the rows are read again.
    carrega();
    if (linha >= 0 && linha < dbgBusca->rowCount()) dbgBusca->selectRow(linha);
}

// --- software contracts ----------------------------------------------------------------------

TformContaGeraParcela::TformContaGeraParcela(QWidget* owner)
    : TformGeraContratos(owner, "formContaGeraParcela", QStringLiteral("Gerar Parcelas de Contrato"),
                         {QStringLiteral("Esta rotina gera as parcelas referente aos contratos de Software e Hardware."),
                          QStringLiteral("As parcelas em que a local de cobrança for da Caixa E.Federal, "),
                          QStringLiteral("serão lançadas num lote para posterior emissão."),
                          QStringLiteral("A situação pode estar IRREGULAR por falta de: Dt.Início e Fim de Contato, "),
                          QStringLiteral("valor, local de cobrança ou  tipo de contrato."),
                          QStringLiteral("O programa não gerará parcela para contratos com situação IRREGULAR.")},
                         {QStringLiteral("Código"), QStringLiteral("Nome/Razão Social"), QStringLiteral("Nome Fantasia"),
                          QStringLiteral("Tipo Contrato"), QStringLiteral("Qte"), QStringLiteral("Valor Total"), QStringLiteral("Situação")})
{
    MEMesAno = campoMes("MEMesAno");
    auto* l = new QLabel(QStringLiteral("Mês/Ano"), m_meses);
    l->setBuddy(MEMesAno);
    m_meses->layout()->addWidget(l);
    m_meses->layout()->addWidget(MEMesAno);
    connect(dbgBusca, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        if (linha >= 0 && linha < m_clientes.size()) abreCliente(m_clientes.at(linha));
    });
    carrega();
    if (dbgBusca->rowCount() > 0) dbgBusca->selectRow(0);
    dbgBusca->setFocus();
}

void TformContaGeraParcela::carrega()
{
    QList<Linha> linhas;
    for (const ContratosSoftware::LinhaContrato& c : ContratosSoftware::ListaContratos())
        linhas << Linha{{QString::number(c.codCf).rightJustified(5, QLatin1Char('0')), c.nome, c.nomeFantasia, c.tipoContrato(),
                         QString::number(c.qtContrato), TextoValor(c.valor), c.situacao},
                        c.idCliFor, c.nome, c.valor};
    mostra(linhas);
}

void TformContaGeraParcela::gera()
{
    QDate mes;
    try {
        mes = ContratosSoftware::MesDoTexto(MEMesAno->displayText());
    } catch (const ParcelaServico::Recusa&) {
        // A refused month puts the cursor back in the field and the refusal travels on, so nothing
        // is billed.
        MEMesAno->setFocus();
        throw;
    }
    // Without a current row the index is -1 and becomes 0; the next line leaves when there is no
    // row 0 either.
    const int linha = qMax(dbgBusca->currentRow(), 0);
    if (dbgBusca->rowCount() == 0) return;
    const int escolha = perguntaClienteUnico(m_nomes.value(linha));
    if (escolha == 0) return;
    // The window keeps ids, names and display texts only, while GeraParcelas needs the contract
    // records, so they are fetched again.
    const QList<ContratosSoftware::LinhaContrato> lista = ContratosSoftware::ListaContratos();
    // Answer 1 on row 4 of customer 812 passes 4 and 812 to GeraParcelas; answer 2 passes 0 and 0,
    // meaning all customers.
    const int unico = escolha == 1 ? m_clientes.value(linha) : 0;
    const ContratosSoftware::Resultado r =
        ContratosSoftware::GeraParcelas(mes, lista, escolha == 1 ? linha : 0, unico, [this](int f, int t) { progresso(f, t); });
    for (const QString& aviso : r.avisos) Dialogos::Mensagem(aviso);
    terminou(r.geradas);
    // terminou selects by position; after billing one customer the selection is set again by id,
    // on the first row that customer has in the new list.
    if (unico > 0) {
        const int l = int(m_clientes.indexOf(unico));
        if (l >= 0) dbgBusca->selectRow(l);
    }
}

