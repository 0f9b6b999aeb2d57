// Render takes from lookup to a playable video, the media links, the cut-graph dry run and its
// prices, shipped releases, and what survives a restart.
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrlQuery>
#include <QtTest>

#include "TestHttp.h"
#include "support/ServerProcess.h"

namespace {

// Both users are registered with --user in initTestCase; alice owns the harbour project and bob is
// the outsider whose requests must find nothing of hers.
const QString aliceToken = u"alice-token-1"_qs;
const QString bobToken = u"bob-token-1"_qs;

// Three shots of 4 s, 2 s and no duration (billed as one second).
const QString outline = uR"(# The kitchen
defaults:
  video_model: minimax-h3
scenes:
  - id: s1
    slugline: INT. KITCHEN - NIGHT
    shots:
      - id: s1-01
        duration: 4
        intent: Establish the kitchen
        cast:
          - ref: characters/ada
            state: tired
      - id: s1-02
        duration: 2
        intent: Ada listens
  - insert: deliverables/ep2
  - id: s2
    shots:
      - id: s2-01
        intent: No duration given
)"_qs;

// The shared outline with every occurrence of before replaced, since QString::replace changes all
// matches; replaced("s2-01", "dock-01"), for instance, renames that shot's id throughout.
QString replaced(const QString &before, const QString &after)
{
    QString text = outline;
    text.replace(before, after);
    return text;
}

// A render request for one shot of alice's project; the default slug is harbour, created in
// initTestCase, and the appearance text is one the render tests later look for in the prompt.
QJsonObject renderBody(const QString &shotId, const QString &shots = outline,
                       const QString &slug = u"harbour"_qs)
{
    return {{u"org"_qs, u"alice"_qs},
            {u"slug"_qs, slug},
            {u"deliverable"_qs, u"feature"_qs},
            {u"shots"_qs, shots},
            {u"shotId"_qs, shotId},
            {u"appearance"_qs, QJsonObject{{u"characters/ada"_qs, u"Grey coat, red scarf."_qs}}},
            {u"voice"_qs, QJsonObject()},
            {u"location"_qs, QJsonObject()},
            {u"manifest"_qs, u"title: Harbour\n"_qs}};
}

// A ship of harbour's feature deliverable; the commit is forty 'a' characters, a full-length
// lowercase hex id.
QJsonObject shipBody()
{
    return {{u"org"_qs, u"alice"_qs},
            {u"slug"_qs, u"harbour"_qs},
            {u"deliverable"_qs, u"feature"_qs},
            {u"commit"_qs, QString(40, u'a')},
            {u"tag"_qs, u"ship/feature"_qs}};
}

// Lock text with one entry under pins for each given input hash, each carrying the same cas line;
// an empty list leaves just the version and an empty pins key.
QString lockPinning(const QStringList &hashes)
{
    QString lock = u"version: 1\npins:\n"_qs;
    for (const QString &hash : hashes)
        lock += u"  \""_qs + hash + u"\":\n    cas: \"sha256:"_qs + QString(64, u'0') + u"\"\n"_qs;
    return lock;
}

// A plain GET with no Authorization header, as a player would make it on a media link; Range is
// sent only when given.
TestHttp::Reply download(const QString &url, const QByteArray &range = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    if (!range.isEmpty())
        request.setRawHeader("Range", range);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The timer bounds the wait at 30 s; if it fires first the reply is still unfinished and its
    // status reads as 0.
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    // Skips the loop when the reply has already finished, since its finished signal would then not
    // come again.
    if (!reply->isFinished())
        loop.exec();
    TestHttp::Reply result;
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.headers = reply->rawHeaderPairs();
    return result;
}

// Polls the take until it has left "rendering"; the last answer otherwise.
QJsonObject waitForTake(const TestHttp &http, const QString &id, int deadlineMs = 30000)
{
    // At 100 ms between polls the default 30 s deadline allows roughly 300 requests; the do-while
    // makes at least one even with a zero deadline, and a failed request yields an empty take
    // whose empty status also ends the loop.
    QElapsedTimer clock;
    clock.start();
    QJsonObject take;
    do {
        take = http.get(u"v1/renders/"_qs + id).json().value(u"take"_qs).toObject();
        if (take.value(u"status"_qs).toString() != u"rendering")
            break;
        QThread::msleep(100);
    } while (clock.elapsed() < deadlineMs);
    return take;
}

// Renders `shotId` in alice's project `slug` and waits until the take has left "rendering".
QJsonObject renderedTake(const TestHttp &http, const QString &shotId,
                         const QString &shots = outline, const QString &slug = u"harbour"_qs)
{
    const auto created = http.postJson(u"v1/renders"_qs, renderBody(shotId, shots, slug));
    return waitForTake(http,
                       created.json().value(u"take"_qs).toObject().value(u"id"_qs).toString());
}

QJsonObject newProject(const QString &slug)
{
    return {{u"org"_qs, u"alice"_qs},
            {u"slug"_qs, slug},
            {u"title"_qs, u"Harbour"_qs},
            {u"type"_qs, u"film"_qs}};
}

// Asks for the JSON form of the address, whose url field is the signed download link, instead of
// for the bytes themselves.
QUrl mediaLink(const TestHttp &http, const QString &cas)
{
    return QUrl(http.get(u"v1/cas/"_qs + cas + u"?json=1"_qs).json().value(u"url"_qs).toString());
}

