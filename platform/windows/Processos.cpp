/*
 * Splits a command line and passes the parts to a replaceable starter. IniciadorAtual returns a
 * reference to one static object, so assigning through it changes later starts; the default
 * detaches the process with its standard streams on the null device.
 */
#include "platform/windows/Processos.h"

#include <QProcess>

namespace Processos {

Iniciador& IniciadorAtual()
{
    static Iniciador atual = [](const QString& programa, const QStringList& argumentos) {
        QProcess p;
        p.setProgram(programa);
        p.setArguments(argumentos);
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        return p.startDetached();
    };
    return atual;
}

bool IniciaLinhaComando(const QString& linha)
{
    QStringList partes = QProcess::splitCommand(linha.trimmed());
    if (partes.isEmpty()) return false;
    const QString programa = partes.takeFirst();
    return IniciadorAtual()(programa, partes);
}

} // namespace Processos
