// Moderation from the UI: the moderator's and the presenters' operations, the participant lists
// and the presenters' thumbnail tiles.
#include "sender/app/method_trace.h"
#include "sender/app/native_ui_manager.h"
#include "sender/app/ui_decisions.h"

#include <QColor>
#include <QDebug>
#include <QImage>
#include <QMetaObject>

namespace {

constexpr const char* kClassName = "NativeUiManager::";
constexpr int kRoleModerator = 1;
// The one status that requestoderatorRoleModeration reports with its own signal; other nonzero
// values count as a plain failure.
constexpr int32_t kStatusRoleOccupied = -32764;
constexpr int kThumbnailIntervalMs = 1000;
// The moderation window shows four tiles, 0 to 3; each holds an image once a set arrived.
constexpr int kLastTile = 3;
// Width and height of the blank tile, in pixels.
constexpr int kTileSizePixels = 200;
constexpr int kSessionStateOnline = 0;
constexpr int kSessionStatePlaying = 1;
constexpr int kSessionStatePaused = 2;
constexpr int kActionPause = 0;
constexpr int kActionResume = 1;
constexpr int kActionStop = 5;
constexpr int kFocusTrue = 1;

// The format needs an alpha channel for the tile to be see-through, and the fill is required
// because a new QImage has uninitialized pixels.
QImage transparentTile() {
    QImage tile(kTileSizePixels, kTileSizePixels, QImage::Format_ARGB32);
    tile.fill(QColor(Qt::transparent));
    return tile;
}

// Builds one six-column row: id, name, state, audio, focus, position. Numbers become decimal text
// and focus becomes "true" only for the value 1. moderationListNotify builds its row for a client
// without sessions in the same order, so both places must change together.
QStringList sessionRow(const wirelesscollaborationprotocol::ModerationClientInfo& client,
                       const wirelesscollaborationprotocol::ModerationSessionInfo& session) {
    return {QString::fromStdString(client.clientID),
            QString::fromStdString(client.clientName),
            QString::number(session.state),
            QString::number(session.audio),
            session.focus == kFocusTrue ? QStringLiteral("true") : QStringLiteral("false"),
            QString::number(session.position)};
}

}  // namespace

