#pragma once
// The EFD-Contribuições file as the PIS/COFINS window fills it: block 0 from the database (company,
// accountant, participants, units, items, the first account), blocks A and C with the company and
// the period's model-55 notes and the items of the entries. What the database does not keep (the
// PIS/COFINS apuration of block M, the contribution on gross revenue of block P) is not filled: the
// window says so through Mensagem.

#include "fiscal/files/sped/FisSPEDPisCofins.h"

#include <QDate>
#include <QString>

#include <functional>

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

    // What the filler cannot fill, for the window to show.
    std::function<void(const QString&)> Mensagem;

private:
    void diz(const QString& m) const
    {
        if (Mensagem) Mensagem(m);
    }
    Sped::EPC::TFisSPEDPisCofins& m_sped;
    Opcoes m_op;
    QString m_conta;   // the code of the account declared in 0500
};

} // namespace SpedPisCofins
