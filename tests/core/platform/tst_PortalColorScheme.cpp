/*
 * Checks that PortalColorScheme::fromPortalValue turns a color-scheme reading into a Scheme:
 * unsigned 1 is Dark and 2 is Light, while 0, other numbers, text or an empty variant all give
 * NoPreference.
 */
#include <QDBusVariant>
#include <QTest>

#include "core/platform/PortalColorScheme.h"

using Scheme = DesktopColorScheme::Scheme;

class tst_PortalColorScheme : public QObject {
    Q_OBJECT

private slots:
    void readsThePortalValue_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<Scheme>("scheme");
        QTest::newRow("1 dark") << QVariant(1u) << Scheme::Dark;
        QTest::newRow("2 light") << QVariant(2u) << Scheme::Light;
        QTest::newRow("0 no preference") << QVariant(0u) << Scheme::NoPreference;
        QTest::newRow("unknown 3") << QVariant(3u) << Scheme::NoPreference;
        // A string naming a scheme is not accepted; only the number counts.
        QTest::newRow("not a number") << QVariant(u"dark"_qs) << Scheme::NoPreference;
        QTest::newRow("missing") << QVariant() << Scheme::NoPreference;
        // Values that arrive inside a QDBusVariant, once or nested twice, are unwrapped before the
        // number is read.
        QTest::newRow("wrapped once") << QVariant::fromValue(QDBusVariant(1u)) << Scheme::Dark;
        QTest::newRow("wrapped twice")
            << QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(2u))))
            << Scheme::Light;
    }
    void readsThePortalValue()
    {
        QFETCH(QVariant, value);
        QFETCH(Scheme, scheme);
        QCOMPARE(PortalColorScheme::fromPortalValue(value), scheme);
    }
};

QTEST_GUILESS_MAIN(tst_PortalColorScheme)
#include "tst_PortalColorScheme.moc"
