/*
 * Ranks the sales of a period over grouping keys that the user ticks, and previews or exports the
 * ranking. Ticking a box runs marcou, which maintains m_chaves and the text that shows it; imprime
 * later copies that list into a CurvaABC::Filtro together with the other widgets. Recusa checks
 * the filter before the rows are read. The window is not closed by a run, and the Excel button
 * reaches the export by raising m_excel and clicking the print button.
 */
#include "sales/reports/formVendaRelCurvaABC.h"

#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

using CurvaABC::Chave;

TformVendaRelCurvaABC::TformVendaRelCurvaABC(QWidget* owner)
    : JanelaRelatorioVenda(owner, QStringLiteral("formVendaRelCurvaABC"), QStringLiteral("Curva ABC"))
{
    cbOrdem = opcoes("cbOrdem", {QStringLiteral("Valor Venda"), QStringLiteral("Quantidade")});
    filtros->addRow(QStringLiteral("Ordem:"), cbOrdem);
    cbTipoData = opcoes("cbTipoData", {QStringLiteral("Data de Emissão"), QStringLiteral("Data do Fechamento")}, 1);
    filtros->addRow(QStringLiteral("Tipo Dt.Intervalo:"), cbTipoData);
    lcbGrupo = lista("lcbGrupo", QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME"));
    lcbSubgrupo = lista("lcbSubgrupo", QStringLiteral("SELECT CODSUBGRUPO, NOME FROM EST_SUBGRUPO ORDER BY NOME"));
    lcbFabricante = lista("lcbFabricante", QStringLiteral("SELECT CODFABRICANTE, NOME FROM EST_FABRICANTE ORDER BY NOME"));
    lcbClassificacao1 = lista("lcbClassificacao1", QStringLiteral("SELECT CODCLASSIFICACAO1, NOME FROM EST_CLASSIFICACAO1 ORDER BY NOME"));
    lcbClassificacao2 = lista("lcbClassificacao2", QStringLiteral("SELECT CODCLASSIFICACAO2, NOME FROM EST_CLASSIFICACAO2 ORDER BY NOME"));
    edFornecedor = Nomeado(new QLineEdit(this), "edFornecedor");
    // The helper is bound to the edit field, and imprime takes the supplier's id and name from it
    // instead of reading the typed text.
    m_fornecedor = new JanelaRelatorioEstoque::CampoFornecedor(edFornecedor);
    filtros->addRow(QStringLiteral("Grupo:"), lcbGrupo);
    filtros->addRow(QStringLiteral("Subgrupo:"), lcbSubgrupo);
    filtros->addRow(QStringLiteral("Fabricante:"), lcbFabricante);
    filtros->addRow(QStringLiteral("Classificação 1:"), lcbClassificacao1);
    filtros->addRow(QStringLiteral("Classificação 2:"), lcbClassificacao2);
    filtros->addRow(QStringLiteral("Fornecedor:"), edFornecedor);

    auto* caixa = new QGroupBox(QStringLiteral("Agrupar por (relatório com máximo 3 opções)"), this);
    auto* grade = new QGridLayout(caixa);
    // Position i picks the object name, the caption and, by cast, the CurvaABC::Chave, so both
    // arrays must follow the order of that enum. marcou also relies on positions 0 to 5 being the
    // grouping keys and 6 being the single products.
    static const char* const nomes[] = {"cbGrupo", "cbSubgrupo", "cbFabricante", "cbClassificacao1", "cbClassificacao2", "cbCliente",
                                        "cbMercadoria"};
    static const char* const legendas[] = {"Grupo", "Subgrupo", "Fabricante", "Classificação 1", "Classificação 2", "Cliente",
                                           "Sair ítens de mercadoria"};
    for (int i = 0; i < 7; ++i) {
        QCheckBox* c = marca(nomes[i], QString::fromUtf8(legendas[i]), false);
        // Three boxes to a row: i = 4 lands in row 1, column 1, and i = 6 in row 2, column 0. That
        // leaves row 3 free for the key text and the cancel button.
        grade->addWidget(c, i / 3, i % 3, Qt::AlignLeft);
        cbChaves.push_back(c);
        // The key is copied into a local so that the handler captures its own value and not the
        // loop counter.
        const Chave chave = Chave(i);
        connect(c, &QCheckBox::toggled, this, [this, chave](bool v) { marcou(chave, v); });
    }
    edChaves = Nomeado(new QLineEdit(this), "edChaves");
    // The text merely mirrors m_chaves; typing here would not change the grouping, so the field is
    // read-only.
    edChaves->setReadOnly(true);
    btnCancelaFiltro = Nomeado(new QPushButton(QStringLiteral("Cancela Filtro"), this), "btnCancelaFiltro");
    btnCancelaFiltro->setAutoDefault(false);
    grade->addWidget(edChaves, 3, 0, 1, 2);
    grade->addWidget(btnCancelaFiltro, 3, 2);
    principal->insertWidget(1, caixa);
    connect(btnCancelaFiltro, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < 5; ++i) cbChaves[size_t(i)]->setChecked(false);
        m_chaves.clear();
        edChaves->clear();
    });

    cbPecasOS = marcaPecasOS();
    cbML = marca("cbML", QStringLiteral("Sair ML"), false);
    filtros->addRow(cbPecasOS);
    filtros->addRow(cbML);
    btnExcel = botao("btnExcel", QStringLiteral("&Excel"));
    connect(btnExcel, &QPushButton::clicked, this, [this] {
        // The flag must be up before click(), which emits its signal before returning. The reset
        // afterwards covers a click that did not get as far as imprime.
        m_excel = true;
        btnImprimir->click();
        m_excel = false;
    });
}

