#pragma once
// A throw-away public-key infrastructure for tests: a CA, a server certificate for 127.0.0.1 and
// A1 client certificates carrying the ICP-Brasil CNPJ otherName. Built once per test program in a
// temporary folder.

#include <QString>

struct PkiTeste {
    QString pasta;           // everything below lives here
    QString pastaCA;         // folder holding only ca.pem (the services' trusted roots)
    QString caPem;           // CA certificate, PEM
    QString servidorPem;     // server certificate + key, PEM
    QString servidorChavePem;
    QString pfxEmpresa;      // A1 of CNPJ kCnpjEmpresa, modern PKCS#12 (AES)
    QString pfxLegado;       // the same key and certificate, RC2/3DES PKCS#12
    QString pfxOutraEmpresa; // A1 of kCnpjOutra
    QString pfxVencido;      // A1 of kCnpjEmpresa, expired yesterday
    QString pfxOutraCA;      // A1 of kCnpjEmpresa issued by a CA the services do not trust
    static constexpr const char* kSenha = "senha-teste";
    static constexpr const char* kCnpjEmpresa = "11222333000181";
    static constexpr const char* kCnpjOutra = "45997418000153";

    static const PkiTeste& instancia();
};

// The xmlsec1 command line tool, with the test CA as trusted root, on a file.
bool Xmlsec1Aceita(const QString& arquivo, const QString& elemento, QString* saida = nullptr);
