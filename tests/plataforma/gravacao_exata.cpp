/*
 * Runs the checks of an exact save against whatever database a BancoDaGravacao brings: the
 * program's TConexao, and SQL run and read in another session. Each table of cases is applied to a
 * TConsulta in upWhereChanged mode, and the result is compared with what that other session reads.
 * ConfereGravacoesAceitas creates one table per case, resets two rows by SQL, and writes two
 * values in turn through the dataset. It then checks that the dataset and a fresh read agree.
 * ConfereGravacoesRecusadas opens a dataset, lets the other session change or delete row 1, and
 * expects ERegistroAlterado with both rows left untouched.
 */
#include "gravacao_exata.h"

#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/excecao.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <vector>

namespace {

// Text for failure messages. Invalid and null variants both print NULL, datetimes keep
// milliseconds, and doubles use 17 significant digits so that values apart by their last bits
// print differently.
QString descreve(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(Qt::ISODateWithMs);
    if (v.typeId() == QMetaType::Double) return QString::number(v.toDouble(), 'g', 17);
    return QStringLiteral("%1 (%2)").arg(v.toString(), QString::fromLatin1(v.typeName()));
}

// One column type, the value written into it by SQL and the two values the
// dataset writes over it, one after the other.
struct TipoAceito {
    const char* rotulo;
    const char* tipoPg;
    const char* tipoMy;
    const char* valorPg;
    // Used only on MySQL, and only when not null, as picked when the value is chosen below.
    const char* valorMy;  // null: the same as on PostgreSQL
    QVariant novo1;
    QVariant novo2;
    // When false, the case checks only that the dataset matches a fresh read, not that the written
    // value came back unchanged, as for char(10) or numeric(15,2).
    bool exato = false;  // the column holds both values as they are: each reads back unchanged
};

std::vector<TipoAceito> tiposAceitos() {
    // The fixed date that most new datetime values below are built on.
    const QDate d(2024, 3, 5);
    return {
        {"timestamp com microssegundos .1235", "timestamp(6)", "datetime(6)", "'2024-03-05 10:20:30.123500'",
         nullptr, QDateTime(d, QTime(11, 0, 0, 250)), QDateTime(d, QTime(12, 0, 0, 999)), true},
        {"timestamp com microssegundos .999999", "timestamp(6)", "datetime(6)", "'2024-12-31 23:59:59.999999'",
         nullptr, QDateTime(d, QTime(0, 0, 0, 1)), QDateTime(d, QTime(23, 59, 59, 999)), true},
        {"now() com microssegundos", "timestamp(6)", "datetime(6)",
         "cast('2024-03-05 10:20:30' as timestamp) + interval '0.987654 second'", "'2024-03-05 10:20:30.987654'",
         QDateTime(d, QTime(10, 20, 31)), QDateTime(d, QTime(10, 20, 32, 5)), true},
        {"time com microssegundos", "time(6)", "time(6)", "'10:20:30.123456'", nullptr, QTime(11, 0, 0, 1),
         QTime(12, 30, 0, 500)},
        {"timestamptz noutro fuso da sessão", "timestamptz", "timestamp(6)", "'2024-03-05 10:20:30.654321+00'",
         "'2024-03-05 10:20:30.654321'", QDateTime(d, QTime(9, 0, 0, 125)), QDateTime(d, QTime(21, 0, 0, 875)), true},
        {"numeric(20,6) com 20 dígitos", "numeric(20,6)", "decimal(20,6)", "12345678901234.123456", nullptr,
         98765432109876.654321, 11111111111111.111111},
        {"numeric(15,2) que o servidor arredonda", "numeric(15,2)", "decimal(15,2)", "1.00", nullptr, 1.005,
         2.675},
        {"float 0.1", "real", "float", "0.1", nullptr, 0.2, 0.7},
        {"double 1/3", "double precision", "double", "cast(1 as double precision) / 3", "1e0 / 3", 2.0 / 3,
         1.0 / 7},
        {"texto com brancos no fim", "varchar(40)", "varchar(40)", "'São Paulo  '", nullptr,
         QStringLiteral("Rio  "), QStringLiteral("Rio"), true},
        {"texto com espaço rígido", "varchar(40)", "varchar(40)", "'a\u00a0b\u00a0'", nullptr,
         QStringLiteral("c\u00a0"), QStringLiteral("\u00a0d"), true},
        {"char que o servidor completa", "char(10)", "char(10)", "'ab'", nullptr, QStringLiteral("cd"),
         QStringLiteral("ef  ")},
        {"text longo com brancos", "text", "text", "'linha\n  fim  '", nullptr, QStringLiteral("outra  "),
         QStringLiteral("Ünica"), true},
        {"texto NULL", "varchar(40)", "varchar(40)", "null", nullptr, QStringLiteral("agora"), QVariant(), true},
        {"numérico NULL", "numeric(15,2)", "decimal(15,2)", "null", nullptr, 1.005, QVariant()},
        {"timestamp NULL", "timestamp(6)", "datetime(6)", "null", nullptr, QDateTime(d, QTime(8, 0, 0, 500)),
         QVariant(), true},
        {"data", "date", "date", "'2024-02-29'", nullptr, QDate(2025, 1, 1), QDate(2000, 2, 29), true},
    };
}

}  // namespace

