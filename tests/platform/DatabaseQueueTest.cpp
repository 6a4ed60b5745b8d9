#include "platform/DatabaseQueue.h"

#include "platform/Paths.h"

#include <QFile>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<DatabaseQueue> makeCities() {
    auto queue = DatabaseQueue::databaseQueueWithPath(Paths::documents() + "/t.db");
    queue->inDatabase([](Database& db) {
        db.executeUpdate("CREATE TABLE citys (id TEXT, name TEXT, level INTEGER)");
        db.executeUpdate("INSERT INTO citys VALUES (?, ?, ?)", {"0001", QStringLiteral("江苏省"), 1});
        db.executeUpdate("INSERT INTO citys VALUES (?, ?, ?)", {"00010001", QStringLiteral("南京市"), 2});
    });
    return queue;
}

} // namespace

TEST(DatabaseQueue, BindsArgumentsAndStepsRows) {
    auto queue = makeCities();
    QStringList names;
    qint64 level = 0;
    queue->inDatabase([&](Database& db) {
        auto rs = db.executeQuery("SELECT name, level FROM citys WHERE id LIKE ? ORDER BY id", {"0001%"});
        while (rs.next()) {
            names << rs.stringForColumn("name");
            // Column names match in any case, as SQL names do; an unknown name reads as nothing.
            EXPECT_EQ(rs.stringForColumn("NAME"), names.last());
            EXPECT_TRUE(rs.stringForColumn("nam").isNull());
            level = rs.longForColumn("Level");
        }
    });
    EXPECT_EQ(names, (QStringList{QStringLiteral("江苏省"), QStringLiteral("南京市")}));
    EXPECT_EQ(level, 2);
}

TEST(DatabaseQueue, AnInjectedLookingArgumentIsOnlyAValue) {
    auto queue = makeCities();
    int rows = 0;
    queue->inDatabase([&](Database& db) {
        auto rs = db.executeQuery("SELECT * FROM citys WHERE name = ?", {"x' OR '1'='1"});
        while (rs.next())
            ++rows;
        EXPECT_TRUE(db.executeUpdate("DELETE FROM citys WHERE id = ?", {"1 OR 1=1"}));
        auto count = db.executeQuery("SELECT COUNT(*) FROM citys");
        ASSERT_TRUE(count.next());
        EXPECT_EQ(count.longForColumnIndex(0), 2);
    });
    EXPECT_EQ(rows, 0);
}

TEST(DatabaseQueue, ReadOnlyRefusesWritesAndMissingFileDoesNotOpen) {
    makeCities();
    auto readOnly =
        DatabaseQueue::databaseQueueWithPath(Paths::documents() + "/t.db", DatabaseQueue::OpenMode::ReadOnly);
    ASSERT_TRUE(readOnly->isOpen());
    readOnly->inDatabase([](Database& db) { EXPECT_FALSE(db.executeUpdate("DELETE FROM citys")); });

    auto missing = DatabaseQueue::databaseQueueWithPath(Paths::documents() + "/none.db",
                                                        DatabaseQueue::OpenMode::ReadOnly);
    EXPECT_FALSE(missing->isOpen());
    bool ran = false;
    missing->inDatabase([&](Database&) { ran = true; });
    EXPECT_FALSE(ran);
}

TEST(DatabaseQueue, BlocksFromManyThreadsRunOneAtATime) {
    auto queue = makeCities();
    queue->inDatabase([](Database& db) { db.executeUpdate("CREATE TABLE n (v INTEGER)"); });
    QThreadPool pool;
    for (int i = 0; i < 200; ++i)
        pool.start([queue, i] {
            queue->inDatabase([i](Database& db) { db.executeUpdate("INSERT INTO n VALUES (?)", {i}); });
        });
    pool.waitForDone();
    qint64 count = 0;
    queue->inDatabase([&](Database& db) {
        auto rs = db.executeQuery("SELECT COUNT(*) FROM n");
        ASSERT_TRUE(rs.next());
        count = rs.longForColumnIndex(0);
    });
    EXPECT_EQ(count, 200);
}

TEST(DatabaseQueue, ImmutableReadsAFileWhosePathLooksLikeAURIAndRefusesWrites) {
    makeCities();
    // Characters that a URI filename would otherwise read as its query, fragment or escapes.
    const QString odd = Paths::documents() + "/a b?immutable=0#x%41.db";
    ASSERT_TRUE(QFile::copy(Paths::documents() + "/t.db", odd));
    auto queue = DatabaseQueue::databaseQueueWithPath(odd, DatabaseQueue::OpenMode::Immutable);
    ASSERT_TRUE(queue->isOpen());
    QString name;
    queue->inDatabase([&](Database& db) {
        auto rs = db.executeQuery("SELECT name FROM citys WHERE id = ?", {"00010001"});
        ASSERT_TRUE(rs.next());
        name = rs.stringForColumnIndex(0);
        EXPECT_FALSE(db.executeUpdate("DELETE FROM citys"));
    });
    EXPECT_EQ(name, QStringLiteral("南京市"));

    auto missing = DatabaseQueue::databaseQueueWithPath(Paths::documents() + "/none.db",
                                                        DatabaseQueue::OpenMode::Immutable);
    EXPECT_FALSE(missing->isOpen());
    EXPECT_FALSE(QFile::exists(Paths::documents() + "/none.db"));
}

