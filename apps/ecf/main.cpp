// ECF: the point-of-sale program.
#include "platform/ui/Traducoes.h"
#include "pos/InicializacaoECF.h"

#include <QApplication>

int main(int argc, char** argv)
{
    PreparaLocalidadeQt();
    QApplication app(argc, argv);
    InstalaTraducoesQt(app);
    // Whatever executa returns becomes the exit code; app stays alive throughout the call.
    return Ecf::executa(app);
}
