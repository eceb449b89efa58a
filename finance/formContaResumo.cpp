/*
 * Builds a monthly summary of payables or receivables and previews it as a printed report. The
 * print button turns the widgets into a Filtro, Contas queries VW_CONTAS with it, Meses lays out
 * one empty row per month, and Soma adds the accounts to those rows and to a grand total. The
 * results stay in the window's members, which Relatorio then reads to lay out the document, so it
 * has to run after a print run has filled them. The menu entry that opens the window is registered
 * when the program loads.
 */
#include "finance/formContaResumo.h"

#include "finance/ListasRelatorio.h"
#include "framework/MenuPrincipal.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "framework/formPrincipal.h"
#include "framework/formgeImpressao.h"
#include "platform/core/Arredondamento.h"
#include "platform/report/Definicao.h"
#include "platform/report/Diagramacao.h"
#include "platform/report/Saida.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace ResumoContas {

// The test comes after the body, so there is at least one row even when the end lies before the
// start. From 15/11/2023 to 03/02/2024 the limit is 202402 and the rows are 11/2023, 12/2023,
// 01/2024 and 02/2024. Both dates must be valid, since the month number indexes the name table;
// btnImprimirClick checks this before calling.
QList<LinhaMes> Meses(const QDate& inicio, const QDate& fim)
{
    static const char* const nomes[] = {"JANEIRO", "FEVEREIRO", "MARÇO", "ABRIL", "MAIO", "JUNHO", "JULHO",
                                        "AGOSTO", "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
    QList<LinhaMes> r;
    // Starting on day 1 keeps addMonths from clipping the day in shorter months, and the days of
    // the period play no part in which rows exist.
    QDate d(inicio.year(), inicio.month(), 1);
    // Year times 100 plus month gives a number that orders months across years: 12/2023 is 202312
    // and 01/2024 is 202401.
    const int ultimo = fim.year() * 100 + fim.month();
    do {
        LinhaMes l;
        l.ano = d.toString(QStringLiteral("yyyy"));
        l.mes = QString::fromUtf8(nomes[d.month() - 1]);
        l.mesAno = d.toString(QStringLiteral("MM/yyyy"));
        r << l;
        d = d.addMonths(1);
    } while (d.year() * 100 + d.month() <= ultimo);
    return r;
}

// The SQL is assembled piece by piece while the bound values are appended in the same order as
// their question marks: type, optional classification, start, end. A new condition must add its
// text and its value at the same point. Only the date column is spliced in as text, and it comes
// from the fixed table below.
QList<Conta> Contas(const Filtro& f)
{
    // Indexed by TipoData, whose order is also that of the items in CbPeriodo; the three must
    // change together.
    static const char* const colunas[] = {"DTVENCIMENTO", "DTEMISSAO", "DTPAGAMENTO"};
    const QString coluna = QLatin1String(colunas[int(f.tipoData)]);
    QString sql = QStringLiteral("SELECT %1, VALOR, VALORPAGO, DTPAGAMENTO, CODCLASSIFICACAO FROM VW_CONTAS WHERE TIPO = ?").arg(coluna);
    QVariantList v{f.tipo};
    if (f.situacao == Situacao::Aberto) sql += QStringLiteral(" AND DTPAGAMENTO IS NULL");
    else if (f.situacao == Situacao::Baixadas) sql += QStringLiteral(" AND DTPAGAMENTO IS NOT NULL");
    if (f.codClassificacao > 0) {
        // In SQL a comparison with NULL is not true, so excluding a classification with <> alone
        // would also drop the accounts that have none. The IS NULL branch keeps them.
        sql += f.sairClassificacao ? QStringLiteral(" AND CODCLASSIFICACAO = ?") : QStringLiteral(" AND (CODCLASSIFICACAO IS NULL OR CODCLASSIFICACAO <> ?)");
        v << f.codClassificacao;
    }
    // BETWEEN takes in both end dates, and a row whose chosen date is null does not match.
    sql += QStringLiteral(" AND %1 BETWEEN ? AND ? ORDER BY %1, ID_CONTA").arg(coluna);
    v << f.inicio << f.fim;
    QSqlQuery q = dmSYS->Executa(sql, v);
    QList<Conta> r;
    // Read by position, so this follows the SELECT list. An account counts as open when its
    // payment date, the fourth column, is null; a null classification becomes 0.
    while (q.next())
        r << Conta{q.value(0).toDate(), MoedaDe(q.value(1)), MoedaDe(q.value(2)), q.value(3).isNull(), q.value(4).toInt()};
    return r;
}

// A settled account adds its paid amount to the settled column only; an open one adds its face
// value to the open column and to at most one classification column. With c1 = -1, c2 = 5 and c3 =
// 7, an open 100.00 of classification 5 goes to aberto and aberto2, and one of classification 9 to
// aberto and aberto1. Amounts are added to what the rows and the total already hold, so the caller
// passes them zeroed.
int Soma(QList<LinhaMes>& meses, LinhaMes& total, const QList<Conta>& contas, const Classificacoes& c)
{
    // Maps "MM/yyyy" to the row's position, so the months are not searched again for each account.
    // The key format must stay the one Meses writes into mesAno.
    QHash<QString, int> indice;
    for (int i = 0; i < meses.size(); ++i) indice.insert(meses[i].mesAno, i);
    int contadas = 0;
    for (const Conta& conta : contas) {
        const auto it = indice.find(conta.data.toString(QStringLiteral("MM/yyyy")));
        // An account dated outside the listed months is left out of both the rows and the total,
        // and is not counted.
        if (it == indice.end()) continue;
        LinhaMes& l = meses[*it];
        ++contadas;
        if (!conta.aberta) {
            l.baixado += conta.valorPago;
            total.baixado += conta.valorPago;
            // Settled accounts stop here, so the classification columns split the open amount
            // alone.
            continue;
        }
        l.aberto += conta.valor;
        total.aberto += conta.valor;
        // First match wins: the second and third columns, then the first (every other when -1).
        Currency LinhaMes::*coluna = nullptr;
        // The catch-all -1 has to be tested last: placed first, it would take the accounts that
        // belong to the second and third columns.
        if (conta.codClassificacao == c.c2) coluna = &LinhaMes::aberto2;
        else if (conta.codClassificacao == c.c3) coluna = &LinhaMes::aberto3;
        else if (c.c1 == -1 || conta.codClassificacao == c.c1) coluna = &LinhaMes::aberto1;
        // The member pointer picks the same column in the month's row and in the total, which
        // keeps the two in step. It stays null when no column matches, and the amount then shows
        // only under aberto.
        if (coluna) {
            l.*coluna += conta.valor;
            total.*coluna += conta.valor;
        }
    }
    return contadas;
}

} // namespace ResumoContas

