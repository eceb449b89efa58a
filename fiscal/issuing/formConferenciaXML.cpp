/*
 * Compares the NF-e and NFC-e XML files of a folder with the notes in the database and lists the
 * NFC-e of a period still pending. `filtrar` drives it: each note is sorted by authorisation, and
 * an authorised one has its number recorded in SYS_CONFERIR_NUMERACAO and is matched to its
 * movement, whose status it may correct. After the last file, NumerosPulados derives the gaps from
 * that table and abrePendentes fills the two grids, from which movements can be marked deleted.
 * The dates limit the grids only, not the files read.
 */
#include "fiscal/issuing/formConferenciaXML.h"

#include "fiscal/issuing/Inutilizacao.h"
#include "fiscal/nfe/ws/FisNFe.h"
#include "framework/Parametros.h"
#include "framework/dmSYS.h"
#include "platform/core/Currency.h"
#include "platform/core/Espera.h"
#include "platform/ui/Componentes.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Caminhos.h"

#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPlainTextEdit* memo(QWidget* dono, const char* nome)
{
    auto* m = Nomeado(new QPlainTextEdit(dono), nome);
    m->setReadOnly(true);
    return m;
}

QLineEdit* total(QWidget* dono, const char* nome)
{
    auto* e = Nomeado(new QLineEdit(QStringLiteral("0,00"), dono), nome);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMaximumWidth(140);
    return e;
}

QTableWidget* grade(QWidget* dono, const char* nome)
{
    // The columns follow the order in which preencheGrade fills the cells, and column 0 must stay
    // the movement's ID: excluiDaLinhaAtual reads it from there.
    auto* g = Nomeado(new QTableWidget(0, 5, dono), nome);
    g->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Número"), QStringLiteral("Valor"),
                                  QStringLiteral("Modelo"), QStringLiteral("Status")});
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QString formata(Currency v) { return v.formatado(2, true); }

// The period's NFC-e (model 65) of the movements not deleted; `condicao` chooses which.
const char* const SqlPeriodo =
    "SELECT M.ID_MOVIMENTO, M.NUMERO, M.VALORNOTA, MO.IDENTIFICADOR, NF.STATUS_NFE_NFCE "
    "FROM ENS_NOTAFISCAL NF JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = NF.ID_MOVIMENTO "
    "LEFT JOIN ENS_MODELONF MO ON MO.CODMODELONF = NF.CODMODELONF "
    "WHERE M.DTEMISSAO BETWEEN ? AND ? AND M.STATUS IS NULL AND MO.IDENTIFICADOR = '65' AND ";

// Fills a grid and returns the sum of its values. SqlPeriodo ends in "AND ", so `condicao` must be
// one complete condition; it becomes part of the SQL text and has to be a constant from the code,
// never something typed. Both dates are included, and a start after the end gives an empty grid
// and a zero total.
Currency preencheGrade(QTableWidget* g, const QString& condicao, const QDate& de, const QDate& ate)
{
    g->setRowCount(0);
    Currency soma;
    QSqlQuery q = dmSYS->Executa(QLatin1String(SqlPeriodo) + condicao + QStringLiteral(" ORDER BY M.NUMERO"), {de, ate});
    while (q.next()) {
        const int r = g->rowCount();
        g->insertRow(r);
        const Currency valor = Currency::deTextoOuZero(q.value(2).toString());
        soma += valor;
        const QStringList celulas{q.value(0).toString(), q.value(1).toString().trimmed(), formata(valor),
                                  q.value(3).toString(), q.value(4).toString()};
        // The table takes ownership of the items, and the setRowCount(0) of the next fill deletes
        // them.
        for (int c = 0; c < celulas.size(); ++c) g->setItem(r, c, new QTableWidgetItem(celulas[c]));
    }
    // The first row becomes current so that deletion starts at the top unless the user picks
    // another row.
    if (g->rowCount() > 0) g->setCurrentCell(0, 0);
    return soma;
}

} // namespace