void ConfereGravacoesAceitas(const BancoDaGravacao& b) {
    const bool my = b.con.EhMySQL();
    const auto casos = tiposAceitos();
    for (size_t i = 0; i < casos.size(); ++i) {
        const TipoAceito& c = casos[i];
        SCOPED_TRACE(c.rotulo);
        // One table per case index, e.g. the first case uses exata0; it is created here and
        // dropped after all four modes.
        const QString tabela = QStringLiteral("exata%1").arg(i);
        // The MySQL literal wins only on MySQL and only when the case gives one; otherwise the
        // PostgreSQL text is used on both.
        const QString valor = QString::fromUtf8(my && c.valorMy ? c.valorMy : c.valorPg);
        b.executa(QStringLiteral("create table %1 (cod int primary key, v %2, outro int)")
                      .arg(tabela, QString::fromLatin1(my ? c.tipoMy : c.tipoPg)));
        // Opened without and with a parameter (the server's two ways of
        // sending rows), saved by ApplyUpdates (the forms) and by Post.
        for (int modo = 0; modo < 4; ++modo) {
            // modo's two bits give every combination: 0 is neither, 1 parameter only, 2 cached
            // only, 3 both.
            const bool parametro = modo & 1;
            const bool cache = modo & 2;
            SCOPED_TRACE(QStringLiteral("parâmetro %1, cache %2").arg(parametro).arg(cache).toStdString());
            // Both rows are reset for each mode, so a mode starts from the SQL-written value and
            // not from what the previous mode saved.
            b.executa(QStringLiteral("delete from %1; insert into %1 values (1, %2, 0), (2, %2, 0)").arg(tabela, valor));
            const QString sql = parametro ? QStringLiteral("select cod, v, outro from %1 where cod >= :desde order by cod")
                                          : QStringLiteral("select cod, v, outro from %1 order by cod");
            // Shared by the edited dataset and the fresh read, so both open with the same SQL and
            // the same parameter value.
            const auto abre = [&](TConsulta& q) {
                q.SetSQL(sql.arg(tabela));
                if (parametro) q.ParamByName(QStringLiteral("desde")).SetAsInteger(1);
                q.Open();
            };
            TConsulta q(&b.con);
            q.SetCachedUpdates(cache);
            // The update mode is set before Open.
            q.SetUpdateMode(TConsulta::TUpdateMode::upWhereChanged);
            abre(q);
            int vez = 0;
            // The second value is written on the same open dataset, after the first save, so it
            // compares against whatever the dataset took back from that save.
            for (const QVariant& novo : {c.novo1, c.novo2}) {
                SCOPED_TRACE(++vez);
                ASSERT_TRUE(q.Locate(QStringLiteral("cod"), Variant(qint32(1))));
                q.Edit();
                q.FieldByName(QStringLiteral("v")).SetAsQVariant(novo);
                try {
                    q.Post();
                    if (cache) q.ApplyUpdates();
                } catch (const Exception& e) {
                    ADD_FAILURE() << "recusada: " << e.Message().toStdString();
                    q.Cancel();
                    q.CancelUpdates();
                    break;
                }
                // What the dataset holds is what the server stored.
                TConsulta lida(&b.con);
                abre(lida);
                ASSERT_TRUE(lida.Locate(QStringLiteral("cod"), Variant(qint32(1))));
                const QVariant guardado = lida.FieldByName(QStringLiteral("v")).AsQVariant();
                const QVariant tido = q.FieldByName(QStringLiteral("v")).AsQVariant();
                // Two nulls count as equal whatever type each variant carries.
                EXPECT_TRUE(guardado == tido || (guardado.isNull() && tido.isNull()))
                    << "no banco " << descreve(guardado).toStdString() << ", no dataset "
                    << descreve(tido).toStdString();
                if (c.exato) {
                    // An invalid novo means NULL was written, so a null read-back counts as the
                    // same value.
                    EXPECT_TRUE(guardado == novo || (guardado.isNull() && !novo.isValid()))
                        << "gravado " << descreve(novo).toStdString() << ", lido " << descreve(guardado).toStdString();
                }
            }
            // The other row, written the same way, saves as well.
            ASSERT_TRUE(q.Locate(QStringLiteral("cod"), Variant(qint32(2))));
            // Row 2 still holds the SQL-written value. outro is set too, and the other session's
            // read of it shows the row reached the server.
            q.Edit();
            q.FieldByName(QStringLiteral("v")).SetAsQVariant(c.novo2);
            q.FieldByName(QStringLiteral("outro")).SetAsInteger(2);
            EXPECT_NO_THROW({
                q.Post();
                if (cache) q.ApplyUpdates();
            });
            // consulta returns the first column as text, hence the string "2".
            EXPECT_EQ(b.consulta(QStringLiteral("select outro from %1 where cod = 2").arg(tabela)), "2");
        }
        b.executa(QStringLiteral("drop table %1").arg(tabela));
    }
}

