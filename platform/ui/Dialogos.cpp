/*
 * Sends message boxes, input boxes, question boxes and modal windows to one current provider. The
 * free functions obtain it from provedor(), which falls back to ProvedorQt when none is installed.
 * Pergunta first has MontaPergunta decode the callers' shorthand, so a provider receives plain
 * text and five captions. The installed provider is borrowed through a raw pointer and must be
 * removed before it is destroyed.
 */
#include "platform/ui/Dialogos.h"

#include "platform/ui/formgePergunta.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// Implements only the message and input boxes; the question box and modal windows use the defaults
// of Provedor.
class ProvedorQt final : public Dialogos::Provedor {
public:
    Dialogos::Resposta mensagem(const QString& texto, const QString& titulo, Dialogos::Icone icone,
                                Dialogos::Botoes botoes) override
    {
        using namespace Dialogos;
        QMessageBox caixa(QApplication::activeWindow());
        caixa.setWindowTitle(titulo.isEmpty() ? QApplication::applicationName() : titulo);
        caixa.setText(texto);
        switch (icone) {
        case Icone::Informacao: caixa.setIcon(QMessageBox::Information); break;
        case Icone::Aviso: caixa.setIcon(QMessageBox::Warning); break;
        case Icone::Erro: caixa.setIcon(QMessageBox::Critical); break;
        case Icone::Pergunta: caixa.setIcon(QMessageBox::Question); break;
        case Icone::Nenhum: break;
        }
        switch (botoes) {
        case Botoes::Ok: caixa.setStandardButtons(QMessageBox::Ok); break;
        case Botoes::OkCancelar: caixa.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case Botoes::SimNao: caixa.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case Botoes::SimNaoCancelar:
            caixa.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        }
        // button() gives null for a button the box does not have, so these lines must follow
        // setStandardButtons and test each one.
        if (auto* b = caixa.button(QMessageBox::Yes)) b->setText(QStringLiteral("&Sim"));
        if (auto* b = caixa.button(QMessageBox::No)) b->setText(QStringLiteral("&Não"));
        if (auto* b = caixa.button(QMessageBox::Cancel)) b->setText(QStringLiteral("&Cancelar"));
        // Esc counts as the box's escape button: Cancel where there is one, No in a Yes/No box,
        // and OK when it stands alone.
        switch (caixa.exec()) {
        case QMessageBox::Yes: return Resposta::Sim;
        case QMessageBox::No: return Resposta::Nao;
        case QMessageBox::Cancel: return Resposta::Cancelar;
        default: return Resposta::Ok;
        }
    }

    std::optional<QString> entrada(const QString& titulo, const QString& rotulo, const QString& inicial, bool oculto) override
    {
        bool ok = false;
        QString texto = QInputDialog::getText(QApplication::activeWindow(), titulo, rotulo,
                                              oculto ? QLineEdit::Password : QLineEdit::Normal, inicial, &ok);
        // An accepted empty text is returned as an empty string, which callers can tell from a
        // cancelled box.
        if (!ok) return std::nullopt;
        return texto;
    }
};

Dialogos::Provedor* g_provedor = nullptr;

} // namespace

namespace Dialogos {

int Provedor::pergunta(const QString& titulo, const QString& mensagem, const QStringList& legendas, int foco, bool negrito)
{
    TformgePergunta janela(QApplication::activeWindow(), titulo, mensagem, legendas, foco, negrito);
    janela.exec();
    // The answer comes from the window itself; the result of exec() is not used.
    return janela.Resposta();
}

int Provedor::modal(QDialog& janela) { return janela.exec(); }

void defineProvedor(Provedor* p) { g_provedor = p; }

Provedor& provedor()
{
    // Built on first use, so it is also available to code that runs during static initialisation.
    static ProvedorQt padrao;
    return g_provedor ? *g_provedor : padrao;
}

Resposta Mensagem(const QString& texto, const QString& titulo, Icone icone, Botoes botoes)
{
    return provedor().mensagem(texto, titulo, icone, botoes);
}

std::optional<QString> InputBox(const QString& titulo, const QString& rotulo, const QString& inicial, bool oculto)
{
    return provedor().entrada(titulo, rotulo, inicial, oculto);
}

PerguntaMontada MontaPergunta(const QString& mensagem, const QString& b1, const QString& b2, const QString& b3,
                              const QString& b4, const QString& b5)
{
    PerguntaMontada p;
    p.texto = mensagem;
    // "*2*Sair?" and "*2Sair?" both focus button 2 and leave "Sair?": the first drops three
    // characters, the second two. A "*" not followed by a digit stays in the text.
    if (p.texto.size() >= 2 && p.texto[0] == QLatin1Char('*') && p.texto[1].isDigit()) {
        p.foco = p.texto[1].digitValue();
        p.texto = p.texto.mid(p.texto.size() > 2 && p.texto[2] == QLatin1Char('*') ? 3 : 2);
    }
    p.texto.replace(QLatin1String("||"), QLatin1String("\n"));
    QStringList legendas = {b1, b2, b3, b4, b5};
    // "3*4**5" in the third caption: the fourth and fifth buttons.
    if (legendas[2] != QLatin1String("*") && legendas[2].contains(QLatin1Char('*'))) {
        QString resto = legendas[2];
        QString quinto;
        // The double mark is cut off first, because a search for a single "*" would also match it.
        // "A*B**C" gives the fifth caption "C" and leaves "A*B", which then splits into third "A"
        // and fourth "B".
        int duplo = int(resto.indexOf(QLatin1String("**")));
        if (duplo >= 0) {
            quinto = resto.mid(duplo + 2);
            resto = resto.left(duplo);
        }
        int simples = int(resto.indexOf(QLatin1Char('*')));
        legendas[2] = simples >= 0 ? resto.left(simples) : resto;
        // Captions passed in `b4` and `b5` are replaced only when the third caption carries the
        // matching part: "A**C" sets the fifth and keeps `b4`.
        if (simples >= 0) legendas[3] = resto.mid(simples + 1);
        if (duplo >= 0) legendas[4] = quinto;
    }
    // Done after the split, so a part that is itself "*" hides its button too: "A*B***" leaves the
    // fifth caption empty.
    for (QString& l : legendas)
        if (l == QLatin1String("*")) l.clear();
    p.legendas = legendas;
    p.negrito = b1 != QLatin1String("Desenvolvimento");
    return p;
}

int Pergunta(const QString& titulo, const QString& mensagem, const QString& b1, const QString& b2, const QString& b3,
             const QString& b4, const QString& b5)
{
    PerguntaMontada p = MontaPergunta(mensagem, b1, b2, b3, b4, b5);
    return provedor().pergunta(titulo, p.texto, p.legendas, p.foco, p.negrito);
}

int Modal(QDialog& janela) { return provedor().modal(janela); }

} // namespace Dialogos