TformConferenciaXML::TformConferenciaXML(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("formConferenciaXML"));
    setWindowTitle(QStringLiteral("Arquivos XML x Dados no SGBD"));
    // Kept and shown in Windows form; filtrar passes it through Caminhos::mapeia before opening
    // the folder.
    editCaminhoXML = Nomeado(new QLineEdit(QStringLiteral("C:\\Temp"), this), "editCaminhoXML");
    editCaminhoXML->setReadOnly(true);
    dtpDatai = Nomeado(new QDateEdit(QDate::currentDate(), this), "dtpDatai");
    dtpDataf = Nomeado(new QDateEdit(QDate::currentDate(), this), "dtpDataf");
    for (QDateEdit* d : {dtpDatai, dtpDataf}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    memoArquivosEncontrados = memo(this, "memoArquivosEncontrados");
    memoXMLsAutorizados = memo(this, "memoXMLsAutorizados");
    memoXMLsNaoAutorizados = memo(this, "memoXMLsNaoAutorizados");
    MemoXMLSemNotaLancada = memo(this, "MemoXMLSemNotaLancada");
    memoValoresDiferentesXMLsSGDB = memo(this, "memoValoresDiferentesXMLsSGDB");
    memoIntervalo = memo(this, "memoIntervalo");
    lblQtdXMLsEncontrados = Nomeado(new QLabel(QStringLiteral("0"), this), "lblQtdXMLsEncontrados");
    lblQtdLancamentosEncontrados = Nomeado(new QLabel(QStringLiteral("0"), this), "lblQtdLancamentosEncontrados");
    editTotalNFeAutorizados = total(this, "editTotalNFeAutorizados");
    editTotalNFeNaoAutorizados = total(this, "editTotalNFeNaoAutorizados");
    editTotalNFCeAutorizados = total(this, "editTotalNFCeAutorizados");
    editTotalNFCeNaoAutorizados = total(this, "editTotalNFCeNaoAutorizados");
    editTotalNFeSintegra = total(this, "editTotalNFeSintegra");
    editTotalNFCeSintegra = total(this, "editTotalNFCeSintegra");
    gridNFsNaoEnviadas = grade(this, "gridNFsNaoEnviadas");
    gridNFsSemChave = grade(this, "gridNFsSemChave");
    editTotalNaoEnviadas = total(this, "editTotalNaoEnviadas");
    editTotalSemChave = total(this, "editTotalSemChave");
    btnFiltrar = Nomeado(new QPushButton(QStringLiteral("Filtrar"), this), "btnFiltrar");
    btnDeletarNFCeGeradaNaoEnviada = Nomeado(new QPushButton(QStringLiteral("Deletar notas geradas e não enviadas"), this),
                                             "btnDeletarNFCeGeradaNaoEnviada");
    btnDeletarNotasSemChave = Nomeado(new QPushButton(QStringLiteral("Deletar notas geradas sem chave"), this), "btnDeletarNotasSemChave");
    btnInutilizar = Nomeado(new QPushButton(QStringLiteral("Inutilizar"), this), "btnInutilizar");

    auto* topo = new QGridLayout;
    topo->addWidget(new QLabel(QStringLiteral("Coloque os arquivos xml dentro da pasta C:\\Temp"), this), 0, 0, 1, 4);
    topo->addWidget(editCaminhoXML, 1, 0, 1, 2);
    topo->addWidget(dtpDatai, 1, 2);
    topo->addWidget(dtpDataf, 1, 3);
    topo->addWidget(btnFiltrar, 1, 4);
    topo->addWidget(btnInutilizar, 1, 5);

    auto* memos = new QGridLayout;
    // Each memo takes two grid rows, its title above it: `linha` 1 puts the title in row 2 and the
    // memo in row 3.
    const auto poeMemo = [&](int linha, int coluna, const QString& titulo, QPlainTextEdit* m) {
        auto* l = new QLabel(titulo, this);
        l->setBuddy(m);
        memos->addWidget(l, linha * 2, coluna);
        memos->addWidget(m, linha * 2 + 1, coluna);
    };
    poeMemo(0, 0, QStringLiteral("Arquivos encontrados"), memoArquivosEncontrados);
    poeMemo(0, 1, QStringLiteral("XMLs autorizados"), memoXMLsAutorizados);
    poeMemo(0, 2, QStringLiteral("XMLs não autorizados"), memoXMLsNaoAutorizados);
    poeMemo(1, 0, QStringLiteral("Existe o XML(Autorizado). Mas sem lançamento do mesmo no Corvane Software"), MemoXMLSemNotaLancada);
    poeMemo(1, 1, QStringLiteral("Valor diferentes (XML x SGBD)"), memoValoresDiferentesXMLsSGDB);
    poeMemo(1, 2, QStringLiteral("Nº Pulados"), memoIntervalo);

    auto* totais = new QFormLayout;
    totais->addRow(QStringLiteral("Arquivos XML encontrados:"), lblQtdXMLsEncontrados);
    totais->addRow(QStringLiteral("Tt.NFe XMLs autorizados"), editTotalNFeAutorizados);
    totais->addRow(QStringLiteral("Tt.NFe XMLs não autoriz."), editTotalNFeNaoAutorizados);
    totais->addRow(QStringLiteral("Tt.NFCe XMLs autorizados"), editTotalNFCeAutorizados);
    totais->addRow(QStringLiteral("Tt.NFCe XMLs não autoriz."), editTotalNFCeNaoAutorizados);
    totais->addRow(QStringLiteral("Tt.NFe Sintegra"), editTotalNFeSintegra);
    totais->addRow(QStringLiteral("Tt.NFCe Sintegra"), editTotalNFCeSintegra);
    totais->addRow(QStringLiteral("Lançamentos encontrados SGDB:"), lblQtdLancamentosEncontrados);

    // The grid, total and button were created as children of the window; putting them in the box's
    // layout moves them into the box.
    const auto caixaGrade = [&](const QString& titulo, QTableWidget* g, QLineEdit* soma, QPushButton* botao) {
        auto* box = new QGroupBox(titulo, this);
        auto* v = new QVBoxLayout(box);
        v->addWidget(g);
        auto* h = new QHBoxLayout;
        h->addWidget(botao);
        h->addStretch();
        h->addWidget(new QLabel(QStringLiteral("Total:"), box));
        h->addWidget(soma);
        v->addLayout(h);
        return box;
    };
    auto* grades = new QHBoxLayout;
    grades->addWidget(caixaGrade(QStringLiteral("NFC-e geradas e não enviadas"), gridNFsNaoEnviadas, editTotalNaoEnviadas,
                                 btnDeletarNFCeGeradaNaoEnviada));
    grades->addWidget(caixaGrade(QStringLiteral("NFC-e sem chave"), gridNFsSemChave, editTotalSemChave, btnDeletarNotasSemChave));

    auto* meio = new QHBoxLayout;
    meio->addLayout(memos, 3);
    meio->addLayout(totais, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(topo);
    v->addLayout(meio, 2);
    v->addLayout(grades, 1);

    painelInutilizacao = new PainelInutilizacao(PainelInutilizacao::Local::Conferencia, this);
    // The panel belongs to no layout and lies over the other controls at a fixed place, so it
    // needs an opaque background here and the raise() when it is shown.
    painelInutilizacao->setAutoFillBackground(true);
    painelInutilizacao->hide();
    painelInutilizacao->setGeometry(8, 8, 520, 420);

    connect(btnFiltrar, &QPushButton::clicked, this, &TformConferenciaXML::filtrar);
    connect(btnInutilizar, &QPushButton::clicked, this, [this] {
        painelInutilizacao->aparece();
        painelInutilizacao->raise();
    });
    // Both delete buttons run the same routine and differ only in the grid and the question.
    connect(btnDeletarNFCeGeradaNaoEnviada, &QPushButton::clicked, this, [this] {
        excluiDaLinhaAtual(gridNFsNaoEnviadas, QStringLiteral("Deseja excluir o lançamento não enviados?"));
    });
    connect(btnDeletarNotasSemChave, &QPushButton::clicked, this, [this] {
        excluiDaLinhaAtual(gridNFsSemChave, QStringLiteral("Deseja excluir os lançamentos sem chave?"));
    });
    resize(1100, 720);
}

void TformConferenciaXML::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A show event comes again whenever the window is hidden and shown; without the flag that
    // would wipe the numbers already gathered.
    if (m_mostrado) return;
    m_mostrado = true;
    // Empties the whole table, so the gaps start from what this window reads. filtrar does not
    // clear it: numbers of successive runs add up, and the DISTINCT in NumerosPulados absorbs the
    // repeats.
    dmSYS->Executa(QStringLiteral("DELETE FROM SYS_CONFERIR_NUMERACAO"));
}

