#pragma once
// The copy to the fiscal database: a second database of this same schema, kept by a separate
// installation that produces the fiscal books. Registers, products, stock-moving notes and Z
// reductions are copied into it incrementally: each row is matched by its key, inserted when
// missing and updated only when some column differs; nothing is deleted in the copy. Each part
// records its mark (UT_DT_TRANSF_CF, UT_DT_TRANSF_ES, UT_DT_TRANSF_NF) only after all its rows are
// committed in the copy, so an interrupted part is taken up again by the next run. Passwords of
// the staff register never leave the main database.

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <stdexcept>

// The connection to the fiscal copy (database of EC_PASTA_EXPORTA_PF), signed in with the main
// connection's account, so no password of its own is kept anywhere.
class TdmFIS {
public:
    TdmFIS();
    ~TdmFIS();
    TdmFIS(const TdmFIS&) = delete;
    TdmFIS& operator=(const TdmFIS&) = delete;

    // Connects when not connected; throws std::runtime_error when the copy cannot be opened.
    void Conecta();
    void Desconecta();
    bool Conectado() const;
    QSqlDatabase SQLConn() const;
};

namespace CopiaFiscal {

// The column in which each database's triggers keep the moment of the last change of a product
// row and of its codes, prices and places: it belongs to that database and is never copied or
// transferred.
extern const QString ColunaMomentoAlteracao;

enum class Parte { Clientes, Produtos, Notas };

struct Resultado {
    int percorridos = 0;     // customers, products or notes walked
    int gravadas = 0;        // rows inserted or updated in the copy
    QString texto;           // the part's closing text
};

// Copies one part into the connected copy. `registra` receives the log lines ("key - label").
// Throws std::runtime_error (the database's text) when the copy refuses a write: the rows of the
// batches already committed stay, the part's mark is not written.
Resultado Copia(TdmFIS& fis, Parte parte, const std::function<void(const QString&)>& registra = {});

} // namespace CopiaFiscal
