// Saves the whole X screen as a PNG. When a second file is named, it also saves, for text
// recognition, the part of the screen that windows cover (Xvfb's bare screen is black), twice as
// large and in black and white, and prints that part's left and top edges on the screen.
// With "--colours" it grabs nothing: it prints the colour ("#rrggbb") of a saved PNG at each
// point "x,y" named after the file, one a line.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>

#include <cstdio>

namespace {

// The grey level from which a pixel counts as light.
constexpr int kLightFrom = 200;

// Light grey text on white stays dark; white text on dark bands stays white.
bool saveBlackAndWhite(QImage image, const QString& file) {
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = line[x] >= kLightFrom ? 255 : 0;
    }
    return image.save(file, "PNG");
}

QRect coveredPart(const QImage& screen) {
    QRect covered;
    for (int y = 0; y < screen.height(); y += 2) {
        const QRgb* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); x += 2)
            if (qGray(line[x]) > 8)
                covered |= QRect(x, y, 2, 2);
    }
    return covered.isEmpty() ? screen.rect() : covered.intersected(screen.rect());
}

int printColours(int count, char* arguments[]) {
    if (count < 1)
        return 2;
    const QImage image(QString::fromLocal8Bit(arguments[0]));
    if (image.isNull())
        return 1;
    for (int i = 1; i < count; ++i) {
        const QStringList place = QString::fromLocal8Bit(arguments[i]).split(QLatin1Char(','));
        const QPoint point(place.value(0).toInt(), place.value(1).toInt());
        if (place.size() != 2 || !image.rect().contains(point))
            return 2;
        std::printf("%s\n", qPrintable(image.pixelColor(point).name()));
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2)
        return 2;
    if (QString::fromLocal8Bit(argv[1]) == QLatin1String("--colours"))
        return printColours(argc - 2, argv + 2);
    QGuiApplication application(argc, argv);
    const QImage screen =
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (!screen.save(QString::fromLocal8Bit(argv[1]), "PNG"))
        return 1;
    if (argc > 2) {
        const QRect part = coveredPart(screen);
        const QImage large = screen.copy(part)
                                 .scaled(part.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_Grayscale8);
        if (!saveBlackAndWhite(large, QString::fromLocal8Bit(argv[2])))
            return 1;
        std::printf("%d %d\n", part.left(), part.top());
    }
    return 0;
}
