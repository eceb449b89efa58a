#pragma once
// EFD-Contribuições (PIS/COFINS) writer: blocks 0, A, C, D, F, I, M, P, 1 and 9 of the monthly file.
// Same use as the ICMS/IPI writer: set Arquivo and the period, IniciaGeracao, fill the blocks
// (records set by field name) and write them block by block (A and C in slices) or all at once.

#include "fiscal/files/sped/ComponenteSped.h"

#include <QSet>

namespace Sped::EPC {

class TBloco_0 : public BlocoSped {
public:
    TBloco_0();
    void CriaRegistros() override;
    void LiberaRegistros() override;

    Registro& PegaRegistro0000() { return *m_0000; }
    Registro& PegaRegistro0001() { return Abertura(); }
    Registro& PegaRegistro0110() { return Abertura().filho(QStringLiteral("0110")); }
    Registro& NovoRegistro0100() { return NovoRegistro(QStringLiteral("0100")); }
    Registro& NovoRegistro0140() { return NovoRegistro(QStringLiteral("0140")); }
    Registro& NovoRegistro0150() { return NovoRegistro(QStringLiteral("0150")); }
    Registro& NovoRegistro0190() { return NovoRegistro(QStringLiteral("0190")); }
    Registro& NovoRegistro0200() { return NovoRegistro(QStringLiteral("0200")); }
    Registro& NovoRegistro0500() { return NovoRegistro(QStringLiteral("0500")); }
    bool ExisteUNID(const QString& unid);   // in the 0190 list of the latest 0140
    // Whether an item ('I', 0200) or a participant ('P', 0150) is declared under any establishment.
    bool Declarado(char tipo, const QString& codigo);

    Contexto contexto0000() const;

protected:
    void antesDaAbertura() override;

private:
    std::unique_ptr<Registro> m_0000;
    QSet<QString> m_itens, m_participantes;
    size_t m_registrosLidos = size_t(-1);   // 0140, 0150 and 0200 records when the sets were made
};

// The other blocks: the opening record X001 and new records under the latest parent.
class TBlocoEPC : public BlocoSped {
public:
    TBlocoEPC(char bloco);
};

// Hook that decides, record by record, which of five values are written empty when zero.
using TWriteRegistroNulosEvent = std::function<void(Registro& ARegistro, bool& ANull1, bool& ANull2, bool& ANull3,
                                                    bool& ANull4, bool& ANull5)>;

class TBloco_C : public TBlocoEPC {
public:
    TBloco_C() : TBlocoEPC('C') {}
    TWriteRegistroNulosEvent OnBeforeWriteRegistroC481, OnBeforeWriteRegistroC485, OnBeforeWriteRegistroC491,
        OnBeforeWriteRegistroC495;
    const TWriteRegistroNulosEvent* ganchoNulos(const QString& codigo) const;
    bool nulos[5] = {false, false, false, false, false};   // kept from one record to the next of a list
};

// The block C hooks as the component publishes them (stored in block C).
struct TEventsBloco_C {
    explicit TEventsBloco_C(TBloco_C& c) : bloco(c) {}
    TBloco_C& bloco;
    TWriteRegistroNulosEvent& OnBeforeWriteRegistroC481() { return bloco.OnBeforeWriteRegistroC481; }
    TWriteRegistroNulosEvent& OnBeforeWriteRegistroC485() { return bloco.OnBeforeWriteRegistroC485; }
    TWriteRegistroNulosEvent& OnBeforeWriteRegistroC491() { return bloco.OnBeforeWriteRegistroC491; }
    TWriteRegistroNulosEvent& OnBeforeWriteRegistroC495() { return bloco.OnBeforeWriteRegistroC495; }
};

class TFisSPEDPisCofins : public ComponenteSped {
public:
    TFisSPEDPisCofins();
    ~TFisSPEDPisCofins() override;

    TBloco_0 Bloco_0;
    TBlocoEPC Bloco_A;
    TBloco_C Bloco_C;
    TBlocoEPC Bloco_D, Bloco_F, Bloco_I, Bloco_M, Bloco_P, Bloco_1;
    TEventsBloco_C EventsBloco_C{Bloco_C};

    void GravaBloco_0() { gravaElo(0); }
    void GravaBloco_A(bool FechaBloco) { gravaElo(1, FechaBloco); }
    void GravaBloco_C(bool FechaBloco) { gravaElo(2, FechaBloco); }
    void GravaBloco_D() { gravaElo(3); }
    void GravaBloco_F() { gravaElo(4); }
    void GravaBloco_I() { gravaElo(5); }
    void GravaBloco_M() { gravaElo(6); }
    void GravaBloco_P() { gravaElo(7); }
    void GravaBloco_1() { gravaElo(8); }
    using ComponenteSped::GravaBloco_9;

protected:
    void periodoAlterado() override;
    void checagensIniciais() override;
    void aposLimpar() override;
    void gravaTudo() override;
};

} // namespace Sped::EPC
