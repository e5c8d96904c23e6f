// The UI bridge over the simulated Windows layer and WLAN service, driven as QML and the services
// beneath it drive it: invokables on the test (GUI) thread, callbacks from threads of their own.
#include "tests/sender/app/bridge_test_support.h"
#include "tests/support/qt_log_capture.h"

#include "sender/app/native_ui_manager.h"
#include "win32/gdi.h"
#include "win32/simulation.h"

#include <QBuffer>
#include <QImage>
#include <QMetaMethod>
#include <QtTest>

#include <cstdlib>
#include <list>
#include <thread>

using bridgetest::SignalRecorder;
using bridgetest::SimulatedHome;
using testsupport::QtLogCapture;
using wirelesscollaborationprotocol::ModerationClientInfo;
using wirelesscollaborationprotocol::ModerationSessionInfo;

namespace {

// Encodes a plain picture in memory, so that the bridge's own decoder is put to work. PNG loses
// nothing, which lets the tests compare exact colours afterwards.
QByteArray pngOf(int width, int height, Qt::GlobalColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Nothing is copied: the result points into the byte array, which must stay alive and unchanged
// for as long as the buffer is used. The parameter is not const because the buffer wants a
// writable pointer.
ThumbnailBuffer thumbnailOf(QByteArray& bytes) {
    return ThumbnailBuffer{static_cast<int32_t>(bytes.size()), reinterpret_cast<uint8_t*>(bytes.data())};
}

// The state decides where the participant is listed. In these tests 0 goes to the participants, 1
// and 2 to the playing list, and 3 to neither.
ModerationSessionInfo session(int state, int audio = 0, int focus = 0, int position = 1) {
    ModerationSessionInfo info;
    info.sessionID = "1";
    info.sessionType = 1;
    info.state = state;
    info.audio = audio;
    info.focus = focus;
    info.position = position;
    return info;
}

// Sets only what a receiver found by mDNS needs. The other fields keep their defaults, and columns
// 1 and 4 of its row are expected to be empty.
Sender::DeviceInfo device(const char* host, const char* mdnsIp) {
    Sender::DeviceInfo info;
    info.hostName = QString::fromLatin1(host);
    info.mdnsIp = QString::fromLatin1(mdnsIp);
    info.rssi = -100;
    info.color1 = QStringLiteral("#ff0000");
    info.color2 = QStringLiteral("#0000ff");
    return info;
}

// Sets or removes an environment variable for one scope and puts the old state back at the end, so
// that one data row can't leak into the next.
class EnvironmentVariable {
public:
    // The old value is read in the initialiser list, before the body changes the variable.
    EnvironmentVariable(const char* name, const QByteArray& value)
        : mName(name), mOld(qgetenv(name)), mHad(qEnvironmentVariableIsSet(name)) {
        // A null byte array means unset; an empty one that isn't null would set the variable to an
        // empty value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentVariable() {
        if (mHad)
            qputenv(mName, mOld);
        else
            qunsetenv(mName);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* mName;
    QByteArray mOld;
    // Needed beside mOld because qgetenv gives an empty result both for an unset variable and for
    // an empty one.
    bool mHad;
};

}  // namespace

// Receives signals by their declared names, as QML does.
class NamedSlotReceiver : public QObject {
    Q_OBJECT
public:
    // Starts at a value the test never sends, so the wait can't succeed before the signal has
    // arrived.
    int authResult = -1;
    QString url;
public slots:
    void onAuth(int result) { authResult = result; }
    void onRemote(int id, QString address, bool result) {
        Q_UNUSED(id);
        Q_UNUSED(result);
        url = address;
    }
};

// There is no init here: each test that needs a bridge builds its own, with the simulated home
// declared first so that it outlives the bridge. The bridge is never opened in these tests; the
// callbacks are called directly.
class BridgeTest : public QObject {
    Q_OBJECT

private slots:
    // First: the meta-type must not be known before the first bridge exists.
    void queuedSignalsCarryTheirTypesFromTheFirstBridgeOn();
    void constantsAnswerTheirValuesBeforeOpen();
    void interfaceKeepsItsDeclarationOrder();
    void stateChangeNotifyStoresEveryValueAndWarnsOfUnknownOnes();
    void userNameFallsBackThroughTheEnvironment_data();
    void userNameFallsBackThroughTheEnvironment();
    void picturesFolderIsCreated();
    void windowListRowsIconsAndThumbnails();
    void deviceListFollowsTheUiState();
    void moderationListsSplitParticipantsByState();
    void moderationThumbnailsFillFourTiles();
    void sessionReportsBecomeSignalsInOrderFromAnyThread();
    void audioAnswerWithoutRequestIsTheReceiversChange();
};

// Qt Test runs the slots in the order of their declaration, so this test sees the process before a
// bridge has registered anything.
void BridgeTest::queuedSignalsCarryTheirTypesFromTheFirstBridgeOn() {
    // 0 is Qt's answer for a type name it doesn't know. Anything else would mean that the rest of
    // the test proves nothing about the constructor.
    QCOMPARE(QMetaType::type("int32_t"), 0);
    SimulatedHome home;
    Sender::NativeUiManager bridge;
    NamedSlotReceiver receiver;
    // A queued connection has to copy its arguments and finds their types by name. Were int32_t
    // still unknown after the constructor, connect would return false here.
    QVERIFY(QObject::connect(&bridge, SIGNAL(authResult(int32_t)), &receiver, SLOT(onAuth(int)), Qt::QueuedConnection));
    QVERIFY(QObject::connect(&bridge, SIGNAL(startRemoteStreamingWithUrl(int32_t, QString, bool)), &receiver,
                             SLOT(onRemote(int, QString, bool)), Qt::QueuedConnection));
    // Emits from a second thread, as the session does. After the join both calls are waiting in
    // the event queue, and the QTRY lines below run the loop that delivers them.
    std::thread([&bridge] {
        bridge.sessionAuthReslt(2);
        bridge.remoteSessionStartReslt(3, QStringLiteral("rtsp://127.0.0.1/x"), true);
    }).join();
    QTRY_COMPARE(receiver.authResult, 2);
    QTRY_COMPARE(receiver.url, QStringLiteral("rtsp://127.0.0.1/x"));
}

void BridgeTest::constantsAnswerTheirValuesBeforeOpen() {
    SimulatedHome home;
    Sender::NativeUiManager bridge;
    // The position in the array is the expected value: ui_STATE_CONNECTING stands at index 3 and
    // must return 3. A state put in the middle would shift all that follow it.
    const char* const states[] = {"ui_STATE_INIT",
                                  "ui_STATE_START_DEVICE_DISCOVERY",
                                  "ui_STATE_WAIT_CONNECT",
                                  "ui_STATE_CONNECTING",
                                  "ui_STATE_CONNECT_FAIL",
                                  "ui_STATE_WAIT_INPUT_LOGIN_CODE",
                                  "ui_STATE_WAIT_START_STREAMING",
                                  "ui_STATE_STREAMING_STARTING",
                                  "ui_STATE_STREAMING_STARTED",
                                  "ui_STATE_STREAMING_PAUSED",
                                  "ui_STATE_WAIT_MODERATOR_PASSWORD",
                                  "ui_STATE_MODERATION",
                                  "ui_STATE_MODERATION_STREAMING_STARTING",
                                  "ui_STATE_MODERATION_STREAMING_STARTED",
                                  "ui_STATE_MODERATION_STREAMING_PAUSED",
                                  "ui_STATE_END"};
    // Position is value here as well: PAUSE is 0, STOP is 5 and NONE is 11.
    const char* const controls[] = {
        "ui_MODERATION_CONTROL_PAUSE",      "ui_MODERATION_CONTROL_RESUME",         "ui_MODERATION_CONTROL_MUTE",
        "ui_MODERATION_CONTROL_UNMUTE",     "ui_MODERATION_CONTROL_START",          "ui_MODERATION_CONTROL_STOP",
        "ui_MODERATION_CONTROL_DISCONNECT", "ui_MODERATION_CONTROL_DISCONNECT_ALL", "ui_MODERATION_CONTROL_THUMBNAL",
        "ui_MODERATION_CONTROL_LOCK",       "ui_MODERATION_CONTROL_UNLOCK",         "ui_MODERATION_CONTROL_NONE"};
    // Called by name, as QML calls them.
    for (int round = 0; round < 2; ++round) {
        // The bound is the length of the states array, so both must grow together.
        for (int value = 0; value < 16; ++value) {
            // -1 is no valid answer, so a call that returns without setting the result fails the
            // comparison.
            int result = -1;
            QVERIFY(QMetaObject::invokeMethod(&bridge, states[value], Q_RETURN_ARG(int, result)));
            QCOMPARE(result, value);
        }
        // The bound is the length of the controls array.
        for (int value = 0; value < 12; ++value) {
            int result = -1;
            QVERIFY(QMetaObject::invokeMethod(&bridge, controls[value], Q_RETURN_ARG(int, result)));
            QCOMPARE(result, value);
        }
    }
    QCOMPARE(bridge.getVersion(), QStringLiteral("v2.2.2"));
}

// Pins names and order of the bridge's interface through its meta-object, so that a signal added,
// removed or moved shows up here.
void BridgeTest::interfaceKeepsItsDeclarationOrder() {
    const QMetaObject& meta = Sender::NativeUiManager::staticMetaObject;
    QStringList signalNames;
    QStringList invokables;
    // Starting at methodOffset leaves out what QObject itself declares.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        // Slots match neither branch and are left out of both lists.
        if (method.methodType() == QMetaMethod::Signal)
            signalNames.append(QString::fromLatin1(method.name()));
        else if (method.methodType() == QMetaMethod::Method)
            invokables.append(QString::fromLatin1(method.name()));
    }
    QCOMPARE(signalNames.size(), 45);
    QCOMPARE(signalNames.first(), QStringLiteral("queryDeviceListFinish"));
    // The fixed places in the middle catch a swap that the total and the two ends would miss.
    QCOMPARE(signalNames.indexOf(QStringLiteral("startRemoteStreamingWithUrl")), 17);
    QCOMPARE(signalNames.indexOf(QStringLiteral("windowListUpdate")), 36);
    QCOMPARE(signalNames.last(), QStringLiteral("upgradeResultDownloadFail"));
    QCOMPARE(invokables.first(), QStringLiteral("open"));
    QVERIFY(invokables.contains(QStringLiteral("requestoderatorRoleModeration")));
    QCOMPARE(invokables.last(), QStringLiteral("ui_MODERATION_CONTROL_NONE"));
    // indexOfEnumerator returns -1 for an enum that isn't registered with the meta-object.
    QCOMPARE(meta.indexOfEnumerator("Position") >= 0 && meta.indexOfEnumerator("Focus") >= 0, true);
}

void BridgeTest::stateChangeNotifyStoresEveryValueAndWarnsOfUnknownOnes() {
    SimulatedHome home;
    Sender::NativeUiManager bridge;
    QtLogCapture log;
    bridge.stateChangeNotify(2);
    QVERIFY(log.contains(QStringLiteral("stateChangeNotify  state :  STATE_WAIT_CONNECT ( 2 )")));
    // 13 is one of the values the ui_STATE_ invokables return, yet it gets the warning in place of
    // a name. 15 has a name again, so the known states don't form one unbroken range.
    bridge.stateChangeNotify(13);
    QVERIFY(log.contains(QStringLiteral("WARNING!!! unknown state =  13")));
    bridge.stateChangeNotify(15);
    QVERIFY(log.contains(QStringLiteral("STATE_END ( 15 )")));

    // A Wi-Fi join given up is reported whatever the state.
    SignalRecorder signals_(&bridge);
    // Any state other than connecting will do. A failed connectByIP would stay silent here, while
    // connectFail must still be heard.
    bridge.stateChangeNotify(13);
    bridge.connectFail();
    QVERIFY(signals_.waitFor(QStringLiteral("connectResult")));
    QCOMPARE(signals_.last(QStringLiteral("connectResult")), (QVariantList{false, false, 0}));
}

// Each row gives USER, USERNAME, the name in the settings file and the name expected. A default
// QByteArray is null and so means that the variable is unset.
void BridgeTest::userNameFallsBackThroughTheEnvironment_data() {
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("username");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("USER first") << QByteArray("ada") << QByteArray("grace") << QString() << "ada";
    QTest::newRow("then USERNAME") << QByteArray() << QByteArray("grace") << QString() << "grace";
    // With both variables unset and nothing stored, the bridge falls back to a fixed name.
    QTest::newRow("then sender") << QByteArray() << QByteArray() << QString() << "sender";
    // The two bytes c3 b8 are one letter in UTF-8; reading them as Latin-1 would give two wrong
    // ones.
    QTest::newRow("UTF-8 name") << QByteArray("J\xc3\xb8rn") << QByteArray() << QString()
                                << QString::fromUtf8("J\xc3\xb8rn");
    // USER is set here as well, which shows that the stored name wins over the environment.
    QTest::newRow("stored name stays") << QByteArray("ada") << QByteArray() << "Lin"
                                       << "Lin";
}

void BridgeTest::userNameFallsBackThroughTheEnvironment() {
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, username);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    SimulatedHome home;
    // The settings file must be written before the bridge is built, because the constructor is
    // what reads it.
    if (!stored.isEmpty())
        home.writeConfig(QStringLiteral("user_name=\"%1\"").arg(stored));
    // Both guards stand before the bridge, so it sees the changed environment, and the old values
    // return only after it is gone.
    EnvironmentVariable userVariable("USER", user);
    EnvironmentVariable usernameVariable("USERNAME", username);
    Sender::NativeUiManager bridge;
    QCOMPARE(bridge.getUserName(), expected);
    // Written back to the settings file.
    QVERIFY2(home.configText().contains(QStringLiteral("user_name=\"%1\"").arg(expected)),
             qPrintable(home.configText()));

