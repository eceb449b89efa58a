#include "framework/Inicializacao.h"
#include <QApplication>
namespace Inicializacao {
int executa(QApplication& app) { return app.exec(); }
}
