#include "fiscal/monitor/MonitorFiscal.h"
#include "platform/devices/PosPrinter.h"

#include "finance/cobranca/RemessaBradesco.h"
#include "finance/cobranca/RemessaCaixa240.h"
#include "fiscal/monitor/Andamento.h"
#include "fiscal/monitor/Boletos.h"
#include "fiscal/monitor/Comando.h"
#include "fiscal/monitor/ConfiguracaoMotor.h"
#include "fiscal/monitor/DAMDFE.h"
#include "fiscal/monitor/DocumentoIni.h"
#include "fiscal/monitor/DocumentoMDFe.h"
#include "fiscal/monitor/PastaSegura.h"
#include "fiscal/nfe/codes/DataHora.h"
#include "fiscal/nfe/codes/TextoDataHora.h"
#include "fiscal/nfe/danfe/DANFCeRelatorio.h"
#include "fiscal/nfe/danfe/DANFeRL.h"
#include "fiscal/nfe/danfe/MotorFisNFe.h"
#include "fiscal/nfe/document/Excecao.h"
#include "fiscal/nfe/ws/Compactacao.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "platform/core/Codificacao.h"
#include "platform/core/Espera.h"
#include "platform/core/MunicipiosIBGE.h"
#include "platform/core/Texto.h"
#include "platform/report/Pintura.h"
#include "platform/report/Saida.h"
#include "platform/security/CofreSegredos.h"
#include "platform/windows/Caminhos.h"
#include "platform/windows/IniTexto.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSocketNotifier>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nfe;

namespace monitor {

namespace {

const QString kIni = QStringLiteral("MonitorFiscal.ini");
const QString kIniMotor = QStringLiteral("MonitorFiscalNFe.ini");
// An entry file older than this, whose writer cannot be seen, has been left by it.
constexpr qint64 kEntradaParadaMs = 2000;

QString chaveEm(const QString& texto)
{
    static const QRegularExpression re(QStringLiteral("(?<!\\d)(\\d{44})(?!\\d)"));
    const auto m = re.match(texto);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString comBarra(QString p)
{
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('\\')) && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('\\');
    return p;
}

// The answer: a status line and INI sections.
struct Resposta {
    QString status;
    QStringList linhasExtras;   // lines between the status line and the sections
    IniTexto ini;
    QString texto() const
    {
        QString r = status + QStringLiteral("\r\n");
        for (const QString& l : linhasExtras)
            r += l + QStringLiteral("\r\n");
        return r + ini.texto();
    }
    IniTexto::Secao& secao(const QString& nome) { return ini.novaSecao(nome); }
};

void poe(IniTexto::Secao& s, const QString& chave, const QString& valor) { IniTexto::acrescenta(s, chave, valor); }
void poe(IniTexto::Secao& s, const QString& chave, int valor) { IniTexto::acrescenta(s, chave, QString::number(valor)); }

QString dataHora(TDateTime v) { return v == 0 ? QString() : QDateTimeDe(v).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")); }

QString erro(const QString& m) { return QStringLiteral("ERRO: ") + m; }

QString semQuebras(QString t)
{
    t.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.simplified();
}

// A file name as the log shows it: one line, control characters visible.
QString nomeVisivel(const QString& nome)
{
    QString r;
    for (QChar c : nome)
        r += c.unicode() < 0x20 || c.unicode() == 0x7f ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
    return r;
}

// The text of an entry file: UTF-8 when it says so (byte-order mark) or when its bytes are UTF-8,
// else Windows-1252 (the program's ANSI files). Refused (empty, with `recusa` set): UTF-16 and
// binary content.
QString textoDaEntrada(const QByteArray& bytes, QString* recusa)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        *recusa = QStringLiteral("arquivo em UTF-16: grave o comando em ANSI (Windows-1252) ou UTF-8");
        return {};
    }
    if (bytes.contains('\0')) {
        *recusa = QStringLiteral("o arquivo contém bytes nulos: não é um comando em texto");
        return {};
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const QByteArray corpo = bom ? bytes.mid(3) : bytes;
    const bool soAscii = std::all_of(corpo.begin(), corpo.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (soAscii && !bom)
        return QString::fromLatin1(corpo);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString texto = utf8.decode(corpo);
    if (!utf8.hasError())
        return texto;
    if (bom) {
        *recusa = QStringLiteral("arquivo marcado como UTF-8 com bytes que não são UTF-8");
        return {};
    }
    return Codificacao::deWindows1252(bytes);
}

// Whether another process holds the file open for writing. A read lease is refused while any
// writer has it open; where the lease cannot be asked (a file of another user), the processes
// this user can see are looked at.
enum class Escritor { Nenhum, Aberto, Desconhecido };

Escritor escritorDe(int fd)
{
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        return Escritor::Nenhum;
    }
    if (errno == EAGAIN || errno == EBUSY)
        return Escritor::Aberto;
    struct stat alvo;
    if (::fstat(fd, &alvo) != 0)
        return Escritor::Desconhecido;
    DIR* procs = ::opendir("/proc");
    if (!procs)
        return Escritor::Desconhecido;
    Escritor r = Escritor::Desconhecido;
    while (const dirent* p = ::readdir(procs)) {
        if (p->d_name[0] < '0' || p->d_name[0] > '9')
            continue;
        const QByteArray base = QByteArray("/proc/") + p->d_name;
        DIR* fds = ::opendir((base + "/fd").constData());
        if (!fds)
            continue;
        while (const dirent* f = ::readdir(fds)) {
            struct stat st;
            if (f->d_name[0] == '.' || ::stat((base + "/fd/" + f->d_name).constData(), &st) != 0 || st.st_ino != alvo.st_ino
                || st.st_dev != alvo.st_dev)
                continue;
            QFile info(QString::fromLatin1(base + "/fdinfo/" + f->d_name));
            if (!info.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray& linha : info.readAll().split('\n'))
                if (linha.startsWith("flags:") && (linha.mid(6).trimmed().toInt(nullptr, 8) & O_ACCMODE) != O_RDONLY)
                    r = Escritor::Aberto;
        }
        ::closedir(fds);
        if (r == Escritor::Aberto)
            break;
    }
    ::closedir(procs);
    return r;
}

} // namespace

struct MonitorFiscal::Dados {
    QString pastaLocal;
    PastaSegura pasta;      // the monitor folder
    PastaSegura pastaNFe;   // PathNFe, when it lies outside the monitor folder
    PastaSegura pastaPDF;   // PastaPDF, when it lies outside both
    std::unique_ptr<QTemporaryDir> rascunho;   // private: printouts are made here, then filed
    QString pathNFeWindows;
    int formaEmissao = 1;
    bool sincrono = true;
    QString impressora;
    QString portaCupom;     // the receipt printer of the ESCPOS commands
    TFisPosPrinter cupom;
    QString pastaPDFWindows;
    ContaEmail conta;
    QString assuntoEmail, corpoEmail;
    TFisNFe motor;
    QStringList historico;
    ContaBoleto contaBoleto;
    QList<TituloBoleto> titulos;   // the slip list: kept between commands until BOLETO.LimparLista
    int inotify = -1;
    std::unique_ptr<QSocketNotifier> aviso;
    QSet<QString> notificadas;   // entries whose writer closed them or renamed them in
    QSet<QString> avisados;      // problems already written to the log
    std::unique_ptr<QTimer> varredura;
    bool processando = false;
    int lote = 0;
    Andamento* atual = nullptr;   // the command being carried out