namespace {

// Another session's change of one column between the dataset's read and
// its save of that column.
struct MudancaAlheia {
    const char* rotulo;
    const char* coluna;
    const char* antes;   // value in that column when the dataset reads the row
    const char* depois;  // the other session's value; null: it deletes the row
    QVariant novo;       // the dataset's value for the column
};

// novo is what the dataset writes into the column; the text cases all write the same city, which
// differs from every before and after value.
std::vector<MudancaAlheia> mudancasAlheias() {
    const QVariant cidade = QStringLiteral("Campinas");
    return {
        {"outro valor", "texto", "'Sao Paulo'", "'Santos'", cidade},
        {"NULL vira valor", "texto", "null", "'Santos'", cidade},
        {"valor vira NULL", "texto", "'Sao Paulo'", "null", cidade},
        {"só a caixa", "texto", "'Sao Paulo'", "'SAO PAULO'", cidade},
        {"só a caixa de uma letra acentuada", "texto", "'São Paulo'", "'SÃo Paulo'", cidade},
        {"só o acento", "texto", "'Sao Paulo'", "'São Paulo'", cidade},
        {"só brancos no fim", "texto", "'Sao Paulo'", "'Sao Paulo  '", cidade},
        {"só um espaço rígido no fim", "texto", "'Sao Paulo'", "'Sao Paulo\u00a0'", cidade},
        {"brancos no fim retirados", "texto", "'Sao Paulo '", "'Sao Paulo'", cidade},
        {"outro número", "valor", "1.00", "1.01", 5.0},
        // Apart by 8e-15 of the value: a comparison within a tolerance takes
        // the two for one.
        {"último dígito de numeric(20,6)", "grande", "123456789.123456", "123456789.123457", 5.0},
        {"número NULL vira zero", "valor", "null", "0", 5.0},
        {"número vira NULL", "valor", "0", "null", 5.0},
        {"outra data e hora", "quando", "'2024-01-01 10:00:00.100'", "'2024-01-01 10:00:01.100'",
         QDateTime(QDate(2025, 1, 1), QTime(8, 0))},
        {"linha excluída", "texto", "'Sao Paulo'", nullptr, cidade},
    };
}

}  // namespace

