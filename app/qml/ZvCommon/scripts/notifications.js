// Colours and icons of the notification types. The numbers are the values of
// Notification.MessageType; the colours come from the importing file's Styles.

function getMessageIconColor(type) {
    switch (type) {
    case 0: return Styles.colors.notification.info
    case 1: return Styles.colors.notification.checked
    case 2: return Styles.colors.notification.warning
    case 3: return Styles.colors.notification.error
    }
    return "black"
}

function getMessageIcon(type) {
    switch (type) {
    case 0: return "qrc:/icons/info-18.svg"
    case 1: return "qrc:/icons/success-18.svg"
    case 2: return "qrc:/icons/warning-18.svg"
    case 3: return "qrc:/icons/error-18.svg"
    }
    return ""
}

function getMessageBackgroundColor(type) {
    return Styles.colors.notification.background
}