// Writes the video to a temporary file because ffprobe takes a path, found on PATH, then reads
// codec, size and pixel format of the first video stream and the container duration as JSON; a
// failed write, a run over 30 s or a nonzero exit gives an empty object, so the comparisons that
// follow simply fail.
QJsonObject ffprobe(const QByteArray &video)
{
    QTemporaryDir folder;
    QFile file(folder.filePath(u"take.mp4"_qs));
    if (!file.open(QIODevice::WriteOnly) || file.write(video) != video.size())
        return {};
    file.close();
    QProcess probe;
    probe.start(u"ffprobe"_qs,
                {u"-v"_qs, u"error"_qs, u"-select_streams"_qs, u"v:0"_qs, u"-show_entries"_qs,
                 u"stream=codec_name,width,height,pix_fmt:format=duration"_qs, u"-of"_qs,
                 u"json"_qs, file.fileName()});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
}

} // namespace

// Most slots share one server started in initTestCase with alice, bob and one-second renders, and
// they run in declared order, so later slots see the takes and ships earlier ones made; slots
// needing other flags start a ServerProcess of their own.
class tst_ServerRenders : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void refusesWithoutValidToken_data();
    void refusesWithoutValidToken();

    void lookupRefusesBadRequests_data();
    void lookupRefusesBadRequests();
    void inputHashFollowsTheShotsOwnLines_data();
    void inputHashFollowsTheShotsOwnLines();

    void renderBecomesSucceededWithAPlayableVideo();
    void renderRefusesBadRequests_data();
    void renderRefusesBadRequests();
    void takesStayWithinTheOrganisation();
    void modelFollowsTheOutline();
    void failureRateFailsRenders();
    void mediaLinksAreCheckedAndSigned_data();
    void mediaLinksAreCheckedAndSigned();
    void mediaLinkIsValidForAnHour();
    void tamperedMediaLinkIsRefused_data();
    void tamperedMediaLinkIsRefused();
    void expiredMediaLinkIsRefused();
    void mediaStaysWithinVisibleProjects();

    void dryRunPricesWhatIsNotPinned_data();
    void dryRunPricesWhatIsNotPinned();
    void dryRunRefusesBadRequests_data();
    void dryRunRefusesBadRequests();

    void shipIsRecorded();
    void shipRefusesBadRequests_data();
    void shipRefusesBadRequests();

    void restartKeepsTakesMediaShipsAndFinishesRenders();

private:
    QString inputHash(const QString &shotId, const QString &shots = outline) const;

    ServerProcess m_server;
    // Alice's client, created only once the server has started because it needs the base URL.
    std::unique_ptr<TestHttp> m_http;
};

void tst_ServerRenders::initTestCase()
{
    // --render-seconds 1 keeps a take in rendering long enough to be seen there, yet well within
    // waitForTake's 30 s.
    QVERIFY2(m_server.start({u"--user"_qs, u"alice="_qs + aliceToken, u"--user"_qs,
                             u"bob="_qs + bobToken, u"--render-seconds"_qs, u"1"_qs}),
             qPrintable(m_server.errorString()));
    m_http = std::make_unique<TestHttp>(m_server.baseUrl());
    m_http->setToken(aliceToken);
    const auto created = m_http->postJson(u"v1/projects"_qs, {{u"org"_qs, u"alice"_qs},
                                                              {u"slug"_qs, u"harbour"_qs},
                                                              {u"title"_qs, u"Harbour"_qs},
                                                              {u"type"_qs, u"film"_qs}});
    QCOMPARE(created.status, 201);
}

// The hash that lookup reports for shotId in shots; a refused lookup has no inputHash field, so
// this then returns an empty string.
QString tst_ServerRenders::inputHash(const QString &shotId, const QString &shots) const
{
    return m_http->postJson(u"v1/renders/lookup"_qs, {{u"shots"_qs, shots}, {u"shotId"_qs, shotId}})
        .json()
        .value(u"inputHash"_qs)
        .toString();
}

void tst_ServerRenders::refusesWithoutValidToken_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    const QList<std::pair<QByteArray, QString>> endpoints{
        {"POST", u"v1/renders/lookup"_qs},
        {"POST", u"v1/renders"_qs},
        {"GET", u"v1/renders/r_1"_qs},
        {"GET", u"v1/cas/sha256:"_qs + QString(64, u'0') + u"?json=1"_qs},
        {"POST", u"v1/cutgraph/dry-run"_qs},
        {"POST", u"v1/ships"_qs},
        {"GET", u"v1/ships?org=alice&slug=harbour"_qs}};
    for (const auto &[method, path] : endpoints) {
        // Row names drop the query, so the ships list row reads GET v1/ships.
        QTest::addRow("%s %s", method.constData(), qPrintable(path.section(u'?', 0, 0)))
            << method << path;
    }
}

void tst_ServerRenders::refusesWithoutValidToken()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    // Both no token at all and a token no user holds must get 401.
    for (const QString &token : {QString(), u"nobody-token-1"_qs}) {
        TestHttp http(m_server.baseUrl());
        http.setToken(token);
        // Every POST sends the same render body whatever the endpoint, so the 401 has to come
        // before the body is looked at.
        const auto reply =
            method == "GET" ? http.get(path) : http.postJson(path, renderBody(u"s1-01"_qs));
        QCOMPARE(reply.status, 401);
        QVERIFY(!reply.error().isEmpty());
    }
}

void tst_ServerRenders::lookupRefusesBadRequests_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    const auto json = [](const QJsonObject &object) { return QJsonDocument(object).toJson(); };
    // Bodies are serialised here and sent raw with post, which lets this first row carry bytes
    // that are not JSON at all.
    QTest::newRow("not json") << QByteArray("shots") << 400;
    QTest::newRow("no shots") << json({{u"shotId"_qs, u"s1-01"_qs}}) << 400;
    QTest::newRow("shots not text") << json({{u"shots"_qs, 3}, {u"shotId"_qs, u"s1-01"_qs}}) << 400;
    QTest::newRow("no shot id") << json({{u"shots"_qs, outline}}) << 400;
    QTest::newRow("empty shot id") << json({{u"shots"_qs, outline}, {u"shotId"_qs, u""_qs}}) << 400;
    // An outline that is readable but lacks the shot gets 404, unlike the malformed requests
    // above; a scene id and an empty outline are answered the same way.
    QTest::newRow("unknown shot") << json({{u"shots"_qs, outline}, {u"shotId"_qs, u"s9-01"_qs}})
                                  << 404;
    QTest::newRow("scene id") << json({{u"shots"_qs, outline}, {u"shotId"_qs, u"s1"_qs}}) << 404;
    QTest::newRow("empty outline")
        << json({{u"shots"_qs, u""_qs}, {u"shotId"_qs, u"s1-01"_qs}}) << 404;
}

