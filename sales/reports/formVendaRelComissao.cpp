/*
 * Turns the commission filters into a preview or an export, along one of two paths. The
 * constructor reads the commission model once; with model 4, imprime hands over to
 * imprimePorParcelas, which asks for a sub-model and leaves the window open. The other models go
 * through ComissaoVenda and close the window with accept, even when there was nothing to show. The
 * Excel button has no run of its own: it raises m_excel and clicks the print button.
 */
#include "sales/reports/formVendaRelComissao.h"

#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/report/PreviaProgressiva.h"
#include "sales/reports/ComissaoParcelas.h"
#include "sales/reports/ComissaoVenda.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

TformVendaRelComissao::TformVendaRelComissao(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelComissao"), QStringLiteral("Relatório de Comissão"))
{
    cbTipoData = opcoes("cbTipoData", {QStringLiteral("Emissão"), QStringLiteral("Fechamento")}, 1);
    filtros->addRow(QStringLiteral("Tipo Data"), cbTipoData);
    // listaFuncionarios also sets sbDemitidos through the pointer, so it has to run before that
    // button is added to the row.
    lcbVendedor = listaFuncionarios("lcbVendedor", &sbDemitidos);
    auto* linhaVendedor = new QHBoxLayout;
    linhaVendedor->addWidget(lcbVendedor, 1);
    linhaVendedor->addWidget(sbDemitidos);
    filtros->addRow(QStringLiteral("Vendedor:"), linhaVendedor);
    edComGerente = Nomeado(new QLineEdit(this), "edComGerente");
    auto* validaTaxa = new QDoubleValidator(0, 100, 2, edComGerente);
    // The validator uses the same Brazilian locale as the parsing in imprime, so "2,5" is accepted
    // here and read there as 2.5. Without it the decimal separator would follow the default locale
    // of the program.
    validaTaxa->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    validaTaxa->setNotation(QDoubleValidator::StandardNotation);
    edComGerente->setValidator(validaTaxa);
    edComGerente->setMaximumWidth(80);
    filtros->addRow(QStringLiteral("Comissão Gerente"), edComGerente);
    cbVerificaDias = marca("cbVerificaDias", QStringLiteral("Verificar qtd dias?"), false);
    edDias = Nomeado(new QLineEdit(QStringLiteral("1000"), this), "edDias");
    edDias->setValidator(new QIntValidator(0, 99999, edDias));
    edDias->setMaximumWidth(80);
    // The field starts disabled to match the unticked box; the toggled connection keeps the two in
    // step from then on.
    edDias->setEnabled(false);
    edDias->setToolTip(QStringLiteral("O sistema vai pegar a comissão das vendas que tenha seu pagamento efetuado até o número de "
                                      "dias informado neste campo"));
    auto* linhaDias = new QHBoxLayout;
    linhaDias->addWidget(cbVerificaDias);
    linhaDias->addWidget(edDias);
    linhaDias->addStretch();
    filtros->addRow(QStringLiteral(" Dias comissão "), linhaDias);
    connect(cbVerificaDias, &QCheckBox::toggled, edDias, &QWidget::setEnabled);
    cbMudaPagina = marca("cbMudaPagina", QStringLiteral("Mudar de página quando mudar Vendedor"), false);
    cbCabecalho = marca("cbCabecalho", QStringLiteral("Sair cabeçalho com o nome da empresa"), true);
    filtros->addRow(cbMudaPagina);
    filtros->addRow(cbCabecalho);
    btnExcel = botao("btnExcel", QStringLiteral("&Excel"));
    connect(btnExcel, &QPushButton::clicked, this, [this] {
        // click() emits its signal before it returns, so the flag has to be raised first. Clearing
        // it afterwards also covers runs that stop before imprime clears it, such as the one
        // refused for a missing number of days.
        m_excel = true;
        btnImprimir->click();
        m_excel = false;
    });
    // On received instalments line by line there is no export and the period is the payment date.
    m_porParcelas = ComissaoVenda::Parametros::Le().modelo == 4;
    // The branch is settled when the window opens: imprime tests this flag and does not look at
    // the model again to choose its path.
    if (m_porParcelas) {
        btnExcel->setVisible(false);
        cbTipoData->setVisible(false);
        if (QWidget* rotulo = filtros->labelForField(cbTipoData)) rotulo->setVisible(false);
    }
}

// Runs the instalment variant from the same widgets, apart from the manager's rate, the day limit
// and the date kind, which it does not read. Unlike the rest of imprime it does not call accept.
void TformVendaRelComissao::imprimePorParcelas()
{
    const int escolha = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o Modelo:"), QStringLiteral("Dist.Vendedor"),
                                           QStringLiteral("Dist.Gerência"), QStringLiteral("Salão"));
    // The answers 1 to 3 are cast straight to Submodelo, so the buttons must keep the order of
    // that enum. A different answer ends the run without a message.
    if (escolha < 1 || escolha > 3) return;
    ComissaoParcelas::Filtro f;
    f.inicio = inicio();
    f.fim = fim();
    f.submodelo = ComissaoParcelas::Submodelo(escolha);
    // The seller list goes back to its first entry before the key is read on the next line, so a
    // seller picked earlier does not narrow the management report. The change stays visible on
    // screen.
    if (f.submodelo == ComissaoParcelas::Submodelo::Gerencia) lcbVendedor->setCurrentIndex(0);
    f.funcionario = JanelaRelatorioEstoque::Chave(lcbVendedor);
    const QString recusa = ComissaoParcelas::Recusa(f);
    if (!recusa.isEmpty()) {
        Dialogos::MostraAviso(recusa);
        return;
    }
    ComissaoVenda::Opcoes o;
    o.novaPaginaPorVendedor = cbMudaPagina->isChecked();
    o.cabecalho = cbCabecalho->isChecked();
    o.logomarca = cbLogomarca->isChecked();
    // An empty result previews an empty report, and the window stays open for another run.
    // The preview opens on the first page; the rest is laid out while it shows.
    Relatorio::Saida::previa(ComissaoParcelas::MontaRelatorio(ComissaoParcelas::Linhas(f), f, o), windowTitle());
}