namespace Sender {

// Returns false also when there is no session controller, so false alone does not prove that a
// session is in another mode.
bool NativeUiManager::isOpenModeModeration() {
    MethodTrace trace(kClassName, "isOpenModeModeration");
    return mSessionController ? mSessionController->isModerationOpenMode() : false;
}

void NativeUiManager::requestoderatorRoleModeration(QString code) {
    // The moderator password is never logged.
    MethodTrace trace(kClassName, "requestoderatorRoleModeration");
    if (!mSessionController)
        return;
    // Only failures known at once are signalled here. Status 0 emits nothing; the outcome is then
    // emitted by moderationRequestModeratorResult or moderationRequestModeratorOccupied.
    const int32_t status = mSessionController->requestRole(kRoleModerator, code.toStdString());
    if (status == kStatusRoleOccupied)
        emit moderationModeratorOccupied();
    else if (status != 0)
        emit moderationModeratorResult(false);
}

void NativeUiManager::releaseModeratorRoleModeration() {
    MethodTrace trace(kClassName, "releaseModeratorRoleModeration");
    // The timer is stopped before the role is given up. The stop is a direct call, so this method
    // must run on the thread that owns the timer, unlike the queued start in
    // moderationRequestModeratorResult.
    if (mModerationThumbnailTimer)
        mModerationThumbnailTimer->stop();
    if (mSessionController)
        mSessionController->releaseModerator();
}

void NativeUiManager::forceCleanAllModerationList() {
    MethodTrace trace(kClassName, "forceCleanAllModerationList");
    {
        // This lock is released before the playing list is locked, so the two mutexes are never
        // held together here. The cached copies are not touched.
        std::lock_guard<std::mutex> lock(mModerationListMutex);
        mModerationList.clear();
    }
    std::lock_guard<std::mutex> lock(mModerationPlayingListMutex);
    mModerationPlayingList.clear();
}

void NativeUiManager::refreshPresenterListModeration() {
    MethodTrace trace(kClassName, "refreshPresenterListModeration");
    // Clearing comes before the sync request so that a fast answer through moderationListNotify is
    // not wiped afterwards. Until that answer arrives both counts are 0.
    forceCleanAllModerationList();
    if (mSessionController)
        mSessionController->listSyncModeration();
}

void NativeUiManager::controlPresenterModeration(int presenterId, int sessionId, int control, int fullscreen,
                                                 int location, int permission) {
    MethodTrace trace(kClassName, "controlPresenterModeration");
    qDebug().noquote() << "presenterId" << presenterId << "sessionId" << sessionId << "control" << control
                       << "fullscreen" << fullscreen << "location" << location << "permission" << permission;
    // The raw UI codes are translated by mapModerationControl before they reach the session; the
    // presenter and session ids pass through unchanged. The log line above shows the values before
    // translation.
    const ModerationControl mapped = mapModerationControl(control, fullscreen, location, permission);
    if (mSessionController)
        mSessionController->controlModeration(presenterId, sessionId, mapped.control, mapped.focus, mapped.position,
                                              mapped.permission);
}

bool NativeUiManager::getModuleStateModeration() {
    MethodTrace trace(kClassName, "getModuleStateModeration");
    return mSessionController ? mSessionController->isModerationOpen() : false;
}

void NativeUiManager::changePasswordModeration(QString newpassword) {
    // The new password is never logged.
    MethodTrace trace(kClassName, "changePasswordModeration");
    if (!mSessionController)
        return;
    // An empty password is sent as mode 0 with an empty string, any other as mode 1 with the text.
    if (newpassword.isEmpty())
        mSessionController->passwordChangeModeration(0, std::string());
    else
        mSessionController->passwordChangeModeration(1, newpassword.toStdString());
}

// Takes the snapshot that getModerationList reads, so call it before reading rows. Rows from an
// earlier count stay readable until the next call, even after the live list is cleared.
int NativeUiManager::countModerationList() {
    MethodTrace trace(kClassName, "countModerationList");
    std::lock_guard<std::mutex> lock(mModerationListMutex);
    mModerationListCache = mModerationList;
    qDebug().noquote() << "ModerationList size = " << mModerationList.size();
    qDebug().noquote() << "ModerationList cahce size = " << mModerationListCache.size();
    return mModerationListCache.size();
}

QStringList NativeUiManager::getModerationList(int index) {
    MethodTrace trace(kClassName, "getModerationList");
    // value() returns an empty QStringList for an index outside the snapshot, negative ones
    // included.
    return mModerationListCache.value(index);
}

// Same snapshot scheme as countModerationList, but with its own mutex and cache. The two counts
// are taken separately, so a list update between the calls can make them reflect different
// updates.
int NativeUiManager::countModerationPlayingList() {
    MethodTrace trace(kClassName, "countModerationPlayingList");
    std::lock_guard<std::mutex> lock(mModerationPlayingListMutex);
    mModerationPlayingListCache = mModerationPlayingList;
    qDebug().noquote() << "PlayingList size = " << mModerationPlayingList.size();
    qDebug().noquote() << "PlayingList cahce size = " << mModerationPlayingListCache.size();
    return mModerationPlayingListCache.size();
}

QStringList NativeUiManager::getModerationPlayingList(int index) {
    MethodTrace trace(kClassName, "getModerationPlayingList");
    return mModerationPlayingListCache.value(index);
}

void NativeUiManager::requestModerationThumbnailTask() {
    MethodTrace trace(kClassName, "requestModerationThumbnailTask");
    if (mSessionController)
        mSessionController->requestThumbnailModeration();
}

void NativeUiManager::moderationSettingsNotify(bool openSecurity, int passwordLength) {
    MethodTrace trace(kClassName, "moderationSettingsNotify");
    qDebug().noquote() << "open security  = " << openSecurity;
    qDebug().noquote() << "passwordLength  = " << passwordLength;
    // The signal's first argument is the opposite of openSecurity: an open session emits false.
    // moderationPasswordChangeNotify follows the same sense, with false for a password length of
    // 0.
    emit moderationSettingsResult(!openSecurity, passwordLength);
}

void NativeUiManager::moderationRequestModeratorResult(bool result) {
    MethodTrace trace(kClassName, "moderationRequestModeratorResult");
    qDebug().noquote() << "result  = " << result;
    if (result) {
        // The first thumbnails are requested directly, without waiting for the timer's first 1000
        // ms interval.
        if (mSessionController)
            mSessionController->requestThumbnailModeration();
        // The start is queued by name so that it runs in the timer's own thread; Qt timers can't
        // be started from another one. The int argument must match the timer's start overload that
        // takes an interval.
        if (mModerationThumbnailTimer)
            QMetaObject::invokeMethod(mModerationThumbnailTimer, "start", Qt::QueuedConnection,
                                      Q_ARG(int, kThumbnailIntervalMs));
    }
    emit moderationModeratorResult(result);
}

void NativeUiManager::moderationRequestModeratorOccupied() {
    MethodTrace trace(kClassName, "moderationRequestModeratorOccupied");
    emit moderationModeratorOccupied();
}

// Writes a set of thumbnails to the tiles by position: entry 0 goes to tile 0, and so on. With two
// thumbnails, tiles 0 and 1 get images and tiles 2 and 3 are made transparent. An empty set with
// nothing playing blanks all four.
void NativeUiManager::moderationThumbnail(std::vector<ThumbnailBuffer> thumbnails) {
    MethodTrace trace(kClassName, "moderationThumbnail");
    qDebug().noquote() << "thumbnail size = " << thumbnails.size();
    int playing = 0;
    {
        // Only the count is copied under the lock, so decoding does not hold up list updates.
        std::lock_guard<std::mutex> lock(mModerationPlayingListMutex);
        playing = mModerationPlayingList.size();
    }
    // A set whose size differs from the playing list belongs to another state of that list, and
    // its positions would not match the rows. It is dropped whole: the tiles stay as they are and
    // no signal is sent.
    if (static_cast<int>(thumbnails.size()) != playing)
        return;
    for (std::size_t i = 0; i < thumbnails.size(); ++i) {
        const ThumbnailBuffer& thumbnail = thumbnails[i];
        qDebug().noquote() << "data size = " << thumbnail.size;
        QImage image;
        // The pointer and size are checked before decoding. A thumbnail that fails still uses up
        // its tile, as a null image, so the ones after it keep their positions.
        const bool success = thumbnail.data && thumbnail.size > 0 &&
                             image.loadFromData(thumbnail.data, static_cast<int>(thumbnail.size));
        qDebug().noquote() << "success = " << (success ? "true" : "false");
        // QImage, not QPixmap: this runs on a WebRTC thread.
        mThumbnailProvider->updateView(static_cast<int>(i), success ? image : QImage());
    }
    for (int key = static_cast<int>(thumbnails.size()); key <= kLastTile; ++key)
        mThumbnailProvider->updateView(key, transparentTile());
    // Sent once, after all tiles are updated, so that a reader woken by it finds the complete set.
    emit moderationThumbnails();
}

// Only codes 0, 1 and 5 have a signal; any other action is ignored without a log entry.
void NativeUiManager::moderationControlStreamingNotify(int action) {
    MethodTrace trace(kClassName, "moderationControlStreamingNotify");
    if (action == kActionPause)
        emit moderationControlPause();
    else if (action == kActionResume)
        emit moderationControlResume();
    else if (action == kActionStop)
        emit moderationControlStop();
}

void NativeUiManager::moderationLockNotify(bool locked) {
    MethodTrace trace(kClassName, "moderationLockNotify");
    emit moderationLockRequest(locked);
}

// Rebuilds both lists from one full report. The split is by session, not by client: a client with
// one session in state 0 and another in state 1 gets a row in each list, both with the same id and
// name.
void NativeUiManager::moderationListNotify(
    const std::vector<wirelesscollaborationprotocol::ModerationClientInfo>& clients) {
    MethodTrace trace(kClassName, "moderationListNotify");
    int size = 0;
    {
        // Both mutexes are held for the whole rebuild so that no count sees one list new and the
        // other half filled. Code that ever needs both must lock them in this order, list before
        // playing, to avoid a deadlock.
        std::lock_guard<std::mutex> listLock(mModerationListMutex);
        std::lock_guard<std::mutex> playingLock(mModerationPlayingListMutex);
        mModerationList.clear();
        mModerationPlayingList.clear();
        for (const auto& client : clients) {
            qDebug().noquote() << "client id =" << QString::fromStdString(client.clientID);
            qDebug().noquote() << "client name =" << QString::fromStdString(client.clientName);
            // The session loop would run zero times for such a client and it would vanish from the
            // UI, so it gets a row with fixed values: state 0, audio 2, no focus, position 5.
            if (client.sessions.empty()) {
                const QStringList row{QString::fromStdString(client.clientID),
                                      QString::fromStdString(client.clientName),
                                      QStringLiteral("0"),
                                      QStringLiteral("2"),
                                      QStringLiteral("false"),
                                      QStringLiteral("5")};
                mModerationList.append(row);
                qDebug().noquote() << "client.sessions.size() == 0";
                qDebug().noquote() << "presenter = " << row;
                continue;
            }
            for (const auto& session : client.sessions) {
                const QStringList row = sessionRow(client, session);
                // State 0 goes to the participant list, and states 1 and 2 to the playing list, so
                // a paused presenter keeps a place there. A session in any other state is left out
                // of both.
                if (session.state == kSessionStateOnline) {
                    mModerationList.append(row);
                    qDebug().noquote() << "presenter = " << row;
                } else if (session.state == kSessionStatePlaying || session.state == kSessionStatePaused) {
                    mModerationPlayingList.append(row);
                    qDebug().noquote() << "playing = " << row;
                }
            }
        }
        if (!clients.empty() && mModerationPlayingList.isEmpty() && !mModerationListCache.isEmpty())
            mThumbnailProvider->updateView(0, transparentTile());
        // The size is copied while the locks are held, so the log line below needs no lock.
        size = mModerationList.size();
    }
    qDebug().noquote() << "mModerationList size = " << size;
    // Sent after both locks are released: a directly connected slot can call the count methods,
    // which lock the same mutexes.
    emit moderationListResult();
}

void NativeUiManager::moderationDisconnectNotify() {
    MethodTrace trace(kClassName, "moderationDisconnectNotify");
    emit moderationControlDisconnect();
}

void NativeUiManager::moderationEnableNotify(bool enable) {
    MethodTrace trace(kClassName, "moderationEnableNotify");
    emit moderationEnableRequest(enable);
}

void NativeUiManager::moderationPasswordChangeNotify(int passwordLength) {
    MethodTrace trace(kClassName, "moderationPasswordChangeNotify");
    // Reuses the settings signal, so QML handles a password change like the initial settings. A
    // length of 6 emits true and 6; a length of 0 emits false and 0.
    emit moderationSettingsResult(passwordLength > 0, passwordLength);
}

}  // namespace Sender