void tst_ServerRenders::lookupRefusesBadRequests()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const auto reply = m_http->post(u"v1/renders/lookup"_qs, body);
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.error().isEmpty());
}

void tst_ServerRenders::inputHashFollowsTheShotsOwnLines_data()
{
    QTest::addColumn<QString>("edited");
    QTest::addColumn<bool>("same");
    // Edits that leave s1-01's own lines and its resolved model alone must keep its hash, even
    // when a neighbouring shot or the scene's slugline changes; edits to the shot's intent, cast
    // state, duration or model must change it.
    QTest::newRow("unchanged") << outline << true;
    QTest::newRow("comment inside the shot")
        << replaced(u"        duration: 4\n"_qs, u"        duration: 4\n        # keep\n\n"_qs)
        << true;
    QTest::newRow("trailing spaces")
        << replaced(u"intent: Establish the kitchen"_qs, u"intent: Establish the kitchen   "_qs)
        << true;
    QTest::newRow("other shot changed") << replaced(u"Ada listens"_qs, u"Ada hums"_qs) << true;
    QTest::newRow("slugline changed")
        << replaced(u"INT. KITCHEN - NIGHT"_qs, u"INT. KITCHEN - DAY"_qs) << true;
    // Dropping the defaults block gives the same hash, so a shot with no video_model is treated as
    // using minimax-h3.
    QTest::newRow("no defaults means the same model")
        << replaced(u"defaults:\n  video_model: minimax-h3\n"_qs, QString()) << true;
    QTest::newRow("own intent changed")
        << replaced(u"Establish the kitchen"_qs, u"Establish the pantry"_qs) << false;
    QTest::newRow("own cast state changed") << replaced(u"tired"_qs, u"alert"_qs) << false;
    QTest::newRow("own duration changed")
        << replaced(u"duration: 4"_qs, u"duration: 5"_qs) << false;
    QTest::newRow("video model changed") << replaced(u"minimax-h3"_qs, u"seedance-2.5"_qs) << false;
}

void tst_ServerRenders::inputHashFollowsTheShotsOwnLines()
{
    QFETCH(QString, edited);
    QFETCH(bool, same);
    const QString before = inputHash(u"s1-01"_qs);
    // A 64-character lowercase hex digest; the check on s1-02 below makes sure the hash is not the
    // same for every shot.
    QCOMPARE(before.size(), 64);
    QVERIFY(QRegularExpression(u"^[0-9a-f]{64}$"_qs).match(before).hasMatch());
    QCOMPARE(inputHash(u"s1-01"_qs, edited) == before, same);
    QVERIFY(inputHash(u"s1-02"_qs) != before);
}

