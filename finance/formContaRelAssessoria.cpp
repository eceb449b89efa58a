/*
 * Prints the open accounts of the customers whose LEMBRETE is 'ASSESSORIA', grouped under a
 * heading with each customer's personal data. A click on the print button reads everything into
 * memory as customers with nested accounts, flattens that into one row per account, lays the page
 * out and hands it to the preview. The customer data travels as label and value pairs known only
 * by their position, so the query columns, the pairs and the numbered report fields have to stay
 * in step. The window is reached through a menu entry registered at program start.
 */
#include "finance/formContaRelAssessoria.h"

#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>

#include <memory>

namespace RelatorioAssessoria {

namespace {

// A null gives an empty string, so a missing value prints blank. Dates are caught before the
// general conversion, because QVariant would turn them into ISO text, 2024-03-05 instead of
// 05/03/2024.
QString texto(const QVariant& v)
{
    if (v.isNull()) return QString();
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString().trimmed();
}
// Null stays blank here, which keeps "not informed" apart from a stored zero, printed as an
// amount.
QString moeda(const QVariant& v) { return v.isNull() ? QString() : FormataFloat(QStringLiteral("#,##0.00"), MoedaDe(v)); }

} // namespace

// Builds the nested list in one pass: a new customer starts whenever the id differs from that of
// the last one added. Rows with ids 7, 7, 9 give two customers, with two accounts and one.
QList<Cliente> Le()
{
    // The columns are read by index below, so a new one in the middle shifts all those after it.
    // The inner join on VW_CONTAS drops customers without an open account, while the left joins
    // keep those without a CLF_PESSOAFISICA row. ID_CLIFOR follows NOME in the order so that two
    // customers of the same name don't interleave, which would split them into several entries.
    QSqlQuery q = dmSYS->Executa(QStringLiteral(
        "SELECT CF.ID_CLIFOR, VE.CODIGO, VE.NOME, VE.CPFCNPJ, VE.ENDERECO, VE.NUMERORUA, VE.COMPLEMENTO, VE.BAIRRO, VE.CIDADE, VE.ESTADO, "
        "VE.CEP, F.LOCALTRABALHO, F.PAI, F.MAE, VE.LOCALNASCIMENTO, EC.NOME, VE.INSCESTADUAL, VE.CONJUGE, VE.PROFISSAO_CONJUGE, "
        "F.DTADMISSAO, F.RENDA, VE.DTNASCIMENTO, VE.LIMITECREDITO, VE.SEXO, VE.RG, VE.RENDA_CONJUGE, "
        "CT.DUPLICATA, CT.DTEMISSAO, CT.DTVENCIMENTO, CT.VALOR "
        "FROM CLF_CLIFOR CF JOIN VW_CLIFORENDERECO VE ON VE.ID_CLIFOR = CF.ID_CLIFOR "
        "JOIN VW_CONTAS CT ON CT.ID_CLIFOR = CF.ID_CLIFOR "
        "LEFT JOIN CLF_PESSOAFISICA F ON F.ID_CLIFOR = CF.ID_CLIFOR "
        "LEFT JOIN CLF_ESTADOCIVIL EC ON EC.CODESTADOCIVIL = F.CODESTADOCIVIL "
        "WHERE CT.ABERTA = 1 AND CF.LEMBRETE = 'ASSESSORIA' ORDER BY VE.NOME, CF.ID_CLIFOR, CT.DTVENCIMENTO, CT.ID_CONTA"));
    QList<Cliente> r;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (r.isEmpty() || r.last().idCliFor != id) {
            Cliente c;
            c.idCliFor = id;
            c.codigo = texto(q.value(1));
            const QString endereco = (texto(q.value(4)) + QLatin1Char(' ') + texto(q.value(5)) + QLatin1Char(' ') + texto(q.value(6))).left(100);
            // "Renda......:" appears twice: column 20 is the customer's own income and column 25
            // the spouse's. Only the position tells them apart.
            c.dados = {{QStringLiteral("Cód.Cliente.:"), c.codigo},
                       {QStringLiteral("Cliente.....:"), texto(q.value(2))},
                       {QStringLiteral("CPF/CNPJ....:"), texto(q.value(3))},
                       {QStringLiteral("Endereço....:"), endereco},
                       {QStringLiteral("Bairro......:"), texto(q.value(7))},
                       {QStringLiteral("Cidade......:"), texto(q.value(8))},
                       {QStringLiteral("Estado.....:"), texto(q.value(9))},
                       {QStringLiteral("CEP:"), texto(q.value(10))},
                       {QStringLiteral("Loc.Trabalho:"), texto(q.value(11))},
                       {QStringLiteral("Nome do Pai.:"), texto(q.value(12))},
                       {QStringLiteral("Nome da Mãe.:"), texto(q.value(13))},
                       {QStringLiteral("Local Nasc..:"), texto(q.value(14))},
                       {QStringLiteral("Estado Civil:"), texto(q.value(15))},
                       {QStringLiteral("Insc.Estad..:"), texto(q.value(16))},
                       {QStringLiteral("Nome Conjuge:"), texto(q.value(17))},
                       {QStringLiteral("Prof.Conjuge:"), texto(q.value(18))},
                       {QStringLiteral("Dt.Admissao:"), texto(q.value(19))},
                       {QStringLiteral("Renda......:"), moeda(q.value(20))},
                       {QStringLiteral("Dt.Nascim..:"), texto(q.value(21))},
                       {QStringLiteral("Lim.Credito:"), moeda(q.value(22))},
                       {QStringLiteral("Sexo.......:"), texto(q.value(23))},
                       {QStringLiteral("Identidade.:"), texto(q.value(24))},
                       {QStringLiteral("Renda......:"), moeda(q.value(25))}};
            // Runs once per customer, not per account, and takes at most five phones, those with
            // the lowest CODTELEFONE.
            QSqlQuery t = dmSYS->Executa(QStringLiteral("SELECT FIRST 5 DDD, NUMERO, TIPOTELEFONE FROM VW_TELEFONE WHERE ID_CLIFOR = ? "
                                                        "ORDER BY CODTELEFONE"),
                                         {id});
            while (t.next()) c.telefones << QStringLiteral("(%1)%2 %3").arg(texto(t.value(0)), texto(t.value(1)), texto(t.value(2)));
            r << c;
        }
        // Reached for every row, including the one that has just opened a customer, so the list is
        // never empty here.
        r.last().contas << Conta{texto(q.value(26)), q.value(27).toDate(), q.value(28).toDate(), MoedaDe(q.value(29))};
    }
    return r;
}