    // The file is read while the bridge is still alive, so a new name must be saved at once and
    // not at shutdown.
    bridge.setUserName(QStringLiteral("Room presenter"));
    QCOMPARE(bridge.getUserName(), QStringLiteral("Room presenter"));
    QVERIFY(home.configText().contains(QStringLiteral("user_name=\"Room presenter\"")));
}

// Asking for the folder is what creates it; the simulated home is enough, with no call to open.
void BridgeTest::picturesFolderIsCreated() {
    SimulatedHome home;
    Sender::NativeUiManager bridge;
    QCOMPARE(bridge.getHomeDirectory(), home.path());
    const QString pictures = bridge.getPicturesDirectory();
    // The path ends in a slash, unlike that of the home directory, so a file name can be appended
    // directly.
    QCOMPARE(pictures, home.path() + QStringLiteral("/Pictures/"));
    QVERIFY(QDir(pictures).exists());
}

// Follows the window list from the constructor's first listing through a later, shorter one to a
// forced clean, including the pictures that go with the rows.
void BridgeTest::windowListRowsIconsAndThumbnails() {
    SimulatedHome home;
    auto& sim = compat::win32::sim::Simulation::instance();
    // The windows below carry this process number, so the process has to exist first.
    sim.addProcess({42, 1, L"editor", L"/usr/bin/editor"});
    // The colour is alpha, red, green, blue: 0xFFFF0000 is opaque red, which the icon check below
    // compares with Qt::red.
    const HICON icon = compat::win32::createIcon(compat::win32::PixelImage(32, 32, 0xFFFF0000u));
    HWND windows[3];
    const wchar_t* const titles[] = {L"Report", L"Slides", L"Notes"};
    for (int i = 0; i < 3; ++i) {
        compat::win32::sim::WindowSpec spec;
        spec.processId = 42;
        spec.title = titles[i];
        // All three windows share one icon handle, so it is destroyed only once, at the end of the
        // test.
        spec.bigIcon = icon;
        spec.fill = 0xFF00FF00u;
        windows[i] = sim.addWindow(spec);
    }

    // The constructor lists the windows before QML exists.
    Sender::NativeUiManager bridge;
    ImageProvider* icons = bridge.iconProvider();
    ImageProvider* thumbnails = bridge.imageProvider();
    // The test owns the providers in place of a QML engine, which would take ownership. Declared
    // after the bridge, they are destroyed before it.
    std::unique_ptr<ImageProvider> iconsOwner(icons);
    std::unique_ptr<ImageProvider> thumbnailsOwner(thumbnails);
    // Counting copies the current list into the cache that getWindowList reads, so it has to come
    // before the rows are read.
    QCOMPARE(bridge.countWindowList(), 3);
    const QStringList first = bridge.getWindowList(0);
    QCOMPARE(first.size(), 3);
    QCOMPARE(first[0], QStringLiteral("0"));
    // The window handle travels as a signed decimal number in text.
    QCOMPARE(first[1], QString::number(static_cast<qint64>(reinterpret_cast<std::intptr_t>(windows[0]))));
    QCOMPARE(first[2], QStringLiteral("Report"));
    // The number before the # chooses the picture. The plain id 2 further down reaches the same
    // icon, so the part after it doesn't affect the choice.
    QCOMPARE(icons->requestPixmap(QStringLiteral("2#1"), nullptr, QSize(16, 16)).toImage().pixelColor(1, 1),
             QColor(Qt::red));
    // The picture is delivered in the size asked for, whatever the size of the window.
    QCOMPARE(thumbnails->requestPixmap(QStringLiteral("1#1"), nullptr, QSize(32, 24)).size(), QSize(32, 24));

    // A later listing with two windows: rows replaced, pictures beyond the new count stay.
    SignalRecorder signals_(&bridge);
    // Taking away the middle window moves Notes from row 2 to row 1.
    sim.removeWindow(windows[1]);
    bridge.getPlatformWindowListInfo();
    QVERIFY(signals_.waitFor(QStringLiteral("windowListUpdate")));
    // Two windows give two icon signals and two image signals. The list signal comes last, so QML
    // reads the rows when their pictures are already in place.
    QCOMPARE(signals_.names(), (QStringList{"windowListIconUpdate", "windowListIconUpdate", "windowListImageUpdate",
                                            "windowListImageUpdate", "windowListUpdate"}));
    // The argument is the index of the picture, so the second icon signal carries 1.
    QCOMPARE(signals_.emissions()[1].arguments, (QVariantList{1}));
    QCOMPARE(bridge.getWindowList(2)[2], QStringLiteral("Notes"));  // the cache until the next count
    QCOMPARE(bridge.countWindowList(), 2);
    QCOMPARE(bridge.getWindowList(1)[2], QStringLiteral("Notes"));
    // An index past the end gives an empty row instead of an error.
    QVERIFY(bridge.getWindowList(2).isEmpty());
    QVERIFY(!icons->requestPixmap(QStringLiteral("2"), nullptr, QSize(8, 8)).isNull());

    bridge.forceCleanWindowList();
    // Cleaning leaves the cached rows alone: row 0 still reads as before, and only the next count
    // brings the length down to 0.
    QCOMPARE(bridge.getWindowList(0)[2], QStringLiteral("Report"));
    QCOMPARE(bridge.countWindowList(), 0);
    DestroyIcon(icon);
}

