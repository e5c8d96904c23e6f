// The parts of the application shell that need no bridge: the image providers, the translation
// chosen by the system language, the bridge's decision tables and the upgrade target.
#include "sender/app/image_provider.h"
#include "sender/app/screen_image_provider.h"
#include "sender/app/translation.h"
#include "sender/app/ui_decisions.h"
#include "sender/app/upgrade_target.h"
#include "win32/simulation.h"

#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QScreen>
#include <QtTest>

#include <thread>

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data is no
// test itself: it fills the table for the slot of the same name, which then runs once for each
// row.
class AppShellTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test and table row, and undoes the default locale set by the translation
    // test, so that no later test depends on it.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void imageProviderServesStoredPicturesByNumber();
    void imageProviderTakesPicturesFromAnotherThread();
    void screenProviderReportsTheRequestedPartOfTheScreen();
    void translationFollowsTheSystemLanguage_data();
    void translationFollowsTheSystemLanguage();
    void deviceConnectPlanFollowsTheSsidTable_data();
    void deviceConnectPlanFollowsTheSsidTable();
    void moderationControlArgumentsAreBoundedToKnownValues();
    void upgradeTargetIsTheParentProcessImage();
};

namespace {

QPixmap filledPixmap(int width, int height, Qt::GlobalColor colour) {
    QPixmap pixmap(width, height);
    pixmap.fill(colour);
    return pixmap;
}

}  // namespace

void AppShellTest::imageProviderServesStoredPicturesByNumber() {
    ImageProvider provider;
    provider.updateView(3, filledPixmap(320, 240, Qt::red));
    provider.updateView(7, filledPixmap(10, 10, Qt::blue));

    // The part from "#" on only defeats QML's cache; every time stamp gets the same picture.
    QSize reported(-5, -5);
    const QPixmap first = provider.requestPixmap(QStringLiteral("3#1700000000000"), &reported, QSize(160, 100));
    const QPixmap again = provider.requestPixmap(QStringLiteral("3#1700000000999"), nullptr, QSize(160, 100));
    // The stored picture is 4:3 and the request 8:5, yet the result has exactly the requested
    // size: the picture is stretched, not fitted with its proportions kept.
    QCOMPARE(first.size(), QSize(160, 100));
    QCOMPARE(again.size(), QSize(160, 100));
    QCOMPARE(first.toImage().pixelColor(80, 50), QColor(Qt::red));
    // The provider leaves the size argument alone. The impossible start value of -5 would show any
    // write to it, and the second request passes no pointer at all.
    QCOMPARE(reported, QSize(-5, -5));

    // An id without "#" is valid too, and a 10x10 picture is scaled up as readily as down.
    QCOMPARE(provider.requestPixmap(QStringLiteral("7"), nullptr, QSize(20, 30)).size(), QSize(20, 30));
    // A number without a picture gives a null pixmap, not a placeholder.
    QVERIFY(provider.requestPixmap(QStringLiteral("9#5"), nullptr, QSize(20, 30)).isNull());
    // A number that is not one reads as 0: nothing is stored there.
    QVERIFY(provider.requestPixmap(QStringLiteral("abc#5"), nullptr, QSize(20, 30)).isNull());

    // A later picture replaces the earlier one.
    provider.updateView(3, filledPixmap(32, 24, Qt::green));
    QCOMPARE(provider.requestPixmap(QStringLiteral("3#2"), nullptr, QSize(16, 12)).toImage().pixelColor(8, 6),
             QColor(Qt::green));
}

