/*
 * Runs the dialog layer with no person at the keyboard. The question builder is checked as plain
 * data, the question window by clicks and key events sent to it, and the modal helpers through a
 * script object that answers from a queue. A test creates that object before it calls a dialog; a
 * prompt that finds the queue empty throws. The last test installs the Qt translations in the
 * application and reads standard texts back.
 */
#include "platform/core/Abort.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/DialogosRoteiro.h"
#include "platform/ui/formgePergunta.h"
#include "platform/ui/Traducoes.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLocale>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(Pergunta, MontaBotoesComoOsChamadoresEscrevem)
{
    // The raw arguments of one call and what must come out of them. `foco` counts buttons from 1,
    // and `legendas` has five places, an empty string standing for an absent button.
    struct Caso {
        QString mensagem, b1, b2, b3, b4;
        QString texto;
        QStringList legendas;
        int foco;
    };
    // In "*3*Texto" the prefix sets the focus to 3 and leaves "Texto"; "C*D**E" as third caption
    // spreads over places 3, 4 and 5. A lone "*" leaves its place empty without moving the later
    // captions, and "||" becomes a line break.
    const Caso casos[] = {
        {"Imprimir?", "Sim", "Não", "*", "", "Imprimir?", {"Sim", "Não", "", "", ""}, 1},
        {"*2Linha 1||Linha 2", "A", "B", "C", "", "Linha 1\nLinha 2", {"A", "B", "C", "", ""}, 2},
        {"*3*Texto", "A", "B", "C*D**E", "", "Texto", {"A", "B", "C", "D", "E"}, 3},
        {"Tipo", "Imp.Matricial", "Vídeo", "J.Tinta/Laser*Arquivo", "", "Tipo", {"Imp.Matricial", "Vídeo", "J.Tinta/Laser", "Arquivo", ""}, 1},
        {"Quatro", "A", "*", "C", "D", "Quatro", {"A", "", "C", "D", ""}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem.toStdString());
        Dialogos::PerguntaMontada p = Dialogos::MontaPergunta(c.mensagem, c.b1, c.b2, c.b3, c.b4);
        EXPECT_EQ(p.texto, c.texto);
        EXPECT_EQ(p.legendas, c.legendas);
        EXPECT_EQ(p.foco, c.foco);
    }
    EXPECT_FALSE(Dialogos::MontaPergunta("x", "Desenvolvimento", "b", "c").negrito);
}

TEST(Pergunta, JanelaDevolveBotaoOuZeroComEscEF9)
{
    // Answers follow the place, not the visible order: with the second caption empty, "Quatro" is
    // the third button seen but still answers 4.
    TformgePergunta janela(nullptr, "Título", "Mensagem", {"Um", "", "Três", "Quatro", ""}, 3, true);
    janela.show();
    EXPECT_FALSE(janela.btn2->isVisible());
    EXPECT_TRUE(janela.btn4->isVisible());
    EXPECT_TRUE(janela.btn3->isDefault());
    janela.btn4->click();
    EXPECT_EQ(janela.Resposta(), 4);
    // 0 cannot be confused with a button, as those count from 1. Each key needs a fresh window
    // because the key closes it.
    for (int tecla : {int(Qt::Key_Escape), int(Qt::Key_F9)}) {
        TformgePergunta outra(nullptr, "T", "M", {"Um", "Dois", "", "", ""}, 1, true);
        outra.show();
        QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
        QApplication::sendEvent(&outra, &e);
        EXPECT_EQ(outra.Resposta(), 0);
        EXPECT_FALSE(outra.isVisible());
    }
}

namespace {

class JanelaTeste : public QDialog {
public:
    explicit JanelaTeste(QWidget* owner, const QString& texto) : QDialog(owner)
    {
        // The script records windows by this object name, which is what `janelas()` is compared
        // with below.
        setObjectName("formTeste");
        edt = new QLineEdit(texto, this);
    }
    QLineEdit* edt;
};

} // namespace

