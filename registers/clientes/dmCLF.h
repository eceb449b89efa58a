#pragma once
// The customer and supplier data module: the customer record (CLF_CLIFOR with its one-to-one and
// one-to-many companions, written together by one apply of cdsCliFor), the lookup registers of the
// family (applied after every post and delete), and the read-only lists of the searches and pickers.

#include "platform/data/DataSet.h"
#include "registers/clientes/RegrasCliFor.h"

#include <QObject>
#include <QString>

class TdmCLF : public QObject {
    Q_OBJECT
public:
    explicit TdmCLF(QObject* parent = nullptr);
    ~TdmCLF() override;

    // A tag carried by a component that holds no dataset of its own here.
    struct Marca {
        int Tag = 0;
    };

    // Lookup registers (applied at once; a refused change is undone).
    DataSet* cdsCategoria;
    DataSet* cdsEstadoCivil;
    DataSet* cdsProfissao;
    DataSet* cdsTpResidencia;
    DataSet* cdsTpTelefone;
    DataSet* cdsTpEndereco;    // street types (CLF_TIPOENDERECO)
    DataSet* cdsTipoEndereco;  // kinds of a customer's address (CLF_CLIFORTIPOENDERECO)
    DataSet* cdsBairro;
    DataSet* cdsCidade;
    DataSet* cdsEstado;
    DataSet* cdsBanco;
    DataSet* cdsCarta;
    DataSet* cdsNac;
    DataSet* cdsClas;
    DataSet *cdsGrauAluno, *cdsRacaAluno, *cdsEscolaOrigem;
    DataSet* cdsEnderecoCad;   // one street, re-pointed by the street editor
    DataSet* cdsSPC;
    DataSet* cdsSoftware;                // the firm's software (names of the installed software)
    DataSet* cdsClassificacaoContrato;   // first classification of the assistance contracts
    DataSet* cdsBuscaSPC;
    DataSet* cdsTitInfo;                 // titles of the optional informations of customers (table code "CFO")

    // The customer record and its companions (applied by cdsCliFor->ApplyUpdates).
    DataSet* cdsCliFor;
    DataSet* cdsCliente;
    DataSet* cdsPF;
    DataSet* cdsPJ;
    DataSet* cdsEndCliFor;
    DataSet* cdsTelefoneCli;
    DataSet* cdsTelefoneJur;
    DataSet* cdsRefCliFor;
    DataSet* cdsCheque;
    DataSet* cdsCliforSocio;
    DataSet* cdsImagem;
    DataSet* cdsCliForConfeccao;
    DataSet* cdsCliForCartao;
    DataSet* cdsDependente;
    DataSet* cdsBuscaVeiculo;
    DataSet* cdsAnimal;
    DataSet* cdsAnimalVacina;
    DataSet* cdsCliEquipamento;
    DataSet* cdsContratoAss;
    DataSet* cdsCliForSoftware;
    DataSet* cdsCliForContrato;
    DataSet* cdsContratoTrb;
    DataSet* cdsCopVeiculo;
    DataSet* cdsReceita;
    DataSet* cdsTraClifor;
    DataSet* cdsEscola;
    DataSet* cdsLaticinio;
    DataSet* cdsBuscaInfo;       // optional informations (GER_INFORMACOESOPCIONAIS, by the record's id)

    // Read-only lists.
    DataSet* cdsBuscaCliFor;      // the customer search list (its statement is built by the search)
    DataSet* cdsBuscaTelCliFor;   // phones of the search list's current row
    DataSet* cdsEndClifor3;       // addresses of one customer with their names
    DataSet* cdsSelCliFor;        // customer picker list
    DataSet* cdsSelFor;           // supplier picker list
    DataSet* cdsAchaClifor;       // rows of the customer picker TformCliforSeleciona
    DataSet* cdsEndereco;         // street list (VW_ENDERECO)
    DataSet* cdsTipoReferencia;   // kinds of a reference: P "PESSOAL", C "COMERCIAL", B "BANCÁRIA" (in memory)

    Marca dsClifor;        // Tag 99: the search lists only deactivated records
    Marca dspAchaClifor;   // Tag 99: the picker only informs (same-name list)
    Marca qryBuscaCliFor;  // Tag 99: a record created in the register was saved
    Marca cdsAchaCliforNOME;   // Tag: the id BuscaNomeCliFor found (-1 none chosen)

    // How cdsCopVeiculo's COTAS and VALORFIXO are computed (read when a record with the
    // cooperative's vehicles is opened).
    RegrasCliFor::RegraCotas regraCotas;

    // Every dataset of the record, master first.
    QList<DataSet*> DataSetsRegistro() const;
    // Opens the record `id` (an id that does not exist gives an empty record) with its companions
    // of every line of activity and the vertical lists given (those whose tabs the window shows).
    void AbreCliFor(int id, const QList<DataSet*>& verticais = {});
    QList<DataSet*> DataSetsBasicos() const;
    // Drops the record on screen with everything pending in it, and closes it.
    void DescartaRegistro();
    // The counter a record of this kind is numbered from ("CODCLIENTE" for "C" and "A").
    static QString ContadorCodigo(const QString& tipo);
    // The next code of that counter no record of the same kind holds (a code typed by hand or a
    // row the database builder made, such as the walk-in customer, is passed over).
    static int NovoCodigoCliFor(const QString& tipo);
    // The filter of cdsCategoria for a register of customers ("C") or suppliers ("F"): the
    // categories of that kind, of both ("A") and of no kind (categories written without one stay
    // in sight in both registers instead of leaving a record's category box empty).
    static QString FiltroCategorias(const QString& tipo);

private:
    void titulosListas();
    DataSet* cria(const QString& sql, const QString& contador = QString(), const QString& chave = QString());
    DataSet* criaLookup(const QString& sql, const QString& chave, const QString& contador = QString());
    DataSet* criaDetalhe(const QString& tabela, const QString& ordem = QString(), const QString& chave = QString(),
                         const QString& contador = QString());
};

extern TdmCLF* dmCLF;