using namespace ResumoContas;

// The window starts on receivables, open and settled alike, by issue date, from the first day of
// the current month to today as given by DataServidor.
TformContaResumo::TformContaResumo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formContaResumo"));
    setWindowTitle(QStringLiteral("Relatório de Contas"));
    // Radio buttons exclude one another among siblings of one parent, so type and situation each
    // need their own group box.
    auto* gbTipo = new QGroupBox(QStringLiteral("Tipo:"), this);
    RBPagar = Nomeado(new QRadioButton(QStringLiteral("Pagar"), gbTipo), "RBPagar");
    RbReceber = Nomeado(new QRadioButton(QStringLiteral("Receber"), gbTipo), "RbReceber");
    RbReceber->setChecked(true);
    auto* lt = new QHBoxLayout(gbTipo);
    lt->addWidget(RBPagar);
    lt->addWidget(RbReceber);
    lt->addStretch();
    auto* gbSituacao = new QGroupBox(QStringLiteral("Situação:"), this);
    RbAberto = Nomeado(new QRadioButton(QStringLiteral("Em Aberto"), gbSituacao), "RbAberto");
    RBBaixadas = Nomeado(new QRadioButton(QStringLiteral("Baixadas"), gbSituacao), "RBBaixadas");
    RBTodas = Nomeado(new QRadioButton(QStringLiteral("Todas"), gbSituacao), "RBTodas");
    RBTodas->setChecked(true);
    auto* ls = new QHBoxLayout(gbSituacao);
    for (QRadioButton* b : {RbAberto, RBBaixadas, RBTodas}) ls->addWidget(b);
    ls->addStretch();
    CbPeriodo = Nomeado(new QComboBox(this), "CbPeriodo");
    // The index is cast straight to TipoData when printing, so the items keep the order of that
    // enum.
    CbPeriodo->addItems({QStringLiteral("Dt.Vencto"), QStringLiteral("Dt.Emissão"), QStringLiteral("Dt.Pagto")});
    CbPeriodo->setCurrentIndex(1);
    const QDate hoje = DataServidor();
    dbeDtIniRel = Nomeado(new QDateEdit(QDate(hoje.year(), hoje.month(), 1), this), "dbeDtIniRel");
    dbeDtfimRel = Nomeado(new QDateEdit(hoje, this), "dbeDtfimRel");
    for (QDateEdit* d : {dbeDtIniRel, dbeDtfimRel}) {
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setCalendarPopup(true);
    }
    rgClas = Nomeado(new QComboBox(this), "rgClas");
    // Index 0 prints only the chosen classification, index 1 prints everything but it. With no
    // classification chosen neither has an effect.
    rgClas->addItems({QStringLiteral("Sair"), QStringLiteral("Não Sair")});
    rgClas->setCurrentIndex(1);
    dblClas = ListasRelatorio::Lista(this, "dblClas", QStringLiteral("SELECT CODCLASSIFICACAO, NOME FROM CNT_CLASSIFICACAO ORDER BY NOME"));
    ListasRelatorio::LimpaComTeclas(dblClas, true);
    meProc = Nomeado(new QPlainTextEdit(this), "meProc");
    meProc->setReadOnly(true);
    btnImprimir = Nomeado(new QPushButton(QStringLiteral("Im&primir"), this), "btnImprimir");
    BtnFechar = Nomeado(new QPushButton(QStringLiteral("&Fechar"), this), "BtnFechar");

    auto* periodo = new QHBoxLayout;
    periodo->addWidget(dbeDtIniRel);
    periodo->addWidget(new QLabel(QStringLiteral("à"), this));
    periodo->addWidget(dbeDtfimRel);
    periodo->addStretch();
    auto* clas = new QHBoxLayout;
    clas->addWidget(rgClas);
    clas->addWidget(dblClas, 1);
    auto* f = new QFormLayout;
    f->addRow(QStringLiteral("Tipo de Data"), CbPeriodo);
    f->addRow(QStringLiteral("Período:"), periodo);
    f->addRow(QStringLiteral("Classificação"), clas);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(btnImprimir);
    b->addWidget(BtnFechar);
    auto* l = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    topo->addWidget(gbTipo);
    topo->addWidget(gbSituacao);
    l->addLayout(topo);
    l->addLayout(f);
    l->addWidget(new QLabel(QStringLiteral("Processamento"), this));
    l->addWidget(meProc, 1);
    l->addLayout(b);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { btnImprimirClick(); }); });
    connect(BtnFechar, &QPushButton::clicked, this, &QDialog::reject);
    EnterComoTab(this);
    resize(560, 420);
}

