// Two workstations on the server: the same punch made at once is kept once, and the fifth punch
// of a day is refused whichever workstation made the other four.
#include "framework/dmSYS.h"
#include "registers/pessoal/Ponto.h"
#include "tests/pessoal/AmbientePessoal.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

using namespace Ponto;

namespace {

// Runs `acao` on a connection of its own in another thread (a second workstation).
void naOutraEstacao(const BancoTeste& banco, const std::function<void(QSqlDatabase&)>& acao)
{
    QThread* t = QThread::create([&] {
        {
            QSqlDatabase db = banco.abreOutraConexao(QStringLiteral("estacao2"));
            acao(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("estacao2"));
    });
    t->start();
    t->wait();
    delete t;
}

} // namespace

TEST(PontoServidor, MesmoPontoEmDuasEstacoesFicaUmSo)
{
    AmbientePessoal a(BancoTeste::Modo::Servidor);
    const int id = a.criaFuncionario(QStringLiteral("ANA"));
    const QDateTime momento(QDate(2024, 3, 5), QTime(8, 0, 20));
    std::atomic<bool> travou{false};
    // The other workstation is writing the same punch: it holds the staff member's day and
    // commits a moment later, while this one waits for it.
    QThread* outra = QThread::create([&] {
        {
            QSqlDatabase db = a.amb.banco.abreOutraConexao(QStringLiteral("estacao2"));
            db.transaction();
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT ID_FUNCIONARIO FROM USR_FUNCIONARIO WHERE ID_FUNCIONARIO = ? WITH LOCK"));
            q.addBindValue(id);
            EXPECT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("INSERT INTO USR_PONTO (ID_PONTO, ID_FUNCIONARIO, DTPONTO, HRPONTO) VALUES (900, ?, ?, ?)"));
            ins.addBindValue(id);
            ins.addBindValue(momento.date());
            ins.addBindValue(QTime(8, 0));
            EXPECT_TRUE(ins.exec()) << ins.lastError().text().toStdString();
            travou = true;
            QThread::msleep(500);
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("estacao2"));
    });
    outra->start();
    while (!travou) QThread::msleep(10);
    const Registro r = RegistraPonto(id, false, momento);
    outra->wait();
    delete outra;
    EXPECT_TRUE(r.jaExistia);
    EXPECT_EQ(r.slot, 1);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM USR_PONTO WHERE ID_FUNCIONARIO = ?"), {id}), 1);
}

TEST(PontoServidor, QuintoPontoRecusadoEntreEstacoes)
{
    AmbientePessoal a(BancoTeste::Modo::Servidor);
    const int id = a.criaFuncionario(QStringLiteral("ANA"));
    const QDate dia(2024, 3, 5);
    // Three punches from the other workstation, the fourth here, the fifth refused.
    naOutraEstacao(a.amb.banco, [&](QSqlDatabase& db) {
        int chave = 800;
        for (const QTime& h : {QTime(8, 0), QTime(12, 0), QTime(13, 0)}) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("INSERT INTO USR_PONTO (ID_PONTO, ID_FUNCIONARIO, DTPONTO, HRPONTO) VALUES (?, ?, ?, ?)"));
            q.addBindValue(chave++);
            q.addBindValue(id);
            q.addBindValue(dia);
            q.addBindValue(h);
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
    });
    EXPECT_EQ(RegistraPonto(id, false, QDateTime(dia, QTime(18, 0))).slot, 4);
    EXPECT_THROW(RegistraPonto(id, false, QDateTime(dia, QTime(18, 5))), RecusaPonto);
    EXPECT_EQ(a.conta(QStringLiteral("SELECT COUNT(*) FROM USR_PONTO WHERE ID_FUNCIONARIO = ?"), {id}), 4);
}