TEST(DialogosRoteiro, RespondeEmOrdemRodaJanelasEFalhaNoInesperado)
{
    DialogosRoteiro roteiro;
    // Answers are used in the order queued: 2 goes to the question, the function to the window.
    // The cast inside holds only while the window opened at that step is a JanelaTeste.
    roteiro.escolhe(2).naJanela([](QDialog& j) {
        auto& t = static_cast<JanelaTeste&>(j);
        EXPECT_EQ(t.edt->text(), "inicial");
        EXPECT_TRUE(j.isVisible());
        return int(QDialog::Accepted);
    });
    EXPECT_EQ(Dialogos::Pergunta("Confirmação", "Continuar?||Sim ou não", "Sim", "Não", "*"), 2);
    EXPECT_EQ(AbreFormModal<JanelaTeste>(nullptr, QString("inicial")), int(QDialog::Accepted));
    // ASSERT, since the lines below index the first message.
    ASSERT_EQ(roteiro.mensagens().size(), 1);
    EXPECT_EQ(roteiro.mensagens()[0].texto, "Continuar?\nSim ou não");
    EXPECT_EQ(roteiro.mensagens()[0].legendas, (QStringList{"Sim", "Não", "", "", ""}));
    EXPECT_EQ(roteiro.janelas(), QStringList{"formTeste"});
    EXPECT_EQ(roteiro.respostasPendentes(), 0);
    // Both answers are used up, so a further question or window throws instead of waiting for
    // input that would never come.
    EXPECT_THROW(Dialogos::Pergunta("T", "Outra?", "Sim", "Não"), Dialogos::PromptInesperado);
    EXPECT_THROW(AbreFormModal<JanelaTeste>(nullptr, QString()), Dialogos::PromptInesperado);
}

TEST(ExecutaAcao, AbortoSilenciosoEErroMostrado)
{
    DialogosRoteiro roteiro;
    EXPECT_FALSE(ExecutaAcao([] { Abort(); }));
    EXPECT_TRUE(roteiro.mensagens().isEmpty());
    // The queue is empty here, yet these errors are recorded without throwing: showing an error
    // needs no scripted answer.
    EXPECT_FALSE(ExecutaAcao([] { throw std::runtime_error("Falhou a gravação"); }));
    EXPECT_FALSE(ExecutaAcao([] { throw std::invalid_argument("Parâmetro 551 não é um número"); }));
    ASSERT_EQ(roteiro.textos(), (QStringList{"Falhou a gravação", "Parâmetro 551 não é um número"}));
    // PromptInesperado must pass through ExecutaAcao; turned into a false result like other
    // exceptions, it would hide an unscripted question from the test.
    EXPECT_THROW(ExecutaAcao([] { Dialogos::Confirma("Sem roteiro?"); }), Dialogos::PromptInesperado);
    EXPECT_TRUE(ExecutaAcao([] {}));
    QObject o;
    EXPECT_EQ(Tag(&o), 0);
    SetTag(&o, 99);
    EXPECT_EQ(Tag(&o), 99);
}

TEST(TraducoesQt, BotoesPadraoEmPortugues)
{
    ASSERT_TRUE(InstalaTraducoesQt(*QCoreApplication::instance()));
    QDialogButtonBox caixa(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes | QDialogButtonBox::No);
    // The "&" marks a button's shortcut letter and is removed so that only the word is compared.
    EXPECT_EQ(caixa.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
    EXPECT_EQ(caixa.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sim"));
    EXPECT_EQ(caixa.button(QDialogButtonBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Não"));
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
    EXPECT_EQ(QLocale().monthName(12), QStringLiteral("dezembro"));
    // The file chooser's kind of a folder.
    EXPECT_EQ(QFileIconProvider().type(QFileInfo(QDir::tempPath())), QStringLiteral("Pasta"));
}
