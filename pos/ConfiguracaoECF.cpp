/*
 * Turns the settings file into a map of "Secao/Chave" strings and back, and copies that map into
 * the NF-e engine. One table, built once by monta, describes the keys; reading and writing both
 * walk it, so a key absent from it is neither read into the map nor saved. LeConfiguracaoECF
 * normalises choices, booleans and integers and decrypts secrets, so the map holds clear text;
 * GravaConfiguracaoECF encrypts them again. AplicaConfiguracao expects a map that went through
 * that normalising, because it casts positions straight to engine enums. The order of the table
 * matters, since one default is worked out from a key read earlier.
 */
#include "pos/ConfiguracaoECF.h"

#include "fiscal/nfe/ws/FisNFe.h"
#include "platform/security/CofreSegredos.h"
#include "platform/windows/Caminhos.h"

#include <QSettings>

#include <stdexcept>

namespace Ecf {

using namespace nfe;

QString ArquivoECFIni() { return Caminhos::pastaPrograma() + QStringLiteral("/ECF.ini"); }

QString PastaCertificadosECF() { return Caminhos::pastaPrograma() + QStringLiteral("/Certificados"); }

// Returns the text as stored: no decryption, no hexadecimal decoding and no range check, so a
// Segredo or Memo key comes back in its file form. The default covers a missing key only; a key
// present with nothing after the equals sign gives an empty string.
QString LeIni(const QString& arquivo, const QString& secao, const QString& chave, const QString& padrao)
{
    QSettings ini(arquivo, QSettings::IniFormat);
    return ini.value(Chave(secao, chave), padrao).toString();
}

// Serves also as the filter for the web service state in AplicaConfiguracao, which compares after
// trimming and upper-casing, so entries must stay in capitals.
const QStringList& SiglasUF()
{
    static const QStringList siglas = {
        QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("BA"),
        QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
        QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
        QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
        QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"), QStringLiteral("SP"),
        QStringLiteral("SE"), QStringLiteral("TO")};
    return siglas;
}

namespace {

// Unlike the function of the same name in Caminhos, this one ends in a slash, so callers append a
// relative name directly.
QString pastaPrograma() { return Caminhos::pastaPrograma() + QLatin1Char('/'); }

// The literals are decoded as UTF-8 because entries such as "Produção" carry accents; Latin-1
// decoding would garble them.
QStringList lista(std::initializer_list<const char*> itens)
{
    QStringList l;
    for (const char* i : itens) l << QString::fromUtf8(i);
    return l;
}

// Two orders matter here. VersaoDF must come before PathSchemas, whose default is derived from it
// while reading. The entries of most choice lists must follow the numbering of the engine enum
// they are cast to, because only the position is stored: inserting an entry in the middle changes
// the meaning of files already written.
std::vector<ChaveECF> monta()
{
    std::vector<ChaveECF> c;
    // Section, key and control names are taken as Latin-1 and only the label as UTF-8, so accents
    // belong in the label alone. The range of an Inteiro key is not a parameter; it is set on the
    // last element after the call.
    const auto add = [&c](const char* secao, const char* chave, const char* controle, const char* rotulo, TipoChave tipo,
                          const QString& padrao = QString(), const QStringList& opcoes = {}) {
        ChaveECF k;
        k.secao = QString::fromLatin1(secao);
        k.chave = QString::fromLatin1(chave);
        k.controle = QString::fromLatin1(controle);
        k.rotulo = QString::fromUtf8(rotulo);
        k.tipo = tipo;
        k.padrao = padrao;
        k.opcoes = opcoes;
        c.push_back(k);
    };
    // These two strings serve both as boolean values and as list positions. As the default of
    // ModeloDF, "1" picks the second entry, "NFC-e (modelo 65)"; as the default of Ambiente it
    // picks "Homologação".
    const QString sim = QStringLiteral("1"), nao = QStringLiteral("0");
    using T = TipoChave;
    // The lists show what each position means; the file keeps the positions.
    add("Certificado", "SSLLib", "cbSSLLib", "Biblioteca de segurança", T::Indice, nao,
        lista({"Nenhuma", "OpenSSL", "CAPICOM", "CAPICOM com SOAP da plataforma", "WinCrypt", "Personalizada"}));
    add("Certificado", "CryptLib", "cbCryptLib", "Criptografia", T::Indice, nao, lista({"Nenhuma", "OpenSSL", "CAPICOM", "WinCrypt"}));
    add("Certificado", "HttpLib", "cbHttpLib", "Comunicação HTTP", T::Indice, nao,
        lista({"Nenhuma", "WinINet", "WinHTTP", "OpenSSL", "Indy"}));
    add("Certificado", "XmlSignLib", "cbXmlSignLib", "Assinatura do XML", T::Indice, nao,
        lista({"Nenhuma", "XMLSec", "Microsoft XML", "Microsoft XML com CAPICOM", "libxml2"}));
    add("Certificado", "Caminho", "edtCaminho", "Caminho do Certificado (PFX)", T::Texto);
    add("Certificado", "Senha", "edtSenha", "Senha", T::Segredo);
    add("Certificado", "NumSerie", "edtNumSerie", "Número de Série", T::Texto);
    add("Geral", "AtualizarXML", "cbxAtualizarXML", "Atualizar XML", T::Booleano, sim);
    add("Geral", "ExibirErroSchema", "cbxExibirErroSchema", "Exibir Erro Schema", T::Booleano, sim);
    add("Geral", "FormatoAlerta", "edtFormatoAlerta", "Formato Alerta", T::Texto,
        QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
    add("Geral", "FormaEmissao", "cbFormaEmissao", "Forma de Emissão", T::Indice, nao,
        lista({"1 - Normal", "2 - Contingência", "3 - SCAN", "4 - DPEC", "5 - FS-DA", "6 - SVC-AN", "7 - SVC-RS", "8 - SVC-SP",
               "9 - Contingência off-line"}));
    // A point of sale issues the NFC-e of the current layout, in homologation until the
    // administrator turns production on.
    add("Geral", "ModeloDF", "cbModeloDF", "Modelo Documento Fiscal", T::Indice, sim, lista({"NF-e (modelo 55)", "NFC-e (modelo 65)"}));
    // Position 3 is the fourth entry, "4.00". PastaSchemasPadrao has a parallel list of folders,
    // so a version added here needs its folder at the same position there.
    add("Geral", "VersaoDF", "cbVersaoDF", "Versão Documento Fiscal", T::Indice, QStringLiteral("3"), lista({"2.00", "3.00", "3.10", "4.00"}));
    add("Geral", "IdToken", "edtIdToken", "IdToken/IdCSC (Somente para NFC-e)", T::Texto);
    add("Geral", "Token", "edtToken", "Token/CSC (Somente para NFC-e)", T::Segredo);
    add("Geral", "RetirarAcentos", "cbxRetirarAcentos", "Retirar Acentos dos XMLs enviados", T::Booleano, sim);
    add("Geral", "Salvar", "ckSalvar", "Salvar Arquivos de Envio e Resposta", T::Booleano, sim);
    add("Geral", "PathSalvar", "edtPathLogs", "Pasta dos Logs", T::Texto, pastaPrograma() + QStringLiteral("Logs"));
    // The default stays empty in the table because it depends on another key's value;
    // LeConfiguracaoECF supplies it when the key is missing from the file.
    add("Geral", "PathSchemas", "edtPathSchemas", "Pasta dos Schemas", T::Texto);   // default by the layout version
    add("WebService", "UF", "cbUF", "Selecione UF:", T::Texto, QStringLiteral("SP"));
    add("WebService", "Ambiente", "rgTipoAmb", "Selecione o Ambiente de Destino", T::Indice, sim,
        lista({"Produção", "Homologação"}));
    add("WebService", "Visualizar", "cbxVisualizar", "Visualizar Mensagem", T::Booleano, nao);
    add("WebService", "SalvarSOAP", "cbxSalvarSOAP", "Salvar envelope SOAP", T::Booleano, nao);
    add("WebService", "AjustarAut", "cbxAjustarAut", "Ajustar Automaticamente prop. \"Aguardar\"", T::Booleano, nao);
    // Kept as text rather than Inteiro because empty has a meaning of its own: AplicaConfiguracao
    // then leaves the engine's value alone and copies it into the map. The same holds for
    // Tentativas and Intervalo.
    add("WebService", "Aguardar", "edtAguardar", "Aguardar", T::Texto, nao);
    add("WebService", "Tentativas", "edtTentativas", "Tentativas", T::Texto, QStringLiteral("5"));
    add("WebService", "Intervalo", "edtIntervalo", "Intervalo", T::Texto, nao);
    add("WebService", "TimeOut", "seTimeOut", "TimeOut", T::Inteiro, QStringLiteral("5000"));
    // The range goes to whichever key was added last, so no other add may come between the TimeOut
    // line and these two.
    c.back().minimo = 1000;
    c.back().maximo = 999999;
    add("WebService", "SSLType", "cbSSLType", "Versão do TLS", T::Indice, nao,
        lista({"Qualquer", "SSL 2", "SSL 3", "TLS 1.0", "TLS 1.1", "TLS 1.2", "TLS 1.3", "SSH 2"}));
    // The trusted roots of the services' server certificates (they chain to ICP-Brasil, which the
    // system's store does not hold) and the service address table: empty means the defaults.
    add("WebService", "PastaCertificadosCA", "edtPastaCertificadosCA", "Pasta das Autoridades Certificadoras", T::Texto);
    // Card payments of the NFC-e: the card operator's CNPJ and the authorisation code the
    // installation informs (the code the program always sent is the default).
    add("NFCe", "CNPJCredenciadora", "edtCNPJCredenciadora", "CNPJ da credenciadora de cartão", T::Texto);
    add("NFCe", "AutorizacaoCartao", "edtAutorizacaoCartao", "Código de autorização de cartão", T::Texto, QStringLiteral("067522"));
    add("Proxy", "Host", "edtProxyHost", "Host", T::Texto);
    add("Proxy", "Porta", "edtProxyPorta", "Porta", T::Texto);
    add("Proxy", "User", "edtProxyUser", "Usuário", T::Texto);
    add("Proxy", "Pass", "edtProxySenha", "Senha", T::Segredo);
    add("Arquivos", "Salvar", "cbxSalvarArqs", "Salvar arquivos em pastas separadas", T::Booleano, nao);
    add("Arquivos", "PastaMensal", "cbxPastaMensal", "Criar pastas mensalmente", T::Booleano, nao);
    add("Arquivos", "AddLiteral", "cbxAdicionaLiteral", "Adicionar Literal no nome das pastas", T::Booleano, nao);
    add("Arquivos", "EmissaoPathNFe", "cbxEmissaoPathNFe", "Salvar NFe pelo campo Data de Emissão", T::Booleano, nao);
    add("Arquivos", "SalvarPathEvento", "cbxSalvaPathEvento", "Salvar Arquivos de Eventos", T::Booleano, nao);
    add("Arquivos", "SepararPorCNPJ", "cbxSepararPorCNPJ", "Separar Arqs pelo CNPJ do Certificado", T::Booleano, nao);
    add("Arquivos", "SepararPorModelo", "cbxSepararPorModelo", "Separar Arqs pelo Modelo do Documento", T::Booleano, nao);
    add("Arquivos", "PathNFe", "edtPathNFe", "Pasta Arquivos NFe", T::Texto);
    add("Arquivos", "PathInu", "edtPathInu", "Pasta Arquivos Inutilização", T::Texto);
    add("Arquivos", "PathEvento", "edtPathEvento", "Pasta Arquivos Evento", T::Texto);
    add("Arquivos", "PathCan", "edtPathCan", "Pasta Arquivos Cancelamento", T::Texto);
    add("Arquivos", "PathDPEC", "edtPathDPEC", "Pasta Arquivos DPEC", T::Texto);
    add("Arquivos", "PathCCe", "edtPathCCe", "Pasta Arquivos CCe", T::Texto);
    add("Arquivos", "IniServicos", "edtIniServicos", "Tabela de endereços dos serviços", T::Texto);
    // The emitter keys double as their own labels; only the control name needs looking up, since
    // it does not always follow from the key (RazaoSocial is shown by edtEmitRazao).
    for (const char* k : {"CNPJ", "IE", "RazaoSocial", "Fantasia", "Fone", "CEP", "Logradouro", "Numero", "Complemento", "Bairro",
                          "CodCidade", "Cidade", "UF"}) {
        static const QHash<QString, QString> controles = {
            {QStringLiteral("CNPJ"), QStringLiteral("edtEmitCNPJ")},          {QStringLiteral("IE"), QStringLiteral("edtEmitIE")},
            {QStringLiteral("RazaoSocial"), QStringLiteral("edtEmitRazao")},  {QStringLiteral("Fantasia"), QStringLiteral("edtEmitFantasia")},
            {QStringLiteral("Fone"), QStringLiteral("edtEmitFone")},          {QStringLiteral("CEP"), QStringLiteral("edtEmitCEP")},
            {QStringLiteral("Logradouro"), QStringLiteral("edtEmitLogradouro")}, {QStringLiteral("Numero"), QStringLiteral("edtEmitNumero")},
            {QStringLiteral("Complemento"), QStringLiteral("edtEmitComp")},   {QStringLiteral("Bairro"), QStringLiteral("edtEmitBairro")},
            {QStringLiteral("CodCidade"), QStringLiteral("edtEmitCodCidade")}, {QStringLiteral("Cidade"), QStringLiteral("edtEmitCidade")},
            {QStringLiteral("UF"), QStringLiteral("edtEmitUF")}};
        // A key without an entry in the table would get an empty control name, so a new emitter
        // key must be added in both places. The byte array is named to keep its characters alive
        // while add copies them.
        const QByteArray controle = controles.value(QString::fromLatin1(k)).toLatin1();
        add("Emitente", k, controle.constData(), k, T::Texto);
    }
    add("Email", "Host", "edtSmtpHost", "Servidor SMTP", T::Texto);
    add("Email", "Port", "edtSmtpPort", "Porta", T::Texto);
    add("Email", "User", "edtSmtpUser", "Usuário", T::Texto);
    add("Email", "Pass", "edtSmtpPass", "Senha", T::Segredo);
    add("Email", "Assunto", "edtEmailAssunto", "Assunto do Email enviado", T::Texto);
    add("Email", "SSL", "cbEmailSSL", "SMTP exige conexão segura", T::Booleano, nao);
    add("Email", "Mensagem", "mmEmailMsg", "Mensagem do Email enviado", T::Memo);
    // Addresses that receive a copy of every NF-e the tool panel e-mails (none unless set).
    add("Email", "Copias", "edtEmailCopias", "Cópias do Email enviado (separadas por ;)", T::Texto);
    add("DANFE", "Tipo", "rgTipoDanfe", "DANFE", T::Indice, nao, lista({"Retrato", "Paisagem"}));
    add("DANFE", "LogoMarca", "edtLogoMarca", "Logomarca", T::Texto);
    return c;
}

// Strict conversion for the values typed as free text: surrounding spaces are accepted, but empty
// text, "5s" or a number too large for an int throws, quoting the text and the setting's name.
// Negative numbers pass.
int inteiro(const QString& texto, const QString& nome)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    if (!ok) throw std::runtime_error(QStringLiteral("\"%1\" não é um número válido (%2).").arg(texto, nome).toStdString());
    return n;
}

} // namespace

// Position 3 gives "Schemas/ve400". A position outside the list does not fail: value() returns an
// empty string and the path ends at "Schemas/".
QString PastaSchemasPadrao(int versao)
{
    static const QStringList versoes = {QStringLiteral("ve200"), QStringLiteral("ve300"), QStringLiteral("ve310"), QStringLiteral("ve400")};
    return pastaPrograma() + QStringLiteral("Schemas/") + versoes.value(versao);
}

// Built on the first call and shared from then on, so the defaults that contain the program folder
// are fixed at that moment. The reference stays valid for callers to keep.
const std::vector<ChaveECF>& ChavesECF()
{
    static const std::vector<ChaveECF> chaves = monta();
    return chaves;
}

// Missing or non-numeric text gives 0, the first entry, whatever default the table has. Values
// from LeConfiguracaoECF are already valid positions, so this matters for maps filled elsewhere.
int Posicao(const ValoresECF& v, const QString& secao, const QString& chave)
{
    return v.value(Chave(secao, chave)).toInt();
}

// Only the exact text "1" counts as on. The tolerance for "true" and for spaces is in
// LeConfiguracaoECF, so a map filled elsewhere must use "1" and "0".
bool Ligado(const ValoresECF& v, const QString& secao, const QString& chave)
{
    return v.value(Chave(secao, chave)) == QLatin1String("1");
}

// A missing file simply yields the defaults. Values are added to the map in table order, so a
// later key can depend on an earlier one. The file is written only when a secret was found in
// clear text, and only after all keys were read: if a secret fails to decrypt, the exception
// leaves before anything is changed.
ValoresECF LeConfiguracaoECF(const QString& arquivo)
{
    QSettings ini(arquivo, QSettings::IniFormat);
    ValoresECF v;
    bool regravar = false;
    for (const ChaveECF& k : ChavesECF()) {
        const QString nome = Chave(k.secao, k.chave);
        QString padrao = k.padrao;
        // Reads the layout version from the map being filled, which works only because VersaoDF
        // was handled earlier in the loop. With "3" there, the default becomes the ve400 folder.
        if (k.secao == QLatin1String("Geral") && k.chave == QLatin1String("PathSchemas"))
            padrao = PastaSchemasPadrao(Posicao(v, QStringLiteral("Geral"), QStringLiteral("VersaoDF")));
        // The default applies to a missing key. A text key present but empty stays empty, so an
        // empty PathSchemas in the file is not replaced by the derived folder.
        QString valor = ini.value(nome, padrao).toString();
        switch (k.tipo) {
        case TipoChave::Indice: {
            bool ok = false;
            const int n = valor.trimmed().toInt(&ok);
            // Positions are checked here because they are later cast to enums without a test. With
            // four entries, " 2 " becomes "2", while "4", "-1" and "abc" fall back to the default.
            valor = ok && n >= 0 && n < k.opcoes.size() ? QString::number(n) : padrao;
            break;
        }
        case TipoChave::Booleano:
            // Anything other than 1 or true, in either case of letters, becomes "0", even for a
            // key whose default is "1"; the default covers only a missing key.
            valor = valor.trimmed() == QLatin1String("1") || valor.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                        ? QStringLiteral("1")
                        : QStringLiteral("0");
            break;
        case TipoChave::Inteiro: {
            bool ok = false;
            const int n = valor.trimmed().toInt(&ok);
            // A number out of range is moved to the nearest limit, while text that is no number
            // takes the default: for TimeOut, "200" gives "1000" and "abc" gives "5000".
            valor = ok ? QString::number(qBound(k.minimo, n, k.maximo)) : padrao;
            break;
        }
        case TipoChave::Segredo:
            // The test on the stored text tells an encrypted value from one typed by hand, which
            // is taken as it stands. An empty secret needs neither decryption nor a rewrite.
            if (CofreSegredos::cifrado(valor)) {
                try {
                    valor = QString::fromUtf8(CofreSegredos::decifra(valor));
                } catch (const std::exception&) {
                    // Replaces the decryption error with one naming the key and the file, so the
                    // user knows which value to type in again. The whole read stops; no partial
                    // map is returned.
                    throw std::runtime_error(QStringLiteral("Não foi possível ler a configuração \"%1\" de %2: o valor foi gravado "
                                                            "com outra chave de segredos. Informe-o de novo.")
                                                 .arg(nome, arquivo)
                                                 .toStdString());
                }
            } else if (!valor.isEmpty()) {
                regravar = true;   // typed in clear: stored encrypted below
            }
            break;
        case TipoChave::Memo:
            // Reverses the hexadecimal form: "4F6CC3A1" becomes "Olá". fromHex skips characters
            // that are not hexadecimal digits, so plain text typed into the file does not survive.
            valor = QString::fromUtf8(QByteArray::fromHex(valor.toLatin1()));
            break;
        case TipoChave::Texto:
            break;
        }
        v.insert(nome, valor);
    }
    if (regravar) {
        // Goes over all secrets, not just the one typed in clear: those already encrypted are
        // encrypted again from their decrypted text in the map. The contains test keeps missing
        // keys from being added, and keys of other types are left untouched.
        for (const ChaveECF& k : ChavesECF())
            if (k.tipo == TipoChave::Segredo) {
                const QString nome = Chave(k.secao, k.chave);
                if (ini.contains(nome)) ini.setValue(nome, CofreSegredos::cifra(v.value(nome).toUtf8()));
            }
        ini.sync();
    }
    return v;
}

// Expects secrets in clear text, as LeConfiguracaoECF returns them, and does not validate: a
// choice out of range is written as it is and corrected only at the next read.
void GravaConfiguracaoECF(const QString& arquivo, const ValoresECF& valores)
{
    QSettings ini(arquivo, QSettings::IniFormat);
    // Drops everything first, including entries that are not in the table, so additions made to
    // the file by hand are lost on saving.
    ini.clear();
    for (const ChaveECF& k : ChavesECF()) {
        const QString nome = Chave(k.secao, k.chave);
        // A key missing from the map is written with its table default. For PathSchemas that is an
        // empty string, so callers should pass a complete map.
        const QString valor = valores.value(nome, k.padrao);
        // Memo text goes through UTF-8 to hexadecimal, so line breaks, quotes and accents reach
        // the file as plain digits: "Olá" is stored as "4F6CC3A1".
        if (k.tipo == TipoChave::Segredo)
            ini.setValue(nome, CofreSegredos::cifra(valor.toUtf8()));
        else if (k.tipo == TipoChave::Memo)
            ini.setValue(nome, QString::fromLatin1(valor.toUtf8().toHex().toUpper()));
        else
            ini.setValue(nome, valor);
    }
    // setValue changes only memory; the write happens in sync, so the status has to be tested
    // after it to notice a file that cannot be written.
    ini.sync();
    if (ini.status() != QSettings::NoError)
        throw std::runtime_error(QStringLiteral("Não foi possível gravar %1.").arg(arquivo).toStdString());
}

// The map is not const because empty wait, interval and attempts entries are filled in from the
// engine. Settings are applied as they are read, so an invalid number throws with the certificate
// and general options already changed but the time-out, proxy and file settings not yet. The NFCe,
// Emitente, Email and DANFE sections are not passed to the engine here.
void AplicaConfiguracao(TFisNFe& motor, ValoresECF& v)
{
    auto& c = motor.Configuracoes();
    const auto texto = [&v](const char* secao, const char* chave) { return v.value(Chave(QLatin1String(secao), QLatin1String(chave))); };
    const auto pos = [&v](const char* secao, const char* chave) { return Posicao(v, QLatin1String(secao), QLatin1String(chave)); };
    const auto liga = [&v](const char* secao, const char* chave) { return Ligado(v, QLatin1String(secao), QLatin1String(chave)); };

    // The loaded certificate is released before its file, password and serial number change, so
    // the engine does not go on holding one that belongs to the previous settings.
    motor.SSL()->DescarregarCertificado();
    motor.SSL()->PastaRepositorio = PastaCertificadosECF();
    c.Certificados().SetArquivoPFX(texto("Certificado", "Caminho"));
    c.Certificados().SetSenha(texto("Certificado", "Senha"));
    c.Certificados().SetNumeroSerie(texto("Certificado", "NumSerie"));
    // The library first: the individual back-ends chosen after it win over its defaults.
    c.Geral().SetSSLLib(TSSLLib(pos("Certificado", "SSLLib")));
    c.Geral().SetSSLCryptLib(TSSLCryptLib(pos("Certificado", "CryptLib")));
    c.Geral().SetSSLHttpLib(TSSLHttpLib(pos("Certificado", "HttpLib")));
    c.Geral().SetSSLXmlSignLib(TSSLXmlSignLib(pos("Certificado", "XmlSignLib")));

    auto& g = c.Geral();
    g.AtualizarXMLCancelado = liga("Geral", "AtualizarXML");
    g.ExibirErroSchema = liga("Geral", "ExibirErroSchema");
    g.RetirarAcentos = liga("Geral", "RetirarAcentos");
    g.SetFormatoAlerta(texto("Geral", "FormatoAlerta"));
    // The labels count from 1 but the positions from 0: "1 - Normal" is position 0 and "9 -
    // Contingência off-line" position 8. The cast uses the position, not the number in the label.
    g.SetFormaEmissao(TTipoEmissao(pos("Geral", "FormaEmissao")));
    g.SetModeloDF(TModeloDF(pos("Geral", "ModeloDF")));
    g.VersaoDF = TVersaoDF(pos("Geral", "VersaoDF"));
    g.SetIdCSC(texto("Geral", "IdToken"));
    g.SetCSC(texto("Geral", "Token"));
    g.Salvar = liga("Geral", "Salvar");

    auto& w = c.WebServices();
    const QString uf = texto("WebService", "UF").trimmed().toUpper();
    // An unknown abbreviation is skipped without an error and the engine keeps its current state;
    // " sp " is accepted as "SP".
    if (SiglasUF().contains(uf)) w.SetUF(uf);
    // Compared rather than cast, so the result does not depend on the enum's numbering: position 0
    // is "Produção", anything else homologation.
    w.SetAmbiente(pos("WebService", "Ambiente") == 0 ? TTipoAmbiente::taProducao : TTipoAmbiente::taHomologacao);
    w.Visualizar = liga("WebService", "Visualizar");
    w.Salvar = liga("WebService", "SalvarSOAP");
    w.AjustaAguardaConsultaRet = liga("WebService", "AjustarAut");
    // Values below 1000 are read as seconds: 5 becomes 5000 and 999 becomes 999000, while 1000
    // stays 1000 milliseconds. Zero stays zero.
    const auto milissegundos = [](int n) { return n < 1000 ? n * 1000 : n; };
    const QString aguardar = texto("WebService", "Aguardar").trimmed();
    // Empty text leaves the engine's wait as it is and puts it into the map, so the caller can
    // show the value in force. Interval and attempts below follow the same pattern.
    if (aguardar.isEmpty())
        v.insert(Chave(QStringLiteral("WebService"), QStringLiteral("Aguardar")), QString::number(w.AguardarConsultaRet));
    else
        w.AguardarConsultaRet = milissegundos(inteiro(aguardar, QStringLiteral("Aguardar")));
    const QString intervalo = texto("WebService", "Intervalo").trimmed();
    if (intervalo.isEmpty())
        v.insert(Chave(QStringLiteral("WebService"), QStringLiteral("Intervalo")), QString::number(w.IntervaloTentativas()));
    else
        w.SetIntervaloTentativas(milissegundos(inteiro(intervalo, QStringLiteral("Intervalo"))));
    // A plain count, so it skips the conversion from seconds that the wait and the interval go
    // through.
    const QString tentativas = texto("WebService", "Tentativas").trimmed();
    if (tentativas.isEmpty())
        v.insert(Chave(QStringLiteral("WebService"), QStringLiteral("Tentativas")), QString::number(w.Tentativas()));
    else
        w.SetTentativas(inteiro(tentativas, QStringLiteral("Tentativas")));
    // Converted without the strict check because LeConfiguracaoECF has already brought it to a
    // number within the key's range; in a map filled elsewhere, invalid text would become 0.
    w.SetTimeOut(texto("WebService", "TimeOut").toInt());
    w.SetProxyHost(texto("Proxy", "Host"));
    w.SetProxyPort(texto("Proxy", "Porta"));
    w.SetProxyUser(texto("Proxy", "User"));
    w.SetProxyPass(texto("Proxy", "Pass"));
    w.SetSSLType(TSSLType(pos("WebService", "SSLType")));
    w.SetPastaCertificadosCA(texto("WebService", "PastaCertificadosCA"));

    auto& a = c.Arquivos();
    a.Salvar = liga("Arquivos", "Salvar");
    a.SetSepararPorMes(liga("Arquivos", "PastaMensal"));
    a.AdicionarLiteral = liga("Arquivos", "AddLiteral");
    a.EmissaoPathNFe = liga("Arquivos", "EmissaoPathNFe");
    a.SalvarEvento = liga("Arquivos", "SalvarPathEvento");
    a.SepararPorCNPJ = liga("Arquivos", "SepararPorCNPJ");
    a.SepararPorModelo = liga("Arquivos", "SepararPorModelo");
    // The log and schema folders belong to the file settings of the engine, although their keys
    // are in the "Geral" section.
    a.SetPathSalvar(texto("Geral", "PathSalvar"));
    a.SetPathSchemas(texto("Geral", "PathSchemas"));
    a.PathNFe = texto("Arquivos", "PathNFe");
    a.PathInu = texto("Arquivos", "PathInu");
    a.PathEvento = texto("Arquivos", "PathEvento");
    // With an empty setting no call is made, so the engine keeps the address table it already has.
    if (!texto("Arquivos", "IniServicos").trimmed().isEmpty()) a.SetIniServicos(texto("Arquivos", "IniServicos").trimmed());
    // Comes last, once the state, the environment, the layout version and the address table have
    // been handed over.
    w.LerParams();
}

} // namespace Ecf