Relatorio::Documento Imprime(const QList<Cliente>& clientes)
{
    using namespace Relatorio;
    // One row per account, the customer's data carried on each row for the group heading.
    QStringList campos{QStringLiteral("CODIGO"), QStringLiteral("DUPLICATA"), QStringLiteral("DTEMISSAO"), QStringLiteral("DTVENCIMENTO"),
                       QStringLiteral("VALOR"), QStringLiteral("TELEFONES")};
    // With no customers there is no list to measure, so the 23 pairs built by Le are assumed and
    // the table keeps the same columns.
    const int nDados = clientes.isEmpty() ? 23 : int(clientes.first().dados.size());
    for (int i = 0; i < nDados; ++i) campos << QStringLiteral("D%1").arg(i);
    auto dados = std::make_shared<TabelaMemoria>(campos);
    for (const Cliente& c : clientes)
        for (const Conta& k : c.contas) {
            // Values go in the order of the field names above: six fixed ones, then D0 onwards.
            // The amount stays a Currency, since the detail band applies its own mask; the dates
            // are already text.
            QVariantList v{c.codigo, k.duplicata, k.emissao.toString(QStringLiteral("dd/MM/yyyy")), k.vencimento.toString(QStringLiteral("dd/MM/yyyy")),
                           QVariant::fromValue(k.valor), c.telefones.join(QStringLiteral("   "))};
            for (const auto& [rotulo, valor] : c.dados) v << valor;
            dados->acrescenta(v);
        }
    // The first customer's labels serve for all, as Le gives every customer the same ones in the
    // same order. An empty list gives no labels, and the heading loop is then skipped.
    const QStringList rotulos = [&] {
        QStringList r;
        if (!clientes.isEmpty())
            for (const auto& [rotulo, valor] : clientes.first().dados) r << rotulo;
        return r;
    }();
    // NomeEmpresa is tested before the call because it may be unset; the company name is then left
    // blank.
    const QString empresa = TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString();
    Definicao d;
    d.titulo = QStringLiteral("Relatório das Contas - Assessoria de Cobrança");
    d.dados = dados;
    d.cabecalhoPagina.altura = 14;
    d.cabecalhoPagina.texto({0, 0, 190, 6}, empresa).negrito().tamanho(11);
    d.cabecalhoPagina.texto({0, 7, 190, 5}, d.titulo).negrito().tamanho(10);
    Grupo g;
    // Relies on each customer's rows being adjacent, as Le delivers them; the table is not sorted
    // again here.
    g.campoQuebra = QStringLiteral("CODIGO");
    // The data in two columns, then the phones and the column titles.
    const int metade = (int(rotulos.size()) + 1) / 2;
    // With 23 labels the half is 12: items 0 to 11 fill the left column, and item 12 starts the
    // right one at x 95, y 0.
    for (int i = 0; i < rotulos.size(); ++i) {
        const double x = i < metade ? 0 : 95, y = 4.2 * (i < metade ? i : i - metade);
        g.cabecalho.texto({x, y, 24, 4}, rotulos[i]).negrito().tamanho(8);
        g.cabecalho.campo({x + 24, y, 70, 4}, QStringLiteral("D%1").arg(i)).tamanho(8);
    }
    // First free height below the longer left column: 12 lines of 4.2 give 50.4, so the column
    // titles fall at 55.4 and the band is 60.4 high.
    const double y = 4.2 * metade;
    g.cabecalho.texto({0, y, 24, 4}, QStringLiteral("Telefones..:")).negrito().tamanho(8);
    g.cabecalho.campo({24, y, 166, 4}, QStringLiteral("TELEFONES")).tamanho(8);
    g.cabecalho.texto({0, y + 5, 30, 4}, QStringLiteral("Nº Conta")).negrito().tamanho(8);
    g.cabecalho.texto({35, y + 5, 25, 4}, QStringLiteral("Emissão")).negrito().tamanho(8);
    g.cabecalho.texto({65, y + 5, 25, 4}, QStringLiteral("Vencto")).negrito().tamanho(8);
    g.cabecalho.texto({95, y + 5, 30, 4}, QStringLiteral("Valor")).negrito().tamanho(8).alinha(Alinhamento::Direita);
    g.cabecalho.altura = y + 10;
    g.rodape.altura = 3;
    g.rodape.linha({0, 1.5}, {190, 1.5});
    d.grupos.push_back(std::move(g));
    d.detalhe.altura = 4.5;
    // The x positions and widths repeat those of the column titles in the group heading, so both
    // must be moved together.
    d.detalhe.campo({0, 0, 30, 4}, QStringLiteral("DUPLICATA")).tamanho(8);
    d.detalhe.campo({35, 0, 25, 4}, QStringLiteral("DTEMISSAO")).tamanho(8);
    d.detalhe.campo({65, 0, 25, 4}, QStringLiteral("DTVENCIMENTO")).tamanho(8);
    d.detalhe.campo({95, 0, 30, 4}, QStringLiteral("VALOR"), QStringLiteral("#,##0.00")).tamanho(8).alinha(Alinhamento::Direita);
    d.rodapePagina.altura = 5;
    d.rodapePagina.texto({0, 0, 80, 4}, empresa).tamanho(7);
    d.rodapePagina.sistema({80, 0, 60, 4}, QStringLiteral("Impresso em: {data} {hora}")).tamanho(7);
    d.rodapePagina.sistema({140, 0, 50, 4}, QStringLiteral("Página - {pagina}")).tamanho(7).alinha(Alinhamento::Direita);
    return diagrama(d);
}

} // namespace RelatorioAssessoria

