#pragma once
// A counter terminal that issues its NFC-e against the local tax-authority test service: ECF.ini
// (test certificate, CSC, the service's address table and CA, homologation, files saved in a
// temporary folder), the emitter of the certificate, units, CFOPs, the CEST code type, three
// products with NCM, printouts recorded, waits instant; the payment closing and the NFC-e form
// installed on the sale screen.

#include "platform/report/SaidaGravada.h"
#include "tests/fiscal/servico_sefaz/ServicoSefaz.h"
#include "tests/pos/comum/AmbienteECF.h"

#include <QDialog>
#include <QPair>
#include <QTemporaryDir>

#include <functional>

// ECF.ini of a terminal in the program folder `pasta` (Caminhos' program folder) as an administrator
// leaves it in "F10 - ADM": the test company's certificate and CSC, SP, homologation, the service
// addresses of `servico` and its CA, files saved below `pasta`.
void ConfiguraTerminalNFCe(const QString& pasta, const ServicoSefaz& servico);

struct AmbienteNFCe : AmbienteECF {
    explicit AmbienteNFCe(BancoTeste::Modo modo = BancoTeste::Modo::Embarcado);
    ~AmbienteNFCe();

    QTemporaryDir pasta;          // the program folder (ECF.ini), saved files
    ServicoSefaz servico{1200};
    SaidaGravada saida;
    int pano = 0, balde = 0, rodo = 0;   // 10,00 (with CEST), 22,50, 7,90
    int gerente = 0;   // GERENTE, password "Gerente-2024", of the profile ADMINISTRADOR: signed in

    // An active product of CST 102 with unit, NCM and stock 50 (and a CEST code when given).
    int produto(const QString& nome, double preco, const QString& cest = QString());
    // The sale screen shown: its service-status check runs first (a self-closing window).
    std::unique_ptr<Ecf::TformPrincipal> abreTelaComStatus();
    // A sale on the screen with these lines (product, quantity), as the item entry leaves it.
    int vendaNaTela(Ecf::TformPrincipal& tela, const QList<QPair<int, double>>& linhas, int cliente = 0);
    // Rewrites one key of ECF.ini ("Secao/Chave").
    void mudaConfiguracao(const QString& chave, const QString& valor);

    // A window that closes itself (the NFC-e form, the stock window): waits for it.
    static std::function<int(QDialog&)> esperaFechar();
};
