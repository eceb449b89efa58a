#pragma once
// The occupational-medicine service notes on paper and to the municipality: the 36-line page of
// the pre-printed service-invoice form (a "PENDENTE" note is numbered when it is printed), and
// the RPS batch file "NFE_LOTE" of the municipal service-invoice system, with the federal taxes a
// legal-entity client withholds and the note's own instalment reduced by them once.

#include "fiscal/invoices/EmissaoLoteNota.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace NfseMedicina {

// --- the printed form -----------------------------------------------------------------------------

struct ServicoNota {
    double quantidade = 0;
    QString descricao;
    Currency unitario, total;
};
struct NotaImpressa {
    QString numero;
    QDate emissao;
    QString nome, endereco, numeroRua, complemento, bairro, cidade, estado, cep;
    QString pessoa, cpfCnpj, rg, inscricaoEstadual;
    bool reterIss = false;
    QList<ServicoNota> servicos;
    QString observacao;
    Currency valorNota;
    int itensMercadoria = 0;
};
NotaImpressa CarregaNota(int idMovimento);
// The page(s) of the note: 36 lines each, once per started group of ten goods lines (at least once).
QStringList Paginas(const NotaImpressa& n);

// Prints the run to `destino` ("LPT1" or "C:\REL.TXT"), numbering pending notes and marking the
// printed ones "J", all undone when the output fails.
EmissaoLoteNota::Resultado Imprime(const EmissaoLoteNota::Pedido& pedido, const QString& destino);

// --- the RPS batch file ---------------------------------------------------------------------------

// The taxes the file reports for a note of value `valor` (all 0 unless the issuer's regime is 2 or
// more and the customer is a legal entity), each rounded to cents.
struct Retidos {
    Currency ir, csll, pis, cofins;
    Currency total() const { return ir + csll + pis + cofins; }
};
Retidos RetidosArquivo(Currency valor, int crt, bool pessoaJuridica, bool creditoIcms, bool reterSempre);

struct DetalheRps {
    int idMovimento = 0;
    int servico = 0;                   // 4 or 5
    Currency valor;
    int aliquotaCentesimos = 0;        // the ISS rate × 100 ("200" for 2,00 %)
    Retidos retidos;
    QString cpfCnpj, nome, endereco, numero, complemento, bairro, codigoIbge, uf, cep, observacao;
};
QString RegistroDetalhe(const DetalheRps& d);

struct Lote {
    QString arquivo;
    int notas = 0;
    qint64 totalCentavos = 0;
    int contasAjustadas = 0;
};
// Writes the file of `hoje` in `pasta` for the notes given (in list order; pending ones left out),
// under a temporary name renamed at the end, and reduces each note's own unpaid instalment by the
// taxes reported, once, in the same transaction. Refuses, with nothing written, a customer without
// the IBGE code of its city, a note whose first service is not 4 or 5, and a number field that is
// not a number.
Lote ExportaLote(const QList<int>& movimentos, const QString& pasta, const QDate& hoje);

} // namespace NfseMedicina
