/*
 * Turns the engine's documents, events and number voiding into print jobs or PDF files. A print
 * call collects its records, chooses the form and passes itself along as the source of settings;
 * the form then builds a definition and emits it. The PDF calls also derive a file path through
 * NomePDF and store it in m_arquivoPDF before saving. Events and voiding are read from the
 * attached engine, so motor has to find one or the call ends in an exception.
 */
#include "fiscal/nfe/danfe/DANFeRL.h"

#include "fiscal/nfe/danfe/Formatacao.h"
#include "fiscal/nfe/danfe/RelatorioDFe.h"

namespace nfe::danfe {
namespace {

// The layouts have no data members, so one static instance of each serves every call. A type
// without its own case gets the portrait form.
const TfrlDANFeRL& layoutDe(TTipoImpressao tipo)
{
    static const TfrlDANFeRLRetrato retrato;
    static const TfrlDANFeRLPaisagem paisagem;
    static const TfrlDANFeRLSimplificado simplificado;
    switch (tipo) {
    case TTipoImpressao::tiPaisagem: return paisagem;
    case TTipoImpressao::tiSimplificado: return simplificado;
    default: return retrato;
    }
}

const MotorDANFE& motor(const TFisDFeDANFeReport& c)
{
    if (!c.FisNFe()) throw std::runtime_error("Componente FisNFe não atribuído");
    return *c.FisNFe();
}

} // namespace

QString TFonte::Familia() const
{
    switch (Nome) {
    case TNomeFonte::nfCourierNew: return QStringLiteral("Courier New");
    case TNomeFonte::nfArial: return QStringLiteral("Arial");
    case TNomeFonte::nfTimesNewRoman: break;
    }
    return QStringLiteral("Times New Roman");
}

// ---- the component --------------------------------------------------------------------------

void TFisNFeDANFeRL::ImprimirDANFE(const TNFe* nfe)
{
    // The whole list goes out as one job, whereas the PDF call writes a file per document.
    const auto notas = DocumentosDaChamada(nfe);
    if (notas.empty()) return;
    layoutDe(TipoDANFE()).Imprimir(*this, notas);
}

// The file of one of the call's PDFs: the document name when set (each of several documents
// then gets its own key digits before the extension, so none replaces another), else the key
// digits and the suffix.
QString TFisNFeDANFeRL::NomePDF(const QString& digitos, const QString& sufixo, bool varios) const
{
    // A document name "nota.pdf" with digits 123 gives "nota-123.pdf" when several documents are
    // saved and plain "nota.pdf" for one. Without a name the result is the path, the digits and
    // the suffix.
    const QString nome = NomeDocumento().trimmed();
    if (nome.isEmpty()) return GetPathPDF() + digitos + sufixo;
    if (!varios) return GetPathPDF() + nome;
    const int ponto = int(nome.lastIndexOf(QLatin1Char('.')));
    return GetPathPDF() + nome.left(ponto) + QLatin1Char('-') + digitos + nome.mid(ponto);
}

void TFisNFeDANFeRL::ImprimirDANFEPDF(const TNFe* nfe)
{
    m_arquivoPDF.clear();
    QStringList arquivos;
    const auto notas = DocumentosDaChamada(nfe);
    for (const TNFe* n : notas) {
        const QString arquivo = NomePDF(SoNumeros(n->infNFe.ID), QStringLiteral("-nfe.pdf"), notas.size() > 1);
        arquivos << arquivo;
        // Updated before the save, so if that throws, the list already ends with the file being
        // written.
        m_arquivoPDF = arquivos.join(QStringLiteral("\r\n"));
        layoutDe(TipoDANFE()).SalvarPDF(*this, *n, arquivo);
    }
}

// A document passed in is paired with every event. Otherwise the engine's notes are searched by
// key digits, and an event without a match keeps a null document. The pairs point at the engine's
// own records, so those must stay in place while the pairs are in use.
std::vector<std::pair<const EventoImpresso*, const TNFe*>> TFisNFeDANFeRL::ParesEventos(const TNFe* nfe) const
{
    const MotorDANFE& m = motor(*this);
    const auto* eventos = m.Eventos();
    if (!eventos) throw EFisNFeException(QStringLiteral("Arquivo de Evento não informado!"));
    std::vector<std::pair<const EventoImpresso*, const TNFe*>> pares;
    for (const EventoImpresso& e : *eventos) {
        const TNFe* doc = nfe;
        if (!nfe && m.QuantidadeNotas() > 0) {
            for (int i = 0; i < m.QuantidadeNotas(); ++i)
                if (SoNumeros(m.Nota(i).infNFe.ID) == SoNumeros(e.chNFe)) { doc = &m.Nota(i); break; }
        }
        pares.emplace_back(&e, doc);
    }
    return pares;
}

void TFisNFeDANFeRL::ImprimirEVENTO(const TNFe* nfe)
{
    for (const auto& [evento, doc] : ParesEventos(nfe)) TfrlDANFeEventoRLRetrato::Imprimir(*this, *evento, doc);
}

void TFisNFeDANFeRL::ImprimirEVENTOPDF(const TNFe* nfe)
{
    m_arquivoPDF.clear();
    QStringList arquivos;
    const auto pares = ParesEventos(nfe);
    for (const auto& [evento, doc] : pares) {
        const QString arquivo = NomePDF(SoNumeros(evento->Id), QStringLiteral("-procEventoNFe.pdf"), pares.size() > 1);
        arquivos << arquivo;
        m_arquivoPDF = arquivos.join(QStringLiteral("\r\n"));
        TfrlDANFeEventoRLRetrato::SalvarPDF(*this, *evento, doc, arquivo);
    }
}

void TFisNFeDANFeRL::ImprimirINUTILIZACAO(const TNFe* nfe)
{
    const InutilizacaoImpressa* inut = motor(*this).Inutilizacao();
    if (!inut) throw EFisNFeException(QStringLiteral("Objeto de inutilização não atribuído."));
    TfrmNFeDAInutRLRetrato::Imprimir(*this, *inut, nfe);
}

void TFisNFeDANFeRL::ImprimirINUTILIZACAOPDF(const TNFe* nfe)
{
    const InutilizacaoImpressa* inut = motor(*this).Inutilizacao();
    if (!inut) throw EFisNFeException(QStringLiteral("Objeto de inutilização não atribuído."));
    // One voiding means one file, so a document name is used as it stands, without digits.
    const QString arquivo = NomePDF(SoNumeros(inut->Id), QStringLiteral("-procInutNFe.pdf"), false);
    m_arquivoPDF = arquivo;
    TfrmNFeDAInutRLRetrato::SalvarPDF(*this, *inut, nfe, arquivo);
}

// ---- the forms base -------------------------------------------------------------------------

QString TfrlDANFeRL::TituloPDF(const QString& prefixo, const TNFe& nfe)
{
    return prefixo + QStringLiteral(" - Nota fiscal nº ") + FormatarMascara(double(nfe.ide.nNF), QStringLiteral("000,000,000"));
}

QString TfrlDANFeRL::PalavrasChavePDF(const TNFe& nfe, bool comValor)
{
    QString k = QStringLiteral("Número:") + FormatarMascara(double(nfe.ide.nNF), QStringLiteral("000,000,000"))
                + QStringLiteral("; Data de emissão: ") + FormatarData(nfe.ide.dEmi) + QStringLiteral("; Destinatário: ")
                + nfe.dest.xNome + QStringLiteral("; CNPJ: ") + nfe.dest.CNPJCPF;
    if (comValor) k += QStringLiteral("; Valor total: ") + FormatarValor(nfe.total.ICMSTot.vNF);
    return k;
}

Relatorio::Documento TfrlDANFeRL::Imprimir(TFisNFeDANFeRL& c, const std::vector<const TNFe*>& notas) const
{
    std::vector<Relatorio::Definicao> defs;
    for (const TNFe* n : notas) defs.push_back(Monta(c, *n, false));
    if (defs.empty()) return {};
    return Emitir(defs, c, QString(), QStringLiteral("DANFe"));
}

Relatorio::Documento TfrlDANFeRL::SalvarPDF(TFisNFeDANFeRL& c, const TNFe& nfe, const QString& arquivo) const
{
    // The PDF goes to the path AjustarFiltroPDF returns. The title set below replaces the key
    // digits that the portrait and landscape Monta put there.
    const QString local = TDFeRelatorio::AjustarFiltroPDF(c, arquivo);
    Relatorio::Definicao def = Monta(c, nfe, true);
    def.titulo = TituloPDF(QStringLiteral("DANFE"), nfe);
    def.palavrasChave = PalavrasChavePDF(nfe, true);
    return Emitir({def}, c, local);
}

} // namespace nfe::danfe
