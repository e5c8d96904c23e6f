// Fills the connection form's receiver list from the bridge's device rows.
function clearDeviceList(model) {
    model.clear()
}

function updateDeviceListBox(model, item) {
    model.append({ "idx": item[0], "wifi_ip": item[1], "mdns_ip": item[2], "name": item[3],
                   "ssid": item[4], "color_1": item[5], "color_2": item[6] })
}
