#pragma once
// The asset item search of the movement window and the rows of the asset and movement reports.

#include "platform/report/FonteDados.h"

#include <QDate>
#include <QList>
#include <QString>

#include <memory>

namespace Patrimonio {

// Where the movement window looks: the kind's name, the internal code or the serial number.
enum class Campo { Descricao, CodigoInterno, NumeroSerie };
struct ItemEncontrado {
    int id = 0;
    QString nome, marca, modelo, numSerie, codigoInterno, setor, observacao;
};
// Items whose field begins with the text (upper case), by the kind's name.
QList<ItemEncontrado> Localiza(Campo campo, const QString& texto);

struct FiltroRelatorio {
    bool ativos = true;     // in use (no write-off), else written off
    int centroCusto = 0, setor = 0, grupo = 0;
};
// The asset report's rows with their depreciation on `hoje`: DTAQUISICAO, NOME, CENTRODECUSTO,
// CODIGOINTERNO, MARCA, MODELO, NUMSERIE, SETOR, VALOR, VALORMERCADO, VALORCONTABIL,
// DEPRECIACAO_MES (empty when none), DTBAIXA; by name.
std::shared_ptr<Relatorio::TabelaMemoria> LinhasRelatorio(const FiltroRelatorio& f, const QDate& hoje);

// The movement report: pending returns, or the movements whose exit (or return) date is in the
// period; in the order chosen (0 internal code, 1 kind's name, 2 return date, 3 exit date, 4 serial).
struct FiltroMovimento {
    bool pendentes = true;
    bool porRetorno = false;
    QDate de, ate;
    int ordem = 1;
};
std::shared_ptr<Relatorio::TabelaMemoria> LinhasMovimento(const FiltroMovimento& f);

} // namespace Patrimonio
