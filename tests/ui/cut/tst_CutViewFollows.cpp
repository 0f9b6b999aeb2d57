// The cut view follows the project without the service: the manifest's edits reach the insert
// cards and the shipped badge, the video-model picker's choice reaches shots.yaml, and the
// playhead slider holds a cut of any length.
#include <limits>

#include <QComboBox>
#include <QSlider>
#include <QTest>

#include "MemoryCut.h"
#include "core/session/ProjectFiles.h"
#include "ui/cut/CutView.h"
#include "ui/cut/InsertCard.h"
#include "ui/cut/ShippedBadge.h"
#include "ui/support/Screenshots.h"

namespace {

// Shot a of the given length in scene s1, then an insert of another deliverable, then shot b of 3
// s in scene s2; the total is seconds + 3, for example 7 for outline(4).
QString outline(qint64 seconds)
{
    return u"scenes:\n"
           "  - id: s1\n"
           "    slugline: INT. PIER - NIGHT\n"
           "    shots:\n"
           "      - id: a\n"
           "        duration: "_qs +
           QString::number(seconds) +
           u"\n"
           "  - insert: deliverables/s1e02\n"
           "  - id: s2\n"
           "    shots:\n"
           "      - id: b\n"
           "        duration: 3\n"_qs;
}

} // namespace

// Each test builds its own in-memory session and CutView, so the tests share nothing.
class tst_CutViewFollows : public QObject {
    Q_OBJECT

private slots:
    void insertCardsFollowTheManifest();
    void theShippedBadgeFollowsTheAirDate();
    void thePickerWritesADefaultsBlock();
    void theSliderHoldsALongCut_data();
    void theSliderHoldsALongCut();
};

void tst_CutViewFollows::insertCardsFollowTheManifest()
{
    auto session = MemoryCut::session(outline(4));
    // A view on an in-memory session, using MemoryCut's deliverable and its nobody() account.
    CutView view(*session, MemoryCut::deliverable, MemoryCut::nobody());
    view.resize(900, 560);
    view.show();
    auto *card = view.findChild<InsertCard *>(u"cut-insert-card"_qs);
    QVERIFY(card);
    QCOMPARE(card->accessibleName(), u"Insert The Ferry"_qs);
    QCOMPARE(card->accessibleDescription(), u"Not shipped"_qs);

    // A shipped manifest with the title changed; the card follows both edits at once.
    QString manifest = MemoryCut::manifest({}, "    status: shipped\n");
    manifest.replace(u"title: The Ferry"_qs, u"title: The Night Ferry"_qs);
    session->updateContents(u"slatebox.yaml"_qs, manifest);
    QCOMPARE(card->accessibleName(), u"Insert The Night Ferry"_qs);
    QCOMPARE(card->accessibleDescription(), u"Shipped"_qs);
    Screenshots::save(&view, u"cut-view-insert-shipped"_qs);

    // Back to the default manifest, unshipped with the original title.
    session->updateContents(u"slatebox.yaml"_qs, MemoryCut::manifest());
    QCOMPARE(card->accessibleName(), u"Insert The Ferry"_qs);
    QCOMPARE(card->accessibleDescription(), u"Not shipped"_qs);
}

void tst_CutViewFollows::theShippedBadgeFollowsTheAirDate()
{
    auto session = MemoryCut::session(
        outline(4), MemoryCut::manifest("    status: shipped\n    air_date: 2026-01-09\n"));
    CutView view(*session, MemoryCut::deliverable, MemoryCut::nobody());
    view.resize(900, 560);
    view.show();
    auto *badge = view.findChild<ShippedBadge *>();
    QVERIFY(badge);
    QCOMPARE(badge->text(), u"Shipped · airs 2026-01-09"_qs);

    // The manifest is no file of the deliverable: it stays editable while the deliverable is
    // shipped.
    session->updateContents(u"slatebox.yaml"_qs,
                            MemoryCut::manifest("    status: shipped\n    air_date: 2026-02-14\n"));
    QTRY_COMPARE(view.findChild<ShippedBadge *>()->text(), u"Shipped · airs 2026-02-14"_qs);
    session->updateContents(u"slatebox.yaml"_qs, MemoryCut::manifest("    status: shipped\n"));
    QTRY_COMPARE(view.findChild<ShippedBadge *>()->text(), u"Shipped"_qs);
}

// An outline without a `defaults:` block gets one: the choice the picker shows is in the file.
void tst_CutViewFollows::thePickerWritesADefaultsBlock()
{
    auto session = MemoryCut::session(outline(4));
    CutView view(*session, MemoryCut::deliverable, MemoryCut::nobody());
    view.show();
    auto *picker = view.findChild<QComboBox *>(u"cut-video-model"_qs);
    QVERIFY(picker);
    // Whichever of the first two items is not current.
    const int other = picker->currentIndex() == 0 ? 1 : 0;
    const QString raw = picker->itemData(other).toString();
    picker->setCurrentIndex(other);
    // activated is sent only on user choice, so it is emitted by hand.
    emit picker->activated(other);

    const QString shots = session->files().index().value(MemoryCut::shotsPath).contents;
    // The defaults block is put in front, and the rest of the outline is kept unchanged.
    QCOMPARE(shots, u"defaults:\n  video_model: "_qs + raw + u"\n"_qs + outline(4));
    QVERIFY(session->files().dirtyPaths().contains(MemoryCut::shotsPath));
    QTRY_COMPARE(view.findChild<QComboBox *>(u"cut-video-model"_qs)->currentData().toString(), raw);
    // Only shots a and b are timeline entries; the insert is not one.
    QCOMPARE(view.timeline().entries().size(), 2);
}

void tst_CutViewFollows::theSliderHoldsALongCut_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::newRow("four seconds") << qint64(4);
    // Milliseconds of these overflow an int.
    QTest::newRow("a month") << qint64(2678400);
    QTest::newRow("far beyond") << qint64(4000000000);
}

void tst_CutViewFollows::theSliderHoldsALongCut()
{
    QFETCH(qint64, seconds);
    auto session = MemoryCut::session(outline(seconds));
    CutView view(*session, MemoryCut::deliverable, MemoryCut::nobody());
    view.show();
    auto *slider = view.findChild<QSlider *>(u"cut-playhead"_qs);
    QVERIFY(slider);
    const double total = view.timeline().total();
    // With outline(4), 4 + 3 = 7.
    QCOMPARE(total, double(seconds + 3));
    QCOMPARE(slider->minimum(), 0);
    QVERIFY(slider->maximum() > 0);

    // The end of the cut is the end of the slider, and the middle is the middle.
    view.clock().setPlayhead(total);
    // Selecting b moves the playhead to b's start, which is at `seconds`, so the slider should sit
    // at maximum · seconds / total, within 1 step.
    view.selectShot(u"b"_qs);
    QVERIFY(qAbs(slider->value() - qRound64(double(slider->maximum()) * seconds / total)) <= 1);
    slider->setValue(slider->maximum());
    // The playhead may be off by one slider step, total / maximum seconds, plus a little rounding
    // slack.
    QVERIFY(qAbs(view.clock().playhead() - total) <= total / slider->maximum() + 1e-9);
    slider->setValue(slider->maximum() / 2);
    QVERIFY(qAbs(view.clock().playhead() - total / 2) <= total / slider->maximum() + 1e-9);
}

QTEST_MAIN(tst_CutViewFollows)
#include "tst_CutViewFollows.moc"
