/*
 * Sets up the datasets of the contract plans, their commission rates, the exam groups and the exam
 * names, and fills the exam list from what was billed. The constructor creates them all without
 * opening one, ties the lookups to their source lists and publishes the instance in the global
 * dmTRB. AbrePlanos and AbreComissaoDoPlano then open what they need and title the columns again,
 * because an open dataset is titled through its fields and a closed one through its definitions.
 * ColheExames uses none of these datasets: it works straight on the database through dmSYS.
 */
#include "verticals/occupational/dmTRB.h"

#include "framework/GravacaoDados.h"
#include "framework/ModulosDados.h"
#include "framework/dmSYS.h"
#include "platform/data/Transacao.h"

#include <QSqlQuery>

// Holds the instance constructed last, and is null until there is one.
TdmTRB* dmTRB = nullptr;

BALCORA_REGISTRA_MODULO(TdmTRB)

TdmTRB::TdmTRB(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("dmTRB"));
    // Created before cdsPlano because the PLANOCONTA lookup below takes this pointer.
    cdsPlanoConta = NovoDataSet(this,
                                QStringLiteral("SELECT CODPLANOCONTA, CODPC, NOME, TIPO, NIVEL, CLASSIFICACAO, COD_DRE, ATIVO FROM GER_PLANOCONTA "
                                               "WHERE ATIVO = 'S' AND NIVEL = 'A' AND TIPO = 'R' ORDER BY NOME"),
                                QStringLiteral("cdsPlanoConta"));
    cdsPlano = NovoRegistro(this, QStringLiteral("cdsPlano"), QStringLiteral("SELECT CODPLANO, NOME, CODPLANOCONTA FROM TRB_PLANO ORDER BY NOME"),
                            QStringLiteral("TRB_PLANO"), QStringLiteral("CODPLANO"));
    // Only the accounts a plan may point to are named: another account shows an empty name.
    cdsPlano->adicionaLookup(QStringLiteral("PLANOCONTA"), TipoCampo::Texto, cdsPlanoConta, QStringLiteral("CODPLANOCONTA"),
                             QStringLiteral("NOME"), QStringLiteral("CODPLANOCONTA"));
    cdsPlanoCom = NovoRegistro(this, QStringLiteral("cdsPlanoCom"),
                               QStringLiteral("SELECT CODPLANO, V_COMISSAO_PARC1, V_COMISSAO_PARC2, V_COMISSAO_TODAS, E_COMISSAO_PARC1, "
                                              "E_COMISSAO_PARC2, E_COMISSAO_TODAS, T_COMISSAO_PARC1, T_COMISSAO_PARC2, T_COMISSAO_TODAS "
                                              "FROM TRB_PLANO_COMISSAO WHERE CODPLANO = :CODPLANO"),
                               QStringLiteral("TRB_PLANO_COMISSAO"), QStringLiteral("CODPLANO"));
    // The key is the plan's: never drawn from a counter.
    cdsPlanoCom->BeforePost = nullptr;
    // A new row takes its plan from the query's own parameter, so :CODPLANO must be set before a
    // row is appended. With the parameter at 7, the new row belongs to plan 7.
    cdsPlanoCom->OnNewRecord = [](DataSet& d) {
        d.FieldByName(QStringLiteral("CODPLANO")).SetValue(d.parametro(QStringLiteral("CODPLANO")));
    };
    // Must exist before cdsGruExame, whose GRUPO lookup reads the names from it.
    cdsGrupo = NovoRegistro(this, QStringLiteral("cdsGrupo"), QStringLiteral("SELECT CODGRUPO, NOME FROM EST_GRUPO ORDER BY NOME"),
                            QStringLiteral("EST_GRUPO"), QStringLiteral("CODGRUPO"));
    cdsGruExame = NovoRegistro(this, QStringLiteral("cdsGruExame"), QStringLiteral("SELECT EXAME, CODGRUPO FROM TRB_GRUPOEXAME ORDER BY EXAME"),
                               QStringLiteral("TRB_GRUPOEXAME"), QStringLiteral("EXAME"));
    cdsGruExame->BeforePost = nullptr;   // the exam name is the key
    cdsGruExame->adicionaLookup(QStringLiteral("GRUPO"), TipoCampo::Texto, cdsGrupo, QStringLiteral("CODGRUPO"), QStringLiteral("NOME"),
                                QStringLiteral("CODGRUPO"));
    RotulaColunas();
    dmTRB = this;
}

TdmTRB::~TdmTRB()
{
    // A newer instance may have taken the pointer over; destroying the older one must not clear
    // it.
    if (dmTRB == this) dmTRB = nullptr;
}

void TdmTRB::AbrePlanos()
{
    // The accounts open first so that the plans' lookup has rows to find names in. A dataset
    // already open is left as it is, so calling this again does not query it anew.
    if (!cdsPlanoConta->Active()) cdsPlanoConta->Open();
    if (!cdsPlano->Active()) cdsPlano->Open();
    RotulaColunas();
}

