#pragma once
// An engine set up against the local test service: test certificate, the service's address table,
// the complete schema pack, a temporary folder for saved files and instant waits.

#include "fiscal/nfe/document/Excecao.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct MotorNFe : ::testing::Test {
    ServicoSefaz servico{1200};
    QTemporaryDir pasta;
    nfe::TFisNFe motor;

    MotorNFe();
    ~MotorNFe() override;
    QString caminho(const QString& nome) const { return pasta.filePath(nome); }
    // Adds a sample document to the list (NFC-e or NF-e).
    nfe::NotaFiscal& adicionaNFCe(int numero = 1);
    nfe::NotaFiscal& adicionaNFe(int numero = 1534);
    // The message text of the engine's exception raised by `f`, or "" when none was raised.
    template <typename F>
    static QString erroDe(F&& f)
    {
        try {
            f();
        } catch (const nfe::EFisDFeException& e) {
            return e.Mensagem();
        }
        return {};
    }
};

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

QString LeArquivo(const QString& caminho);
