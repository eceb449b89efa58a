/*
 * Lists the items of one outside movement in a read-only table. The constructor builds the
 * widgets, opens a named connection from the settings, fills the table and closes the connection,
 * so the open window works on copied text alone. Failures leave the constructor as exceptions,
 * which MostraVendaRM turns into an error box. A static initialiser installs MostraVendaRM among
 * the hooks of GanchosContas.
 */
#include "sales/formVendaRM.h"

#include "db/Conexao.h"
#include "finance/formContaCadastro.h"
#include "framework/Parametros.h"
#include "platform/core/Arredondamento.h"
#include "platform/security/CofreSegredos.h"
#include "platform/ui/Dialogos.h"
#include "platform/windows/Registro.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Qt keeps connections by name, so the steps in conectaRM that look for, close, remove and reopen
// the connection must all use this one.
const QString Conexao = QStringLiteral("BANCORM");
const QString ChaveRegistro = QStringLiteral("SOFTWARE\\Corvane Software\\Balcora");
const QString ValorSenha = QStringLiteral("SenhaBancoRM");

// The connection to the outside database, opened anew from the settings.
QSqlDatabase conectaRM()
{
    const QString local = PegaParametro(QStringLiteral("VE_BANCO_RM")).Texto().trimmed();
    if (local.isEmpty()) throw std::runtime_error("Banco de dados do sistema RM não configurado!");
    if (QSqlDatabase::contains(Conexao)) {
        {
            // The handle lives in a block of its own because Qt wants no QSqlDatabase copy alive
            // when removeDatabase runs. The false argument fetches the connection without opening
            // it.
            QSqlDatabase antiga = QSqlDatabase::database(Conexao, false);
            antiga.close();
        }
        QSqlDatabase::removeDatabase(Conexao);
    }
    CredenciaisBanco c;
    const QString usuario = PegaParametro(QStringLiteral("VE_USUARIO_RM")).Texto().trimmed();
    // With no user configured, the one CredenciaisBanco starts with stays in force.
    if (!usuario.isEmpty()) c.usuario = usuario;
    const QString guardada = Registro::le(ChaveRegistro, ValorSenha).toString();
    // An empty stored value is not passed to the decryption; it becomes a null password.
    c.senha = guardada.isEmpty() ? QString() : QString::fromUtf8(CofreSegredos::decifra(guardada));
    return abreConexao(Conexao, LocalBanco::interpreta(local), c);
}

// Runs at static initialisation. The current set of hooks is read, one is changed and the set is
// put back, so hooks installed earlier survive.
const bool ligado = [] {
    GanchosContas::Ganchos g = GanchosContas::Atuais();
    g.vendaRM = MostraVendaRM;
    GanchosContas::Define(std::move(g));
    return true;
}();

} // namespace

void DefineSenhaBancoRM(const QString& senha)
{
    if (senha.isEmpty())
        Registro::apaga(ChaveRegistro, ValorSenha);
    else
        Registro::grava(ChaveRegistro, ValorSenha, CofreSegredos::cifra(senha.toUtf8()));
}

TformVendaRM::TformVendaRM(QWidget* owner, int idMovimentoRM) : QDialog(owner)
{
    setObjectName(QStringLiteral("formVendaRM"));
    setWindowTitle(QStringLiteral("Detalhamento RM"));
    resize(700, 360);
    auto* raiz = new QVBoxLayout(this);
    dbgItens = new QTableWidget(0, 5, this);
    dbgItens->setObjectName(QStringLiteral("dbgItens"));
    dbgItens->setHorizontalHeaderLabels({QStringLiteral("Quantidade"), QStringLiteral("Produto"), QStringLiteral("Preço Unitário"),
                                         QStringLiteral("Data Emissão"), QStringLiteral("Vendedor")});
    dbgItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgItens->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dbgItens->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    raiz->addWidget(dbgItens, 1);
    auto* fechar = new QPushButton(QStringLiteral("&Fechar"), this);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    raiz->addWidget(fechar, 0, Qt::AlignRight);
    connect(fechar, &QPushButton::clicked, this, &QDialog::accept);

    // A throw from here on ends the constructor, so the window is never shown; the child widgets
    // go with the QDialog base.
    QSqlDatabase db = conectaRM();
    {
        // The query sits in an inner block so that it is destroyed before db.close().
        QSqlQuery q(db);
        // The joins are inner: a movement whose CODVEN1 matches no seller lists no items.
        q.prepare(QStringLiteral("SELECT TITMMOV.QUANTIDADE, TPRD.NOMEFANTASIA, TITMMOV.PRECOUNITARIO, TMOV.DATAEMISSAO, TVEN.NOME "
                                 "FROM TPRD, TITMMOV, TMOV, TVEN WHERE TITMMOV.IDPRD = TPRD.IDPRD AND TMOV.IDMOV = TITMMOV.IDMOV "
                                 "AND TVEN.CODVEN = TMOV.CODVEN1 AND TITMMOV.IDMOV = ?"));
        q.addBindValue(idMovimentoRM);
        if (!q.exec()) throw std::runtime_error(q.lastError().text().toStdString());
        const QLocale br(QLocale::Portuguese, QLocale::Brazil);
        while (q.next()) {
            const int l = dbgItens->rowCount();
            dbgItens->insertRow(l);
            // The order must follow the header labels, and columns 0 and 2 are the ones aligned
            // right below. A quantity of 1.5 shows as 1,50.
            const QStringList textos{br.toString(q.value(0).toDouble(), 'f', 2), q.value(1).toString().trimmed(),
                                     MoedaDe(q.value(2)).formatado(2), q.value(3).toDate().toString(QStringLiteral("dd/MM/yyyy")),
                                     q.value(4).toString().trimmed()};
            for (int c = 0; c < textos.size(); ++c) {
                auto* item = new QTableWidgetItem(textos[c]);
                if (c == 0 || c == 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                dbgItens->setItem(l, c, item);
            }
        }
    }
    // Closing leaves the name registered in Qt; the next conectaRM removes it before opening
    // again.
    db.close();
}

void MostraVendaRM(int idMovimentoRM)
{
    try {
        TformVendaRM janela(QApplication::activeWindow(), idMovimentoRM);
        Dialogos::Modal(janela);
    } catch (const std::exception& e) {
        Dialogos::MostraErro(QString::fromUtf8(e.what()));
    }
}
