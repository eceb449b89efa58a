#pragma once
// The NF-e command monitor: watches one monitor folder for entry files ("ent" + X + ".txt", any
// letter case), carries out the command each holds through the NF-e engine, the DANFE printouts and
// the mail sender, and writes the answer whole into "sai" + X + ".txt" of the same folder: a status
// line ("OK: ..." or "ERRO: ...", ended by CR LF) and INI sections. Paths in commands and answers are
// Windows paths (mapped through platform/windows); the monitor opens no file outside its folder, its
// XML folder (`PathNFe`) and its PDF folder, and runs nothing a command says.
//
// Others may write into the folder, so it is served as a file server (see PastaSegura): an entry is
// taken only when it is a plain file (no link, device or pipe) of at most kLimiteEntrada bytes whose
// writer has finished with it (closed or renamed in, held open for writing by no process), read as
// UTF-8 when it is UTF-8 and as Windows-1252 otherwise; anything else is answered "ERRO:". Every
// command taken is recorded in "Andamento" (see Andamento) before it is carried out, so that a
// monitor stopped midway answers it at its next start.
//
// Settings: "MonitorFiscal.ini" in the monitor folder (section Arquivos key PathNFe; section Monitor
// key FormaEmissao; section DANFE; section ESCPOS key Porta, the receipt printer the ESCPOS.Ativar and
// ESCPOS.Imprimir commands print on; section Email with the password encrypted), and the engine's
// settings "MonitorFiscalNFe.ini" beside it (certificate, environment, state, CSC, service table;
// secrets encrypted by the engine).

#include "platform/security/EnvioEmail.h"
#include "fiscal/monitor/Andamento.h"
#include "platform/windows/IniTexto.h"

#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace nfe {
class TFisNFe;
class NotaFiscal;
}

namespace monitor {

class Comando;
class PastaSegura;

// How the monitor sends mail (set by the program; tests give their own server's address).
using ContaEmail = Email::Conta;

class MonitorFiscal {
public:
    static constexpr const char* kPastaPadrao = "C:\\MonitorFiscalNF\\";
    // The largest entry file taken (an NF-e of 990 items is about 1,5 MB).
    static constexpr qint64 kLimiteEntrada = 8 * 1024 * 1024;

    // `pastaWindows`: the monitor folder as the program names it (with or without final backslash).
    explicit MonitorFiscal(const QString& pastaWindows = QString::fromLatin1(kPastaPadrao));
    ~MonitorFiscal();
    MonitorFiscal(const MonitorFiscal&) = delete;
    MonitorFiscal& operator=(const MonitorFiscal&) = delete;

    // The folder of a user in "temp\USUARIOMONITOR.ini" (section Usuarios); empty when none.
    static QString PastaDoUsuario(const QString& usuario);

    // Starts watching: file-system notification, and a slow poll in case a notification is lost.
    void Inicia(int intervaloVarreduraMs = 2000);
    // Answers the commands an earlier run left unanswered, then carries out every entry file
    // waiting in the folder (oldest first); returns how many were answered.
    int ProcessaEntradas();
    // One command text to its whole answer text (empty: the command takes no answer).
    QString Executa(const QString& texto);
    // Name of the answer file of an entry file name ("ENT123.txt" -> "SAI123.txt").
    static QString NomeResposta(const QString& entrada);

    const QString& PastaWindows() const { return m_pastaWindows; }
    QString PastaLocal() const;
    QString PathNFeWindows() const;
    // Reloads both settings files (done at construction; the engine settings are re-saved when a
    // secret typed in clear is to be stored encrypted).
    void RecarregaConfiguracoes();
    nfe::TFisNFe& Motor();
    // The last commands carried out, for the log window and tests ("ent.txt: NFe.CriarEnviarNFe -> OK: ...").
    const QStringList& Historico() const;
    // How many lines the log has had since the start (it keeps the last 200).
    qint64 LinhasRegistradas() const;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
    QString m_pastaWindows;

