/*
 * Works out where a printed document's PDF goes, formats its figures, and builds the small texts
 * that layouts place on the page. The two setters feed each other's fields, so a full path given
 * to either one fills both folder and name, and GetPathPDF later turns the stored folder into the
 * final one. Report and engine hold plain pointers to each other, and the setter and both
 * destructors keep these in step. The print entry points here only raise an error, apart from the
 * cancelled one, which runs the normal print under a flag. Derived components override those they
 * support.
 */
#include "fiscal/nfe/danfe/DFeReport.h"

#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/SituacaoTributaria.h"
#include "fiscal/nfe/danfe/Formatacao.h"
#include "platform/core/Espera.h"
#include "platform/windows/Caminhos.h"

#include <QFileInfo>
#include <cmath>

namespace nfe::danfe {
namespace {

// An empty folder stays empty, so "not set" never turns into a lone backslash, which would mean
// the root of the drive.
QString comBarra(const QString& pasta)
{
    if (pasta.isEmpty() || pasta.endsWith(QLatin1Char('\\')) || pasta.endsWith(QLatin1Char('/'))) return pasta;
    return pasta + QLatin1Char('\\');
}

// Splits "folder\name.ext" (either slash) into folder (without the last slash) and name.
std::pair<QString, QString> separa(const QString& caminho)
{
    // lastIndexOf gives -1 when a slash is absent, so the larger index is the last separator of
    // either kind, and -1 means a bare name.
    const int i = int(qMax(caminho.lastIndexOf(QLatin1Char('\\')), caminho.lastIndexOf(QLatin1Char('/'))));
    if (i < 0) return {QString(), caminho};
    return {caminho.left(i), caminho.mid(i + 1)};
}

} // namespace

TFisDFeReport::TFisDFeReport() : Sistema(QStringLiteral("Balcora - Corvane Software")) {}

QString TFisDFeReport::PastaPrograma() { return Caminhos::pastaPrograma(); }

QString TFisDFeReport::CaminhoLocal(const QString& nome) { return Caminhos::mapeia(nome); }

// The value may carry a folder: "D:\out\nota1" stores "D:\out\" as the PDF folder and "nota1.pdf"
// as the name. A value ending in a slash changes the folder only, and a blank one changes nothing.
// A name that already has a suffix keeps it.
void TFisDFeReport::SetNomeDocumento(const QString& valor)
{
    if (valor == m_nomeDocumento) return;
    QString v = valor.trimmed();
    if (v.isEmpty()) return;
    auto [pasta, nome] = separa(v);
    if (!pasta.isEmpty()) m_pathPDF = comBarra(pasta);
    if (!nome.isEmpty() && QFileInfo(nome).suffix().isEmpty()) nome += QStringLiteral(".pdf");
    if (!nome.isEmpty()) m_nomeDocumento = nome;
}

void TFisDFeReport::SetPathPDF(const QString& valor)
{
    if (valor == m_pathPDF) return;
    QString v = valor.trimmed();
    if (v.isEmpty()) return;
    auto [pasta, nome] = separa(v);
    // A suffix on the last part marks it as a file name: "D:\out\nota.pdf" is split into name and
    // folder, while a bare "nota.pdf" sets the name and leaves the folder alone. A closing slash
    // makes the last part empty, so the whole value is then taken as the folder.
    if (!QFileInfo(nome).suffix().isEmpty()) {
        SetNomeDocumento(nome);
        v = pasta;
    }
    if (!v.isEmpty()) m_pathPDF = comBarra(v);
}

QString TFisDFeReport::GetPathPDF() const
{
    QString p = m_pathPDF.trimmed();
    if (p.isEmpty()) p = comBarra(PastaPrograma()) + QStringLiteral("pdf\\");
    // The subfolders are worked out on each call and not written back to m_pathPDF; storing them
    // would nest them deeper every time.
    if (UsaSeparadorPathPDF) p = comBarra(SeparadoresPathPDF(p));
    return p;
}

QString TFisDFeReport::FormatarQuantidade(double valor, bool forcarDecimais) const
{
    const double inteiro = std::trunc(valor);
    // Without forcarDecimais, 12.5 goes through the mask but 12 comes out as "12".
    if ((valor - inteiro) > 0 || forcarDecimais) {
        const QString mascara = CasasDecimais.Formato == TDetFormato::tdetMascara ? CasasDecimais.MaskqCom
                                                                                  : MascaraCasas(CasasDecimais.qCom());
        return FormatarMascara(valor, mascara);
    }
    // whole numbers (and negative ones) in their shortest form
    return QString::number(valor, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString TFisDFeReport::FormatarValorUnitario(double valor) const
{
    const QString mascara = CasasDecimais.Formato == TDetFormato::tdetMascara ? CasasDecimais.MaskvUnCom
                                                                              : MascaraCasas(CasasDecimais.vUnCom());
    return FormatarMascara(valor, mascara);
}

// ---- TFisDFeDANFeReport ----------------------------------------------------------------------

MotorDANFE::~MotorDANFE()
{
    // Either side may be destroyed first. Clearing the report's pointer here keeps its destructor
    // from reaching into a dead engine.
    if (m_danfeLigado && m_danfeLigado->m_fisNFe == this) m_danfeLigado->m_fisNFe = nullptr;
}

TFisDFeDANFeReport::~TFisDFeDANFeReport()
{
    // the engine is alive here: one that went first has already cleared m_fisNFe
    if (!m_fisNFe) return;
    if (m_fisNFe->m_danfeLigado == this) m_fisNFe->m_danfeLigado = nullptr;
    if (m_fisNFe->DANFE() == this) m_fisNFe->SetDANFE(nullptr);
}

// The engine records its report in two places, m_danfeLigado and DANFE(), and both are released on
// the old engine before the new one is linked. Null just unlinks.
void TFisDFeDANFeReport::SetFisNFe(MotorDANFE* motor)
{
    if (motor == m_fisNFe) return;
    MotorDANFE* antigo = m_fisNFe;
    // Set before any SetDANFE call, so that a call back into this method with the same engine
    // would return at the first test.
    m_fisNFe = motor;
    if (antigo) {
        if (antigo->m_danfeLigado == this) antigo->m_danfeLigado = nullptr;
        if (antigo->DANFE() == this) antigo->SetDANFE(nullptr);
    }
    if (motor) {
        // an engine has one DANFE: the one it had lets go of it
        TFisDFeDANFeReport* anterior = motor->m_danfeLigado;
        if (anterior && anterior != this && anterior->m_fisNFe == motor) anterior->m_fisNFe = nullptr;
        motor->m_danfeLigado = this;
        if (motor->DANFE() != this) motor->SetDANFE(this);
    }
}

// NomeClasse is virtual, so the message names the derived component that lacks the operation.
void TFisDFeDANFeReport::NaoImplementado(const char* operacao) const
{
    throw EFisNFeException(QString::fromLatin1(operacao) + QStringLiteral(" não implementado em: ") + NomeClasse());
}

void TFisDFeDANFeReport::ImprimirDANFE(const TNFe*) { NaoImplementado("ImprimirDANFE"); }
void TFisDFeDANFeReport::ImprimirDANFEResumido(const TNFe*) { NaoImplementado("ImprimirDANFEResumido"); }
void TFisDFeDANFeReport::ImprimirDANFEPDF(const TNFe*) { NaoImplementado("ImprimirDANFEPDF"); }
void TFisDFeDANFeReport::ImprimirDANFEResumidoPDF(const TNFe*) { NaoImplementado("ImprimirDANFEResumidoPDF"); }
void TFisDFeDANFeReport::ImprimirEVENTO(const TNFe*) { NaoImplementado("ImprimirEVENTO"); }
void TFisDFeDANFeReport::ImprimirEVENTOPDF(const TNFe*) { NaoImplementado("ImprimirEVENTOPDF"); }
void TFisDFeDANFeReport::ImprimirINUTILIZACAO(const TNFe*) { NaoImplementado("ImprimirINUTILIZACAO"); }
void TFisDFeDANFeReport::ImprimirINUTILIZACAOPDF(const TNFe*) { NaoImplementado("ImprimirINUTILIZACAOPDF"); }

void TFisDFeDANFeReport::ImprimirDANFECancelado(const TNFe* nfe)
{
    // Cancelada ends up false whatever it was before the call.
    SinalizaDurante cancelada(Cancelada, true, false);
    ImprimirDANFE(nfe);
}

// The reference points to the caller's document or into the engine's list, so it must not outlive
// either.
const TNFe& TFisDFeDANFeReport::DocumentoOuPrimeiro(const TNFe* nfe) const
{
    if (nfe) return *nfe;
    if (!m_fisNFe) throw std::runtime_error("Componente FisNFe não atribuído");
    if (m_fisNFe->QuantidadeNotas() == 0) throw EFisNFeException(QStringLiteral("Nenhuma NF-e carregada para imprimir."));
    return m_fisNFe->Nota(0);
}

// Unlike DocumentoOuPrimeiro, an engine with no documents gives an empty vector here, not an
// exception. The pointers are not owned.
std::vector<const TNFe*> TFisDFeDANFeReport::DocumentosDaChamada(const TNFe* nfe) const
{
    if (nfe) return {nfe};
    if (!m_fisNFe) throw std::runtime_error("Componente FisNFe não atribuído");
    std::vector<const TNFe*> r;
    for (int i = 0; i < m_fisNFe->QuantidadeNotas(); ++i) r.push_back(&m_fisNFe->Nota(i));
    return r;
}

QString TFisDFeDANFeReport::SeparadoresPathPDF(const QString& pasta) const
{
    // the engine's folder builder, for the first listed document
    if (!m_fisNFe || m_fisNFe->QuantidadeNotas() == 0) return pasta;
    const TNFe& nfe = m_fisNFe->Nota(0);
    QString literal;
    if (m_fisNFe->AdicionarLiteral()) {
        // 55 is the NF-e model and 65 the NFC-e; 0 means the document states none, so the engine's
        // configured name is used. Any other model leaves the literal empty.
        if (nfe.ide.modelo == 55) literal = QStringLiteral("NFe");
        else if (nfe.ide.modelo == 65) literal = QStringLiteral("NFCe");
        else if (nfe.ide.modelo == 0) literal = m_fisNFe->NomeModeloConfigurado();
    }
    const TDateTime data = m_fisNFe->EmissaoPathNFe() ? nfe.ide.dEmi : DataHoraDeQDateTime(Espera::agora());
    return m_fisNFe->GetPath(pasta, literal, nfe.Emit.CNPJCPF, nfe.Emit.IE, data, literal);
}

QString TFisDFeDANFeReport::SeparadorDetalhes() const
{
    return QuebraLinhaEmDetalhamentos ? QStringLiteral("\r\n") : QStringLiteral(" - ");
}

QString TFisDFeDANFeReport::TextoCodigoProduto(const QString& cEAN, const QString& cProd) const
{
    const QString ean = cEAN.trimmed();
    // "SEM GTIN" is the standard filler for a product without a barcode, so the product's own code
    // is printed instead.
    if (ImprimeCodigoEan && !ean.isEmpty() && ean != QLatin1String("SEM GTIN")) return ean;
    return cProd.trimmed();
}

QString TFisDFeDANFeReport::TextoNomeEmitente(const QString& xNome, const QString& xFant) const
{
    return (ImprimeNomeFantasia && !xFant.isEmpty()) ? xFant : xNome;
}

QString TFisDFeDANFeReport::TextoUnidades(const QString& uCom, const QString& uTrib) const
{
    QString r = uCom.trimmed();
    if (!uTrib.trimmed().isEmpty()) r += QStringLiteral("\r\n") + uTrib.trimmed();
    return r;
}

QString TFisDFeDANFeReport::TextoQuantidades(double qCom, double qTrib) const
{
    // Decimals are forced so that whole quantities follow the mask too.
    QString r = FormatarQuantidade(qCom, true);
    if (qTrib > 0) r += QStringLiteral("\r\n") + FormatarQuantidade(qTrib, true);
    return r;
}

QString TFisDFeDANFeReport::TextoValoresUnitarios(double vUnCom, double vUnTrib) const
{
    QString r = FormatarValorUnitario(vUnCom);
    if (vUnTrib > 0) r += QStringLiteral("\r\n") + FormatarValorUnitario(vUnTrib);
    return r;
}

QString TFisDFeDANFeReport::TextoInfAdFisco(const TNFe& nfe) const
{
    const QString fisco = nfe.infAdic.infAdFisco.simplified();
    if (fisco.isEmpty()) return {};
    if (nfe.infAdic.infCpl.isEmpty()) return fisco;
    // The closing separator is added only when complementary text exists to follow it.
    return fisco.endsWith(QLatin1Char(';')) ? fisco : fisco + QStringLiteral("; ");
}

QString TFisDFeDANFeReport::TextoDocumentoDestinatario(const QString& numero) const
{
    if (numero.isEmpty()) return {};
    // Length alone picks the label, so the number must come without punctuation: a CPF with its
    // dots and dash is also 14 characters long.
    return (numero.size() == 14 ? QStringLiteral(" CNPJ: ") : QStringLiteral(" CPF: ")) + FormatarCNPJouCPF(numero);
}

// The result starts with the separator so it can be appended straight to the description: with
// line breaks off, "Lote 1;Val 2" becomes " - Lote 1 - Val 2". The item index counts from zero.
QString TFisDFeDANFeReport::TextoInfAdProd(const TNFe& nfe, int item) const
{
    if (ExibeInforAdicProduto != TinfAdcProd::infDescricao || item < 0 || item >= nfe.det.Count()) return {};
    QString t = nfe.det[item].infAdProd.trimmed();
    t.replace(QLatin1Char(';'), SeparadorDetalhes());
    return t.isEmpty() ? t : SeparadorDetalhes() + t;
}

QString TFisDFeDANFeReport::TextoDescricaoProduto(const TNFe& nfe, int item) const
{
    if (item < 0 || item >= nfe.det.Count()) return {};
    return nfe.det[item].Prod.xProd + TextoInfAdProd(nfe, item);
}

// The complementary texts as running text: the line breaks and indentation of the XML they came
// from are not the issuer's (its line breaks are the ";" separators).
QString TFisDFeDANFeReport::TextoInfCpl(const TNFe& nfe) const { return nfe.infAdic.infCpl.simplified(); }

namespace {
// Two notes give "A: 1;B: 2; ", whose ending lets another text follow directly; no notes give an
// empty text.
QString juntaObs(const TobsContCollection& obs)
{
    QStringList partes;
    for (const auto& o : obs) partes << o.xCampo + QStringLiteral(": ") + o.xTexto;
    return partes.isEmpty() ? QString() : partes.join(QLatin1Char(';')) + QStringLiteral("; ");
}
} // namespace

QString TFisDFeDANFeReport::TextoObsCont(const TNFe& nfe) const
{
    return ImprimeInfContr ? juntaObs(nfe.infAdic.obsCont) : QString();
}

// ImprimeInfContr has no effect on these notes.
QString TFisDFeDANFeReport::TextoObsFisco(const TNFe& nfe) const { return juntaObs(nfe.infAdic.obsFisco); }

QString TFisDFeDANFeReport::TextoProcessosReferenciados(const TNFe& nfe) const
{
    QStringList partes;
    for (const auto& p : nfe.infAdic.procRef)
        partes << QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: ") + p.nProc + QStringLiteral(" - ORIGEM: ")
                      + OrigemProcessoParaTexto(p.indProc);
    return partes.isEmpty() ? QString() : partes.join(QLatin1Char(';')) + QStringLiteral("; ");
}

QString TFisDFeDANFeReport::TextoValorTotalItem(Currency vProd, Currency vDesc) const
{
    // With vProd 100 and vDesc 10, the net setting prints 90 and the other prints 100.
    return FormatarValor(ImprimeTotalLiquido ? vProd - vDesc : vProd);
}

QString TFisDFeDANFeReport::TextoSituacaoTributaria(bool regimeNormal, TCSOSN csosn, TCSTICMS cst) const
{
    return regimeNormal ? CSTICMSParaTexto(cst) : CSOSNParaTexto(csosn);
}

QString TFisDFeDANFeReport::TextoTributosItem(Currency vTotTrib) const
{
    // When the setting is off, a default Currency is formatted, not an empty text returned.
    return FormatarValor(ExibeTotalTributosItem ? vTotTrib : Currency());
}

} // namespace nfe::danfe
