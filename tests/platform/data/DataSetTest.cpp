/*
 * Drives datasets through reading, editing, filtering, master and detail, and transactions, mostly
 * against a real database and partly in memory. An edit opens with Append or Edit, is filled
 * through the fields and closed by Post, which by default leaves it pending until ApplyUpdates
 * writes it and returns the number of failures. Results are then read back by separate SQL, so a
 * dataset's own memory is not taken as proof of what was stored. Handlers set by the tests record
 * events in local lists and counters, and refusals are read from the fixture's erros. The
 * ConsultaSql tests check how statements are put together, some by their text alone.
 */
#include "BaseDados.h"

#include "platform/data/ConsultaSql.h"

#include <QFile>
#include <QSqlQuery>

// Round trip of money, date, memo and accented text. Three rows are posted and applied together,
// then read back both as text written by the engine and through a second dataset, so a loss on the
// way in cannot be hidden by the same loss on the way out.
TEST_F(BaseDados, LeEGravaTiposSemPerderPrecisao)
{
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO ORDER BY ID"));
    ds.Open();
    // The table is still empty here, so the kinds come from the column descriptions and not from
    // any value. NUMERIC(15,2) has to be money, not a double, for the amounts below to keep their
    // cents.
    EXPECT_EQ(ds.FieldByName("VALOR").DataType(), TipoCampo::Moeda);
    EXPECT_EQ(ds.FieldByName("OBS").DataType(), TipoCampo::Memo);
    EXPECT_EQ(ds.FieldByName("DATA").DataType(), TipoCampo::Data);
    EXPECT_EQ(ds.FieldByName("ID").DataType(), TipoCampo::Inteiro);

    const char* valores[] = {"1234567890123.45", "0.29", "-0.01"};
    int id = 1;
    for (const char* v : valores) {
        ds.Append();
        ds.FieldByName("ID").SetAsInteger(id);
        ds.FieldByName("NOME").SetAsString(QStringLiteral("Pedido %1 ação").arg(id));
        // deTexto reads a point as the decimal sign and gives an optional, dereferenced directly
        // because the three literals are valid amounts. The date on the next line is typed as
        // day/month/year, and 29 February checks that a leap day is accepted.
        ds.FieldByName("VALOR").SetAsCurrency(*Currency::deTexto(QString::fromLatin1(v)));
        ds.FieldByName("DATA").SetAsString(QStringLiteral("29/02/2024"));
        ds.FieldByName("OBS").SetAsString(QStringLiteral("Observação çãõ\nlinha 2"));
        ds.Post();
        ++id;
    }
    EXPECT_EQ(ds.ChangeCount(), 3);
    ASSERT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_EQ(ds.ChangeCount(), 0);

    // The cast makes the engine itself write the stored decimal as text, so no double or Currency
    // stands between the column and the comparison.
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT CAST(VALOR AS VARCHAR(30)) FROM T_PEDIDO WHERE ID = 1")).toString(),
              QStringLiteral("1234567890123.45"));
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT CAST(VALOR AS VARCHAR(30)) FROM T_PEDIDO WHERE ID = 2")).toString(),
              QStringLiteral("0.29"));

    DataSet relido(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO ORDER BY ID"));
    relido.Open();
    ASSERT_EQ(relido.RecordCount(), 3);
    EXPECT_EQ(relido.FieldByName("VALOR").AsCurrency(), *Currency::deTexto(QStringLiteral("1234567890123.45")));
    // As text the amount has a decimal comma and no thousands separator, unlike the point the
    // engine writes in the casts above.
    EXPECT_EQ(relido.FieldByName("VALOR").AsString(), QStringLiteral("1234567890123,45"));
    EXPECT_EQ(relido.FieldByName("DATA").AsDate(), QDate(2024, 2, 29));
    EXPECT_EQ(relido.FieldByName("OBS").AsString(), QStringLiteral("Observação çãõ\nlinha 2"));
    EXPECT_EQ(relido.FieldByName("NOME").AsString(), QStringLiteral("Pedido 1 ação"));
    relido.Last();
    // The last row is ID 3, whose -0.01 is minus one cent. It checks the sign of an amount that
    // has no whole part to carry it.
    EXPECT_EQ(relido.FieldByName("VALOR").AsCurrency(), Currency::deCentavos(-1));

    // Money bound as a parameter compares exactly (0,29 is no binary fraction).
    for (const char* v : {"0.29", "1234567890123.45"}) {
        DataSet porValor(banco.db(), QStringLiteral("SELECT ID FROM T_PEDIDO WHERE VALOR = :VALOR"));
        porValor.setParametro(QStringLiteral("VALOR"), QVariant::fromValue(*Currency::deTexto(QString::fromLatin1(v))));
        porValor.Open();
        EXPECT_EQ(porValor.RecordCount(), 1) << v;
    }
}

// Decimals of more than four places are read as doubles: the same double the full parse of the
// engine's exact text gives, short or long, negative, tiny or with all 18 digits.
TEST_F(BaseDados, DecimaisLidosComoOValorExato)
{
    const char* const textos[] = {"0.000001", "-0.5", "0.3", "1.1", "-123456.789012", "999999999.999999", "123456789012.345678",
                                  "-999999999999.999999", "0", "7"};
    QStringList linhas;
    for (const char* t : textos)
        linhas << QStringLiteral("SELECT CAST('%1' AS NUMERIC(18,6)) AS V FROM RDB$DATABASE").arg(QLatin1String(t));
    // One SELECT per text, joined by UNION ALL, gives a ten-row list in a single read. The two
    // lists are compared by position, so the rows have to come in the order of textos.
    DataSet ds(banco.db(), linhas.join(QStringLiteral(" UNION ALL ")));
    ds.Open();
    ASSERT_EQ(ds.FieldByName("V").DataType(), TipoCampo::Decimal);
    QList<double> lidos, esperados;
    for (ds.First(); !ds.Eof(); ds.Next()) lidos << ds.FieldByName("V").AsFloat();
    for (const char* t : textos) esperados << QString::fromLatin1(t).toDouble();
    // The doubles are compared for equality with no tolerance, so a value one bit away from the
    // full parse fails.
    EXPECT_EQ(lidos, esperados);
}