// An invalid date stops the run before the query, leaving the previous run's rows, total and
// titles as they were.
void TformContaResumo::btnImprimirClick()
{
    meProc->clear();
    Filtro f;
    f.tipo = RBPagar->isChecked() ? QStringLiteral("P") : QStringLiteral("R");
    f.situacao = RbAberto->isChecked() ? Situacao::Aberto : RBBaixadas->isChecked() ? Situacao::Baixadas : Situacao::Todas;
    f.tipoData = TipoData(CbPeriodo->currentIndex());
    f.inicio = dbeDtIniRel->date();
    f.fim = dbeDtfimRel->date();
    f.codClassificacao = ListasRelatorio::Chave(dblClas);
    f.sairClassificacao = rgClas->currentIndex() == 0;
    if (!f.inicio.isValid() || !f.fim.isValid()) {
        Dialogos::MostraAviso(QStringLiteral("Informe o período inicial e final!"));
        return;
    }
    meProc->appendPlainText(QStringLiteral("Aguarde! Filtrando dados..."));
    const ParametrosLidos p({QStringLiteral("CO_CLASSIF1"), QStringLiteral("CO_CLASSIF2"), QStringLiteral("CO_CLASSIF3")});
    const Classificacoes c{p.Inteiro(QStringLiteral("CO_CLASSIF1")), p.Inteiro(QStringLiteral("CO_CLASSIF2")), p.Inteiro(QStringLiteral("CO_CLASSIF3"))};
    const QList<Conta> contas = Contas(f);
    m_filtro = f;
    m_meses = Meses(f.inicio, f.fim);
    // Soma adds onto the total it receives, so without this reset a second click would print the
    // sum of both runs.
    m_total = LinhaMes{};
    Soma(m_meses, m_total, contas, c);
    QStringList progresso;
    for (const Conta& conta : contas)
        progresso << conta.data.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("   ") + conta.valor.formatado(2, true);
    meProc->appendPlainText(progresso.join(QLatin1Char('\n')));
    m_colunas.clear();
    // One title is added per classification even when it is empty, because Relatorio reads them by
    // position for ABERTO1 to ABERTO3. -1 is titled OUTRAS; zero, or a code not found in the
    // table, gives a blank title.
    for (int codigo : {c.c1, c.c2, c.c3}) {
        QString nome = codigo == -1 ? QStringLiteral("OUTRAS") : QString();
        if (codigo > 0) {
            QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT NOME FROM CNT_CLASSIFICACAO WHERE CODCLASSIFICACAO = ?"), {codigo});
            if (q.next()) nome = q.value(0).toString().trimmed();
        }
        m_colunas << nome;
    }
    Relatorio::Saida::previa(Relatorio(), windowTitle());
}