TEST(DatabaseQueue, CachedStatementsStartAfreshAtEveryUse) {
    auto queue = makeCities();
    queue->setShouldCacheStatements(true);
    const QString byId = "SELECT name FROM citys WHERE id LIKE ? ORDER BY id";
    auto names = [&](Database& db, const QString& pattern) {
        QStringList found;
        auto rs = db.executeQuery(byId, {pattern});
        while (rs.next())
            found << rs.stringForColumnIndex(0);
        return found;
    };
    queue->inDatabase([&](Database& db) {
        EXPECT_EQ(names(db, "0001%"), (QStringList{QStringLiteral("江苏省"), QStringLiteral("南京市")}));
        {
            // Left after its first row: the next use starts from the first row again.
            auto rs = db.executeQuery(byId, {"0001%"});
            ASSERT_TRUE(rs.next());
        }
        EXPECT_EQ(names(db, "0001%"), (QStringList{QStringLiteral("江苏省"), QStringLiteral("南京市")}));
        // The wrong number of arguments fails without spoiling the statement for later uses.
        EXPECT_FALSE(db.executeQuery(byId, {"0001%", "extra"}).isValid());
        EXPECT_EQ(names(db, "00010001"), QStringList{QStringLiteral("南京市")});
        // The same query inside its own rows.
        auto outer = db.executeQuery(byId, {"0001%"});
        QStringList pairs;
        while (outer.next())
            pairs << outer.stringForColumnIndex(0) + "/" + names(db, "00010001").join(",");
        EXPECT_EQ(pairs, (QStringList{QStringLiteral("江苏省/南京市"), QStringLiteral("南京市/南京市")}));
        // A bound text longer than the one before it, or not ASCII, replaces it whole.
        const QString byName = "SELECT id FROM citys WHERE name = ?";
        auto idOf = [&](const QString& name) {
            auto rs = db.executeQuery(byName, {name});
            return rs.next() ? rs.stringForColumnIndex(0) : QString();
        };
        EXPECT_TRUE(idOf("x").isNull());
        EXPECT_EQ(idOf(QStringLiteral("南京市")), QStringLiteral("00010001"));
        EXPECT_EQ(idOf(QStringLiteral("江苏省")), QStringLiteral("0001"));
        // Updates through the cache see their own earlier changes.
        EXPECT_TRUE(db.executeUpdate("DELETE FROM citys WHERE id = ?", {"0001"}));
        EXPECT_EQ(names(db, "0001%"), QStringList{QStringLiteral("南京市")});
    });
}

TEST(DatabaseQueue, SharedTextsReadBackAsStored) {
    auto queue = DatabaseQueue::databaseQueueWithPath(Paths::documents() + "/texts.db");
    queue->setShouldCacheStatements(true);
    queue->setShouldShareTexts(true);
    // More texts than the memo holds, among them texts that differ only in their middle, only in
    // length, or only past the length the memo keeps; an empty text next to a NULL one.
    QList<QVariant> stored{QString(""), QVariant(), QString(39, 'x'), QString(40, 'x'), QString(38, 'x')};
    for (int i = 0; i < 3000; ++i) {
        stored << QString::number(i) << QStringLiteral("0001%1").arg(i, 4, 10, QChar('0'))
               << QStringLiteral("新疆维%1尔自治区").arg(QChar(0x4e00 + i));
    }
    queue->inDatabase([&](Database& db) {
        ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (n INTEGER PRIMARY KEY, v TEXT)"));
        db.executeUpdate("BEGIN");
        for (int n = 0; n < stored.size(); ++n)
            ASSERT_TRUE(db.executeUpdate("INSERT INTO t VALUES (?, ?)", {n, stored[n]}));
        db.executeUpdate("COMMIT");
    });
    const QString byNumber = "SELECT v FROM t WHERE n = ?";
    auto read = [&](int n) {
        QString text;
        queue->inDatabase([&](Database& db) {
            auto rs = db.executeQuery(byNumber, {n});
            if (rs.next())
                text = rs.stringForColumnIndex(0);
        });
        return text;
    };
    for (const bool backwards : {false, true}) {
        for (int i = 0; i < stored.size(); ++i) {
            const int n = backwards ? int(stored.size()) - 1 - i : i;
            QString text = read(n);
            ASSERT_EQ(text.isNull(), stored[n].isNull()) << n;
            ASSERT_EQ(text, stored[n].toString()) << n;
            // A caller changing its copy leaves the text the next reader gets as it was.
            text += "!";
        }
    }
}

