/*
 * Prints the claim shares of one member that fall due in a period, and holds the dialog that asks
 * for the member and the dates. RelacaoSinistros runs the query, copies each row as ready-made
 * text into an in-memory table while it counts and sums, and then lays out a page definition over
 * that table. The dialog refuses to print without a member and passes the finished document to the
 * preview. Both read CP_DESC_SIN for the wording, so the window title and the report title agree.
 */
#include "verticals/cooperative/formCopRelSinistro.h"

#include "framework/ModeloRelatorio.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/FonteDados.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "verticals/cooperative/ListasCooperativa.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace Cooperativa {

Relatorio::Documento RelacaoSinistros(int idCliFor, const QString& nome, const QDate& de, const QDate& ate)
{
    using namespace Relatorio;
    // SC.ID_CLIFOR is the member who bears the share, while SI.ID_CLIFOR is the one the claim
    // belongs to. That second name comes through a LEFT JOIN, so a claim with no matching record
    // still prints, with a blank name. Both ends of the period are included. Rows are chosen by
    // due date but sorted by issue date, claim number and instalment.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT SI.NUMSINISTRO, C.NOME, SI.NUMERO_BO, SI.DTEMISSAO, SI.DTVENCIMENTO, SI.VALORTOTAL, "
                                                "SI.VALORPARCELA, SC.VALOR, SC.COTAS FROM COP_SINISTRO_CLIENTE SC "
                                                "JOIN COP_SINISTRO SI ON SI.ID_SINISTRO = SC.ID_SINISTRO LEFT JOIN CLF_CLIFOR C ON C.ID_CLIFOR = SI.ID_CLIFOR "
                                                "WHERE SC.ID_CLIFOR = ? AND SI.SITUACAO = 'F' AND SI.TIPO = 'S' AND SI.DTVENCIMENTO >= ? "
                                                "AND SI.DTVENCIMENTO <= ? ORDER BY SI.DTEMISSAO, SI.NUMSINISTRO, SI.NUMPARCELA"),
                                 {idCliFor, de, ate});
    // These names are the keys that the column list further down refers to, and acrescenta has to
    // supply its cells in this same order.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("NUMERO"), QStringLiteral("NOME"), QStringLiteral("BO"),
                                                             QStringLiteral("EMISSAO"), QStringLiteral("VENCIMENTO"), QStringLiteral("TOTAL"),
                                                             QStringLiteral("PARCELA"), QStringLiteral("PAGO"), QStringLiteral("COTAS")});
    Currency soma;
    int linhas = 0;
    // A NULL amount reaches the conversion as an empty text.
    auto dinheiro = [](const QVariant& v) { return Currency::deTextoOuZero(v.toString()); };
    while (q.next()) {
        // Indexes follow the SELECT list: 7 is SC.VALOR, the member's own share, which is what the
        // report sums. The claim total (5) and the instalment (6) are printed but not added up.
        const Currency pago = dinheiro(q.value(7));
        soma += pago;
        ++linhas;
        dados->acrescenta({QString::number(q.value(0).toInt()).rightJustified(6, QLatin1Char('0')), q.value(1).toString().trimmed(),
                           q.value(2).toString().trimmed(), q.value(3).toDate().toString(QStringLiteral("dd/MM/yy")),
                           q.value(4).toDate().toString(QStringLiteral("dd/MM/yy")), dinheiro(q.value(5)).formatado(2, true),
                           dinheiro(q.value(6)).formatado(2, true), pago.formatado(2, true), dinheiro(q.value(8)).formatado(2, false)});
    }
    // A missing or blank description falls back to "Sinistros", as in the dialog's title.
    QString desc = PegaParametroOuVazio(QStringLiteral("CP_DESC_SIN")).Texto().trimmed();
    if (desc.isEmpty()) desc = QStringLiteral("Sinistros");
    Definicao d = ModeloRelatorio::Novo(QStringLiteral("Relação de ") + desc, true);
    const double w = ModeloRelatorio::Largura(d);
    d.dados = dados;
    d.bandaTitulo.altura = 7;
    d.bandaTitulo.texto({0, 0, w, 6}, nome + QStringLiteral(" - Período: ") + de.toString(QStringLiteral("dd/MM/yy")) + QStringLiteral(" à ") +
                                          ate.toString(QStringLiteral("dd/MM/yy")))
        .negrito()
        .tamanho(10);
    const auto dir = Alinhamento::Direita;
    // The first text of each entry must match a name in the table above. The widths add up to 188,
    // so widening one column changes the room the whole table needs.
    ModeloRelatorio::Colunas(d, {{"NUMERO", "Número", 15}, {"NOME", "Cliente que gerou a Ocorrência", 50}, {"BO", "Nº Ocor.", 17},
                                 {"EMISSAO", "Dt.Emissão", 16}, {"VENCIMENTO", "Vencimento", 16}, {"TOTAL", "Valor Total", 20, "", dir},
                                 {"PARCELA", "Valor Parcela", 20, "", dir}, {"PAGO", "Valor Pago", 20, "", dir}, {"COTAS", "Cotas", 14, "", dir}});
    // The totals are written as fixed text, so this has to stay after the reading loop. The count
    // is of rows, that is of instalments: one claim with three instalments of 50.00 due in the
    // period counts as 3 and adds 150.00.
    d.resumo.altura = 8;
    d.resumo.texto({0, 2, 60, 5}, QStringLiteral("Total Ocorrências: ") + QString::number(linhas)).negrito().tamanho(9);
    d.resumo.texto({100, 2, 90, 5}, QStringLiteral("Valor Total: R$ ") + soma.formatado(2, true)).negrito().tamanho(9).alinha(dir);
    return diagrama(d);
}

} // namespace Cooperativa

