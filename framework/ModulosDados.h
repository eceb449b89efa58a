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

// Creates every registered module in order, owned by `dono`, calling `aviso` with each name first.
void CriaTodos(QObject* dono, const std::function<void(const QString&)>& aviso = {});

} // namespace ModulosDados

// Registers a module from a static initialiser in its own source file.
#define BALCORA_REGISTRA_MODULO(Classe)                                                                   \
    namespace {                                                                                           \
    const bool registro_##Classe = (ModulosDados::Registra(QStringLiteral(#Classe),                       \
                                                           [](QObject* dono) { return new Classe(dono); }), \
                                    true);                                                                \
    }
