/*
 * Lists the contracts in a grid and bills them over a typed range of months. The constructor adds
 * the month fields and the list of processed names to the base window, then fills the grid through
 * carrega. gera checks both months, asks whether to bill one client or all, and passes the choice
 * to FaturamentoAssistencia::Fatura, whose progress and result go back to the base class. The grid
 * row is the link between what is selected and the client billed, through m_clientes and m_nomes.
 */
#include "verticals/assistance/formAssGerParcela.h"

#include "platform/core/Formatacao.h"
#include "platform/ui/Componentes.h"
#include "verticals/assistance/FaturamentoAssistencia.h"
#include "verticals/support/ParcelaServico.h"

#include <QDate>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>

// --- technical-assistance contracts ----------------------------------------------------------

TformAssGerParcela::TformAssGerParcela(QWidget* owner)
    : TformGeraContratos(owner, "formAssGerParcela", QStringLiteral("Gerar Parcela"),
                         {QStringLiteral("Esta rotina gera as parcelas referente aos contratos."),
                          QStringLiteral("As parcelas em que o local de cobrança for do tipo \"BANCO\", "),
                          QStringLiteral("serão lançadas num lote para posterior emissão."),
                          QStringLiteral("A situação pode estar IRREGULAR por falta de: Dt.Início e Fim de Contato, "),
                          QStringLiteral("valor, local de cobrança, dia vencto ou tipo documento."),
                          QStringLiteral("O programa não gerará parcela para contratos com situação IRREGULAR.")},
                         {QStringLiteral("Contrato"), QStringLiteral("Código"), QStringLiteral("Nome/Razão Social"),
                          QStringLiteral("Nome Cliente no Contrato"), QStringLiteral("Valor Total"), QStringLiteral("Venc."),
                          QStringLiteral("Situação"), QStringLiteral("Tipo Contrato"), QStringLiteral("Documento"), QStringLiteral("Vencimento"),
                          QStringLiteral("Local"), QStringLiteral("Dt.Início"), QStringLiteral("Dt.Final"), QStringLiteral("Ult.Parc.")})
{
    MEMesAnoInicial = campoMes("MEMesAnoInicial");
    MEMesAnoFinal = campoMes("MEMesAnoFinal");
    for (auto [rotulo, campo] : {std::pair{"Mês/Ano Inicial", MEMesAnoInicial}, std::pair{"Mês/Ano Final", MEMesAnoFinal}}) {
        auto* l = new QLabel(QString::fromUtf8(rotulo), m_meses);
        l->setBuddy(campo);
        m_meses->layout()->addWidget(l);
        m_meses->layout()->addWidget(campo);
    }
    mmProcessamento = Nomeado(new QPlainTextEdit(this), "mmProcessamento");
    mmProcessamento->setReadOnly(true);
    mmProcessamento->setMaximumHeight(90);
    mmProcessamento->hide();
    layout()->addWidget(mmProcessamento);
    // The grid row is used directly as the index into m_clientes, so the two must keep the same
    // order; the range test covers a row with no client behind it.
    connect(dbgBusca, &QTableWidget::cellDoubleClicked, this, [this](int linha, int) {
        if (linha >= 0 && linha < m_clientes.size()) abreCliente(m_clientes.at(linha));
    });
    // Called here and not left to the base constructor, where a virtual call would not yet reach
    // this class's carrega.
    carrega();
    if (dbgBusca->rowCount() > 0) dbgBusca->selectRow(0);
}

void TformAssGerParcela::carrega()
{
    QList<Linha> linhas;
    // The cells follow the fourteen headings given in the constructor, so a column has to be added
    // or moved in both places. A contract number or due day of 0 is shown as an empty cell.
    for (const FaturamentoAssistencia::LinhaContrato& c : FaturamentoAssistencia::ListaContratos())
        linhas << Linha{{c.numeroContrato > 0 ? QString::number(c.numeroContrato) : QString(),
                         QString::number(c.codCf).rightJustified(5, QLatin1Char('0')), c.nomePrincipal, c.nome, TextoValor(c.valor),
                         c.diaVencimento > 0 ? QString::number(c.diaVencimento) : QString(), c.situacao, c.tipoContrato, c.documento,
                         c.vencimento, c.banco, TextoData(c.inicio), TextoData(c.final), TextoData(c.ultimaParcela)},
                        c.idCliFor, c.nomePrincipal, c.valor};
    mostra(linhas);
}

void TformAssGerParcela::gera()
{
    QDate inicial, final;
    // Both months are converted before anything is asked or billed. On a refusal the focus goes to
    // the field at fault and the exception goes on to the caller, which ends the run.
    for (auto [campo, qual, alvo] : {std::tuple{MEMesAnoInicial, "Inicial", &inicial}, std::tuple{MEMesAnoFinal, "Final", &final}}) {
        try {
            *alvo = FaturamentoAssistencia::MesDoTexto(campo->displayText(), QString::fromLatin1(qual));
        } catch (const ParcelaServico::Recusa&) {
            campo->setFocus();
            throw;
        }
    }
    if (dbgBusca->rowCount() == 0) return;
    // With no current row the grid gives -1, and the first row stands in for it.
    const int linha = qMax(dbgBusca->currentRow(), 0);
    // An answer of 0 stops here, 1 bills the client of that row, and any other answer passes 0 to
    // Fatura, which means all clients.
    const int escolha = perguntaClienteUnico(m_nomes.value(linha));
    if (escolha == 0) return;
    mmProcessamento->clear();
    mmProcessamento->show();
    const FaturamentoAssistencia::Resultado r = FaturamentoAssistencia::Fatura(
        inicial, final, escolha == 1 ? m_clientes.value(linha) : 0, [this](int f, int t) { progresso(f, t); });
    // The names come with the result, so the box stays empty while Fatura runs and is filled once
    // it returns.
    mmProcessamento->setPlainText(r.processados.join(QLatin1Char('\n')));
    activateWindow();
    terminou(r.geradas);
    mmProcessamento->hide();
}