// Exact decimals of every storage and scale read as money (up to four places), as doubles (more
// places) or as whole numbers (none), equal to the exact decimal, through the database's own
// cursor and, inside a transaction of the connection, through Qt's driver (which writes them
// through a double: only those of up to 15 digits come exact that way); a null stays null.
TEST_F(BaseDados, DecimaisEMoedaLidosComoODecimalExato)
{
    struct Caso {
        const char* tipo;
        const char* valor;
        qint64 raw;   // money (raw Currency) or the whole number; unused for doubles
    };
    // Currency keeps ten-thousandths in a 64-bit integer: 0.29 is 2900 and -0.01 is -100. Four
    // places therefore reach exactly the limits of the integer, as in 922337203685477.5807, while
    // a fifth place would not fit and those columns are read as doubles.
    const Caso casos[] = {
        {"NUMERIC(15,2)", "0", 0},
        {"NUMERIC(15,2)", "-0.01", -100},
        {"NUMERIC(15,2)", "0.29", 2900},
        {"NUMERIC(15,2)", "100.00", 1000000},
        {"NUMERIC(15,2)", "9999999999999.99", 99999999999999900},
        {"NUMERIC(15,2)", "-9999999999999.99", -99999999999999900},
        {"NUMERIC(4,1)", "-999.9", -9999000},
        {"NUMERIC(9,2)", "-21474836.48", -214748364800},
        {"NUMERIC(9,4)", "0.0001", 1},
        {"NUMERIC(18,3)", "12.5", 125000},
        {"NUMERIC(18,4)", "-0.0001", -1},
        {"NUMERIC(18,4)", "123456789012345.6789", 1234567890123456789},
        {"NUMERIC(18,4)", "922337203685477.5807", INT64_MAX},
        {"NUMERIC(18,4)", "-922337203685477.5808", INT64_MIN},
        {"NUMERIC(15,5)", "-0.00001", 0},
        {"NUMERIC(18,6)", "1.500000", 0},
        {"NUMERIC(18,6)", "-999999999999.999999", 0},
        {"NUMERIC(15,8)", "0.00000001", 0},
        {"NUMERIC(18,8)", "92233720368.54775807", 0},
        {"NUMERIC(18,8)", "-92233720368.54775808", 0},
        {"NUMERIC(18,18)", "9.223372036854775807", 0},
        {"NUMERIC(18,18)", "-9.223372036854775808", 0},
        {"NUMERIC(18,18)", "0.000000000000000001", 0},
        {"NUMERIC(18,18)", "0.1", 0},
        {"NUMERIC(18,0)", "9223372036854775807", INT64_MAX},
        {"NUMERIC(18,0)", "-9223372036854775808", INT64_MIN},
    };
    for (const Caso& c : casos) {
        const QString tipo = QString::fromLatin1(c.tipo);
        // The scale is taken from the type's own text: for NUMERIC(15,2) the part after the comma
        // is "2)", and without its last character it gives 2. It decides below which kind the
        // field must have.
        const int casas = tipo.section(QLatin1Char(','), 1).chopped(1).toInt();
        // The second branch adds a null of the same type, so one read covers both the value and
        // the null, and the list has two rows.
        const QString sql = QStringLiteral("SELECT CAST('%1' AS %2) AS V FROM RDB$DATABASE UNION ALL SELECT CAST(NULL AS %2) FROM RDB$DATABASE")
                                .arg(QLatin1String(c.valor), tipo);
        // Counts the significant digits: sign, point and the zeros at both ends are dropped. -0.01
        // leaves "1", 9999999999999.99 leaves 15 digits and 123456789012345.6789 leaves 19. Values
        // with more than 15 are skipped in the pass through the driver, where a double could not
        // hold them.
        QString digitos = QString::fromLatin1(c.valor).remove(QLatin1Char('-')).remove(QLatin1Char('.'));
        while (digitos.startsWith(QLatin1Char('0'))) digitos.remove(0, 1);
        while (digitos.endsWith(QLatin1Char('0'))) digitos.chop(1);
        for (const bool emTransacao : {false, true}) {
            if (emTransacao && digitos.size() > 15) continue;
            SCOPED_TRACE(QStringLiteral("%1 %2%3").arg(tipo, QLatin1String(c.valor), emTransacao ? QStringLiteral(" (driver)") : QString()).toStdString());
            // The optional leaves the first pass outside any transaction and opens one for the
            // second. It is declared before the dataset, so the dataset is destroyed first and the
            // transaction then ends without a commit.
            std::optional<Transacao> t;
            if (emTransacao) t.emplace(banco.db());
            DataSet ds(banco.db(), sql);
            ds.Open();
            ASSERT_EQ(ds.RecordCount(), 2);
            // The field object stays the same while the dataset moves: the reference taken on the
            // first row reads the null after Next.
            Campo& v = ds.FieldByName("V");
            if (casas == 0) {
                ASSERT_EQ(v.DataType(), TipoCampo::Inteiro);
                EXPECT_EQ(v.AsInteger(), c.raw);
            } else if (casas <= 4) {
                ASSERT_EQ(v.DataType(), TipoCampo::Moeda);
                EXPECT_EQ(v.AsCurrency().raw(), c.raw);
            } else {
                ASSERT_EQ(v.DataType(), TipoCampo::Decimal);
                EXPECT_EQ(v.AsFloat(), QString::fromLatin1(c.valor).toDouble());
            }
            ds.Next();
            EXPECT_TRUE(v.IsNull());
        }
    }
}

// Records events in the order they fire while rows are read, added and deleted, then checks
// searches and the final write. Handlers that set fields are part of the test: a new record gets
// its default amount and, at the last moment, its key.
TEST_F(BaseDados, NavegacaoEEventosNaOrdemCerta)
{
    for (int i = 1; i <= 3; ++i) inserePedido(i, QStringLiteral("P%1").arg(i), QStringLiteral("10"));
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO ORDER BY ID"));
    QStringList eventos;
    ds.AfterScroll = [&](DataSet& d) { eventos << QStringLiteral("scroll%1").arg(d.RecNo()); };
    ds.OnNewRecord = [&](DataSet& d) { eventos << QStringLiteral("new"); d.FieldByName("VALOR").SetAsInteger(7); };
    // The key is still empty when Post is called and is filled here. The handler can write to
    // fields because the state is still insertion, and testing that state keeps an edit of an
    // existing row from being given key 99.
    ds.BeforePost = [&](DataSet& d) { eventos << QStringLiteral("beforePost"); if (d.State() == DataSet::Estado::Insercao) d.FieldByName("ID").SetAsInteger(99); };
    ds.AfterPost = [&](DataSet&) { eventos << QStringLiteral("afterPost"); };
    ds.BeforeDelete = [&](DataSet&) { eventos << QStringLiteral("beforeDelete"); };
    ds.AfterDelete = [&](DataSet&) { eventos << QStringLiteral("afterDelete"); };
    ds.Open();
    ds.Next();
    ds.Next();
    ds.Next();   // past the end: no scroll
    EXPECT_TRUE(ds.Eof());
    ds.Append();
    EXPECT_FALSE(ds.Modified());   // OnNewRecord values do not count as typed
    // SetAsInteger on a money field means whole units, so 7 is 7.00 and not seven of the raw
    // ten-thousandths.
    EXPECT_EQ(ds.FieldByName("VALOR").AsCurrency(), Currency(7));
    ds.FieldByName("NOME").SetAsString(QStringLiteral("Novo"));
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 99);
    ds.First();
    ds.Delete();
    // After the first row is deleted, the next one becomes current without a call to Next: ID 2
    // now stands at position 1.
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 2);
    // Open and two moves give scroll1 to scroll3. Append and Post add no scroll of their own, and
    // First gives scroll1 again. In the deletion the scroll to the following row comes between
    // beforeDelete and afterDelete, so an AfterDelete handler already sees the new current row.
    EXPECT_EQ(eventos, (QStringList{"scroll1", "scroll2", "scroll3", "new", "beforePost", "afterPost", "scroll1",
                                    "beforeDelete", "scroll1", "afterDelete"}));
    EXPECT_THROW(ds.FieldByName("NAO_EXISTE"), ErroDados);
    // The third argument ignores case, so p3 finds P3, and both fields must match. With the fourth
    // argument as well, the beginning of the text is enough: NO finds Novo, the row that got key
    // 99.
    EXPECT_TRUE(ds.Locate({QStringLiteral("NOME"), QStringLiteral("VALOR")}, {QStringLiteral("p3"), 10}, true));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 3);
    EXPECT_TRUE(ds.Locate({QStringLiteral("NOME")}, {QStringLiteral("NO")}, true, true));
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 99);
    EXPECT_FALSE(ds.Locate({QStringLiteral("NOME")}, {QStringLiteral("p3")}));   // case matters by default
    // One apply writes both pending changes, the insertion of 99 and the deletion of 1, so three
    // rows plus one minus one remain three.
    ASSERT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO")), 3);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO WHERE ID = 1")), 0);
}

