#pragma once
// Caixa CNAB 240 remittance, SIGCB layout: file header, lot header, segments P and Q per title,
// lot trailer, file trailer. File name E + day + remittance number (5 digits) + ".REM".

#include "finance/cobranca/ArquivoRemessa.h"
#include "finance/cobranca/TituloLote.h"

#include <QDateTime>
#include <span>

namespace Cobranca {

struct ParametrosCaixa240 {
    int emissao = 2;              // CE_EMISSAO after the question: 1 the bank prints, 2 the company
    int64_t numRemessa = 0;       // CE_NUMREMESSA
    int64_t tipoRemessa = 0;      // CE_TIPOREMESSA: 2 production
    QString cnpj;                 // CE_CNPJ
    QString agencia;              // CE_AGENCIA
    QString digAgencia;           // CE_DIGAGENCIA
    QString cedente;              // CE_CEDENTE (characters 6-11 are the beneficiary code)
    QString razao;                // CE_RAZAO
    QString tipoServico;          // CE_TIPOSERVICO
    int64_t modalidade = 0;       // CE_MODALIDADE
    QString forma;                // CE_FORMA
    QString postagem;             // CE_POSTAGEM
    QString especie;              // CE_ESPECIE
    QString aceite;               // CE_ACEITE
    Taxa juros;                   // CE_JUROS, per cent a day
    int64_t protesto = 0;         // CE_PROTESTO
    QString codBaixa;             // CE_CODBAIXA
    int64_t diasBaixa = 0;        // CE_DIASBAIXA
    int64_t nossoNum = 0;         // CE_NOSSONUM
    TiposNaoEnviados naoEnviados;
};

// The titles one file holds: its lot numbers its records in five digits, two for each title.
inline constexpr int MaximoTitulosCaixa240 = 49999;

// `dataServidor` names the file; `agora` (the workstation's clock) dates the headers. More than
// MaximoTitulosCaixa240 titles to send are refused before anything is written.
Remessa GeraRemessaCaixa(const ParametrosCaixa240& p, std::span<const TituloLote> titulos, const QDate& dataServidor,
                         const QDateTime& agora);

} // namespace Cobranca
