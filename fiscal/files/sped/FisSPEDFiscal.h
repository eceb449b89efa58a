/*
 * Declares the typed front of the fiscal file: block classes whose operations turn a record's name
 * into its code for BlocoSped, structs of optional handlers, and the component that owns them all.
 * Block 0 serves the others as reference, supplying the context of record 0000 and the declared
 * item and participant codes. Writing goes from a GravaBloco method to the base class's gravaElo,
 * which is given the block's position in the list built by the constructor.
 */
#pragma once
// EFD ICMS/IPI writer: blocks 0, B, C, D, E, G, H, K, 1 and 9 of the monthly file.
// The caller sets Arquivo, the period and LinhasBuffer, calls IniciaGeracao, fills the blocks through
// their NovoRegistroXXXX/PegaRegistroXXXX operations (records are set by field name:
// r["VL_DOC"] = Currency(...)) and writes them block by block (block C in slices) or all at once
// with GeraArquivoTXT.

#include "fiscal/files/sped/ComponenteSped.h"

#include <QSet>

namespace Sped {

// Differs from the other blocks in owning two records outside the tree of 0001: 0000, written
// before the opening, and 0002, written after it when the period and activity call for it.
class TBloco_0 : public BlocoSped {
public:
    TBloco_0();
    // Replaces 0000 and 0002 with new objects, so references obtained earlier from their
    // PegaRegistro methods become invalid.
    void CriaRegistros() override;
    void LiberaRegistros() override;

    Registro& PegaRegistro0000() { return *m_0000; }
    Registro& PegaRegistro0001() { return Abertura(); }
    Registro& PegaRegistro0002() { return *m_0002; }
    // Records obtained through filho of the opening, here 0005 and 0100, are reached by code and
    // take no part in the NovoRegistro calls below.
    Registro& PegaRegistro0005() { return Abertura().filho(QStringLiteral("0005")); }
    Registro& PegaRegistro0100() { return Abertura().filho(QStringLiteral("0100")); }
    // The NovoRegistro operations pass a code and no parent, so create records in file order: an
    // item's 0200 first, then its 0220, then the next 0200.
    Registro& NovoRegistro0150() { return NovoRegistro(QStringLiteral("0150")); }
    Registro& NovoRegistro0190() { return NovoRegistro(QStringLiteral("0190")); }
    Registro& NovoRegistro0200() { return NovoRegistro(QStringLiteral("0200")); }
    Registro& NovoRegistro0220() { return NovoRegistro(QStringLiteral("0220")); }
    Registro& NovoRegistro0400() { return NovoRegistro(QStringLiteral("0400")); }
    Registro& NovoRegistro0460() { return NovoRegistro(QStringLiteral("0460")); }
    Registro& NovoRegistro0500() { return NovoRegistro(QStringLiteral("0500")); }
    Registro& NovoRegistro0600() { return NovoRegistro(QStringLiteral("0600")); }
    bool ExisteUNID(const QString& unid);
    // Shorthand for Declarado with 'I'; surrounding spaces in the code are ignored.
    bool ExisteCOD_ITEM(const QString& codItem);
    // Whether an item (`tipo` 'I', 0200) or a participant ('P', 0150) is declared; the codes are kept in
    // a set renewed when the list grew, so that a month of notes costs no scan per item.
    bool Declarado(char tipo, const QString& codigo);