// Two connections work on the same row. The dataset remembers the values it read, and a write is
// refused when the stored row no longer agrees with them, so one station does not silently
// overwrite another.
TEST_F(BaseDados, AlteracaoDeOutraEstacaoERecusada)
{
    inserePedido(1, QStringLiteral("Original"), QStringLiteral("10"));
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO"));
    ds.Open();

    QSqlDatabase outra = banco.abreOutraConexao(QStringLiteral("outra"));
    executaSql(outra, QStringLiteral("UPDATE T_PEDIDO SET VALOR = 20 WHERE ID = 1"));

    // The other connection changed VALOR while this edit touches NOME. The write is still refused,
    // which shows that the comparison takes in columns the user did not edit.
    ds.Edit();
    ds.FieldByName("NOME").SetAsString(QStringLiteral("Meu"));
    ds.Post();
    EXPECT_EQ(ds.ApplyUpdates(0), 1);
    ASSERT_EQ(erros.size(), 1);
    EXPECT_EQ(erros[0], textoRegistroAlterado());
    EXPECT_EQ(ds.ChangeCount(), 1);   // still pending
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT NOME FROM T_PEDIDO")).toString(), QStringLiteral("Original"));

    // Cancelling gives back the values as they were read, and the Refresh below then brings in the
    // row as it is stored now. Without it the deletion would be refused because of the first
    // outside change, and the second would prove nothing.
    ds.CancelUpdates();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), QStringLiteral("Original"));

    // A delete of a row changed meanwhile is refused the same way.
    ds.Refresh();
    executaSql(outra, QStringLiteral("UPDATE T_PEDIDO SET NOME = 'Outro' WHERE ID = 1"));
    ds.Delete();
    EXPECT_EQ(ds.ApplyUpdates(0), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO")), 1);
}

// With AplicaECancela each Post or Delete is written at once, and a refusal undoes it in the
// dataset. With AplicaEMantem the refused change stays pending instead. The messages pile up in
// erros through the whole test, so its size and the index read grow from step to step.
TEST_F(BaseDados, GravacaoImediataRecusadaVoltaParaEdicaoOuFicaPendente)
{
    inserePedido(1, QStringLiteral("Existe"), QStringLiteral("10"));
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO"));
    ds.setGravacao(DataSet::Gravacao::AplicaECancela);
    int depoisGravar = 0;
    ds.AfterPost = [&](DataSet&) { ++depoisGravar; };
    ds.Open();

    ds.Append();
    ds.FieldByName("ID").SetAsInteger(2);
    ds.FieldByName("NOME").SetAsString(QStringLiteral("Existe"));
    // The name is already taken by row 1. Post does not throw: the message goes to the handler,
    // and the caller learns the outcome from the state, which is insertion again. The new row is
    // not counted in the list, and AfterPost does not fire for a write that failed.
    ds.Post();
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].toUpper().contains(QStringLiteral("UNIQUE"))) << erros[0].toStdString();
    EXPECT_EQ(ds.State(), DataSet::Estado::Insercao);
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), QStringLiteral("Existe"));   // what was typed stays
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(depoisGravar, 0);

    // The same insertion goes on: ID 2 is still in place, so correcting the name is enough for the
    // second Post to succeed.
    ds.FieldByName("NOME").SetAsString(QStringLiteral("Novo"));
    ds.Post();
    EXPECT_EQ(ds.State(), DataSet::Estado::Navegacao);
    EXPECT_EQ(depoisGravar, 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO")), 2);

    // Editing an existing row: refused change goes back to edit with the typed value.
    ds.Edit();
    // The current row is the one just inserted, ID 2, so this name collides with row 1 a second
    // time. Cancel then returns to Novo, the last value saved.
    ds.FieldByName("NOME").SetAsString(QStringLiteral("Existe"));
    ds.Post();
    EXPECT_EQ(ds.State(), DataSet::Estado::Edicao);
    ds.Cancel();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), QStringLiteral("Novo"));

    // A delete the database refuses puts the row back.
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_ITEM (ID_ITEM, ID, PRECO) VALUES (1, 1, 1)"));
    // The item just inserted refers to order 1. The SELECT has no ORDER BY, so the next line makes
    // sure the first row is that order before it is deleted.
    ds.First();
    ASSERT_EQ(ds.FieldByName("ID").AsInteger(), 1);
    ds.Delete();
    EXPECT_EQ(erros.size(), 3);
    EXPECT_TRUE(erros[2].toUpper().contains(QStringLiteral("FOREIGN KEY"))) << erros[2].toStdString();
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO")), 2);
    // Back to row 2, because the next step needs another collision: on row 1 the name Existe would
    // be its own, and nothing would be refused.
    ds.Locate(QStringLiteral("ID"), 2);

    // Kept pending: browse state, the change waits in the dataset.
    ds.setGravacao(DataSet::Gravacao::AplicaEMantem);
    ds.Edit();
    ds.FieldByName("NOME").SetAsString(QStringLiteral("Existe"));
    ds.Post();
    EXPECT_EQ(ds.State(), DataSet::Estado::Navegacao);
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(erros.size(), 4);

    // Reloading would lose the pending change: refused through the handler.
    ds.Refresh();
    EXPECT_EQ(erros.size(), 5);
    EXPECT_EQ(erros[4], QStringLiteral("Must apply updates before refreshing data"));
    EXPECT_EQ(ds.ChangeCount(), 1);
}

// NOME is NOT NULL and left empty. Post stops in the dataset, before any SQL is sent, and the
// record stays open for typing.
TEST_F(BaseDados, CampoObrigatorioVazioPassaPeloTratamento)
{
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO"));
    ds.Open();
    ds.Append();
    ds.FieldByName("ID").SetAsInteger(1);
    ds.Post();
    ASSERT_EQ(erros.size(), 1);
    EXPECT_TRUE(erros[0].contains(QStringLiteral("must have a value")));
    EXPECT_EQ(ds.State(), DataSet::Estado::Insercao);

    // A column the database fills itself can be declared not required of the user.
    executaSql(banco.db(), QStringLiteral("CREATE TRIGGER T_PEDIDO_NOME FOR T_PEDIDO BEFORE INSERT AS BEGIN "
                                          "IF (NEW.NOME IS NULL) THEN NEW.NOME = 'SEM NOME ' || NEW.ID; END"));
    DataSet comGatilho(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO"));
    // The field is declared before Open so that the relaxed rule holds when the columns are read.
    // The columns not declared are still added by Open, as the use of ID below shows.
    comGatilho.adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto).setRequired(false);
    comGatilho.Open();
    comGatilho.Append();
    comGatilho.FieldByName("ID").SetAsInteger(7);
    comGatilho.Post();
    EXPECT_EQ(comGatilho.ApplyUpdates(0), 0);
    // The value is in the dataset right after the apply, with no Refresh: the trigger joined 'SEM
    // NOME ' to key 7, and the row was brought up to date with it.
    EXPECT_EQ(comGatilho.FieldByName("NOME").AsString(), QStringLiteral("SEM NOME 7"));   // what the trigger stored
}

