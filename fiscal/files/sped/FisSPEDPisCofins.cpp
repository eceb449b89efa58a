/*
 * Builds the monthly EFD-Contribuições file by linking its blocks in a fixed chain and letting
 * them look up what block 0 declares. The constructor fills m_elos, whose positions are the
 * indexes that the GravaBloco_ methods pass to gravaElo. Two callbacks set on the linked blocks
 * give them the context of record 0000 and the declared items and participants. A change of period
 * is copied into record 0000, and gravaTudo goes through block 0, then the blocks with data, then
 * block 9.
 */
#include "fiscal/files/sped/FisSPEDPisCofins.h"

#include "fiscal/files/sped/FisEPCLayout.h"

namespace Sped::EPC {

using FisEPC::LayoutContribuicoes;

TBloco_0::TBloco_0() : BlocoSped(LayoutContribuicoes('0'), QStringLiteral("0001"), QStringLiteral("0990"))
{
    // The qualified name says openly that this class's own version runs, as a virtual call in a
    // constructor never reaches a derived override.
    TBloco_0::CriaRegistros();
}

void TBloco_0::CriaRegistros()
{
    BlocoSped::CriaRegistros();
    SetIND_MOV(0);
    // No real total reaches size_t(-1), so the next Declarado rebuilds its sets instead of reusing
    // those of the previous records.
    m_registrosLidos = size_t(-1);
    m_0000 = std::make_unique<Registro>(*layout().def(QStringLiteral("0000")), nullptr, layout());
}

void TBloco_0::LiberaRegistros()
{
    BlocoSped::LiberaRegistros();
    m_0000.reset();
}

Contexto TBloco_0::contexto0000() const
{
    Contexto c;
    // After LiberaRegistros there is no 0000, and the caller gets a default context.
    if (!m_0000) return c;
    Registro& r = *m_0000;
    c.registro0000 = m_0000.get();
    c.registro0110 = &const_cast<TBloco_0*>(this)->PegaRegistro0110();
    const Valor& ver = r.valor(r.def().slot(std::string_view("COD_VER")));
    if (const QString* s = std::get_if<QString>(&ver)) {
        // indexOf returns the first match: "002" gives 1 and "003" gives 3, since the repeated
        // entry still takes up a position. A text that is not listed gives -1.
        static const QStringList codigos{"001", "002", "002", "003", "004", "005", "006"};
        c.codVer = int(codigos.indexOf(*s));
    } else {
        c.codVer = int(r.inteiro("COD_VER"));
    }
    c.uf = r.texto("UF");
    return c;
}

void TBloco_0::antesDaAbertura() { escreveLinhaUnica(QStringLiteral("0000"), *m_0000); }

bool TBloco_0::ExisteUNID(const QString& unid)
{
    // A unit declared under an earlier establishment does not count here, and the comparison is
    // exact, without trimming.
    Registro* est = Ultimo(QStringLiteral("0140"));
    if (!est) return false;
    for (const auto& r : est->lista(QStringLiteral("0190")))
        if (r->texto("UNID") == unid) return true;
    return false;
}

// Answers from two sets of trimmed codes instead of walking the lists on each call. A tipo other
// than 'I' searches the participants.
bool TBloco_0::Declarado(char tipo, const QString& codigo)
{
    const ListaRegistros& estabelecimentos = Abertura().lista(QStringLiteral("0140"));
    // The total shows that records were added: 2 establishments with 3 participants and 10 items
    // give 15, and one more item gives 16 and a rebuild.
    size_t total = estabelecimentos.size();
    for (const auto& e : estabelecimentos) total += e->lista(QStringLiteral("0150")).size() + e->lista(QStringLiteral("0200")).size();
    if (total != m_registrosLidos) {
        m_itens.clear();
        m_participantes.clear();
        for (const auto& e : estabelecimentos) {
            for (const auto& r : e->lista(QStringLiteral("0200"))) m_itens.insert(r->texto("COD_ITEM").trimmed());
            for (const auto& r : e->lista(QStringLiteral("0150"))) m_participantes.insert(r->texto("COD_PART").trimmed());
        }
        m_registrosLidos = total;
    }
    return (tipo == 'I' ? m_itens : m_participantes).contains(codigo.trimmed());
}

TBlocoEPC::TBlocoEPC(char bloco)
    : BlocoSped(LayoutContribuicoes(bloco), QLatin1Char(bloco) + QStringLiteral("001"), QLatin1Char(bloco) + QStringLiteral("990"))
{
}

// The pointer refers to a member of this block and is valid as long as the block. A non-null
// pointer may still lead to an empty function, while nullptr means the record has no such hook.
const TWriteRegistroNulosEvent* TBloco_C::ganchoNulos(const QString& codigo) const
{
    if (codigo == QLatin1String("C481")) return &OnBeforeWriteRegistroC481;
    if (codigo == QLatin1String("C485")) return &OnBeforeWriteRegistroC485;
    if (codigo == QLatin1String("C491")) return &OnBeforeWriteRegistroC491;
    if (codigo == QLatin1String("C495")) return &OnBeforeWriteRegistroC495;
    return nullptr;
}

TFisSPEDPisCofins::TFisSPEDPisCofins()
    : Bloco_A('A'), Bloco_D('D'), Bloco_F('F'), Bloco_I('I'), Bloco_M('M'), Bloco_P('P'), Bloco_1('1')
{
    const QDate inicioI(2013, 7, 1);
    // Positions matter: GravaBloco_C passes 2 and GravaBloco_1 passes 8, so a link inserted in the
    // middle shifts the indexes used in the header.
    m_elos = {
        {&Bloco_0, -1, {}, true, false},
        {&Bloco_A, 0, {}, true, true},
        {&Bloco_C, 1, {}, true, true},
        {&Bloco_D, 2, {}, true, false},
        {&Bloco_F, 3, {}, true, false},
        // Block I is part of every file from 07/2013 (without data it still has I001 and I990).
        {&Bloco_I, 4, [this, inicioI] { return DT_INI() >= inicioI; }, true, false},
        {&Bloco_M, 5, {}, true, false},
        // Block P only when block 0 declared a gross-revenue breakdown (0145), or without data.
        {&Bloco_P, 6, [this] { return Bloco_0.Contador(QStringLiteral("0145")) > 0 || Bloco_P.IND_MOV() == 1; }, false, false},
        {&Bloco_1, 7, {}, true, false},
    };
    for (Elo& e : m_elos) {
        // The callbacks and links hold addresses of this object and its members, so they must not
        // outlive it or follow a copy.
        e.bloco->fonteContexto = [this] { return Bloco_0.contexto0000(); };
        e.bloco->existeReferencia = [this](char tipo, const QString& c) { return Bloco_0.Declarado(tipo, c); };
    }
    aposLimpar();
    SetDelimitador(QStringLiteral("|"));
}

TFisSPEDPisCofins::~TFisSPEDPisCofins() = default;

void TFisSPEDPisCofins::periodoAlterado()
{
    // Record 0000 must exist when the period is set, as both dates are stored straight into it.
    Registro& r = Bloco_0.PegaRegistro0000();
    r["DT_INI"] = DT_INI();
    r["DT_FIN"] = DT_FIN();
}

void TFisSPEDPisCofins::checagensIniciais()
{
    // The workstation's date, as the file is made on the day it is delivered.
    const QDate hoje = QDate::currentDate();
    // A period that ends today passes.
    if (DT_FIN() > hoje)
        reporta(QStringLiteral("CHECAGEM INICIAL: A data final \"%1\" não pode ser superior a data atual \"%2\"!")
                    .arg(DT_FIN().toString(QStringLiteral("dd/MM/yyyy")), hoje.toString(QStringLiteral("dd/MM/yyyy"))));
}

void TFisSPEDPisCofins::aposLimpar()
{
    // Block 0 is left out because its CriaRegistros sets IND_MOV to 0. These blocks start at 1,
    // and gravaTudo passes over them, except block I, until they are set to 0.
    for (BlocoSped* b : {static_cast<BlocoSped*>(&Bloco_A), static_cast<BlocoSped*>(&Bloco_C), static_cast<BlocoSped*>(&Bloco_D),
                         static_cast<BlocoSped*>(&Bloco_F), static_cast<BlocoSped*>(&Bloco_I), static_cast<BlocoSped*>(&Bloco_M),
                         static_cast<BlocoSped*>(&Bloco_P), static_cast<BlocoSped*>(&Bloco_1)})
        b->SetIND_MOV(1);
}

void TFisSPEDPisCofins::gravaTudo()
{
    GravaBloco_0();
    for (int i = 1; i < int(m_elos.size()); ++i)
        if (m_elos[size_t(i)].bloco->IND_MOV() == 0 || m_elos[size_t(i)].bloco == &Bloco_I) gravaElo(i, true);
    GravaBloco_9();
}

} // namespace Sped::EPC
