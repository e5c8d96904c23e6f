// The remote-view window as a user works it: the real window (through its harness) on a stream
// from GStreamer's RTSP server, under Xvfb, with real pointer input from xdotool and screenshots
// of the X screen. The screenshots stay in the test's working folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "tests/sender/app/remote_view/rtsp_server_process.h"
#include "tests/support/x11_test_display.h"

// Xlib's macros clash with Qt's names, so Xlib comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

constexpr int kReplyLimitMs = 5000;
constexpr int kEventLimitMs = 15000;
constexpr int kToolLimitMs = 10000;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

enum ControlType { Shift, Pen, Markerpen, Eraser, Clean, Undo, Redo, Save, ZoomIn, ZoomOut, Resize };

struct WindowState {
    int controlType = -1;
    bool playing = false;
    int snapshots = -1;
    int index = -2;
};

bool waitUntil(const std::function<bool()>& condition, int limitMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
        if (elapsed.elapsed() > limitMs) {
            return false;
        }
        QElapsedTimer pause;
        pause.start();
        while (pause.elapsed() < 50) {
        }
    }
    return true;
}

bool isRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}
bool isYellowBar(QRgb pixel) {
    return qRed(pixel) > 150 && qGreen(pixel) > 150 && qBlue(pixel) < 60;
}
bool isWhite(QRgb pixel) {
    return qRed(pixel) > 230 && qGreen(pixel) > 230 && qBlue(pixel) > 230;
}

// The remote-view window's harness process.
class WindowProcess {
public:
    WindowProcess(const QString& display, const QString& url, const QString& pictures, bool advanced) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", display);
        environment.remove("QT_QPA_PLATFORM");
        // In the sanitizer build the harness, which runs Qt on X11, is spared two checks that
        // its system libraries fail: libxkbcommon-x11 hands strndup a name without a
        // terminating zero (and a length inside its buffer, which is correct), which the strict
        // string checks read past; and D-Bus and the GL driver that Qt's X11 platform loads keep
        // allocations to the end, some from modules already unloaded, which the leak checker
        // cannot name. The stream tests check the item's own code for leaks without X11.
        if (environment.contains("ASAN_OPTIONS")) {
            environment.insert("ASAN_OPTIONS",
                               environment.value("ASAN_OPTIONS") + ":strict_string_checks=0:detect_leaks=0");
        }
        mProcess.setProcessEnvironment(environment);
        mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mProcess.start(QStringLiteral(REMOTE_VIEW_WINDOW_HARNESS), {url, pictures, advanced ? "1" : "0"});
    }

    ~WindowProcess() { finish(); }

    // Ends the harness as its input ends; its exit code, or -1 when it had to be killed.
    int finish() {
        if (mProcess.state() == QProcess::NotRunning) {
            return mProcess.exitStatus() == QProcess::NormalExit ? mProcess.exitCode() : -1;
        }
        mProcess.closeWriteChannel();
        if (!mProcess.waitForFinished(kReplyLimitMs)) {
            mProcess.kill();
            mProcess.waitForFinished(kReplyLimitMs);
            return -1;
        }
        return mProcess.exitStatus() == QProcess::NormalExit ? mProcess.exitCode() : -1;
    }

    QString ask(const QString& command) {
        mProcess.write((command + "\n").toUtf8());
        mProcess.waitForBytesWritten(kReplyLimitMs);
        QString reply;
        for (;;) {
            if (!readLine(&reply, kReplyLimitMs)) {
                return QString();
            }
            if (!reply.startsWith("EVENT ")) {
                return reply;
            }
            mEvents << reply.mid(6);
        }
    }

    bool waitForEvent(const QString& event, int limitMs = kEventLimitMs) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!mEvents.contains(event)) {
            QString line;
            if (elapsed.elapsed() > limitMs || !readLine(&line, limitMs - elapsed.elapsed())) {
                return false;
            }
            if (line.startsWith("EVENT ")) {
                mEvents << line.mid(6);
            }
        }
        return true;
    }

    bool hadEvent(const QString& event) {
        ask("frame");
        return mEvents.contains(event);
    }

    QPoint where(const QString& name) {
        const QStringList words = ask("where " + name).split(' ');
        return words.size() == 3 && words[0] == "AT" ? QPoint(words[1].toInt(), words[2].toInt()) : QPoint(-1, -1);
    }

    bool visible(const QString& name) { return ask("visible " + name) == "VISIBLE 1"; }

    WindowState state() {
        const QStringList words = ask("state").split(' ');
        WindowState result;
        if (words.size() == 5) {
            result = {words[1].toInt(), words[2] == "1", words[3].toInt(), words[4].toInt()};
        }
        return result;
    }

    // Pictures shown so far and the key of the last one.
    std::pair<int, qint64> frame() {
        const QStringList words = ask("frame").split(' ');
        return words.size() == 3 ? std::make_pair(words[1].toInt(), words[2].toLongLong())
                                 : std::make_pair(-1, qint64{0});
    }