// Four discovery reports arrive in different UI states. The test checks which of them change the
// list and which of them QML is told about.
void BridgeTest::deviceListFollowsTheUiState() {
    SimulatedHome home;
    Sender::NativeUiManager bridge;
    SignalRecorder signals_(&bridge);
    // The reports pass a pointer to these lists; joining each thread keeps them alive for the
    // whole call.
    const std::list<Sender::DeviceInfo> rooms{device("Room 1", "10.0.0.1"), device("Room 2", "10.0.0.2")};
    const std::list<Sender::DeviceInfo> none;

    bridge.stateChangeNotify(1);
    // Reported from discovery's search thread.
    std::thread([&] { bridge.searchDeviceResult(&rooms); }).join();
    QVERIFY(signals_.waitFor(QStringLiteral("queryDeviceListFinish")));
    QCOMPARE(bridge.countDeviceList(), 2);
    // Column 2 holds the address, column 3 the host name, and columns 5 and 6 the colours.
    QCOMPARE(bridge.getDevice(1), (QStringList{"0", "", "10.0.0.2", "Room 2", "", "#ff0000", "#0000ff"}));

    // An empty report just after discovery started keeps the list and says nothing.
    std::thread([&] { bridge.searchDeviceResult(&none); }).join();
    QCOMPARE(bridge.countDeviceList(), 2);

    // Outside the listing states the list changes silently.
    bridge.stateChangeNotify(6);
    const std::list<Sender::DeviceInfo> one{device("Room 3", "10.0.0.3")};
    std::thread([&] { bridge.searchDeviceResult(&one); }).join();
    QCOMPARE(bridge.countDeviceList(), 1);
    QCOMPARE(bridge.getDevice(0)[3], QStringLiteral("Room 3"));

    // In state 2 an empty report empties the list and is announced.
    bridge.stateChangeNotify(2);
    std::thread([&] { bridge.searchDeviceResult(&none); }).join();
    QVERIFY(signals_.waitFor(QStringLiteral("queryDeviceListFinish"), 2));
    // Exactly two signals for four reports: the first in state 1 and the last in state 2. The
    // empty one in state 1 and the one in state 6 added none.
    QCOMPARE(signals_.count(QStringLiteral("queryDeviceListFinish")), 2);
    QCOMPARE(bridge.getDevice(0)[3], QStringLiteral("Room 3"));  // the cache until the next count
    QCOMPARE(bridge.countDeviceList(), 0);
    // The count has just emptied the cache, so the index is now out of range.
    QVERIFY(bridge.getDevice(0).isEmpty());
}

