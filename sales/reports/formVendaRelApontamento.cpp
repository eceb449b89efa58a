/*
 * Collects the choices for the service time report and previews it. The constructor lays out the
 * fields, and imprime reads them afresh at each print into one Filtro, which serves both to fetch
 * the lines and to lay out the report.
 */
#include "sales/reports/formVendaRelApontamento.h"

#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "sales/reports/ApontamentoServico.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

TformVendaRelApontamento::TformVendaRelApontamento(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelApontamento"), QStringLiteral("Relatório do Apontamento"))
{
    cbSituacao = opcoes("cbSituacao", {QStringLiteral("Ativo"), QStringLiteral("Encerrado")}, 1);
    filtros->addRow(QString(), cbSituacao);
    QPushButton* demitidos = nullptr;
    // The call hands the button back through the pointer, so it must come before the layout that
    // places it beside the list.
    cbProdutivo = listaFuncionarios("cbProdutivo", &demitidos, true);
    auto* linha = new QHBoxLayout;
    linha->addWidget(cbProdutivo, 1);
    linha->addWidget(demitidos);
    filtros->addRow(QStringLiteral("Produtivo"), linha);
    edNumeroOS = Nomeado(new QLineEdit(this), "edNumeroOS");
    edNumeroOS->setMaximumWidth(110);
    filtros->addRow(QStringLiteral("Nº OS"), edNumeroOS);
    cbAgrupar = opcoes("cbAgrupar", {QStringLiteral("Funcionário"), QStringLiteral("Ordem Serviço/Serviço"),
                                      QStringLiteral("Ordem Serviço/Funcionário")});
    filtros->addRow(QStringLiteral("Agrupar por"), cbAgrupar);
    cbSaltarPagina = marca("cbSaltarPagina", QStringLiteral("Saltar página à cada grupo impresso"), true);
    filtros->addRow(cbSaltarPagina);
}

void TformVendaRelApontamento::imprime()
{
    ApontamentoServico::Filtro f;
    f.inicio = inicio();
    f.fim = fim();
    // Goes by position: 1 is "Encerrado", the initial choice.
    f.encerrados = cbSituacao->currentIndex() == 1;
    // A negative key becomes 0, while a key such as 7 passes unchanged.
    f.idFuncionario = std::max(0, JanelaRelatorioEstoque::Chave(cbProdutivo));
    f.apelido = cbProdutivo->currentText();
    f.numeroOS = edNumeroOS->text();
    // The index is cast straight to the enumeration, so the entries of cbAgrupar must keep the
    // order of its values: choosing "Ordem Serviço/Serviço" gives index 1 and the enumerator
    // valued 1.
    f.agrupamento = ApontamentoServico::Agrupamento(cbAgrupar->currentIndex());
    f.novaPagina = cbSaltarPagina->isChecked();
    // An empty period previews an empty report: no message here.
    Relatorio::Saida::previa(
        Relatorio::diagrama(ApontamentoServico::MontaRelatorio(ApontamentoServico::Linhas(f), f, cbLogomarca->isChecked())),
        windowTitle());
}

void AbreRelatorioApontamento(QWidget* dono)
{
    AbreFormModal<TformVendaRelApontamento>(dono);
}
