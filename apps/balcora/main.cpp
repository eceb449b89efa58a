// Balcora: the main program.
#include "framework/Inicializacao.h"
#include "platform/ui/Traducoes.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // Called while no application object exists yet; the translation setup below needs one.
    PreparaLocalidadeQt();
    QApplication app(argc, argv);
    InstalaTraducoesQt(app);
    return Inicializacao::executa(app);
}