void tst_ServerRenders::renderBecomesSucceededWithAPlayableVideo()
{
    const auto created = m_http->postJson(u"v1/renders"_qs, renderBody(u"s1-01"_qs));
    // 202: the take is accepted and still rendering when returned, and outputCas appears only once
    // it has finished.
    QCOMPARE(created.status, 202);
    const QJsonObject take = created.json().value(u"take"_qs).toObject();
    const QString id = take.value(u"id"_qs).toString();
    QVERIFY(!id.isEmpty());
    QCOMPARE(take.value(u"status"_qs).toString(), u"rendering"_qs);
    QCOMPARE(take.value(u"shotId"_qs).toString(), u"s1-01"_qs);
    QCOMPARE(take.value(u"inputHash"_qs).toString(), inputHash(u"s1-01"_qs));
    QCOMPARE(take.value(u"model"_qs).toString(), u"fal/minimax/h3"_qs);
    QCOMPARE(take.value(u"resolution"_qs).toString(), u"720p"_qs);
    QVERIFY(take.value(u"prompt"_qs).toString().contains(u"Establish the kitchen"_qs));
    QVERIFY(take.value(u"prompt"_qs).toString().contains(u"Grey coat, red scarf."_qs));
    QVERIFY(take.value(u"seed"_qs).isDouble());
    QVERIFY(QDateTime::fromString(take.value(u"createdAt"_qs).toString(), Qt::ISODate).isValid());
    QVERIFY(!take.contains(u"outputCas"_qs));

    const QJsonObject done = waitForTake(*m_http, id);
    QCOMPARE(done.value(u"status"_qs).toString(), u"succeeded"_qs);
    QCOMPARE(done.value(u"billedUsd"_qs).toDouble(), 0.2); // 4 s at $0.05
    const QString cas = done.value(u"outputCas"_qs).toString();
    QVERIFY2(QRegularExpression(u"^sha256:[0-9a-f]{64}$"_qs).match(cas).hasMatch(),
             qPrintable(cas));
    // These fields are fixed when the take is created and must read the same once it has finished.
    for (const QString &key :
         {u"id"_qs, u"inputHash"_qs, u"prompt"_qs, u"seed"_qs, u"createdAt"_qs, u"model"_qs})
        QCOMPARE(done.value(key), take.value(key));

    // A second take of the same shot is listed first.
    const auto second = m_http->postJson(u"v1/renders"_qs, renderBody(u"s1-01"_qs));
    QCOMPARE(second.status, 202);
    const auto lookup = m_http->postJson(u"v1/renders/lookup"_qs,
                                         {{u"shots"_qs, outline}, {u"shotId"_qs, u"s1-01"_qs}});
    QCOMPARE(lookup.status, 200);
    const QJsonArray takes = lookup.json().value(u"takes"_qs).toArray();
    // Exactly two, since no earlier slot renders s1-01 on this server; the earlier token test's
    // renders are all refused.
    QCOMPARE(takes.size(), 2);
    QCOMPARE(takes.at(0).toObject().value(u"id"_qs),
             second.json().value(u"take"_qs).toObject().value(u"id"_qs));
    QCOMPARE(takes.at(1).toObject().value(u"id"_qs).toString(), id);
    // Takes belong to their inputs: the edited shot has none yet.
    const auto edited = m_http->postJson(
        u"v1/renders/lookup"_qs,
        {{u"shots"_qs, replaced(u"tired"_qs, u"alert"_qs)}, {u"shotId"_qs, u"s1-01"_qs}});
    QCOMPARE(edited.json().value(u"takes"_qs).toArray().size(), 0);

    // The download link works without any authorization and yields the stored video.
    const auto link = m_http->get(u"v1/cas/"_qs + cas + u"?json=1"_qs);
    QCOMPARE(link.status, 200);
    const QString url = link.json().value(u"url"_qs).toString();
    QVERIFY(url.startsWith(m_server.baseUrl().toString()));
    const auto video = download(url);
    QCOMPARE(video.status, 200);
    QCOMPARE(video.header("Content-Type"), QByteArray("video/mp4"));
    // The address is sha256: plus the hex digest of the downloaded bytes, so the link served
    // exactly the stored content.
    QCOMPARE(u"sha256:"_qs +
                 QString::fromLatin1(
                     QCryptographicHash::hash(video.body, QCryptographicHash::Sha256).toHex()),
             cas);
    // Without ?json=1 the same path returns the bytes themselves to an authorised client.
    QCOMPARE(m_http->get(u"v1/cas/"_qs + cas).body, video.body);
    // Players seek with range requests.
    const auto part = download(url, "bytes=0-99");
    // 206 Partial Content with the first 100 bytes, as bytes=0-99 is inclusive at both ends.
    QCOMPARE(part.status, 206);
    QCOMPARE(part.body, video.body.left(100));

    const QJsonObject probe = ffprobe(video.body);
    const QJsonObject stream = probe.value(u"streams"_qs).toArray().at(0).toObject();
    QCOMPARE(stream.value(u"codec_name"_qs).toString(), u"h264"_qs);
    QCOMPARE(stream.value(u"width"_qs).toInt(), 1280);
    QCOMPARE(stream.value(u"height"_qs).toInt(), 720);
    QCOMPARE(stream.value(u"pix_fmt"_qs).toString(), u"yuv420p"_qs);
    const double seconds =
        probe.value(u"format"_qs).toObject().value(u"duration"_qs).toString().toDouble();
    // The window is 3 s ± 0.5, independent of the 4 s the shot asks for.
    QVERIFY2(seconds >= 2.5 && seconds <= 3.5, qPrintable(QString::number(seconds)));
}

void tst_ServerRenders::renderRefusesBadRequests_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("status");
    // Starts from a valid body and either drops key, when given QJsonValue::Undefined, or sets it
    // to value, so each row differs from a good request in one field.
    const auto with = [](const QString &key, const QJsonValue &value) {
        QJsonObject body = renderBody(u"s1-01"_qs);
        if (value.isUndefined())
            body.remove(key);
        else
            body.insert(key, value);
        return body;
    };
    for (const QString &key : {u"org"_qs, u"slug"_qs, u"deliverable"_qs, u"shots"_qs, u"shotId"_qs})
        QTest::addRow("no %s", qPrintable(key))
            << with(key, QJsonValue::Undefined) << aliceToken << 400;
    // A deliverable that climbs out with .. is refused as malformed with 400, while a slug doing
    // the same below is only not found, 404.
    QTest::newRow("deliverable path")
        << with(u"deliverable"_qs, u"../feature"_qs) << aliceToken << 400;
    QTest::newRow("lock not text") << with(u"lock"_qs, 1) << aliceToken << 400;
    QTest::newRow("manifest not text") << with(u"manifest"_qs, QJsonArray()) << aliceToken << 400;
    QTest::newRow("appearance not object")
        << with(u"appearance"_qs, u"coat"_qs) << aliceToken << 400;
    QTest::newRow("voice value not text")
        << with(u"voice"_qs, QJsonObject{{u"characters/ada"_qs, 2}}) << aliceToken << 400;
    QTest::newRow("unknown project") << with(u"slug"_qs, u"nowhere"_qs) << aliceToken << 404;
    QTest::newRow("project path") << with(u"slug"_qs, u"../../x"_qs) << aliceToken << 404;
    // Bob's valid token on alice's project gets the same 404 as an unknown project, so the answer
    // does not reveal that the project exists.
    QTest::newRow("someone else's project") << renderBody(u"s1-01"_qs) << bobToken << 404;
    QTest::newRow("unknown shot") << with(u"shotId"_qs, u"s7-01"_qs) << aliceToken << 404;
}

void tst_ServerRenders::renderRefusesBadRequests()
{
    QFETCH(QJsonObject, body);
    QFETCH(QString, token);
    QFETCH(int, status);
    TestHttp http(m_server.baseUrl());
    http.setToken(token);
    const auto reply = http.postJson(u"v1/renders"_qs, body);
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.error().isEmpty());
}

