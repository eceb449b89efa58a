#pragma once
// The month's EFD ICMS/IPI file filled from the database: block 0 (company, accountant,
// participants, units, items, accounts, cost centres), block C (notes of models 55, 65 and 01 with
// their items and tax groups, energy bills, the fiscal printers' reductions and coupons), block D
// (transport and communication documents), block E, block H (the stock inventory) and block 1.
// Every value is bound. The check list that runs before a file is written is here too.

#include "fiscal/files/sped/FisSPEDFiscal.h"
#include "platform/core/Currency.h"

#include <QDate>
#include <QString>

#include <functional>
#include <vector>

namespace SpedFiscal {

// What the window gives the fillers.
struct Opcoes {
    QDate inicio, fim;                 // the period
    QDate referencia;                  // "Ano Referência": picks the layout version
    QString uf = QStringLiteral("MG"); // "Estado"
    bool inventario = false;           // "Gerar Inventário?"
    QDate dataInventario;
    QString emailContato;              // record 0005 EMAIL (site setting)
};

// The accountant's row (record 0100).
struct Contador {
    QString nome, cpf, crc, cnpj, cep, endereco, complemento, bairro, fone, fax, email;
    qint64 numero = 0;
    qint64 codMun = 0;
};
Contador LeContador();   // the register's row (empty when there is none)
// Saves the accountant (the one row of the register, its key drawn when it is new).
void GravaContador(const Contador& c);
// The accountant's record 0100 (both files lay it out alike).
void Preenche0100(Sped::Registro& r, const Contador& c);

// Layout version of the file by the reference date ("002" from 2009 ... "015" from 2021); empty
// before 2009.
QString VersaoLeiaute(const QDate& referencia);

class Preenchimento {
public:
    Preenchimento(Sped::TFisSPEDFiscal& sped, const Opcoes& opcoes);

    // Each block adds its records to the writer; a refusal raises std::runtime_error with a
    // Portuguese message (the records created so far stay).
    void Bloco0(const Contador& contador);
    // `aposNota`, when given, runs after each note's records (the complete run writes slices there).
    void BlocoC(const std::function<void(int notas)>& aposNota = {});
    void BlocoD();
    void BlocoE();
    // `linha` receives one line per inventory row ("CODIGO Linha:n").
    void BlocoH(const std::function<void(const QString&)>& linha = {});
    void Bloco1();

    // What blocks C and D add up for block E: the ICMS of the exits (debits) and of the entries
    // (credits) of their tax groups, and the ICMS-ST of each direction.
    struct Apuracao {
        Currency debitos, creditos, stEntradas, stSaidas;
    };
    const Apuracao& Totais() const { return m_apuracao; }
    // The totals of blocks C and D filled by another filler (block E filled on its own).
    void DefineTotais(const Apuracao& a) { m_apuracao = a; }
    // Notes of the period that block C will read (for the progress of long runs).
    int QuantidadeNotas() const;

    // Messages the filler shows (a participant's city without IBGE code, what it cannot fill).
    std::function<void(const QString&)> Mensagem;

private:
    void adicionaUnidade(const QString& unidade);
    void adiciona0200(const QString& codigo, const QString& descricao, const QString& unidade, const QVariant& aliquota,
                      const QString& ncm);
    void inventarioEm0200();
    void reducoes();

    Sped::TFisSPEDFiscal& m_sped;
    Opcoes m_op;
    // Adds a tax group's ICMS to the debits (exits) or credits (entries) by its CFOP.
    void apura(const QString& cfop, Currency icms);

    Apuracao m_apuracao;
    QString m_conta;   // the code of the account the documents and the inventory refer to (0500)
};

// One problem found by the check list: the document (or "IBGE" / "CLI/FOR" for the registers).
struct ErroValidacao {
    QString numero, tipo, modelo, erro;
    QDate data;
    qint64 idMovimento = 0;
};

// The check list of the period: keys of models 55 and 57 against the note, the CFOP's direction,
// issue dates after the movement date, participants without CNPJ/CPF, city or IBGE code.
// `andamento` receives "Checando docto ..." / "Checando Destinatário ..." for each row.
// `cnpjsAceitos`: issuer CNPJs accepted in entry keys (site setting, searched as a text).
std::vector<ErroValidacao> Valida(const Opcoes& opcoes, const QString& cnpjsAceitos,
                                  const std::function<void(const QString&)>& andamento = {});

} // namespace SpedFiscal