// Walks the recorded numbers in ascending order and reports what is missing between neighbours.
// With fewer than two numbers there is no gap, and nothing is said of numbers before the first or
// after the last.
QStringList TformConferenciaXML::NumerosPulados()
{
    QList<qint64> numeros;
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT DISTINCT NUMERO_DOC_XML FROM SYS_CONFERIR_NUMERACAO "
                                                "WHERE NUMERO_DOC_XML IS NOT NULL ORDER BY 1"));
    while (q.next()) numeros << q.value(0).toLongLong();
    QStringList r;
    for (int i = 1; i < numeros.size(); ++i) {
        // Neighbours 10 and 15 give 11 to 14, four missing numbers; 10 and 11 give `de` 11 and
        // `ate` 10, a count of 0, and add nothing. A gap longer than FaixaLonga becomes a single
        // "de a ate" line, which keeps the memo short.
        const qint64 de = numeros[i - 1] + 1, ate = numeros[i] - 1;
        if (ate - de + 1 > FaixaLonga)
            r << QStringLiteral("%1 a %2").arg(de).arg(ate);
        else
            for (qint64 n = de; n <= ate; ++n) r << QString::number(n);
    }
    return r;
}

void TformConferenciaXML::filtrar()
{
    for (QPlainTextEdit* m : {memoArquivosEncontrados, MemoXMLSemNotaLancada, memoXMLsNaoAutorizados,
                              memoValoresDiferentesXMLsSGDB, memoIntervalo, memoXMLsAutorizados})
        m->clear();
    const QDir pasta(Caminhos::mapeia(editCaminhoXML->text()));
    // Takes every file directly in the folder, whatever its extension, and none from subfolders. A
    // stray file that is no note therefore stops the check at its turn.
    const QFileInfoList arquivos = pasta.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo& f : arquivos)
        memoArquivosEncontrados->appendPlainText(editCaminhoXML->text() + QLatin1Char('\\') + f.fileName());
    Currency nfeAut, nfceAut, nfeNao, nfceNao;
    // The movement type that stands for a cancelled note; while the parameter is empty the warning
    // that uses it is switched off.
    const QString canceladas = PegaParametro(QStringLiteral("ES_NF_CANCELADA")).Texto().trimmed();
    nfe::TFisNFe motor;
    for (const QFileInfo& f : arquivos) {
        // The same engine serves all files; without the Clear the notes of earlier files would be
        // counted again.
        motor.NotasFiscais.Clear();
        bool lido = false;
        try {
            lido = motor.NotasFiscais.LoadFromFile(f.absoluteFilePath());
        } catch (const std::exception&) {
            // LoadFromFile may refuse a file by returning false or by throwing; both lead to the
            // same message.
            lido = false;
        }
        if (!lido) {
            // The first unreadable file ends the run: the file count, the gaps and the grids are
            // not refreshed. What earlier files wrote to the database stays.
            Dialogos::MostraErro(QStringLiteral("O arquivo %1 não pôde ser lido como NF-e ou NFC-e. A conferência parou nele.")
                           .arg(editCaminhoXML->text() + QLatin1Char('\\') + f.fileName()));
            return;
        }
        // A file may hold several notes, so all are visited. The pointers refer to the engine's
        // own list and are good only until the next Clear.
        for (nfe::NotaFiscal* nota : [&] {
                 QList<nfe::NotaFiscal*> l;
                 for (int i = 0; i < motor.NotasFiscais.Count(); ++i) l << &motor.NotasFiscais[i];
                 return l;
             }()) {
            const nfe::TNFe& d = nota->NFe;
            const QString id = d.infNFe.ID;
            const Currency vNF = d.total.ICMSTot.vNF;
            const bool nfce = d.ide.modelo == 65;
            // Any status other than 100 counts as not authorised: the note is listed and summed,
            // but its number is not recorded and no movement is looked up.
            if (d.procNFe.cStat != 100) {
                memoXMLsNaoAutorizados->appendPlainText(id);
                (nfce ? nfceNao : nfeNao) += vNF;
                continue;
            }
            memoXMLsAutorizados->appendPlainText(id);
            (nfce ? nfceAut : nfeAut) += vNF;
            // The Id is "NFe" plus the 44-digit key, so positions are three beyond those of the
            // key. The nine digits from 28 are the note's number: "000001234" gives 1234.
            const qint64 numero = id.mid(28, 9).toLongLong();
            // The eight digits from 38 are the key's numeric code, used here as the movement's ID:
            // "00004567" looks up movement 4567. An Id too short for this gives 0.
            const qint64 idMovimento = id.mid(38, 8).toLongLong();
            // Recorded before the movement is looked up, so the number of an authorised XML
            // without a movement does not show up as skipped.
            dmSYS->Executa(QStringLiteral("INSERT INTO SYS_CONFERIR_NUMERACAO (NUMERO_DOC_XML, ID_MOVIMENTO) VALUES (?, ?)"),
                           {numero, idMovimento});
            QSqlQuery q = dmSYS->Executa(QStringLiteral(
                "SELECT M.NUMERO, M.VALORNOTA, NF.STATUS_NFE_NFCE, NF.CHAVE, M.CODTIPONOTA FROM ENS_NOTAFISCAL NF "
                "JOIN ENS_MOVIMENTO M ON M.ID_MOVIMENTO = NF.ID_MOVIMENTO WHERE NF.ID_MOVIMENTO = ?"),
                {idMovimento});
            // Nothing to compare or correct without a movement, so the XML is only listed.
            if (!q.next()) {
                MemoXMLSemNotaLancada->appendPlainText(QStringLiteral("XML sem nota lançada:") + id);
                continue;
            }
            const QString numeroNota = q.value(0).toString().trimmed();
            const QString status = q.value(2).toString().trimmed();
            // Compared below with the Id without its "NFe". A note that already holds a different
            // key keeps its status, and only its value is checked. The update keeps a stored key
            // and fills in a null one.
            const QString chave = q.value(3).toString().trimmed();
            // Only a warning for the user to look into: nothing is changed, and the note still
            // goes on to the value check.
            if (status == QLatin1String("A") && !canceladas.isEmpty() && q.value(4).toString() == canceladas)
                MemoXMLSemNotaLancada->appendPlainText(
                    QStringLiteral("Verifique NFe/NFCe com status de Autorizado, mas tipo de lançamento = CANCELADO, Nº: ") + numeroNota
                    + QStringLiteral(" XML:") + id);
            // An authorised XML of this very document: a note left pending, rejected or without its
            // key is authorised; a cancelled note stays cancelled.
            if (status != QLatin1String("A") && status != QLatin1String("C") && (chave.isEmpty() || chave == id.mid(3)))
                dmSYS->Executa(QStringLiteral("UPDATE ENS_NOTAFISCAL SET STATUS_NFE_NFCE = 'A', CHAVE = COALESCE(CHAVE, ?) "
                                              "WHERE ID_MOVIMENTO = ?"),
                               {id.mid(3), idMovimento});
            // The comparison is exact, so a difference of one cent is listed. It runs whether or
            // not the status was corrected above.
            if (Currency::deTextoOuZero(q.value(1).toString()) != vNF)
                memoValoresDiferentesXMLsSGDB->appendPlainText(QStringLiteral("XML com valores diferentes:") + id);
        }
        // Written after each file, so if a later one stops the run the totals already cover those
        // read before it.
        editTotalNFeAutorizados->setText(formata(nfeAut));
        editTotalNFCeAutorizados->setText(formata(nfceAut));
        editTotalNFeNaoAutorizados->setText(formata(nfeNao));
        editTotalNFCeNaoAutorizados->setText(formata(nfceNao));
    }
    lblQtdXMLsEncontrados->setText(QString::number(arquivos.size()));
    Espera::dorme(1000);
    // Worked out only now, because a number missing so far could still come in a later file.
    memoIntervalo->setPlainText(NumerosPulados().join(QLatin1Char('\n')));
    // Comes after the loop because the loop may have set notes to 'A' and filled their keys; those
    // no longer belong in the grids.
    abrePendentes();
    Dialogos::Mensagem(QStringLiteral("Processo realizado com sucesso, verifique os valores."));
}

