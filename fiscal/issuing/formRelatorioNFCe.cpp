/*
 * Previews two reports on the authorised notes of a date range, from two dialogs that ask for the
 * range. A dialog's print button hands its dates (and, in one of them, a user) to a function of
 * RelatorioNFCe, which queries through dmSYS, adds up Currency values and returns a report
 * definition; the click handler then lays that out and shows it. Both queries end in the same
 * filter text, so the two dates must come first among the bound values. The menu entries that open
 * the dialogs are registered while the program's static objects are initialised.
 */
#include "fiscal/issuing/formRelatorioNFCe.h"

#include "framework/MenuPrincipal.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "platform/core/Currency.h"
#include "platform/core/Espera.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QPushButton>
#include <QSqlQuery>

namespace RelatorioNFCe {

namespace {

// Authorised notes of movements not deleted, issued in the period.
const char* const Filtro = "FROM ENS_NOTAFISCAL N JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = N.ID_MOVIMENTO "
                           "LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = M.ID_CLIFOR "
                           "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = M.ID_USRABRIU "
                           "LEFT JOIN ENS_MODELONF MO ON MO.CODMODELONF = N.CODMODELONF "
                           "WHERE M.DTEMISSAO BETWEEN ? AND ? AND N.STATUS_NFE_NFCE = 'A' AND M.STATUS IS NULL";

// Used for the totals only; the amounts in the list's rows are printed without the currency sign.
QString moeda(const Currency& v) { return QStringLiteral("R$ ") + v.formatado(2, true); }

// Fills the part both reports share. The page number box ends at 150 + 40 = 190, the right edge
// that the list's amounts and its total line also keep.
void cabecalho(Relatorio::Definicao& def, const QString& titulo)
{
    def.titulo = titulo;
    def.cabecalhoPagina.altura = 14;
    def.cabecalhoPagina.texto({0, 0, 120, 6}, QStringLiteral("CORVANE SOFTWARE")).negrito().tamanho(12);
    def.cabecalhoPagina.texto({0, 7, 150, 6}, titulo).negrito();
    def.cabecalhoPagina.sistema({150, 0, 40, 5}, QStringLiteral("Página {pagina}/{paginas}")).alinha(Relatorio::Alinhamento::Direita);
}

} // namespace

// Collects the rows in memory first, adding up the total on the way, because the summary needs the
// finished total as plain text when the definition is built. A period without notes still gives a
// report, with no detail lines.
Relatorio::Definicao PorUsuario(const QDate& inicial, const QDate& final_, int idFuncionario)
{
    // These names are what the detail fields look up further down, and each row must supply its
    // values in this same order. The definition keeps a shared pointer to the table, so the rows
    // outlive this function.
    auto tabela = std::make_shared<Relatorio::TabelaMemoria>(
        QStringList{QStringLiteral("DTEMISSAO"), QStringLiteral("NUMERO"), QStringLiteral("SERIE"), QStringLiteral("IDENTIFICADOR"),
                    QStringLiteral("NOME"), QStringLiteral("VALORNOTA")});
    // The filter already holds two placeholders, so the user's id is bound third. Notes of the
    // same day and number are ordered by movement, which keeps the list the same from one print to
    // the next.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT M.DTEMISSAO, M.NUMERO, N.SERIE, MO.IDENTIFICADOR, C.NOME, M.VALORNOTA ") +
                                     QLatin1String(Filtro) + QStringLiteral(" AND M.ID_USRFECHOU = ? ORDER BY M.DTEMISSAO, M.NUMERO, N.ID_MOVIMENTO"),
                                 {inicial, final_, idFuncionario});
    Currency total;
    while (q.next()) {
        // The total adds the Currency value itself, not the formatted text that goes into the row.
        const Currency valor = Currency::deTextoOuZero(q.value(5).toString());
        total += valor;
        // Every cell is stored as finished text; a missing date becomes an empty cell.
        tabela->acrescenta({q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")), q.value(1).toString().trimmed(),
                            q.value(2).toString().trimmed(), q.value(3).toString().trimmed(), q.value(4).toString().trimmed(),
                            valor.formatado(2, true)});
    }
    Relatorio::Definicao def;
    cabecalho(def, QStringLiteral("Relação de NFCe Autorizadas por usuário"));
    def.dados = tabela;
    def.cabecalhoColunas.altura = 6;
    // Left edge, width, heading and field name. Columns leave a gap of 1 (0 + 22 = 22, the next
    // starts at 23) except the last, which starts right at 74 + 86 = 160 and ends at 190.
    const std::tuple<double, double, const char*, const char*> colunas[] = {{0, 22, "Dt.Emissão", "DTEMISSAO"},
                                                                             {23, 22, "Número", "NUMERO"},
                                                                             {46, 12, "Série", "SERIE"},
                                                                             {59, 14, "Modelo", "IDENTIFICADOR"},
                                                                             {74, 86, "Cliente", "NOME"},
                                                                             {160, 30, "Valor", "VALORNOTA"}};
    def.detalhe.altura = 5;
    // Heading and field take the same left edge and width from one entry, so changing a column
    // there moves both. Headings have accents and are read as UTF-8; the field names are plain
    // ASCII.
    for (const auto& [x, w, titulo, campo] : colunas) {
        auto& t = def.cabecalhoColunas.texto({x, 0, w, 5}, QString::fromUtf8(titulo)).negrito();
        auto& c = def.detalhe.campo({x, 0, w, 5}, QLatin1String(campo));
        // Amounts are set to the right, heading included, so that their digits line up.
        if (QLatin1String(campo) == QLatin1String("VALORNOTA")) {
            t.alinha(Relatorio::Alinhamento::Direita);
            c.alinha(Relatorio::Alinhamento::Direita);
        }
    }
    def.resumo.altura = 8;
    def.resumo.linha({0, 1}, {190, 1});
    // The label ends at 110 + 45 = 155, where the total's box begins; that box ends at 190, under
    // the amounts column.
    def.resumo.texto({110, 2, 45, 5}, QStringLiteral("Total Geral:")).negrito().alinha(Relatorio::Alinhamento::Direita);
    def.resumo.texto({155, 2, 35, 5}, moeda(total)).negrito().alinha(Relatorio::Alinhamento::Direita);
    return def;
}

