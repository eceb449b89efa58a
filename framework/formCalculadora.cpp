/*
 * Runs a desk calculator whose arithmetic sits apart from its window. Every key, clicked or typed,
 * goes through pressiona to Calculadora::tecla, and the display is then rebuilt from visor(). The
 * digits being typed stay as text in m_entrada until an operator or "=" turns them into the right
 * operand. Operations apply from left to right with no precedence, so "2+3*4=" gives 20.
 */
#include "framework/formCalculadora.h"

#include "platform/ui/Dialogos.h"

#include <QGridLayout>
#include <QRegularExpression>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kDivisaoPorZero = QStringLiteral("Não é possível dividir por zero");
// Counts digits on both sides of the comma; a double keeps 15 decimal digits, and valorAtual
// parses the entry as one.
constexpr int kDigitos = 15;

// Prints ten decimals, trims the zeros at the end, then groups by thousands: 1234.5 becomes
// "1234.5000000000", "1234.5" and at last "1.234,5".
QString formata(long double v)
{
    if (!std::isfinite(double(v))) return kDivisaoPorZero;
    QString t = QString::number(double(v), 'f', 10);
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // A tiny negative such as -0.00000000001 rounds to "-0.0000000000" and is trimmed to "-0".
    if (t == QLatin1String("-0")) t = QStringLiteral("0");
    const bool negativo = t.startsWith(QLatin1Char('-'));
    if (negativo) t.remove(0, 1);
    QString inteira = t.section(QLatin1Char('.'), 0, 0);
    const QString fracao = t.section(QLatin1Char('.'), 1, 1);
    for (int i = int(inteira.size()) - 3; i > 0; i -= 3) inteira.insert(i, QLatin1Char('.'));
    return (negativo ? QStringLiteral("-") : QString()) + inteira + (fracao.isEmpty() ? QString() : QLatin1Char(',') + fracao);
}

} // namespace

long double Calculadora::valorAtual() const
{
    if (m_entrada.isEmpty()) return m_acumulado;
    QString t = m_entrada;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    return t.toDouble();
}

void Calculadora::aplica()
{
    const long double b = m_operando;
    switch (m_operacao.unicode()) {
    case '+': m_acumulado += b; break;
    case '-': m_acumulado -= b; break;
    case '*': m_acumulado *= b; break;
    case '/':
        // The accumulated value is left alone; from here on tecla ignores everything but 'C' and
        // 'E'.
        if (b == 0) m_erro = true;
        else m_acumulado /= b;
        break;
    default: m_acumulado = b; break;
    }
}

void Calculadora::tecla(QChar t)
{
    if (t == QLatin1Char('.')) t = QLatin1Char(',');
    if (m_erro && t != QLatin1Char('C') && t != QLatin1Char('E')) return;
    if (t.isDigit()) {
        // A digit after "=" starts a new calculation: without dropping the old operation, "2+3="
        // then "7=" would add again instead of giving 7.
        if (m_repetir) { m_operacao = QChar(); m_repetir = false; }
        if (m_entrada.count(QRegularExpression(QStringLiteral("\\d"))) >= kDigitos) return;
        m_entrada = (m_entrada == QLatin1String("0")) ? QString(t) : m_entrada + t;
        return;
    }
    switch (t.unicode()) {
    case ',':
        if (m_repetir) { m_operacao = QChar(); m_repetir = false; }
        if (m_entrada.isEmpty()) m_entrada = QStringLiteral("0");
        if (!m_entrada.contains(QLatin1Char(','))) m_entrada += t;
        return;
    case '+': case '-': case '*': case '/':
        // With nothing typed since the last operator, the new one just replaces it: "5+*3=" gives
        // 15.
        if (!m_entrada.isEmpty()) {
            m_operando = valorAtual();
            // Right after "=", an entry can only come from '%'; it becomes the new left operand
            // instead of being applied to the old result.
            if (m_operacao.isNull() || m_repetir) m_acumulado = m_operando;
            else aplica();
            m_entrada.clear();
        }
        m_operacao = t;
        m_repetir = false;
        return;
    case '=':
        if (m_operacao.isNull()) {
            m_acumulado = valorAtual();
            m_entrada.clear();
            return;
        }
        // A repeated "=" keeps the operand: "2+3==" gives 5, then 8. On the first "=" with no
        // entry the accumulated value serves as both operands, so "5+=" gives 10.
        if (!m_entrada.isEmpty() || !m_repetir) m_operando = valorAtual();
        m_entrada.clear();
        aplica();
        m_repetir = true;
        return;
    // The thousands dots are removed because m_entrada must hold only a decimal comma; "1.200"
    // left as it is would be read back as 1.2.
    case '%':
        // "200 + 10 %" is 200 + 20; "50 * 10 %" is 50 * 0.1
        if (m_operacao == QLatin1Char('+') || m_operacao == QLatin1Char('-'))
            m_entrada = formata(m_acumulado * valorAtual() / 100).remove(QLatin1Char('.'));
        else
            m_entrada = formata(valorAtual() / 100).remove(QLatin1Char('.'));
        return;
    case 'n':
        if (m_entrada.isEmpty()) m_acumulado = -m_acumulado;
        else if (m_entrada.startsWith(QLatin1Char('-'))) m_entrada.remove(0, 1);
        else if (m_entrada != QLatin1String("0")) m_entrada.prepend(QLatin1Char('-'));
        return;
    case 'C':
        *this = Calculadora();
        return;
    case 'E':
        if (m_erro) *this = Calculadora();
        m_entrada.clear();
        // With an operation pending the left operand survives and the entry restarts at "0", which
        // the next digit replaces.
        if (!m_operacao.isNull() && !m_repetir) m_entrada = QStringLiteral("0");
        else m_acumulado = 0;
        return;
    case 'B':
        // Only typed digits can be erased, not a result; a minus left alone is dropped too.
        if (!m_entrada.isEmpty()) m_entrada.chop(1);
        if (m_entrada == QLatin1String("-")) m_entrada.clear();
        return;
    default:
        return;
    }
}

