// The symbols drawn from their resource drawings: each one there and drawn, in the colour asked
// for at any pixel ratio, placed as the painter code they replace placed them (golden atlases
// drawn by that code), and the icon theme's own icon for a standard action when it has one.
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include "ui/support/Screenshots.h"
#include "ui/widgets/Symbol.h"
#include "ui/widgets/SymbolGlyph.h"
#include "ui/widgets/SymbolIcon.h"

using namespace Qt::StringLiterals;

namespace {

// The golden atlases' layout: one row a symbol, one cell a (size, weight, offset) in each row.
struct Cell {
    int size;
    qreal weight;
    QPointF offset;
};
const QList<Cell> cells = {{11, 1.2, {0, 0}},
                           {13, 1.4, {0, 0}},
                           {16, 1.5, {0, 0}},
                           {40, 2.0, {0, 0}},
                           {12, 1.6, {0.5, 0.25}}};
constexpr int rowHeight = 44;

QImage atlas(qreal scale)
{
    int width = 0;
    for (const Cell &cell : cells)
        width += cell.size + 4;
    QImage image(QSize(width, rowHeight * int(allSymbols().size())) * scale,
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int row = 0; row < allSymbols().size(); ++row) {
        qreal x = 0;
        for (const Cell &cell : cells) {
            const QRectF box(QPointF(x + 2, row * rowHeight + 2) + cell.offset,
                             QSizeF(cell.size, cell.size));
            SymbolIcon::paint(painter, allSymbols().at(row), box, Qt::black, cell.weight);
            x += cell.size + 4;
        }
    }
    return image;
}

// Pixels whose coverage is off by more than the two rasterisers' antialiasing differs (a glyph
// half a pixel off shows differences of a hundred and more), and the worst difference.
struct Difference {
    int pixels = 0;
    int worst = 0;
    qint64 oursCoverage = 0;
    qint64 goldenCoverage = 0;
};

Difference compareCoverage(const QImage &ours, const QImage &golden, int row)
{
    Difference difference;
    const int top = int(row * rowHeight * ours.devicePixelRatio());
    const int bottom = int((row + 1) * rowHeight * ours.devicePixelRatio());
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const int delta = std::abs(qAlpha(ours.pixel(x, y)) - qAlpha(golden.pixel(x, y)));
            difference.oursCoverage += qAlpha(ours.pixel(x, y));
            difference.goldenCoverage += qAlpha(golden.pixel(x, y));
            difference.worst = std::max(difference.worst, delta);
            if (delta > 40)
                ++difference.pixels;
        }
    }
    return difference;
}

int drawnPixels(const QImage &image)
{
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            drawn += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    }
    return drawn;
}

// Writes a one-icon theme into `folder` and makes it the current theme.
void installTheme(const QString &folder, const QString &iconName, const QColor &colour)
{
    QDir(folder).mkpath(u"probe/16x16/actions"_s);
    QFile index(folder + u"/probe/index.theme"_s);
    QVERIFY(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=Probe\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nType=Fixed\nContext=Actions\n");
    index.close();
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(folder + u"/probe/16x16/actions/"_s + iconName + u".png"_s));
    QIcon::setThemeSearchPaths({folder});
    QIcon::setThemeName(u"probe"_s);
}

} // namespace

