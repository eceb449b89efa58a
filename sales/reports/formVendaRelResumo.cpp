/*
 * Shows one filter window for the sales summary chosen by the Membro passed in, and turns its
 * controls into a preview. The constructor builds only the controls that member uses and leaves
 * the other pointers null. imprime relies on those nulls when it fills the Filtro, asks
 * ResumoVendas for the rows, lays them out once and previews them. The user's rights, read while
 * the seller window is being built, are held in m_somenteVendedor and m_totais until printing.
 */
#include "sales/reports/formVendaRelResumo.h"

#include "framework/Acesso.h"
#include "framework/Parametros.h"
#include "framework/Sessao.h"
#include "framework/dmSYS.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Exportacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"
#include "stock/relatorios/JanelaRelatorioEstoque.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSqlQuery>

using ResumoVendas::Membro;

// The window name and caption come from the member's description, as do the list of orders and its
// default. The in-class initialisers have already set the optional control pointers to null when
// this body runs, so a control not created here stays null; imprime tests for exactly that.
TformVendaRelResumo::TformVendaRelResumo(QWidget* owner, Membro m)
    : JanelaRelatorioVenda(owner, QString::fromLatin1(ResumoVendas::Descreve(m).janela), QString::fromUtf8(ResumoVendas::Descreve(m).legenda)),
      membro(m)
{
    const ResumoVendas::Descricao& d = ResumoVendas::Descreve(m);
    cbTipoData = opcoes("cbTipoData", {QStringLiteral("Data de Emissão"), QStringLiteral("Data do Fechamento")}, 1);
    filtros->addRow(QStringLiteral("Tipo de Data do Intervalo:"), cbTipoData);
    cbOrdem = opcoes("cbOrdem", d.ordens, d.ordemPadrao);
    filtros->addRow(QStringLiteral("Ordem"), cbOrdem);
    if (m == Membro::Grupo) {
        lcbGrupo = lista("lcbGrupo", QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME"));
        lcbSubgrupo = lista("lcbSubgrupo", QStringLiteral("SELECT CODSUBGRUPO, NOME FROM EST_SUBGRUPO ORDER BY NOME"));
        filtros->addRow(QStringLiteral("Grupo:"), lcbGrupo);
        filtros->addRow(QStringLiteral("Subgrupo:"), lcbSubgrupo);
    }
    if (m == Membro::Grupo || m == Membro::Vendedor) {
        lcbFabricante = lista("lcbFabricante", QStringLiteral("SELECT CODFABRICANTE, NOME FROM EST_FABRICANTE ORDER BY NOME"));
        filtros->addRow(QStringLiteral("Fabricante:"), lcbFabricante);
    }
    if (m == Membro::Grupo) {
        cbAgrupar = opcoes("cbAgrupar", {QStringLiteral("Grupo/Subgrupo"), QStringLiteral("Somente Grupo"), QStringLiteral("Somente Subgrupo")});
        cbTotalizar = opcoes("cbTotalizar", {QStringLiteral("Valor"), QStringLiteral("Quantidade")});
        filtros->addRow(QStringLiteral("Agrupar por"), cbAgrupar);
        filtros->addRow(QStringLiteral("Totalizar por"), cbTotalizar);
    }
    // Only the seller summary looks at rights. They are read once, when the window opens, so a
    // right changed later takes effect in the next window.
    if (m == Membro::Vendedor) {
        cbFiltro = opcoes("cbFiltro", {QStringLiteral("Vendas Local"), QStringLiteral("Vendas fora da Cidade"), QStringLiteral("Todas as Vendas")}, 2);
        filtros->addRow(QStringLiteral("Filtro"), cbFiltro);
        cbCustoLucro = marca("cbCustoLucro", QStringLiteral("Sair Custo/Lucro"), false);
        filtros->addRow(cbCustoLucro);
        const QDate hoje = DataServidor();
        // Moves the start of the interval to the first day of the server's current month: on 17
        // March it shows 1 March. The end date is left as it was.
        mostraData(dtInicial, QDate(hoje.year(), hoje.month(), 1));
        // Sellers without the profile right see only their own lines.
        const bool supervisor = AcessoLiberado(this, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"),
                                               QStringLiteral("Cadastro do Perfil"));
        if (!supervisor) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT APELIDO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ?"), {sessao().IdUsuario});
            if (q.next()) m_somenteVendedor = q.value(0).toString().trimmed();
        }
        // The two branches exclude each other. With the parameter on, the profile right decides
        // whether totals are printed. With it off, totals stay on and a user without the right
        // gets the cost/profit box disabled.
        if (PegaParametro(QStringLiteral("VE_GRADE_ALFA")).Ligado())
            m_totais = supervisor;
        else if (!TemAcesso(this, QStringLiteral("formPrincipal"), QStringLiteral("Usuários"), QStringLiteral("Cadastro do Perfil")))
            cbCustoLucro->setEnabled(false);
    }
    if (m == Membro::TipoProduto) {
        cbAgrupamento = opcoes("cbAgrupamento", {QStringLiteral("Tipo de Produto"), QStringLiteral("Tipo Genérico"), QStringLiteral("Tipo de Preço"),
                                                 QStringLiteral("Tipo de Lista")});
        filtros->addRow(QStringLiteral("Agrupamento por"), cbAgrupamento);
        cbLogomarca->setChecked(true);
    }
    if (d.pecasOS) {
        cbPecasOS = marcaPecasOS();
        filtros->addRow(cbPecasOS);
    }
}

