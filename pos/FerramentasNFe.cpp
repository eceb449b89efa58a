// The "NF-e" page of the NFC-e form's tool panel: the engine's operations on documents and events,
// each on XML files chosen by the operator or values typed into input boxes, with the services'
// answers in the response pages. Nothing here reads or writes the database.
#include "fiscal/nfe/codes/CodigosEvento.h"
#include "fiscal/nfe/codes/ConversoesDocumento.h"
#include "fiscal/nfe/codes/EnumeracoesNFe.h"
#include "fiscal/nfe/codes/Validacao.h"
#include "fiscal/nfe/config/Configuracoes.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "platform/core/ArquivoAtomico.h"
#include "platform/security/Certificado.h"
#include "platform/security/EnvioEmail.h"
#include "platform/security/XmlSeguro.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"
#include "pos/ArvoreNFe.h"
#include "pos/formConfiguracaoNFCe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTime>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace Ecf {

using namespace nfe;

namespace {

// A zero TDateTime stands for a date that was not filled, so it becomes an empty text instead of a
// formatted day zero. Other values read like "31/12/2024 23:59:59".
QString texto(TDateTime v) { return v == 0 ? QString() : QDateTimeDe(v).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")); }

// Qt separates the choices with ";;" and preselects the first. Both letter cases are given for
// systems where file names are case-sensitive.
const QString kFiltroXml = QStringLiteral("Arquivos XML (*.xml *.XML);;Todos os Arquivos (*)");

} // namespace

// Builds the page from a table: each row becomes a button whose click runs one member method
// through ExecutaAcao. To add an operation, declare a method with no arguments and no result and
// add its row; the place in the table decides the place on the screen.
void TformConfiguracaoNFCe::montaFerramentasNFe(QVBoxLayout* pagina)
{
    // The legend is held as UTF-8 because it has accents, while nome goes through QLatin1String
    // and must stay plain ASCII. The action is a pointer to a member, so it needs a form object to
    // be called on.
    struct Botao {
        const char* nome;
        const char* legenda;
        void (TformConfiguracaoNFCe::*acao)();
    };
    // Static, so the table is made once and outlives this call. The names become the widgets'
    // object names, so a change there affects whoever looks the button up by name.
    static const Botao botoes[] = {
        {"btnCriarEnviar", "Criar e Enviar", &TformConfiguracaoNFCe::criarEnviar},
        {"btnGerarNFe", "Gerar NFe", &TformConfiguracaoNFCe::gerarNFe},
        {"btnGerarTXT", "Gerar TXT", &TformConfiguracaoNFCe::gerarTXT},
        {"btnConsultar", "Consultar carregando XML", &TformConfiguracaoNFCe::consultarXML},
        {"btnConsultarChave", "Consultar pela Chave", &TformConfiguracaoNFCe::consultarChave},
        {"btnConsultarRecibo", "Consultar Recibo Lote", &TformConfiguracaoNFCe::consultarRecibo},
        {"btnConsCad", "Consulta Cadastro", &TformConfiguracaoNFCe::consultaCadastro},
        {"btnInutilizar", "Inutilizar Numeração", &TformConfiguracaoNFCe::inutilizar},
        {"btnInutilizarImprimir", "Inutilizar Imprimir", &TformConfiguracaoNFCe::inutilizarImprimir},
        {"btnCancelarXML", "Cancelamento NFe com XML", &TformConfiguracaoNFCe::cancelarXML},
        {"btnCancelarChave", "Cancelamento NFe pela Chave", &TformConfiguracaoNFCe::cancelarChave},
        {"btnCartaCorrecao", "Carta de Correção", &TformConfiguracaoNFCe::cartaCorrecao},
        {"btnManifDestConfirmacao", "Manif. Dest. - Conf. Operação", &TformConfiguracaoNFCe::manifestacao},
        {"btnImprimirEvento", "Imprimir Evento", &TformConfiguracaoNFCe::imprimirEvento},
        {"btnEnviarEventoEmail", "Enviar Evento Email", &TformConfiguracaoNFCe::enviarEventoEmail},
        {"btnDistribuicaoDFe", "Distribuição Documentos Fiscais", &TformConfiguracaoNFCe::distribuicao},
        {"btnImprimir", "Imprimir DANFE", &TformConfiguracaoNFCe::imprimirDanfe},
        {"btnGerarPDF", "Gerar PDF", &TformConfiguracaoNFCe::gerarPDF},
        {"btnEnviarEmail", "Enviar NFe Email", &TformConfiguracaoNFCe::enviarNFeEmail},
        {"btnValidarXML", "Validar XML", &TformConfiguracaoNFCe::validarXML},
        {"btnValidarAssinatura", "Validar Assinatura", &TformConfiguracaoNFCe::validarAssinatura},
        {"btnValidarRegrasNegocio", "Validar Regras de Negócio", &TformConfiguracaoNFCe::validarRegrasNegocio},
        {"btnAdicionarProtNFe", "Adicionar nfeProc ao XML", &TformConfiguracaoNFCe::adicionarProtocolo},
        {"btnCarregarXMLEnviar", "Carregar XML e Enviar", &TformConfiguracaoNFCe::carregarXMLEnviar},
        {"btnImportarXML", "Importar TXT/XML", &TformConfiguracaoNFCe::btnImportarXMLClick},
    };
    auto* grade = new QGridLayout;
    int i = 0;
    // Places buttons from left to right in two columns: i = 0 goes to row 0, column 0, i = 1 to
    // row 0, column 1, i = 2 to row 1, column 0. Without autoDefault, Enter pressed in another
    // field of a dialog does not fire one of these operations.
    const auto poe = [&](QPushButton* b) {
        b->setAutoDefault(false);
        grade->addWidget(b, i / 2, i % 2);
        ++i;
    };
    // The status button is a member of the form and is not in the table, so it is only placed
    // here. It takes the first cell and the table's first row starts beside it.
    poe(btnStatusServ);
    for (const Botao& b : botoes) {
        auto* w = new QPushButton(QString::fromUtf8(b.legenda));
        w->setObjectName(QLatin1String(b.nome));
        // Both lambdas copy the member pointer, so the click does not depend on the loop variable,
        // which is gone by then.
        const auto acao = b.acao;
        // The operations below mostly let exceptions out, so ExecutaAcao is the one step common to
        // all these clicks. Having the form as the context object drops the connection when the
        // form is destroyed.
        connect(w, &QPushButton::clicked, this, [this, acao] { ExecutaAcao([this, acao] { (this->*acao)(); }); });
        poe(w);
    }
    pagina->addLayout(grade);
    // The stretch takes the spare height, which keeps the rows together at the top of the page.
    pagina->addStretch();
}

// ---- shared steps ----

void TformConfiguracaoNFCe::preparaFerramentasNFe()
{
    // A certificate that cannot be loaded is told by the operation that needs it.
    try {
        // Called just for the loading it causes; the result is dropped, and a failure must not
        // stop the schemas below from being prepared.
        FisNFe1->SSL()->Cert();
    } catch (const std::exception&) {
    }
    const double versao = VersaoDFParaNumero(FisNFe1->Configuracoes().Geral().VersaoDF);
    // The document's schema follows the configured layout version, while the event schemas are
    // asked for with their own version, 1.00.
    QStringList schemas{FisNFe1->GerarNomeArqSchema(TServicoNFe::srvNfeAutorizacao, versao),
                        FisNFe1->GerarNomeArqSchema(TServicoNFe::srvRecepcaoEvento, 1.00)};
    for (const TSchemaNFe s : {TSchemaNFe::schEnvCCe, TSchemaNFe::schcancNFe, TSchemaNFe::schManifDestConfirmacao})
        schemas << FisNFe1->GerarNomeArqSchemaEvento(s, 1.00);
    // Compiled schemas are kept for the whole program (a second opening finds them ready); an
    // empty document only makes them compile.
    for (const QString& arquivo : schemas) {
        // An empty name means there is no schema file to compile for that service.
        if (arquivo.isEmpty()) continue;
        // Neither the result nor the error text is looked at, since the trial document is not
        // expected to be valid.
        QString erro;
        XmlSeguro::validaSchema(QByteArrayLiteral("<x/>"), arquivo, erro);
    }
}

// An empty optional makes the callers give up their operation. A text left blank is still a value
// and goes on, so a caller that cannot accept one has to check it, as criarEnviar does with the
// batch number.
std::optional<QString> TformConfiguracaoNFCe::pede(const QString& titulo, const QString& rotulo, const QString& inicial)
{
    return Dialogos::InputBox(titulo, rotulo, inicial);
}

// Makes the chosen file the engine's current document. On false nothing was touched and the
// documents loaded before are still there; on true the callers go on to work with NotasFiscais[0].
bool TformConfiguracaoNFCe::abreNFe()
{
    const QString arquivo = escolheXml(QStringLiteral("Selecione a NFE"));
    if (arquivo.isEmpty()) return false;
    // Loading adds to the list, as gerarPDF relies on, so without this the earlier document would
    // stay at index 0 and be the one operated on.
    FisNFe1->NotasFiscais.Clear();
    FisNFe1->NotasFiscais.LoadFromFile(arquivo);
    return true;
}

// Shows the short answer in MemoResp and the complete one in memoRespWS, the tree or web page
// being left to others. The order matters: CarregaXMLResposta may append a line to MemoResp, and
// filling the memo afterwards would wipe it.
void TformConfiguracaoNFCe::mostraResposta(const QString& resposta, const QString& respostaCompleta)
{
    MemoResp->setPlainText(resposta);
    memoRespWS->setPlainText(respostaCompleta);
    CarregaXMLResposta(respostaCompleta);
}

// Appends, so the results of successive operations pile up in the memo. Callers pass an empty
// first line when they want a gap before their block.
void TformConfiguracaoNFCe::dados(const QStringList& linhas)
{
    for (const QString& l : linhas) memoDados->appendPlainText(l);
}

// Leaves a copy of the answer in temp.xml in the program's folder, under the same name for each
// answer, and puts it in the WBResposta page. A failure to write the file comes before the text is
// shown.
void TformConfiguracaoNFCe::CarregaXMLResposta(const QString& xml)
{
    // The three steps go in this order: open, write, then confirm, which is what ends the writing.
    ArquivoAtomico arquivo(Caminhos::pastaPrograma() + QStringLiteral("/temp.xml"));
    arquivo.abre();
    arquivo.escreve(xml.toUtf8());
    arquivo.confirma();
    // The answer is shown as text: nothing in it is fetched or run.
    WBResposta->setPlainText(xml);
    // Operations that work from a typed key clear the list first, so there may be no document to
    // take the name from.
    if (!FisNFe1->NotasFiscais.isEmpty())
        MemoResp->appendPlainText(QStringLiteral("Empresa: ") + FisNFe1->NotasFiscais[0].NFe.Emit.xNome);
}

// Shows the answer as a tree; the two document queries call it with the same RetWS text that goes
// to MemoResp.
void TformConfiguracaoNFCe::CarregaRetornoConsulta(const QString& xml)
{
    MontaArvoreXml(*TreeViewRetornoConsulta, xml);
}

// The receipt result of a batch sent.
void TformConfiguracaoNFCe::linhasEnvio()
{
    // A reference to the engine's own result object, so this is to be called after the sending has
    // filled it.
    const TNFeRetRecepcao& r = FisNFe1->WebServices().Retorno;
    mostraResposta(r.RetWS, r.RetornoWS);
    // The empty first item leaves a blank line between this block and what the memo already holds.
    dados({QString(), QStringLiteral("Envio NFe"), QStringLiteral("tpAmb: ") + TipoAmbienteParaTexto(r.TpAmb),
           QStringLiteral("verAplic: ") + r.verAplic, QStringLiteral("cStat: ") + QString::number(r.cStat),
           QStringLiteral("cUF: ") + QString::number(r.cUF), QStringLiteral("xMotivo: ") + r.xMotivo,
           QStringLiteral("cMsg: ") + QString::number(r.cMsg), QStringLiteral("xMsg: ") + r.xMsg, QStringLiteral("Recibo: ") + r.Recibo,
           QStringLiteral("Protocolo: ") + r.Protocolo});
}

// Sends what is already in EventoNFe.Evento: the caller clears that list and adds its event before
// calling. The answer stays in WebServices().EnvEvento, where cancelarXML reads it after this
// returns.
void TformConfiguracaoNFCe::enviaEventos(int lote)
{
    FisNFe1->TransmiteLoteEventos(lote);
    const TNFeEnvEvento& e = FisNFe1->WebServices().EnvEvento;
    mostraResposta(e.RetWS, e.RetornoWS);
}

// ---- document operations ----

void TformConfiguracaoNFCe::criarEnviar()
{
    // All the questions come before the first change to the engine, so cancelling one leaves the
    // loaded documents as they were.
    const auto numero = pede(QStringLiteral("WebServices Enviar"), QStringLiteral("Numero da Nota"));
    if (!numero) return;
    const auto lote = pede(QStringLiteral("WebServices Enviar"), QStringLiteral("Numero do Lote"));
    if (!lote) return;
    // Only the digits count: "Lote 12" gives "12", and a text with no digit at all is refused
    // before a document is built.
    const QString digitos = SoNumeros(*lote);
    if (digitos.isEmpty()) {
        Dialogos::MostraErro(QStringLiteral("Número do Lote inválido."));
        return;
    }
    // The sending works on the whole list, so it must hold nothing but the sample about to be
    // added.
    FisNFe1->NotasFiscais.Clear();
    // A text that is not a number becomes 0 through toInt, and the sample then takes 0 as its
    // number.
    GerarNFeExemplo(numero->trimmed().toInt());
    FisNFe1->NotasFiscais.GeraXmlTodas();
    FisNFe1->Envia(digitos, true, false, false);
    linhasEnvio();
    // Cleared after linhasEnvio and not before, because showing the answer takes the company name
    // from the first document.
    FisNFe1->NotasFiscais.Clear();
}

// Builds, signs and writes the sample to disk without sending it; the operator gets the file's
// path and its XML in the pages.
void TformConfiguracaoNFCe::gerarNFe()
{
    const auto numero = pede(QStringLiteral("WebServices Enviar"), QStringLiteral("Numero da Nota"));
    if (!numero) return;
    FisNFe1->NotasFiscais.Clear();
    GerarNFeExemplo(numero->trimmed().toInt());
    // Signing comes before writing, so that the saved file is the signed document.
    FisNFe1->NotasFiscais.AssinaTodas();
    NotaFiscal& nota = FisNFe1->NotasFiscais[0];
    nota.GravarXML();
    const QString linha = QStringLiteral("Arquivo gerado em: ") + nota.NomeArq;
    // Replaces what the memo had with the path; the XML is then appended below it.
    MemoResp->setPlainText(linha);
    dados({linha});
    MemoResp->appendPlainText(nota.XMLOriginal);
    WBResposta->setPlainText(nota.XMLOriginal);
    pgRespostas->setCurrentWidget(MemoResp);
}

// Writes the sample in the TXT layout. Nothing is signed or sent, and the file name is the same
// each time, whatever number was typed.
void TformConfiguracaoNFCe::gerarTXT()
{
    const auto numero = pede(QStringLiteral("WebServices Enviar"), QStringLiteral("Numero da Nota"));
    if (!numero) return;
    const auto lote = pede(QStringLiteral("WebServices Enviar"), QStringLiteral("Numero do Lote"));
    if (!lote) return;
    if (SoNumeros(*lote).isEmpty()) {
        Dialogos::MostraErro(QStringLiteral("Número do Lote inválido."));
        return;
    }
    FisNFe1->NotasFiscais.Clear();
    GerarNFeExemplo(numero->trimmed().toInt());
    // The folder and the name are joined with no separator, so PathSalvar() has to end with one.
    const QString arquivo = FisNFe1->Configuracoes().Arquivos().PathSalvar() + QStringLiteral("NFe.TXT");
    FisNFe1->NotasFiscais.GravaTxt(arquivo);
    MemoResp->setPlainText(QStringLiteral("Arquivo gerado em: ") + arquivo);
    pgRespostas->setCurrentWidget(MemoResp);
}

// Queries the document of the chosen file: Consulta() with no argument works from the loaded list,
// unlike the call with a key in consultarChave.
void TformConfiguracaoNFCe::consultarXML()
{
    if (!abreNFe()) return;
    FisNFe1->Consulta();
    const TNFeConsulta& c = FisNFe1->WebServices().Consulta;
    // The protocol is shown in a message first; the pages are filled once the operator closes it.
    Dialogos::Mensagem(c.Protocolo);
    mostraResposta(c.RetWS, c.RetornoWS);
    CarregaRetornoConsulta(c.RetWS);
}

void TformConfiguracaoNFCe::consultarChave()
{
    const auto chave = pede(QStringLiteral("WebServices Consultar"), QStringLiteral("Chave da NF-e:"));
    if (!chave) return;
    // The query is for the typed key, so a document left from an earlier operation must not take
    // part in it or lend its company name to the answer.
    FisNFe1->NotasFiscais.Clear();
    FisNFe1->Consulta(chave->trimmed());
    const TNFeConsulta& c = FisNFe1->WebServices().Consulta;
    mostraResposta(c.RetWS, c.RetornoWS);
    CarregaRetornoConsulta(c.RetWS);
}

void TformConfiguracaoNFCe::consultarRecibo()
{
    const auto recibo = pede(QStringLiteral("Consultar Recibo Lote"), QStringLiteral("Número do Recibo"));
    if (!recibo) return;
    // Not const, unlike the other results: the receipt number is written into this object,
    // Executar() runs the query, and the answer is read from the same place.
    TNFeRecibo& r = FisNFe1->WebServices().Recibo;
    r.Recibo = recibo->trimmed();
    r.Executar();
    mostraResposta(r.RetWS, r.RetornoWS);
    dados({QString(), QStringLiteral("Consultar Recibo"), QStringLiteral("tpAmb: ") + TipoAmbienteParaTexto(r.TpAmb),
           QStringLiteral("versao: ") + r.versao, QStringLiteral("verAplic: ") + r.verAplic, QStringLiteral("cStat: ") + QString::number(r.cStat),
           QStringLiteral("xMotivo: ") + r.xMotivo, QStringLiteral("cUF: ") + QString::number(r.cUF), QStringLiteral("xMsg: ") + r.xMsg,
           QStringLiteral("cMsg: ") + QString::number(r.cMsg), QStringLiteral("Recibo: ") + r.Recibo});
}

void TformConfiguracaoNFCe::consultaCadastro()
{
    const QString titulo = QStringLiteral("WebServices Consulta Cadastro ");
    const auto uf = pede(titulo, QStringLiteral("UF do Documento a ser Consultado:"));
    if (!uf) return;
    const auto documento = pede(titulo, QStringLiteral("Documento(CPF/CNPJ)"));
    if (!documento) return;
    // Punctuation goes away before the length is judged: "111.222.333-44" has 11 digits and goes
    // as a CPF, "11.222.333/0001-44" has 14 and goes as a CNPJ.
    const QString digitos = SoNumeros(*documento);
    TNFeConsultaCadastro& c = FisNFe1->WebServices().ConsultaCadastro;
    // The object belongs to the engine and is kept between queries, so the former document and
    // answer are cleared before the new input is set.
    c.Limpar();
    c.UF = uf->trimmed().toUpper();
    // A CPF has 11 digits and a CNPJ 14, so anything of 12 or more is taken as a CNPJ. Shorter or
    // empty input goes as a CPF; the length is not checked further here.
    if (digitos.size() < 12)
        c.DefineCPF(digitos);
    else
        c.DefineCNPJ(digitos);
    c.Executar();
    mostraResposta(c.RetWS, c.RetornoWS);
    dados({QStringLiteral("Consulta Cadastro"), QStringLiteral("versao: ") + c.versao, QStringLiteral("verAplic: ") + c.verAplic,
           QStringLiteral("cStat: ") + QString::number(c.cStat), QStringLiteral("xMotivo: ") + c.xMotivo,
           QStringLiteral("DhCons: ") + texto(c.DhCons)});
}

// Asks for six values in a row and voids a range of numbers for the emitter shown in the form.
// Cancelling any of the questions abandons the operation before the service is called.
void TformConfiguracaoNFCe::inutilizar()
{
    const QString titulo = QStringLiteral("WebServices Inutilização ");
    QStringList v;
    // The order of the labels fixes the indexes used below: v[0] is the year, v[3] and v[4] the
    // first and last numbers, v[5] the justification.
    for (const char* rotulo : {"Ano", "Modelo", "Serie", "Número Inicial", "Número Final", "Justificativa"}) {
        const auto r = pede(titulo, QString::fromUtf8(rotulo));
        if (!r) return;
        v << r->trimmed();
    }
    // The CNPJ is not asked for: it comes from the emitter's field. The cast is unchecked, so the
    // control with this name has to stay a QLineEdit.
    const QString cnpj = static_cast<QLineEdit*>(Controle(QStringLiteral("edtEmitCNPJ")))->text();
    // The arguments do not follow the order of the questions: the justification, asked last, goes
    // second. Texts that are not numbers arrive as 0.
    FisNFe1->WebServices().Inutiliza(cnpj, v[5], v[0].toInt(), v[1].toInt(), v[2].toInt(), v[3].toInt(), v[4].toInt());
    const TNFeInutilizacao& i = FisNFe1->WebServices().Inutilizacao;
    mostraResposta(i.RetWS, i.RetornoWS);
    dados({QStringLiteral("Inutilização"), QStringLiteral("tpAmb: ") + TipoAmbienteParaTexto(i.TpAmb), QStringLiteral("verAplic: ") + i.verAplic,
           QStringLiteral("cStat: ") + QString::number(i.cStat), QStringLiteral("xMotivo: ") + i.xMotivo,
           QStringLiteral("cUF: ") + QString::number(i.cUF), QStringLiteral("Ano: ") + QString::number(i.Ano), QStringLiteral("CNPJ: ") + i.CNPJ,
           QStringLiteral("Modelo: ") + QString::number(i.Modelo), QStringLiteral("Serie: ") + QString::number(i.Serie),
           QStringLiteral("NumeroInicial: ") + QString::number(i.NumeroInicial), QStringLiteral("NumeroFinal: ") + QString::number(i.NumeroFinal),
           QStringLiteral("dhRecbto: ") + texto(i.dhRecbto), QStringLiteral("Protocolo: ") + i.Protocolo});
}

// Prints from a file already saved; no service is called.
void TformConfiguracaoNFCe::inutilizarImprimir()
{
    const QString arquivo = escolheXml(QStringLiteral("Selecione o Inutilização"), kFiltroXml);
    if (arquivo.isEmpty()) return;
    FisNFe1->InutNFe.LeArquivoXml(arquivo);
    // The printer has to be attached before the printing call. Here it is 0, the value the
    // document operations use when the model is not 65.
    ligaDanfe(0);
    FisNFe1->ImprimeInutilizacao();
}

// ---- events ----

namespace {

// Adds an event to the engine's list and fills what the event kinds have in common; the caller
// completes the details. The result is a reference into that list, so it must not be used after
// the list is cleared. Callers clear the list first, or the older events would go in the same
// batch.
TInfEvento& novoEvento(TFisNFe& motor, const QString& chave, const QString& autor, TTipoEvento tipo)
{
    TInfEvento& e = motor.EventoNFe.Evento.New().InfEvento;
    e.chNFe = chave;
    e.CNPJ = autor;
    // The event is dated with this computer's clock at the moment it is created.
    e.dhEvento = DataHoraDeQDateTime(QDateTime::currentDateTime());
    e.tpEvento = tipo;
    // The first event of its kind for the document; cartaCorrecao replaces it with the number
    // typed.
    e.nSeqEvento = 1;
    return e;
}

} // namespace

// Asks what the events by key have in common. On false the outputs may be partly filled and are
// not to be used. With autorDaChave, the author is proposed from the key: after two digits of
// state and four of year and month, positions 6 to 19 hold the 14 digits of the CNPJ. A short key
// just gives a shorter or empty proposal, and the operator can type over it.
bool TformConfiguracaoNFCe::pedeChaveLoteAutor(const QString& titulo, bool autorDaChave, QString& chave, int& lote, QString& autor)
{
    const auto c = pede(titulo, QStringLiteral("Chave da NF-e"));
    if (!c) return false;
    // Keys are often copied with spaces between groups; keeping the digits alone makes the
    // positions used for the CNPJ hold.
    chave = SoNumeros(*c);
    const auto l = pede(titulo, QStringLiteral("Identificador de controle do Lote de envio do Evento"), QStringLiteral("1"));
    if (!l) return false;
    // The batch number is proposed as 1; a text that is not a number becomes 0.
    lote = l->trimmed().toInt();
    // The emitter's CNPJ is in the key.
    const auto a = pede(titulo, QStringLiteral("CNPJ ou o CPF do autor do Evento"), autorDaChave ? chave.mid(6, 14) : QString());
    if (!a) return false;
    autor = a->trimmed();
    return true;
}

// Cancels the document of a chosen file. The key, the emitter and the authorization protocol are
// taken from the file, so only the batch and the justification are asked; cancelarChave asks for
// all of them.
void TformConfiguracaoNFCe::cancelarXML()
{
    if (!abreNFe()) return;
    const QString titulo = QStringLiteral("WebServices Eventos: Cancelamento");
    const auto lote = pede(titulo, QStringLiteral("Identificador de controle do Lote de envio do Evento"), QStringLiteral("1"));
    if (!lote) return;
    const auto justificativa = pede(titulo, QStringLiteral("Justificativa"));
    if (!justificativa) return;
    const NotaFiscal& nota = FisNFe1->NotasFiscais[0];
    // Events stay in the engine after a sending, so the list is emptied here to keep the batch to
    // this one cancellation.
    FisNFe1->EventoNFe.Evento.Clear();
    TInfEvento& e = novoEvento(*FisNFe1, nota.NumID(), nota.NFe.Emit.CNPJCPF, TTipoEvento::teCancelamento);
    e.detEvento.xJust = *justificativa;
    // Comes from the protocol part of the file, so the file has to be one that carries its
    // authorization, not just the signed document.
    e.detEvento.nProt = nota.NFe.procNFe.nProt;
    enviaEventos(lote->trimmed().toInt());
    // Read after enviaEventos, which fills it. This first status is the batch's, not the event's.
    const TRetEventoNFe& r = *FisNFe1->WebServices().EnvEvento.EventoRetorno;
    Dialogos::Mensagem(QString::number(r.cStat));
    // A batch refused as a whole can come back with no event result, so the count is checked
    // before the first one is read.
    if (r.retEvento.Count() > 0) Dialogos::Mensagem(r.retEvento[0].RetInfEvento.nProt);
}

void TformConfiguracaoNFCe::cancelarChave()
{
    const QString titulo = QStringLiteral("WebServices Eventos: Cancelamento");
    QString digitos, autor;
    int lote = 0;
    // A cancellation is made by the emitter, so the CNPJ in the key is proposed as the author.
    if (!pedeChaveLoteAutor(titulo, true, digitos, lote, autor)) return;
    const auto protocolo = pede(titulo, QStringLiteral("Protocolo de Autorização"));
    if (!protocolo) return;
    const auto justificativa = pede(titulo, QStringLiteral("Justificativa do Cancelamento"), QStringLiteral("Justificativa do Cancelamento"));
    if (!justificativa) return;
    // Done after the last question, so giving up halfway leaves the engine's events alone.
    FisNFe1->EventoNFe.Evento.Clear();
    TInfEvento& e = novoEvento(*FisNFe1, digitos, autor, TTipoEvento::teCancelamento);
    e.detEvento.xJust = *justificativa;
    e.detEvento.nProt = protocolo->trimmed();
    enviaEventos(lote);
}

// Sends a correction letter for a typed key. As the proposed text tells the operator, the latest
// correction replaces the earlier ones, so it should be written whole each time.
void TformConfiguracaoNFCe::cartaCorrecao()
{
    const QString titulo = QStringLiteral("WebServices Eventos: Carta de Correção");
    QString digitos, autor;
    int lote = 0;
    if (!pedeChaveLoteAutor(titulo, true, digitos, lote, autor)) return;
    const auto sequencia = pede(titulo, QStringLiteral("Sequencial do evento para o mesmo tipo de evento"), QStringLiteral("1"));
    if (!sequencia) return;
    const auto correcao = pede(titulo, QStringLiteral("Correção a ser considerada"),
                               QStringLiteral("Correção a ser considerada, texto livre. A correção mais recente substitui as anteriores."));
    if (!correcao) return;
    FisNFe1->EventoNFe.Evento.Clear();
    TInfEvento& e = novoEvento(*FisNFe1, digitos, autor, TTipoEvento::teCCe);
    // Takes the place of the 1 set by novoEvento: a second letter for the same document is typed
    // as 2, a third as 3.
    e.nSeqEvento = sequencia->trimmed().toInt();
    e.detEvento.xCorrecao = *correcao;
    // Sent directly and not through enviaEventos, because the pages are filled differently:
    // WBResposta and temp.xml get RetWS here, where mostraResposta would give them the complete
    // answer.
    FisNFe1->TransmiteLoteEventos(lote);
    const TNFeEnvEvento& r = FisNFe1->WebServices().EnvEvento;
    MemoResp->setPlainText(r.RetWS);
    memoRespWS->setPlainText(r.RetornoWS);
    CarregaXMLResposta(r.RetWS);
}

// Sends the recipient's confirmation of the operation and shows the event's result in a message,
// one field per line, before filling the response pages.
void TformConfiguracaoNFCe::manifestacao()
{
    const QString titulo = QStringLiteral("WebServices Eventos: Manif. Destinatario - Conf. Operacao");
    QString digitos, autor;
    int lote = 0;
    // The author is the recipient, who is not in the key, so no CNPJ is proposed.
    if (!pedeChaveLoteAutor(titulo, false, digitos, lote, autor)) return;
    FisNFe1->EventoNFe.Evento.Clear();
    TInfEvento& e = novoEvento(*FisNFe1, digitos, autor, TTipoEvento::teManifDestConfirmacao);
    // novoEvento leaves this field alone, and the other events on this page do not set it either.
    e.cOrgao = 91;
    FisNFe1->TransmiteLoteEventos(lote);
    const TNFeEnvEvento& env = FisNFe1->WebServices().EnvEvento;
    const TRetEventoNFe& r = *env.EventoRetorno;
    // Without an event result the message is skipped, but the answer still reaches the pages
    // below.
    if (r.retEvento.Count() > 0) {
        const TRetInfEvento& i = r.retEvento[0].RetInfEvento;
        Dialogos::Mensagem(QStringList{QStringLiteral("Id: ") + i.Id, QStringLiteral("tpAmb: ") + TipoAmbienteParaTexto(i.tpAmb),
                                       QStringLiteral("verAplic: ") + i.verAplic, QStringLiteral("cOrgao: ") + QString::number(i.cOrgao),
                                       QStringLiteral("cStat: ") + QString::number(i.cStat), QStringLiteral("xMotivo: ") + i.xMotivo,
                                       QStringLiteral("chNFe: ") + i.chNFe, QStringLiteral("tpEvento: ") + TipoEventoParaTexto(i.tpEvento),
                                       QStringLiteral("xEvento: ") + i.xEvento, QStringLiteral("nSeqEvento: ") + QString::number(i.nSeqEvento),
                                       QStringLiteral("CNPJDest: ") + i.CNPJDest, QStringLiteral("emailDest: ") + i.emailDest,
                                       QStringLiteral("dhRegEvento: ") + texto(i.dhRegEvento), QStringLiteral("nProt: ") + i.nProt}
                               .join(QLatin1Char('\n')));
    }
    mostraResposta(env.RetWS, env.RetornoWS);
}

void TformConfiguracaoNFCe::imprimirEvento()
{
    // The document is optional: the event prints with or without it.
    const QString nota = escolheXml(QStringLiteral("Selecione a NFE"));
    // With no file chosen the list is not cleared, so a document loaded earlier stays there during
    // the printing.
    if (!nota.isEmpty()) {
        FisNFe1->NotasFiscais.Clear();
        FisNFe1->NotasFiscais.LoadFromFile(nota);
    }
    const QString evento = escolheXml(QStringLiteral("Selecione o Evento"), kFiltroXml);
    if (evento.isEmpty()) return;
    // Leaves the chosen file's event as the one to print.
    FisNFe1->EventoNFe.Evento.Clear();
    FisNFe1->EventoNFe.LeArquivoXml(evento);
    ligaDanfe(0);
    FisNFe1->ImprimeEvento();
}

// Mails an event file together with the document. The address, the document and the event are all
// obtained before the mail account is set, and cancelling any of them sends nothing.
void TformConfiguracaoNFCe::enviarEventoEmail()
{
    const auto para = pede(QStringLiteral("Enviar Email"), QStringLiteral("Email de destino"));
    if (!para) return;
    if (!abreNFe()) return;
    const QString evento = escolheXml(QStringLiteral("Selecione ao Evento"), kFiltroXml);
    if (evento.isEmpty()) return;
    FisNFe1->EventoNFe.Evento.Clear();
    FisNFe1->EventoNFe.LeArquivoXml(evento);
    // The event goes with the document's XML it refers to.
    contaEmail();
    // The message goes as a list of lines, hence the split. No copies are given, and the event's
    // file travels as an extra attachment.
    FisNFe1->NotasFiscais[0].EnviaEmail(para->trimmed(), static_cast<QLineEdit*>(Controle(QStringLiteral("edtEmailAssunto")))->text(),
                                        static_cast<QPlainTextEdit*>(Controle(QStringLiteral("mmEmailMsg")))->toPlainText().split(QLatin1Char('\n')),
                                        false, {}, {evento});
    MemoResp->appendPlainText(QStringLiteral("Email enviado para ") + para->trimmed());
}

// Asks the distribution service for documents. The answer goes to MemoResp alone, so memoRespWS
// and temp.xml keep what they had.
void TformConfiguracaoNFCe::distribuicao()
{
    const QString titulo = QStringLiteral("WebServices Distribuição Documentos Fiscais");
    QStringList v;
    // The answers are used by position. Only the state code becomes a number; the CNPJ/CPF and the
    // NSU values stay text, which keeps their leading zeros.
    for (const char* rotulo : {"Código da UF do Autor", "CNPJ/CPF do interessado no DF-e", "Último NSU recebido pelo ator", "NSU específico"}) {
        const auto r = pede(titulo, QString::fromUtf8(rotulo));
        if (!r) return;
        v << r->trimmed();
    }
    FisNFe1->DistribuicaoDFe(v[0].toInt(), v[1], v[2], v[3], QString());
    MemoResp->setPlainText(FisNFe1->WebServices().DistribuicaoDFe.RetWS);
    pgRespostas->setCurrentWidget(MemoResp);
}

// ---- printing, mail and checks ----

void TformConfiguracaoNFCe::imprimirDanfe()
{
    if (!abreNFe()) return;
    // Model 65, the NFC-e, picks printer 1 and any other model picks 0. It must be chosen after
    // loading, because the model comes from the file.
    ligaDanfe(FisNFe1->NotasFiscais[0].NFe.ide.modelo == 65 ? 1 : 0);
    FisNFe1->NotasFiscais.ImprimeDanfe();
}

// Makes PDFs of several documents at once. abreNFe is not used because it clears the list at each
// file, and here the files must add up.
void TformConfiguracaoNFCe::gerarPDF()
{
    FisNFe1->NotasFiscais.Clear();
    Dialogos::Resposta mais;
    // Declared outside the loop because the condition at its end still needs it.
    do {
        const QString arquivo = escolheXml(QStringLiteral("Selecione a NFE"));
        // Cancelling the file choice does not end the loop: the question about more documents is
        // asked all the same.
        if (!arquivo.isEmpty()) FisNFe1->NotasFiscais.LoadFromFile(arquivo);
        // Both No and Cancel end the choosing, and what was loaded is then generated; Cancel does
        // not throw it away.
        mais = Dialogos::Mensagem(QStringLiteral("Carregar mais Notas?"), QString(), Dialogos::Icone::Pergunta, Dialogos::Botoes::SimNaoCancelar);
    } while (mais == Dialogos::Resposta::Sim);
    // Nothing was chosen, so there is no first document to take the model from.
    if (FisNFe1->NotasFiscais.isEmpty()) return;
    // The first document decides the printer for the whole list.
    ligaDanfe(FisNFe1->NotasFiscais[0].NFe.ide.modelo == 65 ? 1 : 0);
    // The paths come back in one text, one per line: "a.pdf" and "b.pdf" joined by a line break
    // give two lines in the memo. Each is shown after passing through mapeia.
    for (const QString& pdf : FisNFe1->NotasFiscais.ImprimeDanfePdf().split(QStringLiteral("\r\n")))
        MemoResp->appendPlainText(QStringLiteral("Arquivo gerado em: ") + Caminhos::mapeia(pdf));
    pgRespostas->setCurrentWidget(MemoResp);
}

// Builds the mail account from the form's current fields and hands it to the engine. To be called
// before each sending, so that changes just typed are used.
void TformConfiguracaoNFCe::contaEmail()
{
    const auto campo = [this](const char* nome) { return static_cast<QLineEdit*>(Controle(QLatin1String(nome)))->text().trimmed(); };
    // Kept in a member because the engine is given a plain pointer and the account must still
    // exist when the mail goes out. The assignment destroys the previous account, so SetMAIL below
    // has to follow with the new pointer.
    m_conta = std::make_unique<Email::Conta>();
    m_conta->servidor = campo("edtSmtpHost");
    m_conta->porta = campo("edtSmtpPort").toInt();
    // The login is also the sender's address; there is no separate field for it.
    m_conta->usuario = m_conta->remetente = campo("edtSmtpUser");
    // Read without campo, which trims: a space at either end may be part of the password.
    m_conta->senha = static_cast<QLineEdit*>(Controle(QStringLiteral("edtSmtpPass")))->text();
    m_conta->nomeRemetente = QStringLiteral("Projeto Fis - FisNFe");
    // A secure connection always: direct TLS when the server asks for it, STARTTLS otherwise, so the
    // password never goes in the clear.
    m_conta->seguranca = static_cast<QCheckBox*>(Controle(QStringLiteral("cbEmailSSL")))->isChecked() ? Email::Conta::Seguranca::TlsDireto
                                                                                                     : Email::Conta::Seguranca::StartTls;
    // The folder with the authorities' certificates goes with the account, next to the
    // connection's security mode.
    m_conta->pastaCertificadosCA = campo("edtPastaCertificadosCA");
    FisNFe1->SetMAIL(m_conta.get());
}

void TformConfiguracaoNFCe::enviarNFeEmail()
{
    const auto para = pede(QStringLiteral("Enviar Email"), QStringLiteral("Email de destino"));
    if (!para) return;
    if (!abreNFe()) return;
    contaEmail();
    QStringList copias;
    // Copies are separated by semicolons. Blank pieces are skipped, so "x; ;y;" gives two copies,
    // x and y.
    for (const QString& c : static_cast<QLineEdit*>(Controle(QStringLiteral("edtEmailCopias")))->text().split(QLatin1Char(';')))
        if (!c.trimmed().isEmpty()) copias << c.trimmed();
    // The printer is matched to the document's model before the sending, as in imprimirDanfe.
    ligaDanfe(FisNFe1->NotasFiscais[0].NFe.ide.modelo == 65 ? 1 : 0);
    FisNFe1->NotasFiscais[0].EnviaEmail(para->trimmed(), static_cast<QLineEdit*>(Controle(QStringLiteral("edtEmailAssunto")))->text(),
                                        static_cast<QPlainTextEdit*>(Controle(QStringLiteral("mmEmailMsg")))->toPlainText().split(QLatin1Char('\n')),
                                        true, copias);
    MemoResp->appendPlainText(QStringLiteral("Email enviado para ") + para->trimmed());
}

// Checks the document against its schema. The engine reports a failure by throwing, so it is
// caught here to show the document's own error texts in memoDados instead of just the exception's.
void TformConfiguracaoNFCe::validarXML()
{
    TGeralConfNFe& g = FisNFe1->Configuracoes().Geral();
    // These two settings belong to the shared configuration and stay in force after this method,
    // even if the file choice is cancelled.
    g.ExibirErroSchema = false;
    // Layout of each alert: the engine puts the field's description and the message in place of
    // the two marks.
    g.SetFormatoAlerta(QStringLiteral("Campo:%DESCRICAO% - %MSG%"));
    if (!abreNFe()) return;
    // Taken before the try because the handler also reads the errors from it.
    NotaFiscal& nota = FisNFe1->NotasFiscais[0];
    try {
        FisNFe1->NotasFiscais.ValidaSchemaTodas();
    } catch (const std::exception& e) {
        pgRespostas->setCurrentWidget(memoDados);
        dados({QStringLiteral("Exception: ") + MensagemDe(e), QStringLiteral("Erro: ") + nota.ErroValidacao,
               QStringLiteral("Erro Completo: ") + nota.ErroValidacaoCompleto});
        return;
    }
    // A document that passes the schema may still have alerts, so they are shown along with the
    // success.
    dados({QStringLiteral("Alertas: ") + nota.Alertas});
    Dialogos::Mensagem(QStringLiteral("Nota Fiscal Eletrônica Valida"));
}

void TformConfiguracaoNFCe::validarAssinatura()
{
    if (!abreNFe()) return;
    pgRespostas->setCurrentWidget(MemoResp);
    // The memo is appended to, not replaced; the two blank lines set this result apart from the
    // earlier text.
    MemoResp->appendPlainText(QString());
    MemoResp->appendPlainText(QString());
    QString erros;
    // Covers the loaded list and gathers the errors in one text. On failure the signer's data is
    // not shown.
    if (!FisNFe1->NotasFiscais.ValidaAssinaturaTodas(erros)) {
        MemoResp->appendPlainText(QStringLiteral("Erro: ") + erros);
        return;
    }
    MemoResp->appendPlainText(QStringLiteral("OK: Assinatura Válida"));
    Certificado c;
    // This is the certificate carried inside the document's signature, so the lines below describe
    // who signed the file, not the certificate configured in this program.
    c.carregaX509(FisNFe1->NotasFiscais[0].NFe.signature.X509Certificate);
    MemoResp->appendPlainText(QStringLiteral("Assinado por: ") + c.razaoSocial());
    MemoResp->appendPlainText(QStringLiteral("CNPJ: ") + c.cnpj());
    MemoResp->appendPlainText(QStringLiteral("Num.Série: ") + c.numeroSerie());
    Dialogos::Mensagem(QStringLiteral("ASSINATURA VÁLIDA"));
}

void TformConfiguracaoNFCe::validarRegrasNegocio()
{
    if (!abreNFe()) return;
    // Started after the file is chosen, so the time spent in the dialog is not counted.
    QElapsedTimer relogio;
    relogio.start();
    QString erros;
    const bool ok = FisNFe1->NotasFiscais.ValidaRegrasNegocioTodas(erros);
    // Adding the milliseconds to midnight turns them into a clock text: 1234 ms shows as
    // "00:00:01:234". The time is taken before any message opens.
    const QString tempo = QStringLiteral("Tempo: ") + QTime(0, 0).addMSecs(int(relogio.elapsed())).toString(QStringLiteral("hh:mm:ss:zzz"));
    if (ok) {
        Dialogos::Mensagem(QStringLiteral("Tudo OK\n") + tempo);
    } else {
        dados({QStringLiteral("Erro: ") + erros});
        pgRespostas->setCurrentWidget(memoDados);
        Dialogos::Mensagem(QStringLiteral("Erros encontrados\n") + tempo);
    }
}

// Queries the loaded document and writes it again under a name that marks it as processed. The
// query has to come before the writing, since it is what brings the protocol.
void TformConfiguracaoNFCe::adicionarProtocolo()
{
    if (!abreNFe()) return;
    NotaFiscal& nota = FisNFe1->NotasFiscais[0];
    // A copy of the name as loaded, so the new name is built from the chosen file whatever happens
    // to the document's own name later.
    const QString original = nota.NomeArq;
    FisNFe1->Consulta();
    const TNFeConsulta& c = FisNFe1->WebServices().Consulta;
    Dialogos::Mensagem(c.Protocolo);
    mostraResposta(c.RetWS, c.RetornoWS);
    // Matches in either letter case: "123-nfe.xml" and "123-NFe.XML" both become
    // "123-procNfe.xml". A name without this ending stays as it is, and the writing then goes to
    // the chosen file itself.
    static const QRegularExpression sufixo(QStringLiteral("-nfe\\.xml"), QRegularExpression::CaseInsensitiveOption);
    QString arquivo = original;
    arquivo.replace(sufixo, QStringLiteral("-procNfe.xml"));
    nota.GravarXML(arquivo);
    // Reports the name the document has after the writing.
    const QString linha = QStringLiteral("Arquivo gravado em: ") + nota.NomeArq;
    Dialogos::Mensagem(linha);
    memoLog->appendPlainText(linha);
}

void TformConfiguracaoNFCe::carregarXMLEnviar()
{
    if (!abreNFe()) return;
    // The printer is set before sending, according to the loaded document's model.
    ligaDanfe(FisNFe1->NotasFiscais[0].NFe.ide.modelo == 65 ? 1 : 0);
    FisNFe1->EnviaNumero(1, true, false, false);
    // Unlike criarEnviar, the document stays loaded afterwards.
    linhasEnvio();
}

void TformConfiguracaoNFCe::btnImportarXMLClick()
{
    // The first filter shows the names the engine's documents usually carry; the TXT choice is
    // there because this operation reads both formats.
    const QString arquivo = escolheXml(QStringLiteral("Selecione a NFE"),
                                       QStringLiteral("Arquivos NFE (*-nfe.xml *-nfe.XML);;Arquivos XML (*.xml *.XML);;"
                                                      "Arquivos TXT (*.txt *.TXT);;Todos os Arquivos (*)"));
    if (arquivo.isEmpty()) return;
    TNotasFiscais& notas = FisNFe1->NotasFiscais;
    notas.Clear();
    // An NF-e TXT (its first line names it), else XML.
    QFile f(arquivo);
    // Judged by content, not extension. Case and spaces are ignored: "Nota Fiscal|1|" becomes
    // "NOTAFISCAL|1|" and counts as TXT. A file that cannot be opened counts as XML, and the
    // loader then deals with it.
    const bool txt = f.open(QIODevice::ReadOnly) && QString::fromLatin1(f.readLine()).trimmed().toUpper().remove(QLatin1Char(' ')).startsWith(
                                                        QLatin1String("NOTAFISCAL"));
    // Closed before the loader opens the same file by its path.
    f.close();
    try {
        if (txt)
            notas.LoadFromFileTXT(arquivo);
        else
            notas.LoadFromFile(arquivo);
    } catch (const std::exception&) {
        // A loading that fails midway may have added something, so the list is emptied before the
        // error is told.
        notas.Clear();
        Dialogos::MostraErro(QStringLiteral("Arquivo NFe Inválido"));
        return;
    }
    // A file can be read without an exception and still bring no document; the operator gets the
    // same message.
    if (notas.isEmpty()) {
        Dialogos::MostraErro(QStringLiteral("Arquivo NFe Inválido"));
        return;
    }
    MontaArvoreNFe(*trvwNFe, notas);
    pgRespostas->setCurrentWidget(trvwNFe);
}

// ---- the sample document ----

void TformConfiguracaoNFCe::GerarNFeExemplo(int numero)
{
    // Fills a complete sample document from the emitter's fields and fixed values, adds it to the
    // list and generates its XML. The amounts are tied together: price, tax base, totals, invoice,
    // instalments and payment all start from 100, so changing one means changing the others.
    const auto campo = [this](const char* nome) { return static_cast<QLineEdit*>(Controle(QLatin1String(nome)))->text().trimmed(); };
    // This is the engine's shared configuration: the model and version set here remain for the
    // operations run afterwards.
    auto& g = FisNFe1->Configuracoes().Geral();
    g.SetModeloDF(TModeloDF::moNFe);
    ligaDanfe(0);
    // The index is used directly as the enumeration's value, so the combo's items must keep the
    // order of TVersaoDF.
    g.VersaoDF = TVersaoDF(qobject_cast<QComboBox*>(Controle(QStringLiteral("cbVersaoDF")))->currentIndex());
    // The document is already in the engine's list from here on; what follows fills it in place.
    NotaFiscal& nota = FisNFe1->NotasFiscais.Add();
    TNFe& n = nota.NFe;
    // The clock is read once, so that issue, departure and due dates all start from the same
    // moment.
    const TDateTime agora = DataHoraDeQDateTime(QDateTime::currentDateTime());
    const QString uf = campo("edtEmitUF").toUpper();
    TIde& ide = n.ide;
    ide.cNF = numero;
    ide.natOp = QStringLiteral("VENDA PRODUCAO DO ESTAB.");
    ide.indPag = TIndicadorPagamento::ipVista;
    ide.modelo = 55;
    ide.serie = 1;
    ide.nNF = numero;
    ide.dEmi = agora;
    ide.dSaiEnt = agora;
    ide.hSaiEnt = agora;
    ide.tpNF = TTipoNF::tnSaida;
    // A combo with nothing selected has index -1; qMax turns that into the first emission type.
    ide.tpEmis = TTipoEmissao(qMax(0, qobject_cast<QComboBox*>(Controle(QStringLiteral("cbFormaEmissao")))->currentIndex()));
    // Fixed to the test environment, whatever the form says, because the contents are invented.
    ide.tpAmb = TTipoAmbiente::taHomologacao;
    ide.verProc = QStringLiteral("1.0.0.0");
    ide.cUF = UFParaCUF(uf);
    ide.cMunFG = campo("edtEmitCodCidade").toInt();
    ide.finNFe = TFinalidadeEmissao::fnNormal;
    ide.idDest = TDestinoOperacao::doInterna;
    ide.indFinal = TConsumidorFinal::cfConsumidorFinal;
    ide.indPres = TPresencaComprador::pcPresencial;
    // There may be no printer attached; the print type then keeps its default.
    if (FisNFe1->DANFE()) ide.tpImp = FisNFe1->DANFE()->TipoDANFE();

    TEmit& e = n.Emit;
    e.CNPJCPF = campo("edtEmitCNPJ");
    e.IE = campo("edtEmitIE");
    e.xNome = campo("edtEmitRazao");
    e.xFant = campo("edtEmitFantasia");
    e.enderEmit.fone = campo("edtEmitFone");
    // The postal code is a number here: "01001-000" becomes 1001000, without its leading zero.
    e.enderEmit.CEP = SoNumeros(campo("edtEmitCEP")).toInt();
    e.enderEmit.xLgr = campo("edtEmitLogradouro");
    e.enderEmit.nro = campo("edtEmitNumero");
    e.enderEmit.xCpl = campo("edtEmitComp");
    e.enderEmit.xBairro = campo("edtEmitBairro");
    e.enderEmit.cMun = campo("edtEmitCodCidade").toInt();
    e.enderEmit.xMun = campo("edtEmitCidade");
    e.enderEmit.UF = uf;
    e.enderEmit.cPais = 1058;
    e.enderEmit.xPais = QStringLiteral("BRASIL");
    e.CRT = TCRT::crtRegimeNormal;

    // A test recipient in the emitter's state.
    TDest& d = n.dest;
    d.CNPJCPF = QStringLiteral("11444777000161");
    // In the test environment the recipient's name has to be this text, so it is not to be swapped
    // for a friendlier one.
    d.xNome = QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");
    d.indIEDest = TIndicadorIEDest::inNaoContribuinte;
    d.enderDest.xLgr = QStringLiteral("Rua das Flores");
    d.enderDest.nro = QStringLiteral("100");
    d.enderDest.xBairro = QStringLiteral("Centro");
    // City and state are copied from the emitter so that the operation stays inside the state, as
    // idDest and the CFOP beginning with 5 declare.
    d.enderDest.cMun = e.enderEmit.cMun;
    d.enderDest.xMun = e.enderEmit.xMun;
    d.enderDest.UF = uf;
    d.enderDest.CEP = e.enderEmit.CEP;
    d.enderDest.cPais = 1058;
    d.enderDest.xPais = QStringLiteral("BRASIL");

    TDetCollectionItem& item = n.det.New();
    TProd& p = item.Prod;
    p.nItem = 1;
    p.cProd = QStringLiteral("067522");
    // The text the layout expects for a product without a barcode; the field is not left empty.
    p.cEAN = p.cEANTrib = QStringLiteral("SEM GTIN");
    p.xProd = QStringLiteral("TESTE DE PRODUTO");
    p.NCM = QStringLiteral("94051010");
    p.CFOP = QStringLiteral("5101");
    p.uCom = p.uTrib = QStringLiteral("UN");
    // One unit at 100 gives the vProd of 100 below. The commercial and the tax units are the same,
    // so they share quantity and price.
    p.qCom = p.qTrib = Currency(1);
    p.vUnCom = p.vUnTrib = 100;
    p.vProd = Currency(100);
    p.CEST = QStringLiteral("1111111");
    item.infAdProd = QStringLiteral("Informacao Adicional do Produto");
    TICMS& icms = item.Imposto.ICMS;
    icms.CST = TCSTICMS::cst00;
    icms.orig = TOrigemMercadoria::oeNacional;
    icms.modBC = TModalidadeBC::dbiValorOperacao;
    // The tax is the base times the rate: 100 at 18% gives 18. It is written out, not calculated,
    // so the three values must be changed together.
    icms.vBC = Currency(100);
    icms.pICMS = Currency(18);
    icms.vICMS = Currency(18);

    // The totals repeat the single item's amounts. The ICMS is contained in the price, so vNF is
    // 100 and not 118.
    TICMSTot& t = n.total.ICMSTot;
    t.vBC = Currency(100);
    t.vICMS = Currency(18);
    t.vProd = Currency(100);
    t.vNF = Currency(100);

    n.transp.modFrete = TModalidadeFrete::mfContaEmitente;
    TVolCollectionItem& v = n.transp.vol.New();
    v.qVol = 1;
    v.esp = QStringLiteral("Especie");
    v.marca = QStringLiteral("Marca");
    v.nVol = QStringLiteral("Numero");
    v.pesoL = Currency(100);
    v.pesoB = Currency(110);

    n.cobr.fat.nFat = QStringLiteral("Numero da Fatura");
    // Original and net amounts are equal because there is no discount.
    n.cobr.fat.vOrig = n.cobr.fat.vLiq = Currency(100);
    // Two instalments of 50 add up to the invoice's 100.
    for (const char* numeroDup : {"1234", "1235"}) {
        TDupCollectionItem& dup = n.cobr.dup.New();
        dup.nDup = QLatin1String(numeroDup);
        // A TDateTime counts days, with the time as the fraction: 45000.75 is floored to 45000 and
        // becomes 45010, ten days later with no time of day. Both instalments fall due on that
        // date.
        dup.dVenc = std::floor(agora) + 10;
        dup.vDup = Currency(50);
    }
    TobsItem& obs = n.infAdic.obsCont.New();
    obs.xCampo = QStringLiteral("ObsCont");
    obs.xTexto = QStringLiteral("Texto");
    TobsItem& fisco = n.infAdic.obsFisco.New();
    fisco.xCampo = QStringLiteral("ObsFisco");
    fisco.xTexto = QStringLiteral("Texto");
    TpagCollectionItem& pag = n.pag.New();
    pag.tPag = TFormaPagamento::fpDinheiro;
    // Paid in full, matching vNF.
    pag.vPag = Currency(100);
    // Comes last, since the XML is made from the fields filled above; anything set later would be
    // missing from it.
    nota.GerarXML();
}

} // namespace Ecf
