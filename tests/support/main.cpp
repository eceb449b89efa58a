// Entry point of every test program: a headless Qt application, so widgets, printing and the
// SQL drivers all work without a display.
#include <QApplication>
#include <gtest/gtest.h>

void balcoraBuscaIcuNaPastaCarregada();

int main(int argc, char** argv)
{
    balcoraBuscaIcuNaPastaCarregada();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("LC_ALL", "C.UTF-8");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
