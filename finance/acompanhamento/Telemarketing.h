#pragma once
// Telemarketing call lists: calls to customers generated in bulk (birthdays, first purchase,
// customers who bought in a period, open consignment notes), one transaction per run, and the
// contacts recorded on each call.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>

namespace Telemarketing {

using Progresso = std::function<void(const QString& linha)>;

struct Opcoes {
    bool aniversariantes = false;
    QDate aniversarioDe, aniversarioAte;   // day and month count
    bool primeiraCompra = false;
    QDate primeiraDe, primeiraAte;
    bool comCompra = false;
    QDate compraDe, compraAte;
    bool condicional = false;
    QList<int> funcionarios;
};

// Whether a birthday (day and month) falls in the period from `de` to `ate` (day and month; a
// period that passes the year's end goes on in January).
bool AniversarioNoPeriodo(const QDate& nascimento, const QDate& de, const QDate& ate);
// The birthday in the given year (29 February is 28 February in other years).
QDate AniversarioNoAno(const QDate& nascimento, int ano);

// Generates the calls of the ticked kinds (pending, processed now). With one employee in the
// list the calls of the first three kinds are his; with more they have none; consignment calls
// are the note's salesman's. A customer who already has a pending call of the same kind for the
// same day gets no second one. Refuses with "Escolha os funcionários!!!" and "Dia e Mês do
// aniversariante inválidos!!!" before writing anything. Returns how many calls were made.
int Processa(const Opcoes& o, const Progresso& progresso = {});

// The call list by situation ("PENDENTE", "CONCLUIDO", "REAGENDADO", "EXCLUIDO"), employee and
// category (0: any).
struct Chamada {
    int id = 0, idCliFor = 0, idFuncionario = 0, categoria = 0;
    QString nomeCategoria, funcionario, cliente, status, detalhe;
    QDate agendamento, processamento;
    QTime horaAgendamento, horaProcessamento;
};
QList<Chamada> Chamadas(const QString& status, int idFuncionario = 0, int categoria = 0);

struct Contato {
    int id = 0, idChamada = 0, idFuncionario = 0, parentesco = 0;
    QDate data;
    QTime hora;
    QString pessoa, descricao, funcionario, nomeParentesco;
};
QList<Contato> Contatos(int idChamada);
// Records a contact (a new one takes its key and the entry date and time now).
int SalvaContato(Contato& c);

} // namespace Telemarketing
