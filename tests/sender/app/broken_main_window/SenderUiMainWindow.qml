// A main QML file that yields no root object: the type does not exist.
import QtQuick 2.15

NoSuchRootType {
}