// Texts a column repeats from row to row come back as stored, in runs, after a different value,
// in the next query, in another column, and past the columns and lengths that are shared; a
// caller's change to its text reaches neither later rows nor later reads.
TEST(DatabaseQueue, TextsRepeatedFromRowToRowReadBackAsStored) {
    auto queue = DatabaseQueue::databaseQueueWithPath(Paths::documents() + "/runs.db");
    queue->setShouldCacheStatements(true);
    queue->setShouldShareTexts(true);
    const QString longText = QStringLiteral("很长的名字").repeated(3);
    const QList<QStringList> stored{
        {"0001", "1", QStringLiteral("江苏省"), longText, "a"},
        {"0001", "1", QStringLiteral("江苏省"), longText, "a"},
        {"0001", "2", "1", longText, "a"},
        {"0002", "1", "1", longText + "!", "b"},
        {"0001", "1", "", "", "b"},
        {"0001", "1", "", "", "b"},
    };
    queue->inDatabase([&](Database& db) {
        ASSERT_TRUE(
            db.executeUpdate("CREATE TABLE t (n INTEGER PRIMARY KEY, a TEXT, b TEXT, c TEXT, d TEXT, "
                             "e1 TEXT, e2 TEXT, e3 TEXT, e4 TEXT, e5 TEXT, e6 TEXT, e7 TEXT, e8 TEXT, "
                             "e9 TEXT, e10 TEXT, e11 TEXT, e12 TEXT, z TEXT)"));
        for (int n = 0; n < stored.size(); ++n) {
            const QStringList& row = stored[n];
            ASSERT_TRUE(db.executeUpdate("INSERT INTO t (n, a, b, c, d, z) VALUES (?, ?, ?, ?, ?, ?)",
                                         {n, row[0], row[1], row[2], row[3], row[4]}));
        }
    });
    for (int pass = 0; pass < 2; ++pass) {
        queue->inDatabase([&](Database& db) {
            // z is the seventeenth column read.
            ResultSet rows = db.executeQuery(
                "SELECT a, b, c, d, e1, e2, e3, e4, e5, e6, e7, e8, e9, e10, e11, e12, z FROM t ORDER BY n");
            const int columns[] = {0, 1, 2, 3, 16};
            for (int n = 0; n < stored.size(); ++n) {
                ASSERT_TRUE(rows.next());
                for (int i = 0; i < 5; ++i) {
                    QString text = rows.stringForColumnIndex(columns[i]);
                    ASSERT_EQ(text, stored[n][i]) << pass << " " << n << " " << i;
                    text += "?";
                }
                EXPECT_TRUE(rows.stringForColumnIndex(4).isNull());
            }
            EXPECT_FALSE(rows.next());
        });
    }
}

// Column texts are made from their bytes as Qt's own decoder makes them, whatever the bytes are:
// codes, Chinese names and every sort of malformed UTF-8 a file could hold, read with and
// without shared texts.
class DatabaseQueueColumnText : public testing::TestWithParam<bool> {};

TEST_P(DatabaseQueueColumnText, ReadsBytesAsQtDecodesThem) {
    const QList<QByteArray> cases{
        "0001",
        "320205",
        QStringLiteral("新疆维吾尔自治区").toUtf8(),
        QStringLiteral("Zürich ß").toUtf8(),
        QStringLiteral("锡山区🏠").toUtf8(),
        "\xEF\xBB\xBF"
        "BOM",
        "BOM\xEF\xBB\xBF",
        "\xC0\xAF",     // an overlong slash
        "\xE0\x80\xAF", // an overlong slash in three bytes
        "\xED\xA0\x80", // half of a surrogate pair
        "\xE6\x97",     // a character cut short at the end
        "ab\xE6\x97"
        "c",                    // and in the middle
        "\x80\xBF",             // continuation bytes alone
        "\xF8\x88\x80\x80\x80", // a five-byte form
        "\xF4\x90\x80\x80",     // past the last code point
        "\xFF",
        QByteArray("a\0b", 3),
        QByteArray(40, 'x'),
        QStringLiteral("很长的名字").repeated(3).toUtf8(),
    };
    auto queue = DatabaseQueue::databaseQueueWithPath(Paths::documents() + "/bytes.db");
    queue->setShouldCacheStatements(true);
    queue->setShouldShareTexts(GetParam());
    queue->inDatabase([&](Database& db) {
        ASSERT_TRUE(db.executeUpdate("CREATE TABLE t (n INTEGER PRIMARY KEY, v BLOB)"));
        for (int n = 0; n < cases.size(); ++n)
            ASSERT_TRUE(db.executeUpdate("INSERT INTO t VALUES (?, ?)", {n, cases[n]}));
    });
    // Twice, so that shared texts are read both when first made and when found again.
    for (int pass = 0; pass < 2; ++pass) {
        queue->inDatabase([&](Database& db) {
            ResultSet rows = db.executeQuery("SELECT v FROM t ORDER BY n");
            for (const QByteArray& bytes : cases) {
                ASSERT_TRUE(rows.next());
                EXPECT_EQ(rows.stringForColumnIndex(0), QString::fromUtf8(bytes))
                    << bytes.toHex().constData();
            }
        });
    }
}

INSTANTIATE_TEST_SUITE_P(SharedOrNot, DatabaseQueueColumnText, testing::Bool());
