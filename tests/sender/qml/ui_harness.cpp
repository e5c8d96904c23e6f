// Runs the QML interface against the fake bridge, for the interface walk. Reads one command a
// line on standard input and answers on standard output:
//   state | texts | locate <objectName> | shot <file.png> | devices <n> | windows <n>
//   emit <signal without arguments> | calls | quit
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickImageProvider>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <iostream>
#include <string>

#include "tests/sender/qml/fake_native_ui_manager.h"

namespace {

// Serves one flat colour for each image id, so a picture on screen shows which provider it came
// from. Any thread may ask, since the colour is set once and only read afterwards.
class SolidImageProvider : public QQuickImageProvider {
public:
    explicit SolidImageProvider(QColor colour) : QQuickImageProvider(QQuickImageProvider::Image), mColour(colour) {}
    QImage requestImage(const QString&, QSize* size, const QSize& requested) override {
        // An unset requested size is invalid, and the picture is then 320 by 180. The size made is
        // reported back where the caller gives a place for it.
        QSize made = requested.isValid() ? requested : QSize(320, 180);
        if (size)
            *size = made;
        QImage image(made, QImage::Format_RGB32);
        image.fill(mColour);
        return image;
    }

private:
    QColor mColour;
};

// Opacity is not inherited in an item's own value: a child at 1.0 inside a parent at 0.0 is still
// unseen, so the whole chain of parents is checked. Position and clipping do not count.
bool shownOnScreen(const QQuickItem* item) {
    for (const QQuickItem* i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0.0)
            return false;
    return true;
}

// Prints parents before their children; a hidden item ends the walk of its whole branch.
void collectTexts(QQuickItem* item, QTextStream& out) {
    if (!shownOnScreen(item))
        return;
    // Having both "text" and "font" picks out the items that draw text. A line break inside a text
    // is written as a backslash and "n", which keeps one text to one line of the answer.
    const QVariant text = item->property("text");
    if (text.isValid() && text.canConvert<QString>() && !text.toString().isEmpty() &&
        item->metaObject()->indexOfProperty("font") >= 0)
        out << "TEXT " << text.toString().replace('\n', "\\n") << Qt::endl;
    for (QQuickItem* child : item->childItems())
        collectTexts(child, out);
}

// Depth first, the first match wins. A hidden item of that name is passed over and the search goes
// on, so a name used on several pages finds the one on show. Null when there is none.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (item->objectName() == name && shownOnScreen(item))
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

QList<QQuickWindow*> shownWindows() {
    QList<QQuickWindow*> windows;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible())
            windows.append(quick);
    return windows;
}

// Waits until every shown window has drawn a frame after this call (at most 2 s each), so that a
// screenshot shows what the item tree already holds.
void awaitFreshFrames() {
    for (QQuickWindow* window : shownWindows()) {
        QEventLoop loop;
        // Connected before the update is asked for, so that the frame cannot be missed. The timer
        // ends the wait for a window that draws nothing; windows are waited for in turn, so two
        // such windows take about 4 s.
        QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        window->update();
        loop.exec();
    }
}

