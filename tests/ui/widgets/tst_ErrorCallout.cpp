#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "ui/support/Screenshots.h"
#include "ui/widgets/ErrorCallout.h"

using namespace Qt::StringLiterals;

class tst_ErrorCallout : public QObject {
    Q_OBJECT

private slots:
    // As tall as a short message; a long one stops at the maximum and scrolls.
    void growsToItsMaximumThenScrolls()
    {
        ErrorCallout callout(96);
        callout.resize(240, 200);
        callout.setMessage(u"Render failed"_s);
        callout.show();
        QVERIFY(QTest::qWaitForWindowExposed(&callout));
        QTRY_VERIFY(callout.scrollArea()->height() < 40);

        callout.setMessage(u"The render worker gave up after three tries. "_s.repeated(12));
        QTRY_COMPARE(callout.scrollArea()->height(), 96);
        QTRY_VERIFY(callout.scrollArea()->verticalScrollBar()->maximum() > 0);
        Screenshots::save(&callout, u"error-callout"_s);
    }

    // The copy button puts the whole message on the clipboard and shows a checkmark a moment.
    void copiesTheWholeMessage()
    {
        ErrorCallout callout(96);
        const QString message = u"GPU out of memory while rendering sc01-sh01"_s.repeated(8);
        callout.setMessage(message);
        callout.show();
        QTest::mouseClick(callout.copyButton(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), message);
        QVERIFY(callout.isShowingCopied());
        QTest::qWait(ErrorCallout::CopiedMilliseconds / 2);
        QVERIFY(callout.isShowingCopied());
        QTRY_VERIFY_WITH_TIMEOUT(!callout.isShowingCopied(), ErrorCallout::CopiedMilliseconds);
    }
};

QTEST_MAIN(tst_ErrorCallout)
#include "tst_ErrorCallout.moc"