    // Layout version ordinal, state and profile of record 0000.
    Contexto contexto0000() const;

protected:
    void antesDaAbertura() override;
    void depoisDaAbertura() override;

private:
    // Cache for one list: the first lidos records of the list have their trimmed codes in codigos.
    // This holds while the list grows at its end, and CriaRegistros resets both fields together.
    struct Declarados {
        QSet<QString> codigos;
        size_t lidos = 0;
    };
    // Null between LiberaRegistros and the next CriaRegistros.
    std::unique_ptr<Registro> m_0000, m_0002;
    Declarados m_itens, m_participantes;
};

// Overrides the opening hook because the block's content depends on the taxpayer's state, which is
// kept in block 0.
class TBloco_B : public BlocoSped {
public:
    TBloco_B();
    // Set by the component to read UF from 0000 at the moment of writing; left empty, the block is
    // treated as belonging to a state other than DF.
    std::function<QString()> fonteUF;

protected:
    void antesDaAbertura() override;
};

// Fill one document at a time: C100, then its C170 items and C190 totals, then the next C100. The
// same order applies to C400 and the records below it.
class TBloco_C : public BlocoSped {
public:
    TBloco_C();
    Registro& PegaRegistroC001() { return Abertura(); }
    Registro& NovoRegistroC100() { return NovoRegistro(QStringLiteral("C100")); }
    Registro& NovoRegistroC170() { return NovoRegistro(QStringLiteral("C170")); }
    Registro& NovoRegistroC190() { return NovoRegistro(QStringLiteral("C190")); }
    Registro& NovoRegistroC400() { return NovoRegistro(QStringLiteral("C400")); }
    Registro& NovoRegistroC405() { return NovoRegistro(QStringLiteral("C405")); }
    Registro& NovoRegistroC420() { return NovoRegistro(QStringLiteral("C420")); }
    Registro& NovoRegistroC425() { return NovoRegistro(QStringLiteral("C425")); }
    Registro& NovoRegistroC460() { return NovoRegistro(QStringLiteral("C460")); }
    Registro& NovoRegistroC470() { return NovoRegistro(QStringLiteral("C470")); }
    Registro& NovoRegistroC490() { return NovoRegistro(QStringLiteral("C490")); }
    Registro& NovoRegistroC500() { return NovoRegistro(QStringLiteral("C500")); }
    Registro& NovoRegistroC590() { return NovoRegistro(QStringLiteral("C590")); }
};

class TBloco_D : public BlocoSped {
public:
    TBloco_D();
    Registro& PegaRegistroD001() { return Abertura(); }
    Registro& NovoRegistroD100() { return NovoRegistro(QStringLiteral("D100")); }
    Registro& NovoRegistroD190() { return NovoRegistro(QStringLiteral("D190")); }
    Registro& NovoRegistroD500() { return NovoRegistro(QStringLiteral("D500")); }
    Registro& NovoRegistroD590() { return NovoRegistro(QStringLiteral("D590")); }
};

// The apuration total E110 is obtained through its E100, while the other records are created by
// code.
class TBloco_E : public BlocoSped {
public:
    TBloco_E();
    Registro& PegaRegistroE001() { return Abertura(); }
    Registro& NovoRegistroE100() { return NovoRegistro(QStringLiteral("E100")); }
    Registro& PegaRegistroE110();   // of the latest E100 (created when there is none)
    Registro& NovoRegistroE200() { return NovoRegistro(QStringLiteral("E200")); }
    Registro& NovoRegistroE210() { return NovoRegistro(QStringLiteral("E210")); }
    Registro& NovoRegistroE250() { return NovoRegistro(QStringLiteral("E250")); }
};

class TBloco_H : public BlocoSped {
public:
    TBloco_H();
    Registro& PegaRegistroH001() { return Abertura(); }
    Registro& NovoRegistroH005() { return NovoRegistro(QStringLiteral("H005")); }
    Registro& NovoRegistroH010() { return NovoRegistro(QStringLiteral("H010")); }
    Registro& NovoRegistroH020() { return NovoRegistro(QStringLiteral("H020")); }
};

class TBloco_1 : public BlocoSped {
public:
    TBloco_1();
    Registro& PegaRegistro1001() { return Abertura(); }
    Registro& NovoRegistro1010() { return NovoRegistro(QStringLiteral("1010")); }
    Registro& NovoRegistro1960() { return NovoRegistro(QStringLiteral("1960")); }
    Registro& NovoRegistro1970() { return NovoRegistro(QStringLiteral("1970")); }
    Registro& NovoRegistro1975() { return NovoRegistro(QStringLiteral("1975")); }
};

// Handlers around the writing of block 0 records, all optional. The order of names differs between
// the lists of some blocks, so ganchos pairs them by name and not by position.
struct TEventsBloco_0 {
    TWriteRegistroEvent OnBeforeWriteRegistro0000, OnBeforeWriteRegistro0200, OnBeforeWriteRegistro0206,
        OnBeforeWriteRegistro0500, OnBeforeWriteRegistro0600, OnBeforeWriteRegistro0990;
    TWriteRegistroEvent OnWriteRegistro0000, OnWriteRegistro0200, OnWriteRegistro0206, OnWriteRegistro0500,
        OnWriteRegistro0600, OnWriteRegistro0990;
    TWriteRegistroEvent OnAfterWriteRegistro0000, OnAfterWriteRegistro0200, OnAfterWriteRegistro0206,
        OnAfterWriteRegistro0500, OnAfterWriteRegistro0600, OnAfterWriteRegistro0990;
};
// Block B has no record events, and ganchos has no entry for its codes.
struct TEventsBloco_B {};
struct TEventsBloco_C {
    TWriteRegistroEvent OnBeforeWriteRegistroC111, OnBeforeWriteRegistroC120, OnBeforeWriteRegistroC170,
        OnBeforeWriteRegistroC470, OnBeforeWriteRegistroC465, OnBeforeWriteRegistroC510;
    // C460 appears in this list alone; it has no before or after event.
    TWriteRegistroEvent OnWriteRegistroC111, OnWriteRegistroC120, OnWriteRegistroC170, OnWriteRegistroC460,
        OnWriteRegistroC465, OnWriteRegistroC470, OnWriteRegistroC510;
    TWriteRegistroEvent OnAfterWriteRegistroC111, OnAfterWriteRegistroC120, OnAfterWriteRegistroC170,
        OnAfterWriteRegistroC465, OnAfterWriteRegistroC470, OnAfterWriteRegistroC510;
};
// Kept apart from the write events because this handler can veto a record: it receives the C100
// and a flag, and setting the flag to true makes the block skip it.
struct TChecksBloco_C {
    TCheckRegistroEvent OnCheckRegistroC100;
};
struct TEventsBloco_D {
    TWriteRegistroEvent OnBeforeWriteRegistroD100, OnBeforeWriteRegistroD110, OnBeforeWriteRegistroD510;
    TWriteRegistroEvent OnWriteRegistroD100, OnWriteRegistroD110, OnWriteRegistroD510;
    TWriteRegistroEvent OnAfterWriteRegistroD100, OnAfterWriteRegistroD110, OnAfterWriteRegistroD510;
};
struct TEventsBloco_E {
    TWriteRegistroEvent OnBeforeWriteRegistroE990, OnWriteRegistroE990, OnAfterWriteRegistroE990;
};

// Neither the blocks nor the component should be moved in memory: the list in the base class
// points at the block members, and their callbacks capture this object.
class TFisSPEDFiscal : public ComponenteSped {
public:
    TFisSPEDFiscal();
    ~TFisSPEDFiscal() override;

