<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" sourcelanguage="en">
<context>
    <name>ConnectingPage</name>
    <message>
        <source>Connecting ...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ConnectionForm</name>
    <message>
        <source>e.g. 192.168.43.1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Loading...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Can’t Find Any Room</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Please check the display and your device are
connected to the same Wi-Fi network.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ControlBarWindow2</name>
    <message>
        <source>Moderation Mode</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>LoginCodePage</name>
    <message>
        <source>Please enter the Login Code</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Incorrect Login Code. Please try again.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Join</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Standby Page</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Projecting</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Forbidden Connection.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Unsupported sender type</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ModerationWindow</name>
    <message>
        <source> (You)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Leave</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Playing</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Stop All</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Standby</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Please drag sender here</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Split screen 1</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Split screen 2</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Split screen 3</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Split screen 4</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Full Screen</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Split Screen</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Mute</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Unmute</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Allow attendees to:</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Projection Control</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Audio Control</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Remote View</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Use devices to view slide of the running presentation.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Screen Control</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Use devices to view and control display.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Smart Control</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Use devices as a remote control to control display.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Disconnect All</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Leave the Room</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ModeratorOccupied</name>
    <message>
        <source>Sorry...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Moderation Mode is starting
from someone. Please wait and
try again later.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ModeratorPasswordPage</name>
    <message>
        <source>Moderation Mode</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>ModeratorPasswordPage2</name>
    <message>
        <source>PRO</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Moderation Mode</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Enter the password to start moderator
management of screen sharing.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Enter password</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Incorrect password.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Start</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>NoticePanel</name>
    <message>
        <source>OK</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>OpenSourceLicense</name>
    <message>
        <source>Open Source License</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>RemoteViewWindow</name>
    <message>
        <source>Remote View</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Warning</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Storage Path: </source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your current drawing will be completely erased, do you want to proceed?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your current drawing will be cleared, save before annotation exit?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>NO</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>YES</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Your current drawing will be cleared, save before exit?</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Draw</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Pen</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Mark</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Erase</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Clear</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Undo</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Redo</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>SettingsForm2</name>
    <message>
        <source>Settings</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>User Name</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>(Latest Version)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Open Source License</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>UiManager</name>
    <message>
        <source>Set user name success.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Quit</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Maximum connection limit reached</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Back</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You’re sharing your screen with everyone.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source> starts moderating. You’re sharing your screen with everyone.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>You’re sharing your app with everyone.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Audio focus request failed!</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Do you want to switch audio to the other?</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>UserMessageWindow</name>
    <message>
        <source>OK</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>NO</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>WaitStartStramingPage</name>
    <message>
        <source>Moderation Mode is enabled.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Mirroring</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Remote View</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Maximum connection limit reached</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>WarningDialogItem</name>
    <message>
        <source>Warning</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>CANCEL</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>WindowProjection</name>
    <message>
        <source>Desktop</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Share</source>
        <translation type="unfinished" />
    </message>
</context>
<context>
    <name>WorkPage</name>
    <message>
        <source>Update Available</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>A new version of Quorvane is
ready to be installed.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Downloading...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Download fail.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Connecting...</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Connection Error</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Please check the Internet connection and try again.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Forbidden Connection.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Unsupported sender type</source>
        <translation type="unfinished" />
    </message>
</context>
</TS>