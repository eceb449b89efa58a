/*
 * Checks the main form's date and title texts, its daily backup reminder and its question on
 * closing, without going through the start-up. The forms are created directly over an
 * AmbientePrincipal, and parameters changed through amb.sys decide how they behave. Questions are
 * answered from a script that must be filled before the event that asks them.
 */
#include "framework/formPrincipal.h"
#include "framework/Backup.h"
#include "platform/core/Espera.h"
#include "tests/support/AmbienteFramework.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {
struct AmbientePrincipal : AmbienteFramework {
    AmbientePrincipal()
    {
        QDir().mkpath(pastaPrograma.path() + QStringLiteral("/img"));
        QImage fundo(8, 8, QImage::Format_RGB32);
        fundo.fill(Qt::blue);
        fundo.save(pastaPrograma.path() + QStringLiteral("/img/fundo.bmp"));
    }
};
} // namespace

TEST(FormPrincipal, TextosDaBarraETitulo)
{
    EXPECT_EQ(TformPrincipal::TextoData(QDate(2026, 12, 14)), QStringLiteral("Data: segunda-feira, 14 de dezembro de 2026"));
    EXPECT_EQ(TformPrincipal::Titulo(QStringLiteral("0.1.0"), QStringLiteral("ADMIN")), QStringLiteral("Balcora .::. Versão: 0.1.0  ADMIN"));
}

TEST(FormPrincipal, LembreteDeBackupDoDia)
{
    AmbientePrincipal amb;
    // Declared after amb, so the form is destroyed before the environment it works on.
    TformPrincipal p;
    amb.sys.MudaValorParametro(QStringLiteral("UT_ROTINA_BKP"), QStringLiteral("SIM"));
    p.AtualizaLembreteBackup();
    EXPECT_FALSE(p.pnlBkpSistema->isHidden());
    EXPECT_EQ(p.lblTituloBKP->text(), QStringLiteral("Ainda não foi feito o bkp do sistema hoje, faça agora mesmo."));
    const QStringList linhas = p.mmBackup->toPlainText().split(QLatin1Char('\n'));
    ASSERT_EQ(linhas.size(), 6);
    EXPECT_EQ(linhas[0], QStringLiteral("**********************---A T E N Ç Ã O---**********************"));
    EXPECT_EQ(linhas[5], QStringLiteral("--------------BKP do sistema não realizado hoje!---------------"));

    // A backup made today is what turns the reminder off; the parameter stays at SIM, and the
    // panel only follows after the second AtualizaLembreteBackup.
    Backup::FazBackup(amb.sys, amb.pastaPrograma.path() + QStringLiteral("/hoje.bkp"));
    p.AtualizaLembreteBackup();
    EXPECT_TRUE(p.pnlBkpSistema->isHidden());
    EXPECT_EQ(p.lblTituloBKP->text(), QStringLiteral("BKP Sistema"));
    EXPECT_TRUE(p.mmBackup->toPlainText().isEmpty());
}

TEST(FormPrincipal, PerguntaAoSairSoComOParametro)
{
    AmbientePrincipal amb;
    TformPrincipal p;
    QCloseEvent semPergunta;
    // sendEvent delivers the event before returning, so its accepted flag can be read on the next
    // line.
    QCoreApplication::sendEvent(&p, &semPergunta);
    EXPECT_TRUE(semPergunta.isAccepted());
    EXPECT_TRUE(amb.dialogos.mensagens().isEmpty());

    amb.sys.MudaValorParametro(QStringLiteral("GE_SAIR_SISTEMA"), QStringLiteral("SIM"));
    // Used in order: the first close gets No and is ignored, the second gets Yes and is accepted.
    amb.dialogos.responde(Dialogos::Resposta::Nao).responde(Dialogos::Resposta::Sim);
    QCloseEvent recusado, aceito;
    QCoreApplication::sendEvent(&p, &recusado);
    QCoreApplication::sendEvent(&p, &aceito);
    EXPECT_FALSE(recusado.isAccepted());
    EXPECT_TRUE(aceito.isAccepted());
    EXPECT_EQ(amb.dialogos.textos(), QStringList(2, QStringLiteral("Deseja sair do sistema?")));
}