// Keeps m_chaves in the order of ticking, not in the order of the boxes. Ticking Fabricante and
// then Grupo gives the list Fabricante, Grupo; unticking Fabricante and ticking it again moves it
// to the end. The text is rebuilt from the list after each change, with a slash after every word.
void TformVendaRelCurvaABC::marcou(Chave chave, bool marcada)
{
    if (marcada && chave == Chave::Mercadoria) {
        // Single products stand alone.
        for (int i = 0; i < 6; ++i) {
            // Without the blocker, each setChecked(false) would emit toggled and re-enter marcou
            // while this call is still working; the list is instead emptied once after the loop.
            const QSignalBlocker b(cbChaves[size_t(i)]);
            cbChaves[size_t(i)]->setChecked(false);
        }
        m_chaves.clear();
    }
    // A key already in the list is not added again, so it cannot appear twice in the grouping.
    if (marcada && !m_chaves.contains(chave)) m_chaves << chave;
    if (!marcada) m_chaves.removeAll(chave);
    QString texto;
    for (Chave c : m_chaves) texto += CurvaABC::Palavra(c) + QLatin1Char('/');
    edChaves->setText(texto);
}

// Reads the widgets into a filter, has it checked, fetches the rows and then chooses the output.
// Refusal and an empty result both return early and leave the filters as they were.
void TformVendaRelCurvaABC::imprime()
{
    // Taken and cleared before the first possible return, so a refused or empty export does not
    // turn the next print into an export.
    const bool excel = m_excel;
    m_excel = false;
    CurvaABC::Filtro f;
    f.inicio = inicio();
    f.fim = fim();
    f.porEmissao = cbTipoData->currentIndex() == 0;
    // A hidden box counts as unticked, whatever state it holds.
    f.pecasOS = cbPecasOS->isChecked() && !cbPecasOS->isHidden();
    f.porQuantidade = cbOrdem->currentIndex() == 1;
    // The order of the keys goes along with them, so the order of ticking reaches CurvaABC.
    f.chaves = m_chaves;
    f.grupo = JanelaRelatorioEstoque::Nome(lcbGrupo);
    f.subgrupo = JanelaRelatorioEstoque::Nome(lcbSubgrupo);
    f.fabricante = JanelaRelatorioEstoque::Nome(lcbFabricante);
    f.classificacao1 = JanelaRelatorioEstoque::Nome(lcbClassificacao1);
    f.classificacao2 = JanelaRelatorioEstoque::Nome(lcbClassificacao2);
    f.fornecedor = m_fornecedor->Id();
    f.nomeFornecedor = m_fornecedor->Nome();
    const QString recusa = CurvaABC::Recusa(f);
    if (!recusa.isEmpty()) {
        Dialogos::MostraAviso(recusa);
        // With no key ticked, the focus goes to the first grouping box, where the user can put
        // that right.
        if (f.chaves.isEmpty()) cbChaves[0]->setFocus();
        return;
    }
    btnFechar->setEnabled(false);
    btnExcel->setEnabled(false);
    const std::vector<CurvaABC::Linha> linhas = CurvaABC::Linhas(f);
    // The buttons come back before the message or the output, so they are usable again on both
    // paths below.
    btnFechar->setEnabled(true);
    btnExcel->setEnabled(true);
    if (linhas.empty()) {
        Dialogos::Mensagem(RelatorioVenda::SemDados());
        return;
    }
    // Both outputs take the same rows; the logo and "Sair ML" boxes affect the preview and are not
    // passed to the export.
    if (excel)
        CurvaABC::Exporta(this, linhas);
    else
        Relatorio::Saida::previa(Relatorio::diagrama(CurvaABC::MontaRelatorio(linhas, f, cbLogomarca->isChecked(), cbML->isChecked())),
                                 windowTitle());
}
