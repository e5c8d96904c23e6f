// Runs the remote-view window on a stream for the window's tests: the application's QML type and
// window, with a stand-in for the main window and its UI manager (harness.qml). Reports on
// standard output ("EVENT ..."), and answers one line per command read from standard input:
//   where <objectName>   "AT <x> <y>": the item's centre on the screen, or "NONE"
//   visible <objectName> "VISIBLE 0|1"
//   state                "STATE <controlType> <play_working> <snapshots> <index>"
//   frame                "FRAME <frames shown> <last frame's cache key>"
// Arguments: <stream url> <pictures folder> <advanced: 0|1>.
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTextStream>

#include <unistd.h>
#include <iostream>
#include <string>

#include "sender/app/remote_view/native_rtsp_video.h"

namespace {

// std::endl flushes, so a test reading through a pipe gets the line at once and does not wait for
// a full buffer.
void say(const QString& line) {
    std::cout << line.toStdString() << std::endl;
}

}  // namespace

// Links the QML scene to the test process: QML reaches it as "harness" for the arguments, report
// and watch, while main passes it the command lines.
class Harness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString url MEMBER mUrl CONSTANT)
    Q_PROPERTY(QString picturesDirectory MEMBER mPictures CONSTANT)
    Q_PROPERTY(bool advanced MEMBER mAdvanced CONSTANT)

public:
    Harness(QString url, QString pictures, bool advanced)
        : mUrl(std::move(url)), mPictures(std::move(pictures)), mAdvanced(advanced) {}

    Q_INVOKABLE void report(const QString& text) { say("EVENT " + text); }

    // Must be called before commands can find anything, and once the video item exists, as it is
    // looked up only here. One call per window: each call adds a connection, so a second would
    // count the same pictures twice.
    Q_INVOKABLE void watch(QObject* window) {
        mWindow = qobject_cast<QQuickWindow*>(window);
        if (mWindow == nullptr) {
            return;
        }
        if (auto* video = mWindow->findChild<NativeRtspVideo*>()) {
            mVideo = video;
            connect(video, &NativeRtspVideo::frameShown, this, [this]() { ++mFrames; });
        }
    }

    // A blank line gets no answer. A known word with the wrong number of arguments falls through
    // to UNKNOWN, so a waiting test still gets its line.
    void command(const QString& line) {
        const QStringList words = line.split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty()) {
            return;
        }
        QObject* root = mWindow.data();
        if (words[0] == "where" && words.size() == 2) {
            QQuickItem* item = root ? root->findChild<QQuickItem*>(words[1]) : nullptr;
            // A hidden item counts as missing, as a click at its place would not reach it.
            if (item == nullptr || !item->isVisible()) {
                say("NONE");
                return;
            }
            // From item to window to screen coordinates: an item of 100 x 40 starts from its own
            // point (50, 20).
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            const QPoint global = mWindow->mapToGlobal(centre.toPoint());
            say(QStringLiteral("AT %1 %2").arg(global.x()).arg(global.y()));
        } else if (words[0] == "visible" && words.size() == 2) {
            QQuickItem* item = root ? root->findChild<QQuickItem*>(words[1]) : nullptr;
            say(QStringLiteral("VISIBLE %1").arg(item != nullptr && item->isVisible() ? 1 : 0));
        } else if (words[0] == "state") {
            // "closed" means that there is no window, "none" that the window has no canvas.
            if (!mWindow) {
                say("STATE closed");
                return;
            }
            QObject* canvas = root->findChild<QObject*>("rtspCanvas");
            if (canvas == nullptr) {
                say("STATE none");
                return;
            }
            say(QStringLiteral("STATE %1 %2 %3 %4")
                    .arg(mWindow->property("controlType").toInt())
                    .arg(mWindow->property("play_working").toBool() ? 1 : 0)
                    .arg(canvas->property("drawActions").toList().size())
                    .arg(canvas->property("drawActionsIndex").toInt()));
        } else if (words[0] == "frame") {
            // Without a video both numbers are 0. The cache key changes when the picture is
            // replaced, so a test can tell a frozen picture from a new one.
            say(QStringLiteral("FRAME %1 %2").arg(mFrames).arg(mVideo ? mVideo->lastFrame().cacheKey() : 0));
        } else {
            say("UNKNOWN");
        }
    }

private:
    QString mUrl;
    QString mPictures;
    bool mAdvanced;
    // Becomes null when the window is destroyed, so commands that come later find no window and
    // not a dangling pointer.
    QPointer<QQuickWindow> mWindow;
    QPointer<NativeRtspVideo> mVideo;
    int mFrames = 0;
};

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: remote_view_window_harness <url> <pictures folder> <advanced 0|1>" << std::endl;
        return 2;
    }
    QGuiApplication app(argc, argv);
    // The type must be registered before the QML that imports it is loaded.
    qmlRegisterType<NativeRtspVideo>("NativeRtspVideo", 1, 0, "NativeRtspVideo");
    Harness harness(QString::fromUtf8(argv[1]), QString::fromUtf8(argv[2]), std::string(argv[3]) == "1");
    // Declared after the harness, so it is destroyed first: QML does not outlive the object it
    // refers to, which the engine does not own.
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty("harness", &harness);
    engine.load(QUrl("qrc:/harness.qml"));

    // Commands arrive through the event loop, so they run on the GUI thread between other events
    // and need no locking.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &harness, [&]() {
        char buffer[1024];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // At the end of input or on an error the program quits, so it ends when the test closes
        // its side of the pipe.
        if (count <= 0) {
            app.quit();
            return;
        }
        pending.append(buffer, static_cast<int>(count));
        // A read may end in the middle of a line or bring several. From "frame\nsta" the first
        // command is run, and "sta" waits for the rest.
        for (int end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            harness.command(QString::fromUtf8(pending.left(end)).trimmed());
            pending.remove(0, end + 1);
        }
    });
    return app.exec();
}

#include "remote_view_window_harness.moc"