// Optional controls are read behind a null test, so a field whose control this member lacks keeps
// the Filtro's own default. Combo positions are passed on as numbers, which ties the order of the
// texts in the constructor to what ResumoVendas expects.
void TformVendaRelResumo::imprime()
{
    ResumoVendas::Filtro f;
    f.membro = membro;
    f.inicio = inicio();
    f.fim = fim();
    // Position 0 is the issue date. The constructor preselects position 1, so the closing date
    // applies unless the user changes it.
    f.porEmissao = cbTipoData->currentIndex() == 0;
    // A ticked box that has been hidden counts as off. isHidden looks at the box's own state,
    // whereas isVisible would also depend on the window being shown.
    f.pecasOS = cbPecasOS && cbPecasOS->isChecked() && !cbPecasOS->isHidden();
    f.ordem = cbOrdem->currentIndex();
    if (lcbGrupo) f.grupo = JanelaRelatorioEstoque::Nome(lcbGrupo);
    if (lcbSubgrupo) f.subgrupo = JanelaRelatorioEstoque::Nome(lcbSubgrupo);
    if (lcbFabricante) f.fabricante = JanelaRelatorioEstoque::Nome(lcbFabricante);
    if (cbAgrupar) f.agrupar = cbAgrupar->currentIndex();
    if (cbTotalizar) f.porQuantidade = cbTotalizar->currentIndex() == 1;
    if (cbFiltro) f.cidade = cbFiltro->currentIndex();
    f.somenteVendedor = m_somenteVendedor;
    if (cbAgrupamento) f.agrupamento = cbAgrupamento->currentIndex();
    if (membro == Membro::Vendedor) btnFechar->setEnabled(false);
    const std::vector<ResumoVendas::Linha> linhas = ResumoVendas::Linhas(f);
    btnFechar->setEnabled(true);
    // Nothing is laid out, previewed or offered for export when the period has no rows.
    if (linhas.empty()) {
        Dialogos::Mensagem(RelatorioVenda::SemDados());
        return;
    }
    ResumoVendas::Opcoes o;
    o.logomarca = cbLogomarca->isChecked();
    // Members without the cost/profit box get true; only the seller summary lets the user choose.
    o.custoLucro = !cbCustoLucro || cbCustoLucro->isChecked();
    o.totais = m_totais;
    // Laid out once and kept, so that the preview and the exported file come from the same
    // document.
    const Relatorio::Documento documento = Relatorio::diagrama(ResumoVendas::MontaRelatorio(linhas, f, o));
    Relatorio::Saida::previa(documento, windowTitle());
    // Only the group and daily summaries have a file name. For the others the pointer is null and
    // the test below stops before asking the question.
    const char* arquivo = membro == Membro::Grupo ? "C:\\VendaGrupo.xls" : membro == Membro::Diario ? "C:\\VendaDiaria.xls" : nullptr;
    if (arquivo && Dialogos::Confirma(QStringLiteral("Deseja exportar para o excel")))
        Relatorio::exportaCsv(documento, Caminhos::mapeia(QString::fromLatin1(arquivo)));
}