// Has no detail rows: the whole report is printed in the summary band from a single row of sums.
Relatorio::Definicao PorFormaPagamento(const QDate& inicial, const QDate& final_)
{
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SUM(N.TOTAL_DINHEIRO), SUM(N.TOTAL_CARTAO_C), SUM(N.TOTAL_CARTAO_D), SUM(N.TOTAL_CHEQUE), "
                                                "SUM(N.TOTAL_CREDIARIO) ") +
                                     QLatin1String(Filtro),
                                 {inicial, final_});
    // A query of sums without grouping returns one row even when no note matches, so one step is
    // enough; the sums are then null.
    q.next();
    Relatorio::Definicao def;
    cabecalho(def, QStringLiteral("Relação de NFCe Autorizadas"));
    def.resumo.altura = 45;
    const char* const rotulos[] = {"Total Dinheiro:", "Total Cartão C:", "Total Cartão D:", "Total Cheque:", "Total Crediário:"};
    Currency total;
    // The index picks both the label and the query column, so the two lists must keep the same
    // order. Lines are 6 apart: the fifth starts at 2 + 4 * 6 = 26 and ends at 31, above the rule
    // at 33.
    for (int i = 0; i < 5; ++i) {
        // A null sum leaves the amount blank, while a sum of zero is still printed as an amount.
        const bool vazio = q.value(i).isNull();
        const Currency v = Currency::deTextoOuZero(q.value(i).toString());
        total += v;
        def.resumo.texto({20, 2.0 + i * 6, 45, 5}, QString::fromUtf8(rotulos[i]));
        def.resumo.texto({65, 2.0 + i * 6, 40, 5}, vazio ? QString() : moeda(v)).alinha(Relatorio::Alinhamento::Direita);
    }
    def.resumo.linha({20, 33}, {105, 33});
    def.resumo.texto({20, 35, 45, 5}, QStringLiteral("Total Geral:")).negrito();
    def.resumo.texto({65, 35, 40, 5}, moeda(total)).negrito().alinha(Relatorio::Alinhamento::Direita);
    return def;
}

} // namespace RelatorioNFCe

