#pragma once
// The product search statement: a search field (a column of the list, a code type or every code
// type), a match mode and a typed text, or the fields of the complete search, over the product
// view. Every typed value is bound as a parameter; quotes, "%" and "_" are plain characters.

#include "platform/data/ConsultaSql.h"

#include <QDate>
#include <QString>
#include <QStringList>

struct CriteriosBuscaMercadoria {
    enum class Item { Cabecalho, Campo, TipoCodigo, TodosCodigos };
    enum class Situacao { Ativas, Inativas, Todas };

    QString texto;                 // the simple search text
    Item item = Item::Campo;
    QString campo;                 // the list column for Item::Campo
    int tipoCodigo = 0;            // the code type for Item::TipoCodigo (0 = every type)
    QString modo = QStringLiteral("COMECE COM");
    Situacao situacao = Situacao::Ativas;

    // Complete search (only used when the simple text is blank).
    int codigo = 0;
    QString produto, fornecedor, grupo, subgrupo, referencia;
    QDate dtCadastro;

    QString classificacoes;        // ES_CLASSIFICACAO_F6: one letter per classification ("*" = all)
    bool todasClassificacoes = false;
    bool verEstVazio = false;      // ES_VEREST_VAZIO
    int ultimoIdAnterior = 0;      // products above it were created since the window opened
    QString campoFiltroDetalhado;  // APLICACAO, FABRICANTE or FORNECEDOR
    QString textoFiltroDetalhado;
    int grupoUsoConsumo = 0;       // ES_MERC_USO_CONSUMO
};

// The columns of the product list a search may name.
const QStringList& ColunasBuscaMercadoria();
// True for the whole-number columns (IGUAL compares them as numbers).
bool ColunaInteira(const QString& coluna);

// Blank search text: empty, or an empty group-sequence mask ("   -...").
bool TextoBuscaVazio(const QString& texto);

// The statement. Throws ErroDados with a message for the user when the criteria cannot be
// searched (a heading chosen as field, a non-number compared with a number column). A description
// that merely contains the texts (CONTENHA and the term modes) is found among the descriptions
// kept in memory; the statement then reads the products found by key, in their order
// (ConsultaSql::porChaves), with every other condition.
ConsultaSql MontaSQLBuscaMercadoria(const CriteriosBuscaMercadoria& c);

// Rows of the search list's first packet, and of each packet read as it is scrolled: a screen and
// more. Products found by key are read a packet of keys per statement, which costs about the same
// for every key asked.
constexpr int LinhasPorPacoteBuscaMercadoria = 50;

// Prepares on the program's connection the statements that the first searches typed with `c`'s
// field and choices run (the text at the beginning of the field, and contained in it), in a list
// read `pacote` rows at a time: the search window does it as it opens, so that the first search
// does not pay for them. The descriptions kept in memory are not read for it.
void PreparaBuscasMercadoria(const CriteriosBuscaMercadoria& c, int pacote = LinhasPorPacoteBuscaMercadoria);