// An order and its items are typed in two linked datasets and written by one ApplyUpdates on the
// master. A refusal in any row takes back the whole group, and the typed rows stay pending for
// another attempt.
TEST_F(BaseDados, MestreDetalheGravaTudoOuNada)
{
    DataSet pedido(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO WHERE ID = :ID"));
    // No order has key 0, so the master opens empty, ready for a new one. The link below ties the
    // detail's :ID to the master's ID field.
    pedido.setParametro(QStringLiteral("ID"), 0);
    DataSet itens(banco.db(), QStringLiteral("SELECT * FROM T_ITEM WHERE ID = :ID ORDER BY ID_ITEM"));
    itens.setMestre(&pedido, {QStringLiteral("ID")});
    pedido.Open();
    itens.Open();

    pedido.Append();
    pedido.FieldByName("NOME").SetAsString(QStringLiteral("Com itens"));
    // The item never sets its own ID, since the link supplies it. The comma in the quantity is a
    // decimal sign: 1,500 is one and a half, stored as 1.500.
    auto item = [&](int id, const char* preco) {
        itens.Append();
        itens.FieldByName("ID_ITEM").SetAsInteger(id);
        itens.FieldByName("PRODUTO").SetAsString(QStringLiteral("X"));
        itens.FieldByName("QTD").SetAsString(QStringLiteral("1,500"));
        itens.FieldByName("PRECO").SetAsString(QString::fromLatin1(preco));
        itens.Post();
    };
    item(10, "5,00");
    item(11, "-1,00");   // refused by the check
    // Both items were posted while the order had no key. They have to take this value when it
    // arrives, which the count of items with ID = 1 further down confirms.
    pedido.FieldByName("ID").SetAsInteger(1);   // key drawn last, as a before-post handler does
    pedido.Post();
    // The order has to be inserted before its items because of the foreign key. The second item
    // then fails the price check, and the order and the good item are undone with it, leaving both
    // tables empty.
    EXPECT_EQ(pedido.ApplyUpdates(0), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_ITEM")), 0);

    // Only the wrong price is corrected. The order and the other item are still pending from the
    // failed attempt, so the next apply writes all three rows.
    itens.Last();
    itens.Edit();
    itens.FieldByName("PRECO").SetAsString(QStringLiteral("2,50"));
    itens.Post();
    EXPECT_EQ(pedido.ApplyUpdates(0), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_ITEM WHERE ID = 1")), 2);
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT CAST(QTD AS VARCHAR(20)) FROM T_ITEM WHERE ID_ITEM = 10")).toString(),
              QStringLiteral("1.500"));

    // Cancel of the master drops the details typed with it.
    pedido.Edit();
    item(12, "1,00");
    EXPECT_EQ(itens.RecordCount(), 3);
    pedido.Cancel();
    EXPECT_EQ(itens.RecordCount(), 2);
    EXPECT_EQ(pedido.ChangeCount(), 0);

    // A new master starts with no details; cancelling it brings back those of the current one.
    pedido.Append();
    EXPECT_EQ(itens.RecordCount(), 0);
    pedido.Cancel();
    EXPECT_EQ(itens.RecordCount(), 2);

    // Deleting the master deletes its details first, in the same apply.
    pedido.Delete();
    EXPECT_EQ(pedido.ApplyUpdates(0), 0) << erros.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_ITEM")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO")), 0);
}

// Three linked levels: orders, the items of the current order and, under each item, a list found
// by its ID_ITEM. Moving the first level reads the others again, and the counters in AfterOpen
// check that they are not read more often than needed.
TEST_F(BaseDados, DetalheAcompanhaOMestre)
{
    inserePedido(1, QStringLiteral("A"), QStringLiteral("1"));
    inserePedido(2, QStringLiteral("B"), QStringLiteral("1"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_ITEM (ID_ITEM, ID, PRECO) VALUES (1, 1, 1)"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_ITEM (ID_ITEM, ID, PRECO) VALUES (2, 2, 1)"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_ITEM (ID_ITEM, ID, PRECO) VALUES (3, 2, 1)"));
    DataSet pedido(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO ORDER BY ID"));
    DataSet itens(banco.db(), QStringLiteral("SELECT * FROM T_ITEM WHERE ID = :ID"));
    itens.setMestre(&pedido, {QStringLiteral("ID")});
    DataSet subitens(banco.db(), QStringLiteral("SELECT * FROM T_ITEM WHERE ID_ITEM = :ID_ITEM"));
    subitens.setMestre(&itens, {QStringLiteral("ID_ITEM")});
    int leiturasItens = 0, leiturasSubitens = 0;
    itens.AfterOpen = [&](DataSet&) { ++leiturasItens; };
    subitens.AfterOpen = [&](DataSet&) { ++leiturasSubitens; };
    pedido.Open();
    itens.Open();
    subitens.Open();
    EXPECT_EQ(itens.RecordCount(), 1);
    // Reopening the master reads each detail (and theirs) once.
    leiturasItens = leiturasSubitens = 0;
    pedido.Close();
    pedido.Open();
    EXPECT_EQ(leiturasItens, 1);
    EXPECT_EQ(leiturasSubitens, 1);
    EXPECT_EQ(subitens.FieldByName("ID_ITEM").AsInteger(), 1);
    pedido.Next();
    EXPECT_EQ(itens.RecordCount(), 2);
    // Pending item changes must be saved or cancelled before the master moves.
    itens.Edit();
    itens.FieldByName("PRODUTO").SetAsString(QStringLiteral("Y"));
    itens.Post();
    EXPECT_THROW(pedido.First(), ErroDados);
    itens.CancelUpdates();
    pedido.First();
    EXPECT_EQ(itens.RecordCount(), 1);
}

// Filters are evaluated on the rows already read, without going back to the database, both as text
// in a small SQL-like language and as a function. The three orders differ in date, state and
// amount so that each condition picks a known set.
TEST_F(BaseDados, FiltrosDoCliente)
{
    inserePedido(1, QStringLiteral("ANA"), QStringLiteral("10.50"));
    inserePedido(2, QStringLiteral("BETO"), QStringLiteral("200"), QStringLiteral("N"));
    inserePedido(3, QStringLiteral("ANTONIO O'HARA"), QStringLiteral("0"));
    executaSql(banco.db(), QStringLiteral("UPDATE T_PEDIDO SET DATA = '2024-03-10' WHERE ID = 2"));
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO ORDER BY ID"));
    ds.Open();
    struct Caso { const char* filtro; QList<int> ids; };
    // Column and function names ignore case, a doubled quote stands for one quote, and a date
    // literal is day first, so 10/03/2024 is the 10 March stored in row 2. With 10.50 in row 1,
    // both > 10 and >= 10.5 accept it. An empty filter shows all rows even while filtering is on.
    const Caso casos[] = {
        {"ATIVO = 'S'", {1, 3}},
        {"ativo = 'S' AND VALOR > 10", {1}},
        {"VALOR >= 10.5", {1, 2}},
        {"DATA IS NULL", {1, 3}},
        {"DATA IS NOT NULL AND DATA = '10/03/2024'", {2}},
        {"NOME LIKE 'AN%'", {1, 3}},
        {"NOME = 'ANTONIO O''HARA'", {3}},
        {"ID IN (1, 3) AND NOT (ATIVO = 'N')", {1, 3}},
        {"(ID = 1 OR ID = 2) AND VALOR <> 200", {1}},
        {"year(DATA) = 2024 AND MONTH(DATA) = 3", {2}},
        {"UPPER(NOME) = 'ANTONIO O''HARA' OR TRIM(NOME) = 'ANA'", {1, 3}},
        {"", {1, 2, 3}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filtro);
        ds.setFilter(QString::fromUtf8(c.filtro));
        ds.setFiltered(true);
        QList<int> ids;
        for (ds.First(); !ds.Eof(); ds.Next()) ids << int(ds.FieldByName("ID").AsInteger());
        EXPECT_EQ(ids, c.ids);
    }
    // An unclosed text, an unknown column and an unknown function are refused when the filter is
    // set, not while rows are being read. The empty filter of the last case stays in force.
    EXPECT_THROW(ds.setFilter(QStringLiteral("NOME = 'sem fim")), ErroDados);
    EXPECT_THROW(ds.setFilter(QStringLiteral("CAMPO_INEXISTENTE = 1")), ErroDados);
    EXPECT_THROW(ds.setFilter(QStringLiteral("SOMA(VALOR) = 1")), ErroDados);
    EXPECT_EQ(ds.Filter(), QString());   // a bad filter changed nothing
    EXPECT_EQ(ds.RecordCount(), 3);

    // Record filter in code, and a posted row that leaves the filter leaves the view.
    ds.setFilter(QString());
    ds.OnFilterRecord = [](DataSet& d) { return d.FieldByName("ATIVO").AsString() == QLatin1String("S"); };
    ds.setFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 2);
    // Row 1 is current and its new state no longer passes, so only row 3 is left in view. The row
    // is hidden, not lost: turning the filter off shows all three again.
    ds.First();
    ds.Edit();
    ds.FieldByName("ATIVO").SetAsString(QStringLiteral("N"));
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);
    ds.setFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 3);
}