QString Calculadora::visor() const
{
    if (m_erro) return kDivisaoPorZero;
    if (m_entrada.isEmpty()) return formata(m_acumulado);
    // typed digits keep what was typed (a trailing comma or zeros), grouped by thousands
    QString e = m_entrada;
    const bool negativo = e.startsWith(QLatin1Char('-'));
    if (negativo) e.remove(0, 1);
    QString inteira = e.section(QLatin1Char(','), 0, 0);
    for (int i = int(inteira.size()) - 3; i > 0; i -= 3) inteira.insert(i, QLatin1Char('.'));
    const int virgula = int(e.indexOf(QLatin1Char(',')));
    return (negativo ? QStringLiteral("-") : QString()) + inteira + (virgula >= 0 ? e.mid(virgula) : QString());
}

TformCalculadora::TformCalculadora(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formCalculadora"));
    setWindowTitle(QStringLiteral("Calculadora"));
    edtVisor = new QLineEdit(this);
    edtVisor->setObjectName(QStringLiteral("edtVisor"));
    edtVisor->setReadOnly(true);
    edtVisor->setAlignment(Qt::AlignRight);
    // Neither the display nor the buttons take focus, so typed keys reach the dialog's
    // keyPressEvent.
    edtVisor->setFocusPolicy(Qt::NoFocus);
    QFont f = edtVisor->font();
    f.setPointSize(f.pointSize() + 6);
    edtVisor->setFont(f);

    auto* grade = new QGridLayout;
    // Label shown, key sent to Calculadora::tecla, row and column; the label's symbol may differ
    // from the key, as "÷" and '/'.
    const struct { const char* rotulo; char tecla; int linha, coluna; } botoes[] = {
        {"C", 'C', 0, 0}, {"CE", 'E', 0, 1}, {"←", 'B', 0, 2}, {"÷", '/', 0, 3},
        {"7", '7', 1, 0}, {"8", '8', 1, 1}, {"9", '9', 1, 2}, {"×", '*', 1, 3},
        {"4", '4', 2, 0}, {"5", '5', 2, 1}, {"6", '6', 2, 2}, {"−", '-', 2, 3},
        {"1", '1', 3, 0}, {"2", '2', 3, 1}, {"3", '3', 3, 2}, {"+", '+', 3, 3},
        {"±", 'n', 4, 0}, {"0", '0', 4, 1}, {",", ',', 4, 2}, {"=", '=', 4, 3},
        {"%", '%', 5, 3},
    };
    for (const auto& b : botoes) {
        auto* botao = new QPushButton(QString::fromUtf8(b.rotulo), this);
        botao->setFocusPolicy(Qt::NoFocus);
        const QChar tecla = QLatin1Char(b.tecla);
        connect(botao, &QPushButton::clicked, this, [this, tecla] { pressiona(tecla); });
        grade->addWidget(botao, b.linha, b.coluna);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(edtVisor);
    layout->addLayout(grade);
    edtVisor->setText(calculadora.visor());
}

void TformCalculadora::pressiona(QChar tecla)
{
    calculadora.tecla(tecla);
    edtVisor->setText(calculadora.visor());
}

void TformCalculadora::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    // Taken here before QDialog's own handling, where Enter would click the default button.
    case Qt::Key_Return: case Qt::Key_Enter: pressiona(QLatin1Char('=')); return;
    case Qt::Key_Escape:
        // The first Esc clears and the next one closes, since after 'C' the display reads "0".
        if (calculadora.visor() == QLatin1String("0")) { reject(); return; }
        pressiona(QLatin1Char('C'));
        return;
    case Qt::Key_Backspace: pressiona(QLatin1Char('B')); return;
    case Qt::Key_Delete: pressiona(QLatin1Char('E')); return;
    default: break;
    }
    const QString t = e->text();
    // The letters tecla understands ('C', 'E', 'B', 'n') are not accepted as typed text.
    if (t.size() == 1 && QStringLiteral("0123456789,.+-*/=%").contains(t[0])) {
        pressiona(t[0]);
        return;
    }
    QDialog::keyPressEvent(e);
}

void LigaCalculadora(QWidget* janela)
{
    auto* atalho = new QShortcut(QKeySequence(Qt::Key_F9), janela);
    atalho->setContext(Qt::WindowShortcut);
    QObject::connect(atalho, &QShortcut::activated, janela, [janela] { AbreFormModal<TformCalculadora>(janela); });
}
