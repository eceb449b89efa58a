#pragma once
// The CT-e text file an outside CT-e issuing program imports: one freight's transport document as
// "|"-separated records, CR LF after each. Texts are written without accents, in capitals and
// without "|" or line breaks (they would shift or split a record); the required values are checked
// before anything is written, and the file is written under a temporary name and renamed.

#include "platform/core/Currency.h"
#include "verticals/freight/ArquivosEmbarcador.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace Frete {

// The ICMS situations of the CT-e window, in order; the record takes characters 5-6 and 8-9.
const QStringList& SituacoesIcmsCte();

struct EnderecoCte {
    QString cnpjCpf, pessoa;    // digits; "J" company, else a person
    QString inscricao, nome, fantasia, endereco, numero, complemento, bairro, ibge, cidade, cep, uf, telefone;
};

struct NotaCte {
    QString chave;              // NF-e key; empty for a paper invoice
    QString numero;
    QDate data;
    Currency baseIcms, valorIcms, baseSt, valorSt, valorProduto, valor;
    int cfop = 0;
};

struct QuantidadeCte {
    QString unidade;            // the unit's name (its first two characters are the code)
    QString tipo;
    double quantidade = 0;
};

struct DadosCte {
    int numero = 0;             // nCT
    QString cfop, natureza;
    QString pagamento = QStringLiteral("0"), impressao = QStringLiteral("1"), emissao = QStringLiteral("1"),
            finalidade = QStringLiteral("0"), modal = QStringLiteral("01"), servico = QStringLiteral("0"),
            retira = QStringLiteral("1"), tomador = QStringLiteral("0"), lotacao = QStringLiteral("0");
    QDate data;
    EnderecoCte emitente, remetente, destinatario;
    QString ibgeOrigem, cidadeOrigem, ufOrigem, ibgeDestino, cidadeDestino, ufDestino;
    QString observacao;
    Currency valorTotal, pedagio, descarga;
    bool pedagioEDescarga = false;   // TR_PED_DESC_CTE
    int situacaoIcms = 0;            // position in SituacoesIcmsCte()
    Currency baseIcms, aliquotaIcms, valorIcms;
    QList<NotaCte> notas;
    QString cargaPredominante;
    QList<QuantidadeCte> quantidades;   // up to three; the first always written
    int rntrc = 0;
    QDate previsaoChegada;
};

// The records, in order. Throws RecusaArquivo naming the first required value missing.
QStringList LinhasCte(const DadosCte& d);
// Writes them to `caminho` (ES_PASTA_NFE). Throws std::runtime_error when the file cannot be written.
void GravaCte(const QString& caminho, const QStringList& linhas);

} // namespace Frete