namespace {

// The box starts on the date given by Espera::agora(), so an untouched dialog covers that single
// day. The dialog passed in owns it.
QDateEdit* caixaData(QWidget* dono, const char* nome)
{
    auto* d = Nomeado(new QDateEdit(Espera::agora().date(), dono), nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return d;
}

QPushButton* imprimir(QWidget* dono)
{
    auto* b = Nomeado(new QPushButton(QStringLiteral("Imprimir"), dono), "btnImprimir");
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a date box would
    // then start the print.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TformRelatorioNFCeUsuario::TformRelatorioNFCeUsuario(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formRelatorioNFCeUsuario"));
    setWindowTitle(QStringLiteral("Relatório NFC-e por usuário"));
    auto* f = new QFormLayout(this);
    dtInicial = caixaData(this, "dtInicial");
    dtFinal = caixaData(this, "dtFinal");
    cbUsuario = Nomeado(new QComboBox(this), "cbUsuario");
    // The list shows the short name but is sorted by the full name; the id travels as item data
    // and is what the report filters on.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO ORDER BY NOME, ID_FUNCIONARIO"));
    while (q.next()) cbUsuario->addItem(q.value(1).toString().trimmed(), q.value(0).toInt());
    f->addRow(QStringLiteral("Data inicial"), dtInicial);
    f->addRow(QStringLiteral("Data final"), dtFinal);
    f->addRow(QStringLiteral("Usuário"), cbUsuario);
    btnImprimir = imprimir(this);
    f->addRow(btnImprimir);
    // The click can throw, and Qt does not support exceptions leaving a slot, so the handler runs
    // inside ExecutaAcao.
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
}

void TformRelatorioNFCeUsuario::btnImprimirClick()
{
    // Must come before the choice below, which relies on there being a first item to fall back on.
    if (cbUsuario->count() == 0) throw std::runtime_error("Nenhum usuário cadastrado.");
    // With nothing selected (index -1) the first user of the list is taken.
    const int usuario = (cbUsuario->currentIndex() >= 0 ? cbUsuario->currentData() : cbUsuario->itemData(0)).toInt();
    Relatorio::Saida::previa(Relatorio::diagrama(RelatorioNFCe::PorUsuario(dtInicial->date(), dtFinal->date(), usuario)), windowTitle());
}

TformRelatorioNFCeFormaPGTO::TformRelatorioNFCeFormaPGTO(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formRelatorioNFCeFormaPGTO"));
    setWindowTitle(QStringLiteral("Relatorio NFCe Forma PGTO"));
    auto* f = new QFormLayout(this);
    dtInicial = caixaData(this, "dtInicial");
    dtFinal = caixaData(this, "dtFinal");
    f->addRow(QStringLiteral("Data inicial"), dtInicial);
    f->addRow(QStringLiteral("Data final"), dtFinal);
    btnImprimir = imprimir(this);
    f->addRow(btnImprimir);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
}

// The dates go to the query as they stand; an initial date after the final one matches nothing and
// prints blank amounts.
void TformRelatorioNFCeFormaPGTO::btnImprimirClick()
{
    Relatorio::Saida::previa(Relatorio::diagrama(RelatorioNFCe::PorFormaPagamento(dtInicial->date(), dtFinal->date())), windowTitle());
}

namespace {

// The value itself is of no use; initialising it runs the registration. As this happens before
// main, nothing here may need the database or the main window: the callbacks read formPrincipal
// only when an entry is chosen.
const bool registrado = [] {
    const QString estoque = QStringLiteral("&Estoque"), relatorios = QStringLiteral("&Relatórios"),
                  relacao = QStringLiteral("Relação das Notas Fiscais");
    // Both entries take the first three levels of their path from the same strings, so the two
    // paths cannot drift apart.
    MenuPrincipal::Registra({{estoque, relatorios, relacao, QStringLiteral("NFCe por usuário")}, QStringLiteral("Relatórios"),
                             QStringLiteral("NFCe por usuário"), [] { AbreFormModal<TformRelatorioNFCeUsuario>(formPrincipal); }, {}, {},
                             QStringLiteral("actNFCePorUsuario")});
    MenuPrincipal::Registra({{estoque, relatorios, relacao, QStringLiteral("NFCe por forma PGTO")}, QStringLiteral("Relatórios"),
                             QStringLiteral("NFCe por forma PGTO"), [] { AbreFormModal<TformRelatorioNFCeFormaPGTO>(formPrincipal); }, {}, {},
                             QStringLiteral("actNFCePorFormaPGTO")});
    return true;
}();

} // namespace