class tst_SymbolIcon : public QObject {
    Q_OBJECT

private slots:
    void everySymbolHasADrawingAndAName()
    {
        for (const Symbol symbol : allSymbols()) {
            const QString name = symbolName(symbol);
            QVERIFY2(QFile::exists(SymbolIcon::resourcePath(symbol)), qPrintable(name));
            QCOMPARE(symbolNamed(name), std::optional(symbol));
            QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            SymbolIcon::paint(painter, symbol, QRectF(0, 0, 24, 24), Qt::black, 1.5);
            painter.end();
            QVERIFY2(drawnPixels(image) > 10, qPrintable(name));
        }
        QCOMPARE(symbolNamed(u"doc.fill"_s), std::nullopt);
        // The drawings that are no symbol: the empty states' film and the settings gear.
        for (const QString &drawing : {u":/symbols/film.frame.svg"_s, u":/symbols/film.stack.svg"_s,
                                       u":/symbols/gear.svg"_s}) {
            QImage image(56, 48, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            SymbolIcon::paintDrawing(painter, drawing, QRectF(0, 0, 56, 48), Qt::black);
            painter.end();
            QVERIFY2(drawnPixels(image) > 300, qPrintable(drawing));
        }
    }

    // A glyph takes the palette's colour whole: every pixel it draws is that colour, only its
    // coverage varies; at twice the pixel ratio it draws twice as finely, not scaled up.
    void glyphIsTintedFromThePalette_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void glyphIsTintedFromThePalette()
    {
        QFETCH(qreal, scale);
        const QColor ink(200, 30, 90);
        SymbolGlyph glyph(Symbol::Film, 20, 1.5);
        QPalette palette = glyph.palette();
        palette.setColor(QPalette::PlaceholderText, ink);
        glyph.setPalette(palette);
        glyph.resize(20, 20);
        QPixmap pixmap(QSize(20, 20) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        glyph.render(&pixmap, {}, {}, QWidget::DrawChildren);
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int solid = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) < 200)
                    continue;
                ++solid;
                QVERIFY2(std::abs(qRed(pixel) - ink.red()) <= 2 &&
                             std::abs(qGreen(pixel) - ink.green()) <= 2 &&
                             std::abs(qBlue(pixel) - ink.blue()) <= 2,
                         qPrintable(u"%1,%2"_s.arg(x).arg(y)));
            }
        }
        // The film's frame alone is over a hundred pixels long at 1x; at 2x, four times as many.
        QVERIFY2(solid > 100 * scale * scale, qPrintable(QString::number(solid)));
    }

    void drawsAsThePainterCodeDid_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1x") << 1.0;
        QTest::newRow("2x") << 2.0;
    }
    void drawsAsThePainterCodeDid()
    {
        QFETCH(qreal, scale);
        const QString file = qEnvironmentVariable("SLATEBOX_SOURCE_DIR") +
                             u"/tests/data/symbols/symbols-%1x.png"_s.arg(int(scale));
        const QImage golden = QImage(file).convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(!golden.isNull(), qPrintable(file));
        const QImage ours = atlas(scale).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(ours.size(), golden.size());
        QDir().mkpath(Screenshots::folder());
        ours.save(Screenshots::folder() + u"/symbols-%1x.png"_s.arg(int(scale)));
        for (int row = 0; row < allSymbols().size(); ++row) {
            const Difference difference = compareCoverage(ours, golden, row);
            const QString name = symbolName(allSymbols().at(row));
            if (allSymbols().at(row) == Symbol::BubbleLeft) {
                // The painter code flattened the bubble's united outline into a polygon at each
                // size, so its corners were faceted by a pixel here and there: the same ink, a
                // little smoother now.
                const qreal ratio = qreal(difference.oursCoverage) / difference.goldenCoverage;
                QVERIFY2(std::abs(ratio - 1) < 0.05, qPrintable(QString::number(ratio)));
                continue;
            }
            // Where two strokes meet, the rasterisers part by a few pixels of an edge's shade.
            QVERIFY2(difference.pixels <= 4 && difference.worst <= 64,
                     qPrintable(u"%1: %2 pixels differ, by up to %3"_s.arg(name)
                                    .arg(difference.pixels)
                                    .arg(difference.worst)));
        }
    }

    // A standard action shows the theme's icon when the theme has one; ours otherwise, and
    // symbols that stand for no action are always ours.
    void standardActionsComeFromTheIconTheme()
    {
        QTemporaryDir folder;
        installTheme(folder.path(), u"media-playback-start"_s, QColor(0, 200, 0));
        QVERIFY(QIcon::hasThemeIcon(u"media-playback-start"_s));

        const QColor ink(40, 40, 220);
        const QImage play =
            SymbolIcon::icon(Symbol::PlayFill, ink, 16).pixmap(QSize(16, 16)).toImage();
        QCOMPARE(QColor(play.pixel(8, 8)), QColor(0, 200, 0));

        QCOMPARE(SymbolIcon::themeName(Symbol::PauseFill), u"media-playback-pause"_s);
        const QImage pause =
            SymbolIcon::icon(Symbol::PauseFill, ink, 16).pixmap(QSize(16, 16)).toImage();
        QCOMPARE(QColor(pause.pixel(6, 8)), ink);

        QVERIFY(SymbolIcon::themeName(Symbol::Film).isEmpty());
        QIcon::setThemeName({});
    }

    // Every symbol at 1x and 2x, for looking at: an icon gallery in both palettes.
    void screenshots()
    {
        QWidget gallery;
        auto *grid = new QGridLayout(&gallery);
        for (int i = 0; i < allSymbols().size(); ++i) {
            grid->addWidget(new SymbolGlyph(allSymbols().at(i), 16, 1.5), i / 7, 2 * (i % 7));
            grid->addWidget(new SymbolGlyph(allSymbols().at(i), 32, 2.0), i / 7, 2 * (i % 7) + 1);
        }
        gallery.show();
        QVERIFY(QTest::qWaitForWindowExposed(&gallery));
        QCOMPARE(Screenshots::save(&gallery, u"symbols-gallery"_s).size(), 2);
        QPixmap dense(gallery.size() * 2);
        dense.setDevicePixelRatio(2);
        dense.fill(gallery.palette().color(QPalette::Window));
        gallery.render(&dense, {}, {}, QWidget::DrawChildren);
        QVERIFY(dense.save(Screenshots::folder() + u"/symbols-gallery-2x.png"_s));
    }
};

QTEST_MAIN(tst_SymbolIcon)
#include "tst_SymbolIcon.moc"
