// The open-URL handler passes on only the program's own scheme.
#include <QSignalSpy>
#include <QTest>

#include "core/service/DeepLinkCenter.h"

class tst_DeepLinkCenter : public QObject {
    Q_OBJECT
private slots:
    void openURLsPostsOnlyOwnScheme();
};

void tst_DeepLinkCenter::openURLsPostsOnlyOwnScheme()
{
    // The spy is connected before the call, so it records every deepLinkReceived emitted by the
    // singleton.
    QSignalSpy posted(&DeepLinkCenter::instance(), &DeepLinkCenter::deepLinkReceived);
    // A foreign scheme, https, a scheme that only starts with the own one, and an empty URL all
    // surround the one slatebox link.
    DeepLinkCenter::instance().openURLs({QUrl(u"other://auth?code=x"_qs),
                                         QUrl(u"slatebox://auth?code=x"_qs),
                                         QUrl(u"https://example.com/auth?code=x"_qs),
                                         QUrl(u"slatebox-dev://auth?code=y"_qs), QUrl()});
    QCOMPARE(posted.size(), 1);
    QCOMPARE(posted.at(0).at(0).toUrl(), QUrl(u"slatebox://auth?code=x"_qs));

    // Clearing drops the earlier emission, so the next count covers only an empty list, which must
    // post nothing.
    posted.clear();
    DeepLinkCenter::instance().openURLs({});
    QCOMPARE(posted.size(), 0);
}

QTEST_GUILESS_MAIN(tst_DeepLinkCenter)
#include "tst_DeepLinkCenter.moc"
