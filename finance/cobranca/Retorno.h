#pragma once
// Bank return files in the ten layouts of the return window. A reader checks the whole file
// first (the header's bank is the reader's bank, record widths, one header and one trailer,
// only record types and segments the layout has, digits where amounts are, each T segment
// followed by its U) and only then hands the titles on; a bad file throws ErroRetorno naming the
// line, and nothing of it is returned. CNAB 240 lines cut after their last non-blank character
// are completed with blanks. Matching to instalments goes through a look-up the caller supplies.

#include "platform/core/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace Cobranca {

// The index of the window's bank list (stored as CODBANCO of the work table).
enum class LeiauteRetorno {
    Caixa = 0,
    Bradesco = 1,
    Unibanco = 2,
    Itau = 3,
    Itau2 = 4,
    Brasil = 5,
    Santander = 6,
    Unicred = 7,
    Sicoob = 8,
    Sicoob240 = 9,
};

class ErroRetorno : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ChaveBusca {
    enum class Tipo { NossoNumero, Duplicata };
    Tipo tipo = Tipo::NossoNumero;
    QString valor;
    bool operator==(const ChaveBusca&) const = default;
};

// One row of the return work table (CNT_RETORNO_COBRANCA).
struct TituloRetorno {
    int linha = 0;                     // line of the title record in the file (1-based)
    int codBanco = 0;
    QString nossoNumero;
    QString numero;
    QString nome;
    std::optional<Currency> valor;     // empty for layouts that take it only from the instalment
    QDate dtVencimento;
    QDate data;
    QDate dataCredito;                 // the credit date, where the layout gives it
    Currency valorPago;
    Currency juros;
    Currency desconto;
    Currency despesa;
    Currency outrasDespesas;
    Currency iof;
    QString observacao;
    QString contaCorrente;
    std::vector<ChaveBusca> chaves;    // the look-ups to try, in order, until one finds the instalment
    std::optional<int64_t> idConta;
};

inline const QString NaoLocalizado = QStringLiteral("**** NÃO LOCALIZADO ****");

struct OpcoesRetorno {
    int posicaoNossoNumeroCaixa = 0;   // CE_POSICAO_NOSSONUM (1-based)
    int tamanhoNossoNumeroCaixa = 0;   // CE_TAMANHO_NOSSONUM
};

// Reads a whole return file (Windows-1252). Throws ErroRetorno with "Linha N: ..." for a
// malformed line, or a message for a truncated file.
std::vector<TituloRetorno> LeRetorno(LeiauteRetorno leiaute, const QByteArray& conteudo, const OpcoesRetorno& opcoes = {});
std::vector<TituloRetorno> LeRetorno(LeiauteRetorno leiaute, QIODevice& arquivo, const OpcoesRetorno& opcoes = {});

// The instalment found by a look-up (the accounts view's CLIFOR, ID_CONTA, DTVENCIMENTO, VALOR, DUPLICATA).
struct ContaLocalizada {
    int64_t idConta = 0;
    QString cliFor;
    QDate dtVencimento;
    Currency valor;
    QString duplicata;
};
using Localizador = std::function<std::optional<ContaLocalizada>(const ChaveBusca&)>;

// Tries each title's keys in order; a match fills ID_CONTA, NUMERO, NOME, VALOR and DTVENCIMENTO.
void LocalizaContas(std::vector<TituloRetorno>& titulos, const Localizador& busca);

// Occurrence texts (OBSERVACAO), at most 150 characters.
QString DescricaoOcorrencia(const QString& ocorrencia, const QString& motivos6);
QString DescricaoOcorrenciaBradesco(const QString& ocorrencia, const QString& motivos10);

} // namespace Cobranca