void tst_ServerRenders::takesStayWithinTheOrganisation()
{
    const auto created = m_http->postJson(u"v1/renders"_qs, renderBody(u"s1-02"_qs));
    QCOMPARE(created.status, 202);
    // Alice's take of s1-02; bob must not read it by id, and his lookup with the very same outline
    // must list nothing, since takes are kept per organisation.
    const QString id = created.json().value(u"take"_qs).toObject().value(u"id"_qs).toString();
    TestHttp bob(m_server.baseUrl());
    bob.setToken(bobToken);
    const auto read = bob.get(u"v1/renders/"_qs + id);
    QCOMPARE(read.status, 404);
    QVERIFY(!read.error().isEmpty());
    const auto lookup = bob.postJson(u"v1/renders/lookup"_qs,
                                     {{u"shots"_qs, outline}, {u"shotId"_qs, u"s1-02"_qs}});
    QCOMPARE(lookup.status, 200);
    QCOMPARE(lookup.json().value(u"takes"_qs).toArray().size(), 0);
    // An id no take has is also 404 for the owner, the same answer bob got for a real one.
    QCOMPARE(m_http->get(u"v1/renders/r_unknown"_qs).status, 404);
}

void tst_ServerRenders::modelFollowsTheOutline()
{
    // The seedance model resolves to fal/bytedance/seedance-2.5 and is billed at its own rate.
    const QString seedance = replaced(u"minimax-h3"_qs, u"seedance-2.5"_qs);
    const auto created = m_http->postJson(u"v1/renders"_qs, renderBody(u"s1-02"_qs, seedance));
    QCOMPARE(created.status, 202);
    const QJsonObject take = created.json().value(u"take"_qs).toObject();
    QCOMPARE(take.value(u"model"_qs).toString(), u"fal/bytedance/seedance-2.5"_qs);
    const QJsonObject done = waitForTake(*m_http, take.value(u"id"_qs).toString());
    QCOMPARE(done.value(u"status"_qs).toString(), u"succeeded"_qs);
    QCOMPARE(done.value(u"billedUsd"_qs).toDouble(), 0.16); // 2 s at $0.08
}

void tst_ServerRenders::failureRateFailsRenders()
{
    // A separate server with instant renders and a failure rate of 1, so the render fails; it has
    // no harbour project until one is created below.
    ServerProcess failing;
    QVERIFY2(failing.start({u"--user"_qs, u"alice="_qs + aliceToken, u"--render-seconds"_qs,
                            u"0"_qs, u"--render-failure-rate"_qs, u"1"_qs}),
             qPrintable(failing.errorString()));
    TestHttp http(failing.baseUrl());
    http.setToken(aliceToken);
    QCOMPARE(http.postJson(u"v1/projects"_qs, {{u"org"_qs, u"alice"_qs},
                                               {u"slug"_qs, u"harbour"_qs},
                                               {u"title"_qs, u"Harbour"_qs},
                                               {u"type"_qs, u"film"_qs}})
                 .status,
             201);
    const auto created = http.postJson(u"v1/renders"_qs, renderBody(u"s1-01"_qs));
    QCOMPARE(created.status, 202);
    const QJsonObject done =
        waitForTake(http, created.json().value(u"take"_qs).toObject().value(u"id"_qs).toString());
    QCOMPARE(done.value(u"status"_qs).toString(), u"failed"_qs);
    QVERIFY(!done.value(u"error"_qs).toString().isEmpty());
    // A failed take carries an error text and no output address.
    QVERIFY(!done.contains(u"outputCas"_qs));
}

void tst_ServerRenders::mediaLinksAreCheckedAndSigned_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<int>("status");
    const QString zeros(64, u'0');
    // Addresses must be sha256: with 64 lowercase hex digits, so other schemes, upper-case digits
    // and .. are 400, while the percent-encoded traversal gets 404 and not the database file.
    QTest::newRow("not an address") << u"v1/cas/md5:abc?json=1"_qs << true << 400;
    QTest::newRow("upper-case digest")
        << u"v1/cas/sha256:"_qs + QString(64, u'A') + u"?json=1"_qs << true << 400;
    QTest::newRow("dots") << u"v1/cas/sha256:..?json=1"_qs << true << 400;
    QTest::newRow("traversal") << u"v1/cas/..%2F..%2Fslatebox.db?json=1"_qs << true << 404;
    QTest::newRow("unknown address") << u"v1/cas/sha256:"_qs + zeros + u"?json=1"_qs << true << 404;
    // Media downloads carry no token in these rows: a missing or wrong sig is 403 whatever the
    // address.
    QTest::newRow("download without signature")
        << u"v1/media/"_qs + zeros + u".mp4"_qs << false << 403;
    QTest::newRow("download with a wrong signature")
        << u"v1/media/"_qs + zeros + u".mp4?sig=00"_qs << false << 403;
}

void tst_ServerRenders::mediaLinksAreCheckedAndSigned()
{
    QFETCH(QString, path);
    QFETCH(bool, withToken);
    QFETCH(int, status);
    TestHttp http(m_server.baseUrl());
    if (withToken)
        http.setToken(aliceToken);
    const auto reply = http.get(path);
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.error().isEmpty());
}

void tst_ServerRenders::mediaLinkIsValidForAnHour()
{
    const QString cas = renderedTake(*m_http, u"s1-02"_qs).value(u"outputCas"_qs).toString();
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const QUrl link = mediaLink(*m_http, cas);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    const qint64 expires = QUrlQuery(link).queryItemValue(u"exp"_qs).toLongLong();
    // Reading the clock before and after the request brackets the server's own now, so exp must
    // lie 3600 s after some second in that span.
    QVERIFY2(expires >= before + 3600 && expires <= after + 3600, qPrintable(link.toString()));
    QCOMPARE(download(link.toString()).status, 200);
}

