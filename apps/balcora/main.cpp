// Balcora: the main program.
#include "framework/Inicializacao.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    return Inicializacao::executa(app);
}
