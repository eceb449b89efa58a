#pragma once
// The label printer driven through its maker's library (Bixolon SLP-T400): the library's calls
// as an interface, so the layout runs against the library where it is installed and against a
// recorder in tests. Where no library is installed the printer never connects.
#include <QString>
#include <QStringList>
#include <memory>

class ImpressoraBixolon {
public:
    virtual ~ImpressoraBixolon() = default;
    virtual int ConnectPrinter(const QString& nome) = 0;          // 1 = connected
    virtual int GetPrinterResolution() = 0;                        // dots per inch
    virtual void StartLabel() = 0;
    virtual void SetConfigOfPrinter(int velocidade, int densidade, int topo, bool corte, int reservado, bool recuo) = 0;
    virtual void SetPaper(int margemX, int margemY, int largura, int altura, int sensor, int espessura, int marca) = 0;
    virtual void PrintDeviceFont(int x, int y, int fonte, int multX, int multY, int rotacao, int negrito, const QString& texto) = 0;
    virtual void Print1DBarcode(int x, int y, int tipo, int estreita, int larga, int altura, int rotacao, int legenda,
                                const QString& dados) = 0;
    virtual void Prints(int conjuntos, int copias) = 0;
    virtual void EndLabel() = 0;
    virtual void DisconnectPrinter() = 0;

    // The printer of this installation (a library that never connects when none was installed).
    static ImpressoraBixolon& atual();
    // Installs another printer (tests); nullptr = the installation's again. The caller keeps it.
    static void define(ImpressoraBixolon* impressora);
};

// Records every call as one text line ("ConnectPrinter(BIXOLON SLP-T400)") and answers the
// connection and the resolution it was given.
class GravadorBixolon : public ImpressoraBixolon {
public:
    QStringList chamadas;
    int conecta = 1;
    int resolucao = 203;

    int ConnectPrinter(const QString& nome) override;
    int GetPrinterResolution() override;
    void StartLabel() override;
    void SetConfigOfPrinter(int velocidade, int densidade, int topo, bool corte, int reservado, bool recuo) override;
    void SetPaper(int margemX, int margemY, int largura, int altura, int sensor, int espessura, int marca) override;
    void PrintDeviceFont(int x, int y, int fonte, int multX, int multY, int rotacao, int negrito, const QString& texto) override;
    void Print1DBarcode(int x, int y, int tipo, int estreita, int larga, int altura, int rotacao, int legenda,
                        const QString& dados) override;
    void Prints(int conjuntos, int copias) override;
    void EndLabel() override;
    void DisconnectPrinter() override;
};