// Checks how participants and their sessions are spread over the two lists, and what the columns
// of a row hold: id, name, state, audio, focus and position.
void BridgeTest::moderationListsSplitParticipantsByState() {
    SimulatedHome home;
    Sender::NativeUiManager bridge;
    std::unique_ptr<ImageProvider> previews(bridge.thumbnailProvider());
    SignalRecorder signals_(&bridge);

    std::vector<ModerationClientInfo> clients(4);
    clients[0] = {"Idle", "11", {}};
    clients[1] = {"Presenter", "12", {session(1, 1, 1, 2)}};
    clients[2] = {"Twice", "13", {session(0), session(0, 0, 0, 3)}};
    clients[3] = {"Gone", "14", {session(3)}};
    std::thread([&] { bridge.moderationListNotify(clients); }).join();
    QVERIFY(signals_.waitFor(QStringLiteral("moderationListResult")));
    // Rows are made per session, not per person: Idle gives one, Twice gives two, and Presenter
    // and Gone give none, which makes three.
    QCOMPARE(bridge.countModerationList(), 3);
    // A participant without a session still gets a row, with state 0, audio 2, no focus and
    // position 5.
    QCOMPARE(bridge.getModerationList(0), (QStringList{"11", "Idle", "0", "2", "false", "5"}));
    // Row 2 is the second session of the same participant, told apart from the first by position
    // 3.
    QCOMPARE(bridge.getModerationList(2), (QStringList{"13", "Twice", "0", "0", "false", "3"}));
    QCOMPARE(bridge.countModerationPlayingList(), 1);
    // session(1, 1, 1, 2) appears as state 1, audio 1, focus true and position 2.
    QCOMPARE(bridge.getModerationPlayingList(0), (QStringList{"12", "Presenter", "1", "1", "true", "2"}));

    // Nobody plays any more while QML shows participants: tile 0 is cleared.
    previews->updateView(0, QImage(20, 20, QImage::Format_ARGB32));
    std::vector<ModerationClientInfo> idle{clients[0]};
    bridge.moderationListNotify(idle);
    // The 20 by 20 picture set above must be gone, replaced by a transparent one of 200 by 200.
    const QImage tile = previews->requestPixmap(QStringLiteral("0"), nullptr, QSize(200, 200)).toImage();
    QCOMPARE(tile.size(), QSize(200, 200));
    QCOMPARE(tile.pixelColor(100, 100).alpha(), 0);

    // An empty list empties both and is announced all the same.
    bridge.moderationListNotify({});
    // The third signal: one each for the four clients, the single idle one and the empty list.
    QVERIFY(signals_.waitFor(QStringLiteral("moderationListResult"), 3));
    QCOMPARE(bridge.countModerationList(), 0);
    QCOMPARE(bridge.countModerationPlayingList(), 0);
}