void tst_ServerRenders::tamperedMediaLinkIsRefused_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("change"); // "flip" its last digit, "later" by a day, or "drop" it
    QTest::newRow("signature changed") << u"sig"_qs << u"flip"_qs;
    QTest::newRow("signature missing") << u"sig"_qs << u"drop"_qs;
    QTest::newRow("expiry moved later") << u"exp"_qs << u"later"_qs;
    QTest::newRow("expiry missing") << u"exp"_qs << u"drop"_qs;
}

void tst_ServerRenders::tamperedMediaLinkIsRefused()
{
    QFETCH(QString, item);
    QFETCH(QString, change);
    const QString cas = renderedTake(*m_http, u"s1-02"_qs).value(u"outputCas"_qs).toString();
    QUrl link = mediaLink(*m_http, cas);
    QUrlQuery query(link);
    const QString value = query.queryItemValue(item);
    // Each item to be changed must be in the link to begin with, or the row would test nothing.
    QVERIFY2(!value.isEmpty(), qPrintable(link.toString()));
    query.removeQueryItem(item);
    // flip swaps a last 0 for 1 and any other last digit for 0, so ...7f becomes ...70 and ...70
    // becomes ...71; later adds 86400 s; drop adds nothing back.
    if (change == u"flip")
        query.addQueryItem(item, value.chopped(1) + (value.endsWith(u'0') ? u'1' : u'0'));
    else if (change == u"later")
        query.addQueryItem(item, QString::number(value.toLongLong() + 86400));
    link.setQuery(query);
    const auto reply = download(link.toString());
    // Any of the four changes must turn a link that otherwise works into 403.
    QCOMPARE(reply.status, 403);
    QVERIFY(!reply.error().isEmpty());
}

void tst_ServerRenders::expiredMediaLinkIsRefused()
{
    ServerProcess server;
    // --media-link-seconds 0 makes every link expire the moment it is issued.
    QVERIFY2(server.start({u"--user"_qs, u"alice="_qs + aliceToken, u"--render-seconds"_qs, u"0"_qs,
                           u"--media-link-seconds"_qs, u"0"_qs}),
             qPrintable(server.errorString()));
    TestHttp http(server.baseUrl());
    http.setToken(aliceToken);
    QCOMPARE(http.postJson(u"v1/projects"_qs, newProject(u"harbour"_qs)).status, 201);
    const QJsonObject take = renderedTake(http, u"s1-01"_qs);
    QCOMPARE(take.value(u"status"_qs).toString(), u"succeeded"_qs);

    // Both the link asked for through v1/cas and the take's own outputUrl are refused with the
    // expiry message.
    for (const QString &link : {mediaLink(http, take.value(u"outputCas"_qs).toString()).toString(),
                                take.value(u"outputUrl"_qs).toString()}) {
        const auto reply = download(link);
        QCOMPARE(reply.status, 403);
        QCOMPARE(reply.error(), u"this download link has expired"_qs);
    }
}

void tst_ServerRenders::mediaStaysWithinVisibleProjects()
{
    const QJsonObject take = renderedTake(*m_http, u"s2-01"_qs);
    const QString cas = take.value(u"outputCas"_qs).toString();
    QVERIFY(!cas.isEmpty());
    TestHttp bob(m_server.baseUrl());
    bob.setToken(bobToken);
    // Both the JSON link and the raw bytes; bob gets the same 404 and wording as for an address
    // nothing is stored at.
    for (const QString &path :
         QStringList{u"v1/cas/"_qs + cas + u"?json=1"_qs, u"v1/cas/"_qs + cas}) {
        QCOMPARE(m_http->get(path).status, 200);
        const auto refused = bob.get(path);
        QCOMPARE(refused.status, 404);
        QCOMPARE(refused.error(), u"no media stored at "_qs + cas);
    }

    // Once its project is deleted, nobody sees a take or its media any more.
    QCOMPARE(m_http->postJson(u"v1/projects"_qs, newProject(u"dock"_qs)).status, 201);
    // Renames the shot everywhere in the outline so the dock project gets a shot of its own.
    const QString dockShots = replaced(u"s2-01"_qs, u"dock-01"_qs);
    const QJsonObject docked = renderedTake(*m_http, u"dock-01"_qs, dockShots, u"dock"_qs);
    const QString dockCas = docked.value(u"outputCas"_qs).toString();
    // The dock media has to differ from harbour's, or harbour's take would keep the address
    // visible and the 404 after the delete would not follow.
    QVERIFY(!dockCas.isEmpty() && dockCas != cas);
    QCOMPARE(m_http->del(u"v1/projects/alice/dock"_qs).status, 200);
    // After the delete the take, its media link and any lookup of its inputs all find nothing.
    QCOMPARE(m_http->get(u"v1/renders/"_qs + docked.value(u"id"_qs).toString()).status, 404);
    QCOMPARE(m_http->get(u"v1/cas/"_qs + dockCas + u"?json=1"_qs).status, 404);
    const auto lookup = m_http->postJson(u"v1/renders/lookup"_qs,
                                         {{u"shots"_qs, dockShots}, {u"shotId"_qs, u"dock-01"_qs}});
    QCOMPARE(lookup.json().value(u"takes"_qs).toArray().size(), 0);
}

