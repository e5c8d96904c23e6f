#include "sender/app/application.h"

#include "sender/app/log_file_manager.h"
#include "sender/app/log_sink.h"
#include "sender/app/native_ui_manager.h"
#include "sender/app/screen_image_provider.h"
#include "sender/app/translation.h"
#include "sender/app/upgrade_target.h"

#include <QApplication>
#include <QDebug>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QTranslator>
#include <QUrl>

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

// Ends the event loop with -1 as soon as it starts when the main QML file yields no root object.
struct ObjectCreatedCheck {
    QUrl mainUrl;
    void operator()(QObject* object, const QUrl& url) const
    {
        if (!object && url == mainUrl)
            QCoreApplication::exit(-1);
    }
};

} // namespace

int runApplication(int argc, char* argv[])
{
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
    auto translator = std::make_unique<QTranslator>();
    if (translator->load(translationFileForLocale(), QString(), QString(), QString()))
        QCoreApplication::installTranslator(translator.get());

    int result = 0;
    try {
        // Lives until the process ends.
        auto* bridge = new Sender::NativeUiManager(nullptr);
        auto engine = std::make_unique<QQmlApplicationEngine>();
        engine->addImageProvider(QStringLiteral("screenImageProvider"), new ScreenImageProvider());
        engine->addImageProvider(QStringLiteral("previewImageProvider"), bridge->thumbnailProvider());
        engine->addImageProvider(QStringLiteral("windowImageProvider"), bridge->imageProvider());
        engine->addImageProvider(QStringLiteral("windowIconProvider"), bridge->iconProvider());
        engine->rootContext()->setContextProperty(QStringLiteral("nativeUiManager"), bridge);
        const QUrl mainUrl(QString::fromLatin1(kMainQmlUrl));
        QObject::connect(engine.get(), &QQmlApplicationEngine::objectCreated, application.get(),
                         ObjectCreatedCheck{mainUrl}, Qt::QueuedConnection);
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