void TformConferenciaXML::abrePendentes()
{
    const QDate de = dtpDatai->date(), ate = dtpDataf->date();
    // The two grids overlap: a note with status 'N' and no key appears in both, so the two totals
    // must not be added together.
    editTotalNaoEnviadas->setText(formata(preencheGrade(gridNFsNaoEnviadas, QStringLiteral("NF.STATUS_NFE_NFCE = 'N'"), de, ate)));
    editTotalSemChave->setText(formata(preencheGrade(gridNFsSemChave, QStringLiteral("NF.CHAVE IS NULL"), de, ate)));
}

// Marks the movements with STATUS 'E' and keeps their records; queries that ask for a null STATUS
// then skip them. The rows stay visible until the grids are filled again.
void TformConferenciaXML::excluiDaLinhaAtual(QTableWidget* g, const QString& pergunta)
{
    if (g->rowCount() == 0 || !Dialogos::Confirma(pergunta)) return;
    // Deletion covers the current row and all rows below it: with five rows and the third
    // selected, the last three are marked and the first two stay. With no current row (-1) it
    // starts at the top and takes the whole grid.
    const int inicio = std::max(0, g->currentRow());
    for (int r = inicio; r < g->rowCount(); ++r)
        dmSYS->Executa(QStringLiteral("UPDATE ENS_MOVIMENTO SET STATUS = 'E' WHERE ID_MOVIMENTO = ?"),
                       {g->item(r, 0)->text().toLongLong()});
    raise();
    activateWindow();
}