// Thumbnails arrive as a bare list without ids, so they are matched to the playing list by
// position. That is why the two counts must agree.
void BridgeTest::moderationThumbnailsFillFourTiles() {
    SimulatedHome home;
    Sender::NativeUiManager bridge;
    std::unique_ptr<ImageProvider> previews(bridge.thumbnailProvider());
    SignalRecorder signals_(&bridge);
    // States 1 and 2 both count as playing, so three thumbnails are expected.
    std::vector<ModerationClientInfo> clients{
        {"A", "1", {session(1)}}, {"B", "2", {session(2)}}, {"C", "3", {session(1)}}};
    bridge.moderationListNotify(clients);

    QByteArray red = pngOf(64, 48, Qt::red);
    QByteArray blue = pngOf(64, 48, Qt::blue);
    QByteArray garbage("not an image at all");
    // A set that does not match the playing list is dropped.
    std::thread([&] { bridge.moderationThumbnail({thumbnailOf(red), thumbnailOf(blue)}); }).join();
    // Three presenters, three thumbnails (one undecodable), delivered on a WebRTC thread.
    std::thread([&] {
        bridge.moderationThumbnail({thumbnailOf(red), thumbnailOf(garbage), thumbnailOf(blue)});
    }).join();
    QVERIFY(signals_.waitFor(QStringLiteral("moderationThumbnails")));
    // Both threads have ended and their signals arrive in order, so a count of 1 shows that the
    // set of two raised none.
    QCOMPARE(signals_.count(QStringLiteral("moderationThumbnails")), 1);
    QCOMPARE(previews->requestPixmap(QStringLiteral("0#9"), nullptr, QSize(32, 24)).toImage().pixelColor(5, 5),
             QColor(Qt::red));
    // The thumbnail that can't be decoded leaves its own tile empty; the blue one after it doesn't
    // move up.
    QVERIFY(previews->requestPixmap(QStringLiteral("1#9"), nullptr, QSize(32, 24)).isNull());
    QCOMPARE(previews->requestPixmap(QStringLiteral("2#9"), nullptr, QSize(32, 24)).toImage().pixelColor(5, 5),
             QColor(Qt::blue));
    // No presenter belongs to tile 3, so it is filled with a transparent picture to make up four.
    const QImage tile3 = previews->requestPixmap(QStringLiteral("3#9"), nullptr, QSize(200, 200)).toImage();
    QCOMPARE(tile3.size(), QSize(200, 200));
    QCOMPARE(tile3.pixelColor(10, 10).alpha(), 0);

    // Five presenters: five tiles, no transparent one added.
    std::vector<ModerationClientInfo> five;
    for (int i = 0; i < 5; ++i)
        five.push_back({"P", std::to_string(i + 1), {session(1)}});
    bridge.moderationListNotify(five);
    // All five entries point to the same bytes, which works because they are only read.
    std::vector<ThumbnailBuffer> set(5, thumbnailOf(blue));
    bridge.moderationThumbnail(set);
    // Read straight after the call, without waiting for a signal, so the tiles must be written
    // before moderationThumbnail returns. Tiles 3 and 4 are both blue, so padding to four tiles
    // overwrote neither.
    QCOMPARE(previews->requestPixmap(QStringLiteral("4"), nullptr, QSize(8, 8)).toImage().pixelColor(1, 1),
             QColor(Qt::blue));
    QCOMPARE(previews->requestPixmap(QStringLiteral("3"), nullptr, QSize(8, 8)).toImage().pixelColor(1, 1),
             QColor(Qt::blue));
}