    ~Dados()
    {
        aviso.reset();
        if (inotify >= 0)
            ::close(inotify);
    }
    qint64 linhas = 0;
    void registra(const QString& linha)
    {
        ++linhas;
        historico.append(linha);
        if (historico.size() > 200)
            historico.removeFirst();
    }
    // A problem that lasts is written to the log once.
    void avisa(const QString& linha)
    {
        if (!avisados.contains(linha)) {
            avisados.insert(linha);
            registra(linha);
        }
    }
};

MonitorFiscal::MonitorFiscal(const QString& pastaWindows) : d(std::make_unique<Dados>())
{
    m_pastaWindows = comBarra(pastaWindows.trimmed().isEmpty() ? QString::fromLatin1(kPastaPadrao) : pastaWindows.trimmed());
    QString local = Caminhos::mapeia(m_pastaWindows);
    if (!local.endsWith(QLatin1Char('/')))
        local += QLatin1Char('/');
    d->pastaLocal = local;
    d->pasta = PastaSegura(local);
    RecarregaConfiguracoes();
}

MonitorFiscal::~MonitorFiscal() = default;

QString MonitorFiscal::PastaDoUsuario(const QString& usuario)
{
    const IniTexto ini = IniTexto::deArquivo(Caminhos::mapeia(QStringLiteral("temp\\USUARIOMONITOR.ini")));
    return ini.valor(QStringLiteral("Usuarios"), usuario).trimmed();
}

QString MonitorFiscal::PastaLocal() const { return d->pastaLocal; }
QString MonitorFiscal::PathNFeWindows() const { return d->pathNFeWindows; }
TFisNFe& MonitorFiscal::Motor() { return d->motor; }
const QStringList& MonitorFiscal::Historico() const { return d->historico; }
qint64 MonitorFiscal::LinhasRegistradas() const { return d->linhas; }

IniTexto MonitorFiscal::leIni(const QString& nome) const
{
    if (d->pasta.tipo(nome) == PastaSegura::Tipo::Nenhum)
        return {};
    QString recusa;
    const QString texto = textoDaEntrada(d->pasta.le(nome, kLimiteEntrada), &recusa);
    if (!recusa.isEmpty())
        throw std::runtime_error(("Arquivo " + nome + " recusado: " + recusa).toStdString());
    return IniTexto::deTexto(texto);
}

void MonitorFiscal::gravaIni(const QString& nome, const IniTexto& ini) const
{
    d->pasta.grava(nome, Codificacao::paraWindows1252(ini.texto()));
}

void MonitorFiscal::RecarregaConfiguracoes()
{
    IniTexto ini = leIni(kIni);
    bool regravar = d->pasta.tipo(kIni) == PastaSegura::Tipo::Nenhum;
    d->pathNFeWindows = ini.valor(QStringLiteral("Arquivos"), QStringLiteral("PathNFe"));
    if (d->pathNFeWindows.isEmpty()) {
        d->pathNFeWindows = m_pastaWindows + QStringLiteral("NFe");
        ini.define(QStringLiteral("Arquivos"), QStringLiteral("PathNFe"), d->pathNFeWindows);
        regravar = true;
    }
    while (d->pathNFeWindows.endsWith(QLatin1Char('\\')))
        d->pathNFeWindows.chop(1);
    d->formaEmissao = ini.valor(QStringLiteral("Monitor"), QStringLiteral("FormaEmissao"), QStringLiteral("1")).toInt();
    if (d->formaEmissao < 1 || d->formaEmissao > 9)
        d->formaEmissao = 1;
    // One document, one exchange: the authority answers at once where it can (1), else by receipt.
    d->sincrono = ini.valor(QStringLiteral("Monitor"), QStringLiteral("EnvioSincrono"), QStringLiteral("1")) != QLatin1String("0");
    d->impressora = ini.valor(QStringLiteral("DANFE"), QStringLiteral("Impressora"));
    d->portaCupom = ini.valor(QStringLiteral("ESCPOS"), QStringLiteral("Porta")).trimmed();
    d->pastaPDFWindows = comBarra(ini.valor(QStringLiteral("DANFE"), QStringLiteral("PastaPDF"), m_pastaWindows + QStringLiteral("PDF")));
    // The XML and PDF folders are reached from their own roots when they lie elsewhere.
    const QString localNFe = localDe(d->pathNFeWindows);
    d->pastaNFe = d->pasta.relativo(localNFe).isEmpty() ? PastaSegura(localNFe) : PastaSegura();
    const QString localPDF = localDe(d->pastaPDFWindows);
    d->pastaPDF = d->pasta.relativo(localPDF).isEmpty() && (!d->pastaNFe.aberta() || d->pastaNFe.relativo(localPDF).isEmpty())
        ? PastaSegura(localPDF)
        : PastaSegura();

    const QString e = QStringLiteral("Email");
    ContaEmail& c = d->conta;
    c.servidor = ini.valor(e, QStringLiteral("Servidor"));
    c.porta = ini.valor(e, QStringLiteral("Porta"), QStringLiteral("587")).toInt();
    c.usuario = ini.valor(e, QStringLiteral("Usuario"));
    c.remetente = ini.valor(e, QStringLiteral("Remetente"));
    c.nomeRemetente = ini.valor(e, QStringLiteral("NomeRemetente"));
    c.pastaCertificadosCA = ini.valor(e, QStringLiteral("PastaCertificadosCA"));
    const QString seg = ini.valor(e, QStringLiteral("Seguranca"), QStringLiteral("STARTTLS")).toUpper();
    c.seguranca = seg == QLatin1String("TLS") ? ContaEmail::Seguranca::TlsDireto
                : seg == QLatin1String("NENHUMA") ? ContaEmail::Seguranca::Nenhuma
                                                  : ContaEmail::Seguranca::StartTls;
    d->assuntoEmail = ini.valor(e, QStringLiteral("Assunto"));
    d->corpoEmail = ini.valor(e, QStringLiteral("Mensagem"), QStringLiteral("Segue em anexo o XML e o DANFE do documento fiscal."));
    const QString senha = ini.valor(e, QStringLiteral("Senha"));
    if (!senha.isEmpty() && !CofreSegredos::cifrado(senha)) {
        // A password typed in clear is kept only encrypted from now on.
        ini.define(e, QStringLiteral("Senha"), CofreSegredos::cifra(senha.toUtf8()));
        regravar = true;
        c.senha = senha;
    } else {
        c.senha = senha.isEmpty() ? QString() : QString::fromUtf8(CofreSegredos::decifra(senha));
    }
    d->contaBoleto = ContaBoleto::de(ini);
    if (regravar)
        gravaIni(kIni, ini);

    // The engine's settings, re-saved at once when reading changed them (a secret typed in clear
    // is stored encrypted), keys and paths otherwise as typed.
    auto& conf = d->motor.Configuracoes();
    const IniTexto lido = leIni(kIniMotor);
    LeConfiguracaoMotor(conf, lido);
    IniTexto gravado = lido;
    GravaConfiguracaoMotor(conf, gravado);
    if (gravado.texto() != lido.texto())
        gravaIni(kIniMotor, gravado);
    // A certificate named by its Windows path ("C:\MonitorFiscalNF\loja.pfx") is found on this machine.
    static const QRegularExpression unidade(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    if (unidade.match(conf.Certificados().ArquivoPFX()).hasMatch())
        conf.Certificados().SetArquivoPFX(localDe(conf.Certificados().ArquivoPFX()));
    // The monitor files every document itself, at the paths the program relies on.
    conf.Geral().Salvar = false;
    conf.Arquivos().Salvar = false;
    conf.WebServices().Salvar = false;
    conf.WebServices().Visualizar = false;
    conf.Arquivos().SetPathSalvar(d->pastaLocal + QStringLiteral("Logs"));
}

void MonitorFiscal::exigeConfigurado() const
{
    const auto& cert = d->motor.Configuracoes().Certificados();
    if (cert.ArquivoPFX().isEmpty() && cert.DadosPFX().isEmpty())
        throw std::runtime_error(("Monitor fiscal não configurado: informe o certificado digital (ArquivoPFX e Senha) em "
                                  + m_pastaWindows + kIniMotor)
                                     .toStdString());
}

QString MonitorFiscal::localDe(const QString& caminhoWindows) const { return Caminhos::mapeia(caminhoWindows); }

QString MonitorFiscal::windowsDe(const QString& caminhoOriginal) const
{
    const QString caminhoLocal = QDir::cleanPath(caminhoOriginal);
    const QString pastaNFe = QDir::cleanPath(Caminhos::mapeia(d->pathNFeWindows));
    auto troca = [](QString rel) { return rel.replace(QLatin1Char('/'), QLatin1Char('\\')); };
    if (!pastaNFe.isEmpty() && caminhoLocal.startsWith(pastaNFe + QLatin1Char('/')))
        return d->pathNFeWindows + troca(caminhoLocal.mid(pastaNFe.size()));
    const QString pasta = QDir::cleanPath(d->pastaLocal) + QLatin1Char('/');
    if (caminhoLocal.startsWith(pasta))
        return m_pastaWindows + troca(caminhoLocal.mid(pasta.size()));
    return caminhoLocal;
}

QString MonitorFiscal::caminhoPermitido(const QString& caminhoWindows) const
{
    QString p = caminhoWindows.trimmed();
    if (p.startsWith(QLatin1Char('"')) && p.endsWith(QLatin1Char('"')) && p.size() >= 2)
        p = p.mid(1, p.size() - 2);
    if (p.isEmpty())
        throw std::runtime_error("Informe o caminho do arquivo XML");
    // A relative name is taken inside the monitor folder.
    const bool absoluto = p.size() > 2 && p.at(1) == QLatin1Char(':');
    const QString local = absoluto ? localDe(p) : localDe(m_pastaWindows + p);
    const QString canonico = QFileInfo(local).canonicalFilePath();
    if (canonico.isEmpty())
        throw std::runtime_error(("Arquivo não encontrado: " + p).toStdString());
    const QStringList raizes = {QFileInfo(d->pastaLocal).canonicalFilePath(), QFileInfo(localDe(d->pathNFeWindows)).canonicalFilePath()};
    for (const QString& r : raizes)
        if (!r.isEmpty() && canonico.startsWith(r + QLatin1Char('/')))
            return canonico;
    throw std::runtime_error(("Arquivo fora das pastas do monitor: " + p).toStdString());
}

QString MonitorFiscal::pastaDocumentos(const QString& cnpj, const QDate& mes, const QString& sub, const QString& tipo) const
{
    return d->pathNFeWindows + QLatin1Char('\\') + cnpj + QLatin1Char('\\') + tipo + QLatin1Char('\\') + mes.toString(QStringLiteral("yyyyMM"))
        + QLatin1Char('\\') + sub;
}

const PastaSegura& MonitorFiscal::raizDe(const QString& caminhoLocal, QString* relativo) const
{
    for (const PastaSegura* p : {&d->pasta, &d->pastaNFe, &d->pastaPDF}) {
        if (!p->aberta())
            continue;
        *relativo = p->relativo(caminhoLocal);
        if (!relativo->isEmpty())
            return *p;
    }
    throw std::runtime_error(("Caminho fora das pastas do monitor: " + windowsDe(caminhoLocal)).toStdString());
}

void MonitorFiscal::gravaLocal(const QString& caminhoLocal, const QByteArray& bytes) const
{
    QString relativo;
    raizDe(caminhoLocal, &relativo).grava(relativo, bytes);
}

QByteArray MonitorFiscal::leLocal(const QString& caminhoLocal) const
{
    QString relativo;
    return raizDe(caminhoLocal, &relativo).le(relativo, kLimiteEntrada);
}

void MonitorFiscal::grava(const QString& caminhoLocal, const QString& conteudo) const
{
    QByteArray b = conteudo.toUtf8();
    if (!conteudo.startsWith(QLatin1String("<?xml")))
        b.prepend("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    gravaLocal(caminhoLocal, b);
}

QString MonitorFiscal::rascunho() const
{
    if (!d->rascunho) {
        d->rascunho = std::make_unique<QTemporaryDir>();
        if (!d->rascunho->isValid())
            throw std::runtime_error("Não foi possível criar a pasta temporária do monitor");
    }
    return d->rascunho->path() + QLatin1Char('/');
}

QString MonitorFiscal::guardaPdf(const QString& feito) const
{
    QFile f(feito);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("PDF não gerado: " + QFileInfo(feito).fileName()).toStdString());
    const QString destino = QDir(localDe(d->pastaPDFWindows)).filePath(QFileInfo(feito).fileName());
    gravaLocal(destino, f.readAll());
    f.remove();
    return windowsDe(destino);
}

QString MonitorFiscal::NomeResposta(const QString& entrada)
{
    QString r = entrada;
    static const char* para = "sai";
    for (int i = 0; i < 3 && i < r.size(); ++i) {
        const bool maiuscula = r.at(i).isUpper();
        const QChar c = QLatin1Char(para[i]);
        r[i] = maiuscula ? c.toUpper() : c;
    }
    return r;
}

// ---------------------------------------------------------------- watching

void MonitorFiscal::Inicia(int intervaloVarreduraMs)
{
    // The file-system notification says when a writer closed an entry or renamed it in.
    d->inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (d->inotify >= 0
        && ::inotify_add_watch(d->inotify, QFile::encodeName(d->pastaLocal).constData(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR) >= 0) {
        d->aviso = std::make_unique<QSocketNotifier>(d->inotify, QSocketNotifier::Read);
        QObject::connect(d->aviso.get(), &QSocketNotifier::activated, [this] {
            alignas(inotify_event) char buf[16384];
            for (;;) {
                const ssize_t n = ::read(d->inotify, buf, sizeof buf);
                if (n <= 0)
                    break;
                for (ssize_t i = 0; i < n;) {
                    const auto* ev = reinterpret_cast<const inotify_event*>(buf + i);
                    const QString nome = ev->len > 0 ? QFile::decodeName(ev->name) : QString();
                    if ((ev->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) && nome.startsWith(QLatin1String("ent"), Qt::CaseInsensitive))
                        d->notificadas.insert(nome);
                    i += ssize_t(sizeof(inotify_event)) + ev->len;
                }
            }
            ProcessaEntradas();
        });
    }
    d->varredura = std::make_unique<QTimer>();
    d->varredura->setInterval(intervaloVarreduraMs);
    QObject::connect(d->varredura.get(), &QTimer::timeout, [this] { ProcessaEntradas(); });
    d->varredura->start();
    QTimer::singleShot(0, [this] { ProcessaEntradas(); });
}

QString MonitorFiscal::proximaEntrada(const QSet<QString>& deixadas)
{
    static const QRegularExpression padrao(QStringLiteral("^ent.*\\.txt$"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    struct Candidata {
        QString nome;
        qint64 quando;
    };
    QList<Candidata> candidatas;
    for (const QString& nome : d->pasta.nomes())
        if (padrao.match(nome).hasMatch() && !deixadas.contains(nome))
            candidatas.append({nome, d->pasta.modificado(nome)});
    std::sort(candidatas.begin(), candidatas.end(), [](const Candidata& a, const Candidata& b) { return a.quando < b.quando; });
    QSet<QString> presentes;
    for (const Candidata& c : candidatas)
        presentes.insert(c.nome);
    d->notificadas.intersect(presentes);   // names gone meanwhile are forgotten
    const qint64 agora = QDateTime::currentMSecsSinceEpoch();
    for (const Candidata& c : candidatas) {
        const PastaSegura::Tipo tipo = d->pasta.tipo(c.nome);
        if (tipo == PastaSegura::Tipo::Nenhum)
            continue;
        if (tipo == PastaSegura::Tipo::Pasta) {
            d->avisa(QStringLiteral("%1: é uma pasta, não um arquivo de comando").arg(nomeVisivel(c.nome)));
            continue;
        }
        if (d->pasta.tipo(NomeResposta(c.nome)) == PastaSegura::Tipo::Pasta) {
            d->avisa(QStringLiteral("%1: aguardando, o nome da resposta %2 é de uma pasta").arg(nomeVisivel(c.nome), nomeVisivel(NomeResposta(c.nome))));
            continue;
        }
        if (tipo == PastaSegura::Tipo::Arquivo) {
            // Taken only when its writer has finished with it.
            QString motivo;
            const int fd = d->pasta.abreArquivo(c.nome, kLimiteEntrada, &motivo);
            if (fd >= 0) {
                const Escritor e = escritorDe(fd);
                ::close(fd);
                if (e == Escritor::Aberto)
                    continue;
                if (e == Escritor::Desconhecido && !d->notificadas.contains(c.nome) && agora - c.quando < kEntradaParadaMs)
                    continue;
            }
        }
        d->notificadas.remove(c.nome);
        return c.nome;
    }
    return {};
}

void MonitorFiscal::gravaAndamento(const Andamento& a) const
{
    d->pasta.grava(QLatin1String(Andamento::kPasta) + QLatin1Char('/') + a.arquivo, a.serializa());
}

void MonitorFiscal::marca(Andamento::Etapa etapa, const QString& chave)
{
    if (!d->atual)
        return;
    d->atual->etapa = etapa;
    if (!chave.isEmpty())
        d->atual->chave = chave;
    gravaAndamento(*d->atual);   // recorded before the step is taken
}

bool MonitorFiscal::entrega(Andamento& a)
{
    const QString saida = NomeResposta(a.entrada);
    const QString registro = QLatin1String(Andamento::kPasta) + QLatin1Char('/') + a.arquivo;
    if (d->pasta.tipo(saida) == PastaSegura::Tipo::Pasta) {
        d->avisa(QStringLiteral("%1: resposta pendente, o nome %2 é de uma pasta").arg(nomeVisivel(a.entrada), nomeVisivel(saida)));
        return false;
    }
    try {
        if (a.temporario.isEmpty()) {
            // The answer is written aside and the record says so before it is put in place: a
            // monitor stopped in between knows at its next start whether it was delivered.
            QString texto = a.texto;
            if (!texto.endsWith(QLatin1String("\r\n")))
                texto += QStringLiteral("\r\n");
            a.temporario = d->pasta.preparaGravacao(saida, Codificacao::paraWindows1252(texto));
            gravaAndamento(a);
        } else if (d->pasta.tipo(a.temporario) == PastaSegura::Tipo::Nenhum) {
            d->pasta.remove(registro);   // delivered before the stop: never twice
            return false;
        }
        d->pasta.confirmaGravacao(saida, a.temporario);
    } catch (const std::exception& e) {
        d->avisa(QStringLiteral("%1: resposta não gravada: %2").arg(nomeVisivel(a.entrada), QString::fromUtf8(e.what())));
        return false;
    }
    d->pasta.remove(registro);
    d->registra(nomeVisivel(a.entrada) + QStringLiteral(": ") + a.texto.section(QLatin1Char('\n'), 0, 0).trimmed());
    return true;
}

int MonitorFiscal::retomaPendentes()
{
    QStringList registros;
    for (const QString& n : d->pasta.nomes(QLatin1String(Andamento::kPasta)))
        if (n.endsWith(QLatin1String(".cmd")) && !n.startsWith(QLatin1Char('.')))
            registros.append(n);
    registros.sort();
    int feitos = 0;
    for (const QString& nome : registros) {
        Andamento a;
        try {
            a = Andamento::de(nome, d->pasta.le(QLatin1String(Andamento::kPasta) + QLatin1Char('/') + nome, 4 * kLimiteEntrada));
        } catch (const std::exception& e) {
            d->avisa(QString::fromUtf8(e.what()));
            continue;
        }
        if (a.etapa == Andamento::Etapa::Recebido && d->pasta.tipo(a.entrada) != PastaSegura::Tipo::Nenhum) {
            // Stopped before the entry was even removed: it is taken again as it stands.
            d->pasta.remove(QLatin1String(Andamento::kPasta) + QLatin1Char('/') + nome);
            continue;
        }
        if (a.etapa != Andamento::Etapa::Respondido) {
            // Taken by a run that ended before answering it.
            d->atual = &a;
            const QString resposta = retoma(a);
            d->atual = nullptr;
            a.etapa = Andamento::Etapa::Respondido;
            a.texto = resposta;
            gravaAndamento(a);
        }
        if (entrega(a))
            ++feitos;
    }
    return feitos;
}

bool MonitorFiscal::atende(const QString& entrada)
{
    Andamento a;
    a.arquivo = Andamento::novoNome();
    a.entrada = entrada;
    QString recusa;
    try {
        a.texto = textoDaEntrada(d->pasta.le(entrada, kLimiteEntrada), &recusa);
    } catch (const std::exception& e) {
        recusa = QString::fromUtf8(e.what());
    }
    if (!recusa.isEmpty()) {
        a.etapa = Andamento::Etapa::Respondido;
        a.texto = erro(recusa.startsWith(QLatin1String("Arquivo ")) ? recusa : QStringLiteral("Arquivo %1 recusado: %2").arg(nomeVisivel(entrada), recusa));
    }
    try {
        gravaAndamento(a);
    } catch (const std::exception& e) {
        // Without its record the command is not taken: it waits in the folder.
        d->avisa(QStringLiteral("%1: não foi possível registrar o comando: %2").arg(nomeVisivel(entrada), QString::fromUtf8(e.what())));
        return false;
    }
    d->pasta.remove(entrada);
    if (a.etapa != Andamento::Etapa::Respondido) {
        d->atual = &a;
        const QString resposta = Executa(a.texto);
        d->atual = nullptr;
        a.etapa = Andamento::Etapa::Respondido;
        a.texto = resposta;
        try {
            gravaAndamento(a);
        } catch (const std::exception& e) {
            d->avisa(QStringLiteral("%1: andamento não gravado: %2").arg(nomeVisivel(entrada), QString::fromUtf8(e.what())));
        }
    }
    entrega(a);
    return true;
}

int MonitorFiscal::ProcessaEntradas()
{
    if (d->processando)
        return 0;   // a command running now finishes before the next is taken
    d->processando = true;
    int feitos = 0;
    try {
        feitos += retomaPendentes();
        QSet<QString> deixadas;   // not taken this time round
        for (QString nome = proximaEntrada(deixadas); !nome.isEmpty(); nome = proximaEntrada(deixadas)) {
            if (atende(nome))
                ++feitos;
            else
                deixadas.insert(nome);
        }
    } catch (const std::exception& e) {
        d->avisa(QStringLiteral("Falha ao ler a pasta do monitor: ") + QString::fromUtf8(e.what()));
    }
    d->processando = false;
    return feitos;
}

QString MonitorFiscal::protegido(const std::function<QString()>& comando)
{
    try {
        return comando();
    } catch (const ErroComando& e) {
        return erro(e.mensagem());
    } catch (const ErroDocumento& e) {
        return erro(e.mensagem());
    } catch (const EFisDFeException& e) {
        QString m = e.Mensagem();
        if (m.startsWith(QLatin1String("ERRO: ")))
            m = m.mid(6);
        return erro(semQuebras(m));
    } catch (const std::exception& e) {
        return erro(semQuebras(QString::fromUtf8(e.what())));
    } catch (...) {
        return erro(QStringLiteral("Falha inesperada ao executar o comando"));
    }
}

QString MonitorFiscal::Executa(const QString& texto)
{
    return protegido([&] { return executaComando(Comando::interpreta(texto)); });
}

QString MonitorFiscal::executaComando(const Comando& c)
{
    if (c.e("NFe.CriarEnviarNFe"))
        return criarNFe(c, true);
    if (c.e("NFe.CriarNFe"))
        return criarNFe(c, false);
    if (c.e("NFe.EnviarNFe"))
        return enviarNFe(c);
    if (c.e("NFe.ConsultarNFe"))
        return consultar(c);
    if (c.e("NFe.CancelarNFe"))
        return cancelar(c);
    if (c.e("NFe.CartaDeCorrecao"))
        return cartaCorrecao(c);
    if (c.e("NFe.InutilizarNFe"))
        return inutilizar(c);
    if (c.e("NFe.SetFormaEmissao"))
        return formaEmissao(c);
    if (c.e("NFe.ImprimirDanfe"))
        return imprimirDanfe(c, false);
    if (c.e("NFe.ImprimirDanfePDF"))
        return imprimirDanfe(c, true);
    if (c.e("NFe.ImprimirEvento"))
        return imprimirEvento(c);
    if (c.e("NFe.EnviarEmail"))
        return enviarEmail(c);
    if (c.e("NFe.StatusServico"))
        return statusServico();
    if (c.e("IBGE.BuscarPorNome"))
        return buscarCidade(c);
    const QString g = c.grupo().toUpper();
    if (g == QLatin1String("BOLETO"))
        return boleto(c);
    if (c.e("MDFe.CriarEnviarMDFe"))
        return criarEnviarMDFe(c);
    if (c.e("MDFe.EncerrarMDFe"))
        return encerrarMDFe(c);
    if (c.e("MDFe.ImprimirDAMDFe"))
        return imprimirDamdfe(c);
    if (g == QLatin1String("ESCPOS"))
        return escpos(c);
    if (g == QLatin1String("MDFE"))
        return erro(QStringLiteral("Comando %1 não disponível neste monitor").arg(c.nome()));
    return erro(QStringLiteral("Comando desconhecido: %1").arg(c.nome()));
}

// ---------------------------------------------------------------- NF-e documents

QString MonitorFiscal::criarNFe(const Comando& c, bool enviar)
{
    exigeConfigurado();
    const IniTexto doc = IniTexto::deTexto(c.documento());
    TFisNFe& m = d->motor;
    m.NotasFiscais.Clear();
    NotaFiscal& nota = m.NotasFiscais.Add();
    OpcoesDocumento op;
    op.ambiente = m.Configuracoes().WebServices().AmbienteCodigo();
    op.formaEmissao = d->formaEmissao;
    LeDocumentoIni(doc, nota.NFe, op);
    m.Configuracoes().Geral().SetModeloDF(nota.NFe.ide.modelo == 65 ? TModeloDF::moNFCe : TModeloDF::moNFe);
    m.Configuracoes().Geral().SetFormaEmissao(nota.NFe.ide.tpEmis);
    nota.GerarXML();
    nota.Assinar();
    nota.ValidaSchema();
    const QString chave = SoNumeros(nota.NFe.infNFe.ID);
    // Every document created is kept in Logs until it is authorised.
    const QString logs = d->pastaLocal + QStringLiteral("Logs/") + chave + QStringLiteral("-nfe.xml");
    grava(logs, nota.XMLAssinado);
    nota.NomeArq = logs;
    if (!enviar || nota.NFe.ide.tpEmis == TTipoEmissao::teOffLine)
        return respostaEnvio(nota, QString(), TipoResposta::Criado);
    marca(Andamento::Etapa::Chave, chave);
    return enviaDocumento(nota, false);
}

QString MonitorFiscal::enviaDocumento(NotaFiscal& nota, bool retomada)
{
    TFisNFe& m = d->motor;
    QString falha;
    try {
        const QString lote = QString::number(++d->lote);
        // The last batch sent is kept for the program.
        grava(d->pastaLocal + QStringLiteral("Logs/1-env-lot.xml"),
              QStringLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><idLote>%1</idLote><indSinc>%2</indSinc>")
                      .arg(lote, d->sincrono ? QStringLiteral("1") : QStringLiteral("0"))
                  + QString(nota.XMLAssinado).remove(QRegularExpression(QStringLiteral("^<\\?xml[^>]*\\?>")))
                  + QStringLiteral("</enviNFe>"));
        marca(Andamento::Etapa::Enviado, SoNumeros(nota.NFe.infNFe.ID));
        m.WebServices().Envia(lote, d->sincrono);
    } catch (const EFisDFeException& e) {
        falha = e.Mensagem();
    } catch (const std::exception& e) {
        falha = QString::fromUtf8(e.what());
    }
    // Sent again after a restart, the document may have been authorised by the first send after
    // all (the authority then says duplicate): its protocol is asked for.
    const int cStat = nota.NFe.procNFe.cStat ? nota.NFe.procNFe.cStat
                    : m.WebServices().Retorno.cStat ? m.WebServices().Retorno.cStat
                                                    : m.WebServices().Enviar.cStat;
    if (retomada && cStat == 204)
        autorizadaNaAutoridade();
    return respostaEnvio(nota, falha, TipoResposta::Enviado);
}

bool MonitorFiscal::autorizadaNaAutoridade()
{
    TFisNFe& m = d->motor;
    auto& ws = m.WebServices().Consulta;
    ws.Limpar();
    try {
        m.Consulta();
    } catch (const EFisDFeException&) {
        if (ws.cStat == 0)
            throw;
    }
    const NotaFiscal& nota = m.NotasFiscais[0];
    return TFisNFe::CstatProcessado(nota.NFe.procNFe.cStat) && !nota.NFe.procNFe.nProt.isEmpty();
}

QString MonitorFiscal::retoma(Andamento& a)
{
    // Nothing sent yet, or not a document: carried out as it was given.
    if (a.etapa == Andamento::Etapa::Recebido || a.chave.size() != 44)
        return Executa(a.texto);
    return protegido([&] {
        exigeConfigurado();
        const Comando c = Comando::interpreta(a.texto);
        const QString logs = d->pastaLocal + QStringLiteral("Logs/") + a.chave + QStringLiteral("-nfe.xml");
        const QString arquivo = c.e("NFe.EnviarNFe") ? caminhoPermitido(c.argumentos().value(0)) : logs;
        TFisNFe& m = d->motor;
        m.NotasFiscais.Clear();
        if (!m.NotasFiscais.LoadFromString(QString::fromUtf8(leLocal(arquivo))) || m.NotasFiscais.Count() != 1)
            throw std::runtime_error(("Não foi possível ler a NF-e " + a.chave + " guardada antes da interrupção").toStdString());
        NotaFiscal& nota = m.NotasFiscais[0];
        nota.NomeArq = arquivo;
        m.Configuracoes().Geral().SetModeloDF(nota.NFe.ide.modelo == 65 ? TModeloDF::moNFCe : TModeloDF::moNFe);
        // Sent before the interruption: the authority says whether it holds the document.
        if (a.etapa == Andamento::Etapa::Enviado && autorizadaNaAutoridade())
            return respostaEnvio(nota, QString(), TipoResposta::Consultado);
        return enviaDocumento(nota, true);
    });
}

QString MonitorFiscal::respostaEnvio(NotaFiscal& nota, const QString& falhaEnvio, TipoResposta tipo)
{
    TFisNFe& m = d->motor;
    const QString chave = SoNumeros(nota.NFe.infNFe.ID);
    const int numero = nota.NFe.ide.nNF;
    const auto& env = m.WebServices().Enviar;
    const auto& ret = m.WebServices().Retorno;
    Resposta r;
    const QString logsWin = m_pastaWindows + QStringLiteral("Logs\\") + chave + QStringLiteral("-nfe.xml");

    if (tipo == TipoResposta::Criado) {
        r.status = QStringLiteral("OK: ") + logsWin;
        r.linhasExtras << QStringLiteral("Arquivo=") + logsWin;
        auto& s = r.secao(QStringLiteral("NFe%1").arg(numero));
        poe(s, QStringLiteral("chDFe"), chave);
        poe(s, QStringLiteral("ChNFe"), chave);
        poe(s, QStringLiteral("Arquivo"), logsWin);
        poe(r.secao(QStringLiteral("NFe_Arq%1").arg(numero)), QStringLiteral("Arquivo"), logsWin);
        return r.texto();
    }

    int cStat = nota.NFe.procNFe.cStat;
    QString xMotivo = nota.NFe.procNFe.xMotivo;
    // Received (103) but still in processing after the receipt queries (105).
    const bool emProcessamento = cStat == 0 && ret.cStat == 105;
    if (cStat == 0) {
        cStat = ret.cStat != 0 && ret.cStat != 104 ? ret.cStat : env.cStat;
        xMotivo = ret.cStat != 0 && ret.cStat != 104 ? ret.xMotivo : env.xMotivo;
    }
    if (emProcessamento) {
        cStat = 105;
        xMotivo = QStringLiteral("Lote em processamento");
    }
    const bool semResposta = cStat == 0;
    const bool autorizada = TFisNFe::CstatProcessado(nota.NFe.procNFe.cStat) && !nota.NFe.procNFe.nProt.isEmpty();
    if (semResposta)
        xMotivo = semQuebras(falhaEnvio.isEmpty() ? QStringLiteral("Sem resposta do serviço") : falhaEnvio);

    // The authority reports the key it holds for a duplicate: the program takes it between brackets.
    if (cStat == 539) {
        const QString outra = chaveEm(xMotivo.mid(xMotivo.indexOf(QLatin1Char('['))));
        xMotivo = QStringLiteral("Rejeicao: Duplicidade de NF-e com diferenca na Chave de Acesso [%1]").arg(outra);
    }

    QString arquivoWin = logsWin;
    if (autorizada) {
        const QString pasta = pastaDocumentos(SoNumeros(nota.NFe.Emit.CNPJCPF), DataDe(nota.NFe.ide.dEmi), QStringLiteral("NFe"));
        arquivoWin = pasta + QLatin1Char('\\') + chave + QStringLiteral("-nfe.xml");
        grava(localDe(arquivoWin), nota.XMLOriginal);
        // The authorised document also stands in Arqs, where a later duplicate points.
        grava(d->pastaLocal + QStringLiteral("Arqs/") + chave + QStringLiteral("-nfe.xml"), nota.XMLOriginal);
        d->pasta.remove(QStringLiteral("Logs/") + chave + QStringLiteral("-nfe.xml"));
        nota.NomeArq = localDe(arquivoWin);
    }

    if (autorizada)
        r.status = QStringLiteral("OK: ") + (nota.NFe.ide.modelo == 65 ? arquivoWin : xMotivo);
    else if (emProcessamento)
        r.status = QStringLiteral("OK: Lote em processamento");
    else
        r.status = erro(xMotivo);

    if (tipo == TipoResposta::Enviado) {
        auto& envio = r.secao(QStringLiteral("Envio"));
        poe(envio, QStringLiteral("Versao"), QStringLiteral("4.00"));
        poe(envio, QStringLiteral("TpAmb"), m.Configuracoes().WebServices().AmbienteCodigo());
        poe(envio, QStringLiteral("VerAplic"), env.verAplic);
        // "0": the service did not answer (the program offers the offline issue).
        poe(envio, QStringLiteral("CStat"), semResposta ? 0 : env.cStat);
        poe(envio, QStringLiteral("XMotivo"), semResposta ? xMotivo : env.xMotivo);
        poe(envio, QStringLiteral("CUF"), env.cUF);
        poe(envio, QStringLiteral("NRec"), env.Recibo);
        poe(envio, QStringLiteral("DhRecbto"), dataHora(env.dhRecbto));
    }

    auto& retorno = r.secao(QStringLiteral("RETORNO"));
    poe(retorno, QStringLiteral("Versao"), QStringLiteral("4.00"));
    poe(retorno, QStringLiteral("TpAmb"), m.Configuracoes().WebServices().AmbienteCodigo());
    poe(retorno, QStringLiteral("NRec"), env.Recibo);
    poe(retorno, QStringLiteral("CStat"), cStat);
    poe(retorno, QStringLiteral("XMotivo"), xMotivo);
    poe(retorno, QStringLiteral("Msg"), xMotivo);
    poe(retorno, QStringLiteral("ChNFe"), chave);
    poe(retorno, QStringLiteral("NProt"), nota.NFe.procNFe.nProt);

    auto& s = r.secao(QStringLiteral("NFe%1").arg(numero));
    poe(s, QStringLiteral("Versao"), QStringLiteral("4.00"));
    poe(s, QStringLiteral("TpAmb"), m.Configuracoes().WebServices().AmbienteCodigo());
    poe(s, QStringLiteral("cStat"), cStat);
    poe(s, QStringLiteral("xMotivo"), xMotivo);
    poe(s, QStringLiteral("cUF"), nota.NFe.ide.cUF);
    poe(s, QStringLiteral("chDFe"), chave);
    poe(s, QStringLiteral("chNFe"), chave);
    poe(s, QStringLiteral("DhRecbto"), dataHora(nota.NFe.procNFe.dhRecbto));
    poe(s, QStringLiteral("NProt"), nota.NFe.procNFe.nProt);
    poe(s, QStringLiteral("DigVal"), nota.NFe.procNFe.digVal);
    poe(s, QStringLiteral("Arquivo"), arquivoWin);
    poe(r.secao(QStringLiteral("NFe_Arq%1").arg(numero)), QStringLiteral("Arquivo"), arquivoWin);
    return r.texto();
}

QString MonitorFiscal::enviarNFe(const Comando& c)
{
    exigeConfigurado();
    const QStringList a = c.argumentos();
    if (a.isEmpty())
        throw ErroComando(QStringLiteral("NFe.EnviarNFe: informe o caminho do XML"));
    const QString arquivo = caminhoPermitido(a.first());
    TFisNFe& m = d->motor;
    m.NotasFiscais.Clear();
    // A document refused before sending is answered without what an earlier command sent.
    m.WebServices().Enviar.Limpar();
    m.WebServices().Retorno.Limpar();
    if (!m.NotasFiscais.LoadFromFile(arquivo) || m.NotasFiscais.Count() != 1)
        throw std::runtime_error(("Não foi possível ler a NF-e do arquivo " + a.first()).toStdString());
    NotaFiscal& nota = m.NotasFiscais[0];
    if (TFisNFe::CstatProcessado(nota.NFe.procNFe.cStat) && !nota.NFe.procNFe.nProt.isEmpty())
        throw std::runtime_error(("Esta NF-e já está autorizada: " + a.first()).toStdString());
    m.Configuracoes().Geral().SetModeloDF(nota.NFe.ide.modelo == 65 ? TModeloDF::moNFCe : TModeloDF::moNFe);
    // The document is sent as it was signed (an offline NFC-e keeps its contingency form) while its
    // signature covers it; one changed since is signed again, and one that cannot be is refused.
    nota.NomeArq = arquivo;
    try {
        nota.Assinar();
        nota.ValidaSchema();
    } catch (const EFisDFeException& e) {
        return respostaEnvio(nota, e.Mensagem(), TipoResposta::Enviado);
    }
    marca(Andamento::Etapa::Chave, SoNumeros(nota.NFe.infNFe.ID));
    return enviaDocumento(nota, false);
}

QString MonitorFiscal::consultar(const Comando& c)
{
    exigeConfigurado();
    const QString arg = c.argumentoUnico();
    const QString chave = chaveEm(arg);
    if (chave.isEmpty())
        throw ErroComando(QStringLiteral("NFe.ConsultarNFe: nenhuma chave de acesso de 44 dígitos em %1").arg(arg.left(120)));
    TFisNFe& m = d->motor;
    m.NotasFiscais.Clear();
    // The document kept in Logs (not yet authorised) receives its protocol.
    const QString logs = QStringLiteral("Logs/") + chave + QStringLiteral("-nfe.xml");
    bool temDocumento = false;
    if (d->pasta.tipo(logs) == PastaSegura::Tipo::Arquivo && m.NotasFiscais.LoadFromString(QString::fromUtf8(d->pasta.le(logs, kLimiteEntrada)))
        && m.NotasFiscais.Count() == 1) {
        temDocumento = true;
        m.NotasFiscais[0].NomeArq = d->pastaLocal + logs;
    } else {
        m.NotasFiscais.Clear();
    }
    auto& ws = m.WebServices().Consulta;
    ws.Limpar();
    try {
        if (temDocumento)
            m.Consulta();
        else
            m.Consulta(chave);
    } catch (const EFisDFeException& e) {
        // A rejection (unknown key ...) is an answer like any other; without one, the failure is.
        if (ws.cStat == 0)
            throw;
    }
    Resposta r;
    r.status = (ws.cStat == 100 || ws.cStat == 101 || ws.cStat == 150 || ws.cStat == 151 ? QStringLiteral("OK: ") : QStringLiteral("ERRO: ")) + ws.xMotivo;
    auto& s = r.secao(QStringLiteral("CONSULTA"));
    poe(s, QStringLiteral("Versao"), ws.versao);
    poe(s, QStringLiteral("TpAmb"), m.Configuracoes().WebServices().AmbienteCodigo());
    poe(s, QStringLiteral("VerAplic"), ws.verAplic);
    poe(s, QStringLiteral("CStat"), ws.cStat);
    poe(s, QStringLiteral("XMotivo"), ws.xMotivo);
    poe(s, QStringLiteral("CUF"), ws.cUF);
    poe(s, QStringLiteral("ChNFe"), chave);
    poe(s, QStringLiteral("DhRecbto"), dataHora(ws.DhRecbto));
    poe(s, QStringLiteral("NProt"), ws.Protocolo);
    if (temDocumento && ws.cStat == 100) {
        // Authorised meanwhile: filed as any authorised document, and answered as one.
        NotaFiscal& nota = m.NotasFiscais[0];
        return r.texto() + respostaEnvio(nota, QString(), TipoResposta::Consultado).section(QStringLiteral("\r\n"), 1);
    }
    return r.texto();
}

QString MonitorFiscal::cancelar(const Comando& c)
{
    exigeConfigurado();
    const QString dentro = c.argumentoUnico();
    // The key comes first; everything after its comma is the justification (commas and all).
    const int virgula = dentro.indexOf(QLatin1Char(','));
    const QString chave = SoNumeros(virgula < 0 ? dentro : dentro.left(virgula));
    QString just = virgula < 0 ? QString() : dentro.mid(virgula + 1).trimmed();
    if (just.startsWith(QLatin1Char('"')) && just.endsWith(QLatin1Char('"')) && just.size() >= 2)
        just = just.mid(1, just.size() - 2);
    if (chave.size() != 44)
        throw ErroComando(QStringLiteral("NFe.CancelarNFe: chave de acesso inválida: %1").arg(dentro.left(60)));
    if (semQuebras(just).size() < 15)
        throw ErroComando(QStringLiteral("NFe.CancelarNFe: a justificativa deve ter pelo menos 15 caracteres"));
    TFisNFe& m = d->motor;
    // The authorisation protocol comes from the authority itself.
    m.NotasFiscais.Clear();
    auto& consulta = m.WebServices().Consulta;
    consulta.Limpar();
    try {
        m.Consulta(chave);
    } catch (const EFisDFeException&) {
        if (consulta.cStat == 0)
            throw;
    }
    const int situacao = consulta.cStat;
    if (situacao != 100 && situacao != 150 && situacao != 101 && situacao != 151 && situacao != 155) {
        // Not there to cancel: the authority's answer is the cancellation's.
        Resposta r;
        r.status = erro(consulta.xMotivo);
        auto& s = r.secao(QStringLiteral("CANCELAMENTO"));
        poe(s, QStringLiteral("CStat"), consulta.cStat);
        poe(s, QStringLiteral("XMotivo"), consulta.xMotivo);
        poe(s, QStringLiteral("ChNFe"), chave);
        return r.texto();
    }
    const QString protocolo = consulta.protNFe.nProt.isEmpty() ? consulta.Protocolo : consulta.protNFe.nProt;
    m.EventoNFe.Evento.Clear();
    TInfEventoCollectionItem& e = m.EventoNFe.Evento.New();
    e.InfEvento.chNFe = chave;
    e.InfEvento.CNPJ = chave.mid(6, 14);
    e.InfEvento.cOrgao = chave.left(2).toInt();
    e.InfEvento.tpEvento = TTipoEvento::teCancelamento;
    e.InfEvento.nSeqEvento = 1;
    e.InfEvento.dhEvento = DataHoraDeQDateTime(Espera::agora());
    e.InfEvento.detEvento.nProt = protocolo;
    e.InfEvento.detEvento.xJust = semQuebras(just);
    QString falha;
    try {
        m.TransmiteLoteEventos(1);
    } catch (const EFisDFeException& ex) {
        falha = ex.Mensagem();
    }
    const TRetInfEvento& ri = e.RetInfEvento;
    Resposta r;
    const QString motivo = ri.cStat != 0 ? ri.xMotivo : semQuebras(falha.isEmpty() ? m.WebServices().EnvEvento.xMotivo : falha);
    QString arquivoWin;
    if (ri.cStat == 135 || ri.cStat == 155) {
        arquivoWin = pastaDocumentos(chave.mid(6, 14), Espera::agora().date(), QStringLiteral("Evento\\Cancelamento")) + QStringLiteral("\\110111")
            + chave + QStringLiteral("01-procEventoNFe.xml");
        grava(localDe(arquivoWin), e.XML);
        r.status = QStringLiteral("OK: ") + motivo;
    } else {
        r.status = erro(motivo);
    }
    auto& s = r.secao(QStringLiteral("CANCELAMENTO"));
    poe(s, QStringLiteral("Versao"), QStringLiteral("1.00"));
    poe(s, QStringLiteral("TpAmb"), m.Configuracoes().WebServices().AmbienteCodigo());
    poe(s, QStringLiteral("CStat"), ri.cStat);
    poe(s, QStringLiteral("XMotivo"), motivo);
    poe(s, QStringLiteral("ChNFe"), chave);
    poe(s, QStringLiteral("DhRecbto"), dataHora(ri.dhRegEvento));
    poe(s, QStringLiteral("NProt"), ri.nProt);
    poe(s, QStringLiteral("Arquivo"), arquivoWin);
    return r.texto();
}

QString MonitorFiscal::cartaCorrecao(const Comando& c)
{
    exigeConfigurado();
    const IniTexto doc = IniTexto::deTexto(c.documento());
    TFisNFe& m = d->motor;
    m.EventoNFe.Evento.Clear();
    QList<TInfEventoCollectionItem*> eventos;
    for (int n = 1; n <= 20; ++n) {
        const QString s = QStringLiteral("EVENTO%1").arg(n, 3, 10, QLatin1Char('0'));
        if (!doc.temSecao(s))
            break;
        const QString chave = SoNumeros(doc.valor(s, QStringLiteral("chNFe")));
        if (chave.size() != 44)
            throw ErroDocumento(QStringLiteral("Valor inválido em [%1] chNFe: a chave tem 44 dígitos").arg(s));
        const QString texto = semQuebras(doc.primeiroPreenchido(s, QStringLiteral("xCorrecao")));
        if (texto.size() < 15 || texto.size() > 1000)
            throw ErroDocumento(QStringLiteral("Valor inválido em [%1] xCorrecao: a correção tem de 15 a 1000 caracteres").arg(s));
        TInfEventoCollectionItem& e = m.EventoNFe.Evento.New();
        e.InfEvento.chNFe = chave;
        const QString cnpj = SoNumeros(doc.valor(s, QStringLiteral("CNPJ")));
        e.InfEvento.CNPJ = cnpj.isEmpty() ? chave.mid(6, 14) : cnpj;
        e.InfEvento.cOrgao = doc.valor(s, QStringLiteral("cOrgao"), chave.left(2)).toInt();
        e.InfEvento.tpEvento = TTipoEvento::teCCe;
        bool ok = false;
        e.InfEvento.nSeqEvento = doc.valor(s, QStringLiteral("nSeqEvento"), QStringLiteral("1")).toInt(&ok);
        if (!ok || e.InfEvento.nSeqEvento < 1 || e.InfEvento.nSeqEvento > 20)
            throw ErroDocumento(QStringLiteral("Valor inválido em [%1] nSeqEvento: use de 1 a 20").arg(s));
        const double quando = LeDataHora(doc.valor(s, QStringLiteral("dhEvento")), s + QStringLiteral(" dhEvento"));
        e.InfEvento.dhEvento = quando == 0 ? DataHoraDeQDateTime(Espera::agora()) : quando;
        e.InfEvento.detEvento.xCorrecao = texto;
        eventos.append(&e);
    }
    if (eventos.isEmpty())
        throw ErroDocumento(QStringLiteral("Carta de correção sem a seção [EVENTO001]"));
    QString falha;
    try {
        m.TransmiteLoteEventos(doc.valor(QStringLiteral("CCE"), QStringLiteral("idLote"), QStringLiteral("1")).toInt());
    } catch (const EFisDFeException& ex) {
        falha = ex.Mensagem();
    }
    Resposta r;
    bool todos = true;
    for (int i = 0; i < eventos.size(); ++i) {
        TInfEventoCollectionItem& e = *eventos[i];
        const TRetInfEvento& ri = e.RetInfEvento;
        QString arquivoWin;
        if (ri.cStat == 135 || ri.cStat == 136) {
            arquivoWin = pastaDocumentos(e.InfEvento.CNPJ, Espera::agora().date(), QStringLiteral("Evento\\CCe")) + QStringLiteral("\\110110")
                + e.InfEvento.chNFe + QStringLiteral("%1-procEventoNFe.xml").arg(e.InfEvento.nSeqEvento, 2, 10, QLatin1Char('0'));
            grava(localDe(arquivoWin), e.XML);
        } else {
            todos = false;
        }
        auto& s = r.secao(QStringLiteral("EVENTO%1").arg(i + 1, 3, 10, QLatin1Char('0')));
        poe(s, QStringLiteral("tpAmb"), m.Configuracoes().WebServices().AmbienteCodigo());
        poe(s, QStringLiteral("cStat"), ri.cStat);
        poe(s, QStringLiteral("xMotivo"), ri.cStat != 0 ? ri.xMotivo : semQuebras(falha));
        poe(s, QStringLiteral("chNFe"), e.InfEvento.chNFe);
        poe(s, QStringLiteral("tpEvento"), QStringLiteral("110110"));
        poe(s, QStringLiteral("nSeqEvento"), e.InfEvento.nSeqEvento);
        poe(s, QStringLiteral("dhRegEvento"), dataHora(ri.dhRegEvento));
        poe(s, QStringLiteral("nProt"), ri.nProt);
        poe(s, QStringLiteral("Arquivo"), arquivoWin);
    }
    const TRetInfEvento& primeiro = eventos.first()->RetInfEvento;
    r.status = todos ? QStringLiteral("OK: ") + primeiro.xMotivo
                     : erro(primeiro.cStat != 0 && primeiro.cStat != 135 ? primeiro.xMotivo : semQuebras(falha.isEmpty() ? QStringLiteral("Evento não registrado") : falha));
    return r.texto();
}

QString MonitorFiscal::inutilizar(const Comando& c)
{
    exigeConfigurado();
    const QStringList a = c.argumentos();
    // CNPJ first, five numbers last; the justification is what stands between (commas and all).
    if (a.size() < 7)
        throw ErroComando(QStringLiteral("NFe.InutilizarNFe: informe CNPJ, justificativa, ano, modelo, série, número inicial e final"));
    const QString cnpj = SoNumeros(a.first());
    QList<int> nums;
    for (int i = a.size() - 5; i < a.size(); ++i) {
        bool ok = false;
        const int v = a[i].trimmed().toInt(&ok);
        if (!ok)
            throw ErroComando(QStringLiteral("NFe.InutilizarNFe: valor não numérico: %1").arg(a[i].trimmed()));
        nums.append(v);
    }
    const QString just = semQuebras(a.mid(1, a.size() - 6).join(QLatin1Char(',')));
    int ano = nums[0];
    if (ano > 2000)
        ano -= 2000;
    if (nums[3] <= 0 || nums[4] < nums[3])
        throw ErroComando(QStringLiteral("NFe.InutilizarNFe: faixa de números inválida: %1 a %2").arg(nums[3]).arg(nums[4]));
    TFisNFe& m = d->motor;
    auto& ws = m.WebServices().Inutilizacao;
    ws.Limpar();   // no status of an earlier voiding may answer for this one
    QString falha;
    try {
        m.WebServices().Inutiliza(cnpj, just, ano, nums[1], nums[2], nums[3], nums[4]);
    } catch (const EFisDFeException& e) {
        falha = e.Mensagem();
    }
    Resposta r;
    QString arquivoWin;
    if (ws.cStat == 102) {
        arquivoWin = pastaDocumentos(cnpj, Espera::agora().date(), QStringLiteral("Inu")) + QLatin1Char('\\') + SoNumeros(ws.ID)
            + QStringLiteral("-procInutNFe.xml");
        grava(localDe(arquivoWin), ws.XML_ProcInutNFe);
        r.status = QStringLiteral("OK: ") + ws.xMotivo;
    } else {
        r.status = erro(ws.cStat != 0 ? ws.xMotivo : semQuebras(falha));
    }
    auto& s = r.secao(QStringLiteral("INUTILIZACAO"));
    poe(s, QStringLiteral("Versao"), ws.versao);
    poe(s, QStringLiteral("TpAmb"), m.Configuracoes().WebServices().AmbienteCodigo());
    poe(s, QStringLiteral("CStat"), ws.cStat);
    poe(s, QStringLiteral("XMotivo"), ws.cStat != 0 ? ws.xMotivo : semQuebras(falha));
    poe(s, QStringLiteral("CUF"), ws.cUF);
    poe(s, QStringLiteral("Ano"), ano);
    poe(s, QStringLiteral("Modelo"), nums[1]);
    poe(s, QStringLiteral("Serie"), nums[2]);
    poe(s, QStringLiteral("NumeroInicial"), nums[3]);
    poe(s, QStringLiteral("NumeroFinal"), nums[4]);
    poe(s, QStringLiteral("DhRecbto"), dataHora(ws.dhRecbto));
    poe(s, QStringLiteral("NProt"), ws.Protocolo);
    poe(s, QStringLiteral("Arquivo"), arquivoWin);
    return r.texto();
}

QString MonitorFiscal::formaEmissao(const Comando& c)
{
    const QStringList a = c.argumentos();
    bool ok = false;
    const int forma = a.value(0).toInt(&ok);
    if (a.size() != 1 || !ok || forma < 1 || forma > 9)
        throw ErroComando(QStringLiteral("NFe.SetFormaEmissao: informe a forma de emissão de 1 a 9"));
    IniTexto ini = leIni(kIni);
    ini.define(QStringLiteral("Monitor"), QStringLiteral("FormaEmissao"), QString::number(forma));
    gravaIni(kIni, ini);
    d->formaEmissao = forma;
    return QStringLiteral("OK: Forma de emissão %1").arg(forma);
}

// ---------------------------------------------------------------- printing and mail

namespace {

// Links the engine to the printout of the document's model for one call.
struct Impressao {
    danfe::TFisNFeDANFeRL retrato;
    danfe::TFisNFeDANFCeRelatorio cupom;
    std::unique_ptr<danfe::MotorFisNFe> ligacao;
    danfe::TFisDFeDANFeReport* componente = nullptr;
    Impressao(TFisNFe& motor, bool nfce, const QString& pastaPDF, const QString& impressora)
    {
        componente = nfce ? static_cast<danfe::TFisDFeDANFeReport*>(&cupom) : &retrato;
        ligacao = std::make_unique<danfe::MotorFisNFe>(motor, *componente);
        componente->SetPathPDF(pastaPDF);
        componente->MostraPreview = false;
        componente->Impressora = impressora;
    }
};

} // namespace

QString MonitorFiscal::imprimirDanfe(const Comando& c, bool soPDF)
{
    const QStringList a = c.argumentos();
    const QString arquivo = caminhoPermitido(a.value(0));
    TFisNFe& m = d->motor;
    m.NotasFiscais.Clear();
    if (!m.NotasFiscais.LoadFromFile(arquivo) || m.NotasFiscais.Count() == 0)
        throw std::runtime_error(("Não foi possível ler a NF-e do arquivo " + a.value(0)).toStdString());
    const bool nfce = m.NotasFiscais[0].NFe.ide.modelo == 65;
    m.Configuracoes().Geral().SetModeloDF(nfce ? TModeloDF::moNFCe : TModeloDF::moNFe);
    Impressao imp(m, nfce, rascunho(), d->impressora);
    imp.componente->ImprimirDANFEPDF(&m.NotasFiscais[0].NFe);
    const QString pdf = guardaPdf(danfe::TFisDFeReport::CaminhoLocal(imp.componente->ArquivoPDF()));
    if (!soPDF && !d->impressora.isEmpty())
        imp.componente->ImprimirDANFE(&m.NotasFiscais[0].NFe);
    return QStringLiteral("OK: ") + pdf;
}

QString MonitorFiscal::imprimirEvento(const Comando& c)
{
    const QString arquivo = caminhoPermitido(c.argumentos().value(0));
    TFisNFe& m = d->motor;
    m.EventoNFe.Evento.Clear();
    m.NotasFiscais.Clear();
    if (!m.EventoNFe.LeArquivoXml(arquivo) || m.EventoNFe.Evento.Count() == 0)
        throw std::runtime_error(("Não foi possível ler o evento do arquivo " + c.argumentos().value(0)).toStdString());
    // The document the event refers to, when the monitor holds it, completes the printout.
    const QString chave = SoNumeros(m.EventoNFe.Evento[0].InfEvento.chNFe);
    const QString arqs = QStringLiteral("Arqs/") + chave + QStringLiteral("-nfe.xml");
    if (d->pasta.tipo(arqs) == PastaSegura::Tipo::Arquivo)
        m.NotasFiscais.LoadFromString(QString::fromUtf8(d->pasta.le(arqs, kLimiteEntrada)));
    Impressao imp(m, false, rascunho(), d->impressora);
    imp.retrato.ImprimirEVENTOPDF(m.NotasFiscais.Count() ? &m.NotasFiscais[0].NFe : nullptr);
    const QString pdf = guardaPdf(danfe::TFisDFeReport::CaminhoLocal(imp.retrato.ArquivoPDF()));
    if (!d->impressora.isEmpty())
        imp.retrato.ImprimirEVENTO(m.NotasFiscais.Count() ? &m.NotasFiscais[0].NFe : nullptr);
    return QStringLiteral("OK: ") + pdf;
}

QString MonitorFiscal::enviarEmail(const Comando& c)
{
    const QStringList a = c.argumentos();
    if (a.size() < 2)
        throw ErroComando(QStringLiteral("NFe.EnviarEmail: informe o destinatário e o XML"));
    const QString para = a[0].trimmed();
    const QString arquivo = caminhoPermitido(a[1]);
    const bool comPDF = a.value(2, QStringLiteral("1")).trimmed() != QLatin1String("0");
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Não foi possível ler " + a[1]).toStdString());
    QList<Email::Anexo> anexos{{QFileInfo(arquivo).fileName(), f.readAll(), QStringLiteral("application/xml")}};
    TFisNFe& m = d->motor;
    m.NotasFiscais.Clear();
    QString assunto = a.value(3).trimmed();
    if (m.NotasFiscais.LoadFromFile(arquivo) && m.NotasFiscais.Count() > 0) {
        const TNFe& n = m.NotasFiscais[0].NFe;
        if (assunto.isEmpty())
            assunto = d->assuntoEmail.isEmpty() ? QStringLiteral("NF-e %1 de %2").arg(n.ide.nNF).arg(n.Emit.xNome) : d->assuntoEmail;
        if (comPDF) {
            const bool nfce = n.ide.modelo == 65;
            m.Configuracoes().Geral().SetModeloDF(nfce ? TModeloDF::moNFCe : TModeloDF::moNFe);
            Impressao imp(m, nfce, rascunho(), QString());
            imp.componente->ImprimirDANFEPDF(&m.NotasFiscais[0].NFe);
            QFile p(danfe::TFisDFeReport::CaminhoLocal(imp.componente->ArquivoPDF()));
            if (p.open(QIODevice::ReadOnly))
                anexos.append({QFileInfo(p.fileName()).fileName(), p.readAll(), QStringLiteral("application/pdf")});
            p.remove();
        }
    }
    if (assunto.isEmpty())
        assunto = QStringLiteral("Documento fiscal");
    enviaEmail({para, assunto, d->corpoEmail, {}, {}, {}, anexos});
    return QStringLiteral("OK: Email enviado para ") + para;
}

void MonitorFiscal::enviaEmail(const Email::Mensagem& mensagem)
{
    if (d->conta.servidor.isEmpty() || d->conta.remetente.isEmpty())
        throw std::runtime_error("Envio de e-mail não configurado: informe Servidor e Remetente na seção [Email] de MonitorFiscal.ini");
    Email::Envia(d->conta, mensagem);
}

QString MonitorFiscal::statusServico()
{
    exigeConfigurado();
    auto& s = d->motor.WebServices().StatusServico;
    const bool ok = s.Executar();
    Resposta r;
    r.status = ok && s.cStat == 107 ? QStringLiteral("OK: ") + s.xMotivo : erro(s.cStat ? s.xMotivo : semQuebras(s.Msg));
    auto& sec = r.secao(QStringLiteral("STATUS"));
    poe(sec, QStringLiteral("Versao"), s.versao);
    poe(sec, QStringLiteral("TpAmb"), d->motor.Configuracoes().WebServices().AmbienteCodigo());
    poe(sec, QStringLiteral("CStat"), s.cStat);
    poe(sec, QStringLiteral("XMotivo"), s.xMotivo);
    poe(sec, QStringLiteral("CUF"), s.cUF);
    poe(sec, QStringLiteral("DhRecbto"), dataHora(s.dhRecbto));
    return r.texto();
}

QString MonitorFiscal::buscarCidade(const Comando& c)
{
    const QStringList a = c.argumentos();
    const QString nome = a.value(0).trimmed();
    const QString uf = a.value(1).trimmed().toUpper();
    if (nome.isEmpty())
        throw ErroComando(QStringLiteral("IBGE.BuscarPorNome: informe o nome da cidade"));
    const QList<int> codigos = MunicipiosIBGE::buscaPorNome(nome);
    Resposta r;
    int n = 0;
    for (int codigo : codigos) {
        if (!uf.isEmpty() && MunicipiosIBGE::uf(codigo) != uf)
            continue;
        auto& s = r.secao(QStringLiteral("Cidade%1").arg(++n));
        // Code fifth (columns 12-18 of the answer's fifth line for the first city).
        poe(s, QStringLiteral("UF"), MunicipiosIBGE::uf(codigo));
        poe(s, QStringLiteral("Municipio"), MunicipiosIBGE::nome(codigo));
        poe(s, QStringLiteral("CodigoIBGE"), codigo);
        poe(s, QStringLiteral("CodUF"), codigo / 100000);
    }
    if (n == 0)
        return erro(QStringLiteral("Nenhuma cidade encontrada com o nome %1").arg(a.value(0)));
    r.status = QStringLiteral("OK: %1 cidade(s) encontrada(s)").arg(n);
    return r.texto();
}

// ---------------------------------------------------------------- receipt printer

QString MonitorFiscal::escpos(const Comando& c)
{
    const bool ativar = c.e("ESCPOS.Ativar");
    if (!ativar && !c.e("ESCPOS.Imprimir"))
        return erro(QStringLiteral("Comando desconhecido: %1").arg(c.nome()));
    if (d->portaCupom.isEmpty())
        throw ErroComando(QStringLiteral("%1: informe a porta da impressora de cupom (MonitorFiscal.ini, seção ESCPOS, chave Porta)").arg(c.nome()));
    // Activated on request, and again for a print after the monitor restarted.
    if (!d->cupom.Ativo() || d->cupom.Porta != d->portaCupom) {
        d->cupom.Porta = d->portaCupom;
        d->cupom.Ativar();
    }
    if (ativar)
        return QStringLiteral("OK: Impressora de cupom ativa em %1").arg(d->portaCupom);
    static const QRegularExpression texto(QStringLiteral("^\\s*\"(.*)\"\\s*$"), QRegularExpression::DotMatchesEverythingOption);
    const auto m = texto.match(c.argumentoUnico());
    if (!m.hasMatch())
        throw ErroComando(QStringLiteral("ESCPOS.Imprimir: esperado (\"texto\")"));
    d->cupom.Buffer = QStringList{m.captured(1)};
    d->cupom.Imprimir();
    return QStringLiteral("OK: Impressão enviada para %1").arg(d->portaCupom);
}

QString MonitorFiscal::boleto(const Comando& c)
{
    if (c.e("BOLETO.LimparLista")) {
        d->titulos.clear();
        return QStringLiteral("OK: Lista de boletos limpa");
    }
    if (c.e("BOLETO.IncluirTitulos")) {
        // "<document>", "<output>": I print, E e-mail (later BOLETO.EnviarEmail), empty list only.
        static const QRegularExpression forma(QStringLiteral("^\\s*\"(.*)\"\\s*,\\s*\"([^\"]*)\"\\s*$"),
                                              QRegularExpression::DotMatchesEverythingOption);
        const auto m = forma.match(c.argumentoUnico());
        if (!m.hasMatch())
            throw ErroComando(QStringLiteral("BOLETO.IncluirTitulos: esperado (\"[Titulo1]...\", \"I\")"));
        const QString tipo = m.captured(2).trimmed().toUpper();
        if (!tipo.isEmpty() && tipo != QLatin1String("I") && tipo != QLatin1String("E"))
            throw ErroComando(QStringLiteral("BOLETO.IncluirTitulos: tipo de saída desconhecido: %1 (use I, E ou vazio)").arg(tipo));
        const QList<TituloBoleto> novos = LeTitulos(m.captured(1));
        for (const TituloBoleto& t : novos)
            CalculaBoleto(d->contaBoleto, t);   // a title that cannot become a slip is refused now
        d->titulos += novos;
        if (tipo != QLatin1String("I"))
            return QStringLiteral("OK: %1 título(s) incluído(s) - SUCESSO").arg(novos.size());
        const Relatorio::Documento doc = MontaBoletos(d->contaBoleto, novos);
        const QString feito = rascunho() + QStringLiteral("boletos-") + Espera::agora().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + QStringLiteral(".pdf");
        Relatorio::gravaPdf(doc, feito);
        const QString pdfWin = guardaPdf(feito);
        if (!d->impressora.isEmpty() && !Relatorio::Saida::imprimeEm(doc, d->impressora))
            throw std::runtime_error(("Boletos gravados em " + pdfWin + ", mas a impressora " + d->impressora + " não os recebeu").toStdString());
        return QStringLiteral("OK: %1 boleto(s) em %2 - SUCESSO").arg(novos.size()).arg(pdfWin);
    }
    if (c.e("BOLETO.EnviarEmail")) {
        const QString para = c.argumentos().value(0).trimmed();
        if (d->titulos.isEmpty())
            throw std::runtime_error("Nenhum boleto na lista para enviar");
        const QString tmp = rascunho() + QStringLiteral("boletos-email.pdf");
        Relatorio::gravaPdf(MontaBoletos(d->contaBoleto, d->titulos), tmp);
        QFile f(tmp);
        f.open(QIODevice::ReadOnly);
        const QList<Email::Anexo> anexos{{QStringLiteral("boletos.pdf"), f.readAll(), QStringLiteral("application/pdf")}};
        f.close();
        QFile::remove(tmp);
        enviaEmail({para, QStringLiteral("Boletos de ") + d->contaBoleto.cedente,
                    QStringLiteral("Segue em anexo o(s) boleto(s) para pagamento."), {}, {}, {}, anexos});
        return QStringLiteral("OK: Boletos enviados por e-mail para %1 - SUCESSO").arg(para);
    }
    if (c.e("BOLETO.GerarRemessa"))
        return gerarRemessa(c);
    return erro(QStringLiteral("Comando desconhecido: %1").arg(c.nome()));
}

QString MonitorFiscal::gerarRemessa(const Comando& c)
{
    // ("<folder>\remessa\", <number>, <file name>): the remittance of the listed titles, in the
    // layout of the account's bank.
    const QStringList a = c.argumentos();
    if (a.size() != 3)
        throw ErroComando(QStringLiteral("BOLETO.GerarRemessa: informe pasta, número da remessa e nome do arquivo"));
    bool ok = false;
    const int64_t numero = a[1].trimmed().toLongLong(&ok);
    const QString nome = a[2].trimmed();
    static const QRegularExpression nomeSimples(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (!ok || numero <= 0)
        throw ErroComando(QStringLiteral("BOLETO.GerarRemessa: número de remessa inválido: %1").arg(a[1].trimmed()));
    if (!nomeSimples.match(nome).hasMatch() || nome.startsWith(QLatin1Char('.')))
        throw ErroComando(QStringLiteral("BOLETO.GerarRemessa: nome de arquivo inválido: %1").arg(nome));
    const QString pasta = QDir::cleanPath(localDe(comBarra(a[0].trimmed())));
    if (!(pasta + QLatin1Char('/')).startsWith(QDir::cleanPath(d->pastaLocal) + QLatin1Char('/')))
        throw std::runtime_error(("Pasta fora da pasta do monitor: " + a[0].trimmed()).toStdString());
    if (d->titulos.isEmpty())
        throw std::runtime_error("Nenhum boleto na lista para a remessa");
    const ContaBoleto& conta = d->contaBoleto;
    if (conta.banco != QLatin1String("237") && conta.banco != QLatin1String("104"))
        throw std::runtime_error(("Remessa do banco " + conta.banco + " não disponível neste monitor: configure Banco=237 (Bradesco) ou 104 (Caixa) na seção [Boleto]").toStdString());
    const IniTexto ini = leIni(kIni);
    const QString b = QStringLiteral("Boleto");
    Cobranca::ParametrosBradesco p;
    p.numRemessa = numero;
    p.nossoNum = 1;
    p.convenio = ini.valor(b, QStringLiteral("Convenio"));
    p.empresa = conta.cedente;
    p.carteira = ini.valor(b, QStringLiteral("Carteira"), d->titulos.first().carteira).toInt();
    p.agencia = conta.agencia;
    p.cc = conta.conta;
    p.digCc = conta.digitoConta;
    p.diasProtesto = d->titulos.first().diasProtesto;
    p.juros = Cobranca::Taxa::deTexto(ini.valor(b, QStringLiteral("JurosDia"), QStringLiteral("0")));
    p.multa = Cobranca::Taxa::deTexto(d->titulos.first().percentualMulta.paraTextoSql(2));
    std::vector<Cobranca::TituloLote> lote;
    const QDate hoje = Espera::agora().date();
    for (int i = 0; i < d->titulos.size(); ++i) {
        const TituloBoleto& t = d->titulos[i];
        Cobranca::TituloLote l;
        l.idConta = i + 1;
        l.duplicata = t.documento;
        l.dtEmissao = hoje;
        l.dtVencimento = t.vencimento;
        l.valor = t.valor;
        l.nome = t.nome;
        l.pessoa = t.pessoaJuridica ? QStringLiteral("J") : QStringLiteral("F");
        l.cgcCpf = SoNumeros(t.cnpjCpf);
        l.nossoNumero = t.nossoNumero;
        l.endereco.endereco = t.logradouro;
        bool numeroOk = false;
        const int64_t rua = t.numero.toLongLong(&numeroOk);
        if (numeroOk)
            l.endereco.numeroRua = rua;
        l.endereco.complemento = t.complemento;
        l.endereco.bairro = t.bairro;
        l.endereco.cidade = t.cidade;
        l.endereco.estado = t.uf;
        l.endereco.cep = t.cep;
        const QStringList instr = t.mensagem.split(QLatin1Char('|'));
        for (int k = 0; k < 4 && k < instr.size(); ++k)
            l.instrucao[size_t(k)] = instr[k];
        lote.push_back(l);
    }
    Cobranca::Remessa r;
    if (conta.banco == QLatin1String("104")) {
        // Caixa SIGCB, CNAB 240: the company prints the slips; the other codes as the bank's
        // usual registration (settings of the same names in [Boleto]).
        Cobranca::ParametrosCaixa240 c;
        c.emissao = 2;
        c.numRemessa = numero;
        c.tipoRemessa = ini.valor(b, QStringLiteral("TipoRemessa"), QStringLiteral("2")).toLongLong();
        c.cnpj = conta.cnpj;
        c.agencia = conta.agencia;
        c.digAgencia = ini.valor(b, QStringLiteral("DigitoAgencia"));
        c.cedente = conta.agencia.left(4) + QLatin1Char('.') + conta.beneficiario.left(6) + QLatin1Char('-') + conta.beneficiario.mid(6, 1);
        c.razao = conta.cedente;
        c.tipoServico = ini.valor(b, QStringLiteral("TipoServico"), QStringLiteral("01"));
        c.modalidade = ini.valor(b, QStringLiteral("Modalidade"), QStringLiteral("14")).toLongLong();
        c.forma = ini.valor(b, QStringLiteral("Forma"), QStringLiteral("1"));
        c.postagem = ini.valor(b, QStringLiteral("Postagem"), QStringLiteral("0"));
        c.especie = ini.valor(b, QStringLiteral("Especie"), QStringLiteral("99"));
        c.aceite = ini.valor(b, QStringLiteral("Aceite"), QStringLiteral("N"));
        c.juros = p.juros;
        c.protesto = p.diasProtesto;
        c.codBaixa = ini.valor(b, QStringLiteral("CodigoBaixa"), QStringLiteral("1"));
        c.diasBaixa = ini.valor(b, QStringLiteral("DiasBaixa"), QStringLiteral("60")).toLongLong();
        c.nossoNum = 1;
        for (Cobranca::TituloLote& l : lote)
            l.nossoNumero = CalculaBoleto(conta, d->titulos[int(l.idConta - 1)]).nossoNumeroImpresso.left(17);
        r = Cobranca::GeraRemessaCaixa(c, lote, hoje, Espera::agora());
    } else {
        Cobranca::OpcoesBradesco o;
        o.hoje = hoje;
        r = Cobranca::GeraRemessaBradesco(p, lote, o);
    }
    r.arquivos.front().nome = nome;
    for (const Cobranca::ArquivoGerado& a : r.arquivos)
        gravaLocal(pasta + QLatin1Char('/') + a.nome, a.conteudo);
    return QStringLiteral("OK: Remessa %1 gerada com %2 título(s): %3 - SUCESSO").arg(numero).arg(r.titulos).arg(windowsDe(pasta + QLatin1Char('/') + nome));
}

// ---------------------------------------------------------------- cargo manifests (MDF-e)

namespace {

const QString kNsServicoMDFe = QStringLiteral("http://www.portalfiscal.inf.br/mdfe/wsdl/");

QString semDeclaracao(const QString& xml)
{
    return xml.startsWith(QLatin1String("<?xml")) ? xml.mid(xml.indexOf(QLatin1String("?>")) + 2) : xml;
}

} // namespace

QString MonitorFiscal::assinaMDFe(const QString& xml, const QString& cnpj, const QString& elementoDoc, const QString& elementoInf)
{
    TDFeSSL& ssl = *d->motor.SSL();
    const QString cert = SoNumeros(ssl.CertCNPJ());
    if (cnpj.size() == 14 && cert.size() == 14 && cnpj.left(8) != cert.left(8))
        throw std::runtime_error("O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
    // Declared UTF-8, so that accented names stay as they are rather than turning into references.
    return semDeclaracao(ssl.Assinar(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + xml, elementoDoc, elementoInf));
}

QString MonitorFiscal::chamaServicoMDFe(const QString& servico, const QString& operacao, const QString& dados, const QString& cUF)
{
    TFisNFe& m = d->motor;
    double versao = 3.00;
    QString url, wsdl, acao;
    // Every state's manifests are authorised by the virtual authority of RS.
    m.LocalizarServico(QStringLiteral("MDFe"), QStringLiteral("SVRS"), m.Configuracoes().WebServices().Ambiente(), servico, versao, url, wsdl, acao);
    const QString ns = kNsServicoMDFe + servico;
    const QString envelope =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                       "<soap12:Header><mdfeCabecMsg xmlns=\"%1\"><cUF>%2</cUF><versaoDados>3.00</versaoDados></mdfeCabecMsg></soap12:Header>"
                       "<soap12:Body><mdfeDadosMsg xmlns=\"%1\">%3</mdfeDadosMsg></soap12:Body></soap12:Envelope>")
            .arg(ns, cUF, dados);
    TDFeSSL& ssl = *m.SSL();
    ssl.UseCertificateHTTP = true;
    return ssl.Enviar(envelope, url, ns + QLatin1Char('/') + operacao);
}

QString MonitorFiscal::protocoloDoMesmoMDFe(const QString& chave, const QString& digest, int ambiente)
{
    try {
        const QString consulta = QStringLiteral("<consSitMDFe xmlns=\"%1\" versao=\"3.00\"><tpAmb>%2</tpAmb><xServ>CONSULTAR</xServ>"
                                                "<chMDFe>%3</chMDFe></consSitMDFe>")
                                     .arg(QLatin1String(kNsMDFe))
                                     .arg(ambiente)
                                     .arg(chave);
        const QString situacao = ElementoXml(chamaServicoMDFe(QStringLiteral("MDFeConsulta"), QStringLiteral("mdfeConsultaMDF"), consulta, chave.left(2)),
                                             QStringLiteral("retConsSitMDFe"));
        const QString prot = ElementoXml(situacao, QStringLiteral("protMDFe"));
        if (TextoXml(prot, QStringLiteral("cStat")) == QLatin1String("100") && TextoXml(prot, QStringLiteral("chMDFe")) == chave
            && !digest.isEmpty() && TextoXml(prot, QStringLiteral("digVal")) == digest)
            return prot;
    } catch (const std::exception&) {
        // No answer to the consultation: the duplicate stands as the answer.
    }
    return {};
}

QString MonitorFiscal::criarEnviarMDFe(const Comando& c)
{
    exigeConfigurado();
    const IniTexto doc = IniTexto::deTexto(c.documento());
    TFisNFe& m = d->motor;
    auto& ws = m.Configuracoes().WebServices();
    TimeZoneConfGlobal().Assign(ws.TimeZoneConf);
    OpcoesMDFe op;
    op.ambiente = ws.AmbienteCodigo();
    try {
        op.urlQRCode = m.LerURLDeParams(QStringLiteral("MDFe"), QStringLiteral("SVRS"), ws.Ambiente(), QStringLiteral("URL-QRCode"), 0);
    } catch (const EFisDFeException&) {
        // A service table without the QR-code address: the document goes without its supplement.
    }
    const MDFeMontado mdfe = MontaMDFe(doc, op);
    const QString assinado = assinaMDFe(mdfe.xml, mdfe.cnpj, QStringLiteral("MDFe"), QStringLiteral("infMDFe"));
    const QStringList erros = ErrosSchemaMDFe(assinado.toUtf8());
    if (!erros.isEmpty())
        throw ErroDocumento(QStringLiteral("MDF-e %1 recusado pela validação do schema: %2").arg(mdfe.numero).arg(semQuebras(erros.join(QStringLiteral("; ")))));
    // Kept in Logs until it is authorised.
    const QString logs = d->pastaLocal + QStringLiteral("Logs/") + mdfe.chave + QStringLiteral("-mdfe.xml");
    grava(logs, assinado);

    QString falha, retorno;
    try {
        const QString dados = QString::fromLatin1(nfe::CompactaGzip(assinado.toUtf8()).toBase64());
        retorno = ElementoXml(chamaServicoMDFe(QStringLiteral("MDFeRecepcaoSinc"), QStringLiteral("mdfeRecepcao"), dados, mdfe.chave.left(2)),
                              QStringLiteral("retMDFe"));
        if (retorno.isEmpty())
            falha = QStringLiteral("Resposta do serviço do MDF-e sem o grupo retMDFe");
    } catch (const std::exception& e) {
        falha = MensagemDe(e);
    }
    QString prot = ElementoXml(retorno, QStringLiteral("protMDFe"));
    if (TextoXml(retorno, QStringLiteral("cStat")).toInt() == 204)
        prot = protocoloDoMesmoMDFe(mdfe.chave, TextoXml(assinado, QStringLiteral("DigestValue")), op.ambiente);
    const QString fonte = prot.isEmpty() ? retorno : prot;
    const int cStat = TextoXml(fonte, QStringLiteral("cStat")).toInt();
    const QString xMotivo = cStat == 0 ? semQuebras(falha.isEmpty() ? QStringLiteral("Sem resposta do serviço") : falha)
                                       : TextoXml(fonte, QStringLiteral("xMotivo"));
    const QString nProt = TextoXml(prot, QStringLiteral("nProt"));
    const bool autorizado = (cStat == 100 || cStat == 150) && !nProt.isEmpty();

    Resposta r;
    QString arquivoWin;
    if (autorizado) {
        arquivoWin = pastaDocumentos(mdfe.cnpj, mdfe.emissao, QStringLiteral("MDFe"), QStringLiteral("MDFe")) + QLatin1Char('\\') + mdfe.chave
            + QStringLiteral("-mdfe.xml");
        grava(localDe(arquivoWin),
              QStringLiteral("<mdfeProc xmlns=\"%1\" versao=\"3.00\">").arg(QLatin1String(kNsMDFe)) + assinado + prot + QStringLiteral("</mdfeProc>"));
        d->pasta.remove(QStringLiteral("Logs/") + mdfe.chave + QStringLiteral("-mdfe.xml"));
        r.status = QStringLiteral("OK: ") + arquivoWin;
    } else {
        r.status = erro(xMotivo);
    }
    auto& s = r.secao(QStringLiteral("MDFe%1").arg(mdfe.numero));
    poe(s, QStringLiteral("Versao"), QStringLiteral("3.00"));
    poe(s, QStringLiteral("TpAmb"), op.ambiente);
    poe(s, QStringLiteral("CStat"), cStat);
    poe(s, QStringLiteral("XMotivo"), xMotivo);
    poe(s, QStringLiteral("ChMDFe"), mdfe.chave);
    poe(s, QStringLiteral("NProt"), nProt);
    poe(s, QStringLiteral("DhRecbto"), TextoXml(prot, QStringLiteral("dhRecbto")));
    poe(s, QStringLiteral("Arquivo"), arquivoWin);
    return r.texto();
}

QString MonitorFiscal::encerrarMDFe(const Comando& c)
{
    exigeConfigurado();
    // Key, closing date, city code, emitter CNPJ and authorisation protocol; the program leaves the
    // command without its closing parenthesis.
    const QStringList a = c.argumentos(true);
    if (a.size() < 5)
        throw ErroComando(QStringLiteral("MDFe.EncerrarMDFe: informe chave, data, código da cidade, CNPJ e protocolo"));
    TFisNFe& m = d->motor;
    auto& ws = m.Configuracoes().WebServices();
    TimeZoneConfGlobal().Assign(ws.TimeZoneConf);
    EncerramentoMDFe e;
    e.chave = SoNumeros(a[0]);
    e.data = QDate::fromString(a[1].trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!e.data.isValid())
        e.data = QDate::fromString(a[1].trimmed(), QStringLiteral("yyyy-MM-dd"));
    e.cidade = SoNumeros(a[2]);
    e.cnpj = SoNumeros(a[3]);
    if (e.cnpj.isEmpty())
        e.cnpj = e.chave.mid(6, 14);
    e.protocolo = SoNumeros(a[4]);
    e.momento = Espera::agora();
    e.ambiente = ws.AmbienteCodigo();
    const QString assinado = assinaMDFe(MontaEncerramento(e), e.cnpj, QStringLiteral("eventoMDFe"), QStringLiteral("infEvento"));
    const QStringList erros = ErrosSchemaEventoMDFe(assinado.toUtf8());
    if (!erros.isEmpty())
        throw ErroDocumento(QStringLiteral("Encerramento do MDF-e recusado pela validação do schema: %1").arg(semQuebras(erros.join(QStringLiteral("; ")))));

    QString falha, retorno;
    try {
        retorno = ElementoXml(chamaServicoMDFe(QStringLiteral("MDFeRecepcaoEvento"), QStringLiteral("mdfeRecepcaoEvento"), assinado, e.chave.left(2)),
                              QStringLiteral("retEventoMDFe"));
        if (retorno.isEmpty())
            falha = QStringLiteral("Resposta do serviço do MDF-e sem o grupo retEventoMDFe");
    } catch (const std::exception& ex) {
        falha = MensagemDe(ex);
    }
    const int cStat = TextoXml(retorno, QStringLiteral("cStat")).toInt();
    const QString xMotivo = cStat == 0 ? semQuebras(falha.isEmpty() ? QStringLiteral("Sem resposta do serviço") : falha)
                                       : TextoXml(retorno, QStringLiteral("xMotivo"));
    Resposta r;
    QString arquivoWin;
    if (cStat == 135 || cStat == 136) {
        arquivoWin = pastaDocumentos(e.cnpj, e.momento.date(), QStringLiteral("Evento\\Encerramento"), QStringLiteral("MDFe"))
            + QStringLiteral("\\110112") + e.chave + QStringLiteral("%1-procEventoMDFe.xml").arg(e.sequencia, 2, 10, QLatin1Char('0'));
        grava(localDe(arquivoWin), QStringLiteral("<procEventoMDFe xmlns=\"%1\" versao=\"3.00\">").arg(QLatin1String(kNsMDFe)) + assinado + retorno
                                       + QStringLiteral("</procEventoMDFe>"));
        r.status = QStringLiteral("OK: ") + xMotivo;
    } else {
        r.status = erro(xMotivo);
    }
    auto& s = r.secao(QStringLiteral("ENCERRAMENTO"));
    poe(s, QStringLiteral("Versao"), QStringLiteral("3.00"));
    poe(s, QStringLiteral("TpAmb"), e.ambiente);
    poe(s, QStringLiteral("CStat"), cStat);
    poe(s, QStringLiteral("XMotivo"), xMotivo);
    poe(s, QStringLiteral("ChMDFe"), e.chave);
    poe(s, QStringLiteral("NProt"), TextoXml(retorno, QStringLiteral("nProt")));
    poe(s, QStringLiteral("DhRegEvento"), TextoXml(retorno, QStringLiteral("dhRegEvento")));
    poe(s, QStringLiteral("Arquivo"), arquivoWin);
    return r.texto();
}

QString MonitorFiscal::imprimirDamdfe(const Comando& c)
{
    const QString arquivo = caminhoPermitido(c.argumentos().value(0));
    const Relatorio::Documento damdfe = DamdfeDe(QString::fromUtf8(leLocal(arquivo)));
    const QString feito = rascunho() + QFileInfo(arquivo).completeBaseName() + QStringLiteral(".pdf");
    Relatorio::gravaPdf(damdfe, feito);
    const QString pdf = guardaPdf(feito);
    if (!d->impressora.isEmpty() && !Relatorio::Saida::imprimeEm(damdfe, d->impressora))
        return erro(QStringLiteral("DAMDFE gravado em %1, mas a impressora %2 não imprimiu").arg(pdf, d->impressora));
    return QStringLiteral("OK: ") + pdf;
}

} // namespace monitor
