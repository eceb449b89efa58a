#pragma once
// For tests: records every preview and print instead of showing or printing. Installs itself on
// construction and restores the real output on destruction.
#include "platform/report/Saida.h"

#include <functional>
#include <vector>

class SaidaGravada final : public Relatorio::Saida::Provedor {
public:
    struct Impressao {
        Relatorio::Documento documento;
        int de = 1, ate = 0;
        QString impressora;     // imprimeEm: the printer named (empty = the default one)
        int copias = 1;
    };

    SaidaGravada();
    ~SaidaGravada() override;

    std::vector<Relatorio::Documento> previas;
    std::vector<QString> legendas;
    std::vector<Impressao> impressoes;
    // Runs while a preview is "open" (the preview window would be on screen).
    std::function<void(const Relatorio::Documento&)> aoMostrar;
    bool impressoraDisponivel = true;

    void previa(const Relatorio::Documento& documento, const QString& legenda) override;
    bool imprime(const Relatorio::Documento& documento, int de, int ate) override;
    bool imprimeEm(const Relatorio::Documento& documento, const QString& impressora, int copias) override;
};
