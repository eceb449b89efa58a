#pragma once
// The NF-e command monitor: watches one monitor folder for entry files ("ent" + X + ".txt", any
// letter case), carries out the command each holds through the NF-e engine, the DANFE printouts and
// the mail sender, and writes the answer whole into "sai" + X + ".txt" of the same folder: a status
// line ("OK: ..." or "ERRO: ...") and INI sections. Paths in commands and answers are Windows paths
// (mapped through platform/windows); the monitor opens no file outside its folder and its XML
// folder (`PathNFe`), and runs nothing a command says.
//
// Settings: "MonitorFiscal.ini" in the monitor folder (section Arquivos key PathNFe; section Monitor
// key FormaEmissao; section DANFE; section Email with the password encrypted), and the engine's
// settings "MonitorFiscalNFe.ini" beside it (certificate, environment, state, CSC, service table;
// secrets encrypted by the engine).

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace nfe {
class TFisNFe;
class NotaFiscal;
}

namespace monitor {

class Comando;

// How the monitor sends mail (set by the program; tests give their own server's address).
struct ContaEmail {
    QString servidor;          // host name
    int porta = 587;
    QString usuario, senha;
    QString remetente, nomeRemetente;
    enum class Seguranca { StartTls, TlsDireto, Nenhuma } seguranca = Seguranca::StartTls;
    QString pastaCertificadosCA;   // empty: the system's roots
};

class MonitorFiscal {
public:
    static constexpr const char* kPastaPadrao = "C:\\MonitorFiscalNF\\";

    // `pastaWindows`: the monitor folder as the program names it (with or without final backslash).
    explicit MonitorFiscal(const QString& pastaWindows = QString::fromLatin1(kPastaPadrao));
    ~MonitorFiscal();
    MonitorFiscal(const MonitorFiscal&) = delete;
    MonitorFiscal& operator=(const MonitorFiscal&) = delete;

    // The folder of a user in "temp\USUARIOMONITOR.ini" (section Usuarios); empty when none.
    static QString PastaDoUsuario(const QString& usuario);

    // Starts watching: file-system notification, and a slow poll in case a notification is lost.
    void Inicia(int intervaloVarreduraMs = 2000);
    // Carries out every entry file waiting in the folder (oldest first); returns how many.
    int ProcessaEntradas();
    // One command text to its whole answer text (empty: the command takes no answer).
    QString Executa(const QString& texto);
    // Name of the answer file of an entry file name ("ENT123.txt" -> "SAI123.txt").
    static QString NomeResposta(const QString& entrada);

    const QString& PastaWindows() const { return m_pastaWindows; }
    QString PastaLocal() const;
    QString PathNFeWindows() const;
    // Reloads both settings files (done at construction; the engine settings are re-saved, so a
    // secret typed in clear is stored encrypted).
    void RecarregaConfiguracoes();
    nfe::TFisNFe& Motor();
    // The last commands carried out, for the log window and tests ("ent.txt: NFe.CriarEnviarNFe -> OK: ...").
    const QStringList& Historico() const;

private:
    struct Dados;
    std::unique_ptr<Dados> d;
    QString m_pastaWindows;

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
    QString statusServico();
    QString buscarCidade(const Comando& c);
    QString boleto(const Comando& c);
    QString gerarRemessa(const Comando& c);

    QString respostaEnvio(nfe::NotaFiscal& nota, const QString& erroEnvio, bool criarSemEnviar);
    void exigeConfigurado() const;
    QString localDe(const QString& caminhoWindows) const;
    QString windowsDe(const QString& caminhoLocal) const;
    // A path of a command, mapped and checked to lie inside the monitor folder or PathNFe.
    QString caminhoPermitido(const QString& caminhoWindows) const;
    QString pastaDocumentos(const QString& cnpj, const QDate& mes, const QString& sub) const;
    void grava(const QString& caminhoLocal, const QString& conteudo) const;
};

} // namespace monitor