// A total computed by a handler and a name looked up in another dataset behave as fields of the
// item for reading and filtering, but are kept out of the SQL that writes the row.
TEST_F(BaseDados, CamposCalculadosELookup)
{
    inserePedido(1, QStringLiteral("A"), QStringLiteral("1"));
    inserePedido(2, QStringLiteral("B"), QStringLiteral("1"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_ITEM (ID_ITEM, ID, QTD, PRECO) VALUES (1, 2, 3, 2.50)"));
    // The lookup reads from this dataset, so it is opened before the items and, being declared
    // first, is destroyed after them.
    DataSet pedidos(banco.db(), QStringLiteral("SELECT ID, NOME FROM T_PEDIDO"));
    pedidos.Open();
    DataSet itens(banco.db(), QStringLiteral("SELECT * FROM T_ITEM"));
    itens.adicionaCalculado(QStringLiteral("TOTAL"), TipoCampo::Moeda, 0, 2);
    itens.adicionaLookup(QStringLiteral("NOMEPEDIDO"), TipoCampo::Texto, &pedidos, QStringLiteral("ID"),
                         QStringLiteral("NOME"), QStringLiteral("ID"));
    int calculos = 0;
    itens.OnCalcFields = [&](DataSet& d) {
        ++calculos;
        d.FieldByName("TOTAL").SetAsCurrency(d.FieldByName("QTD").AsCurrency() * d.FieldByName("PRECO").AsCurrency());
    };
    itens.Open();
    EXPECT_EQ(itens.FieldByName("TOTAL").AsCurrency(), *Currency::deTexto(QStringLiteral("7.50")));
    EXPECT_EQ(itens.FieldByName("NOMEPEDIDO").AsString(), QStringLiteral("B"));
    // While editing, the calculated field follows and the lookup follows its key.
    itens.Edit();
    itens.FieldByName("QTD").SetAsString(QStringLiteral("2"));
    itens.FieldByName("ID").SetAsInteger(1);
    // Both values change before any Post: 2 times 2.50 gives 5, and the key now at order 1 gives
    // its name, A.
    EXPECT_EQ(itens.FieldByName("TOTAL").AsCurrency(), Currency(5));
    EXPECT_EQ(itens.FieldByName("NOMEPEDIDO").AsString(), QStringLiteral("A"));
    // The total can be assigned by the calculation handler, as above, but not by other code, which
    // gets an exception.
    EXPECT_THROW(itens.FieldByName("TOTAL").SetAsInteger(1), ErroDados);
    itens.Post();
    EXPECT_EQ(itens.ApplyUpdates(0), 0);   // calculated and lookup fields are not written
    EXPECT_EQ(conta(QStringLiteral("SELECT ID FROM T_ITEM")), 1);
    itens.setFilter(QStringLiteral("NOMEPEDIDO = 'A' AND TOTAL = 5"));
    itens.setFiltered(true);
    EXPECT_EQ(itens.RecordCount(), 1);
}

// A dataset with no database and no SQL: its fields are declared by hand and CreateDataSet opens
// it empty. The same Append, Post and ApplyUpdates calls work on it.
TEST_F(BaseDados, TabelaEmMemoriaEOrdenacao)
{
    DataSet ds;
    ds.adicionaCampo(QStringLiteral("CODIGO"), TipoCampo::Inteiro);
    ds.adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto, 10);
    ds.adicionaCampo(QStringLiteral("VALOR"), TipoCampo::Moeda, 0, 2);
    ds.CreateDataSet();
    const char* nomes[] = {"C", "A", "B"};
    for (int i = 0; i < 3; ++i) {
        ds.Append();
        ds.FieldByName("CODIGO").SetAsInteger(i + 1);
        ds.FieldByName("NOME").SetAsString(QString::fromLatin1(nomes[i]));
        // Money can hold 1.0050 exactly, so this is a true half cent. The two places declared for
        // the field turn it into 1.01, that is, 101 cents.
        ds.FieldByName("VALOR").SetValue(QStringLiteral("1,005"));
        ds.Post();
    }
    EXPECT_EQ(ds.FieldByName("VALOR").AsCurrency(), Currency::deCentavos(101));   // rounded at the field's scale
    ds.Append();
    // The field holds 10 characters and this text has 15. It is refused with an exception rather
    // than cut, and Cancel then drops the unfinished row.
    EXPECT_THROW(ds.FieldByName("NOME").SetAsString(QStringLiteral("comprido demais")), ErroDados);
    ds.Cancel();
    ds.ordena({QStringLiteral("NOME")});
    ds.First();
    EXPECT_EQ(ds.FieldByName("NOME").AsString(), QStringLiteral("A"));
    EXPECT_EQ(ds.ApplyUpdates(0), 0);   // nothing to write for a table in memory
    // Even when saving at each Post, a table in memory has nowhere to write: the row goes back to
    // browsing, nothing stays pending and no message reaches the handler.
    ds.setGravacao(DataSet::Gravacao::AplicaECancela);
    ds.Edit();
    ds.FieldByName("NOME").SetAsString(QStringLiteral("D"));
    ds.Post();
    EXPECT_EQ(ds.State(), DataSet::Estado::Navegacao);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_TRUE(erros.isEmpty());
    ds.EmptyDataSet();
    EXPECT_TRUE(ds.IsEmpty());
}

#ifdef __linux__
// A large list emptied or closed gives its memory back to the system: resident memory falls back
// near where it was, although something allocated after the rows is still alive above them.
TEST(DataSetMemoria, ListaGrandeDesfeitaDevolveAMemoria)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator keeps freed memory in quarantine: the memory returned "
                    "is the C library allocator's, measured in the plain pass";
#endif
    // Reads the process's resident memory in kilobytes from the VmRSS line: what follows the label
    // is trimmed and split at the space, so "12345 kB" gives 12345. It gives -1 when the file or
    // the line is not there.
    auto residenteKb = [] {
        QFile f(QStringLiteral("/proc/self/status"));
        if (!f.open(QIODevice::ReadOnly)) return -1L;
        for (const QByteArray& linha : f.readAll().split('\n'))
            if (linha.startsWith("VmRSS:")) return linha.mid(6).trimmed().split(' ').value(0).toLong();
        return -1L;
    };
    // The first round empties the list and the second closes it, since both have to release the
    // rows. The dataset is created anew in each round.
    for (const bool fecha : {false, true}) {
        const long antes = residenteKb();
        DataSet ds;
        ds.adicionaCampo(QStringLiteral("NOME"), TipoCampo::Texto, 100);
        ds.adicionaCampo(QStringLiteral("ENDERECO"), TipoCampo::Texto, 100);
        ds.CreateDataSet();
        for (int i = 0; i < 60000; ++i) {
            ds.Append();
            // The row number makes each text different, so the rows cannot share one string and
            // the list really grows.
            ds.FieldByName("NOME").SetAsString(QStringLiteral("CLIENTE DE NOME BEM COMPRIDO NUMERO %1").arg(i));
            ds.FieldByName("ENDERECO").SetAsString(QStringLiteral("RUA DAS ACACIAS AMARELAS, %1, APARTAMENTO %2").arg(i).arg(i % 97));
            ds.Post();
        }
        const std::vector<QByteArray> acima(64, QByteArray(1000, 'x'));
        const long cheio = residenteKb();
        // Without a large growth the next check would mean little. If the list took 40000 KB, less
        // than 10000 KB may remain afterwards; the margin leaves room for what the allocator keeps
        // for itself.
        ASSERT_GT(cheio - antes, 20000) << "the list should take some tens of megabytes";
        if (fecha) ds.Close();
        else ds.EmptyDataSet();
        EXPECT_LT(residenteKb() - antes, (cheio - antes) / 4) << (fecha ? "Close" : "EmptyDataSet");
    }
}
#endif