private:
    bool readLine(QString* line, qint64 limitMs) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!mProcess.canReadLine()) {
            if (elapsed.elapsed() >= limitMs ||
                !mProcess.waitForReadyRead(static_cast<int>(limitMs - elapsed.elapsed()))) {
                return false;
            }
        }
        *line = QString::fromUtf8(mProcess.readLine()).trimmed();
        return true;
    }

    QProcess mProcess;
    QStringList mEvents;
};

class RemoteViewWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mXvfb.running());
        ASSERT_TRUE(mPictures.isValid());
        mDisplay = XOpenDisplay(mXvfb.displayName().c_str());
        ASSERT_NE(mDisplay, nullptr);
        mServer = std::make_unique<RtspServerProcess>(
            QStringList{"--width", QString::number(kWidth), "--height", QString::number(kHeight)});
        ASSERT_TRUE(mServer->start()) << mServer->reason().toStdString();
        QDir().mkpath("screenshots");
    }

    void TearDown() override {
        if (mDisplay != nullptr) {
            XCloseDisplay(mDisplay);
        }
    }

    std::unique_ptr<WindowProcess> openWindow(bool advanced) {
        auto window = std::make_unique<WindowProcess>(QString::fromStdString(mXvfb.displayName()),
                                                      QStringLiteral("rtsp://127.0.0.1:%1/stream").arg(mServer->port()),
                                                      mPictures.path() + "/", advanced);
        EXPECT_TRUE(window->waitForEvent("open true"));
        EXPECT_TRUE(waitUntil([&]() { return window->frame().first >= 3; }, kEventLimitMs));
        return window;
    }

    void xdotool(const QStringList& arguments) {
        QProcess tool;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", QString::fromStdString(mXvfb.displayName()));
        tool.setProcessEnvironment(environment);
        tool.start("xdotool", arguments);
        ASSERT_TRUE(tool.waitForFinished(kReplyLimitMs)) << arguments.join(' ').toStdString();
        ASSERT_EQ(tool.exitCode(), 0) << arguments.join(' ').toStdString();
    }

    void click(WindowProcess& window, const QString& name) {
        const QPoint at = window.where(name);
        ASSERT_GE(at.x(), 0) << name.toStdString() << " is not shown";
        xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

    // Presses at the first point, moves through the others and releases at the last.
    void drag(const QList<QPoint>& points) {
        QStringList arguments{"mousemove", QString::number(points[0].x()), QString::number(points[0].y()), "mousedown",
                              "1"};
        for (int i = 1; i < points.size(); ++i) {
            arguments << "mousemove" << QString::number(points[i].x()) << QString::number(points[i].y());
        }
        arguments << "mouseup"
                  << "1";
        xdotool(arguments);
    }

    // Asks the window to close, as a window manager does when the user closes it.
    void requestClose() {
        const Window root = DefaultRootWindow(mDisplay);
        Window rootReturn = 0;
        Window parentReturn = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(mDisplay, root, &rootReturn, &parentReturn, &children, &count);
        const Atom protocols = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
        const Atom deleteWindow = XInternAtom(mDisplay, "WM_DELETE_WINDOW", False);
        for (unsigned int i = 0; i < count; ++i) {
            char* name = nullptr;
            if (XFetchName(mDisplay, children[i], &name) && name != nullptr) {
                const bool match = QString::fromUtf8(name) == "Remote View";
                XFree(name);
                if (match) {
                    XEvent event{};
                    event.xclient.type = ClientMessage;
                    event.xclient.window = children[i];
                    event.xclient.message_type = protocols;
                    event.xclient.format = 32;
                    event.xclient.data.l[0] = static_cast<long>(deleteWindow);
                    event.xclient.data.l[1] = CurrentTime;
                    XSendEvent(mDisplay, children[i], False, NoEventMask, &event);
                }
            }
        }
        XFree(children);
        XFlush(mDisplay);
    }

    QImage screenshot(const QString& name) {
        const Window root = DefaultRootWindow(mDisplay);
        XWindowAttributes attributes{};
        XGetWindowAttributes(mDisplay, root, &attributes);
        XImage* image = XGetImage(mDisplay, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        QImage shot(attributes.width, attributes.height, QImage::Format_RGB32);
        for (int y = 0; y < attributes.height; ++y) {
            for (int x = 0; x < attributes.width; ++x) {
                shot.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000u);
            }
        }
        XDestroyImage(image);
        shot.save("screenshots/" + name + ".png");
        return shot;
    }

    // The screen once the window has drawn what the test waits for (drawing follows the input
    // and the state a little later); the last screenshot when it never does.
    // Whether the question dialog shows on the screen: a point of its white face, right of its
    // title, over a picture that is not white there.
    bool dialogShown(WindowProcess& window, const QString& name) {
        const QPoint centre = window.where("warningDialog");
        if (centre.x() < 0) {
            return false;
        }
        const QPoint face = centre + QPoint(200, -100);
        return isWhite(shotWhen(name, [&](const QImage& shown) { return isWhite(shown.pixel(face)); }).pixel(face));
    }

    QImage shotWhen(const QString& name, const std::function<bool(const QImage&)>& shown) {
        QImage shot;
        waitUntil([&]() { return shown(shot = screenshot(name)); }, kToolLimitMs);
        return shot;
    }

    testsupport::XvfbServer mXvfb{"1600x900x24"};
    Display* mDisplay = nullptr;
    QTemporaryDir mPictures;
    std::unique_ptr<RtspServerProcess> mServer;
};