TformCopRelSinistro::TformCopRelSinistro(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("formCopRelSinistro"));
    QString desc = PegaParametroOuVazio(QStringLiteral("CP_DESC_SIN")).Texto().trimmed();
    // This title is also handed to the preview window when printing.
    setWindowTitle(QStringLiteral("Relação de ") + (desc.isEmpty() ? QStringLiteral("Sinistros") : desc));
    auto* v = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    cbCliente = Nomeado(new QComboBox(this), "cbCliente");
    dtInicial = Nomeado(new QDateEdit(this), "dtInicial");
    dtFinal = Nomeado(new QDateEdit(this), "dtFinal");
    for (QDateEdit* d : {dtInicial, dtFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    f->addRow(QStringLiteral("Cliente:"), cbCliente);
    f->addRow(QStringLiteral("Dt Inicial"), dtInicial);
    f->addRow(QStringLiteral("Dt Final"), dtFinal);
    v->addLayout(f);
    auto* b = new QHBoxLayout;
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("&Imprimir"), this), "btnImprimir");
    btnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "btnFechar");
    b->addStretch();
    for (QPushButton* p : {btnImprimir, btnFechar}) {
        // Without this, Enter in a date box would press a button, as QDialog buttons are
        // auto-default.
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    v->addLayout(b);
    EnterComoTab(this);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::reject);
    ExecutaAcao([this] {
        // Both dates start on the same day, so an untouched dialog asks for a one-day period.
        const QDate hoje = DataServidor();
        dtInicial->setDate(hoje);
        dtFinal->setDate(hoje);
        Cooperativa::PreencheAssociados(cbCliente, -1);
    });
}

void TformCopRelSinistro::btnImprimirClick()
{
    const int membro = cbCliente->currentData().toInt();
    // No selection converts to 0, so it is caught here together with entries that carry no member
    // id.
    if (membro <= 0) {
        Dialogos::MostraAviso(QStringLiteral("Escolha o Cliente!"));
        return;
    }
    // The id selects the rows, and the combo's text only goes into the heading. If the first date
    // is later than the last, no row matches and the report comes out with a count of 0.
    Relatorio::Saida::previa(Cooperativa::RelacaoSinistros(membro, cbCliente->currentText(), dtInicial->date(), dtFinal->date()), windowTitle());
}
