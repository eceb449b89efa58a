#pragma once
// Product codes: the code generated for a new product, the group-sequence code (ggg-ssss) and the
// check of a product's set of codes per code type.

#include <QList>
#include <QString>

// The code generated for a new product: its id written with the numeric format (ES_MASCARA_BARRA),
// "0000000000000" giving 13 digits. No check digit is added.
QString CodigoGerado(int idMercadoria, const QString& formato);

// The sequence format of a group-sequence mask (characters 5 to 14, trimmed, cut before ";";
// "aaaaa" counts as "0000"): one "0" per character.
QString FormatoSequencia(const QString& mascaraGrupoSeq);
// The next sequence number of a group (or subgroup) number among the standard codes, used-copy
// codes ("U") left out; 1 when there is none. A greatest code whose sequence part is not a
// number throws std::runtime_error with the message for the user.
int ProximaSequencia(int grupo);
// "ggg-" + the next sequence in the format of the mask.
QString ProximoCodigoGrupoSeq(int grupo, const QString& mascaraGrupoSeq);

// The check of the codes of a product per code type.
struct CodigoProduto {
    int tipo = 0;
    QString prefixo, codigo, sufixo;
};
struct TipoCodigo {
    int tipo = 0;
    QString nome;
    bool obrigatorio = false;     // OBRIGATORIO "S"
    bool umPorProduto = false;    // REPETECODIGO "N"
    bool valorUnico = false;      // REPETECONTEUDO "N"
};
// The code types in table order, from the database.
QList<TipoCodigo> TiposCodigo();
// The divergence lines ("Tipo de Código Obrigatório: X\r" ...); empty when the codes are right.
QString DivergenciasCodigos(const QList<CodigoProduto>& codigos, const QList<TipoCodigo>& tipos);
