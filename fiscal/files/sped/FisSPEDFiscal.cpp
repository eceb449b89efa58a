/*
 * Builds the blocks of the EFD ICMS/IPI file and ties them into one component, leaving general
 * record handling and writing to BlocoSped and ComponenteSped. The component's constructor lists
 * the blocks in m_elos in file order and gives them callbacks to record 0000, to the item and
 * participant codes of block 0 and to the user's event handlers. These callbacks look up their
 * data when called, so period, records and handlers may be set after construction. Block 0 holds
 * 0000 and 0002 apart from its other records, because its two hooks write them around the opening
 * line.
 */
#include "fiscal/files/sped/FisSPEDFiscal.h"

#include "fiscal/files/sped/FisEFDLayout.h"
#include "fiscal/files/sped/FisEFDTabelas.h"

namespace Sped {

using FisEFD::LayoutFiscal;

TBloco_0::TBloco_0() : BlocoSped(LayoutFiscal('0'), QStringLiteral("0001"), QStringLiteral("0990"))
{
    // The base constructor cannot reach this override, so the call is made here; without it m_0000
    // and m_0002 would stay null and PegaRegistro0000 would dereference a null pointer.
    TBloco_0::CriaRegistros();
}

void TBloco_0::CriaRegistros()
{
    BlocoSped::CriaRegistros();
    // 0000 and 0002 get no parent: the hooks write them directly, not as children of 0001.
    m_0000 = std::make_unique<Registro>(*layout().def(QStringLiteral("0000")), nullptr, layout());
    m_0002 = std::make_unique<Registro>(*layout().def(QStringLiteral("0002")), nullptr, layout());
    // The code sets must restart with the records. If lidos stayed at 5 and the new list had 3
    // records, Declarado would read none of them and would still accept the old codes.
    m_itens = Declarados();
    m_participantes = Declarados();
}

// After this contexto0000 returns a default context, but PegaRegistro0000 and PegaRegistro0002 may
// not be called until CriaRegistros has run again.
void TBloco_0::LiberaRegistros()
{
    BlocoSped::LiberaRegistros();
    m_0000.reset();
    m_0002.reset();
}

Contexto TBloco_0::contexto0000() const
{
    Contexto c;
    if (!m_0000) return c;
    Registro& r = *m_0000;
    c.registro0000 = m_0000.get();
    const Valor& ver = r.valor(r.def().slot(QStringLiteral("COD_VER")));
    // COD_VER may hold the version as text or as its ordinal. Text is matched by converting the
    // ordinals one by one; without a match codVer keeps its default.
    if (const QString* s = std::get_if<QString>(&ver)) {
        for (int i = 0; i < FisEFD::COD_VER_QTD; ++i)
            if (FisEFD::ConverteCOD_VEREmTexto(i) == *s) c.codVer = i;
    } else {
        c.codVer = int(r.inteiro("COD_VER"));
    }
    c.uf = r.texto("UF");
    const Valor& perfil = r.valor(r.def().slot(QStringLiteral("IND_PERFIL")));
    // The letter becomes its position: A gives 0, B gives 1, C gives 2, and another letter gives
    // -1.
    if (const QString* s = std::get_if<QString>(&perfil)) c.perfil = int(QStringLiteral("ABC").indexOf(*s));
    else c.perfil = int(r.inteiro("IND_PERFIL"));
    return c;
}

void TBloco_0::antesDaAbertura() { escreveLinhaUnica(QStringLiteral("0000"), *m_0000); }

void TBloco_0::depoisDaAbertura()
{
    // Industrial establishments classify themselves from 2020 on, with or without data in the block.
    if (DT_INI < QDate(2020, 1, 1) || m_0000->inteiro("IND_ATIV") != 0) return;
    // A period starting on 2019-12-01 has already returned; one starting on 2020-01-01 with
    // IND_ATIV 0 reaches this check, which comes before the line is written.
    Verifica(!m_0002->texto("CLAS_ESTAB_IND").isEmpty(),
             QStringLiteral("(0-0002) Contribuinte Industrial ou equiparado a industrial deve ser informada a classificação do "
                            "estabelecimento conforme tabela 4.5.5!"));
    escreveLinhaUnica(QStringLiteral("0002"), *m_0002);
}

// Scans the 0190 list on each call and compares the unit untrimmed, unlike Declarado.
bool TBloco_0::ExisteUNID(const QString& unid)
{
    for (const auto& r : Abertura().lista(QStringLiteral("0190")))
        if (r->texto("UNID") == unid) return true;
    return false;
}

bool TBloco_0::ExisteCOD_ITEM(const QString& codItem) { return Declarado('I', codItem); }

bool TBloco_0::Declarado(char tipo, const QString& codigo)
{
    // A type other than 'I' is looked up as a participant.
    const bool item = tipo == 'I';
    Declarados& d = item ? m_itens : m_participantes;
    const ListaRegistros& lista = Abertura().lista(item ? QStringLiteral("0200") : QStringLiteral("0150"));
    // Reads just the records added since the last query: with 500 read and 502 in the list, two
    // are inserted. A record is read once, so its code must be set before the next query and not
    // changed later.
    for (; d.lidos < lista.size(); ++d.lidos) d.codigos.insert(lista[d.lidos]->texto(item ? "COD_ITEM" : "COD_PART").trimmed());
    return d.codigos.contains(codigo.trimmed());
}

TBloco_B::TBloco_B() : BlocoSped(LayoutFiscal('B'), QStringLiteral("B001"), QStringLiteral("B990")) {}

void TBloco_B::antesDaAbertura()
{
    // Only taxpayers of the Federal District have this block; for the others it is always empty,
    // and its opening record says so.
    if (fonteUF && fonteUF() == QLatin1String("DF")) return;
    // Without fonteUF the state counts as not being DF. Records given for another state are
    // reported rather than silently left out.
    if (TemRegistrosInformados())
        lanca(QStringLiteral("Bloco B: os registros do ISS só existem para contribuintes do Distrito Federal (UF \"%1\"). "
                             "Nenhum arquivo foi gravado.").arg(fonteUF ? fonteUF() : QString()));
    SetIND_MOV(1);
}

// These blocks need no hooks of their own; they just bind a layout to the codes of their opening
// and closing records.
TBloco_C::TBloco_C() : BlocoSped(LayoutFiscal('C'), QStringLiteral("C001"), QStringLiteral("C990")) {}
TBloco_D::TBloco_D() : BlocoSped(LayoutFiscal('D'), QStringLiteral("D001"), QStringLiteral("D990")) {}
TBloco_E::TBloco_E() : BlocoSped(LayoutFiscal('E'), QStringLiteral("E001"), QStringLiteral("E990")) {}
TBloco_H::TBloco_H() : BlocoSped(LayoutFiscal('H'), QStringLiteral("H001"), QStringLiteral("H990")) {}
TBloco_1::TBloco_1() : BlocoSped(LayoutFiscal('1'), QStringLiteral("1001"), QStringLiteral("1990")) {}

// Finish one period's E110 before creating the next E100, because afterwards this reaches the
// newer one.
Registro& TBloco_E::PegaRegistroE110()
{
    Registro* e100 = Ultimo(QStringLiteral("E100"));
    if (!e100) e100 = &NovoRegistroE100();
    return e100->filho(QStringLiteral("E110"));
}

TFisSPEDFiscal::TFisSPEDFiscal()
    : Bloco_G(LayoutFiscal('G'), QStringLiteral("G001"), QStringLiteral("G990")),
      Bloco_K(LayoutFiscal('K'), QStringLiteral("K001"), QStringLiteral("K990"))
{
    const QDate inicioB(2019, 1, 1), inicioG(2011, 1, 1), inicioK(2016, 1, 1);
    // The date is compared when the returned function is called, not here, since the period is set
    // later. For block K a period starting on 2015-12-01 gives false and one on 2016-01-01 gives
    // true.
    auto aPartirDe = [this](QDate d) { return [this, d] { return DT_INI() >= d; }; };
    // The position in this list is the number the GravaBloco methods pass to gravaElo, and index 4
    // below must stay block E; inserting a block means adjusting both. The pointers refer to
    // members that are destroyed before the base class, so the base destructor must not follow
    // them.
    m_elos = {
        {&Bloco_0, -1, {}, true, false},
        {&Bloco_B, 0, aPartirDe(inicioB), true, false},
        {&Bloco_C, 1, {}, true, true},
        {&Bloco_D, 2, {}, true, false},
        {&Bloco_E, 3, {}, true, false},
        {&Bloco_G, 4, aPartirDe(inicioG), true, false},
        {&Bloco_H, 5, {}, true, false},
        {&Bloco_K, 6, aPartirDe(inicioK), true, false},
        {&Bloco_1, 7, {}, true, false},
    };
    m_elos[4].obrigatorio = QStringLiteral("E100");   // the month's ICMS apuration is part of every file
    for (Elo& e : m_elos) {
        BlocoSped* b = e.bloco;
        b->fonteContexto = [this] { return Bloco_0.contexto0000(); };
        b->fonteGanchos = [this](const QString& c) { return ganchos(c); };
        // Both lookups end in block 0's sets, so the 0200 and 0150 records must exist before
        // another block asks for them.
        b->existeItem = [this](const QString& c) { return Bloco_0.ExisteCOD_ITEM(c); };
        b->existeReferencia = [this](char tipo, const QString& c) { return Bloco_0.Declarado(tipo, c); };
    }
    Bloco_B.fonteUF = [this] { return Bloco_0.PegaRegistro0000().texto("UF"); };
    // A true result skips the record. Records other than C100, or a C100 with no handler assigned,
    // return false and leave abortar untouched.
    Bloco_C.pulaRegistro = [this](Registro& r, bool& abortar) {
        if (r.codigo() != QLatin1String("C100") || !ChecksBloco_C.OnCheckRegistroC100) return false;
        ChecksBloco_C.OnCheckRegistroC100(r, abortar);
        return abortar;
    };
    SetDelimitador(QStringLiteral("|"));
}

TFisSPEDFiscal::~TFisSPEDFiscal() = default;

// Keeps 0000 in step with the component's period; dates written straight into the record are
// overwritten here.
void TFisSPEDFiscal::periodoAlterado()
{
    Registro& r = Bloco_0.PegaRegistro0000();
    r["DT_INI"] = DT_INI();
    r["DT_FIN"] = DT_FIN();
}

// Returns the addresses of the handler fields, not copies, so a handler assigned later is still
// found. A new event needs a field in its struct, an entry in the table and a case with the same
// number: "D110" gives 14, which picks the D110 trio.
Ganchos TFisSPEDFiscal::ganchos(const QString& c) const
{
    const TEventsBloco_0& e0 = EventsBloco_0;
    const TEventsBloco_C& eC = EventsBloco_C;
    const TEventsBloco_D& eD = EventsBloco_D;
    const TEventsBloco_E& eE = EventsBloco_E;
    static const QHash<QString, int> indice{{"0000", 0}, {"0200", 1}, {"0206", 2}, {"0500", 3}, {"0600", 4}, {"0990", 5},
                                            {"C111", 6}, {"C120", 7}, {"C170", 8}, {"C460", 9}, {"C465", 10}, {"C470", 11},
                                            {"C510", 12}, {"D100", 13}, {"D110", 14}, {"D510", 15}, {"E990", 16}};
    switch (indice.value(c, -1)) {
    case 0: return {&e0.OnBeforeWriteRegistro0000, &e0.OnWriteRegistro0000, &e0.OnAfterWriteRegistro0000};
    case 1: return {&e0.OnBeforeWriteRegistro0200, &e0.OnWriteRegistro0200, &e0.OnAfterWriteRegistro0200};
    case 2: return {&e0.OnBeforeWriteRegistro0206, &e0.OnWriteRegistro0206, &e0.OnAfterWriteRegistro0206};
    case 3: return {&e0.OnBeforeWriteRegistro0500, &e0.OnWriteRegistro0500, &e0.OnAfterWriteRegistro0500};
    case 4: return {&e0.OnBeforeWriteRegistro0600, &e0.OnWriteRegistro0600, &e0.OnAfterWriteRegistro0600};
    case 5: return {&e0.OnBeforeWriteRegistro0990, &e0.OnWriteRegistro0990, &e0.OnAfterWriteRegistro0990};
    case 6: return {&eC.OnBeforeWriteRegistroC111, &eC.OnWriteRegistroC111, &eC.OnAfterWriteRegistroC111};
    case 7: return {&eC.OnBeforeWriteRegistroC120, &eC.OnWriteRegistroC120, &eC.OnAfterWriteRegistroC120};
    case 8: return {&eC.OnBeforeWriteRegistroC170, &eC.OnWriteRegistroC170, &eC.OnAfterWriteRegistroC170};
    // C460 has just the middle event, so the before and after places stay null.
    case 9: return {nullptr, &eC.OnWriteRegistroC460, nullptr};
    case 10: return {&eC.OnBeforeWriteRegistroC465, &eC.OnWriteRegistroC465, &eC.OnAfterWriteRegistroC465};
    case 11: return {&eC.OnBeforeWriteRegistroC470, &eC.OnWriteRegistroC470, &eC.OnAfterWriteRegistroC470};
    case 12: return {&eC.OnBeforeWriteRegistroC510, &eC.OnWriteRegistroC510, &eC.OnAfterWriteRegistroC510};
    case 13: return {&eD.OnBeforeWriteRegistroD100, &eD.OnWriteRegistroD100, &eD.OnAfterWriteRegistroD100};
    case 14: return {&eD.OnBeforeWriteRegistroD110, &eD.OnWriteRegistroD110, &eD.OnAfterWriteRegistroD110};
    case 15: return {&eD.OnBeforeWriteRegistroD510, &eD.OnWriteRegistroD510, &eD.OnAfterWriteRegistroD510};
    case 16: return {&eE.OnBeforeWriteRegistroE990, &eE.OnWriteRegistroE990, &eE.OnAfterWriteRegistroE990};
    }
    // A code missing from the table gets -1 and ends here with no hooks.
    return {};
}

} // namespace Sped
