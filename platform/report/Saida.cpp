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

    bool imprimeEm(const Documento& documento, const QString& nome, int copias) override
    {
        QPrinterInfo info = nome.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(nome);
        if (info.isNull()) return false;
        QPrinter impressora(info, QPrinter::HighResolution);
        impressora.setDuplex(QPrinter::DuplexNone);
        impressora.setCopyCount(qMax(1, copias));
        return Relatorio::imprime(documento, impressora);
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
bool imprimeEm(const Documento& documento, const QString& impressora, int copias)
{
    return atual().imprimeEm(documento, impressora, copias);
}

bool Provedor::imprimeEm(const Documento& documento, const QString& impressora, int copias)
{
    if (!impressora.isEmpty()) return false;   // a provider without printer choice knows only its default
    for (int i = 0; i < qMax(1, copias); ++i)
        if (!imprime(documento, 1, 0)) return false;
    return true;
}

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
    impressoes.push_back({documento, de, ate, QString(), 1});
    return true;
}

bool SaidaGravada::imprimeEm(const Relatorio::Documento& documento, const QString& impressora, int copias)
{
    if (!impressoraDisponivel) return false;
    impressoes.push_back({documento, 1, 0, impressora, copias});
    return true;
}