// The yellow bar of the picture, high up, away from every stroke of the test.
const QPoint kYellowBar(3 * kWidth / 14, 60);
const QPoint kStrokeMiddle(500, 300);
// On the white bar.
const QPoint kVerticalStroke(120, 300);

TEST_F(RemoteViewWindowTest, AnnotatesUndoesRedoesSavesAndLeavesTheFrozenPicture) {
    const auto window = openWindow(true);
    QImage shot = shotWhen("01_viewing", [](const QImage& shown) { return isYellowBar(shown.pixel(kYellowBar)); });
    EXPECT_TRUE(isYellowBar(shot.pixel(kYellowBar)));
    EXPECT_TRUE(window->visible("menuBar"));
    EXPECT_FALSE(window->visible("toolBar"));

    // Entering annotation mode alone leaves the picture running.
    click(*window, "menuAnnotation");
    ASSERT_TRUE(waitUntil([&]() { return window->visible("toolBar"); }, kToolLimitMs));
    EXPECT_FALSE(window->visible("menuBar"));
    EXPECT_TRUE(window->state().playing);
    screenshot("02_annotation_mode");

    // The first tool freezes the picture and starts the history with the empty canvas.
    click(*window, "toolPen");
    ASSERT_TRUE(waitUntil([&]() { return window->state().controlType == Pen; }, kToolLimitMs));
    EXPECT_TRUE(window->waitForEvent("controlRender false"));
    WindowState state = window->state();
    EXPECT_FALSE(state.playing);
    EXPECT_EQ(state.snapshots, 1);
    EXPECT_EQ(state.index, 0);
    EXPECT_TRUE(window->visible("penPanel"));
    screenshot("03_pen_panel");
    const auto frozen = window->frame();
    waitUntil([]() { return false; }, 500);
    EXPECT_EQ(window->frame(), frozen);

    drag({QPoint(300, 300), QPoint(400, 300), kStrokeMiddle, QPoint(700, 300)});
    ASSERT_TRUE(waitUntil([&]() { return window->state().snapshots == 2; }, kToolLimitMs));
    // A stroke released straight below its press point is drawn but not kept in the history.
    drag({QPoint(kVerticalStroke.x(), 200), kVerticalStroke, QPoint(kVerticalStroke.x(), 400)});
    shot = shotWhen("04_two_strokes", [](const QImage& shown) {
        return isRed(shown.pixel(kStrokeMiddle)) && isRed(shown.pixel(kVerticalStroke));
    });
    EXPECT_TRUE(isRed(shot.pixel(kStrokeMiddle)));
    EXPECT_TRUE(isRed(shot.pixel(kVerticalStroke)));
    EXPECT_FALSE(window->visible("penPanel"));  // a press on the canvas closes the panel
    EXPECT_EQ(window->state().snapshots, 2);
    EXPECT_EQ(window->frame(), frozen);

    click(*window, "toolUndo");
    ASSERT_TRUE(waitUntil([&]() { return window->state().index == 0; }, kToolLimitMs));
    shot = shotWhen("05_undone", [](const QImage& shown) { return !isRed(shown.pixel(kStrokeMiddle)); });
    EXPECT_FALSE(isRed(shot.pixel(kStrokeMiddle)));
    EXPECT_FALSE(isRed(shot.pixel(kVerticalStroke)));
    click(*window, "toolUndo");  // at the first snapshot: nothing
    EXPECT_EQ(window->state().index, 0);
    click(*window, "toolRedo");
    ASSERT_TRUE(waitUntil([&]() { return window->state().index == 1; }, kToolLimitMs));
    shot = shotWhen("06_redone", [](const QImage& shown) { return isRed(shown.pixel(kStrokeMiddle)); });
    EXPECT_TRUE(isRed(shot.pixel(kStrokeMiddle)));
    EXPECT_FALSE(isRed(shot.pixel(kVerticalStroke)));
    click(*window, "toolRedo");  // at the last snapshot: nothing
    EXPECT_EQ(window->state().index, 1);

    // The saved PNG holds the frozen picture and the kept stroke.
    click(*window, "toolSave");
    ASSERT_TRUE(waitUntil([&]() { return window->visible("warningDialog"); }, kToolLimitMs));
    EXPECT_TRUE(dialogShown(*window, "07_save_notice"));
    const QStringList saved = QDir(mPictures.path()).entryList({"*.png"}, QDir::Files);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(QRegularExpression("^\\d{8}_\\d{4}_\\d{2}\\.png$").match(saved[0]).hasMatch())
        << saved[0].toStdString();
    const QImage file(mPictures.path() + "/" + saved[0]);
    ASSERT_EQ(file.size(), QSize(kWidth, kHeight));
    EXPECT_TRUE(isRed(file.pixel(kStrokeMiddle)));
    EXPECT_TRUE(isYellowBar(file.pixel(kYellowBar)));
    EXPECT_FALSE(isRed(file.pixel(kVerticalStroke)));
    // While the dialog is shown the tools do nothing.
    click(*window, "toolUndo");
    EXPECT_EQ(window->state().index, 1);
    click(*window, "dialogLeftButton");
    ASSERT_TRUE(waitUntil([&]() { return !window->visible("warningDialog"); }, kToolLimitMs));

    // Clear keeps only the empty canvas.
    click(*window, "toolClear");
    ASSERT_TRUE(waitUntil([&]() { return window->visible("warningDialog"); }, kToolLimitMs));
    EXPECT_TRUE(dialogShown(*window, "08_clear_question"));
    click(*window, "dialogRightButton");
    ASSERT_TRUE(waitUntil([&]() { return window->state().snapshots == 1; }, kToolLimitMs));
    shot = shotWhen("09_cleared", [](const QImage& shown) { return !isRed(shown.pixel(kStrokeMiddle)); });
    EXPECT_FALSE(isRed(shot.pixel(kStrokeMiddle)));

    // Leaving with nothing drawn needs no question, and the picture runs again.
    click(*window, "toolClose");
    ASSERT_TRUE(window->waitForEvent("controlRender true"));
    ASSERT_TRUE(waitUntil([&]() { return window->visible("menuBar"); }, kToolLimitMs));
    EXPECT_TRUE(window->state().playing);
    ASSERT_TRUE(waitUntil([&]() { return window->frame().first > frozen.first; }, kEventLimitMs));
    screenshot("10_viewing_again");
    EXPECT_EQ(window->finish(), 0);
}

