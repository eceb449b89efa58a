/*
 * Works out either the average instalment of a financed amount or a sum under compound interest,
 * in one dialog whose mode is fixed when it is built. The two calculations in CalculadoraFin touch
 * no widgets: they return a result or a Recusa, and the dialog turns a refusal into a message and
 * moves the focus to the field it names. Calcular reads the typed text through numero, calls the
 * function for m_modo and writes the formatted answer to the read-only fields. A menu entry asks
 * for the mode and opens the dialog.
 */
#include "finance/formCalculadoraFin.h"

#include "framework/MenuPrincipal.h"
#include "framework/formPrincipal.h"
#include "platform/core/Arredondamento.h"
#include "platform/core/Formatacao.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace CalculadoraFin {

namespace {

// The amounts are tested as !(x > 0) so that a NaN, which is not greater than anything, is refused
// too. The first failing field wins, and its name is what BitBtn1Click uses to place the focus.
std::optional<Recusa> valida(double valor, int n, double taxa)
{
    if (!(valor > 0)) return Recusa{QStringLiteral("Valor inválido!!!"), QStringLiteral("VALOR")};
    if (n < 1) return Recusa{QStringLiteral("Nº Prestação inválido!!!"), QStringLiteral("NUMPRESTACAO")};
    if (!(taxa > 0)) return Recusa{QStringLiteral("Taxa inválida!!!"), QStringLiteral("TAXA")};
    return std::nullopt;
}

} // namespace

// Example: 1200 in 3 instalments at 10 with 200 down leaves m = 2 and 1000 to finance. Month 1
// grows it to 1100 and takes half, 550; month 2 grows the remaining 550 to 605 and takes it all.
// The shares add up to 1155, so the instalment is 577.50 and the total 1155 + 200 = 1355.
std::variant<Parcelamento, Recusa> Parcela(double valor, int n, double taxa, double entrada)
{
    if (auto r = valida(valor, n, taxa)) return *r;
    if (entrada < 0) return Recusa{QStringLiteral("Valor de entrada inválido!!!"), QStringLiteral("ENTRADA")};
    const int m = entrada > 0 ? n - 1 : n;
    // With the down payment as the only instalment nothing is left to finance in instalments.
    if (m < 1) return Recusa{QStringLiteral("Com entrada, informe pelo menos 2 prestações!!!"), QStringLiteral("NUMPRESTACAO")};
    const long double g = 1.0L + static_cast<long double>(taxa) / 100.0L;
    long double p = static_cast<long double>(valor) - entrada, f = 0;
    for (int i = 1; i <= m; ++i) {
        p *= g;
        // k is the number of months left, this one included. Taking 1/k of the balance pays an
        // equal share of the principal each month, and in the last month k is 1, which brings p to
        // zero.
        const int k = m - i + 1;
        f += p / k;
        p -= p / k;
    }
    Parcelamento r;
    r.parcelas = m;
    r.parcela = ArredondaDecimal(double(f / m), 2, Desempate::Par);
    // Built from the rounded instalment so that the total agrees with what is shown: 1000 in 3 at
    // 10 gives 404.56 and 1213.68, though the unrounded shares add up to 1213.67.
    r.total = ArredondaDecimal(r.parcela * m + entrada, 2, Desempate::Par);
    return r;
}

std::variant<double, Recusa> JurosCompostos(double valor, int meses, double taxa)
{
    if (auto r = valida(valor, meses, taxa)) return *r;
    double a = valor;
    // Interest falls on earlier interest too: 1000 at 10 for 2 months goes to 1100, then to 1210.
    for (int i = 0; i < meses; ++i) a += a * taxa / 100;
    return a;
}

} // namespace CalculadoraFin