void TdmTRB::AbreComissaoDoPlano(int codPlano)
{
    // The parameter only takes effect when the query runs, so the dataset is closed, given the new
    // plan and opened again, even if another plan's row was showing.
    cdsPlanoCom->Close();
    cdsPlanoCom->setParametro(QStringLiteral("CODPLANO"), codPlano);
    cdsPlanoCom->Open();
    RotulaColunas();
}

int TdmTRB::ColheExames()
{
    // Texts compare without their trailing blanks in the database: a name billed with and without
    // them is one exam. The tax rows kept with the instalments are not exams.
    Transacao t(dmSYS->SQLConn);
    // MIN picks one spelling for each group of equal names. This SELECT and the one inside the
    // INSERT below must keep the same conditions, or the number returned will differ from the rows
    // added.
    QSqlQuery q = dmSYS->Executa(QStringLiteral("SELECT COUNT(*) FROM (SELECT MIN(E.EXAME) AS EXAME FROM CNT_CONTAEXAME E "
                                                "WHERE E.TIPO = 'E' AND TRIM(E.EXAME) <> '' GROUP BY E.EXAME) N "
                                                "WHERE NOT EXISTS (SELECT 1 FROM TRB_GRUPOEXAME G WHERE G.EXAME = N.EXAME)"));
    const int novos = q.next() ? q.value(0).toInt() : 0;
    // Ends the SELECT before the INSERT and the commit run on the same connection.
    q.finish();
    // Only EXAME is filled, so CODGRUPO is left for the user to assign. Names already in the list
    // are not touched and keep their group.
    if (novos > 0)
        dmSYS->Executa(QStringLiteral("INSERT INTO TRB_GRUPOEXAME (EXAME) SELECT N.EXAME FROM (SELECT MIN(E.EXAME) AS EXAME FROM CNT_CONTAEXAME E "
                                      "WHERE E.TIPO = 'E' AND TRIM(E.EXAME) <> '' GROUP BY E.EXAME) N "
                                      "WHERE NOT EXISTS (SELECT 1 FROM TRB_GRUPOEXAME G WHERE G.EXAME = N.EXAME)"));
    t.commit();
    return novos;
}

void TdmTRB::RotulaColunas()
{
    struct Rotulo {
        DataSet* ds;
        const char* campo;
        const char* titulo;
    };
    for (const Rotulo& r : {Rotulo{cdsPlano, "CODPLANO", "Código"}, Rotulo{cdsPlano, "NOME", "Nome"},
                            Rotulo{cdsPlano, "CODPLANOCONTA", "Cód.Plano Conta"}, Rotulo{cdsPlano, "PLANOCONTA", "Plano de Conta"},
                            Rotulo{cdsGrupo, "CODGRUPO", "Código"}, Rotulo{cdsGrupo, "NOME", "Nome"}, Rotulo{cdsGruExame, "EXAME", "Exame"},
                            Rotulo{cdsGruExame, "CODGRUPO", "Cód.Grupo"}, Rotulo{cdsGruExame, "GRUPO", "Grupo"},
                            Rotulo{cdsPlanoCom, "V_COMISSAO_PARC1", "1ª Parcela"}, Rotulo{cdsPlanoCom, "V_COMISSAO_PARC2", "2ª Parcela"},
                            Rotulo{cdsPlanoCom, "V_COMISSAO_TODAS", "Todas"}, Rotulo{cdsPlanoCom, "E_COMISSAO_PARC1", "1ª Parcela"},
                            Rotulo{cdsPlanoCom, "E_COMISSAO_PARC2", "2ª Parcela"}, Rotulo{cdsPlanoCom, "E_COMISSAO_TODAS", "Todas"},
                            Rotulo{cdsPlanoCom, "T_COMISSAO_PARC1", "1ª Parcela"}, Rotulo{cdsPlanoCom, "T_COMISSAO_PARC2", "2ª Parcela"},
                            Rotulo{cdsPlanoCom, "T_COMISSAO_TODAS", "Todas"}}) {
        // The fields of an open dataset and the definitions of a closed one are separate places to
        // look, which is why this runs in the constructor and again after each opening.
        Campo* c = r.ds->Active() ? r.ds->FindField(QLatin1String(r.campo)) : r.ds->FindDefinicao(QLatin1String(r.campo));
        if (!c) continue;
        c->setDisplayLabel(QString::fromUtf8(r.titulo));
        const QString nome = QLatin1String(r.campo);
        // The match is on part of the name, so it catches the nine rate columns of cdsPlanoCom and
        // no other column in the table above.
        if (nome.contains(QLatin1String("COMISSAO"))) c->setDisplayFormat(QStringLiteral("#0.00%"));
        // This match is on the whole name: CODPLANOCONTA in cdsPlano and CODGRUPO in both cdsGrupo
        // and cdsGruExame are tagged, while CODPLANO is not.
        if (nome == QLatin1String("CODPLANOCONTA") || nome == QLatin1String("CODGRUPO")) c->Tag = 1;
    }
}