void answer(const QString& line, SenderTest::FakeNativeUiManager& bridge) {
    QTextStream out(stdout);
    const QString command = line.section(' ', 0, 0);
    // All that follows the first space, so "shot my file.png" saves to "my file.png".
    const QString argument = line.section(' ', 1);
    if (command == "state") {
        out << "STATE_NOW " << bridge.uiState() << Qt::endl;
    } else if (command == "texts") {
        for (QQuickWindow* window : shownWindows()) {
            out << "WINDOW " << window->title() << Qt::endl;
            collectTexts(window->contentItem(), out);
        }
        out << "END" << Qt::endl;
    } else if (command == "locate") {
        for (QQuickWindow* window : shownWindows()) {
            if (QQuickItem* item = findItem(window->contentItem(), argument)) {
                // The centre in screen coordinates: an item of 100 by 40 whose corner is at (10,
                // 20) gives "AT 60 40".
                const QPointF centre = item->mapToGlobal(QPointF(item->width() / 2, item->height() / 2));
                out << "AT " << int(centre.x()) << ' ' << int(centre.y()) << ' '
                    << (item->isEnabled() ? "enabled" : "disabled") << Qt::endl;
                return;
            }
        }
        out << "NOTFOUND" << Qt::endl;
    } else if (command == "shot") {
        awaitFreshFrames();
        const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).save(argument, "PNG");
        out << "SHOT " << (saved ? "ok" : "failed") << Qt::endl;
    } else if (command == "devices") {
        // A missing or unreadable number counts as 0, here and in the other commands that take
        // one.
        bridge.setDevices(argument.toInt());
        out << "OK" << Qt::endl;
    } else if (command == "windows") {
        bridge.setWindows(argument.toInt());
        out << "OK" << Qt::endl;
    } else if (command == "presenters") {
        bridge.setPresenters(argument.toInt());
        out << "OK" << Qt::endl;
    } else if (command == "update") {
        // Set before the signal, because directly connected handlers run inside the emit and may
        // read it.
        bridge.mNewVersion = true;
        emit bridge.upgradeResultFoundNewVersion();
        out << "OK" << Qt::endl;
    } else if (command == "percent") {
        emit bridge.upgradeResultPercentageChanged(argument.toInt());
        out << "OK" << Qt::endl;
    } else if (command == "emit") {
        // Looks the name up at run time among the bridge's signals, slots and invokable methods;
        // an unknown name answers FAILED.
        const bool sent = QMetaObject::invokeMethod(&bridge, argument.toLatin1().constData());
        out << (sent ? "OK" : "FAILED") << Qt::endl;
    } else if (command == "calls") {
        for (const QString& call : bridge.calls())
            out << "CALLED " << call << Qt::endl;
        out << "END" << Qt::endl;
    } else if (command == "quit") {
        // Only asks the event loop to end; main returns once control is back there.
        QCoreApplication::exit(0);
    } else {
        out << "UNKNOWN" << Qt::endl;
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The bridge's signals carry int32_t, which QML reads only under this registered name.
    qRegisterMetaType<int32_t>("int32_t");
    QTranslator translator;
    if (translator.load(QStringLiteral(":/en.qm")))
        QCoreApplication::installTranslator(&translator);

    // Declared before the engine, so it is destroyed after it and outlives the QML that refers to
    // it.
    SenderTest::FakeNativeUiManager bridge;
    bridge.mWindowProjection = qEnvironmentVariableIntValue("FAKE_WINDOW_PROJECTION") != 0;
    bridge.mRefuseStream = qEnvironmentVariableIntValue("FAKE_REFUSE_STREAM") != 0;

    QQmlApplicationEngine engine;
    // The engine takes ownership of the providers. They and the context property are in place
    // before the load, since the QML may use them as soon as it is created.
    engine.addImageProvider(QStringLiteral("screenImageProvider"), new SolidImageProvider(QColor("#2f6f9f")));
    engine.addImageProvider(QStringLiteral("previewImageProvider"), new SolidImageProvider(QColor("#3f7f3f")));
    engine.addImageProvider(QStringLiteral("windowImageProvider"), new SolidImageProvider(QColor("#7f5f2f")));
    engine.addImageProvider(QStringLiteral("windowIconProvider"), new SolidImageProvider(QColor("#dd4444")));
    engine.rootContext()->setContextProperty(QStringLiteral("nativeUiManager"), &bridge);
    engine.load(QUrl(QStringLiteral("qrc:/SenderUiMainWindow.qml")));
    // A failed load throws nothing; it shows only as an empty list of root objects.
    if (engine.rootObjects().isEmpty())
        return -1;

    // Commands are read from within the event loop, so the interface keeps running between them.
    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        // The end of input closes the harness just as "quit" does, so it does not outlive its
        // driver.
        if (!std::getline(std::cin, line)) {
            QCoreApplication::exit(0);
            return;
        }
        answer(QString::fromStdString(line).trimmed(), bridge);
    });
    return app.exec();
}
