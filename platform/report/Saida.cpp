#include "platform/report/Saida.h"

#include "platform/report/Pintura.h"
#include "platform/report/SaidaGravada.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace Relatorio::Saida {
namespace {

class ProvedorQt final : public Provedor {
public:
    void previa(const Documento& documento, const QString& legenda) override
    {
        QPrinter impressora(QPrinter::HighResolution);
        QPrintPreviewDialog dialogo(&impressora);
        dialogo.setWindowTitle(legenda.isEmpty() ? documento.titulo : legenda);
        QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo,
                         [&documento](QPrinter* p) { Relatorio::imprime(documento, *p); });
        dialogo.resize(900, 700);
        dialogo.exec();
    }

    bool imprime(const Documento& documento, int de, int ate) override
    {
        if (QPrinterInfo::defaultPrinter().isNull()) return false;
        QPrinter impressora(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        return Relatorio::imprime(documento, impressora, de, ate);
    }
};

Provedor* g_provedor = nullptr;

Provedor& atual()
{
    static ProvedorQt qt;
    return g_provedor ? *g_provedor : qt;
}

} // namespace

void defineProvedor(Provedor* provedor) { g_provedor = provedor; }
void previa(const Documento& documento, const QString& legenda) { atual().previa(documento, legenda); }
bool imprime(const Documento& documento, int de, int ate) { return atual().imprime(documento, de, ate); }

} // namespace Relatorio::Saida

SaidaGravada::SaidaGravada() { Relatorio::Saida::defineProvedor(this); }
SaidaGravada::~SaidaGravada() { Relatorio::Saida::defineProvedor(nullptr); }

void SaidaGravada::previa(const Relatorio::Documento& documento, const QString& legenda)
{
    previas.push_back(documento);
    legendas.push_back(legenda);
    if (aoMostrar) aoMostrar(documento);
}

bool SaidaGravada::imprime(const Relatorio::Documento& documento, int de, int ate)
{
    if (!impressoraDisponivel) return false;
    impressoes.push_back({documento, de, ate});
    return true;
}
