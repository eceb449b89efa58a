/*
 * Implements the NF-e and NFC-e engine on top of the shared base: sending documents and events,
 * queries, distribution, the QR code address and the contingency digits. Sending checks the batch,
 * signs, validates, transmits and then prints the confirmed documents. Events are first completed
 * from the loaded documents, or from a protocol query, and then transmitted together. Service
 * addresses and versions come from the base class table, looked up by model, authority and
 * environment. The engine and its report object hold pointers to each other, which SetDANFE keeps
 * in step.
 */
#include "fiscal/nfe/ws/FisNFe.h"

#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/document/Excecao.h"
#include "fiscal/nfe/document/Gerador.h"
#include "platform/security/Hash.h"

namespace nfe {

// The factory makes the base class hold NF-e settings. The web services object is created in the
// body because it is handed the document and event lists, which must exist by then.
TFisNFe::TFisNFe()
    : TFisDFe([](TConfiguracoesDono* d) { return std::make_unique<TConfiguracoesNFe>(d); }), NotasFiscais(*this)
{
    m_ws = std::make_unique<TWebServices>(this, NotasFiscais, EventoNFe);
}

// Unlinks the report so that it does not keep a pointer to a destroyed engine.
TFisNFe::~TFisNFe() { SetDANFE(nullptr); }

// The opposite case: a report destroyed first clears the engine's pointer to it.
TFisDFeDANFeReport::~TFisDFeDANFeReport()
{
    if (m_fisNFe)
        m_fisNFe->SetDANFE(nullptr);
}

// Keeps the link one to one and consistent on both sides, without taking ownership of the report.
// If report R is linked to engine A and is given to engine B, then A loses R before B takes it.
void TFisNFe::SetDANFE(TFisDFeDANFeReport* danfe)
{
    if (danfe == m_danfe)
        return;
    if (m_danfe && m_danfe->m_fisNFe == this)
        m_danfe->m_fisNFe = nullptr;
    m_danfe = danfe;
    if (danfe) {
        // The former engine is reached through the report's old pointer, so it must be detached
        // before that pointer is overwritten.
        if (danfe->m_fisNFe && danfe->m_fisNFe != this)
            danfe->m_fisNFe->SetDANFE(nullptr);
        danfe->m_fisNFe = this;
    }
}

// GerarErro may return when a log handler deals with the error, so the else branch is what keeps
// the null report from being called.
void TFisNFe::ImprimeEvento()
{
    if (!m_danfe)
        GerarErro(QStringLiteral("Componente DANFE não associado."));
    else
        m_danfe->ImprimirEVENTO();
}

void TFisNFe::ImprimeInutilizacao()
{
    if (!m_danfe)
        GerarErro(QStringLiteral("Componente DANFE não associado."));
    else
        m_danfe->ImprimirINUTILIZACAO();
}

void TFisNFe::SetStatus(int codigo)
{
    if (codigo == m_status)
        return;
    // The new value is stored before the handler runs, so a handler reading the status sees the
    // current one.
    m_status = codigo;
    if (OnStatusChange)
        OnStatusChange();
}

void TFisNFe::EnviarEmail(const QString& para, const QString& assunto, const QStringList& mensagem, const QStringList& copias,
                          const QStringList& anexos, const QByteArray& anexoStream, const QString& nomeAnexo,
                          const QStringList& responderPara)
{
    // Status 9 lasts for the duration of the send and is put back to 0 on both exits; without the
    // catch, a failed send would leave the engine showing 9.
    SetStatus(9);
    try {
        TFisDFe::EnviarEmail(para, assunto, mensagem, copias, anexos, anexoStream, nomeAnexo, responderPara);
    } catch (...) {
        SetStatus(0);
        throw;
    }
    SetStatus(0);
}

QString TFisNFe::PrefixoModelo() const
{
    // The cast is needed because Configuracoes() has no const form; the settings are only read
    // here.
    return const_cast<TFisNFe*>(this)->Configuracoes().Geral().ModeloDF() == TModeloDF::moNFCe ? QStringLiteral("NFCe") : QStringLiteral("NFe");
}

QString TFisNFe::NameSpaceURI() const { return kNamespaceNFe; }

// An unknown service, or one without a schema, gives an empty name, which tells LocalizarServico
// to leave the schema folder out of the version choice.
QString TFisNFe::NomeSchemaServico(const QString& servico) const
{
    bool ok = false;
    const TServicoNFe s = TextoParaServicoNFe(ok, servico);
    if (!ok)
        return {};
    const TSchemaNFe sch = ServicoNFeParaSchema(s);
    return sch == TSchemaNFe::schErro ? QString() : SchemaNFeParaTexto(sch);
}

// The incoming `versao` is ignored: the search starts from the configured layout version. Under
// the SVC emission forms the virtual authority replaces the state, so SP with teSVCAN is looked up
// as "SVC-AN".
void TFisNFe::LerServicoDeParams(TServicoNFe layout, double& versao, QString& soapAction, QString& servico, QString& url)
{
    auto& c = Configuracoes();
    QString autoridade = c.WebServices().UF();
    if (c.Geral().FormaEmissao() == TTipoEmissao::teSVCAN)
        autoridade = QStringLiteral("SVC-AN");
    else if (c.Geral().FormaEmissao() == TTipoEmissao::teSVCRS)
        autoridade = QStringLiteral("SVC-RS");
    versao = VersaoDFParaNumero(c.Geral().VersaoDF);
    soapAction.clear();
    servico.clear();
    url.clear();
    LocalizarServico(PrefixoModelo(), autoridade, c.WebServices().Ambiente(), ServicoNFeParaTexto(layout), versao, url, servico, soapAction);
}

QString TFisNFe::LerVersaoDeParams(TServicoNFe layout)
{
    auto& c = Configuracoes();
    const double v = TFisDFe::LerVersaoDeParams(PrefixoModelo(), c.WebServices().UF(), c.WebServices().Ambiente(), ServicoNFeParaTexto(layout),
                                                VersaoDFParaNumero(c.Geral().VersaoDF));
    return VersaoParaTexto(v);
}

// Versions are compared with a small tolerance because they are doubles. At 3.10 an NFC-e gets
// true except for state code 13; at 4.00 both models get true, and any other version gets false.
bool TFisNFe::UsaAutorizacao(double versao, TModeloDF modelo, int cUF) const
{
    const bool v310 = qAbs(versao - 3.10) < 1e-6;
    if (modelo == TModeloDF::moNFCe && v310)
        return cUF != 13;
    return v310 || qAbs(versao - 4.00) < 1e-6;
}

// This set and the one in CstatCancelada have no code in common, so a status can match at most one
// of them.
bool TFisNFe::CstatProcessado(int c) { return c == 100 || c == 110 || c == 150 || c == 301 || c == 302 || c == 303; }
bool TFisNFe::CstatCancelada(int c) { return c == 101 || c == 135 || c == 151 || c == 155; }

// `versao` is a local copy, so if a lower schema version is chosen, the caller can tell only from
// the returned file name.
QString TFisNFe::GerarNomeArqSchema(TServicoNFe layout, double versao)
{
    const QString nome = NomeSchemaServico(ServicoNFeParaTexto(layout));
    if (nome.isEmpty())
        return {};
    QString arquivo;
    LocalizarSchema(nome, versao, arquivo);
    return arquivo;
}

// Composes the path instead of searching the folder, so there is no fallback to a lower version
// and the file may not exist. Only the EPEC schema has the model prefix in its name.
QString TFisNFe::GerarNomeArqSchemaEvento(TSchemaNFe schema, double versao)
{
    if (versao == 0)
        return {};
    return Configuracoes().Arquivos().PathSchemas() + SchemaEventoParaTexto(schema)
        + (schema == TSchemaNFe::schEnvEPEC ? PrefixoModelo() : QString()) + QStringLiteral("_v") + VersaoParaTexto(versao)
        + QStringLiteral(".xsd");
}

namespace {

int numeroQr(TVersaoQrCode v) { return v == TVersaoQrCode::veqr200 ? 2 : (v == TVersaoQrCode::veqr100 ? 1 : 0); }

// Below layout 4.00 the configured QR version is ignored; from 4.00 on, an unset one is raised to
// 1.00. So 3.10 with veqr200 gives number 0 in numeroQr, and 4.00 with veqr000 gives 1.
TVersaoQrCode versaoQr(double versaoLayout, TVersaoQrCode configurada)
{
    if (versaoLayout < 4.0 - 1e-9)
        return TVersaoQrCode::veqr000;
    return configurada == TVersaoQrCode::veqr000 ? TVersaoQrCode::veqr100 : configurada;
}

QString nomeAmbiente(TTipoAmbiente a) { return a == TTipoAmbiente::taProducao ? QStringLiteral("produção") : QStringLiteral("homologação"); }

// Encodes the UTF-8 bytes of the text, two digits per byte: "/" becomes "2F", or "2f" in lower
// case.
QString hex(const QString& t, bool minusculas)
{
    const QString h = QString::fromLatin1(t.toUtf8().toHex()).toUpper();
    return minusculas ? h.toLower() : h;
}

} // namespace

// Throws directly instead of going through GerarErro, so a log handler cannot wave a missing
// address through. The consultation address is required only from layout 4.00 on.
void TFisNFe::ConfereEnderecosNFCe(int cUF, TTipoAmbiente tpAmb, double versao)
{
    const int n = numeroQr(versaoQr(versao, Configuracoes().Geral().VersaoQRCode));
    const QString uf = CUFParaUF(cUF);
    const auto falta = [&](const QString& qual) {
        return EFisNFeException(QStringLiteral("Endereço %1 da NFC-e não encontrado na tabela de serviços para a UF %2 (%3).")
                                    .arg(qual, uf.isEmpty() ? QString::number(cUF) : uf, nomeAmbiente(tpAmb)));
    };
    if (LerURLDeParams(QStringLiteral("NFCe"), uf, tpAmb, QStringLiteral("URL-QRCode"), n).trimmed().isEmpty())
        throw falta(QStringLiteral("do QR Code"));
    if (versao >= 4.0 - 1e-9 && PegaURLConsultaNFCe(cUF, tpAmb, versao).trimmed().isEmpty())
        throw falta(QStringLiteral("de consulta"));
}

// The consultation address is filed under the QR code version number, not under the layout
// version.
QString TFisNFe::PegaURLConsultaNFCe(int cUF, TTipoAmbiente tpAmb, double versao)
{
    const int n = numeroQr(versaoQr(versao, Configuracoes().Geral().VersaoQRCode));
    return LerURLDeParams(QStringLiteral("NFCe"), CUFParaUF(cUF), tpAmb, QStringLiteral("URL-ConsultaNFCe"), n);
}

// Builds the parameter text, hashes it together with the token id and the CSC, and appends the
// hash. The CSC enters only the hash and never appears in the address.
QString TFisNFe::MontaURLQRCode(int cUF, TTipoAmbiente tpAmb, double versao, const QString& digVal, Currency vICMS, Currency vNF,
                                TDateTime dhEmi, const QString& cDest, const QString& chaveOrig)
{
    auto& g = Configuracoes().Geral();
    const int n = numeroQr(versaoQr(versao, g.VersaoQRCode));
    const QString uf = CUFParaUF(cUF);
    const QString base = LerURLDeParams(QStringLiteral("NFCe"), uf, tpAmb, QStringLiteral("URL-QRCode"), n);
    // A QR code without the state's address cannot be read by the consumer and is refused by the
    // schema: no NFC-e is signed with one.
    if (base.trimmed().isEmpty())
        ConfereEnderecosNFCe(cUF, tpAmb, versao);
    const QString chave = SoNumeros(chaveOrig);
    const QString dest = cDest.trimmed();
    // The hash is taken over the encoded text, so the letter case chosen for these states changes
    // the hash as well as the address.
    const bool minusculas = cUF == 35 || cUF == 41 || cUF == 50;
    const QString dhEmiHex = hex(DataHoraParaTextoXML(dhEmi) + FusoHorarioUF(CUFParaUF(cUF), dhEmi), minusculas);
    const QString digValHex = hex(digVal, minusculas);
    // A text that is not a number converts to 0 and is refused below like a missing id. Id 1 is
    // written "1" for QR version 2 and "000001" for the older ones.
    const int id = g.IdCSC().toInt();
    const QString idToken = n == 2 ? QString::number(id) : QStringLiteral("%1").arg(id, 6, 10, QLatin1Char('0'));
    // The QR hash needs the taxpayer's own code: without it the authority would reject the document,
    // so it is refused here rather than made up from public data.
    if (g.CSC().isEmpty() || id == 0)
        throw EFisNFeException(QStringLiteral("CSC e IdCSC não informados: a NFC-e não pode ser assinada sem o código de "
                                              "segurança do contribuinte (Configuracoes.Geral.CSC e IdCSC)."));
    const QString ambiente = tpAmb == TTipoAmbiente::taProducao ? QStringLiteral("1") : QStringLiteral("2");
    const QString sNF = FormatarDecimal(vNF, 2), sICMS = FormatarDecimal(vICMS, 2);
    QString parametros;
    if (n <= 1) {
        // The text ends at "cIdToken=" on purpose: the token is joined to it both for the hash and
        // for the final address, so the two stay identical.
        parametros = QStringLiteral("chNFe=") + chave + QStringLiteral("&nVersao=100&tpAmb=") + ambiente
            + (dest.isEmpty() ? QString() : QStringLiteral("&cDest=") + dest) + QStringLiteral("&dhEmi=") + dhEmiHex
            + QStringLiteral("&vNF=") + sNF + QStringLiteral("&vICMS=") + sICMS + QStringLiteral("&digVal=") + digValHex
            + QStringLiteral("&cIdToken=");
    } else {
        parametros = chave + QStringLiteral("|2|") + ambiente + QLatin1Char('|');
        // The 35th digit of the access key is the emission type. Only for type 9 are the two-digit
        // day, the total and the digest added.
        if (chave.mid(34, 1) == QLatin1String("9"))
            parametros += QStringLiteral("%1").arg(DataDe(dhEmi).day(), 2, 10, QLatin1Char('0')) + QLatin1Char('|') + sNF + QLatin1Char('|')
                + digValHex + QLatin1Char('|');
    }
    // The pieces are joined with no separator before the CSC, and any change in their order or
    // format gives a different hash.
    const QString hash = QString::fromLatin1(Hash::sha1((parametros + idToken + g.CSC()).toUtf8()).toHex()).toUpper();
    if (n <= 1)
        return base + (base.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) + parametros + idToken
            + QStringLiteral("&cHashQRCode=") + hash;
    // The table entry may already end in "?p=", and the marker must not be written twice.
    return base + (base.contains(QLatin1String("?p=")) ? QString() : QStringLiteral("?p=")) + parametros + idToken + QLatin1Char('|') + hash;
}

// Joins fixed-width fields into one digit string: state, emission form, recipient, total, two tax
// flags and day, followed by a check digit. The widths matter because the fields have no
// separators.
QString TFisNFe::MontaDadosContingencia(const TNFe& nfe) const
{
    QString d;
    if (nfe.dest.enderDest.UF == QLatin1String("EX"))
        d = QStringLiteral("99");
    else
        d = QString::number(nfe.ide.tpNF == TTipoNF::tnSaida ? nfe.dest.enderDest.cMun : nfe.Emit.enderEmit.cMun).left(2);
    switch (nfe.ide.tpEmis) {
    case TTipoEmissao::teContingencia:
    case TTipoEmissao::teFSDA:
    case TTipoEmissao::teSVCAN:
    case TTipoEmissao::teSVCRS:
        d += TipoEmissaoParaTexto(nfe.ide.tpEmis);
        break;
    default:
        d += QLatin1Char('0');
    }
    const bool estrangeiro = !nfe.dest.idEstrangeiro.isEmpty() || nfe.dest.enderDest.UF == QLatin1String("EX");
    // A shorter CPF is padded to the 14 digits of a CNPJ, and a foreign recipient is written as 14
    // zeros.
    d += estrangeiro ? QString(14, QLatin1Char('0')) : CompletaZerosEsquerda(SoNumeros(nfe.dest.CNPJCPF).toLongLong(), 14);
    const TICMSTot& t = nfe.total.ICMSTot;
    // The total is written in cents without a decimal mark: 1234.56 becomes 00000000123456.
    d += CompletaZerosEsquerda(t.vNF.centavos(), 14);
    // Each flag is 1 when the tax has a value and 2 when it is zero.
    d += t.vICMS.raw() != 0 ? QLatin1Char('1') : QLatin1Char('2');
    d += t.vST.raw() != 0 ? QLatin1Char('1') : QLatin1Char('2');
    d += QStringLiteral("%1").arg(DataDe(nfe.ide.dEmi).day(), 2, 10, QLatin1Char('0'));
    // Modulo 11 check digit with weights 2 to 9, repeating from the right. The digits 12 alone
    // would give 2*2 + 1*3 = 7, hence 11 - 7 = 4; a remainder of 0 or 1 gives 0.
    int soma = 0, peso = 2;
    for (int i = d.size() - 1; i >= 0; --i) {
        soma += d.at(i).digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return d + QString::number(resto <= 1 ? 0 : 11 - resto);
}

// Completes the events in place, so the filled-in values remain in EventoNFe after the call.
// Sequence number, issuer, key and protocol are filled only where missing, while the environment
// is always overwritten from the settings.
bool TFisNFe::TransmiteLoteEventos(int idLote)
{
    const int n = EventoNFe.Evento.Count();
    if (n == 0)
        GerarErro(QStringLiteral("ERRO: Nenhum Evento adicionado ao Lote"));
    if (n > 20)
        GerarErro(QStringLiteral("ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: %1").arg(n));
    WebServices().EnvEvento.idLote = idLote;
    for (TInfEventoCollectionItem& item : EventoNFe.Evento) {
        TInfEvento& ev = item.InfEvento;
        if (ev.nSeqEvento == 0)
            ev.nSeqEvento = 1;
        ev.tpAmb = Configuracoes().WebServices().Ambiente();
        // With no documents loaded there is nothing to copy from, and the event goes out with the
        // data the caller gave it.
        if (NotasFiscais.isEmpty())
            continue;
        const QString chave = SoNumeros(ev.chNFe);
        // An event without a key is taken to belong to the first loaded document.
        NotaFiscal* nota = &NotasFiscais[0];
        if (!chave.isEmpty()) {
            nota = nullptr;
            for (auto& nf : NotasFiscais)
                if (nf->NumID() == chave)
                    nota = nf.get();
            if (!nota) {
                GerarErro(QStringLiteral("Não existe NFe com a chave [") + chave + QStringLiteral("] carregada"));
                // Needed when a handler dealt with the error: `nota` is null here and is used
                // below.
                continue;
            }
        }
        if (ev.CNPJ.trimmed().isEmpty())
            ev.CNPJ = nota->NFe.Emit.CNPJCPF;
        if (chave.isEmpty())
            ev.chNFe = nota->NumID();
        // The protocol is taken from the event, then from the loaded document, and only then asked
        // of the authority. The query relies on the key having been filled in just above.
        if (ev.tpEvento == TTipoEvento::teCancelamento && ev.detEvento.nProt.trimmed().isEmpty()) {
            ev.detEvento.nProt = nota->NFe.procNFe.nProt;
            if (ev.detEvento.nProt.trimmed().isEmpty()) {
                WebServices().Consulta.SetNFeChave(ev.chNFe);
                if (!WebServices().Consulta.Executar())
                    GerarErro(WebServices().Consulta.Msg);
                ev.detEvento.nProt = WebServices().Consulta.Protocolo;
            }
        }
    }
    const bool r = WebServices().EnvEvento.Executar();
    if (!r)
        GerarErro(WebServices().EnvEvento.Msg);
    return r;
}

bool TFisNFe::Envia(const QString& lote, bool imprimir, bool sincrono, bool zipado)
{
    // Both answers are cleared first so that results of an earlier batch are not taken for this
    // one.
    WebServices().Enviar.Limpar();
    WebServices().Retorno.Limpar();
    if (NotasFiscais.isEmpty())
        GerarErro(QStringLiteral("ERRO: Nenhuma NF-e adicionada ao Lote"));
    if (NotasFiscais.Count() > 50)
        GerarErro(QStringLiteral("ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: %1").arg(NotasFiscais.Count()));
    // Signing comes before validation because the schema covers the signature as well.
    NotasFiscais.AssinaTodas();
    NotasFiscais.ValidaSchemaTodas();
    const bool r = WebServices().Envia(lote, sincrono, zipado);
    // Each document is judged by its own confirmation, so those accepted are printed even if the
    // batch as a whole returned false.
    if (imprimir && m_danfe)
        for (auto& n : NotasFiscais)
            if (n->Confirmada())
                n->ImprimeDanfe();
    return r;
}

bool TFisNFe::EnviaNumero(int lote, bool imprimir, bool sincrono, bool zipado)
{
    return Envia(QString::number(lote), imprimir, sincrono, zipado);
}

// Passing a key discards the loaded documents before the query; without one, each loaded document
// is queried in turn. The outcome has to be read from the Consulta service, not from the return
// value.
bool TFisNFe::Consulta(const QString& chave, bool extrairEventos)
{
    if (NotasFiscais.isEmpty() && chave.isEmpty())
        GerarErro(QStringLiteral("ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!"));
    auto& c = WebServices().Consulta;
    c.ExtrairEventos = extrairEventos;
    if (!chave.isEmpty()) {
        NotasFiscais.Clear();
        c.SetNFeChave(chave);
        c.Executar();
        return true;
    }
    for (int i = 0; i < NotasFiscais.Count(); ++i) {
        c.SetNFeChave(NotasFiscais[i].NumID());
        c.Executar();
    }
    return true;
}

bool TFisNFe::DistribuicaoDFe(int cUFAutor, const QString& cnpjCpf, const QString& ultNSU, const QString& nsu, const QString& chNFe)
{
    auto& d = WebServices().DistribuicaoDFe;
    // All the search fields are assigned, even the empty ones, so that a criterion from an earlier
    // call does not linger.
    d.cUFAutor = cUFAutor;
    d.CNPJCPF = cnpjCpf;
    d.ultNSU = ultNSU;
    d.NSU = nsu;
    d.chNFe = chNFe;
    const bool r = d.Executar();
    if (!r)
        GerarErro(d.Msg);
    return r;
}

} // namespace nfe