    // The oldest entry ready to be taken (none of `deixadas`); empty when none.
    QString proximaEntrada(const QSet<QString>& deixadas);
    // Takes the entry, carries it out and answers it; false when it could not be taken.
    bool atende(const QString& entrada);
    int retomaPendentes();
    QString retoma(Andamento& a);
    // Puts the answer in place and drops the record; false when it must wait.
    bool entrega(Andamento& a);
    void gravaAndamento(const Andamento& a) const;
    // Records the step of the command being carried out, before it is taken.
    void marca(Andamento::Etapa etapa, const QString& chave);
    static QString protegido(const std::function<QString()>& comando);

    QString executaComando(const Comando& c);
    QString criarNFe(const Comando& c, bool enviar);
    QString enviarNFe(const Comando& c);
    QString consultar(const Comando& c);
    QString cancelar(const Comando& c);
    QString cartaCorrecao(const Comando& c);
    QString inutilizar(const Comando& c);
    QString formaEmissao(const Comando& c);
    QString imprimirDanfe(const Comando& c, bool pdf);
    QString imprimirEvento(const Comando& c);
    QString enviarEmail(const Comando& c);
    // Through the one sender, with the monitor's account (its own message when not configured).
    void enviaEmail(const Email::Mensagem& mensagem);
    QString statusServico();
    QString buscarCidade(const Comando& c);
    QString boleto(const Comando& c);
    QString escpos(const Comando& c);
    QString gerarRemessa(const Comando& c);
    // Cargo manifests: created, signed, checked and sent; closed; their DAMDFE printed.
    QString criarEnviarMDFe(const Comando& c);
    QString encerrarMDFe(const Comando& c);
    QString imprimirDamdfe(const Comando& c);
    // Signs an MDF-e document or event with the monitor's certificate (which must be the emitter's).
    QString assinaMDFe(const QString& xml, const QString& cnpj, const QString& elementoDoc, const QString& elementoInf);
    // One message to an MDF-e service of the authority (the monitor's environment, its certificate
    // on the connection); returns the answer envelope.
    QString chamaServicoMDFe(const QString& servico, const QString& operacao, const QString& dados, const QString& cUF);
    // The authority's protocol of a manifest it says it holds already (sent again after a lost
    // answer), when what it holds is this very document (same digest); empty otherwise.
    QString protocoloDoMesmoMDFe(const QString& chave, const QString& digest, int ambiente);

    QString enviaDocumento(nfe::NotaFiscal& nota, bool retomada);
    // Whether the authority holds the engine's one document as authorised (its protocol then taken).
    bool autorizadaNaAutoridade();
    // The answer about one document: only created, sent by this command, or found authorised by a
    // consultation (no send of this command to report: no [Envio] section).
    enum class TipoResposta { Criado, Enviado, Consultado };
    QString respostaEnvio(nfe::NotaFiscal& nota, const QString& erroEnvio, TipoResposta tipo);
    void exigeConfigurado() const;
    QString localDe(const QString& caminhoWindows) const;
    QString windowsDe(const QString& caminhoLocal) const;
    // A path of a command, mapped and checked to lie inside the monitor folder or PathNFe.
    QString caminhoPermitido(const QString& caminhoWindows) const;
    // PathNFe\<CNPJ>\<tipo>\<yyyyMM>\<sub>, where the authorised documents and events are filed.
    QString pastaDocumentos(const QString& cnpj, const QDate& mes, const QString& sub, const QString& tipo = QStringLiteral("NFe")) const;
    // Files of the monitor's folders, reached without following links (see PastaSegura).
    const PastaSegura& raizDe(const QString& caminhoLocal, QString* relativo) const;
    void gravaLocal(const QString& caminhoLocal, const QByteArray& bytes) const;
    QByteArray leLocal(const QString& caminhoLocal) const;
    void grava(const QString& caminhoLocal, const QString& conteudo) const;
    IniTexto leIni(const QString& nome) const;
    void gravaIni(const QString& nome, const IniTexto& ini) const;
    // The private folder where printouts are made, and a printout moved from there into PastaPDF
    // (its Windows path).
    QString rascunho() const;
    QString guardaPdf(const QString& feito) const;
};

} // namespace monitor
