#include "sender/app/application.h"

#include "sender/app/log_file_manager.h"
#include "sender/app/log_sink.h"
#include "sender/app/native_ui_manager.h"
#include "sender/app/remote_view/native_rtsp_video.h"
#include "sender/app/screen_image_provider.h"
#include "sender/app/translation.h"
#include "sender/app/upgrade_target.h"

#include <QApplication>
#include <QDebug>
#include <QFont>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTranslator>
#include <QUrl>
#include <QtQml>

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

namespace {

constexpr int kLogAgeLimitMinutes = 14400;
constexpr qint64 kLogFileLimitBytes = 20LL * 1024 * 1024;
constexpr quint64 kLogTotalLimitBytes = 500ULL * 1024 * 1024;
constexpr const char* kMainQmlUrl = "qrc:/SenderUiMainWindow.qml";

// The program's own command line never reaches Qt: Qt's options have no effect. The platform
// plug-in is Qt's own choice (QT_QPA_PLATFORM, else the desktop's).
int gQtArgumentCount = 1;
char gProgramName[] = SENDER_PROGRAM_IMAGE_NAME;
char* gQtArguments[] = {gProgramName, nullptr};

// The UI bridge: never deleted, it lives until the process ends (its threads may outlast the
// event loop).
Sender::NativeUiManager* gNativeUiManager = nullptr;

// Ends the event loop with -1 as soon as it starts when the main QML file yields no root object.
struct ObjectCreatedCheck {
    QUrl mainUrl;
    void operator()(QObject* object, const QUrl& url) const {
        if (!object && url == mainUrl)
            QCoreApplication::exit(-1);
    }
};

// Logs "first frame shown" once, when the main window's first frame reaches the screen: the end of
// start-up as the user sees it. The frame may be swapped on the render thread.
void logFirstFrame(QObject* object) {
    auto* window = qobject_cast<QQuickWindow*>(object);
    if (!window)
        return;
    auto shown = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [shown] {
            if (!shown->exchange(true))
                qDebug().noquote() << "first frame shown";
        },
        Qt::DirectConnection);
}

}  // namespace

int runApplication(int argc, char* argv[]) {
    // Each log line reaches standard output whole and at once, also into a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    gLogFileManager = std::make_unique<Sender::LogFileManager>(QString(), kLogAgeLimitMinutes, kLogFileLimitBytes,
                                                               kLogTotalLimitBytes);
    gLogFileManager->open();
    qInstallMessageHandler(logMessageHandler);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, true);
    for (int i = 0; i < argc; ++i)
        qDebug().noquote() << "arg[" << i << "] = " << QString::fromLocal8Bit(argv[i]);
    gWindowsUpgradeTarget = parentProcessImagePath();
    qDebug() << "gWindowsUpgradeTarget = " << gWindowsUpgradeTarget;

    auto application = std::make_unique<QApplication>(gQtArgumentCount, gQtArguments);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/logo.ico")));
    // The interface names its faces "Avenir Next" and "Avenir Light"; the program ships Lato in
    // their place, so those names resolve to it instead of the system's fallback face.
    QFont::insertSubstitution(QStringLiteral("Avenir Next"), QStringLiteral("Lato"));
    QFont::insertSubstitutions(QStringLiteral("Avenir Light"), {QStringLiteral("Lato Light"), QStringLiteral("Lato")});
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(translationFileForLocale(), QString(), QString(), QString()))
        QCoreApplication::installTranslator(translator.get());

    qmlRegisterType<NativeRtspVideo>("NativeRtspVideo", 1, 0, "NativeRtspVideo");

    int result = 0;
    try {
        gNativeUiManager = new Sender::NativeUiManager(nullptr);
        Sender::NativeUiManager* bridge = gNativeUiManager;
        auto engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImageProvider(QStringLiteral("screenImageProvider"), new ScreenImageProvider());
        engine->addImageProvider(QStringLiteral("previewImageProvider"), bridge->thumbnailProvider());
        engine->addImageProvider(QStringLiteral("windowImageProvider"), bridge->imageProvider());
        engine->addImageProvider(QStringLiteral("windowIconProvider"), bridge->iconProvider());
        engine->rootContext()->setContextProperty(QStringLiteral("nativeUiManager"), bridge);
        const QUrl mainUrl(QString::fromLatin1(kMainQmlUrl));
        QObject::connect(engine.get(), &QQmlApplicationEngine::objectCreated, application.get(),
                         ObjectCreatedCheck{mainUrl}, Qt::QueuedConnection);
        QObject::connect(engine.get(), &QQmlApplicationEngine::objectCreated, application.get(),
                         [](QObject* object, const QUrl&) { logFirstFrame(object); });
        engine->load(mainUrl);
        result = QApplication::exec();
        // The providers belong to the engine: no thread of the bridge may fill them once it is gone.
        bridge->close();
        engine.reset();
    } catch (const std::string& text) {
        qDebug().noquote() << QString::fromStdString(text);
        result = 0;
    } catch (const std::exception& error) {
        qDebug().noquote() << error.what();
        result = 0;
    } catch (...) {
        qDebug().noquote() << "Other exception";
        result = 0;
    }
    translator.reset();
    application.reset();
    return result;
}