namespace {

// A number as typed: "1.234,56", "1234,56" or "1234.56"; empty is 0.
double numero(const QLineEdit* e)
{
    // Dots are dropped as thousands separators if a comma is present, so 1.234,56 is read as
    // 1234.56 but 1.234 as a little over one. Text that is no number gives 0, which valida refuses
    // for value, count and rate.
    QString t = e->text().trimmed().remove(QLatin1Char('%'));
    if (t.contains(QLatin1Char(','))) t = t.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

QLineEdit* campo(QWidget* dono, const char* nome, bool somenteLeitura = false)
{
    auto* e = Nomeado(new QLineEdit(dono), nome);
    e->setAlignment(Qt::AlignRight);
    e->setReadOnly(somenteLeitura);
    return e;
}

} // namespace

TformCalculadoraFin::TformCalculadoraFin(QWidget* parent, int modo) : QDialog(parent), m_modo(modo)
{
    setObjectName(QStringLiteral("formCalculadoraFin"));
    setWindowTitle(QStringLiteral("Calculadora Financeira"));
    edtValor = campo(this, "edtValor");
    edtNumPrestacao = campo(this, "edtNumPrestacao");
    edtTaxa = campo(this, "edtTaxa");
    edtEntrada = campo(this, "edtEntrada");
    edtValorParcela = campo(this, "edtValorParcela", true);
    edtTotal = campo(this, "edtTotal", true);
    auto* lblValor = new QLabel(QStringLiteral("Valor"), this);
    lblNumPrestacao = Nomeado(new QLabel(QStringLiteral("Nº Prestações"), this), "lblNumPrestacao");
    lblTaxa = Nomeado(new QLabel(QStringLiteral("Taxa Financeira"), this), "lblTaxa");
    lblEntrada = Nomeado(new QLabel(QStringLiteral("Valor Entrada"), this), "lblEntrada");
    lblValorParcela = Nomeado(new QLabel(QStringLiteral("(+) .. parcelas de"), this), "lblValorParcela");
    auto* lblTotal = new QLabel(QStringLiteral("Total Financiamento"), this);
    BitBtn1 = Nomeado(new QPushButton(QStringLiteral("Calcular"), this), "BitBtn1");
    BitBtn2 = Nomeado(new QPushButton(QStringLiteral("&Novo cálculo"), this), "BitBtn2");
    // Push buttons in a QDialog are auto-default, so Enter in a field could press one; this leaves
    // Enter free for EnterComoTab.
    for (QPushButton* b : {BitBtn1, BitBtn2}) b->setAutoDefault(false);

    auto* g = new QGridLayout;
    const std::pair<QLabel*, QLineEdit*> linhas[] = {{lblValor, edtValor},        {lblNumPrestacao, edtNumPrestacao},
                                                     {lblTaxa, edtTaxa},          {lblEntrada, edtEntrada},
                                                     {lblValorParcela, edtValorParcela}, {lblTotal, edtTotal}};
    int i = 0;
    for (auto [rotulo, edit] : linhas) {
        rotulo->setBuddy(edit);
        g->addWidget(rotulo, i, 0);
        g->addWidget(edit, i++, 1);
    }
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(BitBtn1);
    b->addWidget(BitBtn2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(g);
    l->addLayout(b);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { ExecutaAcao([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    EnterComoTab(this);

    // The fields without use under compound interest stay in place but disabled; BitBtn1Click does
    // not read edtEntrada in this mode.
    if (m_modo == 2) {
        for (QWidget* w : {static_cast<QWidget*>(edtEntrada), static_cast<QWidget*>(edtValorParcela), static_cast<QWidget*>(lblEntrada),
                           static_cast<QWidget*>(lblValorParcela)})
            w->setEnabled(false);
        lblTaxa->setText(QStringLiteral("Taxa de Juros"));
        lblNumPrestacao->setText(QStringLiteral("Nº Meses"));
        setWindowTitle(QStringLiteral("Juros Compostos"));
    }
    edtValor->setFocus();
}

void TformCalculadoraFin::BitBtn1Click()
{
    const auto recusa = [this](const CalculadoraFin::Recusa& r) {
        Dialogos::Mensagem(r.mensagem);
        QLineEdit* alvo = r.campo == QLatin1String("VALOR") ? edtValor
                          : r.campo == QLatin1String("TAXA")  ? edtTaxa
                          : r.campo == QLatin1String("ENTRADA") ? edtEntrada
                                                                : edtNumPrestacao;
        alvo->setFocus();
    };
    // A fraction is cut off, so 3,9 counts as 3; a blank field becomes 0 and is refused.
    const int n = int(numero(edtNumPrestacao));
    if (m_modo == 2) {
        const auto r = CalculadoraFin::JurosCompostos(numero(edtValor), n, numero(edtTaxa));
        if (const auto* x = std::get_if<CalculadoraFin::Recusa>(&r)) return recusa(*x);
        edtTotal->setText(FormataFloat(QStringLiteral("#,##0.00"), std::get<double>(r)));
        return;
    }
    const auto r = CalculadoraFin::Parcela(numero(edtValor), n, numero(edtTaxa), numero(edtEntrada));
    if (const auto* x = std::get_if<CalculadoraFin::Recusa>(&r)) return recusa(*x);
    const auto& p = std::get<CalculadoraFin::Parcelamento>(r);
    edtValorParcela->setText(FormataFloat(QStringLiteral("#,##0.00"), p.parcela));
    lblValorParcela->setText(QStringLiteral("(+) %1 parcela(s) de").arg(p.parcelas));
    edtTotal->setText(FormataFloat(QStringLiteral("#,##0.00"), p.total));
}

void TformCalculadoraFin::BitBtn2Click()
{
    for (QLineEdit* e : {edtValor, edtNumPrestacao, edtTaxa, edtEntrada, edtValorParcela, edtTotal}) e->clear();
    edtValor->setFocus();
}

namespace {

// The constant exists for the side effect of its initialiser, which registers the menu entry while
// static objects are set up. The number of the answer is passed on as the mode, and a result other
// than 1 or 2 opens nothing.
const bool menu = [] {
    MenuPrincipal::Registra({{QStringLiteral("&Utilitários"), QStringLiteral("Calculadora &Financeira")}, QStringLiteral("Utilitários"),
                             QStringLiteral("Calculadora Financeira"),
                             [] {
                                 const int modo = Dialogos::Pergunta(QStringLiteral("Confirmação!"), QStringLiteral("Informe o tipo de Cálculo:"),
                                                                     QStringLiteral("Calc.Financeira"), QStringLiteral("Juros Compostos"));
                                 if (modo == 1 || modo == 2) AbreFormModal<TformCalculadoraFin>(formPrincipal, modo);
                             },
                             {}, {}, QStringLiteral("actCalculadoraFinExecute")});
    return true;
}();

} // namespace
