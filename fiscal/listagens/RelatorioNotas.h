#pragma once
// The invoice listings of a period ("Relação das Notas Fiscais"): the filtered note list and its
// five text models, laid out for 132 columns, to the dot-matrix printer (with its control bytes)
// or to the text preview.

#include "platform/core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class DocumentoTexto;

namespace RelatorioNotas {

enum class Modelo { Completo, ResumidoCFOP, Resumido, CompletoItens, ResumidoServico, ResumidoOS, ApenasProdutos };
enum class Saida { Matricial = 1, Video = 2, JatoTinta = 3 };

// The window's filters (the first item of each list is 0).
struct Filtro {
    QChar direcao = QLatin1Char('S');   // 'E' entry notes, 'S' exit notes
    int notas = 0;                      // 0 Notas, 1 Empréstimos, 2 Cupons Fiscais
    int pessoa = 2;                     // 0 Física, 1 Jurídica, 2 Todas
    int tipo = 2;                       // 0 Serviços, 1 Peças, 2 Todas
    int classificacao = 0;              // 0 Contábil, 1 Não Contábil, 2 Todas
    bool naoContabilTipo1 = false;      // the answer "Sim" to "Sair NF tipo 1:"
    QDate inicio, fim;
    bool porEmissao = false;            // the period on the emission date, else the entry date
    int situacao = 1;                   // 0 Ativas, 1 Encerradas, 2 Todas
    int centroCusto = 0, cfop = 0, modeloNota = 0, idCliFor = 0;
    QString comprador;                  // matched anywhere in the buyer text
    int ordem = 0;                      // 0 emission date, 1 entry date, 2 number
    bool imprimeComprador = false;      // the buyer in the name column
    bool quantidadeItens = true;        // sum each note's line quantities (only "Resumido" prints them)
    bool dadosDetalhados = true;        // CFOP, nature, payment condition and documents (the "Completo" and CFOP models print them)
};

struct Nota {
    int id = 0, idCliFor = 0;
    QString numero, serie, nome, condicao, natureza, cfop;
    QString pessoa, documento, inscricao;   // "J" with CNPJ and state registration, else CPF and RG
    QDate emissao, entrada, fechamento;
    Currency quantidadeItens;   // the sum of the note's line quantities (when the filter asks for it)
    Currency valorNota, mercadorias, desconto, icms, baseIcms, baseSt, ipi, seguro, frete, freteFora, outras, baseIss, st, stFora;
    QString numSerie() const { return (numero + QLatin1Char(' ') + serie).left(12); }
};

// The note list of the filter, in its order, read a packet at a time: a month of notes opens its
// report on the first page while the rest is still to be read. The notes are chosen and ordered on
// the movement table alone (and the tables a condition names); the columns printed are joined only
// to the rows read.
class LeituraNotas {
public:
    explicit LeituraNotas(const Filtro& f);
    ~LeituraNotas();
    LeituraNotas(const LeituraNotas&) = delete;
    LeituraNotas& operator=(const LeituraNotas&) = delete;
    // Up to `n` more notes (fewer at the end, none once every note was read).
    std::vector<Nota> proximas(int n);
    bool terminada() const;

private:
    struct Estado;
    std::unique_ptr<Estado> m;
};

// The whole list.
std::vector<Nota> Notas(const Filtro& f);

struct LinhaCFOP {
    QString cfop, natureza;
    Currency valor;
};
// The CFOP summary of "Resumido/CFOP" (by the note's CFOP; unlike the list it also counts notes
// numbered "PENDENTE" or "EXCLUIDO").
std::vector<LinhaCFOP> ResumoCFOP(const Filtro& f);

// Everything a run needs besides the notes.
struct Contexto {
    QString empresa;
    QDate hoje;
    QString fornecedor;     // the supplier edit's text (titles)
    bool precoBruto = false;
};

// One run of a model written note by note into `doc` (control bytes only reach a port), so the
// notes can be handed over as they are read; the lines as written are kept for the preview.
class Escrita {
public:
    Escrita(Modelo modelo, Saida saida, const Filtro& f, const Contexto& ctx, DocumentoTexto& doc);
    ~Escrita();
    Escrita(const Escrita&) = delete;
    Escrita& operator=(const Escrita&) = delete;
    // The note's lines, after the page break they need.
    void nota(const Nota& n);
    // The totals (and the CFOP summary) after the last note.
    void termina();
    const QStringList& linhas() const;

private:
    struct Estado;
    std::unique_ptr<Estado> m;
};

// Writes the report of the model over `notas` (the list of the filter) into `doc` (control bytes only
// reach a port) and returns its lines as written, for the preview.
QStringList Escreve(Modelo modelo, Saida saida, const Filtro& f, const Contexto& ctx, const std::vector<Nota>& notas, DocumentoTexto& doc);

// One item of the product list ("Apenas Produtos").
struct ItemProduto {
    QString codigo, ncm, descricao, codPis, codCofins, numero, cst;
    QDate emissao;
    Currency valorUnitario, quantidade, valorTotal;
};
// The items of the period's exit notes (coupons with "Cupons Fiscais"; loans list nothing) whose
// product has those PIS and COFINS codes and a code of the NCM type, of movements without status,
// by emission date. No other filter applies.
std::vector<ItemProduto> Produtos(const Filtro& f, int codPis, int codCofins);
// The export line of an item: each field followed by ";", the date as dd/mm/yyyy.
QString LinhaExportacao(const ItemProduto& i);

// Amounts as the layouts print them: "#,##0.00" placed right in `largura` columns; an amount wider
// than its column is written whole (the line grows) rather than losing digits.
QString Valor(Currency v, int largura);

} // namespace RelatorioNotas