// Payables get four columns and receivables seven, the last three titled from m_colunas. The
// method has the same name as the report namespace, hence the leading :: in the using directive.
Relatorio::Documento TformContaResumo::Relatorio() const
{
    using namespace ::Relatorio;
    const bool pagar = m_filtro.tipo == QLatin1String("P");
    // The values added per row below follow this column order; the detail band finds them by these
    // names.
    auto dados = std::make_shared<TabelaMemoria>(QStringList{QStringLiteral("ANO"), QStringLiteral("MES"), QStringLiteral("ABERTO"),
                                                            QStringLiteral("BAIXADO"), QStringLiteral("ABERTO1"), QStringLiteral("ABERTO2"),
                                                            QStringLiteral("ABERTO3")});
    for (const LinhaMes& l : m_meses)
        dados->acrescenta({l.ano, l.mes, QVariant::fromValue(l.aberto), QVariant::fromValue(l.baixado), QVariant::fromValue(l.aberto1),
                           QVariant::fromValue(l.aberto2), QVariant::fromValue(l.aberto3)});
    Definicao d;
    const QString periodo = CbPeriodo->currentText() + QStringLiteral(": ") + m_filtro.inicio.toString(QStringLiteral("dd/MM/yyyy")) +
                            QStringLiteral(" a ") + m_filtro.fim.toString(QStringLiteral("dd/MM/yyyy"));
    d.titulo = (pagar ? QStringLiteral("Resumo Contas à Pagar - ") : QStringLiteral("Resumo Contas à Receber - ")) + periodo;
    d.dados = dados;
    d.cabecalhoPagina.altura = 14;
    d.cabecalhoPagina.texto({0, 0, 190, 6}, TformgeImpressao::NomeEmpresa ? TformgeImpressao::NomeEmpresa() : QString()).negrito().tamanho(11);
    d.cabecalhoPagina.texto({0, 7, 190, 5}, d.titulo).negrito().tamanho(10);
    struct Coluna {
        QString titulo, campo;
        double x, w;
    };
    std::vector<Coluna> colunas;
    if (pagar)
        colunas = {{QStringLiteral("Ano"), QStringLiteral("ANO"), 0, 15},
                   {QStringLiteral("Mês"), QStringLiteral("MES"), 16, 35},
                   {QStringLiteral("Valor em Aberto"), QStringLiteral("ABERTO"), 60, 35},
                   {QStringLiteral("Valor Baixado"), QStringLiteral("BAIXADO"), 100, 35}};
    else
        colunas = {{QStringLiteral("ANO"), QStringLiteral("ANO"), 0, 12},
                   {QStringLiteral("MÊS"), QStringLiteral("MES"), 13, 27},
                   {QStringLiteral("VLR.EM ABERTO"), QStringLiteral("ABERTO"), 40, 28},
                   {QStringLiteral("VLR.BAIXADO"), QStringLiteral("BAIXADO"), 69, 28},
                   {m_colunas.value(0), QStringLiteral("ABERTO1"), 98, 30},
                   {m_colunas.value(1), QStringLiteral("ABERTO2"), 129, 30},
                   {m_colunas.value(2), QStringLiteral("ABERTO3"), 160, 30}};
    const QString m = QStringLiteral("#,##0.00");
    d.cabecalhoColunas.altura = 6;
    d.cabecalhoColunas.linha({0, 5.5}, {190, 5.5});
    d.detalhe.altura = 5;
    d.resumo.altura = 8;
    d.resumo.linha({0, 0.5}, {190, 0.5});
    d.resumo.texto({0, 1.5, 40, 5}, QStringLiteral("TOTAL GERAL:")).negrito().tamanho(9);
    const LinhaMes& t = m_total;
    // Also decides which columns are amounts: a field found here is right-aligned, formatted and
    // totalled, while ANO and MES are not in it and print as plain text.
    const QHash<QString, Currency> totais{{QStringLiteral("ABERTO"), t.aberto}, {QStringLiteral("BAIXADO"), t.baixado},
                                          {QStringLiteral("ABERTO1"), t.aberto1}, {QStringLiteral("ABERTO2"), t.aberto2},
                                          {QStringLiteral("ABERTO3"), t.aberto3}};
    for (const Coluna& c : colunas) {
        const bool valor = totais.contains(c.campo);
        auto& cab = d.cabecalhoColunas.texto({c.x, 0, c.w, 5}, c.titulo).negrito().tamanho(8);
        auto& det = d.detalhe.campo({c.x, 0, c.w, 5}, c.campo, valor ? m : QString()).tamanho(9);
        // Text columns end here, without a figure on the total line.
        if (!valor) continue;
        cab.alinha(Alinhamento::Direita);
        det.alinha(Alinhamento::Direita);
        d.resumo.texto({c.x, 1.5, c.w, 5}, totais.value(c.campo).formatado(2, true)).negrito().tamanho(9).alinha(Alinhamento::Direita);
    }
    d.rodapePagina.altura = 5;
    d.rodapePagina.sistema({0, 0, 190, 4}, QStringLiteral("Impresso em: {data} {hora}  -  Página {pagina}")).tamanho(7);
    return diagrama(d);
}

namespace {

// The variable exists only so that its initialiser runs at program load and registers the entry;
// the window itself is created when the entry's action is called.
const bool menu = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Contas"), QStringLiteral("Relatórios"), QStringLiteral("Relatório Sintético")},
                             QStringLiteral("Relatórios"), QStringLiteral("Relatório Sintético"),
                             [] { AbreFormModal<TformContaResumo>(formPrincipal); }, {}, {}, QStringLiteral("actRelSinteticoExecute")});
    return true;
}();

} // namespace