void tst_ServerRenders::dryRunPricesWhatIsNotPinned_data()
{
    QTest::addColumn<QString>("shots");
    QTest::addColumn<QStringList>("pinned"); // shots whose current hash the lock pins
    QTest::addColumn<QString>("lock");       // used when nothing is pinned
    QTest::addColumn<int>("nodeCount");
    QTest::addColumn<QStringList>("dirty");
    QTest::addColumn<double>("cost");
    const QStringList all{u"s1-01"_qs, u"s1-02"_qs, u"s2-01"_qs};
    // With 4 s, 2 s and a billed 1 s at $0.05, nothing pinned costs 0.20 + 0.10 + 0.05 = 0.35, and
    // pinning s1-01 leaves 0.10 + 0.05 = 0.15; a lock that is empty or does not parse pins
    // nothing.
    QTest::newRow("no lock") << outline << QStringList() << QString() << 3 << all << 0.35;
    QTest::newRow("empty lock") << outline << QStringList() << u"version: 1\npins: {}\n"_qs << 3
                                << all << 0.35;
    QTest::newRow("not a lock") << outline << QStringList() << u"pins: [1, 2"_qs << 3 << all
                                << 0.35;
    QTest::newRow("one pinned") << outline << QStringList{u"s1-01"_qs} << QString() << 3
                                << QStringList{u"s1-02"_qs, u"s2-01"_qs} << 0.15;
    QTest::newRow("all pinned") << outline << all << QString() << 3 << QStringList() << 0.0;
    // At $0.08 with s2-01 pinned, s1-01 and s1-02 cost 0.32 + 0.16 = 0.48.
    QTest::newRow("seedance prices")
        << replaced(u"minimax-h3"_qs, u"seedance-2.5"_qs) << QStringList{u"s2-01"_qs} << QString()
        << 3 << QStringList{u"s1-01"_qs, u"s1-02"_qs} << 0.48;
    // An empty outline has no nodes and costs nothing, yet is still answered with 200.
    QTest::newRow("empty outline")
        << QString() << QStringList() << QString() << 0 << QStringList() << 0.0;
}

void tst_ServerRenders::dryRunPricesWhatIsNotPinned()
{
    QFETCH(QString, shots);
    QFETCH(QStringList, pinned);
    QFETCH(QString, lock);
    QFETCH(int, nodeCount);
    QFETCH(QStringList, dirty);
    QFETCH(double, cost);
    QJsonObject body{{u"shots"_qs, shots}};
    // The pins are built at run time from the hashes lookup gives for this very outline, and they
    // replace the lock column.
    if (!pinned.isEmpty()) {
        QStringList hashes;
        for (const QString &shot : pinned)
            hashes << inputHash(shot, shots);
        lock = lockPinning(hashes);
    }
    // isNull rather than isEmpty: only a null string leaves lock out of the body.
    if (!lock.isNull())
        body.insert(u"lock"_qs, lock);
    const auto reply = m_http->postJson(u"v1/cutgraph/dry-run"_qs, body);
    QCOMPARE(reply.status, 200);
    const QJsonObject gate = reply.json();
    QCOMPARE(gate.value(u"nodeCount"_qs).toInt(), nodeCount);
    QCOMPARE(gate.value(u"resolution"_qs).toString(), u"720p"_qs);
    // The ids are compared as an ordered list, so they must come back in outline order.
    QCOMPARE(gate.value(u"dirtyNodeIds"_qs).toVariant().toStringList(), dirty);
    QCOMPARE(gate.value(u"dirtyCount"_qs).toInt(), dirty.size());
    // QCOMPARE on doubles compares fuzzily, so sums such as 0.10 + 0.05 need not come out exact.
    QCOMPARE(gate.value(u"estimatedCostUsd"_qs).toDouble(), cost);
}

void tst_ServerRenders::dryRunRefusesBadRequests_data()
{
    QTest::addColumn<QJsonObject>("body");
    // A lock without shots is still refused.
    QTest::newRow("no shots") << QJsonObject{{u"lock"_qs, u""_qs}};
    QTest::newRow("shots not text") << QJsonObject{{u"shots"_qs, QJsonArray()}};
    QTest::newRow("lock not text") << QJsonObject{{u"shots"_qs, outline}, {u"lock"_qs, 7}};
}

void tst_ServerRenders::dryRunRefusesBadRequests()
{
    QFETCH(QJsonObject, body);
    const auto reply = m_http->postJson(u"v1/cutgraph/dry-run"_qs, body);
    QCOMPARE(reply.status, 400);
    QVERIFY(!reply.error().isEmpty());
}

void tst_ServerRenders::shipIsRecorded()
{
    const auto bare = m_http->postJson(u"v1/ships"_qs, shipBody());
    QCOMPARE(bare.status, 201);
    const QJsonObject first = bare.json().value(u"ship"_qs).toObject();
    // QJsonObject keeps its keys sorted, so this is the whole key set in alphabetical order: a
    // ship posted without airDate, shots or lock has no such fields.
    QCOMPARE(first.keys(),
             (QStringList{u"commit"_qs, u"createdAt"_qs, u"deliverable"_qs, u"id"_qs, u"tag"_qs}));
    QCOMPARE(first.value(u"commit"_qs).toString(), QString(40, u'a'));
    QCOMPARE(first.value(u"tag"_qs).toString(), u"ship/feature"_qs);

    QJsonObject body = shipBody();
    body.insert(u"tag"_qs, u"ship/feature.2"_qs);
    body.insert(u"airDate"_qs, u"2025-03-14"_qs);
    body.insert(u"shots"_qs, outline);
    // A lock with no pins, the outline and an air date are all accepted alongside the required
    // fields.
    body.insert(u"lock"_qs, lockPinning({}));
    const auto full = m_http->postJson(u"v1/ships"_qs, body);
    QCOMPARE(full.status, 201);
    const QJsonObject second = full.json().value(u"ship"_qs).toObject();
    QCOMPARE(second.value(u"airDate"_qs).toString(), u"2025-03-14"_qs);
    QVERIFY(second.value(u"id"_qs) != first.value(u"id"_qs));

    const auto list = m_http->get(u"v1/ships?org=alice&slug=harbour"_qs);
    QCOMPARE(list.status, 200);
    const QJsonArray ships = list.json().value(u"ships"_qs).toArray();
    // Exactly two, since no earlier slot records a ship for harbour, listed newest first.
    QCOMPARE(ships.size(), 2);
    QCOMPARE(ships.at(0).toObject(), second);
    QCOMPARE(ships.at(1).toObject(), first);
}

