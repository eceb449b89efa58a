// Entry point of every test program: a headless Qt application, so widgets, printing and the
// SQL drivers all work without a display.
#include <QApplication>
#include <gtest/gtest.h>

void balcoraBuscaIcuNaPastaCarregada();

// Users' password hashes in a test program: 2,000 PBKDF2 iterations instead of the programs'
// 600,000 (framework/Senha.h). At the full figure, hashing was most of the processor time of the
// heaviest window tests (every login and authorising prompt derives the password twice); what the
// tests check of the hashes does not depend on the figure, and a hash of 1,000 iterations (an older
// install's) is still outdated here.
extern "C" int balcoraIteracoesSenhaTestes() { return 2000; }

int main(int argc, char** argv)
{
    balcoraBuscaIcuNaPastaCarregada();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
