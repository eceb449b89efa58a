/*
 * Writes each label command down as one line of text in chamadas instead of driving a device, and
 * decides which printer the program talks to. Callers get the printer from atual, which gives the
 * one installed through define or, without one, a static recorder that refuses to connect. The
 * pointer behind both is shared by the whole program and has no lock.
 */
#include "platform/devices/ImpressoraBixolon.h"

namespace {

// No maker's library on this system: the printer never connects.
class SemBiblioteca final : public GravadorBixolon {
public:
    // Replaces the default answer of 1, so ConnectPrinter reports failure; the calls themselves
    // are still recorded.
    SemBiblioteca() { conecta = 0; }
};

// Not owned: whoever calls define must keep the printer alive until define is called again with
// another one or nullptr.
ImpressoraBixolon* g_definida = nullptr;

// Joins with bare commas and escapes nothing. Free text such as texto or dados goes last, so
// commas inside it cannot be mistaken for the numeric arguments before it. Flags pass through n
// and show as 1 or 0.
QString args(std::initializer_list<QString> a) { return QStringList(a).join(QLatin1Char(',')); }
QString n(int v) { return QString::number(v); }

} // namespace

ImpressoraBixolon& ImpressoraBixolon::atual()
{
    static SemBiblioteca semBiblioteca;
    return g_definida ? *g_definida : semBiblioteca;
}

void ImpressoraBixolon::define(ImpressoraBixolon* impressora) { g_definida = impressora; }

int GravadorBixolon::ConnectPrinter(const QString& nome)
{
    // The call is recorded whatever the answer, so a refused connection also leaves its line.
    chamadas << QStringLiteral("ConnectPrinter(%1)").arg(nome);
    return conecta;
}
int GravadorBixolon::GetPrinterResolution()
{
    chamadas << QStringLiteral("GetPrinterResolution()");
    return resolucao;
}
void GravadorBixolon::StartLabel() { chamadas << QStringLiteral("StartLabel()"); }
void GravadorBixolon::SetConfigOfPrinter(int velocidade, int densidade, int topo, bool corte, int reservado, bool recuo)
{
    chamadas << QStringLiteral("SetConfigOfPrinter(%1)").arg(args({n(velocidade), n(densidade), n(topo), n(corte), n(reservado), n(recuo)}));
}
void GravadorBixolon::SetPaper(int margemX, int margemY, int largura, int altura, int sensor, int espessura, int marca)
{
    chamadas << QStringLiteral("SetPaper(%1)").arg(args({n(margemX), n(margemY), n(largura), n(altura), n(sensor), n(espessura), n(marca)}));
}
void GravadorBixolon::PrintDeviceFont(int x, int y, int fonte, int multX, int multY, int rotacao, int negrito, const QString& texto)
{
    chamadas << QStringLiteral("PrintDeviceFont(%1)").arg(args({n(x), n(y), n(fonte), n(multX), n(multY), n(rotacao), n(negrito), texto}));
}
void GravadorBixolon::Print1DBarcode(int x, int y, int tipo, int estreita, int larga, int altura, int rotacao, int legenda,
                                     const QString& dados)
{
    chamadas << QStringLiteral("Print1DBarcode(%1)")
                    .arg(args({n(x), n(y), n(tipo), n(estreita), n(larga), n(altura), n(rotacao), n(legenda), dados}));
}
void GravadorBixolon::Prints(int conjuntos, int copias) { chamadas << QStringLiteral("Prints(%1,%2)").arg(conjuntos).arg(copias); }
void GravadorBixolon::EndLabel() { chamadas << QStringLiteral("EndLabel()"); }
void GravadorBixolon::DisconnectPrinter() { chamadas << QStringLiteral("DisconnectPrinter()"); }