// Either delegates to the instalment path or fills a filter and produces one output. The
// parameters are read again for this run, so a setting changed since the window opened is picked
// up here.
void TformVendaRelComissao::imprime()
{
    if (m_porParcelas) {
        imprimePorParcelas();
        return;
    }
    const ComissaoVenda::Parametros p = ComissaoVenda::Parametros::Le();
    ComissaoVenda::Filtro f;
    f.inicio = inicio();
    f.fim = fim();
    f.data = cbTipoData->currentIndex() == 0 ? ComissaoVenda::TipoData::Emissao : ComissaoVenda::TipoData::Fechamento;
    f.vendedor = JanelaRelatorioEstoque::Chave(lcbVendedor);
    f.comissaoGerente = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(edComGerente->text());
    // With the box unticked, diasPagamento keeps the default of the filter and the text of edDias
    // is ignored. With it ticked, an empty field fails toInt and the run stops before accept,
    // leaving the window open for correction.
    if (cbVerificaDias->isChecked()) {
        bool ok = false;
        const int dias = edDias->text().toInt(&ok);
        if (!ok) {
            Dialogos::MostraAviso(QStringLiteral("Informe o número de dias!"));
            edDias->setFocus();
            return;
        }
        f.diasPagamento = dias;
    }
    // The request is copied and cleared before the output starts, so it cannot carry over into a
    // later print.
    const bool excel = m_excel;
    m_excel = false;
    if (excel) {
        // The export takes the rows as one finished vector, while the preview branch works from a
        // reader that can be asked whether it is empty before the report is built.
        const std::vector<ComissaoVenda::Linha> linhas = ComissaoVenda::Linhas(f, p);
        if (linhas.empty())
            Dialogos::Mensagem(RelatorioVenda::SemDados());
        else
            ComissaoVenda::Exporta(this, linhas);
    } else if (auto leitor = std::make_shared<ComissaoVenda::Leitor>(f, p); leitor->vazio()) {
        Dialogos::Mensagem(RelatorioVenda::SemDados());
    } else {
        ComissaoVenda::Opcoes o;
        o.novaPaginaPorVendedor = cbMudaPagina->isChecked();
        o.cabecalho = cbCabecalho->isChecked();
        o.logomarca = cbLogomarca->isChecked();
        // The preview opens on the first page; the rest is read and laid out while it shows.
        Relatorio::Saida::previa(ComissaoVenda::MontaRelatorio(leitor, f, p, o), windowTitle());
    }
    // Each run ends the window, as the report always did.
    accept();
}