void tst_ServerRenders::shipRefusesBadRequests_data()
{
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("status");
    const auto with = [](const QString &key, const QJsonValue &value) {
        QJsonObject body = shipBody();
        if (value.isUndefined())
            body.remove(key);
        else
            body.insert(key, value);
        return body;
    };
    for (const QString &key : {u"org"_qs, u"slug"_qs, u"deliverable"_qs, u"commit"_qs, u"tag"_qs})
        QTest::addRow("no %s", qPrintable(key))
            << with(key, QJsonValue::Undefined) << aliceToken << 400;
    // commit must be hex digits; HEAD~1 is not, and airDate must be a real calendar date.
    QTest::newRow("commit not hex") << with(u"commit"_qs, u"HEAD~1"_qs) << aliceToken << 400;
    QTest::newRow("air date month 13")
        << with(u"airDate"_qs, u"2025-13-01"_qs) << aliceToken << 400;
    QTest::newRow("air date words") << with(u"airDate"_qs, u"tomorrow"_qs) << aliceToken << 400;
    QTest::newRow("shots not text") << with(u"shots"_qs, 1) << aliceToken << 400;
    QTest::newRow("unknown project") << with(u"slug"_qs, u"nowhere"_qs) << aliceToken << 404;
    QTest::newRow("someone else's project") << shipBody() << bobToken << 404;
}

void tst_ServerRenders::shipRefusesBadRequests()
{
    QFETCH(QJsonObject, body);
    QFETCH(QString, token);
    QFETCH(int, status);
    TestHttp http(m_server.baseUrl());
    http.setToken(token);
    const auto reply = http.postJson(u"v1/ships"_qs, body);
    QCOMPARE(reply.status, status);
    QVERIFY(!reply.error().isEmpty());
}

void tst_ServerRenders::restartKeepsTakesMediaShipsAndFinishesRenders()
{
    ServerProcess server;
    // Renders of 0.3 s here, so the first take finishes well before the first stop.
    QVERIFY2(
        server.start({u"--user"_qs, u"alice="_qs + aliceToken, u"--render-seconds"_qs, u"0.3"_qs}),
        qPrintable(server.errorString()));
    auto http = std::make_unique<TestHttp>(server.baseUrl());
    http->setToken(aliceToken);
    QCOMPARE(http->postJson(u"v1/projects"_qs, {{u"org"_qs, u"alice"_qs},
                                                {u"slug"_qs, u"harbour"_qs},
                                                {u"title"_qs, u"Harbour"_qs},
                                                {u"type"_qs, u"film"_qs}})
                 .status,
             201);
    const auto rendered = http->postJson(u"v1/renders"_qs, renderBody(u"s1-01"_qs));
    const QJsonObject finished =
        waitForTake(*http, rendered.json().value(u"take"_qs).toObject().value(u"id"_qs).toString());
    QCOMPARE(finished.value(u"status"_qs).toString(), u"succeeded"_qs);
    const QJsonObject ship =
        http->postJson(u"v1/ships"_qs, shipBody()).json().value(u"ship"_qs).toObject();
    QVERIFY(!ship.isEmpty());

    // A take still rendering when the server stops is finished by the next one, at the due time
    // it was given when it was created.
    server.stop();
    QVERIFY2(
        server.start({u"--user"_qs, u"alice="_qs + aliceToken, u"--render-seconds"_qs, u"1.5"_qs}),
        qPrintable(server.errorString()));
    // A new client is built from the base URL read after each start instead of reusing the old
    // one.
    http = std::make_unique<TestHttp>(server.baseUrl());
    http->setToken(aliceToken);
    // The second run renders in 1.5 s, and the server is stopped right after this take is created,
    // while it is still rendering.
    const auto pending = http->postJson(u"v1/renders"_qs, renderBody(u"s1-02"_qs));
    QCOMPARE(pending.status, 202);
    const QString pendingId =
        pending.json().value(u"take"_qs).toObject().value(u"id"_qs).toString();
    server.stop();
    // The third run would need an hour for a new render, so the pending take succeeding within
    // waitForTake's 30 s shows it kept the due time set by the second run.
    QVERIFY2(
        server.start({u"--user"_qs, u"alice="_qs + aliceToken, u"--render-seconds"_qs, u"3600"_qs}),
        qPrintable(server.errorString()));
    http = std::make_unique<TestHttp>(server.baseUrl());
    http->setToken(aliceToken);
    QCOMPARE(waitForTake(*http, pendingId).value(u"status"_qs).toString(), u"succeeded"_qs);

    QJsonObject again = http->get(u"v1/renders/"_qs + finished.value(u"id"_qs).toString())
                            .json()
                            .value(u"take"_qs)
                            .toObject();
    // outputUrl is rebuilt against the current server, so it is checked on its own and removed
    // before the rest of the take is compared field for field.
    QVERIFY(again.value(u"outputUrl"_qs).toString().startsWith(server.baseUrl().toString()));
    QJsonObject before = finished;
    before.remove(u"outputUrl"_qs);
    again.remove(u"outputUrl"_qs);
    QCOMPARE(again, before);
    const QString url =
        http->get(u"v1/cas/"_qs + finished.value(u"outputCas"_qs).toString() + u"?json=1"_qs)
            .json()
            .value(u"url"_qs)
            .toString();
    QCOMPARE(download(url).status, 200);
    const QJsonArray ships =
        http->get(u"v1/ships?org=alice&slug=harbour"_qs).json().value(u"ships"_qs).toArray();
    // The ship recorded before both restarts is still the only one.
    QCOMPARE(ships, QJsonArray{ship});
}

QTEST_GUILESS_MAIN(tst_ServerRenders)
#include "tst_ServerRenders.moc"
