<?xml version='1.0' encoding='utf-8'?>
<TS version="2.1" sourcelanguage="en" language="en">
<context>
    <name>ConnectingPage</name>
    <message>
        <source>Connecting ...</source>
        <translation>Connecting ...</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>ConnectionForm</name>
    <message>
        <source>e.g. 192.168.43.1</source>
        <translation>e.g. 192.168.43.1</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Loading...</translation>
    </message>
    <message>
        <source>Can’t Find Any Room</source>
        <translation>Can’t Find Any Room</translation>
    </message>
    <message>
        <source>Please check the display and your device are
connected to the same Wi-Fi network.</source>
        <translation>Please check the display and your device are connected to the same Wi-Fi network.</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
</context>
<context>
    <name>ControlBarWindow2</name>
    <message>
        <source>Moderation Mode</source>
        <translation>Moderation Mode</translation>
    </message>
</context>
<context>
    <name>LoginCodePage</name>
    <message>
        <source>Please enter the Login Code</source>
        <translation>Please enter the Login Code</translation>
    </message>
    <message>
        <source>Incorrect Login Code. Please try again.</source>
        <translation>Incorrect Login Code. Please try again.</translation>
    </message>
    <message>
        <source>Join</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>Standby Page</source>
        <translation>Standby Page</translation>
    </message>
    <message>
        <source>Projecting</source>
        <translation>Projecting</translation>
    </message>
    <message>
        <source>Forbidden Connection.</source>
        <translation>Forbidden Connection.</translation>
    </message>
    <message>
        <source>Unsupported sender type</source>
        <translation>Unsupported sender type</translation>
    </message>
</context>
<context>
    <name>ModerationWindow</name>
    <message>
        <source> (You)</source>
        <translation> (You)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Leave</source>
        <translation>Leave</translation>
    </message>
    <message>
        <source>Playing</source>
        <translation>Playing</translation>
    </message>
    <message>
        <source>Stop All</source>
        <translation>Stop All</translation>
    </message>
    <message>
        <source>Standby</source>
        <translation>Standby</translation>
    </message>
    <message>
        <source>Search</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Please drag sender here</source>
        <translation>Please drag sender here</translation>
    </message>
    <message>
        <source>Split screen 1</source>
        <translation>Split screen 1</translation>
    </message>
    <message>
        <source>Split screen 2</source>
        <translation>Split screen 2</translation>
    </message>
    <message>
        <source>Split screen 3</source>
        <translation>Split screen 3</translation>
    </message>
    <message>
        <source>Split screen 4</source>
        <translation>Split screen 4</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Split Screen</source>
        <translation>Split Screen</translation>
    </message>
    <message>
        <source>Mute</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>Unmute</source>
        <translation>Unmute</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Allow attendees to:</source>
        <translation>Allow attendees to:</translation>
    </message>
    <message>
        <source>Projection Control</source>
        <translation>Projection Control</translation>
    </message>
    <message>
        <source>Audio Control</source>
        <translation>Audio Control</translation>
    </message>
    <message>
        <source>Remote View</source>
        <translation>Remote View</translation>
    </message>
    <message>
        <source>Use devices to view slide of the running presentation.</source>
        <translation>Use devices to view slide of the running presentation.</translation>
    </message>
    <message>
        <source>Screen Control</source>
        <translation>Screen Control</translation>
    </message>
    <message>
        <source>Use devices to view and control display.</source>
        <translation>Use devices to view and control display.</translation>
    </message>
    <message>
        <source>Smart Control</source>
        <translation>Smart Control</translation>
    </message>
    <message>
        <source>Use devices as a remote control to control display.</source>
        <translation>Use devices as a remote control to control display.</translation>
    </message>
    <message>
        <source>Disconnect All</source>
        <translation>Disconnect All</translation>
    </message>
    <message>
        <source>Leave the Room</source>
        <translation>Leave the Room</translation>
    </message>
</context>
<context>
    <name>ModeratorOccupied</name>
    <message>
        <source>Sorry...</source>
        <translation>Sorry...</translation>
    </message>
    <message>
        <source>Moderation Mode is starting
from someone. Please wait and
try again later.</source>
        <translation>Moderation Mode is starting from someone. Please wait and try again later.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ModeratorPasswordPage</name>
    <message>
        <source>Moderation Mode</source>
        <translation>Moderation Mode</translation>
    </message>
