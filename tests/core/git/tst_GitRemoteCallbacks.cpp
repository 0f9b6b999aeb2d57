// Where the device token may go: https anywhere, plain http only to this machine, and never to an
// origin other than the remote's own.
#include <QtTest>

#include "core/git/GitRemoteCallbacks.h"

// Two static checks on GitRemoteCallbacks, driven by data rows: mayReceiveToken on a single URL,
// and sameOrigin on a pair of URLs, each compared with the row's expected bool.
class tst_GitRemoteCallbacks : public QObject {
    Q_OBJECT

private slots:
    void tokenGoesOnlyWhereItCannotBeReadInClear_data()
    {
        // Each row pairs a URL with the value mayReceiveToken must return for it; the upper-case
        // HTTPS row shows that the scheme is matched without regard to case.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << u"https://git.slatebox.app/acme/pilot.git"_qs << true;
        QTest::newRow("HTTPS upper case") << u"HTTPS://git.slatebox.app/a.git"_qs << true;
        // Plain http passes only for loopback hosts: any address in 127/8, the name localhost in
        // any letter case, and the IPv6 address [::1].
        QTest::newRow("http loopback") << u"http://127.0.0.1:8787/git/a/b.git"_qs << true;
        QTest::newRow("http 127/8") << u"http://127.42.0.9/git/a/b.git"_qs << true;
        QTest::newRow("http localhost") << u"http://localhost:8787/git/a/b.git"_qs << true;
        QTest::newRow("http LocalHost") << u"http://LocalHost/a.git"_qs << true;
        QTest::newRow("http ::1") << u"http://[::1]:8787/git/a/b.git"_qs << true;
        QTest::newRow("http remote name") << u"http://git.slatebox.app/a.git"_qs << false;
        QTest::newRow("http private address") << u"http://192.168.1.20:8787/a.git"_qs << false;
        QTest::newRow("http 128.0.0.1") << u"http://128.0.0.1/a.git"_qs << false;
        QTest::newRow("loopback-looking name") << u"http://127.0.0.1.example.com/a.git"_qs << false;
        QTest::newRow("localhost subdomain") << u"http://localhost.example.com/a.git"_qs << false;
        QTest::newRow("user info trick") << u"http://127.0.0.1@example.com/a.git"_qs << false;
        QTest::newRow("http ipv6 remote") << u"http://[2001:db8::1]/a.git"_qs << false;
        // Schemes other than http and https are refused even when the host is loopback, as the git
        // row shows.
        QTest::newRow("ssh") << u"ssh://git@example.com/a.git"_qs << false;
        QTest::newRow("git") << u"git://127.0.0.1/a.git"_qs << false;
        QTest::newRow("file") << u"file:///tmp/a.git"_qs << false;
        // An empty string and an unclosed IPv6 bracket both give false, so a URL that fails to
        // parse never counts as allowed.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("garbage") << u"http://[::1/a"_qs << false;
    }

    void tokenGoesOnlyWhereItCannotBeReadInClear()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(GitRemoteCallbacks::mayReceiveToken(url), allowed);
    }

    void originsCompareSchemeHostAndPort_data()
    {
        // Each row gives the remote's URL, the URL a request goes to, and whether the two share
        // scheme, host and port. The other-path and user-info rows show that path and user info
        // play no part.
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("requested");
        QTest::addColumn<bool>("same");
        const QString remote = u"https://git.slatebox.app/acme/pilot.git"_qs;
        QTest::newRow("same origin") << remote << remote << true;
        QTest::newRow("other path")
            << remote << u"https://git.slatebox.app/elsewhere.git"_qs << true;
        QTest::newRow("user info") << remote << u"https://token@git.slatebox.app/a.git"_qs << true;
        QTest::newRow("other host")
            << remote << u"https://mirror.slatebox.app/acme/pilot.git"_qs << false;
        QTest::newRow("subdomain")
            << remote << u"https://git.slatebox.app.evil.test/a.git"_qs << false;
        QTest::newRow("other port") << remote << u"https://git.slatebox.app:8443/a.git"_qs << false;
        QTest::newRow("other scheme")
            << remote << u"http://git.slatebox.app/acme/pilot.git"_qs << false;
        // Both URLs use port 443 but have different schemes, so the scheme is compared on its own
        // and is not inferred from the port.
        QTest::newRow("other scheme, same port")
            << remote << u"http://git.slatebox.app:443/acme/pilot.git"_qs << false;
        // Spelling out a scheme's default port (443 for https, 80 for http) gives the same origin
        // as leaving the port out.
        QTest::newRow("https default port spelled out")
            << remote << u"https://git.slatebox.app:443/acme/pilot.git"_qs << true;
        QTest::newRow("http default port spelled out")
            << u"http://127.0.0.1:80/a.git"_qs << u"http://127.0.0.1/a.git"_qs << true;
        QTest::newRow("loopback, other port")
            << u"http://127.0.0.1:8787/a.git"_qs << u"http://127.0.0.1:8788/a.git"_qs << false;
        QTest::newRow("loopback, other address")
            << u"http://127.0.0.1:8787/a.git"_qs << u"http://127.0.0.2:8787/a.git"_qs << false;
        QTest::newRow("case of host and scheme")
            << remote << u"HTTPS://Git.SlateBox.APP/acme/pilot.git"_qs << true;
        // [::1] and [0:0::1] are one address written two ways, so hosts are compared as parsed
        // addresses and not as text.
        QTest::newRow("ipv6") << u"http://[::1]:8787/a.git"_qs << u"http://[0:0::1]:8787/b.git"_qs
                              << true;
        // A file URL has no host, and a URL without a host matches nothing, not even itself.
        QTest::newRow("no host") << u"file:///tmp/a.git"_qs << u"file:///tmp/a.git"_qs << false;
        QTest::newRow("empty") << remote << QString() << false;
        QTest::newRow("garbage") << remote << u"https://[::1/a"_qs << false;
    }

    void originsCompareSchemeHostAndPort()
    {
        QFETCH(QString, remote);
        QFETCH(QString, requested);
        QFETCH(bool, same);
        // Each row is checked in both argument orders, which makes every case also a test that
        // sameOrigin is symmetric.
        QCOMPARE(GitRemoteCallbacks::sameOrigin(requested, remote), same);
        QCOMPARE(GitRemoteCallbacks::sameOrigin(remote, requested), same);
    }
};

QTEST_GUILESS_MAIN(tst_GitRemoteCallbacks)
#include "tst_GitRemoteCallbacks.moc"
