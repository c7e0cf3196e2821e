#include "base/boundedcache.h"

#include <QTest>

using namespace Qt::StringLiterals;

// The cache the connections keep their texts' work in: what it pushes out,
// in which order, and what it keeps.
class tst_BoundedCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pushesOutTheLeastRecentlyUsed_data();
    void pushesOutTheLeastRecentlyUsed();
    void takenEntriesLeaveTheirCost();
};

void tst_BoundedCache::pushesOutTheLeastRecentlyUsed_data()
{
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<int>("maxBytes");
    // "k=n" keeps k at cost n, "k?" finds k (refreshing it), "k-" takes k.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("pushedOut"); // in the order they went
    QTest::addColumn<QStringList>("kept");      // the oldest first

    QTest::newRow("by count, oldest first")
        << 2 << 100 << QStringList{u"a=1"_s, u"b=1"_s, u"c=1"_s, u"d=1"_s}
        << QStringList{u"a"_s, u"b"_s} << QStringList{u"c"_s, u"d"_s};
    QTest::newRow("a found entry counts as used")
        << 2 << 100 << QStringList{u"a=1"_s, u"b=1"_s, u"a?"_s, u"c=1"_s} << QStringList{u"b"_s}
        << QStringList{u"a"_s, u"c"_s};
    QTest::newRow("a miss changes nothing")
        << 2 << 100 << QStringList{u"a=1"_s, u"b=1"_s, u"z?"_s, u"c=1"_s} << QStringList{u"a"_s}
        << QStringList{u"b"_s, u"c"_s};
    QTest::newRow("by bytes, as many as it takes")
        << 10 << 10 << QStringList{u"a=3"_s, u"b=3"_s, u"c=3"_s, u"d=6"_s}
        << QStringList{u"a"_s, u"b"_s} << QStringList{u"c"_s, u"d"_s};
    QTest::newRow("bytes exactly at the bound stay")
        << 10 << 10 << QStringList{u"a=4"_s, u"b=6"_s} << QStringList{}
        << QStringList{u"a"_s, u"b"_s};
    QTest::newRow("an entry over the bound stays alone")
        << 10 << 10 << QStringList{u"a=1"_s, u"b=1"_s, u"c=50"_s} << QStringList{u"a"_s, u"b"_s}
        << QStringList{u"c"_s};
    QTest::newRow("and goes when the next one comes")
        << 10 << 10 << QStringList{u"c=50"_s, u"d=1"_s} << QStringList{u"c"_s}
        << QStringList{u"d"_s};
    QTest::newRow("a taken entry makes room")
        << 2 << 100 << QStringList{u"a=1"_s, u"b=1"_s, u"a-"_s, u"c=1"_s} << QStringList{}
        << QStringList{u"b"_s, u"c"_s};
}

void tst_BoundedCache::pushesOutTheLeastRecentlyUsed()
{
    QFETCH(int, maxCount);
    QFETCH(int, maxBytes);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, pushedOut);
    QFETCH(QStringList, kept);

    // Each value is its key's text, so a value handed back shows whose it is.
    base::BoundedCache<QString, QString> cache(maxCount, maxBytes);
    QStringList out;
    for (const QString &step : steps) {
        const QString key = step.left(1);
        if (step.endsWith(u'?')) {
            const QString *value = cache.find(key);
            QVERIFY(!value || *value == key);
        } else if (step.endsWith(u'-')) {
            QCOMPARE(cache.take(key).value_or(QString()), key);
        } else {
            for (const auto &[k, v] : cache.insert(key, key, step.mid(2).toInt())) {
                QCOMPARE(v, k);
                out << k;
            }
        }
    }
    QCOMPARE(out, pushedOut);
    QCOMPARE(cache.count(), kept.size());
    QStringList left;
    for (const auto &[k, v] : cache.takeAll())
        left << v;
    QCOMPARE(left, kept);
    QCOMPARE(cache.count(), 0);
    QCOMPARE(cache.bytes(), 0);
}

void tst_BoundedCache::takenEntriesLeaveTheirCost()
{
    base::BoundedCache<QString, int> cache(10, 10);
    cache.insert(u"a"_s, 1, 6);
    cache.insert(u"b"_s, 2, 4);
    QCOMPARE(cache.bytes(), 10);
    QCOMPARE(cache.take(u"a"_s), std::optional<int>(1));
    QCOMPARE(cache.take(u"a"_s), std::nullopt);
    QCOMPARE(cache.bytes(), 4);
    // The room a taken entry left is there: nothing goes for this one.
    QVERIFY(cache.insert(u"c"_s, 3, 6).empty());
    QCOMPARE(*cache.find(u"b"_s), 2);
}

QTEST_GUILESS_MAIN(tst_BoundedCache)
#include "tst_boundedcache.moc"