</context>
<context>
    <name>ModeratorPasswordPage2</name>
    <message>
        <source>PRO</source>
        <translation>PRO</translation>
    </message>
    <message>
        <source>Moderation Mode</source>
        <translation>Moderation Mode</translation>
    </message>
    <message>
        <source>Enter the password to start moderator
management of screen sharing.</source>
        <translation>Enter the password to start moderator management of screen sharing.</translation>
    </message>
    <message>
        <source>Enter password</source>
        <translation>Enter password</translation>
    </message>
    <message>
        <source>Incorrect password.</source>
        <translation>Incorrect password.</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
</context>
<context>
    <name>NoticePanel</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>OpenSourceLicense</name>
    <message>
        <source>Open Source License</source>
        <translation>Open Source License</translation>
    </message>
</context>
<context>
    <name>RemoteViewWindow</name>
    <message>
        <source>Remote View</source>
        <translation>Remote View</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Storage Path: </source>
        <translation>Storage Path: </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Your current drawing will be completely erased, do you want to proceed?</source>
        <translation>Your current drawing will be completely erased, do you want to proceed?</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>CANCEL</translation>
    </message>
    <message>
        <source>Your current drawing will be cleared, save before annotation exit?</source>
        <translation>Your current drawing will be cleared, save before annotation exit?</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NO</translation>
    </message>
    <message>
        <source>YES</source>
        <translation>YES</translation>
    </message>
    <message>
        <source>Your current drawing will be cleared, save before exit?</source>
        <translation>Your current drawing will be cleared, save before exit?</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>Pen</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>Mark</source>
        <translation>Mark</translation>
    </message>
    <message>
        <source>Erase</source>
        <translation>Erase</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
</context>
<context>
    <name>SettingsForm2</name>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>User Name</source>
        <translation>User Name</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>(Latest Version)</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Open Source License</source>
        <translation>Open Source License</translation>
    </message>
</context>
<context>
    <name>UiManager</name>
    <message>
        <source>Set user name success.</source>
        <translation>Set user name success.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Maximum connection limit reached</source>
        <translation>Maximum connection limit reached</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>You’re sharing your screen with everyone.</source>
        <translation>You’re sharing your screen with everyone.</translation>
    </message>
    <message>
        <source> starts moderating. You’re sharing your screen with everyone.</source>
        <translation> starts moderating. You’re sharing your screen with everyone.</translation>
    </message>
    <message>
        <source>You’re sharing your app with everyone.</source>
        <translation>You’re sharing your app with everyone.</translation>
    </message>
    <message>
        <source>Audio focus request failed!</source>
        <translation>Audio focus request failed!</translation>
    </message>
    <message>
        <source>Do you want to switch audio to the other?</source>
        <translation>Do you want to switch audio to the other?</translation>
    </message>
</context>
<context>
    <name>UserMessageWindow</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>NO</source>
        <translation>NO</translation>
    </message>
</context>
<context>
    <name>WaitStartStramingPage</name>
    <message>
        <source>Moderation Mode is enabled.</source>
        <translation>Moderation Mode is enabled.</translation>
    </message>
    <message>
        <source>Mirroring</source>
        <translation>Mirroring</translation>
    </message>
    <message>
        <source>Remote View</source>
        <translation>Remote Viewing</translation>
    </message>
    <message>
        <source>Maximum connection limit reached</source>
        <translation>Maximum connection limit reached</translation>
    </message>
</context>
<context>
    <name>WarningDialogItem</name>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>CANCEL</source>
        <translation>CANCEL</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>WindowProjection</name>
    <message>
        <source>Desktop</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>Share</source>
        <translation>Share</translation>
    </message>
</context>
<context>
    <name>WorkPage</name>
    <message>
        <source>Update Available</source>
        <translation>Update Available</translation>
    </message>
    <message>
        <source>A new version of Quorvane is
ready to be installed.</source>
        <translation>A new version of Quorvane is
ready to be installed.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Downloading...</source>
        <translation>Downloading...</translation>
    </message>
    <message>
        <source>Download fail.</source>
        <translation>Download fail.</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connecting...</translation>
    </message>
    <message>
        <source>Connection Error</source>
        <translation>Connection Error</translation>
    </message>
    <message>
        <source>Please check the Internet connection and try again.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Forbidden Connection.</source>
        <translation>Forbidden Connection.</translation>
    </message>
    <message>
        <source>Unsupported sender type</source>
        <translation>Unsupported sender type</translation>
    </message>
</context>
</TS>