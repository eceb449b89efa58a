#pragma once
// The front-end fixture (customers with addresses, products, folders) with invoices written
// straight into the movement tables.

#include "tests/fiscal/frente/AmbienteFrente.h"

#include <QDate>

struct AmbienteListagens : AmbienteFrente {
    // A note kind; returns its code.
    int tipoNota(const QString& nome, const QString& baixaSaldo = QStringLiteral("S"));
    // An invoice (ENS_MOVIMENTO with its ENS_NOTAFISCAL row); returns its id.
    int nota(const QString& tipo, int tipoNota, const QString& numero, const QDate& emissao, int idCliFor, double baseIss = 0,
             double valorNota = 0, const QDate& entrada = QDate());
};
