/*
 * Adapts the engine's documents, events and voiding to the records the printouts read, and
 * forwards the engine's print calls to the printing component. Construction registers the object
 * on both sides and destruction withdraws it, so the engine and the component must both outlive
 * it. Events and voiding are copied into members afresh at each request, so a later change in the
 * engine shows only after asking again.
 */
#include "fiscal/nfe/danfe/MotorFisNFe.h"

#include "fiscal/nfe/lista/NotasFiscais.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "platform/core/Texto.h"

namespace nfe::danfe {

MotorFisNFe::MotorFisNFe(nfe::TFisNFe& motor, danfe::TFisDFeDANFeReport& impressao) : m_motor(motor), m_impressao(impressao)
{
    m_motor.SetDANFE(this);
    m_impressao.SetFisNFe(this);
}

MotorFisNFe::~MotorFisNFe()
{
    // Each side is cleared only while it still points here, so a link made to another object in
    // the meantime survives.
    if (m_motor.DANFE() == this) m_motor.SetDANFE(nullptr);
    if (m_impressao.FisNFe() == this) m_impressao.SetFisNFe(nullptr);
}

int MotorFisNFe::QuantidadeNotas() const { return m_motor.NotasFiscais.Count(); }

const TNFe& MotorFisNFe::Nota(int indice) const { return m_motor.NotasFiscais.GetItem(indice).NFe; }

// The returned pointer leads to a member that the next call empties and refills, so references to
// single events must not be kept across calls. It is never null here: an engine without events
// gives an empty list.
const std::vector<EventoImpresso>* MotorFisNFe::Eventos() const
{
    m_eventos.clear();
    for (const TInfEventoCollectionItem& item : m_motor.EventoNFe.Evento) {
        const TInfEvento& inf = item.InfEvento;
        const TDetEvento& det = inf.detEvento;
        const TRetInfEvento& ret = item.RetInfEvento;
        EventoImpresso e;
        e.Id = inf.Id;
        e.chNFe = inf.chNFe;
        // The type is kept as text because GetDescEvento compares it with text codes.
        e.tpEvento = inf.GetTipoEventoTexto();
        e.tpAmb = inf.tpAmb;
        e.cOrgao = inf.cOrgao;
        e.dhEvento = inf.dhEvento;
        e.nSeqEvento = inf.nSeqEvento;
        e.verEvento = inf.verEvento;
        e.xCorrecao = det.xCorrecao;
        e.xCondUso = det.xCondUso();
        e.xJust = det.xJust;
        e.chNFeRef = det.chNFeRef;
        e.destCNPJCPF = det.dest.CNPJCPF;
        e.destvNF = det.dest.vNF;
        e.destvICMS = det.dest.vICMS;
        e.destvST = det.dest.vST;
        e.retTpAmb = ret.tpAmb;
        e.cStat = ret.cStat;
        e.xMotivo = ret.xMotivo;
        e.nProt = ret.nProt;
        e.dhRegEvento = ret.dhRegEvento;
        m_eventos.push_back(std::move(e));
    }
    return &m_eventos;
}

// Refills one shared record, so a second call overwrites what the first returned. For most fields
// the request wins and the answer fills in where the request is empty or zero: a request with
// Serie 0 takes the answer's Serie.
const InutilizacaoImpressa* MotorFisNFe::Inutilizacao() const
{
    const TinutNFe& i = m_motor.InutNFe;
    const TRetInutNFe& r = i.RetInutNFe;
    m_inutilizacao.Id = i.ID.isEmpty() ? r.Id : i.ID;
    // The environment comes from the request alone, without the fallback used around it.
    m_inutilizacao.tpAmb = i.tpAmb;
    m_inutilizacao.cUF = i.cUF ? i.cUF : r.cUF;
    m_inutilizacao.ano = i.ano ? i.ano : r.ano;
    m_inutilizacao.modelo = i.Modelo ? i.Modelo : r.Modelo;
    m_inutilizacao.serie = i.Serie ? i.Serie : r.Serie;
    m_inutilizacao.nNFIni = i.nNFIni ? i.nNFIni : r.nNFIni;
    m_inutilizacao.nNFFin = i.nNFFin ? i.nNFFin : r.nNFFin;
    // Status, reason, protocol and receipt time are taken from the answer alone.
    m_inutilizacao.cStat = r.cStat;
    m_inutilizacao.xMotivo = r.xMotivo;
    m_inutilizacao.nProt = r.nProt;
    m_inutilizacao.xJust = i.Justificativa.isEmpty() ? r.xJust : i.Justificativa;
    m_inutilizacao.dhRecbto = r.dhRecbto;
    return &m_inutilizacao;
}

QString MotorFisNFe::PegaURLConsultaNFCe(int cUF, TTipoAmbiente tpAmb, double versao) const
{
    return m_motor.PegaURLConsultaNFCe(cUF, tpAmb, versao);
}

QString MotorFisNFe::MontaURLQRCode(const TNFe& nfe) const
{
    // A foreign identification takes precedence over the CNPJ or CPF; if both are blank, an empty
    // recipient is passed.
    const QString dest = !nfe.dest.idEstrangeiro.isEmpty() ? nfe.dest.idEstrangeiro : nfe.dest.CNPJCPF.trimmed();
    return m_motor.MontaURLQRCode(nfe.ide.cUF, nfe.ide.tpAmb, nfe.infNFe.GetVersao(), nfe.signature.DigestValue,
                                  nfe.total.ICMSTot.vICMS, nfe.total.ICMSTot.vNF, nfe.ide.dEmi, dest, SoNumeros(nfe.infNFe.ID));
}

QString MotorFisNFe::MontaDadosContingencia(const TNFe& nfe) const { return m_motor.MontaDadosContingencia(nfe); }

TTipoImpressao MotorFisNFe::TipoDANFE() const { return m_impressao.TipoDANFE(); }

// A null note is handed on as null, not dereferenced, and the component decides what to print.
void MotorFisNFe::ImprimirDANFE(NotaFiscal* nota) { m_impressao.ImprimirDANFE(nota ? &nota->NFe : nullptr); }

QString MotorFisNFe::ImprimirDANFEPDF(NotaFiscal* nota)
{
    // Print first, then ask for the name: the caller gets whatever path the component holds after
    // this run.
    m_impressao.ImprimirDANFEPDF(nota ? &nota->NFe : nullptr);
    return m_impressao.ArquivoPDF();
}

void MotorFisNFe::ImprimirEVENTO() { m_impressao.ImprimirEVENTO(); }

void MotorFisNFe::ImprimirINUTILIZACAO() { m_impressao.ImprimirINUTILIZACAO(); }

} // namespace nfe::danfe
