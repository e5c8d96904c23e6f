#pragma once

// The program: the log, the Qt settings, the upgrade target, the application with its fixed
// arguments, the window icon, the translation, the UI bridge, the QML engine with its image
// providers and the main QML file "qrc:/SenderUiMainWindow.qml", then the event loop. Returns
// the event loop's result; -1 when the main QML file yields no root object; 0 after an exception
// (a second instance among them: "Repeated Execution").
int runApplication(int argc, char* argv[]);