// A snapshot taken by guarda is put back after the SQL, the parameter and the filter have all been
// changed.
TEST_F(BaseDados, InstantaneoDevolveSqlParametrosEFiltro)
{
    inserePedido(1, QStringLiteral("A"), QStringLiteral("1"));
    inserePedido(2, QStringLiteral("B"), QStringLiteral("1"));
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO"));
    ds.Open();
    auto guardado = ds.guarda();
    ds.setSQL(QStringLiteral("SELECT * FROM T_PEDIDO WHERE ID = :ID"));
    ds.setParametro(QStringLiteral("ID"), 2);
    // The new query returns order 2 alone and the filter asks for 5, so the list is empty. The two
    // rows seen after restaura can therefore only come from the first SQL, read with the filter
    // off.
    ds.setFilter(QStringLiteral("ID = 5"));
    ds.setFiltered(true);
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 0);
    ds.restaura(guardado);
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 2);
    EXPECT_FALSE(ds.Filtered());
}

// Transactions opened while another is running share it, and the outermost one decides for all.
// Its destructor undoes the work when commit was not called, so leaving a block early is a
// rollback.
TEST_F(BaseDados, TransacaoAninhadaJuntaSeAExterna)
{
    {
        Transacao externa(banco.db());
        inserePedido(1, QStringLiteral("A"), QStringLiteral("1"));
        {
            Transacao interna(banco.db());
            EXPECT_FALSE(interna.externa());
            inserePedido(2, QStringLiteral("B"), QStringLiteral("1"));
            interna.commit();   // joins: nothing is committed yet
        }
        // destroyed without commit: everything goes
    }
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO")), 0);

    {
        Transacao externa(banco.db());
        inserePedido(1, QStringLiteral("A"), QStringLiteral("1"));
        { Transacao interna(banco.db()); }   // a part that gave up dooms the whole
        // The inner block above ended without a commit, so the outer one may not save half of the
        // work: its commit throws, and its destructor then undoes the insertion.
        EXPECT_THROW(externa.commit(), ErroDados);
    }
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO")), 0);

    // Inside a transaction other code opened on the connection, the apply joins it.
    {
        // This transaction is started directly on the connection, with no Transacao object to
        // announce it. If the apply committed on its own, the rollback below would come too late
        // and the row would remain.
        banco.db().transaction();
        DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO"));
        ds.Open();
        ds.Append();
        ds.FieldByName("ID").SetAsInteger(9);
        ds.FieldByName("NOME").SetAsString(QStringLiteral("Z"));
        ds.Post();
        EXPECT_EQ(ds.ApplyUpdates(0), 0);
        banco.db().rollback();
    }
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO")), 0);

    // A dataset applied inside a business transaction is written only by its commit.
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO"));
    ds.Open();
    {
        Transacao t(banco.db());
        ds.Append();
        ds.FieldByName("ID").SetAsInteger(5);
        ds.FieldByName("NOME").SetAsString(QStringLiteral("E"));
        ds.Post();
        EXPECT_EQ(ds.ApplyUpdates(0), 0);
        t.commit();
    }
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO")), 1);
}