TEST_F(RemoteViewWindowTest, MarkerEraserThenResizingStopsTheToolAndClosingWithADrawingAsksFirst) {
    const auto window = openWindow(true);
    click(*window, "menuAnnotation");
    ASSERT_TRUE(waitUntil([&]() { return window->visible("toolBar"); }, kToolLimitMs));
    click(*window, "toolPen");
    ASSERT_TRUE(waitUntil([&]() { return window->state().controlType == Pen; }, kToolLimitMs));
    drag({QPoint(300, 320), QPoint(500, 320), QPoint(700, 320)});
    ASSERT_TRUE(waitUntil([&]() { return window->state().snapshots == 2; }, kToolLimitMs));

    // The marker lays its half-transparent yellow over the green bar.
    click(*window, "toolMarker");
    ASSERT_TRUE(waitUntil([&]() { return window->visible("markerPanel"); }, kToolLimitMs));
    drag({QPoint(560, 200), QPoint(640, 200), QPoint(720, 200)});
    ASSERT_TRUE(waitUntil([&]() { return window->state().snapshots == 3; }, kToolLimitMs));
    const QPoint marked(640, 200);
    const QImage markedShot =
        shotWhen("11_marker", [&](const QImage& shown) { return qRed(shown.pixel(marked)) > 90; });
    EXPECT_GT(qRed(markedShot.pixel(marked)), 90);
    EXPECT_LT(qRed(markedShot.pixel(marked)), 170);
    EXPECT_GT(qGreen(markedShot.pixel(marked)), 200);
    EXPECT_LT(qBlue(markedShot.pixel(marked)), 60);

    // The eraser clears the pen's stroke where it passes, down to the picture.
    const QPoint stroke(400, 320);
    EXPECT_TRUE(isRed(markedShot.pixel(stroke)));
    click(*window, "toolEraser");
    ASSERT_TRUE(waitUntil([&]() { return window->visible("eraserPanel"); }, kToolLimitMs));
    drag({QPoint(395, 320), stroke, QPoint(405, 320)});
    ASSERT_TRUE(waitUntil([&]() { return window->state().snapshots == 4; }, kToolLimitMs));
    const QImage erased = shotWhen("12_eraser", [&](const QImage& shown) { return !isRed(shown.pixel(stroke)); });
    EXPECT_FALSE(isRed(erased.pixel(stroke)));
    EXPECT_TRUE(isRed(erased.pixel(QPoint(600, 320))));

    xdotool({"search", "--name", "^Remote View$", "windowsize", "1200", "800"});
    ASSERT_TRUE(waitUntil([&]() { return window->state().controlType == Resize; }, kToolLimitMs));
    drag({QPoint(300, 500), QPoint(600, 500)});
    EXPECT_EQ(window->state().snapshots, 4);
    screenshot("13_resized");

    requestClose();
    ASSERT_TRUE(waitUntil([&]() { return window->visible("warningDialog"); }, kToolLimitMs));
    EXPECT_TRUE(dialogShown(*window, "14_close_question"));
    EXPECT_FALSE(window->hadEvent("stopRemoteView"));
    click(*window, "dialogLeftButton");
    EXPECT_TRUE(window->waitForEvent("stopRemoteView"));
    EXPECT_EQ(window->ask("state"), "STATE closed");
    EXPECT_EQ(window->finish(), 0);
}

TEST_F(RemoteViewWindowTest, WithoutAdvancedRemoteViewOnlyThePictureShowsAndCloseIsImmediate) {
    const auto window = openWindow(false);
    const QImage shot =
        shotWhen("15_plain_viewing", [](const QImage& shown) { return isYellowBar(shown.pixel(kYellowBar)); });
    EXPECT_TRUE(isYellowBar(shot.pixel(kYellowBar)));
    EXPECT_FALSE(window->visible("menuBar"));
    EXPECT_FALSE(window->visible("toolBar"));
    requestClose();
    EXPECT_TRUE(window->waitForEvent("stopRemoteView"));
    EXPECT_EQ(window->finish(), 0);
}

}  // namespace
