/*
 * Builds the prescription report in one of two shapes, chosen by a check box when printing. The
 * plain list takes its statement from the filters on screen, bound value by value, and goes to the
 * generic column printer under a title made from the same choices. The other shape ignores the
 * filters: it reads the prescriptions by customer, lays them out as a banded A4 report with a grid
 * of eye measurements under each one, and opens a preview. The combo boxes are read by position or
 * item data, so their fill order in the constructor is part of the query logic.
 */
#include "registers/otica/formOticaRelReceita.h"

#include "framework/FonteDataSet.h"
#include "framework/dmSYS.h"
#include "framework/formgeImpressao.h"
#include "platform/data/DataSet.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "registers/pessoal/JanelaRelatorio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

TformOticaRelReceita::TformOticaRelReceita(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formOticaRelReceita"));
    setWindowTitle(QStringLiteral("Relatório das Receitas"));
    auto* layout = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    // Both ends of the period start on the same day, so printing without touching the dates covers
    // that single day.
    const QDate hoje = DataServidor();
    edtDataInicial = new QDateEdit(hoje, this);
    edtDataFinal = new QDateEdit(hoje, this);
    for (QDateEdit* d : {edtDataInicial, edtDataFinal}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(edtDataInicial);
    periodo->addWidget(new QLabel(QStringLiteral("à"), this));
    periodo->addWidget(edtDataFinal);
    f->addRow(QStringLiteral("Dt.Inicial"), periodo);
    cbFiltrarPor = new QComboBox(this);
    // The order matters: MontaConsulta takes index 1 as the due date and anything else as the
    // prescription date. Titulo prints the chosen text as it stands.
    cbFiltrarPor->addItems({QStringLiteral("Data da Receita"), QStringLiteral("Data do Vencimento")});
    f->addRow(QStringLiteral("Filtrar por"), cbFiltrarPor);
    cbVendedor = new QComboBox(this);
    // The blank first item carries 0, which MontaConsulta reads as no seller filter; the other
    // items carry the employee's key.
    cbVendedor->addItem(QString(), 0);
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT ID_FUNCIONARIO, APELIDO FROM USR_FUNCIONARIO ORDER BY APELIDO"));
    while (q.next()) cbVendedor->addItem(q.value(1).toString(), q.value(0).toInt());
    f->addRow(QStringLiteral("Vendedor"), cbVendedor);
    edtMedico = new QLineEdit(this);
    f->addRow(QStringLiteral("Médico"), edtMedico);
    cbModoMedico = new QComboBox(this);
    // The positions are the case numbers of the switch in MontaConsulta: 1 is equality, 2 is a
    // prefix, and 0 falls to its default, a search inside the name. A new mode has to be added in
    // both places.
    cbModoMedico->addItems({QStringLiteral("Contenha"), QStringLiteral("Igual à"), QStringLiteral("Comece com")});
    f->addRow(QStringLiteral("Modo de localização do Médico"), cbModoMedico);
    chkSairReceitas = new QCheckBox(QStringLiteral("Sair receitas"), this);
    chkSairReceitas->setObjectName(QStringLiteral("chkSairReceitas"));
    chkSairReceitas->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    f->addRow(QString(), chkSairReceitas);
    layout->addLayout(f);
    auto* b = new QHBoxLayout;
    btnImprimir = new QPushButton(QStringLiteral("&Imprimir"), this);
    btnFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    b->addWidget(btnImprimir);
    b->addWidget(btnFechar);
    layout->addLayout(b);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(btnFechar, &QPushButton::clicked, this, &QDialog::accept);
    resize(300, 350);
}

// The text of the WHERE clause and the map of values grow together: a condition is added only
// along with its value, so no placeholder is left unbound and no value lacks a placeholder.
ConsultaSql TformOticaRelReceita::MontaConsulta() const
{
    // The date column comes from the two fixed choices; every value is bound.
    const QString d = cbFiltrarPor->currentIndex() == 1 ? QStringLiteral("R.DTVENCIMENTO") : QStringLiteral("R.DTRECEITA");
    // BETWEEN includes both end dates. A start later than the end matches no row.
    QString onde = d + QStringLiteral(" BETWEEN :INICIO AND :FIM");
    QVariantMap v{{QStringLiteral("INICIO"), edtDataInicial->date()}, {QStringLiteral("FIM"), edtDataFinal->date()}};
    // A doctor box that is empty or holds only spaces adds no condition, whatever mode is
    // selected.
    const QString medico = edtMedico->text().trimmed();
    if (!medico.isEmpty()) {
        switch (cbModoMedico->currentIndex()) {
        case 1: onde += QStringLiteral(" AND R.MEDICO = :MEDICO"); break;
        case 2: onde += QStringLiteral(" AND R.MEDICO STARTING WITH :MEDICO"); break;
        // POSITION gives the 1-based place of the text, or 0 when it is absent: ANA in DR. MARIANA
        // gives 9, so the row stays. Unlike LIKE, a typed % or _ counts as an ordinary character.
        default: onde += QStringLiteral(" AND POSITION(:MEDICO IN R.MEDICO) > 0"); break;
        }
        v[QStringLiteral("MEDICO")] = medico;
    }
    if (cbVendedor->currentData().toInt() > 0) {
        onde += QStringLiteral(" AND R.ID_FUNCIONARIO = :VENDEDOR");
        v[QStringLiteral("VENDEDOR")] = cbVendedor->currentData().toInt();
    }
    // The left joins keep a prescription that has no seller or no row in the telephone view. The
    // list is sorted by the same date column that filters it.
    ConsultaSql c(QStringLiteral("SELECT R.DTRECEITA, R.DTVENCIMENTO, T.NOME, R.MEDICO, F.APELIDO AS VENDEDOR, T.DDD, "
                                 "T.NUMERO AS TELEFONE FROM OTC_RECEITA R LEFT JOIN VW_CLIFORTELEFONE T ON T.ID_CLIFOR = R.ID_CLIFOR "
                                 "LEFT JOIN USR_FUNCIONARIO F ON F.ID_FUNCIONARIO = R.ID_FUNCIONARIO\nWHERE ") +
                  onde + QStringLiteral("\nORDER BY ") + d);
    // The map keys are the placeholder names without the colon, so INICIO fills :INICIO.
    for (auto it = v.constBegin(); it != v.constEnd(); ++it) c.valor(it.key(), it.value());
    return c;
}

QString TformOticaRelReceita::Titulo() const
{
    // Month first, unlike the day-first boxes on screen: 5 March 2024 comes out as 03/05/2024.
    const QString f = QStringLiteral("MM/dd/yyyy");
    return QStringLiteral("RELACAO DE RECEITAS - ") + cbFiltrarPor->currentText() + QStringLiteral(": ") +
           edtDataInicial->date().toString(f) + QStringLiteral(" A ") + edtDataFinal->date().toString(f);
}

void TformOticaRelReceita::btnImprimirClick()
{
    // With the box checked, neither MontaConsulta nor Titulo is used, so period, seller and doctor
    // have no effect on what is printed.
    if (chkSairReceitas->isChecked()) {
        ImprimeClientesComReceitas();
        return;
    }
    DataSet ds(dmSYS->SQLConn, QString());
    // The data set is created without a statement; it must receive this one, with its bound
    // values, before Open.
    ds.setConsulta(MontaConsulta());
    ds.Open();
    // The first name of each entry must be a column of MontaConsulta's SELECT, including its
    // aliases VENDEDOR and TELEFONE.
    JanelaRelatorio::ImprimeColunas(Titulo(), ds,
                                    {{"DTRECEITA", "DT.RECEITA", 10}, {"DTVENCIMENTO", "DT.VENCTO", 10}, {"NOME", "NOME", 30},
                                     {"MEDICO", "MEDICO", 25}, {"VENDEDOR", "VENDEDOR", 12}, {"DDD", "DDD", 3}, {"TELEFONE", "TELEFONE", 11}});
}

namespace {

using namespace Relatorio;

// The grid of both eyes under each prescription: far and near lines per eye.
void gradeOlhos(Banda& b, double y)
{
    // Two label columns (eye, then distance) and seven value columns make the grid 2 * 18 + 7 * 19
    // = 169 wide.
    const double rotulo = 18, linha = 5, coluna = 19;
    const char* titulos[] = {"G.E", "G.C", "Eixo", "DNP", "Altura", "% Visão", "Adição"};
    // These are the middle parts of the field names and must stay in the same order as the
    // headings above, since the two arrays are matched only by position.
    const char* colunas[] = {"GE", "GC", "EIXO", "DNP", "ALTURA", "VISAO", "ADICAO"};
    // Headings start after the two label columns, at x = 36, then 55, 74 and so on up to 150. The
    // rows below restart from the same x, which keeps each value under its heading.
    double x = 2 * rotulo;
    for (const char* t : titulos) {
        b.texto({x, y, coluna, linha}, QString::fromUtf8(t)).negrito().tamanho(8).alinha(Alinhamento::Direita);
        x += coluna;
    }
    const double largura = 2 * rotulo + 7 * coluna;
    b.linha({0, y + linha}, {largura, y + linha});
    double yl = y + linha + 0.5;
    for (const char* olho : {"OD", "OE"}) {
        b.texto({0, yl, rotulo, linha}, QString::fromUtf8(QLatin1String(olho) == QLatin1String("OD") ? "Olho D." : "Olho E."))
            .negrito()
            .tamanho(8);
        for (const char* distancia : {"LONGE", "PERTO"}) {
            b.texto({rotulo, yl, rotulo, linha}, QLatin1String(distancia) == QLatin1String("LONGE") ? QStringLiteral("Longe")
                                                                                                   : QStringLiteral("Perto"))
                .tamanho(8);
            x = 2 * rotulo;
            for (const char* c : colunas) {
                // The vision is read far only, the addition near only.
                const bool existe = !((QLatin1String(c) == QLatin1String("VISAO") && QLatin1String(distancia) == QLatin1String("PERTO")) ||
                                      (QLatin1String(c) == QLatin1String("ADICAO") && QLatin1String(distancia) == QLatin1String("LONGE")));
                // The field name is joined from eye, column and distance, for example OD_GE_LONGE,
                // and comes from the R.* of the customer query. Of the 28 cells, four are left
                // blank: vision near and addition far, for each eye.
                if (existe)
                    b.campo({x, yl, coluna, linha}, QStringLiteral("%1_%2_%3").arg(QLatin1String(olho), QLatin1String(c), QLatin1String(distancia)),
                            QStringLiteral("0.00"))
                        .tamanho(8)
                        .alinha(Alinhamento::Direita);
                // Advances for a blank cell too; otherwise the addition would slide under another
                // heading.
                x += coluna;
            }
            yl += linha;
        }
    }
    // After four lines yl is y + 25.5, so the closing rule lies at y + 26.
    b.linha({0, yl + 0.5}, {largura, yl + 0.5});
}

} // namespace

Relatorio::Definicao TformOticaRelReceita::DefinicaoClientesComReceitas(const Relatorio::FonteDados* dados)
{
    Definicao d;
    d.titulo = QStringLiteral("Relatório de clientes com receitas");
    d.papel = Papel::a4Retrato();
    // The printable width between the margins; the header texts, the rule and the customer line
    // all stretch over it.
    const double w = d.papel.tamanhoMm().width() - d.papel.margemEsquerda - d.papel.margemDireita;
    d.cabecalhoPagina.altura = 16;
    d.cabecalhoPagina.texto({0, 0, w, 6}, QStringLiteral("CORVANE SOFTWARE")).negrito().tamanho(11);
    d.cabecalhoPagina.texto({0, 7, w, 6}, d.titulo).negrito().tamanho(12).alinha(Alinhamento::Centro);
    d.cabecalhoPagina.linha({0, 15}, {w, 15});
    Grupo cliente;
    // A new customer heading starts when this key changes, so the rows must arrive with each
    // customer's prescriptions together. The query sorts by name and then by this key, which keeps
    // two customers of the same name apart.
    cliente.campoQuebra = QStringLiteral("ID_CLIFOR");
    cliente.cabecalho.altura = 8;
    cliente.cabecalho.expressao({0, 1, w, 6}, [](const Contexto& c) {
        const QString ddd = c.valor(QStringLiteral("DDD")).toString().trimmed();
        const QString fone = c.valor(QStringLiteral("NUMERO")).toString().trimmed();
        return c.valor(QStringLiteral("NOME")).toString() + QLatin1Char(' ') + ddd + QLatin1Char('-') + fone;
    }).negrito().tamanho(10);
    d.grupos.push_back(cliente);
    Banda& b = d.detalhe;
    // Each x is the sum of the widths before it: 0, 22, 44, 89, 134, ending at 190. Widening one
    // column means moving those to its right.
    const struct {
        const char* titulo;
        const char* campo;
        double x, largura;
        const char* mascara;
    } cabecalho[] = {{"Dt.Receita", "DTRECEITA", 0, 22, "dd/mm/yyyy"}, {"Dt.Vecimento", "DTVENCIMENTO", 22, 22, "dd/mm/yyyy"},
                     {"Lente", "LENTE", 44, 45, ""},                   {"Armação", "ARMACAO", 89, 45, ""},
                     {"Médico", "MEDICO", 134, 56, ""}};
    // The heading takes 0 to 4 and its value 4 to 9, which leaves the grid free to start at 10.
    for (const auto& c : cabecalho) {
        b.texto({c.x, 0, c.largura, 4}, QString::fromUtf8(c.titulo)).negrito().tamanho(7);
        b.campo({c.x, 4, c.largura, 5}, QLatin1String(c.campo), QString::fromUtf8(c.mascara)).tamanho(8);
    }
    gradeOlhos(b, 10);
    // Offset 10, one heading line of 5, four lines of 5 and 3 to spare give 38; the grid's last
    // rule is at 36. Another line in gradeOlhos needs this sum raised as well.
    b.altura = 10 + 5 + 4 * 5 + 3;
    // The empty deleter makes this a borrowed pointer: the definition does not own the source, so
    // the caller must keep it alive for as long as the definition is used.
    d.dados = std::shared_ptr<const FonteDados>(dados, [](const FonteDados*) {});
    return d;
}

void TformOticaRelReceita::ImprimeClientesComReceitas()
{
    // Every prescription of every customer: the filters on screen are for the list only.
    DataSet ds(dmSYS->SQLConn,
               QStringLiteral("SELECT R.*, C.NOME, T.DDD, T.NUMERO FROM OTC_RECEITA R JOIN CLF_CLIFOR C ON C.ID_CLIFOR = R.ID_CLIFOR "
                              "LEFT JOIN VW_CLIFORTELEFONE T ON T.ID_CLIFOR = R.ID_CLIFOR "
                              "ORDER BY C.NOME, R.ID_CLIFOR, R.DTRECEITA, R.CODRECEITA"));
    ds.Open();
    // With no prescriptions the user gets a message and no preview is opened.
    if (ds.IsEmpty()) {
        Dialogos::Mensagem(QStringLiteral("Não há receitas cadastradas."));
        return;
    }
    // The source refers to ds, and the definition only borrows the source; both are locals of this
    // method and last until the preview call returns.
    const FonteDataSet fonte(ds);
    Relatorio::Saida::previa(Relatorio::diagrama(DefinicaoClientesComReceitas(&fonte)), QStringLiteral("Relatório de clientes com receitas"));
}