// Rows written inside a business transaction stay applied, and the after-save event fires, only
// when the outermost transaction commits; a rollback (or an undone savepoint) gives them back as
// pending with what was typed, so saving again writes them.
TEST_F(BaseDados, GravacaoDentroDaTransacaoSegueOFimDela)
{
    inserePedido(1, QStringLiteral("A"), QStringLiteral("1"));
    DataSet ds(banco.db(), QStringLiteral("SELECT * FROM T_PEDIDO ORDER BY ID"));
    int gravados = 0;
    ds.AfterApplyUpdates = [&](DataSet&) { ++gravados; };
    ds.Open();
    // Besides returning the name, this leaves the row current. The checks of UpdateStatus and
    // OldValue that follow a call refer to the row it has just found.
    const auto nome = [&](int id) {
        EXPECT_TRUE(ds.Locate(QStringLiteral("ID"), id));
        return ds.FieldByName("NOME").AsString();
    };
    // A positive id edits that row, and a negative one appends a row with the opposite key. Each
    // call is applied at once. A failed ASSERT here leaves only the lambda, not the test.
    const auto muda = [&](int id, const QString& texto) {
        if (id > 0) {
            ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), id));
            ds.Edit();
        } else {
            ds.Append();
            ds.FieldByName("ID").SetAsInteger(-id);
        }
        ds.FieldByName("NOME").SetAsString(texto);
        ds.Post();
        ASSERT_EQ(ds.ApplyUpdates(0), 0);
    };

    // Rolled back: an insert and two changes of the same row, each applied on its own.
    {
        Transacao t(banco.db());
        muda(-2, QStringLiteral("NOVO"));
        muda(1, QStringLiteral("B"));
        muda(1, QStringLiteral("C"));
        EXPECT_EQ(ds.ChangeCount(), 0);   // applied once: a later apply in the transaction does not write them again
        EXPECT_EQ(gravados, 0);
    }
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO")), 1);
    EXPECT_EQ(gravados, 0);
    // Three writes were undone but two rows are pending: the insertion of 2, and a single change
    // of row 1 that joins B and C.
    EXPECT_EQ(ds.ChangeCount(), 2);
    EXPECT_EQ(nome(2), QStringLiteral("NOVO"));
    EXPECT_EQ(ds.UpdateStatus(), DataSet::StatusAtualizacao::Inserido);
    EXPECT_EQ(nome(1), QStringLiteral("C"));
    EXPECT_EQ(ds.UpdateStatus(), DataSet::StatusAtualizacao::Modificado);
    // The old value is A, not the B applied in between, because the rollback put A back in the
    // table. With B there, the next save would find a different stored row and be refused.
    EXPECT_EQ(ds.FieldByName("NOME").OldValue().toString(), QStringLiteral("A"));   // checked against what is stored

    // Saved again after the rollback, then committed: written once, one after-save event.
    {
        // The two rows given back are written first, then row 2 is changed again. There are two
        // applies in this transaction, yet the event waits for the commit and fires once.
        Transacao t(banco.db());
        ASSERT_EQ(ds.ApplyUpdates(0), 0);
        muda(2, QStringLiteral("NOVO2"));
        EXPECT_EQ(gravados, 0);
        t.commit();
    }
    EXPECT_EQ(gravados, 1);
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO WHERE (ID = 1 AND NOME = 'C') OR (ID = 2 AND NOME = 'NOVO2')")), 2);

    // A deletion undone by its savepoint is pending again; the rest of the transaction stands.
    {
        Transacao t(banco.db());
        muda(1, QStringLiteral("D"));
        {
            PontoSalvamento ps(banco.db());
            ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), 2));
            ds.Delete();
            ASSERT_EQ(ds.ApplyUpdates(0), 0);
            ps.desfaz();
        }
        // Only the deletion comes back as pending. The change of row 1 was made before the
        // savepoint, stays applied and is saved by the commit, which fires the event for the
        // second time.
        EXPECT_EQ(ds.ChangeCount(), 1);
        t.commit();
    }
    EXPECT_EQ(gravados, 2);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO WHERE ID = 1 AND NOME = 'D'")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO WHERE ID = 2")), 1);
    ds.CancelUpdates();
    EXPECT_EQ(nome(2), QStringLiteral("NOVO2"));

    // A dataset that saves at each post follows the transaction too.
    ds.setGravacao(DataSet::Gravacao::AplicaECancela);
    {
        Transacao t(banco.db());
        ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), 2));
        ds.Edit();
        ds.FieldByName("NOME").SetAsString(QStringLiteral("E"));
        ds.Post();
    }
    // A rollback differs from a refusal in this mode: the edit is kept pending with the typed name
    // instead of being cancelled, and no message reaches erros because the database refused
    // nothing.
    EXPECT_EQ(ds.ChangeCount(), 1);
    EXPECT_EQ(nome(2), QStringLiteral("E"));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM T_PEDIDO WHERE NOME = 'E'")), 0);
    EXPECT_TRUE(erros.isEmpty());
}

