"""Refreshes the catalogue sources from the QML texts: runs lupdate over the QML documents, then
writes en.ts (every text rendered as written, except the English renderings below and the texts
left without an entry) and untranslated.ts (every text, none translated), from which lrelease
builds the catalogues of the languages that have no translation of their own yet."""
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

HERE = Path(__file__).resolve().parent
QML = HERE.parent

ENGLISH = {
    ("ConnectionForm", "Please check the display and your device are\nconnected to the same Wi-Fi network."):
        "Please check the display and your device are connected to the same Wi-Fi network.",
    ("ModeratorOccupied", "Moderation Mode is starting\nfrom someone. Please wait and\ntry again later."):
        "Moderation Mode is starting from someone. Please wait and try again later.",
    ("ModeratorPasswordPage2", "Enter the password to start moderator\nmanagement of screen sharing."):
        "Enter the password to start moderator management of screen sharing.",
    ("WaitStartStramingPage", "Remote View"): "Remote Viewing",
}
UNTRANSLATED = {("ModerationWindow", "Search"), ("WorkPage", "Cancel"),
                ("SettingsForm2", "(Latest Version)"),
                ("WorkPage", "Please check the Internet connection and try again.")}


def main():
    lupdate = sys.argv[1] if len(sys.argv) > 1 else "lupdate"
    template = HERE / "untranslated.ts"
    sources = sorted(str(p) for p in QML.glob("*.qml")) + sorted(str(p) for p in QML.glob("*.js"))
    subprocess.run([lupdate, "-silent", "-no-obsolete", "-locations", "none", *sources,
                    "-ts", str(template)], check=True)
    tree = ET.parse(template)
    tree.getroot().set("sourcelanguage", "en")
    tree.write(template, encoding="utf-8", xml_declaration=True)

    english = ET.parse(template)
    english.getroot().set("language", "en")
    for context in english.getroot().iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source")
            translation = message.find("translation")
            if (name, source) in UNTRANSLATED:
                continue
            translation.text = ENGLISH.get((name, source), source)
            translation.attrib.pop("type", None)
    english.write(HERE / "en.ts", encoding="utf-8", xml_declaration=True)


if __name__ == "__main__":
    main()
