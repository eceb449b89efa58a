#pragma once
// The data modules created at start-up, in the fixed order the program has always used. Each area
// registers its own module (a factory under its name); the start-up creates the registered ones
// in that order and they live until the program ends.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace ModulosDados {

// The start-up order of every module the program knows.
const QStringList& Ordem();

using Fabrica = std::function<QObject*(QObject* dono)>;
// Registers the factory of a module named in Ordem() (e.g. "TdmCLF"). Unknown names throw.
void Registra(const QString& nome, Fabrica fabrica);

// A start-up step that runs right after the module `depoisDe` is created (or would have been),
// with its text on the splash: e.g. the finance constants after "TdmCNT" ("Configurando
// constantes..."), the empty customer and product searches after "TdmENS".
void RegistraEtapa(const QString& depoisDe, const QString& texto, std::function<void()> acao);

// Creates every registered module in order, owned by `dono`, running the steps registered after
// each; `aviso` receives each step's text.
void CriaTodos(QObject* dono, const std::function<void(const QString&)>& aviso = {});

} // namespace ModulosDados

// Registers a module from a static initialiser in its own source file.
#define BALCORA_REGISTRA_MODULO(Classe)                                                                   \
    namespace {                                                                                           \
    const bool registro_##Classe = (ModulosDados::Registra(QStringLiteral(#Classe),                       \
                                                           [](QObject* dono) { return new Classe(dono); }), \
                                    true);                                                                \
    }
