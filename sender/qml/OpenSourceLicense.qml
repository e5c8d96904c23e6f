import QtQuick 2.13
import QtQuick.Controls 2.13

// The components, fonts and libraries the program ships or uses, each with its licence.
Rectangle {
    id: page
    width: 500 / mainWindow.h_ratio
    height: 770 / mainWindow.v_ratio
    color: "#ffffff"

    function readLicence(name) {
        var request = new XMLHttpRequest()
        request.open("GET", "qrc:///licenses/" + name + ".txt", false)
        request.send(null)
        return request.responseText
    }

    ListModel {
        id: components
        ListElement { name: "json for modern c++"; licence: "MIT License"; file: "MIT"; notice: "Copyright (c) 2013-2022 Niels Lohmann" }
        ListElement { name: "jsonrpc+"; licence: "MIT License"; file: "MIT"; notice: "Copyright (c) 2017-2020 Johannes Pohl" }
        ListElement { name: "libyuv"; licence: "BSD-style licence"; file: "BSD-3-Clause"; notice: "Copyright 2011 The LibYuv Project Authors. All rights reserved." }
        ListElement { name: "Portable C++ hashing library"; licence: "zlib-style licence"; file: "Zlib"; notice: "Copyright (c) 2014-2015 Stephan Brumme. All rights reserved." }
        ListElement { name: "WebRTC"; licence: "BSD-style licence"; file: "BSD-3-Clause"; notice: "Copyright (c) 2011, The WebRTC project authors. All rights reserved." }
        ListElement { name: "Qt 5"; licence: "GNU Lesser General Public License v3"; file: "LGPL-3"; notice: "Copyright (C) The Qt Company Ltd. and other contributors." }
        ListElement { name: "GStreamer"; licence: "GNU Lesser General Public License v2.1"; file: "LGPL-2.1"; notice: "Copyright (C) the GStreamer developers." }
        ListElement { name: "libnice"; licence: "GNU Lesser General Public License v2.1"; file: "LGPL-2.1"; notice: "Copyright (C) Collabora Ltd. and Nokia Corporation." }
        ListElement { name: "FFmpeg"; licence: "GNU Lesser General Public License v2.1"; file: "LGPL-2.1"; notice: "Copyright (c) the FFmpeg developers." }
        ListElement { name: "OpenH264"; licence: "BSD 2-Clause License"; file: "BSD-2-Clause"; notice: "Copyright (c) 2013, Cisco Systems. All rights reserved." }
        ListElement { name: "OpenSSL"; licence: "Apache License 2.0"; file: "Apache-2.0"; notice: "Copyright (c) 1998-2024 The OpenSSL Project Authors." }
        ListElement { name: "pugixml"; licence: "MIT License"; file: "MIT"; notice: "Copyright (c) 2006-2022 Arseny Kapoulkine" }
        ListElement { name: "PulseAudio client library"; licence: "GNU Lesser General Public License v2.1"; file: "LGPL-2.1"; notice: "Copyright (C) Lennart Poettering, Pierre Ossman and others." }
        ListElement { name: "Lato (font)"; licence: "SIL Open Font License 1.1"; file: "OFL-1.1"; notice: "Copyright (c) 2010-2014 by tyPoland Lukasz Dziedzic with Reserved Font Name \"Lato\"." }
        ListElement { name: "Roboto (font)"; licence: "Apache License 2.0"; file: "Apache-2.0"; notice: "Copyright 2011 Google Inc. All Rights Reserved." }
        ListElement { name: "Liberation Sans (font)"; licence: "SIL Open Font License 1.1"; file: "OFL-1.1"; notice: "Digitized data copyright (c) 2010 Google Corporation. Copyright (c) 2012 Red Hat, Inc." }
        ListElement { name: "Inter (font)"; licence: "SIL Open Font License 1.1"; file: "OFL-1.1"; notice: "Copyright (c) 2016 The Inter Project Authors." }
    }

    PageHead {
        id: head
        IconButton {
            objectName: "ossBackButton"
            anchors.left: parent.left
            anchors.leftMargin: 14 / mainWindow.h_ratio
            anchors.verticalCenter: parent.verticalCenter
            source: "qrc:///icon_back.svg"
            onClicked: smManager.hideOSS()
        }
        Text {
            anchors.centerIn: parent
            text: qsTr("Open Source License")
            color: "#ffffff"
            font.pixelSize: 20 / mainWindow.font_ratio
            font.family: smManager.avenirNextDemiBold.name
        }
    }
    ListView {
        id: list
        objectName: "licenceList"
        anchors.top: head.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        clip: true
        model: components
        ScrollBar.vertical: ScrollBar { policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff }
        delegate: Column {
            id: row
            property bool unfolded: false
            width: list.width
            Item {
                width: parent.width
                height: 56 / mainWindow.v_ratio
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 24 / mainWindow.h_ratio
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.name
                    color: "#252e3a"
                    font.pixelSize: 16 / mainWindow.font_ratio
                    font.family: smManager.avenirNextMedium.name
                }
                IconButton {
                    anchors.right: parent.right
                    anchors.rightMargin: 14 / mainWindow.h_ratio
                    anchors.verticalCenter: parent.verticalCenter
                    source: row.unfolded ? "qrc:///icon_oss_fold.svg" : "qrc:///icon_oss_open.svg"
                    onClicked: {
                        if (!row.unfolded && terms.text === "")
                            terms.text = page.readLicence(model.file)
                        row.unfolded = !row.unfolded
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#eceef2" }
            }
            Column {
                visible: row.unfolded
                width: parent.width - 48 / mainWindow.h_ratio
                x: 24 / mainWindow.h_ratio
                spacing: 8 / mainWindow.v_ratio
                topPadding: 8 / mainWindow.v_ratio
                bottomPadding: 16 / mainWindow.v_ratio
                Text { text: model.licence; color: "#6d56e7"; font.pixelSize: 14 / mainWindow.font_ratio; font.bold: true }
                Text { width: parent.width; wrapMode: Text.WordWrap; text: model.notice; color: "#252e3a"; font.pixelSize: 12 / mainWindow.font_ratio }
                Text { id: terms; width: parent.width; wrapMode: Text.WordWrap; color: "#4a5568"; font.pixelSize: 11 / mainWindow.font_ratio }
            }
        }
    }
}