// Text typed by the user is searched as plain text: quotes, % and _ have no special meaning. The
// orders come in pairs that differ just where a misread character would bring in the wrong one.
TEST_F(BaseDados, ConsultaMontadaAchaTextoComAspasECuringas)
{
    inserePedido(1, QStringLiteral("D'AVILA"), QStringLiteral("1"));
    inserePedido(2, QStringLiteral("DAVILA"), QStringLiteral("1"));
    inserePedido(3, QStringLiteral("100% ALGODAO"), QStringLiteral("1"));
    inserePedido(4, QStringLiteral("1000 ALGODAO"), QStringLiteral("1"));
    inserePedido(5, QStringLiteral("A_B"), QStringLiteral("1"));
    inserePedido(6, QStringLiteral("AXB"), QStringLiteral("1"));
    inserePedido(7, QStringLiteral("x' OR '1'='1"), QStringLiteral("1"));
    const QStringList colunas = {QStringLiteral("NOME"), QStringLiteral("ID"), QStringLiteral("VALOR")};
    struct Caso { const char* texto; ConsultaSql::Busca modo; QList<int> ids; };
    // 100% must not find 1000 ALGODAO, nor A_ find AXB, as they would if the characters were
    // wildcards. The text with ' OR '1'='1 finds the one row that contains it instead of making
    // the condition true for all. Case is ignored, so d'a finds D'AVILA.
    const Caso casos[] = {
        {"d'a", ConsultaSql::Busca::ComecaCom, {1}},
        {"100%", ConsultaSql::Busca::ComecaCom, {3}},
        {"A_", ConsultaSql::Busca::ComecaCom, {5}},
        {"_", ConsultaSql::Busca::Contem, {5}},
        {"' OR '1'='1", ConsultaSql::Busca::Contem, {7}},
        {"algodao", ConsultaSql::Busca::Contem, {3, 4}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // The text already ends in ORDER BY, so the conditions added next have to be inserted
        // before it for the statement to be valid.
        ConsultaSql q(QStringLiteral("SELECT * FROM T_PEDIDO\nORDER BY NOME"));
        q.onde(QStringLiteral("ATIVO = :ATIVO"), {{QStringLiteral("ATIVO"), QStringLiteral("S")}});
        q.buscaTexto(QStringLiteral("nome"), colunas, QString::fromUtf8(c.texto), c.modo);
        q.ordem(QStringLiteral("ID"), colunas);
        DataSet ds(banco.db(), QString());
        ds.setConsulta(q);
        ds.Open();
        QList<int> ids;
        for (ds.First(); !ds.Eof(); ds.Next()) ids << int(ds.FieldByName("ID").AsInteger());
        EXPECT_EQ(ids, c.ids);
    }
    ConsultaSql q(QStringLiteral("SELECT * FROM T_PEDIDO"));
    // A column name cannot be sent as a parameter, so it is accepted only if it is in the given
    // list, in any case; anything else throws. The same holds for the searched column, and a sort
    // may also carry a direction, as in valor desc.
    EXPECT_THROW(q.ordem(QStringLiteral("NOME; DROP TABLE T_PEDIDO"), colunas), ErroDados);
    EXPECT_THROW(q.buscaTexto(QStringLiteral("SENHA"), colunas, QStringLiteral("x")), ErroDados);
    q.ordem(QStringLiteral("valor desc"), colunas);
    EXPECT_EQ(q.texto(), QStringLiteral("SELECT * FROM T_PEDIDO\nORDER BY VALOR DESC"));
}

// Works on the text alone, with no database. Lines are counted from 0, so linha(1) replaces the
// WHERE 1 = 1, and values are kept under upper-case names: given as inicio, found as INICIO.
TEST(ConsultaSql, LinhasNumeradasECondicoesAntesDoAgrupamento)
{
    ConsultaSql q = ConsultaSql::deLinhas({QStringLiteral("SELECT GRUPO, SUM(VALOR) FROM T"), QStringLiteral("WHERE 1 = 1"),
                                           QStringLiteral("GROUP BY GRUPO"), QStringLiteral("ORDER BY GRUPO")});
    q.linha(1, QStringLiteral("WHERE DATA >= :INICIO"), {{QStringLiteral("inicio"), QDate(2024, 1, 1)}});
    // The new condition has to join the existing WHERE with AND and come before GROUP BY. The word
    // WHERE inside the quoted text must not be taken for a clause, and the added parentheses keep
    // a condition containing OR from changing the rest.
    q.onde(QStringLiteral("NOME <> 'WHERE (x)'"));
    EXPECT_EQ(q.texto(), QStringLiteral("SELECT GRUPO, SUM(VALOR) FROM T\nWHERE DATA >= :INICIO AND (NOME <> 'WHERE (x)')\n"
                                        "GROUP BY GRUPO\nORDER BY GRUPO"));
    EXPECT_EQ(q.valores().value(QStringLiteral("INICIO")).toDate(), QDate(2024, 1, 1));
    // The inner WHERE belongs to the sub-select in parentheses. The condition goes after the
    // closing one, joined to the outer WHERE.
    ConsultaSql sub(QStringLiteral("SELECT * FROM A WHERE X IN (SELECT Y FROM B WHERE Z = 1)"));
    sub.onde(QStringLiteral("W = 2"));
    EXPECT_EQ(sub.texto(), QStringLiteral("SELECT * FROM A WHERE X IN (SELECT Y FROM B WHERE Z = 1) AND (W = 2)"));
}

// The table whose columns type the list and which its changes are written to: the statement's
// own FROM, not one of a sub-select, a function's argument, a text or a quoted name before it.
TEST(ConsultaSql, TabelaLidaPeloProprioFrom)
{
    // An unquoted name comes back in upper case and a quoted one as written. When the FROM holds a
    // parenthesis the search goes on inside it, through as many levels as there are, to the first
    // table of that inner SELECT or join. In a UNION the first SELECT counts, and a statement that
    // reads no table gives an empty text.
    const struct {
        const char* sql;
        const char* tabela;
    } casos[] = {
        {"select p.id from t_pedido p order by p.id", "T_PEDIDO"},
        {"SELECT (SELECT MAX(I.ID_ITEM) FROM T_ITEM I WHERE I.ID = P.ID) AS ULTIMO, P.NOME FROM T_PEDIDO P", "T_PEDIDO"},
        {"SELECT EXTRACT(YEAR FROM DATA) AS ANO, SUBSTRING(NOME FROM 1 FOR 3) AS INICIO FROM T_PEDIDO", "T_PEDIDO"},
        {"SELECT CASE WHEN VALOR IS NOT DISTINCT FROM 0 THEN 1 END AS ZERO, VALOR IS DISTINCT\nFROM 1 AS UM FROM T_PEDIDO", "T_PEDIDO"},
        {"SELECT 'it''s FROM T_ITEM' AS A, \"FROM T_ITEM\", FROMAGEM, DE_FROM FROM T_PEDIDO", "T_PEDIDO"},
        {"SELECT * FROM T_PEDIDO WHERE ID IN (SELECT ID FROM T_ITEM) UNION ALL SELECT * FROM T_ITEM", "T_PEDIDO"},
        {"SELECT X.*, S.TOTAL FROM (SELECT P.ID, (SELECT COUNT(*) FROM T_ITEM I WHERE I.ID = P.ID) AS N FROM T_PEDIDO P ORDER BY P.NOME) X "
         "LEFT JOIN (SELECT ID, SUM(PRECO) AS TOTAL FROM T_ITEM GROUP BY ID) S ON S.ID = X.ID",
         "T_PEDIDO"},
        {"SELECT * FROM ( SELECT (SELECT 1 FROM RDB$DATABASE) AS UM, B.* FROM\n(SELECT A.ID FROM T_ITEM A) B ) C", "T_ITEM"},
        {"SELECT * FROM T_ITEM I JOIN T_PEDIDO P ON P.ID = I.ID", "T_ITEM"},
        {"SELECT * FROM ((T_ITEM I JOIN T_PEDIDO P ON P.ID = I.ID))", "T_ITEM"},
        {"SELECT * FROM RDB$DATABASE", "RDB$DATABASE"},
        {"SELECT * FROM \"Pedidos de 'hoje'\" P", "Pedidos de 'hoje'"},
        {"SELECT CURRENT_DATE AS HOJE, 'FROM T_ITEM' AS T", ""},
        {"SELECT 1 AS UM FROM", ""},
        {"SELECT * FROM (SELECT CURRENT_DATE AS HOJE) X", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(ConsultaSql::tabelaLida(QString::fromUtf8(c.sql)), QString::fromUtf8(c.tabela)) << c.sql;
}

// A list whose select list reads another table before its FROM takes its types and key from its
// own table, and writes its changes there; a column named like one of that table's but of another
// kind is typed as the engine gives it and not written.
TEST_F(BaseDados, SubconsultaAntesDoFromNaoMudaATabelaDaLista)
{
    inserePedido(1, QStringLiteral("PRIMEIRO"), QStringLiteral("10.50"));
    executaSql(banco.db(), QStringLiteral("INSERT INTO T_ITEM (ID_ITEM, ID, PRODUTO, PRECO) VALUES (7, 1, 'PARAFUSO', 2)"));
    // PRODUTO comes from T_ITEM by a sub-select, and DATA is a sum that bears the name of a date
    // column of T_PEDIDO. Neither may be written back, though both names exist as real columns.
    DataSet ds(banco.db(), QStringLiteral("SELECT (SELECT MAX(I.PRODUTO) FROM T_ITEM I WHERE I.ID = P.ID) AS PRODUTO, "
                                          "P.ID, P.NOME, P.VALOR, P.ID + 1 AS DATA FROM T_PEDIDO P"));
    ds.Open();
    EXPECT_EQ(ds.FieldByName("ID").DataType(), TipoCampo::Inteiro);
    EXPECT_EQ(ds.FieldByName("VALOR").DataType(), TipoCampo::Moeda);
    EXPECT_EQ(ds.FieldByName("NOME").Size(), 40);
    EXPECT_TRUE(ds.FieldByName("ID").ProviderInKey);
    EXPECT_FALSE(ds.FieldByName("PRODUTO").ProviderInUpdate);
    // Typed from the result, not from the date column of the same name: order 1 plus 1 gives the
    // whole number 2.
    EXPECT_EQ(ds.FieldByName("DATA").DataType(), TipoCampo::Inteiro);
    EXPECT_EQ(ds.FieldByName("DATA").AsInteger(), 2);
    EXPECT_FALSE(ds.FieldByName("DATA").ProviderInUpdate);
    ds.Edit();
    ds.FieldByName("NOME").SetAsString(QStringLiteral("ALTERADO"));
    ds.Post();
    ASSERT_EQ(ds.ApplyUpdates(0), 0) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT NOME FROM T_PEDIDO WHERE ID = 1")).toString(), QStringLiteral("ALTERADO"));
    // Confirms that the save reached T_PEDIDO alone: the item read by the sub-select keeps its
    // product.
    EXPECT_EQ(valorSql(banco.db(), QStringLiteral("SELECT PRODUTO FROM T_ITEM WHERE ID_ITEM = 7")).toString(), QStringLiteral("PARAFUSO"));
}