// One thread sends a run of session reports, and the recorder must see their signals in the same
// order with the right arguments.
void BridgeTest::sessionReportsBecomeSignalsInOrderFromAnyThread() {
    SimulatedHome home;
    Sender::NativeUiManager bridge;
    SignalRecorder signals_(&bridge);
    std::thread([&] {
        bridge.sessionConnectResult(true, true, 6);
        bridge.sessionAuthReslt(1);
        bridge.sessionConnectionAcceptResult(true, "Vantry Receiver");
        bridge.sessionConnectionAcceptResult(true, "Vantry Receiver 2");
        bridge.sessionStartReslt(true);
        bridge.sessionPausedStateNotify();
        bridge.sessionPlayingStateNotify();
        bridge.remoteSessionStartReslt(4, QStringLiteral("rtsp://127.0.0.1:8554/live"), true);
        bridge.moderationControlStreamingNotify(0);
        // Of the three control values here, 0 becomes a pause signal and 5 a stop signal, while 3
        // raises nothing.
        bridge.moderationControlStreamingNotify(3);
        bridge.moderationControlStreamingNotify(5);
        // This report and the password report after it both come out as moderationSettingsResult.
        bridge.moderationSettingsNotify(false, 8);
        bridge.moderationPasswordChangeNotify(0);
        bridge.sessionOpenActionRequest();
        bridge.sessionDisconnectResult(true);
    }).join();
    // The last report sent is the one to wait for: once its signal is in, all earlier ones have
    // been delivered.
    QVERIFY(signals_.waitFor(QStringLiteral("disconnectResult")));
    // Fifteen calls make fourteen signals, since the control value 3 has none.
    QCOMPARE(signals_.names(),
             (QStringList{"connectResult", "authResult", "connectionAcceptResult", "connectionAcceptResult",
                          "startStreamingResult", "pauseStreamingResult", "resumeStreamingResult",
                          "startRemoteStreamingWithUrl", "moderationControlPause", "moderationControlStop",
                          "moderationSettingsResult", "moderationSettingsResult", "startStreamingRequest",
                          "disconnectResult"}));
    const auto& emitted = signals_.emissions();
    QCOMPARE(emitted[0].arguments, (QVariantList{true, true, 6}));
    QCOMPARE(emitted[1].arguments, (QVariantList{1}));
    // The first receiver name arrives as an empty string, while the same name with a 2 added
    // passes unchanged, so the match is on the whole name.
    QCOMPARE(emitted[2].arguments, (QVariantList{true, QString()}));
    QCOMPARE(emitted[3].arguments, (QVariantList{true, QStringLiteral("Vantry Receiver 2")}));
    QCOMPARE(emitted[7].arguments, (QVariantList{4, QStringLiteral("rtsp://127.0.0.1:8554/live"), true}));
    // The report was sent as false and 8 but reaches QML as true and 8.
    QCOMPARE(emitted[10].arguments, (QVariantList{true, 8}));
    QCOMPARE(emitted[11].arguments, (QVariantList{false, 0}));
}

// With no request pending, an audio report from the session still has to reach QML, so that its
// mute button follows the receiver.
void BridgeTest::audioAnswerWithoutRequestIsTheReceiversChange() {
    SimulatedHome home;
    Sender::NativeUiManager bridge;
    SignalRecorder signals_(&bridge);
    QtLogCapture log;
    // No stream: a request is refused with the log line and nothing is sent.
    bridge.muteStreaming();
    QVERIFY(log.contains(QStringLiteral("The session state is false.")));
    // false means the sound is now off and raises the mute signal; true raises the unmute signal.
    std::thread([&] {
        bridge.sessionAudioStateNotify(false);
        bridge.sessionAudioStateNotify(true);
    }).join();
    QVERIFY(signals_.waitFor(QStringLiteral("unmuteStreamingResult")));
    // Exactly two signals, so the refused request raised none of its own.
    QCOMPARE(signals_.names(), (QStringList{"muteStreamingResult", "unmuteStreamingResult"}));
    QCOMPARE(signals_.emissions()[0].arguments, (QVariantList{true}));
}

// Qt's own main is enough here: no test opens the bridge, so no network namespace has to be
// entered first.
QTEST_MAIN(BridgeTest)
#include "bridge_test.moc"
