#pragma once
// The transfer of the product and supplier registers between installations through a
// semicolon-separated text file of table sections. A section starts with a header line
// "TABLE;#KEY;COLUMN;...;" and holds one line per row "TABLE;value;value;...;". A ";", a line break
// or a "\" inside a value is written escaped ("\;", "\n", "\r", "\\") so that the file reads back
// exactly. Only the tables of the two exports, and of them only the columns this installation's
// table has (never SALDO, never a password), are imported.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <vector>

namespace TransferenciaCadastros {

struct Recusa : std::runtime_error {
    explicit Recusa(const QString& m) : std::runtime_error(m.toStdString()) {}
    QString mensagem() const { return QString::fromStdString(what()); }
};

enum class Tipo { Produtos, Fornecedores };

// A table of an export: its key and the column named in the log.
struct Tabela {
    QString nome, chave, rotulo;
};
const std::vector<Tabela>& Tabelas(Tipo tipo);

// A value as written in the file, and the pieces of a line read back.
QString Escapa(const QString& valor);
QStringList Divide(const QString& linha);

// Writes the rows changed since `desde` into `arquivo` (the file appears whole or not at all) and
// records the export's date (UT_DT_TRANSF_PRO or UT_DT_TRANSF_FOR). Returns the rows written.
int Exporta(Tipo tipo, const QDate& desde, const QString& arquivo, const std::function<void(const QString&)>& registra = {});

// Reads `arquivo` and inserts or updates its rows key by key, all in one transaction. A table
// outside the exports refuses the whole file before anything is written; unknown columns are
// skipped; a blank value never clears a column. Returns the rows applied.
int Importa(const QString& arquivo, const std::function<void(const QString&)>& registra = {});

} // namespace TransferenciaCadastros