void ConfereGravacoesRecusadas(const BancoDaGravacao& b) {
    const bool my = b.con.EhMySQL();
    // The datetime and wide-decimal types are spelled per server; quando and grande are the
    // columns some cases change.
    b.executa(QStringLiteral("create table conflito (cod int primary key, texto varchar(40), valor numeric(15,2), "
                             "quando %1, outro varchar(20), grande %2)")
                  .arg(my ? QStringLiteral("datetime(6)") : QStringLiteral("timestamp(6)"),
                       my ? QStringLiteral("decimal(20,6)") : QStringLiteral("numeric(20,6)")));
    // The whole row joined by '|' as the other session reads it. concat_ws skips NULLs, and the
    // result is empty once the row is gone. Comparing it before and after proves nothing was
    // written.
    const auto linha = [&](int cod) {
        return b.consulta(
            QStringLiteral("select concat_ws('|', cod, texto, valor, quando, outro, grande) from conflito where cod = %1")
                .arg(cod));
    };
    for (const MudancaAlheia& m : mudancasAlheias()) {
        SCOPED_TRACE(m.rotulo);
        for (const bool cache : {true, false}) {
            SCOPED_TRACE(cache ? "ApplyUpdates" : "Post");
            // Row 1 gets its case's starting value by a separate update after the common insert,
            // so every case starts from the same two rows.
            b.executa(QStringLiteral("delete from conflito;"
                                     "insert into conflito values (1, 'Sao Paulo', 1.00, '2024-01-01 10:00:00', 'a', 1),"
                                     " (2, 'Rio', 2.00, null, 'b', 2);"
                                     "update conflito set %1 = %2 where cod = 1")
                          .arg(QString::fromLatin1(m.coluna), QString::fromUtf8(m.antes)));
            TConsulta q(&b.con);
            q.SetCachedUpdates(cache);
            q.SetUpdateMode(TConsulta::TUpdateMode::upWhereChanged);
            q.SetSQL(QStringLiteral("select cod, texto, valor, quando, outro, grande from conflito order by cod"));
            // Opened before the other session's change, so the dataset holds antes for the column.
            q.Open();
            // A null depois means the other session deletes row 1 instead of updating it.
            if (m.depois)
                b.executa(QStringLiteral("update conflito set %1 = %2 where cod = 1")
                              .arg(QString::fromLatin1(m.coluna), QString::fromUtf8(m.depois)));
            else
                b.executa(QStringLiteral("delete from conflito where cod = 1"));
            // Taken after the other session's change: this is what must still be there after the
            // refused save.
            const QString antes1 = linha(1);
            const QString antes2 = linha(2);
            // In cached mode, row 2's change is posted into the cache first, so the failing
            // ApplyUpdates carries both rows and must write neither.
            if (cache) {
                // A change of another row goes in the same apply.
                ASSERT_TRUE(q.Locate(QStringLiteral("cod"), Variant(qint32(2))));
                q.Edit();
                q.FieldByName(QStringLiteral("outro")).SetAsString(QStringLiteral("daqui"));
                q.Post();
            }
            ASSERT_TRUE(q.Locate(QStringLiteral("cod"), Variant(qint32(1))));
            q.Edit();
            // Both the changed column and outro are written, so the save touches the column the
            // other session changed.
            q.FieldByName(QString::fromLatin1(m.coluna)).SetAsQVariant(m.novo);
            q.FieldByName(QStringLiteral("outro")).SetAsString(QStringLiteral("daqui"));
            if (cache) {
                q.Post();
                // ApplyUpdates must throw and leave the cached changes pending.
                EXPECT_THROW(q.ApplyUpdates(), ERegistroAlterado);
                EXPECT_TRUE(q.UpdatesPending());
            } else {
                // Without a cache, Post itself throws and the dataset stays in edit state.
                EXPECT_THROW(q.Post(), ERegistroAlterado);
                EXPECT_EQ(q.State(), TDataSetState::dsEdit);
            }
            EXPECT_EQ(linha(1), antes1);
            EXPECT_EQ(linha(2), antes2);
            // Discards the edit and any cached change before the next iteration resets the rows.
            q.Cancel();
            q.CancelUpdates();
        }
    }
    // Dropped once, after every case and both save modes.
    b.executa(QStringLiteral("drop table conflito"));
}
