#pragma once
// Return-file records written by hand from the banks' published layouts (field by field at the
// bank's positions, never by our own writers), shared by the readers' tests and the settlement's.

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>

#include <cstdint>

namespace RetornosManuais {

// A record of `largura` positions, blank except for what is put at its 1-based positions.
struct Linha {
    QByteArray b;
    explicit Linha(int largura) : b(largura, ' ') {}
    Linha& poe(int de, const QByteArray& v)
    {
        EXPECT_LE(de - 1 + v.size(), b.size());
        b.replace(de - 1, v.size(), v);
        return *this;
    }
    Linha& zeros(int de, int ate) { return poe(de, QByteArray(ate - de + 1, '0')); }
    Linha& valor(int de, int ate, int64_t centavos) { return poe(de, QByteArray::number(qlonglong(centavos)).rightJustified(ate - de + 1, '0')); }
    // As CNAB 240 files often arrive: the line cut after its last non-blank character.
    QByteArray cortada() const
    {
        QByteArray c = b;
        while (c.endsWith(' ')) c.chop(1);
        return c;
    }
};

inline QByteArray junta(const QList<QByteArray>& linhas)
{
    QByteArray a;
    for (const QByteArray& l : linhas) a += l + "\r\n";
    return a;
}

// CNAB 400 header: "02RETORNO01COBRANCA", the bank's code at 77-79 and its name after it.
inline Linha header400(const QByteArray& banco, const QByteArray& nome)
{
    return std::move(Linha(400).poe(1, "02RETORNO01COBRANCA").poe(77, banco).poe(80, nome).poe(95, "120624").poe(395, "000001"));
}

inline Linha trailer400(int sequencial)
{
    return std::move(Linha(400).poe(1, "9").poe(2, "2").poe(3, "01").valor(395, 400, sequencial));
}

// Bradesco CNAB 400 detail "1".
// `pago` and `juros` in cents (254-266, 267-279); `motivo` at 319-328.
inline Linha detalheBradesco(const QByteArray& nossoNumero12, int sequencial, int64_t pago = 14830, int64_t juros = 130,
                             const QByteArray& motivo = "00")
{
    Linha d(400);
    d.poe(1, "1").poe(2, "02").poe(4, "11222333000181").zeros(18, 20).poe(21, "00090123400123456").poe(38, "000123-1");
    d.zeros(63, 70).poe(71, nossoNumero12).zeros(83, 92).zeros(93, 104).poe(105, " ").zeros(106, 107).poe(108, "9");
    d.poe(109, "06").poe(111, "120624").poe(117, "000123-1").poe(127, nossoNumero12).poe(147, "100624");
    d.valor(153, 165, 15000).poe(166, "237").poe(169, "01234").valor(176, 188, 195).zeros(189, 201).zeros(202, 214);
    d.valor(215, 227, 5).zeros(228, 240).valor(241, 253, 300).valor(254, 266, pago).valor(267, 279, juros).zeros(280, 292);
    d.poe(295, " ").poe(296, "130624").poe(302, "001").poe(319, motivo).valor(395, 400, sequencial);
    return d;
}


} // namespace RetornosManuais