    TBloco_0 Bloco_0;
    TBloco_B Bloco_B;
    TBloco_C Bloco_C;
    TBloco_D Bloco_D;
    TBloco_E Bloco_E;
    // G and K need no typed operations or hooks, so they are plain BlocoSped objects that get
    // their layout and codes in the component's constructor.
    BlocoSped Bloco_G;
    TBloco_H Bloco_H;
    BlocoSped Bloco_K;
    TBloco_1 Bloco_1;

    // The blocks reach these fields by address through ganchos, so handlers can be assigned or
    // replaced after construction.
    TEventsBloco_0 EventsBloco_0;
    TEventsBloco_B EventsBloco_B;
    TEventsBloco_C EventsBloco_C;
    TChecksBloco_C ChecksBloco_C;
    TEventsBloco_D EventsBloco_D;
    TEventsBloco_E EventsBloco_E;

    // The number is the position in the constructor's list, counted from 0 for block 0, so B is 1
    // and block 1 is 8.
    void GravaBloco_0() { gravaElo(0); }
    void GravaBloco_B() { gravaElo(1); }
    // Block C is the one written in slices, so its caller passes fechar on each call; the other
    // blocks leave that argument out.
    void GravaBloco_C(bool fechar) { gravaElo(2, fechar); }
    void GravaBloco_D() { gravaElo(3); }
    void GravaBloco_E() { gravaElo(4); }
    void GravaBloco_G() { gravaElo(5); }
    void GravaBloco_H() { gravaElo(6); }
    void GravaBloco_K() { gravaElo(7); }
    void GravaBloco_1() { gravaElo(8); }
    using ComponenteSped::GravaBloco_9;

protected:
    // Copies the new period into record 0000, which must exist at that moment.
    void periodoAlterado() override;

private:
    Ganchos ganchos(const QString& codigo) const;
};

} // namespace Sped
