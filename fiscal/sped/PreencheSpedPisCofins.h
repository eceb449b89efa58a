#pragma once
// The EFD-Contribuições file as the PIS/COFINS window fills it: block 0 from the database (company,
// accountant, participants, units, items, the first account), blocks A and C with the company and
// the period's model-55 notes, and the fixed sample records of the C170 items and of blocks M and P.

#include "fiscal/files/sped/FisSPEDPisCofins.h"

#include <QDate>
#include <QString>

namespace SpedPisCofins {

struct Opcoes {
    QDate inicio, fim;
    QString uf = QStringLiteral("MG");
};

class Preenchimento {
public:
    Preenchimento(Sped::EPC::TFisSPEDPisCofins& sped, const Opcoes& opcoes);

    // Starts the generation with the period (the file name must have been given) and fills block 0;
    // returns the company's CNPJ, which blocks A, C and P write.
    QString Bloco0();
    void BlocoA(const QString& cnpj);
    void BlocoC(const QString& cnpj);
    void BlocoM();
    void BlocoP(const QString& cnpj);
    void Bloco1();

private:
    Sped::EPC::TFisSPEDPisCofins& m_sped;
    Opcoes m_op;
};

} // namespace SpedPisCofins