TformContaRelAssessoria::TformContaRelAssessoria(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formContaRelAssessoria"));
    setWindowTitle(QStringLiteral("Relatório Assessoria"));
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnCancelar = Nomeado(new QPushButton(QStringLiteral("&Cancelar"), this), "btnCancelar");
    auto* l = new QHBoxLayout(this);
    l->addWidget(btnImprimir);
    l->addWidget(btnCancelar);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(260, 140);
}

// Reads the database afresh on each click and leaves the dialog open. An empty result still goes
// to the preview.
void TformContaRelAssessoria::btnImprimirClick()
{
    Relatorio::Saida::previa(RelatorioAssessoria::Imprime(RelatorioAssessoria::Le()), windowTitle());
}

namespace {

// The variable exists only so that its initialiser runs and registers the menu entry, normally
// before main. The dialog is created, and formPrincipal read, only when the entry is chosen.
const bool menu = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Contas"), QStringLiteral("Relatórios"), QStringLiteral("Relatório Assessoria")},
                             QStringLiteral("Relatórios"), QStringLiteral("Relatório Assessoria"),
                             [] { AbreFormModal<TformContaRelAssessoria>(formPrincipal); }, {}, {}, QStringLiteral("actRelAssessoriaExecute")});
    return true;
}();

} // namespace
