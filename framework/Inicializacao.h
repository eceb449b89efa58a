#pragma once
class QApplication;
namespace Inicializacao {
int executa(QApplication& app);
}
