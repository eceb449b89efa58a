#pragma once
// A monitor folder under a temporary data root, the engine settings pointing at the local test
// service with the test company's A1 certificate, and helpers that drop a command file and read the
// answer as the main program does (INI sections, keys without letter case).

#include "fiscal/monitor/MonitorFiscal.h"
#include "platform/windows/IniTexto.h"
#include "tests/fiscal/monitor/DocumentoTeste.h"
#include "tests/fiscal/servico_sefaz/PkiTeste.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

struct Resposta {
    QString texto;
    QStringList linhas;
    IniTexto ini;
    bool existe = false;
    QString valor(const QString& secao, const QString& chave) const { return ini.valor(secao, chave); }
};

struct AmbienteMonitor : ::testing::Test {
    ServicoSefaz servico{1200};
    QTemporaryDir raiz;
    std::unique_ptr<monitor::MonitorFiscal> monitor;

    AmbienteMonitor();
    ~AmbienteMonitor() override;
    // Writes the engine settings into the folder and starts a monitor on it.
    monitor::MonitorFiscal& criaMonitor(const QString& pastaWindows = QStringLiteral("C:\\MonitorFiscalNF\\"));
    static void configuraMotor(const QString& pastaLocal, const ServicoSefaz& servico, const QString& raiz);
    // Drops `texto` as the entry file (CP1252, CR LF), lets the monitor run and reads the answer.
    Resposta envia(const QString& entrada, const QString& texto, monitor::MonitorFiscal* m = nullptr);
    QString local(const QString& caminhoWindows) const;
};

bool SchemaAceita(const QString& arquivo, const QString& schema, QString* saida = nullptr);

// A file's bytes (empty when it cannot be read), and a file written whole.
QByteArray bytesDe(const QString& caminho);
void escreve(const QString& caminho, const QByteArray& bytes);
