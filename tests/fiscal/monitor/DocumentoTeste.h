#pragma once
// The command document as the main program composes it, and the engine settings of a monitor
// folder pointing at the local test service with the test company's certificate. Shared by the
// monitor's tests and its benchmark.

#include <QString>

class ServicoSefaz;

struct Documento {
    int numero = 1;
    int cNF = 4321;
    int modelo = 55;
    int itens = 2;
    QString dhEmi;              // "dd/mm/yyyy hh:mm:ss"; empty = now
    bool offline = false;       // "NFe.CriarNFe(" with the contingency keys
    bool interestadual = false;
};

QString ComandoDocumento(const Documento& d);
void ConfiguraMotorTeste(const QString& pastaLocal, const ServicoSefaz& servico, const QString& raiz);
