#pragma once
// "Relatório em Vídeo": the preview of text reports. The caller writes "C:\REL.TXT" and/or fills
// the report lines (`Linhas`, the LINHA column of the general report-lines table), sets `Modo`
// and shows the window modally:
//   "V"       the file c:\rel.txt in an editable fixed-pitch box; "Imprimir" previews its lines,
//             from where they are printed;
//   "I…"      on activation, the page preview of the lines ("I80"/"IN"/"I" 10 pt in lines of 15
//             screen pixels, "I80+" lines of 16, "I60" 14 pt in lines of 20, "IM2" landscape in
//             lines of 13, "IMnota" landscape for the wide note mirror); the window closes itself
//             100 ms after the preview closes;
//   "P"       only an "Imprimindo..." panel: the lines print at once on the small layout of
//             parameter VE_CARNE_IMP (1 or 2; any other value prints nothing), or are previewed
//             when VE_CUPOM_PREVIEW is on; then the window closes itself;
//   "PRO"     on activation, the preview of the promissory notes (`Promissorias`, the
//             promissory-note table) in the large layout when VE_PROMISSORIA_TAM is 1, else the
//             small one; the window closes itself after the preview.
//
// A long report can open on its first lines: the caller fills `Linhas` with what is written so far
// and sets `Continuacao`, which appends the next lines and answers whether more follow. Mode "V"
// shows the lines it has and adds the rest while the window is in use ("Imprimir" first reads
// what is left); the "I…" modes open the page preview on the first page while the rest is laid
// out. Closing the window early stops the reading.
#include "platform/report/RelatorioTexto.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TformRelVideo : public QDialog {
    Q_OBJECT
public:
    explicit TformRelVideo(QWidget* parent = nullptr);

    QString Modo;
    QStringList Linhas;
    std::shared_ptr<const Relatorio::FonteDados> Promissorias;
    std::function<bool(QStringList& mais)> Continuacao;
    // The widest line the continued report may give (the page font is fitted to it); 0: the
    // widest of the lines given at opening.
    int LarguraContinuacao = 0;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btnImprimir = nullptr;
    QLabel* pnlImprimindo = nullptr;

    // Where the lines come from when the caller did not fill `Linhas` (the report-lines table).
    static std::function<QStringList()> LinhasPadrao;
    // Where the promissory notes come from when the caller did not set `Promissorias`.
    static std::function<std::shared_ptr<const Relatorio::FonteDados>()> PromissoriasPadrao;

    void FormShow();
    void FormActivate();
    void btnImprimirClick();
    void Memo1CursorChange();
    // Mode "V": reads at once whatever the continuation has left.
    void LeRestante();

    // The page layout of a mode ("I80", "IM2", "P" …); nullopt for a mode that prints nothing.
    static std::optional<Relatorio::FormatoTexto> formatoDoModo(const QString& modo, int layoutCarne = 1);
    // Lines of the text file c:\rel.txt (Windows-1252, CR LF or LF); empty when missing.
    static QStringList lerArquivoRelatorio();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QStringList linhasDoRelatorio() const;
    void fechaDepoisDaPrevia();
    void executaModo();   // 100 ms after the preview closed, through the wait service
    bool continua(int ms);   // mode "V": the continuation's next lines for about `ms`; false at the end
    bool m_ativado = false;
    bool m_continuacaoTerminada = false;
    class QTimer* m_leitura = nullptr;
};