void AppShellTest::imageProviderTakesPicturesFromAnotherThread() {
    ImageProvider provider;
    // Moderation thumbnails arrive on a WebRTC thread while QML reads on the GUI thread.
    std::thread writer([&provider] {
        for (int round = 0; round < 200; ++round) {
            QImage image(64, 48, QImage::Format_ARGB32);
            image.fill(round % 2 ? Qt::black : Qt::white);
            // Hands over a QImage, not a QPixmap as elsewhere, because QPixmap belongs to the GUI
            // thread while QImage may be filled on any. The numbers cycle through 0 to 3, so the
            // threads keep meeting on the same entries.
            provider.updateView(round % 4, image);
        }
    });
    for (int round = 0; round < 200; ++round) {
        const QPixmap pixmap = provider.requestPixmap(QString::number(round % 4), nullptr, QSize(32, 24));
        // Null is allowed because the reader may ask before the writer has stored the first
        // picture under that number. A picture of any other size is not.
        QVERIFY(pixmap.isNull() || pixmap.size() == QSize(32, 24));
    }
    writer.join();
    // After the join each of the four numbers has been written, so null is no longer an acceptable
    // answer.
    QCOMPARE(provider.requestPixmap(QStringLiteral("3"), nullptr, QSize(32, 24)).size(), QSize(32, 24));
}

void AppShellTest::screenProviderReportsTheRequestedPartOfTheScreen() {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    ScreenImageProvider provider;
    QSize reported;
    const QPixmap grab = provider.requestPixmap(QStringLiteral("id"), &reported, QSize(400, 300));
    // The reported size is the request limited to the screen in each direction: on an 800x600
    // screen, 400x300 is reported as it is, and 100000x100000 below as 800x600.
    QCOMPARE(reported, QSize(qMin(400, screen.width()), qMin(300, screen.height())));
    // Some platforms cannot grab the screen and give a null pixmap. Where there is a picture, it
    // shows the whole screen, not the requested part.
    if (!grab.isNull())
        QCOMPARE(grab.size(), screen);
    provider.requestPixmap(QStringLiteral("id"), &reported, QSize(100000, 100000));
    QCOMPARE(reported, screen);
}

// File names do not always follow the language code: Czech (cs) uses cz.qm, Arabic (ar) uses
// sa.qm, and both forms of Norwegian share no.qm. For Chinese the territory decides, and of the
// four listed only the mainland gets zh_CN.qm. Greek stands for a language without a translation,
// which falls back to English.
void AppShellTest::translationFollowsTheSystemLanguage_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("file");
    QTest::newRow("Nynorsk") << "nn_NO"
                             << ":/no.qm";
    QTest::newRow("Bokmal") << "nb_NO"
                            << ":/no.qm";
    QTest::newRow("German") << "de_AT"
                            << ":/de.qm";
    QTest::newRow("Czech") << "cs_CZ"
                           << ":/cz.qm";
    QTest::newRow("Arabic") << "ar_SA"
                            << ":/sa.qm";
    QTest::newRow("mainland Chinese") << "zh_CN"
                                      << ":/zh_CN.qm";
    QTest::newRow("Taiwan") << "zh_TW"
                            << ":/zh_TW.qm";
    QTest::newRow("Hong Kong") << "zh_HK"
                               << ":/zh_TW.qm";
    QTest::newRow("Singapore") << "zh_SG"
                               << ":/zh_TW.qm";
    QTest::newRow("English") << "en_GB"
                             << ":/en.qm";
    QTest::newRow("Greek") << "el_GR"
                           << ":/en.qm";
}

void AppShellTest::translationFollowsTheSystemLanguage() {
    QFETCH(QString, locale);
    QFETCH(QString, file);
    // translationFileForLocale() takes no argument, so the language is set through Qt's default
    // locale.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(translationFileForLocale(), file);
}

// The rows add up to one rule. If the receiver names a network and the sender is already on it,
// the Wi-Fi address is used; otherwise the mDNS address is. Switching Wi-Fi is planned only when a
// named network differs from the current one and both addresses are equal.
void AppShellTest::deviceConnectPlanFollowsTheSsidTable_data() {
    QTest::addColumn<QString>("wifiIp");
    QTest::addColumn<QString>("mdnsIp");
    QTest::addColumn<QString>("ssid");
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("switchWifi");
    QTest::addColumn<QString>("address");
    QTest::newRow("other network, one address") << "10.0.0.5"
                                                << "10.0.0.5"
                                                << "ABC"
                                                << "home" << true << "10.0.0.5";
    // SSIDs are compared with case, so "ABC" and "abc" are two networks and a switch is planned.
    QTest::newRow("case counts") << "10.0.0.5"
                                 << "10.0.0.5"
                                 << "ABC"
                                 << "abc" << true << "10.0.0.5";
    QTest::newRow("other network, two addresses") << "10.0.0.5"
                                                  << "192.168.1.9"
                                                  << "ABC"
                                                  << "home" << false << "192.168.1.9";
    QTest::newRow("same network") << "10.0.0.5"
                                  << "192.168.1.9"
                                  << "ABC"
                                  << "ABC" << false << "10.0.0.5";
    QTest::newRow("no SSID") << "10.0.0.5"
                             << "192.168.1.9"
                             << ""
                             << "home" << false << "192.168.1.9";
    // Two empty names are equal but must not count as the same network: that would select the
    // Wi-Fi address, which is empty here.
    QTest::newRow("no SSID, not connected") << ""
                                            << "192.168.1.9"
                                            << ""
                                            << "" << false << "192.168.1.9";
}

void AppShellTest::deviceConnectPlanFollowsTheSsidTable() {
    QFETCH(QString, wifiIp);
    QFETCH(QString, mdnsIp);
    QFETCH(QString, ssid);
    QFETCH(QString, current);
    QFETCH(bool, switchWifi);
    QFETCH(QString, address);
    const Sender::DeviceConnectPlan plan = Sender::planDeviceConnect(wifiIp, mdnsIp, ssid, current);
    QCOMPARE(plan.switchWifi, switchWifi);
    QCOMPARE(plan.address, address);
}

void AppShellTest::moderationControlArgumentsAreBoundedToKnownValues() {
    struct Case {
        int control, fullscreen, location, permission;
        int wantControl, wantFocus, wantPosition;
    };
    // Values outside the known ones fall back to 11 for control, 2 for focus and 5 for position,
    // whether too large (42, 9, 4) or negative. The fallbacks map to themselves, as the last row
    // shows, so mapping twice changes nothing.
    const Case cases[] = {
        {42, 9, 4, 15, 11, 2, 5},  {0, 0, 0, 1, 0, 0, 0},   {10, 1, 3, 8, 10, 1, 3},
        {-1, -1, -1, 0, 11, 2, 5}, {11, 2, 5, 2, 11, 2, 5},
    };
    for (const Case& c : cases) {
        const Sender::ModerationControl mapped =
            Sender::mapModerationControl(c.control, c.fullscreen, c.location, c.permission);
        QCOMPARE(mapped.control, c.wantControl);
        QCOMPARE(mapped.focus, c.wantFocus);
        QCOMPARE(mapped.position, c.wantPosition);
        // The permission is handed through without any bound: 15 in the first row comes back as
        // 15.
        QCOMPARE(mapped.permission, c.permission);
    }
}

void AppShellTest::upgradeTargetIsTheParentProcessImage() {
    compat::win32::sim::Scope scope;
    auto& simulation = compat::win32::sim::Simulation::instance();
    simulation.addProcess({40, 1, L"explorer.exe", L"C:\\Windows\\explorer.exe"});
    // The second number is the parent's id. The lookup goes from the current process 41 to its
    // parent 40 and returns the image path of 40, not its own.
    simulation.addProcess({41, 40, L"quorvane", L"C:\\Program Files\\Quorvane\\quorvane"});
    simulation.setCurrentProcessId(41);
    QCOMPARE(parentProcessImagePath(), QStringLiteral("C:\\Windows\\explorer.exe"));

    // A parent that is gone leaves the target empty.
    simulation.removeProcess(40);
    // Process 41 still names 40 as its parent, but an id without a running process yields no path.
    QCOMPARE(parentProcessImagePath(), QString());
}

// Creates a GUI application object before the tests run, which QPixmap and the primary screen
// need; the guiless variant would not do.
QTEST_MAIN(AppShellTest)
#include "app_shell_test.moc"
